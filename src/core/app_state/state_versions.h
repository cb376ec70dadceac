#pragma once

#include "core/app_state/app_state.h"

#include <QtGlobal>

namespace tessaly {

// One counter per list of the state that the reports read. A state that holds a list other
// than the one before it moves that list's counter to a number never handed out before in
// this process, so a cache keyed by the counters sees every edit (a new value under an
// existing key included), and counters of two holders never meet.
// Whether two maps, both alive, are the very same map (then their entries are the same too,
// since an edit of either copy detaches it first). The key lists are compared by identity;
// the values by where one key's value lives: while both maps are alive, two value tables that
// are not shared keep their values at different addresses.
template <typename K, typename V>
bool isSameMap(const OrderedMap<K, V> &a, const OrderedMap<K, V> &b) {
    if (!a.keys().isSharedWith(b.keys())) return false;
    return a.isEmpty() || a.find(a.keys().first()) == b.find(a.keys().first());
}

// Whether two lists are one and the same shared data: the cheap test that nothing in them
// changed since the copy was kept. A slice of a list can share its block with another extent,
// so the extent counts too.
template <typename T>
bool sameList(const QList<T> &a, const QList<T> &b) {
    return a.isSharedWith(b) && a.constData() == b.constData() && a.size() == b.size();
}

struct StateVersions {
    quint64 teams = 0;
    quint64 players = 0;
    quint64 games = 0;
    quint64 stats = 0;
    quint64 substitutions = 0;
    quint64 starters = 0;
    quint64 quarterDurations = 0;

    // Counters that no state has had yet.
    static StateVersions fresh();
    // The counters once `next` replaces `previous`. Both states are alive while they are
    // compared, so a list shared by both is the same list with the same entries.
    StateVersions advanced(const AppState &previous, const AppState &next) const;

    friend bool operator==(const StateVersions &, const StateVersions &) = default;
};

} // namespace tessaly
