/*
 * Checks the scouting rules that need no widgets against literal expectations. It covers row
 * navigation over the enabled statistics, the mapping from row and cell to event, parsing of
 * stored statistic names, lineups rebuilt from substitutions, and period names, lengths and clock
 * values. It also covers the monotonic PeriodClock, the memoized per-game slice of the event
 * history and the scoreboard built by deriveScoutView. Each test builds plain values with the
 * local sub and event helpers and calls the functions directly. Only the last test reuses one
 * AppState and changes it between calls.
 */
#include "presentation/scout/logic/scout_rules.h"
#include "presentation/scout/logic/scout_view.h"
#include "support/state_samples.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::scout;

namespace {

// Every StatKey enabled, built once at static initialisation and shared by the navigation tests,
// so no row is skipped and the walk shows the raw display order.
const QList<StatKey> kAllStats(allStatKeys().cbegin(), allStatKeys().cend());

TEST(ScoutRows, KeyboardWalksTheDisplayOrderWithoutWrapping) {
    // S from "Bandeja" visits every row in display order and stops at "Leitura errada".
    QList<int> visited{firstEnabledRow(kAllStats)};
    // Twenty-five steps from the first row: twenty of them reach the last of the 21 rows, and the
    // five extra steps show that the walk stays there.
    for (int i = 0; i < 25; ++i) visited.append(nextEnabledRow(visited.last(), kAllStats));
    // Row 20 sits between rows 5 and 6 in the display order, so a row's index is not its place on
    // screen.
    const QList<int> expected = {0,  1,  2,  3,  4,  5,  20, 6,  7,  8,  9,  10, 11,
                                 12, 13, 14, 15, 16, 17, 18, 19, 19, 19, 19, 19, 19};
    EXPECT_EQ(visited, expected);
    // Going back from the first row stays on it, and going back from row 6 lands on row 20, which
    // mirrors the forward walk.
    EXPECT_EQ(previousEnabledRow(0, kAllStats), 0);
    EXPECT_EQ(previousEnabledRow(6, kAllStats), 20);

    struct Case {
        QList<StatKey> enabled;
        int first;
        int from;
        int next;
        int previous;
    };
    // Traced: with pts, ft and ast enabled the first row is 3. From 3 the next is 4. From 4, the
    // last enabled row, next stays at 4 while previous gives 3. With no statistic enabled every
    // answer is row 0.
    const QList<Case> cases = {
        {{StatKey::pts, StatKey::ft, StatKey::ast}, 3, 3, 4, 3},
        {{StatKey::pts, StatKey::ft, StatKey::ast}, 3, 4, 4, 3},
        // A row whose statistic was switched off moves to the nearest enabled one.
        {{StatKey::fg2, StatKey::steal}, 1, 5, 20, 1},
        {{StatKey::pts}, 0, 7, 7, 7},
        {{}, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(firstEnabledRow(c.enabled), c.first);
        EXPECT_EQ(nextEnabledRow(c.from, c.enabled), c.next) << c.from;
        EXPECT_EQ(previousEnabledRow(c.from, c.enabled), c.previous) << c.from;
    }
}

// Cell 0 is the made or main event and cell 1 the missed one. Row 4 has no missed event, yet cell
// 1 still maps to the assist, so the cell matters only on rows with two events.
TEST(ScoutRows, RowsMapToTheirEventTypes) {
    struct Case {
        int row;
        int cell;
        StatKey key;
        EventType type;
    };
    const QList<Case> cases = {
        {0, 0, StatKey::band, EventType::bandMade},
        {0, 1, StatKey::band, EventType::bandMiss},
        {2, 1, StatKey::fg3, EventType::fg3Miss},
        {3, 0, StatKey::ft, EventType::ftMade},
        {4, 1, StatKey::ast, EventType::assist},
        {5, 0, StatKey::tov, EventType::turnover},
        {8, 0, StatKey::fouls, EventType::foulCommitted},
        {16, 0, StatKey::isoAtt, EventType::iso},
        {20, 0, StatKey::steal, EventType::steal},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(statKeyForRow(c.row), c.key) << c.row;
        EXPECT_EQ(eventTypeForStat(c.row, c.cell), c.type) << c.row;
    }
}

// Names are matched exactly, so the upper-case "PTS" is not taken, and a list with no known name
// falls back to the defaults. Otherwise unknown names are dropped, a repeated name keeps only its
// first place, and the stored order is kept.
TEST(ScoutRows, StoredStatisticNamesFallBackToDefaults) {
    EXPECT_EQ(mapNamesToStatKeys({}, defaultPlayerStats()), defaultPlayerStats());
    EXPECT_EQ(
        mapNamesToStatKeys({QStringLiteral("nada"), QStringLiteral("PTS")}, defaultPlayerStats()),
        defaultPlayerStats());
    EXPECT_EQ(mapNamesToStatKeys({QStringLiteral("ast"), QStringLiteral("x"), QStringLiteral("ft"),
                                  QStringLiteral("ast")},
                                 defaultPlayerStats()),
              (QList<StatKey>{StatKey::ast, StatKey::ft}));
}

// Builds a substitution with only its period and its two player ids set; every other field keeps
// its default value.
Substitution sub(qint64 period, qint64 out, qint64 in) {
    Substitution s;
    s.period = period;
    s.playerOutId = out;
    s.playerInId = in;
    return s;
}

TEST(ScoutLineup, SubstitutionsApplyPeriodByPeriod) {
    const QList<qint64> starters = {1, 2, 3, 4, 5};
    // The substitutions are listed out of period order. Period 1 swaps 2 for 7 and ignores 9 for
    // 8, because 9 is not on court. Period 2 adds 1 for 6, and period 3 swaps 6 back for 1, which
    // returns the lineup to its period-1 shape.
    const QList<Substitution> subs = {sub(2, 1, 6), sub(1, 2, 7), sub(1, 9, 8), sub(3, 6, 1)};
    EXPECT_EQ(currentLineup(1, starters, subs), (QList<qint64>{1, 7, 3, 4, 5}));
    EXPECT_EQ(currentLineup(2, starters, subs), (QList<qint64>{6, 7, 3, 4, 5}));
    EXPECT_EQ(currentLineup(3, starters, subs), (QList<qint64>{1, 7, 3, 4, 5}));
    // Four starters are not a lineup, so the result is empty whatever the substitutions.
    EXPECT_TRUE(currentLineup(1, {1, 2, 3, 4}, subs).isEmpty());
    // A corrupt period is looped over a sane range only.
    EXPECT_EQ(currentLineup(Q_INT64_C(4000000000000), starters, subs),
              (QList<qint64>{1, 7, 3, 4, 5}));
}

TEST(ScoutPeriods, NamesLengthsAndClock) {
    struct Case {
        qint64 period;
        QString title;
        QString label;
        QString code;
        qint64 full;
    };
    // Periods 1 to 4 are quarters of 600 s. From period 5 on they are overtimes of 300 s numbered
    // from 1, so period 7 is the third overtime.
    const QList<Case> cases = {
        {1, QStringLiteral("Quarto 1"), QStringLiteral("quarto 1"), QStringLiteral("Q1"), 600},
        {4, QStringLiteral("Quarto 4"), QStringLiteral("quarto 4"), QStringLiteral("Q4"), 600},
        {5, QStringLiteral("Prorrogação 1"), QStringLiteral("prorrogação 1"), QStringLiteral("PR1"),
         300},
        {7, QStringLiteral("Prorrogação 3"), QStringLiteral("prorrogação 3"), QStringLiteral("PR3"),
         300},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(periodTitle(c.period), c.title);
        EXPECT_EQ(periodLabel(c.period), c.label);
        EXPECT_EQ(periodShortCode(c.period), c.code);
        EXPECT_EQ(fullPeriodSeconds(c.period), c.full);
    }
    // sanePeriod clamps any period below 1 up to 1 and anything above kMaxPeriod down to
    // kMaxPeriod.
    EXPECT_EQ(sanePeriod(0), 1);
    EXPECT_EQ(sanePeriod(-3), 1);
    EXPECT_EQ(sanePeriod(999999999), kMaxPeriod);

    struct Restore {
        qint64 stored;
        qint64 period;
        qint64 shown;
    };
    // A stored value is shown as it is only when it falls in 1 up to the period's full length. So
    // 450 in an overtime becomes 300 and 601 in a quarter becomes 600, while zero or negative
    // values give the full length. Period 0 still shows the stored 1 second.
    for (const Restore &r : QList<Restore>{
             {200, 2, 200}, {450, 5, 300}, {0, 3, 600}, {-5, 1, 600}, {601, 4, 600}, {1, 0, 1}})
        EXPECT_EQ(restoredClockSeconds(r.stored, r.period), r.shown) << r.stored << " " << r.period;
    // Minutes and seconds, each padded to two digits: 200 s is 3 min 20 s.
    EXPECT_EQ(formatClock(200), QStringLiteral("03:20"));
    EXPECT_EQ(formatClock(600), QStringLiteral("10:00"));
    EXPECT_EQ(formatClock(0), QStringLiteral("00:00"));
}

// Remaining time comes from the start reading and the current reading, never from counting ticks,
// and only whole elapsed seconds are subtracted.
TEST(ScoutPeriods, ClockCountsElapsedTimeOnceWhateverTheTicks) {
    PeriodClock clock;
    clock.reset(600);
    EXPECT_EQ(clock.remainingSeconds(1000), 600);
    clock.start(1000);
    // 999 ms after the start no whole second has passed; at 1000 ms one has.
    EXPECT_EQ(clock.remainingSeconds(1999), 600);
    EXPECT_EQ(clock.remainingSeconds(2000), 599);
    // 75 s away with no tick at all: the reading alone gives the right time.
    EXPECT_EQ(clock.remainingSeconds(77000), 524);
    // Paused with 76.5 s elapsed; readings taken while paused do not move.
    clock.pause(77500);
    EXPECT_EQ(clock.remainingSeconds(500000), 524);
    clock.start(500000);
    // The half second left over from before the pause is kept.
    EXPECT_EQ(clock.remainingSeconds(500500), 523);
    // A reading far past the end clamps to zero rather than going negative.
    EXPECT_EQ(clock.remainingSeconds(10000000), 0);
}

// Builds an event with only its id, game, player, type and period set.
GameEvent event(qint64 id, qint64 game, qint64 player, EventType type, qint64 period) {
    GameEvent e;
    e.id = id;
    e.gameId = game;
    e.playerId = player;
    e.type = type;
    e.period = period;
    return e;
}

TEST(ScoutView, GameSliceFollowsEveryEditOfTheHistory) {
    ChunkedList<GameEvent> events;
    // Every third id goes to game 7 and the rest to game 8, which gives 1000 and 2000 events.
    for (qint64 i = 1; i <= 3000; ++i)
        events.append(event(i, i % 3 == 0 ? 7 : 8, 1, EventType::ftMade, 1));
    GameSliceMemo<GameEvent> memo;
    EXPECT_EQ(memo.slice(events, 7).size(), 1000);
    // later starts equal to events. The same memo must notice the append and the removal made in
    // the copy, yet still answer from the unchanged original.
    ChunkedList<GameEvent> later = events;
    later.append(event(3001, 7, 1, EventType::fg2Made, 1));
    EXPECT_EQ(memo.slice(later, 7).size(), 1001);
    EXPECT_EQ(memo.slice(later, 7).last().id, 3001);
    later.removeIf([](const GameEvent &e) { return e.id == 3; });
    EXPECT_EQ(memo.slice(later, 7).size(), 1000);
    // Removing id 3 leaves game 7's first event at id 6.
    EXPECT_EQ(memo.slice(later, 7).first().id, 6);
    // The older list is still what it was.
    EXPECT_EQ(memo.slice(events, 7).size(), 1000);
    EXPECT_EQ(memo.slice(events, 8).size(), 2000);
}

TEST(ScoutView, ScoreboardComesFromEventsAndOneOpponentSource) {
    AppState s;
    s.teams = {Team{1, QStringLiteral("Leões"), std::nullopt},
               Team{2, QStringLiteral("Tigres"), std::nullopt}};
    // Team 2's logo is found through the game's opponent name, which is given with stray spaces
    // and in lower case.
    s.teamLogos.insert(2, QStringLiteral("/logos/tigres.png"));
    for (qint64 p = 1; p <= 6; ++p)
        s.players.append(Player{10 + p, 1, QStringLiteral("jogador %1").arg(p), p, std::nullopt});
    s.players.append(Player{99, 2, QStringLiteral("outro"), 9, std::nullopt});
    s.games = {samples::gameAgainst(5, 1, QStringLiteral("  tigres "))};
    s.gameCurrentPeriod.insert(5, 2);
    s.gameStarters.insert(5, {11, 12, 13, 14, 15});
    // Our points are 3 in period 1 from player 11 and 2 in period 2 from player 12. The miss adds
    // nothing, player 99's basket stays out of our totals, and the game-6 event is ignored.
    s.events.append(event(1, 5, 11, EventType::fg3Made, 1));
    s.events.append(event(2, 5, 12, EventType::fg2Made, 2));
    s.events.append(event(3, 5, 12, EventType::fg2Miss, 2));
    s.events.append(event(4, 5, 99, EventType::fg3Made, 2)); // a player of another team
    s.events.append(event(5, 6, 11, EventType::fg3Made, 1)); // another game
    OpponentEvent oe;
    oe.id = 1;
    oe.gameId = 5;
    oe.opponentPlayerId = 500;
    oe.type = EventType::fg3Made;
    oe.period = 2;
    s.opponentEvents.append(oe);
    // Opponent scores entered by hand for periods 1 and 2.
    s.opponentManualQuarterScores.insert(5, PeriodMap{{1, 7}, {2, 4}});

    struct Case {
        bool opponentEnabled;
        QList<qint64> theirs;
    };
    // With opponent statistics off, the manual scores are used. With them on, only the opponent
    // events count, here one three in period 2, and the manual scores are ignored.
    for (const Case &c : QList<Case>{{false, {7, 4}}, {true, {0, 3}}}) {
        s.gameOpponentStatsEnabled.insert(5, c.opponentEnabled);
        ScoutViewMemo memo;
        const ScoutView v = deriveScoutView(s, 5, memo);
        EXPECT_EQ(v.period, 2);
        EXPECT_EQ(v.ourPointsByPeriod, (QList<qint64>{3, 2}));
        EXPECT_EQ(v.ourTotal, 5);
        EXPECT_EQ(v.opponentPointsByPeriod, c.theirs);
        EXPECT_EQ(v.counts.ptsFor(99, 2), 3); // counted for the player, not for the team
        EXPECT_EQ(v.counts.countFor(EventType::fg2Miss, 12, 2), 1);
        // The five starters are on court, and player 16, the sixth of the team, is on the bench.
        EXPECT_EQ(v.onCourt.size(), 5);
        EXPECT_EQ(v.bench.size(), 1);
        EXPECT_EQ(v.opponentLogo, QStringLiteral("/logos/tigres.png"));
    }

    ScoutViewMemo memo;
    // A starter id that matches no player marks the lineup as broken.
    s.gameStarters.insert(5, {11, 12, 13, 14, 77}); // one starter deleted since
    EXPECT_TRUE(deriveScoutView(s, 5, memo).brokenLineup);
    s.gameStarters.remove(5);
    // With no starters stored but six players on the team, the roster is not short.
    EXPECT_FALSE(deriveScoutView(s, 5, memo).shortRoster);
    s.gameCurrentPeriod.insert(5, Q_INT64_C(9000000000));
    // A period far beyond the range is clamped, so there is one total for each of kMaxPeriod
    // periods.
    EXPECT_EQ(deriveScoutView(s, 5, memo).ourPointsByPeriod.size(), kMaxPeriod);
    EXPECT_FALSE(deriveScoutView(s, 404, memo).gameFound);
}

} // namespace
