#pragma once

#include "core/server/server_data_state.h"
#include "presentation/reports/logic/report_stats.h"

#include <QMap>

#include <optional>

namespace tessaly {

// The trend of each statistic card: +1 improving, 0 steady, -1 worsening.
using StatTrends = QMap<StatKey, int>;

// The athlete who stands out in one statistic over the report's games.
struct HighlightData {
    QString title; // "Maior pontuador", "Mais assistências", "Menos turnovers", "Melhor TS%"
    qint64 playerId = 0;
    QString valueText; // "12.5 PTS/jogo", "48.3%"
    StatKey statKey = StatKey::pts;
    bool standout = false;
    QString athleteLine; // "#7 Ana Souza", or the name alone without a known number
};

enum class HighlightIcon {
    scoring,
    basketball,
    assist,
    rebound,
    lostBall,
    swap,
    block,
    hand,
    shield,
    percent,
    barChart,
};
HighlightIcon iconForStat(StatKey key);

// At most one highlight per key of `metrics`, in the order given. `lines` are the team's
// lines; only those of `games` count. Athletes are named from `data.players`, or from the
// first non-empty nickname snapshot of their lines in `data.stats` when the player is gone.
QList<HighlightData> buildTeamHighlights(const QList<Game> &games,
                                         const QList<PlayerGameStats> &lines,
                                         const ServerDataState &data,
                                         const QList<StatKey> &metrics);

// "LEÕES disputou 8 jogos: 5 vitórias, 2 derrotas, 1 empate. Inclui 1 jogo de W.O. ..."
QString buildTeamSummary(const QList<Game> &games, const Team &team, const QList<Team> &teams,
                         const QList<StatKey> &metrics, const StatTrends &trends);

} // namespace tessaly
