/*
 * Tests the team report logic: highlight rows per statistic, the campaign summary sentence, trend
 * direction, and the full report model with its cache. Each test builds games, stat lines and a
 * ServerDataState from the fixture helpers, calls one builder, and compares its strings and
 * numbers. The highlight cases are table-driven and pass `what` to every expectation so a failure
 * names its case. The cache test shows that a cached report is recomputed only when its inputs or
 * options change.
 */
#include "presentation/reports/logic/team_highlights.h"
#include "presentation/reports/logic/team_report_model.h"
#include "report_fixtures.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::testing;

namespace {

// One row of the highlight table; when title is null the remaining expected fields are ignored.
struct HighlightCase {
    const char *what;
    QList<PlayerGameStats> lines;
    StatKey key;
    const char *title; // nullptr: no highlight
    qint64 playerId;
    const char *value;
    bool standout;
    // Expected athleteLine: the player's name recapitalised, prefixed with "#number" when the
    // player has one.
    const char *athlete;
};

// Team 1 with three players: "ana SOUZA" #7, "bia" without a number, and "cris" #12; extraStats
// only feeds the snapshot lookup.
ServerDataState squadData(const QList<PlayerGameStats> &extraStats = {}) {
    ServerDataState d;
    d.teams = {{1, QStringLiteral("Leões"), std::nullopt}};
    d.players = {player(1, 1, "ana SOUZA", 7), player(2, 1, "bia"), player(3, 1, "cris", 12)};
    d.stats = extraStats;
    return d;
}

} // namespace

TEST(TeamHighlights, NameTheStandoutAthleteOfEachStatistic) {
    const QList<Game> games{finishedGame(10, 1, "2025-03-01T10:00:00", "X"),
                            finishedGame(11, 1, "2025-03-02T10:00:00", "Y")};
    using L = PlayerGameStats;
    // Stat lines of game 99 are dropped because it is not in games, and a sole athlete stands out
    // except for fouls.
    const HighlightCase cases[] = {
        // Means 4.0 and 2.0: 4 / 2 >= 1.15.
        {"points",
         {L{.playerId = 1, .gameId = 10, .fg2Made = 2},
          L{.playerId = 2, .gameId = 10, .ftMade = 2}},
         StatKey::pts,
         "Maior pontuador",
         1,
         "4.0 PTS/jogo",
         true,
         "#7 Ana Souza"},
        // Equal means: the athlete whose first line comes first wins; 1 / 1 is no standout.
        {"tie",
         {L{.playerId = 2, .gameId = 10, .ast = 3}, L{.playerId = 1, .gameId = 10, .ast = 3}},
         StatKey::ast,
         "Mais assistências",
         2,
         "3.0 AST/jogo",
         false,
         "Bia"},
        // A line without didPlay does not count in a mean; lines of other games neither.
        {"played lines only",
         {L{.playerId = 1, .gameId = 10, .didPlay = false, .ast = 9},
          L{.playerId = 1, .gameId = 11, .ast = 1}, L{.playerId = 2, .gameId = 99, .ast = 9}},
         StatKey::ast,
         "Mais assistências",
         1,
         "1.0 AST/jogo",
         true,
         "#7 Ana Souza"},
        {"single athlete",
         {L{.playerId = 3, .gameId = 10, .oreb = 3}},
         StatKey::oreb,
         "Mais rebotes ofensivos",
         3,
         "3.0 OREB/jogo",
         true,
         "#12 Cris"},
        {"single athlete never stands out for fouls",
         {L{.playerId = 3, .gameId = 10, .fouls = 1}},
         StatKey::fouls,
         "Menos faltas cometidas",
         3,
         "1.0 Faltas C/jogo",
         false,
         "#12 Cris"},
        // 1 / mean(4, 4) = 0.25 <= 0.75.
        {"fewest turnovers",
         {L{.playerId = 1, .gameId = 10, .turnoverLost = 4},
          L{.playerId = 2, .gameId = 10, .turnoverLost = 1},
          L{.playerId = 3, .gameId = 10, .turnoverLost = 4}},
         StatKey::tov,
         "Menos turnovers",
         2,
         "1.0 TOV/jogo",
         true,
         "Bia"},
        {"nobody scored: no TS% row",
         {L{.playerId = 1, .gameId = 10, .fg2Miss = 3}, L{.playerId = 2, .gameId = 10}},
         StatKey::tsPercent,
         nullptr,
         0,
         "",
         false,
         ""},
        // TS% 50 % against a mean of 25 %: 0.25 >= 0.05.
        {"best true shooting",
         {L{.playerId = 1, .gameId = 10, .fg2Made = 1, .fg2Miss = 1},
          L{.playerId = 2, .gameId = 10, .fg2Made = 1, .fg2Miss = 3}},
         StatKey::tsPercent,
         "Melhor TS%",
         1,
         "50.0%",
         true,
         "#7 Ana Souza"},
        {"everyone missed: eFG% of 0.0",
         {L{.playerId = 1, .gameId = 10, .fg2Miss = 3},
          L{.playerId = 2, .gameId = 10, .fg3Miss = 1}},
         StatKey::efgPercent,
         "Melhor eFG%",
         1,
         "0.0%",
         false,
         "#7 Ana Souza"},
    };
    // Each case asks for a single StatKey, so at most one row can come back.
    for (const HighlightCase &c : cases) {
        const auto rows = buildTeamHighlights(games, c.lines, squadData(), {c.key});
        if (!c.title) {
            EXPECT_TRUE(rows.isEmpty()) << c.what;
            continue;
        }
        // ASSERT returns from the whole test, so a size mismatch skips the remaining cases.
        ASSERT_EQ(rows.size(), 1) << c.what;
        EXPECT_EQ(rows[0].title, QString::fromUtf8(c.title)) << c.what;
        EXPECT_EQ(rows[0].playerId, c.playerId) << c.what;
        EXPECT_EQ(rows[0].valueText, QString::fromUtf8(c.value)) << c.what;
        EXPECT_EQ(rows[0].standout, c.standout) << c.what;
        EXPECT_EQ(rows[0].athleteLine, QString::fromUtf8(c.athlete)) << c.what;
    }
}

// Players 50 and 51 are absent from the squad's players.
TEST(TeamHighlights, DeletedPlayersGoByTheirSnapshotAndNamelessOnesAreLeftOut) {
    const QList<Game> games{finishedGame(10, 1, "2025-03-01T10:00:00", "X")};
    const QList<PlayerGameStats> lines{{.playerId = 50, .gameId = 10, .ast = 5},
                                       {.playerId = 51, .gameId = 10, .ast = 9},
                                       {.playerId = 1, .gameId = 10, .ast = 1}};
    // The snapshot is taken unchanged from the first line that has one, in any game.
    const ServerDataState data =
        squadData({{.playerId = 50, .gameId = 3},
                   {.playerId = 50, .gameId = 4, .nicknameSnapshot = QStringLiteral("zé DA silva")},
                   {.playerId = 50, .gameId = 10, .nicknameSnapshot = QStringLiteral("Outro")}});
    // Ast leads with player 50 (5), not 51 (9), because 51 has no snapshot and is dropped; the
    // points row still appears though no line scores, unlike the TS% case above.
    const auto rows = buildTeamHighlights(games, lines, data, {StatKey::ast, StatKey::pts});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].playerId, 50);
    // The snapshot comes from game 4, since game 3 has none; its case is kept and it gets no
    // number prefix.
    EXPECT_EQ(rows[0].athleteLine, u"zé DA silva");
    EXPECT_EQ(rows[1].title, u"Maior pontuador");
}

// Games 1 and 4 are wins, game 2 (held by team 2 against Leões) is a loss, game 3 is a tie: 2
// wins, 1 loss, 1 tie over 5 games.
TEST(TeamSummary, CountsTheCampaignAndNamesRisingAndFallingStatistics) {
    const QList<Team> teams{{1, QStringLiteral("Leões"), std::nullopt},
                            {2, QStringLiteral("Tigres"), std::nullopt}};
    const Team &team = teams[0];
    QList<Game> games{
        finishedGame(1, 1, "2025-03-01T10:00:00", "A", 70, 60),
        finishedGame(2, 2, "2025-03-02T10:00:00", "Leões", 70, 60), // a loss seen from us
        finishedGame(3, 1, "2025-03-03T10:00:00", "B", 50, 50),
        finishedGame(4, 1, "2025-03-04T10:00:00", "C", 20, 0),
        finishedGame(5, 1, "2025-03-05T10:00:00", "D"), // no score: counted only as a game
    };
    // A non-zero woOpponentPlayers marks game 4 as a W.O. game in the summary.
    games[3].woOpponentPlayers = 3;
    // Rising metrics are listed in the order of the key list passed in (AST before PTS), and a
    // falling TOV goes under "Atenção para".
    const StatTrends trends{{StatKey::pts, 1}, {StatKey::ast, 1}, {StatKey::tov, -1}};
    EXPECT_EQ(
        buildTeamSummary(games, team, teams, {StatKey::ast, StatKey::tov, StatKey::pts}, trends),
        u"LEÕES disputou 5 jogos: 2 vitórias, 1 derrota, 1 empate. Inclui 1 jogo de W.O. "
        u"Métricas em crescimento: AST, PTS. Atenção para: TOV (em queda).");
    // With one game the nouns go singular, zero losses still print as "0 derrotas", the tie clause
    // is left out, and an empty key list gives no metric sentences despite the trends.
    const QList<Game> one{games[3]};
    EXPECT_EQ(buildTeamSummary(one, team, teams, {}, trends),
              u"LEÕES disputou 1 jogo: 1 vitória, 0 derrotas. Inclui 1 jogo de W.O.");
}

TEST(TeamReport, TrendsCompareTheNewerHalfWithTheOlderHalf) {
    struct Case {
        QList<double> values;
        bool lowerIsBetter;
        int expected;
    };
    // {40, 42} and {10, 10, 11} stay flat while {10, 10, 12} rises, so small gains do not count; a
    // rise from zeros counts, lowerIsBetter flips the sign of {4, 4, 2}, and the symmetric {10, 0,
    // 99, 0, 10} is flat.
    const Case cases[] = {
        {{10, 10, 12}, false, 1},  {{0, 0, 1}, false, 1},        {{40, 42}, false, 0},
        {{4, 4, 2}, true, 1},      {{10, 10, 11}, false, 0},     {{10, 0, 99, 0, 10}, false, 0},
        {{12, 10, 10}, false, -1}, {{10, 10, 10, 7}, false, -1},
    };
    for (const Case &c : cases) EXPECT_EQ(computeTrend(c.values, c.lowerIsBetter), c.expected);
}

TEST(TeamReport, CardsRecordAndCacheFollowTheInputs) {
    ServerDataState data = squadData();
    data.teams.append({2, QStringLiteral("Tigres"), std::nullopt});
    data.players.append(player(9, 2, "outra"));
    // Wins 10 (70-60) and 12 (80-70), loss 11, and a 50-50 tie in game 13, which team 2 hosted: 2V
    // · 1E · 1D.
    data.games = {finishedGame(10, 1, "2025-03-01T10:00:00", "A", 70, 60),
                  finishedGame(11, 1, "2025-03-02T10:00:00", "B", 60, 70),
                  finishedGame(12, 1, "2025-03-03T10:00:00", "C", 80, 70),
                  finishedGame(13, 2, "2025-03-04T10:00:00", "Leões", 50, 50)};
    data.stats = {{.playerId = 1, .gameId = 10, .fg2Made = 5, .fg2Miss = 5},
                  {.playerId = 2, .gameId = 10, .ftMade = 2},
                  {.playerId = 1, .gameId = 11, .fg2Made = 6},
                  {.playerId = 1, .gameId = 12, .fg2Made = 7, .fg3Miss = 4},
                  // The Tigres' own scout of game 13 is theirs, not ours.
                  {.playerId = 9, .gameId = 13, .fg2Made = 9}};
    const TeamReportModel m = computeTeamReport(data, 1, {}, {StatKey::tsPercent, StatKey::pts});
    EXPECT_EQ(m.games.size(), 4);
    // Game 13 counts in games but not in scoutedGames, since its only line belongs to team 2's
    // player 9.
    EXPECT_EQ(m.scoutedGames.size(), 3);
    EXPECT_EQ(m.campaignRecord, u"2V · 1E · 1D");
    ASSERT_EQ(m.cards.size(), 2);
    // Points per scouted game 12, 12, 14: a mean of 12.7, rising by more than 1.2.
    EXPECT_EQ(m.cards[0].key, StatKey::pts);
    // Points card comes first, though pts is second in the key list.
    EXPECT_EQ(m.cards[0].valueText, u"12.7");
    EXPECT_EQ(m.cards[0].trend, 1);
    // TS% over all lines: 38 / (2 × (27 + 0.44 × 2)); per game 55, 100 and 64, rising.
    EXPECT_EQ(m.cards[1].valueText, percentText(38.0 / (2 * (27 + 0.88))));
    // Per game 12 / (2 × 10.88) rounds to 55, 12 / (2 × 6) to 100 and 14 / (2 × 11) to 64.
    EXPECT_EQ(m.cards[1].perGame, (QList<std::optional<qint64>>{55, 100, 64}));
    EXPECT_TRUE(m.summary.startsWith(u"LEÕES disputou 4 jogos: 2 vitórias, 1 derrota, 1 empate."));
    EXPECT_TRUE(m.summary.endsWith(u"Métricas em crescimento: TS%, PTS."));
    EXPECT_EQ(m.linesOfGame(10).size(), 2);
    ASSERT_EQ(m.athletes.size(), 3);
    EXPECT_EQ(m.athletes[0].id, 1); // #7, then #12, then the one without a number
    EXPECT_EQ(m.athletes[2].id, 2);

    // The cache counts how often it actually computed a report.
    TeamReportCache cache;
    cache.get(data, 1, {}, {StatKey::pts});
    // A copy shares every list, so the second get reuses the first result.
    ServerDataState sameLists = data; // a copy shares every list
    cache.get(sameLists, 1, {}, {StatKey::pts});
    EXPECT_EQ(cache.computeCount(), 1);
    // Changing only the options forces a new computation.
    cache.get(sameLists, 1, {.lastGames = 2}, {StatKey::pts});
    EXPECT_EQ(cache.computeCount(), 2);
    // Appending detaches the copy's stats list, forcing a third computation.
    sameLists.stats.append({.playerId = 1, .gameId = 13});
    // The last two games are 12 and 13: player 1's game 12 line plus the new game 13 line make 2.
    EXPECT_EQ(cache.get(sameLists, 1, {.lastGames = 2}, {StatKey::pts}).lines.size(), 2);
    EXPECT_EQ(cache.computeCount(), 3);
}
