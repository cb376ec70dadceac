/*
 * Drives the scouting screen's lineup work in an offline window: choosing starters, substitutions
 * and their undo, repairing a lineup that lost a player, scouting both teams, and switching
 * columns in a narrow body. seed() publishes a team, its players and a selected game, and open()
 * pushes a ScoutScreen for that game. Every step is a real mouse click on a widget found by object
 * name, followed by settle(), before state() and the widgets are checked. The last test checks the
 * plain rules for jersey numbers and athlete names.
 */
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/user_feedback.h"
#include "presentation/scout/logic/scout_view.h"
#include "presentation/scout/scout_lineup.h"
#include "presentation/scout/scout_scoreboard.h"
#include "presentation/scout/scout_screen.h"
#include "presentation/scout/scout_widgets.h"
#include "support/run_task.h"
#include "support/state_samples.h"
#include "support/test_context.h"
#include "support/window_helpers.h"
#include "support/window_test.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <utility>

using namespace tessaly;
using namespace tessaly::scout;
using namespace tessaly::test;

namespace {

// Ids of the seeded game and team. Object lookups and the per-game maps in the state are keyed by
// these.
constexpr qint64 kLineupGame = 700;
constexpr qint64 kLineupTeam = 3;

class ScoutLineupTest : public WindowTest {
protected:
    void SetUp() override { openOffline(); }

    // Every helper click ends with this settle, so the screen's rebuilds have landed before
    // anything is read.
    static void settle() { settleEvents(4); }

    // Players get ids 200+i and jersey i, so 201 is "atleta 1" with number 1. The screen shows
    // these names capitalised, as in "Atleta 7". Without starters, opening the screen brings up
    // the starters dialog.
    void seed(int players, bool starters) {
        AppState s = state();
        s.teams = {Team{kLineupTeam, QStringLiteral("Águias"), std::nullopt}};
        for (int i = 1; i <= players; ++i)
            s.players.append(
                Player{200 + i, kLineupTeam, QStringLiteral("atleta %1").arg(i), i, std::nullopt});
        s.games = {samples::gameAgainst(kLineupGame, kLineupTeam, QStringLiteral("Falcões"))};
        s.selectedGameId = kLineupGame;
        if (starters) s.gameStarters.insert(kLineupGame, {201, 202, 203, 204, 205});
        notifier().publish(s);
    }

    // Seven of ours with starters, and five opponents with theirs: both teams scouted.
    void seedBothTeams() {
        seed(7, true);
        AppState s = state();
        s.gameOpponentStatsEnabled.insert(kLineupGame, true);
        s.gameOpponentStartersDefined.insert(kLineupGame, true);
        for (qint64 i = 1; i <= 5; ++i)
            s.opponentPlayers.append(OpponentPlayer{50 + i, kLineupGame, 10 + i, std::nullopt});
        notifier().publish(s);
    }

    ScoutScreen *open() {
        auto *screen = new ScoutScreen(*ctx->context, kLineupGame);
        window->pushPage(screen);
        settle();
        return screen;
    }

    // Dialogs the screen opens are found this way too, as with "startersDialog".
    QWidget *find(const QString &name) { return window->findChild<QWidget *>(name); }

    // The ASSERT only ends this helper, so the failure is reported but the calling test goes on.
    void click(const QString &name) {
        QWidget *w = find(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        settle();
    }
    static void click(QWidget *w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        settle();
    }
};

// Six players are clicked but only five fit. The sixth click, 206, is not kept, and the saved
// starters follow the click order.
TEST_F(ScoutLineupTest, StartersAreChosenInOrderAndCancelLeaves) {
    seed(7, false);
    ScoutScreen *screen = open();
    ASSERT_NE(find(QStringLiteral("startersDialog")), nullptr);
    EXPECT_TRUE(screen->cards().isEmpty());
    for (int id : {207, 203, 201, 202, 204, 206}) click(QStringLiteral("starter_%1").arg(id));
    auto *count = window->findChild<AppText *>(QStringLiteral("startersCount"));
    EXPECT_EQ(count->text(), QStringLiteral("5 de 5 escolhidos"));
    // The count sits in the middle of its box, which takes the height of the buttons.
    const int above = count->y(),
              below = count->parentWidget()->height() - count->geometry().bottom() - 1;
    EXPECT_LE(std::abs(above - below), 1);
    // Escape and a tap outside do not end this dialog.
    QTest::keyClick(window->openModals().last(), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(window->hasOpenModal());
    click(QStringLiteral("confirmStarters"));
    EXPECT_EQ(state().gameStarters.value(kLineupGame), (QList<qint64>{207, 203, 201, 202, 204}));
    EXPECT_EQ(screen->cards().size(), 5);
    EXPECT_FALSE(window->hasOpenModal());

    // A new game whose automatic dialog is cancelled closes the screen.
    window->popPage();
    settle();
    AppState s = state();
    s.gameStarters.remove(kLineupGame);
    notifier().publish(s);
    open();
    click(QStringLiteral("cancelStarters"));
    settle();
    EXPECT_EQ(window->pageCount(), 1);
}

// Player 207 replaces 204 and makes three shots. Undoing the substitution must move those three
// events back to 204 and report the count in both the dialog and the toast.
TEST_F(ScoutLineupTest, SubstitutionAndItsUndoMoveTheLaterEvents) {
    seed(7, true);
    ScoutScreen *screen = open();
    click(screen->cardFor(204)->substituteButton());
    ASSERT_NE(find(QStringLiteral("substitutionSheet")), nullptr);
    click(QStringLiteral("bench_207"));
    ASSERT_EQ(state().substitutions.size(), 1);
    EXPECT_EQ(state().substitutions.first().playerInId, 207);
    EXPECT_EQ(state().substitutions.first().playerOutId, 204);
    EXPECT_EQ(currentAppToast(window.get())->message(),
              QStringLiteral("Atleta 7 entrou no lugar de Atleta 4."));
    ASSERT_NE(screen->cardFor(207), nullptr);
    EXPECT_EQ(screen->cardFor(204), nullptr);
    EXPECT_EQ(screen->cardFor(207)->substituteLine(),
              QStringLiteral("Entrou no lugar de Atleta 4"));

    // Clicking the header opens card 207 so its shot cells can be clicked.
    click(screen->cardFor(207)->header());
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(screen->cardFor(207)->content()->shotCell(1, 0), Qt::LeftButton);
    settle();
    click(QStringLiteral("undoSubstitution"));
    AppText *text = nullptr;
    for (AppText *t : find(QStringLiteral("undoSubstitutionDialog"))->findChildren<AppText *>())
        if (t->text().contains(QStringLiteral("lançamentos"))) text = t;
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(
        text->text().contains(QStringLiteral("3 lançamentos feitos depois da troca passam")));
    click(QStringLiteral("confirmButton"));
    EXPECT_TRUE(state().substitutions.isEmpty());
    int back = 0;
    // Every event now credited to 204 is counted, and these are the three made after the
    // substitution.
    for (const GameEvent &e : state().events) back += e.playerId == 204 ? 1 : 0;
    EXPECT_EQ(back, 3);
    EXPECT_EQ(currentAppToast(window.get())->message(),
              QStringLiteral("Substituição desfeita · 3 lançamentos voltaram para Atleta 4."));
    EXPECT_FALSE(screen->focusedPlayerId().has_value()); // 207 left the court
}

// Player 203 is removed from the roster while still a starter, so only four cards remain and the
// notice counts one missing player.
TEST_F(ScoutLineupTest, BrokenLineupIsRepairedFromTheScreen) {
    seed(7, true);
    AppState s = state();
    s.players.removeIf([](const Player &p) { return p.id == 203; });
    notifier().publish(s);
    ScoutScreen *screen = open();
    EXPECT_EQ(screen->cards().size(), 4);
    EXPECT_TRUE(window->findChild<AppText *>(QStringLiteral("brokenLineupText"))
                    ->text()
                    .startsWith(QStringLiteral("Falta 1 atleta em quadra")));
    // The repair opens the starters dialog with the four remaining starters already chosen.
    click(QStringLiteral("brokenLineupAction"));
    EXPECT_EQ(window->findChild<AppText *>(QStringLiteral("startersCount"))->text(),
              QStringLiteral("4 de 5 escolhidos"));
    click(QStringLiteral("starter_206"));
    click(QStringLiteral("confirmStarters"));
    // The remaining starters keep their order and 206 is added at the end.
    EXPECT_EQ(state().gameStarters.value(kLineupGame), (QList<qint64>{201, 202, 204, 205, 206}));
    EXPECT_EQ(screen->cards().size(), 5);
    EXPECT_EQ(find(QStringLiteral("brokenLineupNotice")), nullptr);
}

// Typed opponent points make the score 0 × 9 in one-team mode. Turning on two-team scouting makes
// the score count events instead, and turning it off brings the typed points back while the events
// stay stored.
TEST_F(ScoutLineupTest, TwoTeamScoutingOnWithRosterAndStartersThenOff) {
    seed(7, true);
    AppState s = state();
    s.opponentManualQuarterScores.insert(kLineupGame, PeriodMap{{1, 9}});
    notifier().publish(s);
    ScoutScreen *screen = open();
    EXPECT_EQ(screen->scoreboard()->scoreText(), QStringLiteral("0 × 9"));
    click(QStringLiteral("twoTeamButton"));
    click(QStringLiteral("confirmButton")); // "Ativar"
    ASSERT_NE(find(QStringLiteral("opponentRosterDialog")), nullptr);
    EXPECT_EQ(screen->scoreboard()->scoreText(), QStringLiteral("0 × 0")); // events count now
    // "rosterDone" stays disabled until the roster has its minimum of players.
    EXPECT_FALSE(qobject_cast<AppButton *>(find(QStringLiteral("rosterDone")))->isEnabled());
    auto *number = window->findChild<QLineEdit *>(QStringLiteral("rosterNumber"));
    auto *name = window->findChild<QLineEdit *>(QStringLiteral("rosterName"));
    // More than three digits never reach the field; a huge name is cut.
    QTest::keyClicks(number, QStringLiteral("12345678901234567890"));
    EXPECT_EQ(number->text(), QStringLiteral("123"));
    number->clear();
    const auto countLine = [&] {
        auto *line = window->findChild<AppText *>(QStringLiteral("rosterCount"));
        return line ? line->text() : QString();
    };
    EXPECT_EQ(countLine(), QStringLiteral("0 de 5 atletas cadastrados"));
    // Numbers 4 to 9 register six players, so `registered` runs from 1 to 6. The first player also
    // gets a 5000-character name.
    for (int n = 4; n <= 9; ++n) {
        QTest::keyClicks(number, QString::number(n));
        if (n == 4) name->setText(QString(5000, u'x'));
        QTest::keyClick(number, Qt::Key_Return);
        settle();
        // Five is the least a roster needs: past it the line counts what is registered.
        const int registered = n - 3;
        EXPECT_EQ(countLine(), registered <= 5
                                   ? QStringLiteral("%1 de 5 atletas cadastrados").arg(registered)
                                   : QStringLiteral("%1 atletas cadastrados").arg(registered));
    }
    QList<OpponentPlayer> roster;
    for (const OpponentPlayer &p : state().opponentPlayers)
        if (p.gameId == kLineupGame) roster.append(p);
    ASSERT_EQ(roster.size(), 6);
    // The first roster entry is the one with the huge name, stored cut to kNameMaxLength.
    EXPECT_EQ(roster.first().name->size(), kNameMaxLength);
    click(QStringLiteral("rosterDone"));
    QWidget *oppStarters = find(QStringLiteral("opponentStartersDialog"));
    ASSERT_NE(oppStarters, nullptr);
    // Only "Cancelar" or five players end it, so it offers no close control.
    for (auto *close : oppStarters->findChildren<AppModalCloseButton *>())
        EXPECT_FALSE(close->isVisible());
    // Opponent starters are picked from roster[5] down to roster[1], so the first opponent card is
    // roster[5].
    for (int i : {5, 4, 3, 2, 1}) click(QStringLiteral("oppStarter_%1").arg(roster.at(i).id));
    click(QStringLiteral("confirmOpponentStarters"));
    EXPECT_TRUE(state().gameOpponentStartersDefined.value(kLineupGame));
    ASSERT_EQ(screen->opponentCards().size(), 5);
    EXPECT_NE(find(QStringLiteral("opponentColumn")), nullptr);
    EXPECT_NE(find(QStringLiteral("ourColumn")), nullptr);

    // Opponent clicks and keys count in their own column and in the score.
    const qint64 first = screen->opponentCards().first()->playerId();
    EXPECT_EQ(first, roster.at(5).id);
    click(screen->opponentCards().first()->header());
    EXPECT_TRUE(screen->focusOnOpponent());
    // The shot cell and the D key each add one opponent event, and together they make 6 points.
    QTest::mouseClick(screen->opponentCardFor(first)->content()->shotCell(2, 0), Qt::LeftButton);
    QTest::keyClick(screen, Qt::Key_D);
    settle();
    EXPECT_EQ(state().opponentEvents.size(), 2);
    EXPECT_EQ(screen->scoreboard()->scoreText(), QStringLiteral("0 × 6"));
    EXPECT_EQ(screen->opponentCardFor(first)->title()->points(), 6);
    // The focused opponent goes to the bench: the focus goes with him.
    click(screen->opponentCardFor(first)->substituteButton());
    click(QStringLiteral("oppBench_%1").arg(roster.at(0).id));
    EXPECT_FALSE(screen->focusedPlayerId().has_value());
    EXPECT_NE(screen->opponentCardFor(roster.at(0).id), nullptr);

    // Back to one team: the typed points count again, the events stay stored.
    click(QStringLiteral("twoTeamButton"));
    click(QStringLiteral("rosterLeft"));
    click(QStringLiteral("confirmButton"));
    EXPECT_FALSE(state().gameOpponentStatsEnabled.value(kLineupGame));
    EXPECT_EQ(state().opponentEvents.size(), 2);
    EXPECT_EQ(screen->scoreboard()->scoreText(), QStringLiteral("0 × 9"));
    EXPECT_TRUE(screen->opponentCards().isEmpty());
}

// At 800 pixels wide the body shows one side at a time. A click on the right quarter of the switch
// moves to the opponents and clears our focus.
TEST_F(ScoutLineupTest, NarrowBodySwitchesBetweenTheTwoColumns) {
    seedBothTeams();
    window->resize(800, 700);
    ScoutScreen *screen = open();
    QWidget *sw = find(QStringLiteral("teamSwitch"));
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(screen->cards().size(), 5);
    EXPECT_TRUE(screen->opponentCards().isEmpty());
    click(screen->cardFor(201)->header());
    ASSERT_TRUE(screen->focusedPlayerId().has_value());
    sw = find(QStringLiteral("teamSwitch"));
    // x at three quarters of the width falls on the opponent half of the switch.
    QTest::mouseClick(sw, Qt::LeftButton, Qt::NoModifier, QPoint(sw->width() * 3 / 4, 20));
    settle();
    EXPECT_TRUE(screen->showOpponentSide());
    EXPECT_FALSE(screen->focusedPlayerId().has_value());
    EXPECT_EQ(screen->opponentCards().size(), 5);
    EXPECT_TRUE(screen->cards().isEmpty());
}

// The tabs of a narrow two-team body count the period's points with the scoreboard after
// every event of either side, on the tabs the body was built with.
TEST_F(ScoutLineupTest, TheTabsCountThePointsWithTheScoreboard) {
    seedBothTeams();
    window->resize(800, 700);
    ScoutScreen *screen = open();
    // QPointer becomes null if the switch is destroyed. The last check uses this to prove the
    // switch was updated in place and not rebuilt.
    QPointer<TeamSwitch> tabs;
    // The switch is fetched again on every call, and it counts only if visible.
    const auto findTabs = [&] {
        tabs = window->findChild<TeamSwitch *>(QStringLiteral("teamSwitch"));
        return tabs && tabs->isVisible();
    };
    const auto score = [&] {
        return (QString::number(tabs->ourPoints()) + QStringLiteral(" × ") +
                QString::number(tabs->opponentPoints()))
            .toStdString();
    };
    const auto board = [&] { return screen->scoreboard()->scoreText().toStdString(); };
    // Ours by clicks on an open card, theirs by clicks on theirs after switching.
    click(screen->cardFor(201)->header());
    ASSERT_TRUE(findTabs());
    // Each click on shotCell(1, 0) adds 2 points, so ten clicks give 20.
    for (int i = 0; i < 10; ++i) click(screen->cardFor(201)->content()->shotCell(1, 0));
    EXPECT_EQ(board(), "20 × 0");
    EXPECT_EQ(score(), board());
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, QPoint(tabs->width() * 3 / 4, 20));
    settle();
    ASSERT_TRUE(screen->showOpponentSide());
    click(screen->opponentCards().first()->header());
    ASSERT_TRUE(findTabs());
    // The opponent's two cells add 2 and 3, which makes 5.
    click(screen->opponentCards().first()->content()->shotCell(1, 0));
    click(screen->opponentCards().first()->content()->shotCell(2, 0));
    EXPECT_EQ(board(), "20 × 5");
    EXPECT_EQ(score(), board());
    // A removed event takes its points off both.
    QTest::mouseClick(screen->opponentCards().first()->content()->shotCell(2, 0), Qt::RightButton);
    settle();
    EXPECT_EQ(score(), "20 × 2");
    EXPECT_EQ(score(), board());
    // The events changed the figures, not the tabs.
    EXPECT_EQ(window->findChild<TeamSwitch *>(QStringLiteral("teamSwitch")), tabs.data());
}

// Players who share the start of their names, and players without a number, in the starters
// dialog and on the cards: every name reads apart and every name starts where the others do.
TEST_F(ScoutLineupTest, PeopleListsTellNamesApartAndKeepTheNumberSlot) {
    // Two long names share a long start, and two players have no number. The starters dialog and
    // the cards must tell every name apart at two widths.
    const QStringList names{
        QStringLiteral("Maria Eduarda Albuquerque Cavalcanti Conceição Gonçalves"),
        QStringLiteral("Maria Eduarda Albuquerque Cavalcanti Conceição Conceição"),
        QStringLiteral("Isabela Lima"),
        QStringLiteral("Isabela Costa"),
        QStringLiteral("Giovana"),
        QStringLiteral("Giovana Xavier")};
    const std::optional<qint64> numbers[] = {43, std::nullopt, 5, std::nullopt, 12, 7};
    AppState s = state();
    s.teams = {Team{kLineupTeam, QStringLiteral("Águias"), std::nullopt}};
    for (qsizetype i = 0; i < names.size(); ++i)
        s.players.append(Player{300 + i, kLineupTeam, names[i], numbers[i], std::nullopt});
    s.games = {samples::gameAgainst(kLineupGame, kLineupTeam, QStringLiteral("Falcões"))};
    s.selectedGameId = kLineupGame;
    notifier().publish(s);
    // What each of `widgets` shows of its name, and where the name starts in `frame`.
    const auto namesIn = [](const QList<QWidget *> &widgets, QWidget *frame) {
        QStringList shown;
        QList<int> starts;
        for (QWidget *w : widgets) {
            (void)w->grab();
            const QList<FittedTextNote> notes = fittedTextNotes(w);
            if (notes.isEmpty()) continue;
            EXPECT_LE(notes[0].shownWidth, notes[0].room.width());
            if (notes[0].shown != notes[0].whole) {
                // A cut name must be recoverable from the tooltip or the accessible description.
                EXPECT_TRUE(w->toolTip().contains(notes[0].whole) ||
                            w->accessibleDescription().contains(notes[0].whole));
            }
            shown << notes[0].shown;
            starts << w->mapTo(frame, notes[0].room.topLeft().toPoint()).x();
        }
        return std::make_pair(shown, starts);
    };
    for (const QSize size : {QSize(800, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        ScoutScreen *screen = open();
        QWidget *dialog = find(QStringLiteral("startersDialog"));
        ASSERT_NE(dialog, nullptr);
        QList<QWidget *> options;
        for (PickerOption *o : dialog->findChildren<PickerOption *>()) options << o;
        ASSERT_EQ(options.size(), names.size());
        auto [shown, starts] = namesIn(options, dialog);
        ASSERT_EQ(shown.size(), names.size());
        EXPECT_EQ(QSet<QString>(shown.cbegin(), shown.cend()).size(), shown.size())
            << shown.join(" | ").toStdString();
        // The longest name cannot fit whole at either width.
        EXPECT_NE(shown[0], names[0]);
        for (int x : starts) EXPECT_EQ(x, starts.first());

        // The first five players are chosen, so the cards include both players that have no
        // number.
        for (int id : {300, 301, 302, 303, 304}) click(QStringLiteral("starter_%1").arg(id));
        click(QStringLiteral("confirmStarters"));
        ASSERT_EQ(screen->cards().size(), 5);
        QList<QWidget *> cardNames;
        for (PlayerCard *card : screen->cards())
            cardNames << card->title()->findChild<QWidget *>(QStringLiteral("playerName"));
        std::tie(shown, starts) = namesIn(cardNames, screen);
        ASSERT_EQ(shown.size(), 5);
        EXPECT_EQ(QSet<QString>(shown.cbegin(), shown.cend()).size(), shown.size())
            << shown.join(" | ").toStdString();
        for (int x : starts) EXPECT_EQ(x, starts.first());

        // The page is popped and the starters removed, so the next width opens the starters dialog
        // again.
        window->popPage();
        settle();
        AppState again = state();
        again.gameStarters.remove(kLineupGame);
        notifier().publish(again);
    }
}

TEST(ScoutLineupRules, JerseyNumbersAndNames) {
    struct Case {
        QString text;
        std::optional<qint64> number;
    };
    // Surrounding spaces are accepted. Values from 1000 up, overflow, signs, trailing letters and
    // empty text give no number.
    for (const Case &c : QList<Case>{{QStringLiteral("7"), 7},
                                     {QStringLiteral(" 23 "), 23},
                                     {QStringLiteral("999"), 999},
                                     {QStringLiteral("1000"), std::nullopt},
                                     {QStringLiteral("12345678901234567890"), std::nullopt},
                                     {QStringLiteral("-1"), std::nullopt},
                                     {QStringLiteral("7a"), std::nullopt},
                                     {QString(), std::nullopt}})
        EXPECT_EQ(parseJerseyNumber(c.text), c.number) << c.text.toStdString();
    // A name of only spaces is rejected, other names are trimmed, and long names are cut to
    // kNameMaxLength.
    EXPECT_EQ(normalizeAthleteName(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(normalizeAthleteName(QStringLiteral("  Zé ")), QStringLiteral("Zé"));
    EXPECT_EQ(normalizeAthleteName(QString(1000, u'a'))->size(), kNameMaxLength);
}

} // namespace
