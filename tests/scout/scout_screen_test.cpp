/*
 * Drives ScoutScreen inside a test window through mouse clicks, key presses, window events and
 * notifier publications, then checks both the stored AppState and the widgets on screen.
 * ScoutScreenTest seeds a team, its players, a game and its starters by publishing a modified
 * state, and only afterwards does open() push the screen, so the screen is built from the seeded
 * data. The injected platform reads time from nowMs and counts haptic clicks in haptics. Tests
 * therefore move time by adding to nowMs and calling tickClock() instead of waiting. ScoutMenuTest
 * adds helpers that open the "Mais ações" menu, find the dialog on top and read its texts or
 * statistic lines.
 */
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_text_fit.h"
#include "presentation/kit/app_window.h"
#include "presentation/scout/scout_game_dialogs.h"
#include "presentation/scout/scout_scoreboard.h"
#include "presentation/scout/scout_screen.h"
#include "presentation/scout/scout_widgets.h"
#include "support/run_task.h"
#include "support/screen_fit_check.h"
#include "support/state_samples.h"
#include "support/test_context.h"
#include "support/text_fit_check.h"
#include "support/window_helpers.h"
#include "support/window_test.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tessaly;
using namespace tessaly::scout;
using namespace tessaly::test;

namespace {

// Ids of the one game and the one team that every seed uses; eventsOf filters on kGame.
constexpr qint64 kGame = 900;
constexpr qint64 kTeam = 1;

class ScoutScreenTest : public WindowTest {
protected:
    // Every test starts offline, so state changes go through the local notifier and store only.
    void SetUp() override { openOffline(); }

    // Processes pending events for a few rounds so that rebuilds, dialogs and layout changes are
    // in place before anything is checked.
    static void settle() { settleEvents(4); }

    // A team of `players` players, a game in progress in `period`, the first five as
    // starters when `starters`.
    void seed(int players = 7, qint64 period = 1, bool starters = true,
              QString status = QStringLiteral("in_progress")) {
        // Starts from the current state but replaces the teams, players and game list, so data
        // from an earlier seed does not leak in. Players get ids 101 upwards with shirt numbers 11
        // upwards, and with the default seven, players 106 and 107 start on the bench.
        AppState s = state();
        s.teams = {Team{kTeam, QStringLiteral("Leões do Norte"), std::nullopt}};
        s.players.clear();
        for (int i = 1; i <= players; ++i)
            s.players.append(Player{100 + i, kTeam, QStringLiteral("atleta %1").arg(i), 10 + i,
                                    QStringLiteral("Ala")});
        s.games = {samples::gameAgainst(kGame, kTeam, QStringLiteral("Tigres"), status)};
        s.selectedGameId = kGame;
        s.currentPeriod = period;
        s.gameCurrentPeriod.insert(kGame, period);
        if (starters) s.gameStarters.insert(kGame, {101, 102, 103, 104, 105});
        // Publishing before open() matters: the screen reads the seeded state when it is built.
        notifier().publish(s);
    }

    // The stored clock of the live period.
    void storeClockSeconds(qint64 seconds) {
        // Only the stored clock changes; the screen reads it when it opens, so this goes before
        // open().
        AppState s = state();
        s.scoutTimerSeconds = seconds;
        notifier().publish(s);
    }

    // Both platform callbacks capture this, so the screen's clock and haptics are controlled by
    // the fixture's nowMs and haptics fields. The window takes the new page, and settle() lets it
    // lay out before the caller touches it.
    ScoutScreen *open() {
        ScoutScreen::Platform platform;
        platform.monotonicMs = [this] { return nowMs; };
        platform.selectionClick = [this] { ++haptics; };
        auto *screen = new ScoutScreen(*ctx->context, kGame, platform);
        window->pushPage(screen);
        settle();
        return screen;
    }

    // Clicks the centre of the widget. A failed ASSERT here only leaves this helper; the calling
    // test goes on, already marked as failed.
    static void click(QWidget *w, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, button, Qt::NoModifier, w->rect().center());
    }

    // Counts from the stored state rather than from the screen, so it shows what was actually
    // recorded for kGame.
    int eventsOf(EventType type, qint64 player) {
        int n = 0;
        for (const GameEvent &e : state().events)
            if (e.gameId == kGame && e.playerId == player && e.type == type) ++n;
        return n;
    }

    // The fake monotonic clock starts at a nonzero reading, and tests only ever add to it.
    qint64 nowMs = 1'000'000;
    int haptics = 0;
};

// Every statistic is enabled so that every entry of scoutRows() has a widget on the open card.
TEST_F(ScoutScreenTest, ClicksAndRightClicksRecordAndRemoveTheRowsEvents) {
    AppState s = state();
    seed();
    s = state();
    s.enabledPlayerStats = {};
    for (StatKey k : allStatKeys()) s.enabledPlayerStats.append(statKeyName(k));
    notifier().publish(s);
    ScoutScreen *screen = open();
    // Only the five starters get cards; the bench players 106 and 107 have none.
    ASSERT_EQ(screen->cards().size(), 5);
    EXPECT_EQ(screen->cardFor(106), nullptr); // on the bench
    click(screen->cardFor(101)->header());
    PlayerCard *card = screen->cardFor(101);
    ASSERT_TRUE(card->isOpen());
    EXPECT_EQ(screen->focusedRow(), 0);

    // Cell 1 is tried only on rows that have a missed event. Shot rows are clicked on their shot
    // cell and every other row on its pill's count area. Each target gets two left clicks, which
    // add two events, and one right click, which removes one, so one event of each type remains.
    for (const ScoutRowKind &kind : scoutRows()) {
        for (int cell : {0, 1}) {
            if (cell == 1 && !kind.missed) continue;
            const EventType type = cell == 1 ? *kind.missed : kind.made;
            QWidget *target =
                isShotRow(kind.row)
                    ? static_cast<QWidget *>(card->content()->shotCell(kind.row, cell))
                    : screen->cardFor(101)->content()->pill(kind.row)->countArea();
            click(target);
            click(target);
            EXPECT_EQ(eventsOf(type, 101), 2) << kind.label.toStdString() << cell;
            click(target, Qt::RightButton);
            EXPECT_EQ(eventsOf(type, 101), 1) << kind.label.toStdString() << cell;
            EXPECT_EQ(screen->focusedRow(), kind.row);
            if (isShotRow(kind.row)) {
                EXPECT_EQ(screen->focusedCell(), cell);
            }
            // A click can rebuild the card, so the pointer is fetched again before the next row.
            card = screen->cardFor(101);
        }
    }
    // One of each: 2 + 2 + 3 + 1 points.
    EXPECT_EQ(card->title()->points(), 8);
    EXPECT_EQ(screen->scoreboard()->scoreText(), QStringLiteral("8 × 0"));
    // A minus at zero does nothing; the pill's minus removes one.
    StatPill *assists = card->content()->pill(4);
    click(assists->minusButton());
    EXPECT_EQ(eventsOf(EventType::assist, 101), 0);
    click(assists->minusButton());
    click(assists->countArea(), Qt::RightButton);
    EXPECT_EQ(eventsOf(EventType::assist, 101), 0);
    // Only a lower bound is checked here; the exact haptic count per click is checked in the next
    // test.
    EXPECT_GT(haptics, 0);
}

TEST_F(ScoutScreenTest, ThreePointersMoveCardAndScoreboardAndHapticsFollowTheSetting) {
    seed();
    ScoutScreen *screen = open();
    click(screen->cardFor(102)->header());
    // Row 2, cell 0 is the made three-pointer among the default rows.
    ShotCell *made = screen->cardFor(102)->content()->shotCell(2, 0);
    // The render count is read before the clicks so that only the renders caused by them are
    // measured.
    const int rendersBefore = screen->renderCount();
    for (int i = 0; i < 3; ++i) click(made);
    // One render per click.
    EXPECT_EQ(screen->renderCount() - rendersBefore, 3);
    EXPECT_EQ(eventsOf(EventType::fg3Made, 102), 3);
    EXPECT_EQ(screen->cardFor(102)->title()->points(), 9);
    EXPECT_EQ(screen->scoreboard()->scoreText(), QStringLiteral("9 × 0"));
    // Period box 0 holds period 1, the seeded period, so all nine points land there.
    EXPECT_EQ(screen->scoreboard()->periodBoxes().at(0)->ours(), 9);
    EXPECT_EQ(haptics, 3);
    click(made, Qt::RightButton);
    EXPECT_EQ(eventsOf(EventType::fg3Made, 102), 2);
    EXPECT_EQ(haptics, 3); // going down never buzzes

    // Turning haptics off still records events; only the buzz stops.
    notifier().setScoutHapticsEnabled(false);
    click(screen->cardFor(102)->content()->shotCell(2, 0));
    EXPECT_EQ(haptics, 3);
    EXPECT_EQ(eventsOf(EventType::fg3Made, 102), 3);
}

// Keys act on the focused card only. S and Down move to the next row and W moves back. D and Right
// add one to the focused cell, A and Left remove one, and Tab switches between the made and missed
// cells of a shot row.
TEST_F(ScoutScreenTest, KeyboardMovesCountsAndSwitchesCells) {
    seed();
    ScoutScreen *screen = open();
    // Nothing is focused: keys do nothing.
    QTest::keyClick(screen, Qt::Key_D);
    EXPECT_TRUE(state().events.isEmpty());
    click(screen->cardFor(103)->header());
    ASSERT_EQ(screen->focusedPlayerId(), 103);
    EXPECT_EQ(screen->focusedRow(), 0);

    // From row 0 two steps forward land on row 2, the three-pointers.
    QTest::keyClick(screen, Qt::Key_S);
    QTest::keyClick(screen, Qt::Key_Down);
    EXPECT_EQ(screen->focusedRow(), 2);
    QTest::keyClick(screen, Qt::Key_D);
    QTest::keyClick(screen, Qt::Key_Right);
    EXPECT_EQ(eventsOf(EventType::fg3Made, 103), 2);
    QTest::keyClick(screen, Qt::Key_Tab);
    EXPECT_EQ(screen->focusedCell(), 1);
    EXPECT_TRUE(screen->cardFor(103)->content()->shotCell(2, 1)->isFocusedCell());
    QTest::keyClick(screen, Qt::Key_D);
    EXPECT_EQ(eventsOf(EventType::fg3Miss, 103), 1);
    // A removes the single miss; the following Left finds zero and does nothing.
    QTest::keyClick(screen, Qt::Key_A);
    QTest::keyClick(screen, Qt::Key_Left); // at zero: nothing
    EXPECT_EQ(eventsOf(EventType::fg3Miss, 103), 0);
    EXPECT_EQ(eventsOf(EventType::fg3Made, 103), 2);

    // Held keys repeat; a single row resets the cell and Tab leaves it alone.
    QTest::keyClick(screen, Qt::Key_W);
    EXPECT_EQ(screen->focusedRow(), 1);
    EXPECT_EQ(screen->focusedCell(), 1);
    // Thirty presses are more than the rows, so the walk must stop at the last default row without
    // wrapping. Landing on a single-cell row resets the cell to 0.
    for (int i = 0; i < 30; ++i) QTest::keyPress(screen, Qt::Key_S, Qt::NoModifier);
    QTest::keyRelease(screen, Qt::Key_S);
    EXPECT_EQ(screen->focusedRow(), 10); // the last of the default rows ("Bloqueio")
    EXPECT_EQ(screen->focusedCell(), 0);
    QTest::keyClick(screen, Qt::Key_Tab);
    EXPECT_EQ(screen->focusedCell(), 0);
    QTest::keyClick(screen, Qt::Key_D);
    EXPECT_EQ(eventsOf(EventType::block, 103), 1);
    EXPECT_TRUE(screen->cardFor(103)->content()->pill(10)->isFocusedRow());

    // Closing the card drops the focus.
    click(screen->cardFor(103)->header());
    EXPECT_FALSE(screen->focusedPlayerId().has_value());
}

// The window is resized to 800 by 700 before opening, so the rows of every enabled statistic
// overflow the body's scroll area.
TEST_F(ScoutScreenTest, FocusedRowBelowTheViewIsScrolledIntoView) {
    seed();
    AppState s = state();
    for (StatKey k : allStatKeys()) s.enabledPlayerStats.append(statKeyName(k));
    notifier().publish(s);
    window->resize(800, 700);
    ScoutScreen *screen = open();
    click(screen->cardFor(105)->header());
    QScrollBar *bar = screen->bodyScroll()->verticalScrollBar();
    // After each step the focused row's top and bottom must both lie within the visible range,
    // from the scroll bar value to that value plus the viewport height. The failure message prints
    // the scroll limits to help diagnose a miss.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(screen, Qt::Key_S);
        settle();
        QWidget *row = screen->cardFor(105)->content()->rowWidget(screen->focusedRow());
        const int top = row->mapTo(screen->bodyScroll()->widget(), QPoint()).y();
        const int viewportHeight = screen->bodyScroll()->viewport()->height();
        EXPECT_GE(top, bar->value()) << i;
        EXPECT_LE(top + row->height(), bar->value() + viewportHeight)
            << i << " max " << bar->maximum() << " content "
            << screen->bodyScroll()->widget()->height();
    }
    // Twenty steps from row 0 end on row 19, the last row in display order.
    EXPECT_EQ(screen->focusedRow(), 19);
}

TEST_F(ScoutScreenTest, FocusLeavesAPlayerSubstitutedOut) {
    seed();
    ScoutScreen *screen = open();
    click(screen->cardFor(104)->header());
    ASSERT_EQ(screen->focusedPlayerId(), 104);
    // Player 106 comes in for 104 while 104's card holds the focus.
    notifier().addSubstitution(106, 104);
    settle();
    EXPECT_FALSE(screen->focusedPlayerId().has_value());
    EXPECT_NE(screen->cardFor(106), nullptr);
    EXPECT_EQ(screen->cardFor(104), nullptr);
    QTest::keyClick(screen, Qt::Key_D);
    // With no focused player, both the key and a direct bump must record nothing.
    screen->bumpFocusedStat(1);
    EXPECT_TRUE(state().events.isEmpty());
    // The line for the incoming player names the player who left with a capital initial, although
    // the stored name is "atleta 4".
    EXPECT_TRUE(screen->cardFor(106)->substituteLine().startsWith(
        QStringLiteral("Entrou no lugar de Atleta 4")));
}

// Period 2 with a stored 200 s: the screen opens paused at 03:20.
TEST_F(ScoutScreenTest, ClockRunsOnTheMonotonicClockAndStopsAtZero) {
    seed(7, 2);
    storeClockSeconds(200);
    ScoutScreen *screen = open();
    EXPECT_EQ(screen->scoreboard()->clockText(), QStringLiteral("03:20"));
    EXPECT_TRUE(screen->isClockPaused());
    click(screen->scoreboard()->clockButton());
    EXPECT_EQ(screen->scoreboard()->clockButton()->look(), ClockLook::running);
    // Five seconds pass on the fake clock: 200 − 5 = 195 s, shown as 03:15.
    nowMs += 5'000;
    screen->tickClock();
    EXPECT_EQ(screen->scoreboard()->clockText(), QStringLiteral("03:15"));
    // Focus lost and back after 75 s without a tick: counted once.
    QEvent out(QEvent::WindowDeactivate);
    QApplication::sendEvent(window.get(), &out);
    nowMs += 75'000;
    QEvent in(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &in);
    screen->tickClock();
    screen->tickClock();
    EXPECT_EQ(screen->scoreboard()->clockText(), QStringLiteral("02:00"));
    // Paused: the 30 s that pass do not move the clock.
    click(screen->scoreboard()->clockButton());
    nowMs += 30'000;
    screen->tickClock();
    EXPECT_EQ(screen->scoreboard()->clockText(), QStringLiteral("02:00"));
    // Restarted with 120 s left, then 500 s pass. The clock stops at 00:00, pauses itself and
    // turns to the time-up look.
    click(screen->scoreboard()->clockButton());
    nowMs += 500'000;
    screen->tickClock();
    EXPECT_EQ(screen->scoreboard()->clockText(), QStringLiteral("00:00"));
    EXPECT_TRUE(screen->isClockPaused());
    EXPECT_EQ(screen->scoreboard()->clockButton()->look(), ClockLook::timeUp);

    // Leaving stores what is left; reopening shows it.
    window->popPage();
    settle();
    EXPECT_EQ(state().scoutTimerSeconds, 0);
    // A new stored value is read on the next open: 252 s is 04:12. Leaving again without running
    // the clock writes the same 252 back.
    storeClockSeconds(252);
    screen = open();
    EXPECT_EQ(screen->scoreboard()->clockText(), QStringLiteral("04:12"));
    window->popPage();
    settle();
    EXPECT_EQ(state().scoutTimerSeconds, 252);
}

TEST_F(ScoutScreenTest, FinishedGameIsReadOnlyAndLeavesTheStoredClockAlone) {
    // A finished game in period 5. The stored 410 s is longer than an overtime's 300 s, which
    // shows whether leaving clamps or rewrites it.
    seed(7, 5, true, QStringLiteral("finished"));
    notifier().addEvent(EventType::fg2Made, 101);
    storeClockSeconds(410); // the unfinished game's clock, beyond an overtime's length
    ScoutScreen *screen = open();
    EXPECT_TRUE(screen->cards().isEmpty());
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("finishedGameBanner")), nullptr);
    EXPECT_TRUE(screen->findChild<AppText *>(QStringLiteral("scoutTitle"))
                    ->text()
                    .endsWith(QStringLiteral("encerrado")));
    EXPECT_EQ(screen->findChild<AppText *>(QStringLiteral("scoutHint"))->text(),
              QStringLiteral("Jogo finalizado · somente leitura"));
    EXPECT_EQ(screen->findChild<ScoutBarButton *>(QStringLiteral("finishButton"))->kind(),
              BarButtonKind::off);
    EXPECT_EQ(screen->scoreboard()->clockButton()->look(), ClockLook::finished);
    // On a finished game the clock button does not start the clock.
    click(screen->scoreboard()->clockButton());
    EXPECT_TRUE(screen->isClockPaused());
    // All five periods of a finished game show as saved, and leaving needs no confirmation.
    EXPECT_EQ(screen->savedPeriods().size(), 5);
    EXPECT_FALSE(screen->needsExitConfirmation());
    const qsizetype events = state().events.size();
    // Recording is refused: a bump leaves the event count unchanged.
    screen->bumpFocusedStat(1);
    EXPECT_EQ(state().events.size(), events);
    click(screen->findChild<QWidget *>(QStringLiteral("scoutBack")));
    settle();
    EXPECT_EQ(window->pageCount(), 1);
    // The stored clock keeps the 410 s it had before, so it is neither clamped nor rewritten.
    EXPECT_EQ(state().scoutTimerSeconds, 410);
}

TEST_F(ScoutScreenTest, LeavingAsksOnlyOnceSomethingWasRecorded) {
    seed();
    ScoutScreen *screen = open();
    // Nothing has been recorded yet, so back leaves at once without a dialog.
    click(screen->findChild<QWidget *>(QStringLiteral("scoutBack")));
    settle();
    EXPECT_EQ(window->pageCount(), 1);

    screen = open();
    click(screen->cardFor(101)->header());
    // Row 0, cell 0 records one event, after which leaving asks first.
    click(screen->cardFor(101)->content()->shotCell(0, 0));
    // The answers are looked for inside the dialog on screen: the first one's buttons may
    // still await deletion when the second opens.
    QTest::keyClick(screen, Qt::Key_Escape);
    QWidget *asked = waitForDialog(*window, QStringLiteral("exitScoutDialog"));
    ASSERT_NE(asked, nullptr);
    // Staying closes the dialog and keeps the scout page on the stack.
    click(asked->findChild<QWidget *>(QStringLiteral("stayInGame")));
    ASSERT_TRUE(waitNoDialogOpen(*window));
    EXPECT_EQ(window->pageCount(), 2);
    click(screen->findChild<QWidget *>(QStringLiteral("scoutBack")));
    asked = waitForDialog(*window, QStringLiteral("exitScoutDialog"));
    ASSERT_NE(asked, nullptr);
    click(asked->findChild<QWidget *>(QStringLiteral("leaveGame")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pageCount() == 1; }, 20000));
}

// The exit dialog says the game is kept only while its last changes are on disk, and follows
// the disk while it is open; either way it points to the home card as it is titled. A folder
// where the file goes refuses every write, root's too.
TEST_F(ScoutScreenTest, TheExitDialogSaysWhetherTheGameIsOnDisk) {
    // Both versions of the sentence name the home card, whether or not the data is on disk.
    for (const bool onDisk : {false, true})
        EXPECT_TRUE(ScoutScreen::exitDialogText(onDisk).contains(
            QStringLiteral("pelo cartão \"Scout\" na tela inicial")));
    seed();
    // The pending state is written first. Then the store's file is replaced by a directory holding
    // a child, so writing a file at that path fails.
    notifier().flushAndDrain();
    const QString file = notifier().store().filePath();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/ocupado")));
    ScoutScreen *screen = open();
    click(screen->cardFor(101)->header());
    click(screen->cardFor(101)->content()->shotCell(0, 0));
    // The event recorded just before needs a save, which the blocked path makes fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier().isSaveFailing(); }, 20000));

    // Collects only the texts visible inside the dialog, because hidden alternatives may sit in
    // the same widget tree.
    const auto texts = [](QWidget *dialog) {
        QStringList all;
        for (AppText *t : dialog->findChildren<AppText *>())
            if (t->isVisibleTo(dialog)) all << t->text();
        return all;
    };
    click(screen->findChild<QWidget *>(QStringLiteral("scoutBack")));
    QWidget *asked = waitForDialog(*window, QStringLiteral("exitScoutDialog"));
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(texts(asked).contains(ScoutScreen::exitDialogText(false)))
        << texts(asked).join(u'|').toStdString();
    EXPECT_FALSE(texts(asked).contains(ScoutScreen::exitDialogText(true)));

    // The folder takes the data again: the retry writes it and the dialog says so.
    ASSERT_TRUE(QDir(file).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier().isStateOnDisk(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return texts(asked).contains(ScoutScreen::exitDialogText(true)); }, 20000));
    click(asked->findChild<QWidget *>(QStringLiteral("leaveGame")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pageCount() == 1; }, 20000));
}

// The running clock saves itself every few seconds; that is no change of the coach's, so the
// exit question keeps its sentence, and its buttons stay under the pointer, while those saves
// come and go. A real change that is not yet on disk is still told.
TEST_F(ScoutScreenTest, TheExitQuestionStaysPutWhileTheClockSavesItself) {
    // One event is recorded and the clock is started, then everything is flushed, so the dialog
    // opens saying the game is on disk.
    seed();
    ScoutScreen *screen = open();
    click(screen->cardFor(101)->header());
    click(screen->cardFor(101)->content()->shotCell(0, 0));
    click(screen->scoreboard()->clockButton());
    ASSERT_FALSE(screen->isClockPaused());
    notifier().flushAndDrain();
    click(screen->findChild<QWidget *>(QStringLiteral("scoutBack")));
    QWidget *asked = dialog(QStringLiteral("exitScoutDialog"));
    ASSERT_NE(asked, nullptr);
    settle();
    // Returns whichever of the two exit sentences is visible, so the check fails if both or
    // neither show.
    const auto said = [&] {
        QStringList shown;
        for (AppText *t : asked->findChildren<AppText *>())
            if (t->isVisibleTo(asked) && (t->text() == ScoutScreen::exitDialogText(true) ||
                                          t->text() == ScoutScreen::exitDialogText(false)))
                shown << t->text();
        return shown;
    };
    QWidget *leave = child(asked, QStringLiteral("leaveGame"));
    ASSERT_NE(leave, nullptr);
    // The leave button's rectangle in window coordinates, compared before and after each save to
    // catch any layout shift.
    const auto where = [&] { return QRect(leave->mapTo(window.get(), QPoint()), leave->size()); };
    const QRect leaveAt = where();
    const QSize size = asked->size();
    ASSERT_EQ(said(), QStringList{ScoutScreen::exitDialogText(true)});

    // Each round moves time 4 s and ticks, which leaves a clock save pending. The sentence, the
    // dialog size and the button position must all stay the same, both while the save is pending
    // and after it is flushed.
    for (int save = 0; save < 10; ++save) {
        SCOPED_TRACE(save);
        nowMs += 4000;
        screen->tickClock();
        ASSERT_FALSE(notifier().isStateOnDisk());
        settle();
        EXPECT_EQ(said(), QStringList{ScoutScreen::exitDialogText(true)});
        EXPECT_EQ(asked->size(), size);
        EXPECT_EQ(where(), leaveAt);
        notifier().flushAndDrain();
        settle();
        EXPECT_EQ(said(), QStringList{ScoutScreen::exitDialogText(true)});
    }

    // An event recorded meanwhile (a second window would be needed for a coach; the notifier
    // stands in) is work not yet on disk: the sentence says so, in the same room.
    notifier().addEvent(EventType::fg2Made, 101);
    settle();
    EXPECT_EQ(said(), QStringList{ScoutScreen::exitDialogText(false)});
    EXPECT_EQ(asked->size(), size);
    EXPECT_EQ(where(), leaveAt);
}

// "Marcar os dois times?" points to where the opponent's column will be: beside ours in a
// wide window, behind the bar that switches the teams in a narrow one; opened at one width and
// taken across the 900 px line, it chooses its words again, and lays them out within itself.
TEST_F(ScoutScreenTest, TheTwoTeamQuestionSaysWhereTheOpponentsColumnWillBe) {
    // Two cases: opened wide and then taken through 800, 300 and 900; opened narrow and then taken
    // to 1280 and 899. With 900 as the threshold, widths of 900 or more expect the sentence about
    // the column beside ours, and narrower ones the sentence about the bar above.
    seed();
    ScoutScreen *screen = open();
    const QString beside =
        QStringLiteral("Você passa a registrar as estatísticas do adversário na coluna ao lado.");
    const QString above = QStringLiteral("Você passa a registrar as estatísticas do adversário "
                                         "também: alterne entre os times na barra acima da lista.");
    const struct {
        int openedAt;
        QList<int> widths;
    } cases[] = {{1280, {1280, 800, 300, 900}}, {360, {360, 1280, 899}}};
    for (const auto &c : cases) {
        window->resize(c.openedAt, 700);
        settle();
        click(screen->findChild<QWidget *>(QStringLiteral("twoTeamButton")));
        QWidget *prompt = waitForDialog(*window, QStringLiteral("twoTeamPrompt"));
        ASSERT_NE(prompt, nullptr);
        for (const int width : c.widths) {
            SCOPED_TRACE(std::to_string(c.openedAt) + " to " + std::to_string(width));
            window->resize(width, 700);
            settle();
            QStringList texts;
            for (AppText *t : prompt->findChildren<AppText *>()) texts.append(t->text());
            EXPECT_TRUE(texts.contains(width >= 900 ? beside : above))
                << texts.join(u'|').toStdString();
            // screenFitFaults reports any widget that spills out of the window; an empty string
            // means none did.
            EXPECT_EQ(screenFitFaults(window.get()).join(u'\n').toStdString(), "");
        }
        // Every modal is dismissed so that the next case opens a fresh prompt at its own width.
        for (AppModalRoute *route : window->openModals()) route->dismiss();
        ASSERT_TRUE(waitNoDialogOpen(*window));
    }
}

TEST_F(ScoutScreenTest, ResetClearsOnlyThisPeriodAfterConfirmation) {
    seed(7, 2);
    AppState s = state();
    // An event from period 1 is placed beforehand; it must survive a reset made in period 2.
    s.events.append(GameEvent{1, kGame, 101, EventType::fg2Made, 1, DateTime::now()});
    notifier().publish(s);
    ScoutScreen *screen = open();
    click(screen->cardFor(101)->header());
    // Row 1, cell 0 adds a period-2 event of the same type as the earlier one, making two.
    click(screen->cardFor(101)->content()->shotCell(1, 0));
    click(screen->cardFor(101)->resetButton());
    QWidget *asked = waitForDialog(*window, QStringLiteral("resetPlayerDialog"));
    ASSERT_NE(asked, nullptr);
    click(asked->findChild<QWidget *>(QStringLiteral("confirmReset")));
    // After confirming, only the period-2 event is removed, and the remaining one is from period
    // 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventsOf(EventType::fg2Made, 101) == 1; }, 20000));
    EXPECT_EQ(state().events.first().period, 1);
}

TEST_F(ScoutScreenTest, RosterStatesAndMissingGame) {
    // Four players and no starters: a short-roster notice shows instead of the on-court section.
    seed(4, 1, false);
    ScoutScreen *screen = open();
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("shortRosterNotice")), nullptr);
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("onCourtHeader")), nullptr);
    window->popPage();
    settle();

    seed(7, 1, true);
    AppState s = state();
    // Player 105 is deleted while still a starter, which leaves four cards and a broken-lineup
    // notice.
    s.players.removeIf([](const Player &p) { return p.id == 105; });
    notifier().publish(s);
    screen = open();
    EXPECT_EQ(screen->cards().size(), 4);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("brokenLineupNotice")), nullptr);
    window->popPage();
    settle();

    s = state();
    // With no game the screen shows only its not-found text.
    s.games.clear();
    notifier().publish(s);
    screen = open();
    EXPECT_EQ(screen->findChild<AppText *>(QStringLiteral("scoutMissing"))->text(),
              QStringLiteral("Jogo não encontrado."));
}

} // namespace

namespace {

TEST_F(ScoutScreenTest, TimeUpSavesTheWholePeriodAndMovesToTheNext) {
    seed(7, 1);
    // Only 10 s are stored, so 20 s of running reach zero and the clock turns to the time-up look.
    storeClockSeconds(10);
    ScoutScreen *screen = open();
    click(screen->scoreboard()->clockButton());
    nowMs += 20'000;
    screen->tickClock();
    ASSERT_EQ(screen->scoreboard()->clockButton()->look(), ClockLook::timeUp);

    // The clock at zero asks whether to close the period; yes stores it as fully played.
    click(screen->scoreboard()->clockButton());
    settle();
    QWidget *dialog = window->findChild<QWidget *>(QStringLiteral("timeUpDialog"));
    ASSERT_NE(dialog, nullptr);
    click(dialog->findChild<QWidget *>(QStringLiteral("answerYes")));
    // Answering yes advances the stored period to 2, keeps period 1 as saved and resets the clock
    // to the full 10:00 of a quarter.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state().gameCurrentPeriod.value(kGame) == 2; }, 20000));
    settle();
    EXPECT_TRUE(screen->savedPeriods().contains(1));
    EXPECT_EQ(screen->scoreboard()->clockText(), QStringLiteral("10:00"));
}

} // namespace

// The scout menu, the periods it saves, the game summary and the saved-period cards, all
// reached through the screen's own buttons.
namespace {

// Adds helpers that open the screen's menu and read the dialogs it reaches; it keeps the seeding
// and clock of ScoutScreenTest.
class ScoutMenuTest : public ScoutScreenTest {
protected:
    // The dialog on top, when it carries `name`.
    QWidget *topDialog(const QString &name) {
        // Returns the top modal's dialog when its name matches, or otherwise a child of that route
        // with the name. With no modal open it returns nullptr.
        settle();
        const QList<AppModalRoute *> open = window->openModals();
        if (open.isEmpty()) return nullptr;
        QWidget *d = open.last()->dialog();
        if (d && d->objectName() == name) return d;
        return open.last()->findChild<QWidget *>(name);
    }
    // Opens "Mais ações" and taps one entry; the menu must have closed by then.
    void choose(ScoutScreen *screen, const char *entry) {
        // A failed ASSERT leaves only this helper, so the caller's next topDialog call simply
        // finds nothing.
        click(screen->findChild<QWidget *>(QStringLiteral("moreButton")));
        QWidget *menu = topDialog(QStringLiteral("scoutMenu"));
        ASSERT_NE(menu, nullptr);
        click(menu->findChild<QWidget *>(QString::fromLatin1(entry)));
        settle();
    }
    static QString textOf(QWidget *parent, const QString &name) {
        auto *t = parent ? parent->findChild<AppText *>(name) : nullptr;
        return t ? t->text() : QStringLiteral("<none>");
    }
    static QStringList linesOf(QWidget *table) {
        QStringList out;
        // Each line reads as "name: description", taken from the accessibility fields of every
        // statsLine widget in order.
        for (QWidget *line : table->findChildren<QWidget *>(QStringLiteral("statsLine")))
            out.append(line->accessibleName() + QStringLiteral(": ") +
                       line->accessibleDescription());
        return out;
    }
    void addEvents(qint64 period, qint64 player, std::initializer_list<EventType> types) {
        AppState s = state();
        for (EventType type : types) {
            GameEvent e;
            // Ids follow the count of stored events. All events of one call are published
            // together.
            e.id = s.events.size() + 1;
            e.gameId = kGame;
            e.playerId = player;
            e.type = type;
            e.period = period;
            e.timestamp = DateTime::now();
            s.events.append(e);
        }
        notifier().publish(s);
    }
};

// Each step runs the clock for run seconds, checks the save dialog, cancels it, then saves the
// period. For example, 425 s is shown as 07:05 and stored as 425. A period played for 0 s stores
// no duration. Saving period 4 moves to overtime 1, whose clock starts at 05:00.
TEST_F(ScoutMenuTest, PeriodsSaveThroughOvertimeWithTheirPlayedSeconds) {
    seed(7, 1);
    ScoutScreen *screen = open();
    struct Step {
        qint64 run;         // seconds the clock runs before the save
        const char *played; // as the dialog shows it
        std::optional<qint64> stored;
        qint64 next;
        const char *clock; // the next period's clock, stopped
        const char *title;
    } steps[] = {
        {425, "07:05", 425, 2, "10:00", "Quarto 2 · em edição"},
        {0, "00:00", std::nullopt, 3, "10:00", "Quarto 3 · em edição"},
        {590, "09:50", 590, 4, "10:00", "Quarto 4 · em edição"},
        {598, "09:58", 598, 5, "05:00", "Prorrogação 1 · em edição"},
        {299, "04:59", 299, 6, "05:00", "Prorrogação 2 · em edição"},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.next);
        const qint64 period = st.next - 1;
        if (st.run > 0) {
            click(screen->scoreboard()->clockButton());
            nowMs += st.run * 1000;
            screen->tickClock();
        }
        // A cancelled save restarts a clock that was running, and only then.
        choose(screen, "menuSavePeriod");
        // Opening the save dialog pauses the clock, so the played time shown is fixed.
        QWidget *d = topDialog(QStringLiteral("savePeriodDialog"));
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(screen->isClockPaused());
        EXPECT_EQ(textOf(d, QStringLiteral("saveNoticeText")),
                  QStringLiteral("Tempo jogado no período: ") + QString::fromLatin1(st.played) +
                      QStringLiteral(" · placar 0 × 0"));
        click(d->findChild<QWidget *>(QStringLiteral("answerNo")));
        settle();
        // Cancelling restarts the clock only when it was running before, and the period stays the
        // same.
        EXPECT_EQ(screen->isClockPaused(), st.run == 0);
        EXPECT_EQ(state().gameCurrentPeriod.value(kGame), period);

        choose(screen, "menuSavePeriod");
        d = topDialog(QStringLiteral("savePeriodDialog"));
        ASSERT_NE(d, nullptr);
        click(d->findChild<QWidget *>(QStringLiteral("answerYes")));
        settle();
        EXPECT_EQ(state().gameCurrentPeriod.value(kGame), st.next);
        const PeriodMap durations = state().gameQuarterDurations.value(kGame);
        // A missing entry becomes nullopt, so the 0 s step compares to no stored duration at all.
        EXPECT_EQ(durations.contains(period) ? std::optional<qint64>(durations.value(period))
                                             : std::nullopt,
                  st.stored);
        EXPECT_TRUE(screen->isClockPaused());
        EXPECT_EQ(screen->scoreboard()->clockText(), QString::fromLatin1(st.clock));
        EXPECT_EQ(textOf(screen, QStringLiteral("scoutTitle")), QString::fromUtf8(st.title));
        // After saving period n there are exactly n saved-period cards.
        EXPECT_EQ(screen->savedPeriodCards().size(), period);
    }

    // Reopened, the game shows its five saved periods again, closed, with their titles.
    window->popToFirst();
    settle();
    screen = open();
    settle();
    QStringList titles;
    for (SavedPeriodCard *card : screen->savedPeriodCards()) {
        titles.append(card->model().title);
        EXPECT_FALSE(card->isExpanded());
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("Quarto 1"), QStringLiteral("Quarto 2"),
                                   QStringLiteral("Quarto 3"), QStringLiteral("Quarto 4"),
                                   QStringLiteral("Prorrogação 1")}));
    EXPECT_EQ(screen->scoreboard()->clockText(), QStringLiteral("05:00"));
}

TEST_F(ScoutMenuTest, SummaryListsTheGameSoFarSortedByPoints) {
    seed(7, 2);
    AppState s = state();
    // In period 1, player 103 went out for 106, so 106 appears in the summary with 103.
    s.substitutions.append(Substitution{1, kGame, 1, 103, 106, DateTime::now()});
    notifier().publish(s);
    // Player 101 scores 2 × 2 + 2 = 6 in period 1 and player 102 scores 9 in period 2, 15 in all.
    // The summary lists players by points, highest first. FG counts only field goals, so 101 shows
    // 2 made of 5. Player 106's rebounds are 1 offensive plus 2 defensive.
    addEvents(1, 101,
              {EventType::fg2Made, EventType::fg2Made, EventType::fg2Miss, EventType::fg2Miss,
               EventType::fg2Miss, EventType::ftMade, EventType::ftMade, EventType::ftMiss,
               EventType::assist, EventType::assist});
    addEvents(2, 102, {EventType::fg3Made, EventType::fg3Made, EventType::fg3Made});
    addEvents(2, 106, {EventType::turnover, EventType::oreb, EventType::dreb, EventType::dreb});
    ScoutScreen *screen = open();

    choose(screen, "menuSummary");
    QWidget *d = topDialog(QStringLiteral("gameSummary"));
    ASSERT_NE(d, nullptr);
    QStringList texts;
    for (AppText *t : d->findChildren<AppText *>()) texts.append(t->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Resumo até agora")));
    EXPECT_TRUE(texts.contains(QStringLiteral("LEÕES DO NORTE 15 × 0 TIGRES")));
    EXPECT_EQ(textOf(d, QStringLiteral("sectionTotal")), QStringLiteral("15"));
    // Opponent statistics are off, so the summary has no opponent section.
    EXPECT_EQ(d->findChild<QWidget *>(QStringLiteral("opponentSection")), nullptr);
    // Starters and the player who came in; the period statistics of a summary are cut to
    // points, field goals, assists and rebounds.
    EXPECT_EQ(linesOf(d), QStringList({
                              QStringLiteral("Atleta 2: PTS 9, FG 3/3, AST 0, REB 0"),
                              QStringLiteral("Atleta 1: PTS 6, FG 2/5, AST 2, REB 0"),
                              QStringLiteral("Atleta 3: PTS 0, FG —, AST 0, REB 0"),
                              QStringLiteral("Atleta 4: PTS 0, FG —, AST 0, REB 0"),
                              QStringLiteral("Atleta 5: PTS 0, FG —, AST 0, REB 0"),
                              QStringLiteral("Atleta 6: PTS 0, FG —, AST 0, REB 3"),
                          }));
    // Only a finished game's summary offers the scoresheet.
    EXPECT_EQ(d->findChild<QWidget *>(QStringLiteral("summarySumula")), nullptr);
    click(d->findChild<QWidget *>(QStringLiteral("summaryClose")));
    settle();
    EXPECT_FALSE(window->hasOpenModal());

    // The card of period 1 lists the five who started it and the label of the swap.
    ASSERT_EQ(screen->savedPeriodCards().size(), 1);
    SavedPeriodCard *card = screen->savedPeriodCards().first();
    // The card of period 1 scores only that period: 101's 6 points.
    EXPECT_EQ(textOf(card, QStringLiteral("savedPeriodScore")), QStringLiteral("6 × 0"));
    click(card->header());
    EXPECT_TRUE(card->isExpanded());
    // Index 2 among the period-1 lines is the third starter. Six lines are the five starters plus
    // the player who came in.
    QWidget *line = card->findChildren<QWidget *>(QStringLiteral("statsLine")).value(2);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->accessibleName(), QStringLiteral("Atleta 3"));
    EXPECT_EQ(linesOf(card).size(), 6);

    // An open card stays open when the list is rebuilt (here by focusing a player).
    click(screen->cardFor(101)->title());
    settle();
    ASSERT_EQ(screen->savedPeriodCards().size(), 1);
    EXPECT_TRUE(screen->savedPeriodCards().first()->isExpanded());
}

// Two clubs of one league whose names differ only at the end: the scoreboard cuts them in
// the middle, so both ends stay and the two crests read apart, at both widths; the game
// summary keeps its 440 px with the long names in its subtitle, its cards spanning it.
TEST_F(ScoutMenuTest, LongClubNamesStayApartAndTheSummaryKeepsItsWidth) {
    // Names of over 85 characters that differ only in their last letter, with opponent statistics
    // on and the opponent's five set as starters. One basket each makes the score 2 × 2.
    seed(7, 1);
    const QString prefix = QStringLiteral(
        "Associação Atlética Recreativa e Cultural dos Amigos do Basquete do Bairro de Vila Nova ");
    AppState s = state();
    s.teams.first().name = prefix + QStringLiteral("A");
    s.games.first().opponent = prefix + QStringLiteral("B");
    ASSERT_GE(s.teams.first().name.size(), 85);
    // Both teams scouted, the opponent's five on court.
    s.gameOpponentStatsEnabled.insert(kGame, true);
    for (qint64 id = 1; id <= 5; ++id)
        s.opponentPlayers.append(OpponentPlayer{id, kGame, 8 + id, QStringLiteral("Rival")});
    s.opponentEvents.append(OpponentEvent{1, kGame, 1, EventType::fg2Made, 1, DateTime::now()});
    notifier().publish(s);
    notifier().setOpponentStarters(kGame, {1, 2, 3, 4, 5});
    addEvents(1, 101, {EventType::fg2Made});
    ScoutScreen *screen = open();
    for (const QSize size : {QSize(800, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        QStringList shown;
        for (Crest *crest :
             {screen->scoreboard()->ourCrest(), screen->scoreboard()->opponentCrest()}) {
            auto *name = crest->findChild<AppText *>();
            ASSERT_NE(name, nullptr);
            name->repaint();
            const QList<FittedTextNote> notes = fittedTextNotes(name);
            ASSERT_EQ(notes.size(), 1);
            // The shown text carries an ellipsis, so the cut is visible, and the tooltip holds the
            // whole name.
            EXPECT_TRUE(notes[0].shown.contains(kEllipsis)) << notes[0].shown.toStdString();
            // Within the crest's room, on at most two lines, the whole name in the tooltip.
            EXPECT_LE(name->height(), std::ceil(2 * name->textStyle().size * 1.1));
            EXPECT_LE(name->width(), crest->width());
            EXPECT_TRUE(name->toolTip().contains(notes[0].whole));
            shown.append(notes[0].shown);
        }
        // Our name may end in the ellipsis followed by "NOVA A" or in "NOVA A" alone, depending on
        // where the middle cut falls at this width.
        EXPECT_TRUE(shown[0].endsWith(QStringLiteral("…NOVA A")) ||
                    shown[0].endsWith(QStringLiteral("NOVA A")))
            << shown[0].toStdString();
        EXPECT_TRUE(shown[1].endsWith(QStringLiteral("NOVA B"))) << shown[1].toStdString();
        EXPECT_NE(shown[0], shown[1]);
        // An empty list means every shortened text on the scoreboard shows a trace of the cut.
        EXPECT_EQ(textsCutWithoutTrace(screen->scoreboard()).join(QLatin1Char('\n')).toStdString(),
                  "");

        choose(screen, "menuSummary");
        QWidget *d = topDialog(QStringLiteral("gameSummary"));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->width(), 440);
        QWidget *section = d->findChild<QWidget *>(QStringLiteral("ownSection"));
        ASSERT_NE(section, nullptr);
        const QRect inDialog(section->mapTo(d, QPoint(0, 0)), section->size());
        EXPECT_EQ(inDialog.left(), 12);
        // QRect::right() is the last pixel column, so the right margin is width − 1 − right. Both
        // margins must be 12 px.
        EXPECT_EQ(d->width() - 1 - inDialog.right(), 12);
        QStringList texts;
        for (AppText *t : d->findChildren<AppText *>()) texts.append(t->text());
        // The subtitle shows both whole names in upper case around the score.
        EXPECT_TRUE(texts.contains((prefix + QStringLiteral("A 2 × 2 ") + prefix).toUpper() +
                                   QStringLiteral("B")))
            << texts.join(QStringLiteral(" | ")).toStdString();
        // The sections' titles keep the ends that tell the clubs apart.
        QStringList titles;
        textsCutWithoutTrace(d);
        for (const char *name : {"ownSection", "opponentSection"}) {
            QWidget *shell = d->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(shell, nullptr) << name;
            const QList<FittedTextNote> notes = fittedTextNotes(shell->findChild<AppText *>());
            ASSERT_EQ(notes.size(), 1) << name;
            titles.append(notes[0].shown);
        }
        EXPECT_TRUE(titles[0].contains(QStringLiteral("NOVA A"))) << titles[0].toStdString();
        EXPECT_TRUE(titles[1].contains(QStringLiteral("NOVA B"))) << titles[1].toStdString();
        // The subtitle wraps whole inside the dialog.
        for (AppText *t : d->findChildren<AppModalTitle *>().value(0)->findChildren<AppText *>()) {
            const QRect r(t->mapTo(d, QPoint(0, 0)), t->size());
            EXPECT_TRUE(d->rect().contains(r)) << t->text().toStdString();
            EXPECT_GE(t->height(), t->heightForWidth(t->width()));
        }
        // Modals are dismissed so that the next width opens the summary again from a clean window.
        for (AppModalRoute *route : window->openModals()) route->dismiss();
        settle();
    }
}

TEST_F(ScoutMenuTest, EveryEntryReachesItsDialog) {
    seed(7, 1);
    ScoutScreen *screen = open();
    struct Entry {
        const char *name;
        const char *dialog;
    } entries[] = {
        {"menuSavePeriod", "savePeriodDialog"}, {"menuSummary", "gameSummary"},
        {"menuStarters", "startersDialog"},     {"menuStats", "gameStatsBody"},
        {"menuSumula", "sumulaOffer"},
    };
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.name);
        choose(screen, e.name);
        QWidget *d = topDialog(QString::fromLatin1(e.dialog));
        ASSERT_NE(d, nullptr);
        if (QString::fromLatin1(e.name) == QStringLiteral("menuSumula")) {
            QStringList texts;
            for (AppText *t : d->findChildren<AppText *>()) texts.append(t->text());
            EXPECT_TRUE(texts.contains(QStringLiteral("Exportar súmula")));
        }
        for (AppModalRoute *route : window->openModals()) route->dismiss();
        settle();
        // Opening and dismissing any of these dialogs leaves the period unchanged.
        EXPECT_EQ(state().gameCurrentPeriod.value(kGame), 1);
    }

    // After the first event the five change only through substitutions.
    addEvents(1, 101, {EventType::assist});
    click(screen->findChild<QWidget *>(QStringLiteral("moreButton")));
    QWidget *menu = topDialog(QStringLiteral("scoutMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->findChild<QWidget *>(QStringLiteral("menuStarters"))->isEnabled());
    for (AppModalRoute *route : window->openModals()) route->dismiss();
    settle();

    // A finished game still opens the menu; its scoresheet offer says the game is saved.
    AppState s = state();
    // The game is marked finished while the screen stays open; the menu still works, and the
    // scoresheet offer reports the game as saved.
    s.games.first().status = QStringLiteral("finished");
    notifier().publish(s);
    settle();
    choose(screen, "menuSumula");
    QWidget *offer = topDialog(QStringLiteral("sumulaOffer"));
    ASSERT_NE(offer, nullptr);
    QStringList texts;
    for (AppText *t : offer->findChildren<AppText *>()) texts.append(t->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Jogo salvo!")));
    for (AppModalRoute *route : window->openModals()) route->dismiss();
    settle();
    // The open screen of the finished game lists one saved-period card.
    EXPECT_EQ(screen->savedPeriodCards().size(), 1);
}

} // namespace

TEST_F(ScoutScreenTest, LongClubNamesAndTheBarLabelsAreNeverCutWithoutATrace) {
    seed();
    AppState s = state();
    // Names long enough to be cut in the scoreboard at both tested widths.
    s.teams = {Team{kTeam, QStringLiteral("CLUBE DE REGATAS FLAMENGO"), std::nullopt}};
    s.games[0].opponent = QStringLiteral("CLUBE DE REGATAS VASCO DA GAMA");
    notifier().publish(s);
    ScoutScreen *screen = open();
    for (const QSize size : {QSize(800, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        // Every cut text in the window must show a trace, such as an ellipsis or a tooltip.
        EXPECT_EQ(
            tessaly::test::textsCutWithoutTrace(window.get()).join(QLatin1Char('\n')).toStdString(),
            "");
        QStringList labels;
        // Only visible buttons that show a label are checked; each one's shown text must equal its
        // whole text.
        for (auto *b : screen->findChildren<scout::ScoutBarButton *>())
            if (b->isVisible() && b->showsLabel())
                for (const FittedTextNote &n : fittedTextNotes(b)) {
                    // The bar's buttons are as wide as their labels: nothing is ever cut.
                    EXPECT_EQ(n.shown, n.whole);
                    labels << n.shown;
                }
        // At 900 px and wider the labelled buttons include the two-team and finish buttons.
        if (size.width() >= 900) {
            EXPECT_TRUE(labels.contains(QStringLiteral("Marcar os 2 times")))
                << labels.join('|').toStdString();
            EXPECT_TRUE(labels.contains(QStringLiteral("Finalizar jogo")));
        }
    }
}

// The scouting menu in narrow windows: an entry whose line wraps grows for it, so every
// word of its title and line shows within the entry, and every entry within the dialog.
TEST_F(ScoutMenuTest, MenuEntriesGrowForTheirWrappedLines) {
    seed(7, 1);
    // The recorded event locks the starters, so their entry shows its longest line.
    addEvents(1, 101, {EventType::assist}); // the five are locked: the longest line
    ScoutScreen *screen = open();
    for (const int width : {300, 360, 800}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        settle();
        click(screen->findChild<QWidget *>(QStringLiteral("moreButton")));
        QWidget *menu = topDialog(QStringLiteral("scoutMenu"));
        ASSERT_NE(menu, nullptr);
        int wrapped = 0;
        for (const char *name :
             {"menuSavePeriod", "menuSummary", "menuStarters", "menuStats", "menuSumula"}) {
            QWidget *entry = menu->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(entry, nullptr) << name;
            // liesWhole checks that each entry sits fully inside the menu.
            EXPECT_TRUE(liesWhole(entry, menu)) << name;
            for (AppText *text : entry->findChildren<AppText *>()) {
                SCOPED_TRACE(text->text().toStdString());
                const QRect r(text->mapTo(entry, QPoint()), text->size());
                EXPECT_TRUE(entry->rect().contains(r)) << name;
                EXPECT_GE(text->height(), text->heightForWidth(text->width())) << name;
                // Joining the shown lines with spaces must give back the whole text, so wrapping
                // drops no word.
                EXPECT_EQ(text->shownLines(text->width()).join(u' '), text->text());
                if (text->shownLines(text->width()).size() > 1) ++wrapped;
            }
        }
        // At 300 px at least one line must wrap, which shows that the entries grow for their
        // wrapped lines.
        if (width == 300) {
            EXPECT_GT(wrapped, 0);
        }
        EXPECT_EQ(textsCutWithoutTrace(menu).join(u'\n').toStdString(), "");
        for (AppModalRoute *route : window->openModals()) route->dismiss();
        settle();
    }
}
