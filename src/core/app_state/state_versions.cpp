/*
 * Gives StateVersions its numbers from one process-wide counter. fresh assigns a new number to all
 * seven counters. advanced copies the current counters and renews only those whose container in
 * the next state is not the same shared data as in the previous one.
 */
#include "core/app_state/state_versions.h"

#include <atomic>

namespace tessaly {

namespace {

quint64 freshVersion() {
    // Atomic, so calls from different threads never get the same number; the first is 1, so the
    // default 0 is never handed out.
    static std::atomic<quint64> last{0};
    return ++last;
}

template <typename T>
void advance(quint64 &counter, const QList<T> &previous, const QList<T> &next) {
    // An identity test only: a list rebuilt with equal contents still gets a new number.
    if (!next.isSharedWith(previous)) counter = freshVersion();
}

template <typename K, typename V>
void advance(quint64 &counter, const OrderedMap<K, V> &previous, const OrderedMap<K, V> &next) {
    if (!isSameMap(previous, next)) counter = freshVersion();
}

} // namespace

StateVersions StateVersions::fresh() {
    StateVersions out;
    for (quint64 *counter : {&out.teams, &out.players, &out.games, &out.stats, &out.substitutions,
                             &out.starters, &out.quarterDurations})
        *counter = freshVersion();
    return out;
}

StateVersions StateVersions::advanced(const AppState &previous, const AppState &next) const {
    StateVersions out = *this;
    advance(out.teams, previous.teams, next.teams);
    advance(out.players, previous.players, next.players);
    advance(out.games, previous.games, next.games);
    advance(out.stats, previous.cachedStats, next.cachedStats);
    advance(out.substitutions, previous.substitutions, next.substitutions);
    advance(out.starters, previous.gameStarters, next.gameStarters);
    advance(out.quarterDurations, previous.gameQuarterDurations, next.gameQuarterDurations);
    return out;
}

} // namespace tessaly
