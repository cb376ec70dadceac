#pragma once

#include "core/app_state/app_state.h"
#include "core/help/stats_glossary.h"
#include "presentation/kit/logic/named_text.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessaly::scout {

// How a cell of a statistics line is coloured.
enum class CellTone { normal, good, bad };

struct StatsCell {
    QString text;
    CellTone tone = CellTone::normal;
    int weight = 500;
};

// The counts one line of a statistics table is computed from.
struct StatsLineCounts {
    qint64 points = 0;
    qint64 bandMade = 0, bandMiss = 0, fg2Made = 0, fg2Miss = 0, fg3Made = 0, fg3Miss = 0;
    qint64 ftMade = 0, ftMiss = 0, assist = 0, turnover = 0, oreb = 0, dreb = 0;
};

struct StatsLine {
    qint64 playerId = 0;
    QString name;
    std::optional<qint64> jersey;
    StatsLineCounts counts;
    std::optional<QString> substitutionLabel;
    bool isOpponent = false;
    QList<StatsCell> cells; // one per column
};

// The table's columns, in their fixed order, that `quarterStats` holds; narrow tables keep
// only points, field goals, assists and rebounds.
QList<StatKey> summaryColumns(const QList<StatKey> &quarterStats, bool narrow);
QString summaryColumnLabel(StatKey key);
// The cells of a line for `columns`, with the colour rules against the team's average.
QList<StatsCell> statsCells(const StatsLineCounts &counts, qint64 teamPoints, qint64 playerCount,
                            const QList<StatKey> &columns);

// Own and opponent points of one period, as the scoreboard counts them: the opponent's from
// their events while they are scouted, else from the typed points.
qint64 ourPointsInPeriod(const AppState &state, qint64 gameId, qint64 period);
qint64 opponentPointsInPeriod(const AppState &state, qint64 gameId, qint64 period);
bool opponentScouted(const AppState &state, qint64 gameId);

// Own players who took part in the game: the starters then those who came in, or the whole
// roster when five starters were not recorded.
QList<Player> playersForGameSummary(const AppState &state, qint64 gameId);
// Own players of one period: the five on court when it began, then those who came in.
QList<Player> playersForPeriod(const AppState &state, qint64 gameId, qint64 period);

// The widths of a statistics table's columns in `inner` pixels: the athlete's and the
// statistics' in the ratio 24 to 10 each, except that when the athlete's column is narrower
// than `nameNeed`, the statistics give it what they hold beyond their `least` widths.
struct StatsColumnWidths {
    double name = 0;
    QList<double> columns;
};
StatsColumnWidths statsColumnWidths(double inner, double nameNeed, const QList<double> &least);

struct StatsSection {
    NamedText title; // the club and "· Jogo inteiro": the club is what may be cut
    qint64 total = 0;
    bool isOpponent = false;
    QList<StatsLine> lines;
};

struct GameSummaryModel {
    QString title;
    NamedText subtitle;
    bool finished = false;
    QList<StatKey> columns;
    StatsSection ours;
    std::optional<StatsSection> opponent;
};
// The whole game so far, lines sorted by points (ties keep their order).
std::optional<GameSummaryModel> buildGameSummary(const AppState &state, qint64 gameId,
                                                 const QList<StatKey> &quarterStats);

struct SavedPeriodCardModel {
    qint64 period = 1;
    QString title;
    qint64 ourPoints = 0;
    qint64 opponentPoints = 0;
    QList<StatKey> columns;
    QString teamName;
    QString opponentName;
    bool opponentEnabled = false;
    QList<StatsLine> ours;
    QList<StatsLine> theirs;
};
// One saved period's card, rebuilt from the stored game.
std::optional<SavedPeriodCardModel> buildSavedPeriodCard(const AppState &state, qint64 gameId,
                                                         qint64 period, bool wide,
                                                         const QList<StatKey> &quarterStats);

} // namespace tessaly::scout
