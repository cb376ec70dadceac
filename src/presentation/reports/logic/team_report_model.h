#pragma once

#include "core/server/server_data_state.h"
#include "presentation/reports/logic/report_stats.h"
#include "presentation/reports/logic/team_highlights.h"

#include <QHash>
#include <QList>

#include <optional>

namespace tessaly {

// +1 when the newer half of the values beats the older half by more than a tenth of the
// older mean (0.5 when that mean is 0), -1 when it falls short by as much, else 0; fewer
// than three values are steady. Less-is-better statistics invert the sign.
int computeTrend(const QList<double> &values, bool lowerIsBetter);

// One statistic card of the team report.
struct TeamStatCard {
    StatKey key = StatKey::pts;
    // One per chronological scouted game: the sum of the game's lines, or for the two
    // percentages the game's percentage rounded to a whole number (none without attempts).
    QList<std::optional<qint64>> perGame;
    QString valueText; // "12.5", "48.3%" or "—"
    int trend = 0;
};

// Everything the team report derives from its inputs, computed in linear passes.
struct TeamReportModel {
    std::optional<Team> team;                    // the team with the id, else the first team
    QList<Game> games;                           // report games, newest first
    QList<PlayerGameStats> lines;                // team lines of the report games, in stored order
    QHash<qint64, QList<int>> lineIndexesByGame; // game id -> indexes into `lines`
    QList<Game> scoutedGames;       // report games with at least one team line, report order
    QList<Game> chronologicalGames; // scouted games, oldest first
    QList<StatKey> orderedMetrics;
    QList<TeamStatCard> cards; // one per ordered metric
    StatTrends trends;
    QString campaignRecord; // "5V · 1E · 2D"
    QList<HighlightData> highlights;
    QString summary;        // empty without report games
    QList<Player> athletes; // the team's players in jersey, then name order

    QList<PlayerGameStats> linesOfGame(qint64 gameId) const;
};

TeamReportModel computeTeamReport(const ServerDataState &data, qint64 teamId,
                                  const ReportsFilterState &filter, const QList<StatKey> &metrics);

// Reports recompute on every state change; most changes touch nothing a report reads. This
// keeps the last model and hands it back while the lists are the same shared lists and the
// team, filter and statistics are equal.
class TeamReportCache final {
public:
    const TeamReportModel &get(const ServerDataState &data, qint64 teamId,
                               const ReportsFilterState &filter, const QList<StatKey> &metrics);
    int computeCount() const { return m_computeCount; }

private:
    bool matches(const ServerDataState &data, qint64 teamId, const ReportsFilterState &filter,
                 const QList<StatKey> &metrics) const;

    std::optional<ServerDataState> m_data;
    qint64 m_teamId = 0;
    ReportsFilterState m_filter;
    QList<StatKey> m_metrics;
    TeamReportModel m_model;
    int m_computeCount = 0;
};

} // namespace tessaly
