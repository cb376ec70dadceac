#pragma once

#include "core/app_state/app_state.h"
#include "core/app_state/game_slice_memo.h"
#include "presentation/scout/logic/scout_rules.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tessaly::scout {

// Counts of one player in one period, by event type, with the points they make.
struct PeriodTally {
    std::array<int, kEventTypeCount> byType{};
    qint64 points = 0;
};

// Player (own or opponent) id, then period, to the tally.
class GameTallies {
public:
    void add(qint64 playerId, qint64 period, EventType type);
    int countFor(EventType type, qint64 playerId, qint64 period) const;
    qint64 ptsFor(qint64 playerId, qint64 period) const;
    const QHash<qint64, QHash<qint64, PeriodTally>> &all() const { return m_tallies; }

private:
    QHash<qint64, QHash<qint64, PeriodTally>> m_tallies;
};

// Everything the scouting screen shows of its game, derived from the state.
struct ScoutView {
    bool gameFound = false;
    bool teamFound = false;
    Game game;
    Team team;
    QList<Player> teamPlayers;
    qint64 period = 1;
    QList<GameEvent> gameEvents;
    QList<Substitution> gameSubstitutions;
    QList<qint64> starters;
    bool startersMissing = true;
    QList<qint64> lineup;
    QList<Player> onCourt;
    QList<Player> bench;
    bool brokenLineup = false;
    bool shortRoster = false;
    bool opponentEnabled = false;
    bool opponentStartersDefined = false;
    QString opponentName;
    std::optional<QString> ourLogo;
    std::optional<QString> opponentLogo;
    QList<OpponentPlayer> opponentPlayers;
    QList<OpponentEvent> opponentEvents;
    QList<StatKey> enabledStats;
    QList<StatKey> enabledQuarterStats;
    GameTallies counts;
    GameTallies opponentCounts;
    // Index 0 is period 1, up to the current period.
    QList<qint64> ourPointsByPeriod;
    QList<qint64> opponentPointsByPeriod;
    qint64 ourTotal = 0;
    qint64 opponentTotal = 0;
    bool finished = false;

    const Player *playerById(qint64 id) const;
    const OpponentPlayer *opponentPlayerById(qint64 id) const;
    bool isOnCourt(qint64 playerId) const;
    // Points of a period of either side, 0 beyond the lists.
    qint64 ourPointsIn(qint64 period) const;
    qint64 opponentPointsIn(qint64 period) const;
};

// What the derivation keeps between calls, so each click reads only what changed.
struct ScoutViewMemo {
    GameSliceMemo<GameEvent> events;
    GameSliceMemo<OpponentEvent> opponentEvents;
};

ScoutView deriveScoutView(const AppState &state, qint64 gameId, ScoutViewMemo &memo);

} // namespace tessaly::scout
