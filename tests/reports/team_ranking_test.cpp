/*
 * Tests teamRankingFor, which places one athlete among everyone with stat lines by that athlete's
 * mean of a statistic, and aggregateStat, which reduces a list of lines to one value. Equal means
 * share a place and the next place is skipped, so 5, 3, 3, 1 rank 1, 2, 2, 4.
 */
#include "presentation/reports/logic/team_ranking.h"
#include "report_fixtures.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// Two lines per athlete; means of points 5, 3, 3 and 1 and of fouls 1, 2, 3 and 4.
QList<PlayerGameStats> squad() {
    // Points come from free throws alone, so a line's points equal ft.
    const auto line = [](qint64 player, qint64 game, qint64 ft, qint64 fouls) {
        return PlayerGameStats{.playerId = player, .gameId = game, .ftMade = ft, .fouls = fouls};
    };
    // Player 3 scores 0 and 6, a mean of 3 that ties player 2's 3 and 3.
    return {line(1, 1, 4, 1), line(1, 2, 6, 1), line(2, 1, 3, 2), line(2, 2, 3, 2),
            line(3, 1, 0, 3), line(3, 2, 6, 3), line(4, 1, 2, 4), line(4, 2, 0, 4)};
}

} // namespace

// Fouls rank ascending: player 1, with the fewest, is first.
TEST(SquadRanking, EqualValuesShareAPlaceAndTheNextIsSkipped) {
    struct Case {
        StatKey key;
        qint64 player;
        std::optional<TeamRanking> expected;
    };
    const Case cases[] = {
        {StatKey::pts, 1, TeamRanking{1, 4}},   {StatKey::pts, 2, TeamRanking{2, 4}},
        {StatKey::pts, 3, TeamRanking{2, 4}},   {StatKey::pts, 4, TeamRanking{4, 4}},
        {StatKey::fouls, 1, TeamRanking{1, 4}}, {StatKey::fouls, 4, TeamRanking{4, 4}},
        {StatKey::pts, 99, std::nullopt},
    };
    const auto lines = squad();
    for (const Case &c : cases)
        EXPECT_EQ(teamRankingFor(lines, c.key, c.player), c.expected)
            << statKeyDebugText(c.key).toStdString() << " player " << c.player;
    // Only athlete 1's two lines: a lone athlete gets no ranking.
    EXPECT_EQ(teamRankingFor(lines.mid(0, 2), StatKey::pts, 1), std::nullopt);
}

// Player 77 makes its only shot (100%), player 1 makes half (50%), and players 2 and 3 never
// shoot, so they tie for third of four.
TEST(SquadRanking, AthletesWithoutShotsHaveZeroTrueShootingAndShareTheLastPlace) {
    const QList<PlayerGameStats> lines{
        {.playerId = 1, .fg2Made = 1, .fg2Miss = 1},
        {.playerId = 2, .ast = 4},
        {.playerId = 3, .ast = 2},
        // A deleted player's lines still make an athlete.
        {.playerId = 77, .fg2Made = 1},
    };
    EXPECT_EQ(teamRankingFor(lines, StatKey::tsPercent, 2), (TeamRanking{3, 4}));
    EXPECT_EQ(teamRankingFor(lines, StatKey::tsPercent, 3), (TeamRanking{3, 4}));
    EXPECT_EQ(teamRankingFor(lines, StatKey::tsPercent, 77), (TeamRanking{1, 4}));
    // One made two of two attempts: 2 / (2 × 2) = 0.5.
    EXPECT_DOUBLE_EQ(aggregateStat(lines.mid(0, 1), StatKey::tsPercent), 0.5);
    // An empty list aggregates to 0.
    EXPECT_DOUBLE_EQ(aggregateStat(QList<PlayerGameStats>{}, StatKey::pts), 0.0);
}
