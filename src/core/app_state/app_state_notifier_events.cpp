// The user's own team on court: events, counts, starters and substitutions of the live game.
#include "core/app_state/app_state_notifier.h"
#include "core/app_state/ids.h"
#include "core/app_state/operation_support.h"

#include <QSet>

namespace tessaly {
namespace {

// Positions of the player's events of this type in the game's period, in recording order.
QList<qsizetype> positionsOf(const GameSliceMemo<GameEvent>::Slice &game, qint64 playerId,
                             std::optional<EventType> type, qint64 period) {
    // The slice's records and positions are read at the same index, so what is collected are the
    // positions[i] of matching records[i], which the callers then remove from the full events
    // list; an empty type matches every type.
    QList<qsizetype> found;
    for (qsizetype i = 0; i < game.records.size(); ++i) {
        const GameEvent &e = game.records.at(i);
        if (e.playerId == playerId && e.period == period && (!type || e.type == *type))
            found.append(game.positions.at(i));
    }
    return found;
}

// Recomputes a score from scratch by summing each event's points; an empty list gives 0.
qint64 pointsOf(const QList<GameEvent> &events) {
    qint64 total = 0;
    for (const GameEvent &e : events) total += eventTypePoints(e.type);
    return total;
}

} // namespace

// Does nothing without an active game; otherwise the new event raises the team score by its points
// at once.
void AppStateNotifier::addEvent(EventType type, qint64 playerId) {
    const std::optional<qint64> active = _resolveActiveGameId();
    if (!active) return;
    AppState s = m_state;
    s.events.append(GameEvent{ids::nextId(s.events), *active, playerId, type, s.currentPeriod,
                              DateTime::now()});
    s.ourScore += eventTypePoints(type);
    publish(std::move(s));
}

// Makes the player's count of this type in the current period equal to count; a negative count, or
// one already met, returns without publishing.
void AppStateNotifier::setEventCount(EventType type, qint64 count, qint64 playerId) {
    const std::optional<qint64> active = _resolveActiveGameId();
    if (!active) return;
    const QList<qsizetype> matching =
        positionsOf(gameEvents(m_state.events, *active), playerId, type, m_state.currentPeriod);
    const qint64 present = matching.size();
    if (count < 0 || count == present) return;

    AppState s = m_state;
    if (count > present) {
        // The ids run on from one nextId call; for example, present 3 and count 5 appends two
        // events with ids n and n+1 and adds twice the type's points.
        qint64 id = ids::nextId(s.events);
        for (qint64 n = present; n < count; ++n)
            s.events.append(
                GameEvent{id++, *active, playerId, type, s.currentPeriod, DateTime::now()});
        s.ourScore += (count - present) * eventTypePoints(type);
    } else {
        // The most recently recorded ones go.
        s.events.removeAt(matching.mid(count));
        // The score is rebuilt from every remaining event of the active game, in all periods,
        // rather than subtracted.
        s.ourScore = pointsOf(gameEvents(s.events, *active).records);
    }
    publish(std::move(s));
}

// Removes every event of the player, of any type, in the current period only, then rebuilds the
// score from what is left.
void AppStateNotifier::resetPlayer(qint64 playerId) {
    const std::optional<qint64> active = _resolveActiveGameId();
    if (!active) return;
    AppState s = m_state;
    s.events.removeAt(
        positionsOf(gameEvents(s.events, *active), playerId, std::nullopt, s.currentPeriod));
    s.ourScore = pointsOf(gameEvents(s.events, *active).records);
    publish(std::move(s));
}

// Needs exactly five distinct ids: {1,2,3,4,4} gives a set of 4 and is ignored. A valid list
// replaces any earlier starters of that game.
void AppStateNotifier::setGameStarters(qint64 gameId, QList<qint64> playerIds) {
    if (playerIds.size() != 5 || QSet<qint64>(playerIds.cbegin(), playerIds.cend()).size() != 5)
        return;
    AppState s = m_state;
    s.gameStarters.insert(gameId, std::move(playerIds));
    publish(std::move(s));
}

// Swapping a player for themselves is ignored; the substitution is stored for the active game's
// current period.
void AppStateNotifier::addSubstitution(qint64 playerInId, qint64 playerOutId) {
    if (playerInId == playerOutId) return;
    const std::optional<qint64> active = _resolveActiveGameId();
    if (!active) return;
    AppState s = m_state;
    s.substitutions.append(Substitution{ids::nextId(s.substitutions), *active, s.currentPeriod,
                                        playerOutId, playerInId, DateTime::now()});
    publish(std::move(s));
}

// Returns how many events were handed back, or 0 when there is no active game or no substitution
// in this period.
int AppStateNotifier::removeLastSubstitution() {
    const std::optional<qint64> active = _resolveActiveGameId();
    if (!active) return 0;
    const qint64 period = m_state.currentPeriod;
    const Substitution *last = nullptr;
    // Each match overwrites the pointer, so the last one in list order wins.
    for (const Substitution &sub : m_state.substitutions)
        if (sub.gameId == *active && sub.period == period) last = &sub;
    if (last == nullptr) return 0;
    // Copied by value so that the values used below do not depend on m_state's list.
    const Substitution undone = *last;

    // What the incoming player did from the substitution on goes back to the one who left;
    // the points stay with the team, so the score does not move.
    AppState s = m_state;
    int moved = 0;
    // The indices come from m_state.events and are applied to s.events; this works because s is an
    // unchanged copy. Events stamped exactly at the substitution's time are moved too, because
    // only earlier ones are skipped.
    ops::forEachIndexed(m_state.events, [&](qsizetype i, const GameEvent &e) {
        if (e.gameId != *active || e.period != period || e.playerId != undone.playerInId ||
            e.timestamp.isBefore(undone.timestamp))
            return;
        GameEvent back = e;
        back.playerId = undone.playerOutId;
        s.events.replace(i, back);
        ++moved;
    });
    // Removed by id, so only the substitution that was undone goes.
    s.substitutions.removeIf([&](const Substitution &sub) { return sub.id == undone.id; });
    publish(std::move(s));
    return moved;
}

} // namespace tessaly
