#pragma once

#include "presentation/scout/logic/scout_view.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What decides which widgets the scouting screen's body holds, and the texts of its notices.
namespace tessaly::scout {

struct NamedPlayer {
    qint64 id = 0;
    QString name;
    qint64 jersey = 0;
    friend bool operator==(const NamedPlayer &, const NamedPlayer &) = default;
};

// The body is rebuilt only when this changes; the numbers on the cards are updated in place.
struct BodyShape {
    bool finished = false;
    bool finishedQueued = false;
    bool periodOpen = false;
    bool shortRoster = false;
    bool brokenLineup = false;
    bool startersMissing = false;
    bool opponentEnabled = false;
    qint64 period = 0;
    QList<qint64> onCourt;
    std::optional<qint64> focusedPlayerId;
    bool focusOnOpponent = false;
    QList<StatKey> enabledStats;
    QList<StatKey> enabledQuarterStats;
    QList<qint64> savedPeriods;
    bool wide = false;
    bool showOpponentSide = false;
    QList<qint64> opponentOnCourt;
    QList<NamedPlayer> names;
    QList<NamedPlayer> opponentNames;
    friend bool operator==(const BodyShape &, const BodyShape &) = default;
};

// What the screen itself holds beside the derived view.
struct BodyMarks {
    bool finishedQueued = false;
    bool periodOpen = false;
    std::optional<qint64> focusedPlayerId;
    bool focusOnOpponent = false;
    QSet<qint64> savedPeriods;
    bool wide = false;
    bool showOpponentSide = false;
};

BodyShape bodyShapeOf(const ScoutView &view, const BodyMarks &marks);
// The opponent players on court: the first five of the roster.
QList<OpponentPlayer> opponentOnCourt(const ScoutView &view);
// The saved periods in order.
QList<qint64> sortedPeriods(const QSet<qint64> &periods);

// The notice of a team with fewer than five players.
QString shortRosterText(const QString &teamName, qsizetype players);
// The notice of a line-up with players no longer on the roster.
QString brokenLineupText(const QString &teamName, qsizetype missing);

} // namespace tessaly::scout
