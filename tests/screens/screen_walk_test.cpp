// Walks every screen and dialog that the screen pictures show, built by the pictures' own
// code, in the narrowest windows a coach uses, in a dark and a light theme; and the screens a
// coach has in front of him during a game across every width a window takes. Nothing may reach
// past the window, no text may need more room than it has without showing "…", and no word
// may be broken between its letters.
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

// A theme and the window widths a round checks each screen at: one width, with every screen
// built there (or, with `openedWide`, built in a wide window that is then narrowed to it, so
// that each dialog open has to lay itself out again); or a sweep, where each of `screens` is
// built once and the window taken through the widths one after another.
struct Round {
    const char *name;
    AppThemePreset theme;
    QList<int> widths;
    bool openedWide = false;
    QStringList screens; // empty: every screen
};

void PrintTo(const Round &round, std::ostream *out) { *out << round.name; }

// The screens used during a game: the open player card with the scoreboard and the team tabs,
// the scoreboard of two clubs of one family, the scout menu, the summary and the new-game
// form.
const QStringList kGameScreens{QStringLiteral("names-card"), QStringLiteral("names-scoreboard"),
                               QStringLiteral("scout-menu"), QStringLiteral("names-summary"),
                               QStringLiteral("game-new")};

// Every 20 px from 300 to 1000, and the usual wide windows.
QList<int> sweptWidths() {
    QList<int> widths;
    for (int width = 300; width <= 1000; width += 20) widths.append(width);
    return widths << 1280 << 1920;
}

class ScreenWalk : public ::testing::TestWithParam<Round> {};

TEST_P(ScreenWalk, EveryScreenAndDialogFitsTheWindow) {
    const Round round = GetParam();
    test::AnimationsOff animationsOff;
    // Qt's own texts in Portuguese, as the pictures have them.
    static const bool translated = installStandardTexts(*QCoreApplication::instance());
    Q_UNUSED(translated);
    shots::shotsPace() = shots::ShotsPace::check;
    const bool sweep = round.widths.size() > 1;
    constexpr int kHeight = 700;
    QStringList walked;
    QStringList faults;
    const auto checkAt = [&](QWidget *window, const QString &name, int width) {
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
                          .arg(width)
                          .arg(round.openedWide ? QStringLiteral(", narrowed from 1280")
                                                : QString(),
                               fault);
    };
    const auto check = [&](QWidget *window, const QString &name) {
        walked << name;
        if (!sweep) {
            checkAt(window, name, round.widths.first());
            return;
        }
        for (const int width : round.widths) {
            window->resize(width, kHeight);
            shots::settle();
            checkAt(window, name, width);
        }
        window->resize(round.widths.first(), kHeight);
        shots::settle();
    };
    test::TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
    AppStateNotifier &n = ctx.context->state();
    n.build();
    test::runTask(n.whenLoaded());
    shots::Shooter shots(check, round.theme, QSize(round.widths.first(), kHeight),
                         round.openedWide ? std::optional<QSize>(QSize(1280, 800)) : std::nullopt,
                         round.screens);
    shots::shootEveryScreen(shots, *ctx.context);
    test::settleEvents();

    // The walk reached the screens it was given, or those of every area, dialogs included.
    const QStringList expected = !round.screens.isEmpty()
                                     ? round.screens
                                     : QStringList{QStringLiteral("login"),
                                                   QStringLiteral("home"),
                                                   QStringLiteral("settings-excluir-conta"),
                                                   QStringLiteral("scout-menu"),
                                                   QStringLiteral("game-new"),
                                                   QStringLiteral("training"),
                                                   QStringLiteral("standings-table"),
                                                   QStringLiteral("report-team-40games"),
                                                   QStringLiteral("names-discard"),
                                                   QStringLiteral("names-entry"),
                                                   QStringLiteral("kit-modal")};
    for (const QString &screen : expected)
        EXPECT_TRUE(walked.contains(screen)) << screen.toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The rounds, one table: every screen at the narrowest widths in two themes, opened there and
// narrowed under its dialog; the game's screens at every width. The sweep takes long under
// the sanitizers, whose build leaves it out (what it walks, the narrow rounds walk too).
const Round kRounds[] = {
    {"darkBlue_300", AppThemePreset::darkBlue, {300}},
    {"darkBlue_360", AppThemePreset::darkBlue, {360}},
    {"lightClean_300", AppThemePreset::lightClean, {300}},
    {"lightClean_360", AppThemePreset::lightClean, {360}},
    {"darkBlue_300_narrowed", AppThemePreset::darkBlue, {300}, true},
    {"lightClean_360_narrowed", AppThemePreset::lightClean, {360}, true},
#ifndef TESSALY_SANITIZED
    {"darkBlue_game_screens_300_to_1920", AppThemePreset::darkBlue, sweptWidths(), false,
     kGameScreens},
#endif
};

INSTANTIATE_TEST_SUITE_P(Windows, ScreenWalk, ::testing::ValuesIn(kRounds),
                         [](const ::testing::TestParamInfo<Round> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace tessaly
