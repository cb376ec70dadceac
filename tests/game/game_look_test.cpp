// Pictures of game set-up for looking at by eye: written only when GAME_SHOTS_DIR names a
// folder (`GAME_SHOTS_DIR=/tmp/shots ./build/tests/test_game --gtest_filter=GameLook*`).
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/game/game_stats_dialog.h"
#include "presentation/game/new_game_wizard_screen.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_date_picker.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/team_picker_dialog.h"
#include "support/run_task.h"
#include "support/test_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    QTest::qWait(50);
}

} // namespace

TEST(GameLook, Screenshots) {
    const QString folder = qEnvironmentVariable("GAME_SHOTS_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "GAME_SHOTS_DIR not set";
    QDir().mkpath(folder);
    setAppAnimationsEnabled(false);
    TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
    AppStateNotifier &n = ctx.context->state();
    n.build();
    runTask(n.whenLoaded());
    const qint64 lions = runTask(n.createTeam(QStringLiteral("Leões do Norte")));
    for (const QString &name :
         {QStringLiteral("Tigres"), QStringLiteral("Águias Douradas da Zona Leste"),
          QStringLiteral("Bravos"), QStringLiteral("Cobras"), QStringLiteral("Ursos")})
        runTask(n.createTeam(name));
    AppState s = n.state();
    s.favoriteTeamIds.insert(s.teams[1].id);
    Game g;
    g.id = 5;
    g.teamId = lions;
    g.opponent = QStringLiteral("Lobos");
    g.status = QStringLiteral("finished");
    g.date = DateTime::now();
    s.games.append(g);
    n.publish(s);

    for (AppThemePreset preset : {AppThemePreset::darkBlue, AppThemePreset::lightClean}) {
        for (QSize size : {QSize(1280, 800), QSize(800, 700)}) {
            const QString tag = QStringLiteral("%1-%2x%3")
                                    .arg(appThemePresetName(preset))
                                    .arg(size.width())
                                    .arg(size.height());
            AppWindow window;
            window.setThemePreset(preset);
            window.resize(size);
            window.setFirstPage(new QWidget());
            auto *form = new NewGameWizardScreen(*ctx.context, lions);
            window.pushPage(form);
            window.show();
            auto shot = [&](const QString &name) {
                settle();
                window.grab().save(folder + QLatin1Char('/') + name + QLatin1Char('-') + tag +
                                   QStringLiteral(".png"));
            };
            shot(QStringLiteral("form"));
            form->findChild<QAbstractButton *>(QStringLiteral("walkoverSwitch"))->click();
            form->findChild<QAbstractButton *>(QStringLiteral("mainButton"))->click();
            shot(QStringLiteral("form-walkover"));
            form->findChild<QAbstractButton *>(QStringLiteral("walkoverSwitch"))->click();

            auto stats = showGameStatsDialog(form, *ctx.context, {StatKey::fg2, StatKey::ast},
                                             {StatKey::pts, StatKey::ft, StatKey::ast});
            shot(QStringLiteral("stats-dialog"));
            for (auto *r : window.openModals()) r->dismiss();
            settle();
            auto picker = showTeamPickerDialog(form, *ctx.context, lions, true);
            shot(QStringLiteral("team-picker"));
            for (auto *r : window.openModals()) r->dismiss();
            settle();
            auto date =
                showAppDatePicker(form, QDate(2026, 12, 14), QDate(2020, 1, 1), QDate(2100, 1, 1));
            shot(QStringLiteral("date-picker"));
            for (auto *r : window.openModals()) r->dismiss();
            settle();
        }
    }
}
