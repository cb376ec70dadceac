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
#include "presentation/kit/screen_background.h"
#include "presentation/kit/team_picker_dialog.h"
#include "presentation/scout/logic/game_summary.h"
#include "presentation/scout/scout_game_dialogs.h"

#include "support/run_task.h"
#include "support/test_context.h"
#include <QVBoxLayout>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// Runs five rounds of deferred deletes and queued events, then waits 50 ms. This lets widgets
// closed or created by the previous step be gone or laid out before the next grab.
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
    // The test is skipped unless the variable names a folder. mkpath then creates that folder,
    // parents included, when it is missing.
    if (folder.isEmpty()) GTEST_SKIP() << "GAME_SHOTS_DIR not set";
    QDir().mkpath(folder);
    // Animations are off so that each grab shows the final state rather than a frame in
    // mid-transition.
    setAppAnimationsEnabled(false);
    TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
    AppStateNotifier &n = ctx.context->state();
    n.build();
    // runTask waits for loading to finish before any team is created.
    runTask(n.whenLoaded());
    const qint64 lions = runTask(n.createTeam(QStringLiteral("Leões do Norte")));
    for (const QString &name :
         {QStringLiteral("Tigres"), QStringLiteral("Águias Douradas da Zona Leste"),
          QStringLiteral("Bravos"), QStringLiteral("Cobras"), QStringLiteral("Ursos")})
        runTask(n.createTeam(name));
    // A copy of the state is edited and published. This marks the second team as a favourite and
    // adds a finished game against Lobos for the set-up screens to show.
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
    // Seven players numbered 4 to 10, named Atleta 1 to 7, join the Leões team.
    for (int i = 0; i < 7; ++i)
        runTask(n.createPlayer(i + 4, QStringLiteral("Atleta %1").arg(i + 1), std::nullopt, lions));
    // createGame selects the new game, which is why its id is read from selectedGameId right after
    // the call.
    n.createGame(std::nullopt, DateTime::now(), std::nullopt, QStringLiteral("Tigres"), lions);
    const qint64 live = *n.state().selectedGameId;
    QList<qint64> ids;
    for (const Player &p : n.state().players) ids.append(p.id);
    n.setGameStarters(live, ids.mid(0, 5));
    // These events give starters 0 to 4 a box score of 2 + 2 + 3 + 1 = 8 points, plus two assists,
    // two turnovers and three rebounds.
    for (auto [type, who] : {std::pair{EventType::fg2Made, 0},
                             {EventType::fg2Made, 0},
                             {EventType::fg3Made, 1},
                             {EventType::fg2Miss, 1},
                             {EventType::ftMade, 2},
                             {EventType::assist, 0},
                             {EventType::assist, 0},
                             {EventType::turnover, 3},
                             {EventType::turnover, 3},
                             {EventType::oreb, 4},
                             {EventType::dreb, 4},
                             {EventType::dreb, 4}})
        n.addEvent(type, ids[who]);
    // Player 5 then comes in for player 1.
    n.addSubstitution(ids[5], ids[1]);
    // Enabling opponent stats and giving one opponent player two three-point makes gives the
    // summary opponent rows.
    n.setGameOpponentStatsEnabled(live, true);
    runTask(n.addOpponentPlayer(live, 10, QStringLiteral("Zeca")));
    n.setOpponentEventCount(EventType::fg3Made, 2, n.state().opponentPlayers.first().id);
    // These are the quarter summary columns shared by the summary dialog and the saved period
    // cards.
    const QList<StatKey> quarter = {StatKey::pts,       StatKey::fg2,        StatKey::ft,
                                    StatKey::tsPercent, StatKey::efgPercent, StatKey::ast,
                                    StatKey::tov,       StatKey::oreb};

    // Each of the two themes is shot at a wide and a narrow size, and the tag in every file name
    // records both.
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
            // Each shot settles first, then saves name-tag.png in the folder.
            auto shot = [&](const QString &name) {
                settle();
                window.grab().save(folder + QLatin1Char('/') + name + QLatin1Char('-') + tag +
                                   QStringLiteral(".png"));
            };
            shot(QStringLiteral("form"));
            form->findChild<QAbstractButton *>(QStringLiteral("walkoverSwitch"))->click();
            form->findChild<QAbstractButton *>(QStringLiteral("mainButton"))->click();
            shot(QStringLiteral("form-walkover"));
            // The walkover switch is turned back off so the later dialogs open over the normal
            // form.
            form->findChild<QAbstractButton *>(QStringLiteral("walkoverSwitch"))->click();

            auto stats = showGameStatsDialog(form, *ctx.context, {StatKey::fg2, StatKey::ast},
                                             {StatKey::pts, StatKey::ft, StatKey::ast});
            shot(QStringLiteral("stats-dialog"));
            // Every modal is dismissed and events are settled before the next dialog opens, so
            // each picture holds one dialog.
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
            auto timeUp = showTimeUpDialog(form, 3);
            shot(QStringLiteral("time-up"));
            for (auto *r : window.openModals()) r->dismiss();
            settle();
            auto menu =
                showScoutMenu(form, {.period = 2, .periodOpen = true, .lineupLocked = true});
            shot(QStringLiteral("scout-menu"));
            for (auto *r : window.openModals()) r->dismiss();
            settle();
            auto summary = showGameSummary(form, *ctx.context, live, quarter);
            shot(QStringLiteral("summary"));
            for (auto *r : window.openModals()) r->dismiss();
            settle();
            auto *cards = new QWidget();
            auto *cl = new QVBoxLayout(cards);
            // Only the 1280-wide size gives wide cards, because 800 is below 900.
            const bool wide = size.width() >= 900;
            // Period 1 is built and expanded while period 2 stays collapsed, so both card states
            // appear in one picture.
            auto one = scout::buildSavedPeriodCard(n.state(), live, 1, wide, quarter);
            auto *open = new scout::SavedPeriodCard(*one, wide);
            open->setExpanded(true);
            cl->addWidget(open);
            cl->addWidget(new scout::SavedPeriodCard(
                *scout::buildSavedPeriodCard(n.state(), live, 2, wide, quarter), wide));
            cl->addStretch(1);
            window.pushPage(new ScreenBackground(AppScreenBg::scout, cards));
            shot(QStringLiteral("saved-cards"));
        }
    }
}
