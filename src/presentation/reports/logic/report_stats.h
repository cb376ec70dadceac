#pragma once

#include "core/help/stats_glossary.h"
#include "domain/models.h"
#include "presentation/reports/logic/reports_filter_state.h"

#include <QList>
#include <QMarginsF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessaly {

// Every number and game list of the reports, the documents and the standings comes out of
// these rules, so the screens never disagree about a figure.

// A group of lines without copying them (lines by game, lines by athlete).
using StatLineRefs = QList<const PlayerGameStats *>;

qint64 statValueOf(const PlayerGameStats &stats, StatKey key);
// 0 for an empty list and for the two percentages.
qint64 statSumOf(const QList<PlayerGameStats> &lines, StatKey key);
qint64 statSumOf(const StatLineRefs &lines, StatKey key);
bool isNegativeStat(StatKey key);
bool isPercentStat(StatKey key);

// The totals behind the two shooting percentages. A set of lines is summed first and
// divided once: an average of per-game percentages would weigh a two-shot game like a
// twenty-shot one.
struct ShootingTotals {
    qint64 points = 0;
    qint64 fieldGoalAttempts = 0;
    qint64 freeThrowAttempts = 0;
    qint64 fieldGoalsMade = 0;
    qint64 threesMade = 0;

    void add(const PlayerGameStats &line);
    std::optional<double> trueShooting() const;
    std::optional<double> effectiveFieldGoal() const;
    // tsPercent or efgPercent; none for any other key.
    std::optional<double> percentOf(StatKey key) const;
};

// Ratio (0.5 = 50 %), or none when the set has no attempts for that percentage.
std::optional<double> shootingPercentOf(const QList<PlayerGameStats> &lines, StatKey key);
std::optional<double> shootingPercentOf(const StatLineRefs &lines, StatKey key);

// The lines of those games that belong to the team, in the order of `stats`. A line of a
// player registered in another team is dropped (another local team's scout of the same
// game); a line of a player missing from the list stays.
QList<PlayerGameStats> teamStatsOf(const QList<Player> &players,
                                   const QList<PlayerGameStats> &stats, const QSet<qint64> &gameIds,
                                   qint64 teamId);

// The team's finished games (its own and those recorded against it by name) that pass the
// filter, newest first.
QList<Game> filterGamesForTeam(const QList<Game> &games, const QList<Team> &teams,
                               const ReportsFilterState &filter, qint64 teamId);

// One game seen from one team's side.
struct GamePerspective {
    QString opponentName; // upper case
    std::optional<qint64> ownScore;
    std::optional<qint64> opponentScore;

    QString resultLabel() const;      // "Vitória", "Derrota", "Empate", or "" without both scores
    QString scoreLabel() const;       // "78×65" or "—"
    QString paperScoreLabel() const;  // "78 x 65" or "-"
    QString paperResultLabel() const; // as resultLabel, or "-"
};

GamePerspective gamePerspectiveFor(const Game &game, qint64 teamId, const QList<Team> &teams);

// The option lists of the filter dialog: trimmed, distinct, in plain code-unit order.
QStringList competitionOptionsForTeam(const QList<Game> &games, const QList<Team> &teams,
                                      qint64 teamId);
QStringList opponentOptionsForTeam(const QList<Game> &games, const QList<Team> &teams,
                                   qint64 teamId);

// "Nenhum jogo", "1 jogo", "5 jogos".
QString contagemDeJogos(qint64 n);

// A report page's content is at most 1280 wide and centred, with 20 at least on each side.
QMarginsF reportContentPadding(double availableWidth);

// How the player report compares a player: with the team's average, or earlier games
// with recent ones.
enum class ComparisonMode { vsTeam, vsSelf };

// The reports' card and row numbers: one decimal with a decimal point.
QString noValueText(); // "—"
QString oneDecimal(double value);
// "48.3%" for a ratio of 0.483, or "—" for none.
QString percentText(std::optional<double> ratio);
// "12.5", or "—" for none.
QString averageText(std::optional<double> value);

} // namespace tessaly
