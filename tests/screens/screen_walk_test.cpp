// Walks every screen and dialog that the screen pictures show, built by the pictures' own
// code, in the narrowest windows a coach uses, in a dark and a light theme: nothing may reach
// past the window, and no text may need more room than it has without showing "…".
#include "shots.h"

#include "presentation/kit/app_translations.h"
#include "support/run_task.h"
#include "support/screen_fit_check.h"
#include "support/test_context.h"
#include "support/window_helpers.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// A theme and a window width; with `openedWide`, every screen is built in a wide window that
// is then narrowed to the width, and each dialog open then has to lay itself out again.
struct Round {
    AppThemePreset theme;
    int width;
    bool openedWide = false;
};

class ScreenWalk : public ::testing::TestWithParam<Round> {};

TEST_P(ScreenWalk, EveryScreenAndDialogFitsTheWindow) {
    const Round round = GetParam();
    test::AnimationsOff animationsOff;
    // Qt's own texts in Portuguese, as the pictures have them.
    static const bool translated = installStandardTexts(*QCoreApplication::instance());
    Q_UNUSED(translated);
    shots::shotsPace() = shots::ShotsPace::check;
    QStringList walked;
    QStringList faults;
    const auto check = [&](QWidget *window, const QString &name) {
        walked << name;
        // Narrowed from a wide window, the dialogs are what must lay themselves out again: the
        // one on top is checked, over the whole window as it covers it.
        QWidget *checked = window;
        if (round.openedWide) {
            auto *appWindow = qobject_cast<AppWindow *>(window);
            if (!appWindow || !appWindow->hasOpenModal()) return;
            checked = appWindow->openModals().last();
        }
        QStringList found = test::screenFitFaults(checked);
        // A layout that is still being settled gets the time it takes.
        if (!found.isEmpty())
            (void)QTest::qWaitFor(
                [&] { return (found = test::screenFitFaults(checked)).isEmpty(); }, 1000);
        for (const QString &fault : std::as_const(found))
            faults << QStringLiteral("%1 (%2, %3 px%4): %5")
                          .arg(name, appThemePresetName(round.theme))
                          .arg(round.width)
                          .arg(round.openedWide ? QStringLiteral(", narrowed from 1280")
                                                : QString(),
                               fault);
    };
    test::TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
    AppStateNotifier &n = ctx.context->state();
    n.build();
    test::runTask(n.whenLoaded());
    shots::Shooter shots(check, round.theme, QSize(round.width, 700),
                         round.openedWide ? std::optional<QSize>(QSize(1280, 800)) : std::nullopt);
    shots::shootEveryScreen(shots, *ctx.context);
    test::settleEvents();

    // The walk reached the screens of every area, dialogs included.
    for (const char *screen :
         {"login", "home", "settings-excluir-conta", "scout-menu", "game-new", "training",
          "standings-table", "report-team-40games", "names-discard", "names-entry", "kit-modal"})
        EXPECT_TRUE(walked.contains(QLatin1String(screen))) << screen;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(NarrowWindows, ScreenWalk,
                         ::testing::Values(Round{AppThemePreset::darkBlue, 300},
                                           Round{AppThemePreset::darkBlue, 360},
                                           Round{AppThemePreset::lightClean, 300},
                                           Round{AppThemePreset::lightClean, 360},
                                           Round{AppThemePreset::darkBlue, 300, true},
                                           Round{AppThemePreset::lightClean, 360, true}),
                         [](const ::testing::TestParamInfo<Round> &info) {
                             return appThemePresetName(info.param.theme).toStdString() + "_" +
                                    std::to_string(info.param.width) +
                                    (info.param.openedWide ? "_narrowed" : "");
                         });

} // namespace
} // namespace tessaly
