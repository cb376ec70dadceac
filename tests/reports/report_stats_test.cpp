/*
 * Checks the report logic under the widgets. It covers how each stat key reads a line, how
 * shooting percentages are pooled, which games and lines a team's report takes, and how a game
 * reads from either side, along with the filter, text and packing helpers. Most tests are tables
 * of cases run through one function, each case carrying its name into the failure message. The
 * game-selection tests switch the local time zone per case to pin how period bounds behave on days
 * the clock changes. The last test feeds successive edits of one state through one packer.
 */
#include "presentation/reports/logic/report_kit_logic.h"
#include "presentation/reports/logic/report_stats.h"
#include "presentation/reports/logic/report_view_models.h"
#include "report_fixtures.h"
#include "support/in_time_zone.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>

using namespace tessaly;
using namespace tessaly::testing;

namespace {

// Returns game ids in the order the function gave them, so tests compare order as well as
// membership.
QList<qint64> idsOf(const QList<Game> &games) {
    QList<qint64> ids;
    for (const Game &g : games) ids.append(g.id);
    return ids;
}

} // namespace

TEST(StatValues, EachKeyReadsItsCounterAndPercentagesSumToZero) {
    // Every counter holds a different value, so a key reading the wrong field shows.
    PlayerGameStats s{.bandMade = 1,
                      .bandMiss = 50,
                      .fg2Made = 2,
                      .fg2Miss = 51,
                      .fg3Made = 3,
                      .fg3Miss = 52,
                      .ftMade = 4,
                      .ftMiss = 53,
                      .ast = 5,
                      .oreb = 6,
                      .dreb = 7,
                      .fouls = 8,
                      .foulsDrawn = 9,
                      .steal = 10,
                      .recoveredBall = 11,
                      .isoAtt = 12,
                      .intercept = 13,
                      .turnoverLost = 14,
                      .badPass = 15,
                      .violation = 16,
                      .forcedDecision = 17,
                      .badRead = 18,
                      .defHelp = 19,
                      .blkOrBadRebound = 20,
                      .cutAllowed = 21};
    // Points add 2 × 1 band, 2 × 2 two-pointers, 3 × 3 threes and 4 free throws: 2 + 4 + 9 + 4 =
    // 19. The two percentage keys read 0 from a line.
    const std::pair<StatKey, qint64> cases[] = {
        {StatKey::pts, 2 + 4 + 9 + 4},
        {StatKey::band, 1},
        {StatKey::fg2, 2},
        {StatKey::fg3, 3},
        {StatKey::ft, 4},
        {StatKey::ast, 5},
        {StatKey::oreb, 6},
        {StatKey::dreb, 7},
        {StatKey::tov, 14},
        {StatKey::steal, 10},
        {StatKey::block, 20},
        {StatKey::fouls, 8},
        {StatKey::foulsDrawn, 9},
        {StatKey::intercept, 13},
        {StatKey::recoveredBall, 11},
        {StatKey::badPass, 15},
        {StatKey::cutAllowed, 21},
        {StatKey::defHelp, 19},
        {StatKey::isoAtt, 12},
        {StatKey::violation, 16},
        {StatKey::forcedDecision, 17},
        {StatKey::badRead, 18},
        {StatKey::tsPercent, 0},
        {StatKey::efgPercent, 0},
    };
    // The table must hold one case per key, so a key added without a case fails here.
    ASSERT_EQ(std::size(cases), size_t(kStatKeyCount));
    for (const auto &[key, expected] : cases) {
        EXPECT_EQ(statValueOf(s, key), expected) << statKeyDebugText(key).toStdString();
        // Summing over two copies of the line must give twice the value.
        EXPECT_EQ(statSumOf(QList<PlayerGameStats>{s, s}, key), 2 * expected);
    }
    EXPECT_EQ(statSumOf(QList<PlayerGameStats>{}, StatKey::pts), 0);

    PlayerGameStats manual = s;
    // With manual points allowed, the typed 31 replaces the 19 counted.
    manual.allowManualPts = true;
    manual.ptsManual = 31;
    EXPECT_EQ(statValueOf(manual, StatKey::pts), 31);

    // Both lists come out in allStatKeys order.
    QList<StatKey> negative, percent;
    for (StatKey k : allStatKeys()) {
        if (isNegativeStat(k)) negative.append(k);
        if (isPercentStat(k)) percent.append(k);
    }
    EXPECT_EQ(negative,
              (QList<StatKey>{StatKey::tov, StatKey::fouls, StatKey::badPass, StatKey::cutAllowed,
                              StatKey::violation, StatKey::forcedDecision, StatKey::badRead}));
    EXPECT_EQ(percent, (QList<StatKey>{StatKey::tsPercent, StatKey::efgPercent}));
}

TEST(ShootingPercent, SumsTheLinesThenDividesOnce) {
    struct Case {
        const char *what;
        QList<PlayerGameStats> lines;
        std::optional<double> ts;
        std::optional<double> efg;
    };
    // Two-pointers 3 of 5, threes 1 of 4, free throws 2 of 4.
    const PlayerGameStats counted{
        .fg2Made = 3, .fg2Miss = 2, .fg3Made = 1, .fg3Miss = 3, .ftMade = 2, .ftMiss = 2};
    // Typed attempts of 5 band, 7 two and 3 three give 15 field attempts, with 4 free-throw
    // attempts; field makes are zero, so eFG reads 0.
    PlayerGameStats typed{.fg2Made = 0, .ftMade = 9, .ptsManual = 20, .allowManualPts = true};
    typed.bandAttManual = 5;
    typed.fg2AttManual = 7;
    typed.fg3AttManual = 3;
    typed.ftAttManual = 4;
    PlayerGameStats typedTotal = typed;
    // A typed total of 10 replaces the 15 the per-type counts would give.
    typedTotal.shotAttTotalManual = 10;
    // In the free-throws-only case, the 2 attempts weigh 0.44 each, 0.88 in all, and with no field
    // attempt eFG has no value. With no attempt of any kind, neither does TS.
    const Case cases[] = {
        // 11 points, 9 field-goal and 4 free-throw attempts, 4 makes with one three.
        {"counted", {counted}, 11.0 / (2 * (9 + 0.44 * 4)), 4.5 / 9},
        // 1 of 1 and 0 of 9: the set shoots 10 %, not the 50 % an average of games gives.
        {"two games",
         {PlayerGameStats{.fg2Made = 1}, PlayerGameStats{.fg2Miss = 9}},
         2.0 / 20,
         1.0 / 10},
        // Typed attempts: the three per-type counts when the total is 0; makes stay counted.
        {"typed", {typed}, 20.0 / (2 * (15 + 0.44 * 4)), 0.0},
        {"typed total", {typedTotal}, 20.0 / (2 * (10 + 0.44 * 4)), 0.0},
        {"free throws only",
         {PlayerGameStats{.ftMade = 1, .ftMiss = 1}},
         1.0 / (2 * 0.88),
         std::nullopt},
        {"no attempts", {PlayerGameStats{.ast = 3}}, std::nullopt, std::nullopt},
        {"empty", {}, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto ts = shootingPercentOf(c.lines, StatKey::tsPercent);
        const auto efg = shootingPercentOf(c.lines, StatKey::efgPercent);
        ASSERT_EQ(ts.has_value(), c.ts.has_value()) << c.what;
        ASSERT_EQ(efg.has_value(), c.efg.has_value()) << c.what;
        if (ts) {
            EXPECT_NEAR(*ts, *c.ts, 1e-12) << c.what;
        }
        if (efg) {
            EXPECT_NEAR(*efg, *c.efg, 1e-12) << c.what;
        }
    }
    // 20 / (2 × (15 + 1.76)) = 20 / 33.52 ≈ 0.5967, shown with one decimal as 59.7%.
    EXPECT_EQ(percentText(shootingPercentOf(QList<PlayerGameStats>{typed}, StatKey::tsPercent)),
              u"59.7%");
    EXPECT_EQ(percentText(std::nullopt), u"—");
    // 12.251 rounds to 12.3, and a small negative average shows as 0.0, not -0.0.
    EXPECT_EQ(averageText(12.25 + 0.001), u"12.3");
    EXPECT_EQ(averageText(-0.01), u"0.0");
}

TEST(TeamLines, DropOtherTeamsPlayersAndOtherGamesButKeepUnknownPlayers) {
    const QList<Player> players{player(1, 10, "ana"), player(2, 20, "bia")};
    const QList<PlayerGameStats> stats{{.playerId = 1, .gameId = 100, .ast = 1},
                                       {.playerId = 2, .gameId = 100, .ast = 2},
                                       {.playerId = 9, .gameId = 100, .ast = 3},
                                       {.playerId = 1, .gameId = 200, .ast = 4}};
    // The call asks for team 10 and game 100. The other team's player and game 200 drop out, while
    // the line of player 9, who is in no list, stays; input order is kept.
    const auto lines = teamStatsOf(players, stats, {100}, 10);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].ast, 1);
    EXPECT_EQ(lines[1].ast, 3);
}

namespace {

// Team 1's season: game 2 is owned by team 2 and names team 1 with other capitals and blanks, and
// game 4 lacks the other score. Game 5 is still in progress, and game 6 is ours but named after
// us.
struct Season {
    QList<Team> teams{{1, QStringLiteral("Leões"), std::nullopt},
                      {2, QStringLiteral("Tigres"), std::nullopt}};
    QList<Game> games = [] {
        QList<Game> g{
            finishedGame(1, 1, "2025-03-01T10:00:00", "Águias", 70, 60, QStringLiteral("Liga ")),
            // Recorded by the Tigres, naming us with other capitals and blanks around.
            finishedGame(2, 2, "2025-03-02T10:00:00", "  leÕes ", 50, 55, QStringLiteral("Copa")),
            finishedGame(3, 1, "2025-03-03T23:59:00", "Tigres", 80, 80, QStringLiteral("liga")),
            finishedGame(4, 1, "2025-03-04T00:00:00", "Águias", 66, std::nullopt),
            finishedGame(5, 1, "2025-03-02T12:00:00", "Águias", 1, 0),
            // Ours and named after us: listed once.
            finishedGame(6, 1, "2025-02-28T10:00:00", "Leões", 10, 12),
        };
        // g[4] is game 5, which no selection below returns.
        g[4].status = QStringLiteral("in_progress");
        return g;
    }();
};

} // namespace

// With no filter, team 1 gets its finished games newest first: 4 (4 March at midnight), 3, 2, 1,
// then 6 (28 February). Game 5 is left out as in progress.
TEST(GameSelection, FiltersByPeriodCompetitionOpponentAndNumberOfGames) {
    const Season s;
    struct Case {
        const char *what;
        ReportsFilterState filter;
        qint64 teamId;
        QList<qint64> expected;
    };
    // A "to" date keeps its whole day, so 3 March keeps game 3 at 23:59 and drops game 4 at 00:00
    // of the 4th. Both bounds on 2 March keep only game 2, since game 5 is in progress. A count of
    // 0, or one equal to the games found, keeps them all.
    const Case cases[] = {
        {"no filter", {}, 1, {4, 3, 2, 1, 6}},
        {"to includes the whole last day", {.to = localAt("2025-03-03")}, 1, {3, 2, 1, 6}},
        {"from at a game's time keeps it",
         {.from = localAt("2025-03-01T10:00:00")},
         1,
         {4, 3, 2, 1}},
        {"both bounds", {.from = localAt("2025-03-02"), .to = localAt("2025-03-02")}, 1, {2}},
        // "Liga " is stored with a blank and offered trimmed: it must still match.
        {"competition trimmed, any case", {.competition = QStringLiteral(" LIGA")}, 1, {3, 1}},
        {"empty competition filters nothing", {.competition = QString()}, 1, {4, 3, 2, 1, 6}},
        {"opponent from our side", {.opponent = QStringLiteral(" tigres ")}, 1, {3, 2}},
        {"last 2", {.lastGames = 2}, 1, {4, 3}},
        {"last 0 keeps all", {.lastGames = 0}, 1, {4, 3, 2, 1, 6}},
        {"last equal to the count keeps all", {.lastGames = 5}, 1, {4, 3, 2, 1, 6}},
        {"last after the other filters",
         {.competition = QStringLiteral("liga"), .lastGames = 1},
         1,
         {3}},
        {"the other team sees the same game", {}, 2, {3, 2}},
        {"unknown team", {}, 99, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(filterGamesForTeam(s.games, s.teams, c.filter, c.teamId)), c.expected)
            << c.what;
}

// The last day of a period ends at the next local midnight, also on the days the clock is put
// back (25 hours) or forward (23 hours), with the last day chosen as the date picker gives it.
TEST(GameSelection, TheLastDayIsIncludedWholeAcrossDaylightSavingChanges) {
    struct Case {
        const char *zone;
        QDate lastDay;
        const char *game; // local, or UTC where the local time is repeated
        bool included;
    };
    const Case cases[] = {
        {"Europe/Berlin", {2021, 10, 31}, "2021-10-31T23:30:00", true},
        {"Europe/Berlin", {2021, 10, 31}, "2021-11-01T00:00:00", false},
        {"Europe/Berlin", {2021, 3, 28}, "2021-03-28T23:30:00", true},
        {"Europe/Berlin", {2021, 3, 28}, "2021-03-29T00:30:00", false},
        // In 2018 the clock went back at midnight of 18 February, so 17 February ended at
        // 03:00 UTC, and went forward at midnight of 4 November, which began at 01:00.
        {"America/Sao_Paulo", {2018, 2, 17}, "2018-02-18T02:30:00Z", true},
        {"America/Sao_Paulo", {2018, 2, 17}, "2018-02-18T03:30:00Z", false},
        {"America/Sao_Paulo", {2018, 11, 4}, "2018-11-04T23:30:00", true},
        {"America/Sao_Paulo", {2018, 11, 4}, "2018-11-05T00:30:00", false},
    };
    const QList<Team> teams{{1, QStringLiteral("Leões"), std::nullopt}};
    for (const Case &c : cases) {
        const tessaly::test::InTimeZone zone(c.zone);
        const QList<Game> games{finishedGame(1, 1, c.game, "Águias", 70, 60)};
        // The bound is the plain date, as the picker gives it.
        const ReportsFilterState filter{.to = dateTimeOfDay(c.lastDay)};
        EXPECT_EQ(filterGamesForTeam(games, teams, filter, 1).size(), c.included ? 1 : 0)
            << c.zone << ' ' << c.game;
    }
}

// A bound with a time of day keeps the games before that same local reading one calendar day
// later: on a day the clock makes 23 or 25 hours long that is not 24 hours later. A reading the
// next day skips ends the period at the change; one it repeats, at its first pass.
TEST(GameSelection, ABoundAtATimeOfDayKeepsGamesUntilThatTimeTheNextDay) {
    struct Case {
        const char *zone;
        const char *to;
        const char *game; // local, or UTC where the local time is repeated
        bool included;
    };
    // In Berlin, 02:30 on 28 March 2021 does not exist, so the period ends at the change: 01:59 is
    // kept and 03:15 is not. On 27 October 2024 the first pass of 02:30 is 00:30 UTC, so 00:15Z is
    // kept and 00:45Z is not.
    const Case cases[] = {
        {"America/Sao_Paulo", "2025-03-20T12:00:00", "2025-03-21T00:00:00", true},
        {"America/Sao_Paulo", "2025-03-20T12:00:00", "2025-03-21T11:59:00", true},
        {"America/Sao_Paulo", "2025-03-20T12:00:00", "2025-03-21T12:00:00", false},
        {"Europe/Berlin", "2021-10-30T12:00:00", "2021-10-31T11:30:00", true},
        {"Europe/Berlin", "2021-10-30T12:00:00", "2021-10-31T12:00:00", false},
        {"Europe/Berlin", "2021-03-27T12:00:00", "2021-03-28T11:59:00", true},
        {"Europe/Berlin", "2021-03-27T12:00:00", "2021-03-28T12:30:00", false},
        {"Europe/Berlin", "2021-03-27T02:30:00", "2021-03-28T01:59:00", true},
        {"Europe/Berlin", "2021-03-27T02:30:00", "2021-03-28T03:15:00", false},
        {"Europe/Berlin", "2024-10-26T02:30:00", "2024-10-27T00:15:00Z", true},
        {"Europe/Berlin", "2024-10-26T02:30:00", "2024-10-27T00:45:00Z", false},
    };
    const QList<Team> teams{{1, QStringLiteral("Leões"), std::nullopt}};
    for (const Case &c : cases) {
        // Each case runs in its own zone.
        const tessaly::test::InTimeZone zone(c.zone);
        const QList<Game> games{finishedGame(1, 1, c.game, "Águias", 70, 60)};
        const ReportsFilterState filter{.to = localAt(c.to)};
        EXPECT_EQ(filterGamesForTeam(games, teams, filter, 1).size(), c.included ? 1 : 0)
            << c.zone << " to " << c.to << ", game " << c.game;
    }
}

// Games in the hour that the clock's change back repeats are read as its first pass, whatever
// date was read before them, and so are listed newest first.
TEST(GameSelection, GamesOfARepeatedHourSortNewestFirstWhateverWasReadBefore) {
    struct Case {
        const char *zone;
        const char *games[3];      // oldest first
        const char *readBefore[2]; // a summer and a winter day
    };
    const Case cases[] = {
        {"Europe/Berlin",
         {"2024-10-27T01:30:00", "2024-10-27T02:00:00", "2024-10-27T02:30:00"},
         {"2024-07-01", "2024-12-01"}},
        {"America/Sao_Paulo",
         {"2018-02-17T22:30:00", "2018-02-17T23:00:00", "2018-02-17T23:30:00"},
         {"2018-01-10", "2018-06-10"}},
    };
    const QList<Team> teams{{1, QStringLiteral("Leões"), std::nullopt}};
    for (const Case &c : cases) {
        const tessaly::test::InTimeZone zone(c.zone);
        // The summer day is read again after the winter one, so conversions left by either side of
        // the change are tried.
        for (const char *before : {static_cast<const char *>(nullptr), c.readBefore[0],
                                   c.readBefore[1], c.readBefore[0]}) {
            if (before != nullptr) {
                // Through the C library's own conversion, and through ours.
                const QDate day = QDate::fromString(QString::fromLatin1(before), Qt::ISODate);
                // Both results are dropped; only the local-time conversions these reads make
                // matter here.
                QDateTime(day, QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
                localAt(before);
            }
            QList<Game> games;
            for (int i = 0; i < 3; ++i)
                games.append(finishedGame(100 + i, 1, c.games[i], "Águias"));
            // The repeated times read at their first pass, so the three games stay in time order,
            // newest first.
            EXPECT_EQ(idsOf(filterGamesForTeam(games, teams, {}, 1)),
                      (QList<qint64>{102, 101, 100}))
                << c.zone << " after " << (before ? before : "nothing");
        }
    }
}

TEST(GameSelection, OptionListsAreTrimmedDistinctAndInCodeUnitOrder) {
    const Season s;
    // Team 1 sees "Liga " trimmed to "Liga", "liga", and the Copa of the game recorded by team 2.
    // Capitals sort before small letters in code-unit order, giving Copa, Liga, liga.
    EXPECT_EQ(
        competitionOptionsForTeam(s.games, s.teams, 1),
        (QStringList{QStringLiteral("Copa"), QStringLiteral("Liga"), QStringLiteral("liga")}));
    // Our own name is left out; an accented capital sorts after Z.
    EXPECT_EQ(opponentOptionsForTeam(s.games, s.teams, 1),
              (QStringList{QStringLiteral("TIGRES"), QStringLiteral("ÁGUIAS")}));
    // A team that is not in the list gets no options.
    EXPECT_TRUE(competitionOptionsForTeam(s.games, s.teams, 99).isEmpty());
    EXPECT_TRUE(opponentOptionsForTeam(s.games, s.teams, 99).isEmpty());
}

TEST(GamePerspectives, ReadAGameFromEitherSide) {
    const Season s;
    struct Case {
        const char *what;
        Game game;
        qint64 teamId;
        QList<Team> teams;
        const char *opponent, *result, *score, *paperScore, *paperResult;
    };
    // From team 1, game 2 names its owner, TIGRES, and its scores swap to 55×50. From team 2, the
    // stored opponent is upper-cased but keeps its blanks. Without the owner in the team list, the
    // name falls back to ADVERSÁRIO. A missing score leaves the result empty and both scores as
    // dashes.
    const Case cases[] = {
        {"own win", s.games[0], 1, s.teams, "ÁGUIAS", "Vitória", "70×60", "70 x 60", "Vitória"},
        {"recorded by the other team", s.games[1], 1, s.teams, "TIGRES", "Vitória", "55×50",
         "55 x 50", "Vitória"},
        {"owner's side", s.games[1], 2, s.teams, "  LEÕES ", "Derrota", "50×55", "50 x 55",
         "Derrota"},
        {"draw", s.games[2], 1, s.teams, "TIGRES", "Empate", "80×80", "80 x 80", "Empate"},
        {"one score missing", s.games[3], 1, s.teams, "ÁGUIAS", "", "—", "-", "-"},
        {"owner deleted",
         s.games[1],
         1,
         {s.teams[0]},
         "ADVERSÁRIO",
         "Vitória",
         "55×50",
         "55 x 50",
         "Vitória"},
    };
    for (const Case &c : cases) {
        const GamePerspective p = gamePerspectiveFor(c.game, c.teamId, c.teams);
        EXPECT_EQ(p.opponentName, QString::fromUtf8(c.opponent)) << c.what;
        EXPECT_EQ(p.resultLabel(), QString::fromUtf8(c.result)) << c.what;
        EXPECT_EQ(p.scoreLabel(), QString::fromUtf8(c.score)) << c.what;
        EXPECT_EQ(p.paperScoreLabel(), QString::fromUtf8(c.paperScore)) << c.what;
        EXPECT_EQ(p.paperResultLabel(), QString::fromUtf8(c.paperResult)) << c.what;
    }
}

TEST(ReportFilter, HasFiltersAndClearsOneFieldAtATime) {
    EXPECT_FALSE(ReportsFilterState{}.hasFilters());
    // An empty competition string is no filter, while a game count of 0 is one, even though
    // selection then keeps every game.
    EXPECT_FALSE(ReportsFilterState{.competition = QString()}.hasFilters());
    EXPECT_TRUE(ReportsFilterState{.opponent = QStringLiteral("X")}.hasFilters());
    EXPECT_TRUE(ReportsFilterState{.lastGames = 0}.hasFilters());

    const ReportsFilterState full{.from = localAt("2025-01-01"),
                                  .to = localAt("2025-01-31"),
                                  .competition = QStringLiteral("Liga"),
                                  .opponent = QStringLiteral("Tigres"),
                                  .lastGames = 5};
    // Each clear flag empties only its own fields; clearDates takes both bounds.
    const ReportsFilterState noDates = full.copyWith({.clearDates = true});
    EXPECT_EQ(noDates, (ReportsFilterState{.competition = QStringLiteral("Liga"),
                                           .opponent = QStringLiteral("Tigres"),
                                           .lastGames = 5}));
    EXPECT_FALSE(
        ReportsFilterState{.lastGames = 3}.copyWith({.clearLastGames = true}).hasFilters());
    const auto none = full.copyWith({.clearDates = true,
                                     .clearCompetition = true,
                                     .clearOpponent = true,
                                     .clearLastGames = true});
    EXPECT_EQ(none, ReportsFilterState{});
}

TEST(ReportText, GameCountAndContentPadding) {
    EXPECT_EQ(contagemDeJogos(0), u"Nenhum jogo");
    EXPECT_EQ(contagemDeJogos(1), u"1 jogo");
    EXPECT_EQ(contagemDeJogos(2), u"2 jogos");
    // A 1600-wide area gets 160 on each side and a 900-wide one gets 20, as does a NaN width; top
    // and bottom stay 10.
    EXPECT_EQ(reportContentPadding(1600), QMarginsF(160, 10, 160, 10));
    EXPECT_EQ(reportContentPadding(900), QMarginsF(20, 10, 20, 10));
    EXPECT_EQ(reportContentPadding(std::nan("")), QMarginsF(20, 10, 20, 10));
}

TEST(ReportDataPacker, PacksAgainOnlyWhatTheCountersSayChanged) {
    AppState state;
    // Games 10 and 11 are finished and 12 is in progress, each with five starters and two periods
    // of 600.
    for (qint64 id : {10, 11, 12}) {
        Game g;
        g.id = id;
        g.teamId = 1;
        g.status = id == 12 ? QStringLiteral("in_progress") : QStringLiteral("finished");
        state.games.append(g);
        state.gameStarters.insert(id, {1, 2, 3, 4, 5});
        state.gameQuarterDurations.insert(id, PeriodMap{{1, 600}, {2, 600}});
    }
    ReportDataPacker packer;
    // Copies the state, applies one edit, keeps the result as the new state and returns what the
    // packer packs from it.
    auto repack = [&](const std::function<void(AppState &)> &edit) -> const ServerDataState & {
        AppState next = state;
        edit(next);
        state = next;
        return packer.pack(state);
    };
    // Only the two finished games are packed.
    const QList<Game> finished = packer.pack(state).games;
    EXPECT_EQ(finished.size(), 2);
    const StateVersions first = packer.versions();

    // A click: nothing the reports read changed, and the finished games stay the same list.
    const ServerDataState &afterClick = repack([](AppState &s) {
        s.ourScore += 2;
        s.events.append(GameEvent{});
    });
    // No version moves, and the packed list shares its data with the earlier one instead of being
    // rebuilt.
    EXPECT_TRUE(afterClick.games.isSharedWith(finished));
    EXPECT_EQ(packer.versions(), first);

    // New values under existing keys reach the packed maps.
    const ServerDataState &edited = repack([](AppState &s) {
        s.gameStarters.insert(11, {1, 2, 3, 4, 9});
        PeriodMap periods = s.gameQuarterDurations.value(10);
        periods.insert(2, 300);
        s.gameQuarterDurations.insert(10, periods);
    });
    EXPECT_EQ(edited.gameStarters.value(11), (QList<qint64>{1, 2, 3, 4, 9}));
    EXPECT_EQ(edited.gameStarters.value(10), (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(edited.quarterDurations.value(10), (QMap<qint64, qint64>{{1, 600}, {2, 300}}));
    EXPECT_EQ(edited.quarterDurations.value(11), (QMap<qint64, qint64>{{1, 600}, {2, 600}}));
    // Changed starters and period lengths move their own versions; the games version stays because
    // no game changed.
    EXPECT_NE(packer.versions().starters, first.starters);
    EXPECT_NE(packer.versions().quarterDurations, first.quarterDurations);
    EXPECT_EQ(packer.versions().games, first.games);

    // Games that leave take their entries with them; a new game's come in.
    const ServerDataState &replaced = repack([](AppState &s) {
        s.gameStarters.remove(12);
        s.gameQuarterDurations.remove(12);
        s.gameStarters.insert(13, {5, 6, 7, 8, 9});
        s.gameQuarterDurations.insert(13, PeriodMap{{1, 480}});
    });
    // Game 12's entries leave and game 13's arrive, even though 13 is not in the game list.
    EXPECT_EQ(replaced.gameStarters.keys(), (QList<qint64>{10, 11, 13}));
    EXPECT_EQ(replaced.quarterDurations.keys(), (QList<qint64>{10, 11, 13}));
    EXPECT_EQ(replaced.quarterDurations.value(13), (QMap<qint64, qint64>{{1, 480}}));

    // A finished game changes the list the reports read.
    const ServerDataState &finishedMore =
        repack([](AppState &s) { s.games[2].status = QStringLiteral("finished"); });
    EXPECT_EQ(finishedMore.games.size(), 3);
}
