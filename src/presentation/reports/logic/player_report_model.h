#pragma once

#include "core/app_state/app_state.h"
#include "core/server/server_data_state.h"
#include "core/utils/playtime_calculator.h"
#include "presentation/reports/logic/report_stats.h"
#include "presentation/reports/logic/team_ranking.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

namespace tessaly {

// 1 when a value is at least 15 % above its reference, -1 when at most 75 % of it, else 0;
// a reference of 0 compares level.
int classifyRatio(double value, double reference);

// The oldest ceil(n/2) and the newest floor(n/2) lines; both empty below four lines.
struct LineHalves {
    QList<PlayerGameStats> first;
    QList<PlayerGameStats> second;
};
LineHalves halvesOf(const QList<PlayerGameStats> &played);

// One metric card of the player report.
struct PlayerMetricCard {
    StatKey key = StatKey::pts;
    QString label;     // "PTS/jogo", "TS%"
    QString valueText; // "12.5", "48.3%", "—"
    int trend = 0;
    bool selfInEffect = false;
    std::optional<TeamRanking> ranking;
    // The evolution series: one value per played line, oldest first.
    QList<std::optional<qint64>> perGame;
};

// Everything the player report derives from its inputs.
struct PlayerReportModel {
    qint64 teamId = 0;
    QString playerName;
    QList<Game> games; // the team's filtered games, newest first
    QHash<qint64, Game> gamesById;
    QSet<qint64> scoutedGameIds;
    QHash<qint64, PlayerGameStats> lineByGame; // the player's line of each game
    QList<PlayerGameStats> played;             // didPlay lines, oldest game first
    QList<PlayerGameStats> teamPlayed;
    QList<StatKey> orderedMetrics;
    LineHalves halves;
    bool selfInEffect = false;
    QList<PlayerMetricCard> cards;
    qint64 playSeconds = 0;
    int gamesWithTime = 0;
    std::optional<PlayerGameStats> best;
    QStringList strongPoints;
    QStringList weakPoints;
};

// Periods beyond this are not a game's: stored or received values above it are ignored, so
// a damaged file cannot make play time loop for ever.
inline constexpr qint64 kMaxReportPeriods = kMaxGamePeriods;

PlayerReportModel computePlayerReport(const ServerDataState &data, qint64 playerId,
                                      const QList<Game> &games, const QList<StatKey> &metrics,
                                      ComparisonMode chosen, const GameMap<QList<qint64>> &starters,
                                      const QList<Substitution> &substitutions,
                                      const GameMap<PeriodMap> &durations);

// The radar's axes: label and plotted value 0..1 (the reference on 0.5).
struct RadarAxis {
    QString label;
    double value = 0;
    friend bool operator==(const RadarAxis &, const RadarAxis &) = default;
};
// None with fewer than three axes that are not percentages.
QList<RadarAxis> radarAxesFor(const QList<StatKey> &orderedMetrics,
                              const QList<PlayerGameStats> &playerLines,
                              const QList<PlayerGameStats> &teamLines, ComparisonMode mode,
                              const LineHalves &halves);
bool radarSelfReference(ComparisonMode mode, const LineHalves &halves);

// Caption and detail sentence of a metric card.
QString playerTrendCaption(bool selfInEffect, int trend);
QString playerTrendDescription(bool selfInEffect, int trend);

// Players by jersey number, then without number, then nickname in lower case.
bool playerBefore(const Player &a, const Player &b);

// "O atleta tem estatística em 2 jogos. Nos outros 1 ..." or empty when every game has one.
QString playerGamesNote(qsizetype played, qsizetype games);

// "PTS 14 · TS% 52.1% · AST 3" for a line that was played.
QString playerGameSummary(const PlayerGameStats &line, const QList<StatKey> &metrics);

} // namespace tessaly
