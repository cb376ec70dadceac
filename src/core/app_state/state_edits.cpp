/*
 * Builds edited copies of an AppState. Each function copies the state and reassigns only the
 * containers it edits. pruneIncompleteGamesKeepingMax picks the ids to drop and passes them to
 * removeGamesAndRelatedData, then clears the live game itself. migrateToCurrentSchema empties the
 * game work of a state below the current schema.
 */
#include "core/app_state/state_edits.h"

#include <algorithm>

namespace tessaly {
namespace {

// Works for any list type with removeIf. The input is only read, so callers pass the original
// state's list and assign the result to their copy.
template <typename List, typename Pred>
List without(const List &list, Pred pred) {
    List copy = list;
    copy.removeIf(pred); // leaves the copy shared when nothing matches
    return copy;
}

} // namespace

AppState removeGamesAndRelatedData(const AppState &state, const QSet<qint64> &gameIds) {
    // With no ids, the given state comes back whole, so none of its containers counts as changed.
    if (gameIds.isEmpty()) return state;
    const auto inSet = [&](qint64 id) { return gameIds.contains(id); };
    // A generic lambda, so one predicate serves every record type that has a gameId member:
    // events, substitutions, opponent players and events, and statistics lines.
    const auto ofGame = [&](const auto &record) { return gameIds.contains(record.gameId); };

    AppState s = state;
    s.games = without(state.games, [&](const Game &g) { return inSet(g.id); });
    s.events = without(state.events, ofGame);
    s.substitutions = without(state.substitutions, ofGame);
    s.opponentPlayers = without(state.opponentPlayers, ofGame);
    s.opponentEvents = without(state.opponentEvents, ofGame);
    s.cachedStats = without(state.cachedStats, ofGame);
    s.gameStarters.removeKeysIf(inSet);
    s.gameOpponentStatsEnabled.removeKeysIf(inSet);
    s.gameOpponentStartersDefined.removeKeysIf(inSet);
    s.opponentManualQuarterScores.removeKeysIf(inSet);
    s.gameCurrentPeriod.removeKeysIf(inSet);
    s.gameQuarterDurations.removeKeysIf(inSet);
    // A queued save whose game id cannot be read stays queued.
    s.pendingSaves = without(state.pendingSaves, [&](const Json &entry) {
        const auto id = pendingEntryGameId(entry);
        return id && inSet(*id);
    });
    s.pendingGamePushes = without(state.pendingGamePushes, [&](const Json &entry) {
        // Entries that are not objects, lack "id" or hold an id tolerantInt cannot read are kept.
        if (!entry.is_object()) return false;
        const auto it = entry.find("id");
        if (it == entry.end()) return false;
        const auto id = tolerantInt(*it);
        return id && inSet(*id);
    });
    // Only the clock is reset here; selectedGameId stays set even when its game is gone.
    if (state.selectedGameId && inSet(*state.selectedGameId)) s.scoutTimerSeconds = 0;
    return s;
}

AppState pruneIncompleteGamesKeepingMax(const AppState &state, int keep) {
    QList<const Game *> unfinished;
    for (const Game &g : state.games)
        if (!g.isFinished()) unfinished.append(&g);
    // A negative keep never returns early here, since a size is never below it; the loop then
    // treats it as 0 and removes every unfinished game.
    if (unfinished.size() <= keep) return state;
    // A stable sort, so games with equal dates keep their list order and the earlier one is
    // removed first.
    std::stable_sort(unfinished.begin(), unfinished.end(),
                     [](const Game *a, const Game *b) { return a->date.isBefore(b->date); });
    QSet<qint64> removed;
    // Example: 5 unfinished games and keep 2 remove positions 0, 1 and 2 after sorting, leaving
    // the two newest.
    for (qsizetype i = 0; i < unfinished.size() - std::max(keep, 0); ++i)
        removed.insert(unfinished[i]->id);

    AppState s = removeGamesAndRelatedData(state, removed);
    // Checked against the original state, since the edited one still holds the old selection.
    if (state.selectedGameId && removed.contains(*state.selectedGameId)) {
        s.selectedGameId.reset();
        s.selectedPlayerId.reset();
        s.currentPeriod = 1;
        s.ourScore = 0;
        s.opponentScore = 0;
    }
    return s;
}

AppState migrateToCurrentSchema(const AppState &state) {
    // A state at or above the current version comes back as it is.
    if (state.dataSchemaVersion >= kCurrentDataSchemaVersion) return state;
    AppState s = state;
    s.games = {};
    s.events = {};
    s.substitutions = {};
    s.opponentPlayers = {};
    s.opponentEvents = {};
    s.gameStarters = {};
    s.gameOpponentStatsEnabled = {};
    s.opponentManualQuarterScores = {};
    s.gameCurrentPeriod = {};
    s.selectedGameId.reset();
    // Raising the version makes a second call return the state unchanged.
    s.dataSchemaVersion = kCurrentDataSchemaVersion;
    return s;
}

} // namespace tessaly
