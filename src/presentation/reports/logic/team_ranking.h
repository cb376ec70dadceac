#pragma once

#include "presentation/reports/logic/report_stats.h"

#include <optional>

namespace tessaly {

// Where one athlete stands in the squad for one statistic: 1 is best; equal values share a
// place and the next place is skipped (5, 3, 3, 1 rank 1, 2, 2, 4).
struct TeamRanking {
    int rank = 0;
    int total = 0;
    friend bool operator==(const TeamRanking &, const TeamRanking &) = default;
};

// None with fewer than two athletes among the lines, or when the player has no line.
std::optional<TeamRanking> teamRankingFor(const QList<PlayerGameStats> &lines, StatKey key,
                                          qint64 playerId);

// The value an athlete is ranked by: the shooting percentage of all the lines (0 when it
// cannot be computed) or the mean per line given.
double aggregateStat(const QList<PlayerGameStats> &lines, StatKey key);
double aggregateStat(const StatLineRefs &lines, StatKey key);

} // namespace tessaly
