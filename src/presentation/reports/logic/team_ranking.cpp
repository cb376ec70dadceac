/*
 * Ranks one athlete against the rest of the squad on one statistic. teamRankingFor groups the
 * lines by player id and reduces each group to one value with aggregateStat. It then counts how
 * many other athletes are strictly better, so equal values share a place.
 */
#include "presentation/reports/logic/team_ranking.h"

#include <QHash>

namespace tessaly {

double aggregateStat(const StatLineRefs &lines, StatKey key) {
    if (lines.isEmpty()) return 0.0;
    if (isPercentStat(key)) return shootingPercentOf(lines, key).value_or(0.0);
    // Every line given counts in the divisor, whether or not the athlete played: 30 points over 4
    // lines gives 7.5.
    return double(statSumOf(lines, key)) / double(lines.size());
}

double aggregateStat(const QList<PlayerGameStats> &lines, StatKey key) {
    StatLineRefs refs;
    refs.reserve(lines.size());
    for (const PlayerGameStats &l : lines) refs.append(&l);
    return aggregateStat(refs, key);
}

std::optional<TeamRanking> teamRankingFor(const QList<PlayerGameStats> &lines, StatKey key,
                                          qint64 playerId) {
    QHash<qint64, StatLineRefs> byAthlete;
    for (const PlayerGameStats &l : lines) byAthlete[l.playerId].append(&l);
    // A lone athlete gets no ranking, even when it is the requested player.
    if (byAthlete.size() < 2) return std::nullopt;
    const auto own = byAthlete.constFind(playerId);
    if (own == byAthlete.constEnd()) return std::nullopt;
    const double mine = aggregateStat(*own, key);
    const bool lessIsBetter = isNegativeStat(key);
    int better = 0;
    for (auto it = byAthlete.cbegin(); it != byAthlete.cend(); ++it) {
        if (it.key() == playerId) continue;
        const double value = aggregateStat(it.value(), key);
        // Example with values 5, 3, 3, 1, where more is better: for either 3, only the 5 is
        // strictly greater, so better is 1 and the rank is 2.
        if (lessIsBetter ? value < mine : value > mine) ++better;
    }
    return TeamRanking{better + 1, int(byAthlete.size())};
}

} // namespace tessaly
