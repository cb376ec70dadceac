#pragma once

#include "core/app_state/app_state.h"

#include <QSet>

namespace tessaly {

// Pure edits of a state that more than one notifier operation shares. Each returns a new
// state; containers it does not change stay shared with the given one.

// Removes the games with these ids and everything that belongs to them: their events,
// substitutions, opponent players and events, statistics lines, per-game map entries and
// queued saves and pushes. The selection, period and live score are left to the caller,
// except that the scouting clock goes back to 0 when the selected game is removed.
AppState removeGamesAndRelatedData(const AppState &state, const QSet<qint64> &gameIds);

// Keeps at most `keep` unfinished games, removing the oldest by date (earlier in the list
// first among equal dates). When the selected game goes, the live game is cleared too.
AppState pruneIncompleteGamesKeepingMax(const AppState &state, int keep);

// A state stored under an older data layout keeps its teams, players, statistics, queues
// and preferences, but not its game work, whose layout changed.
AppState migrateToCurrentSchema(const AppState &state);

} // namespace tessaly
