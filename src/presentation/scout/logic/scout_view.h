#pragma once

#include "core/app_state/app_state.h"
#include "presentation/scout/logic/scout_rules.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tessaly::scout {

// The records of one game out of a long chunked list, kept between calls: a chunk that is
// still the same shared block is not read again, so after a click only the chunk that
// changed is scanned, however long the history is.
template <typename T>
class GameSliceMemo {
public:
    const QList<T> &slice(const ChunkedList<T> &list, qint64 gameId) {
        if (!m_gameId || *m_gameId != gameId) {
            m_chunks.clear();
            m_gameId = gameId;
        }
        const QList<QList<T>> &chunks = list.chunks();
        bool changed = chunks.size() != m_chunks.size();
        QList<Chunk> next;
        next.reserve(chunks.size());
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            const QList<T> &chunk = chunks.at(i);
            // The pinned copy keeps the block alive, so an equal address is the same block:
            // any edit of the list's chunk detaches it to a new address.
            if (i < m_chunks.size() && m_chunks.at(i).pinned.constData() == chunk.constData() &&
                m_chunks.at(i).pinned.size() == chunk.size()) {
                next.append(m_chunks.at(i));
                continue;
            }
            changed = true;
            Chunk entry{chunk, {}};
            for (const T &record : chunk)
                if (record.gameId == gameId) entry.matching.append(record);
            next.append(std::move(entry));
        }
        m_chunks = std::move(next);
        if (changed) {
            m_slice.clear();
            for (const Chunk &c : std::as_const(m_chunks)) m_slice.append(c.matching);
        }
        return m_slice;
    }

private:
    struct Chunk {
        QList<T> pinned;
        QList<T> matching;
    };
    std::optional<qint64> m_gameId;
    QList<Chunk> m_chunks;
    QList<T> m_slice;
};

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
