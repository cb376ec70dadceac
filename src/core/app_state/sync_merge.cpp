/*
 * Merges a server download into the local state and manages queued offline work across account
 * changes. mergeServerData first copies the local records' unknown members onto the download. It
 * then rebuilds each list, choosing per list whether local or server records win. When no
 * unfinished game remains, it clears per-game working data and picks a team. Queue helpers stamp
 * owners, read game ids and fit a finished pass back into the queue. Sign-in and sign-out start
 * from an empty state that keeps only the preferences.
 */
#include "core/app_state/sync_merge.h"

#include "core/app_state/finish_game.h"

namespace tessaly {
namespace {

// The one key both stamping and reading an entry's owner use.
constexpr const char *kOwnerKey = "accountEmail";

// The download's records where the local copy did not reach the server replaced by it, then
// the local records the download lacks and this synchronisation did not send.
template <typename Record>
QList<Record> mergeRecords(const QList<Record> &downloaded, const QList<Record> &local,
                           const QSet<qint64> &pushed) {
    // Only the first local record of an id counts; later duplicates are ignored.
    QHash<qint64, const Record *> unsent;
    for (const Record &r : local)
        if (!pushed.contains(r.id) && !unsent.contains(r.id)) unsent.insert(r.id, &r);
    // When every local record was pushed, the download is returned as it is.
    if (unsent.isEmpty()) return downloaded;
    QList<Record> merged;
    merged.reserve(downloaded.size() + unsent.size());
    QSet<qint64> present;
    for (const Record &r : downloaded) {
        const Record *mine = unsent.value(r.id);
        // Example: team 7 not pushed and also downloaded appears once, as the local copy, at the
        // download's position.
        merged.append(mine != nullptr ? *mine : r);
        present.insert(r.id);
    }
    // Unsent local records absent from the download follow in local order, each id once.
    for (const Record &r : local)
        if (unsent.contains(r.id) && !present.contains(r.id)) {
            merged.append(r);
            present.insert(r.id);
        }
    return merged;
}

// The download's records, each with the members of the local record it takes over (same key)
// that this version does not read: a later version's fields or a hand edit are lost by no
// synchronisation, as by no write-back. Where the server's row holds a member of the same
// name, its value is the newer one; members only the server sends are not stored.
template <typename Record, typename KeyOf>
QList<Record> withLocalUnknownMembers(QList<Record> downloaded, const QList<Record> &local,
                                      KeyOf keyOf) {
    // decltype does not evaluate local.first(), so an empty local list is fine. The first local
    // record of each key that has unknown members supplies them.
    QHash<decltype(keyOf(local.first())), const UnknownMembers *> kept;
    for (const Record &r : local)
        if (!r.unknownMembers.isEmpty() && !kept.contains(keyOf(r)))
            kept.insert(keyOf(r), &r.unknownMembers);
    for (qsizetype i = 0; i < downloaded.size(); ++i) {
        // Read through a const view, so records that are skipped are not copied out of shared
        // data.
        const Record &theirs = std::as_const(downloaded)[i];
        const UnknownMembers *mine = kept.value(keyOf(theirs));
        // A record with nothing to keep and nothing to drop is left untouched.
        if (mine == nullptr && theirs.unknownMembers.isEmpty()) continue;
        downloaded[i].unknownMembers =
            mine != nullptr ? mine->updatedFrom(theirs.unknownMembers) : UnknownMembers();
    }
    return downloaded;
}

// Every list of the download whose records take the place of local ones.
ServerDataState withLocalUnknownMembers(ServerDataState download, const AppState &local) {
    // Teams, players and games match by id alone. Substitutions match by game and id, and
    // statistics lines by game and player.
    const auto id = [](const auto &r) { return r.id; };
    download.teams = withLocalUnknownMembers(download.teams, local.teams, id);
    download.players = withLocalUnknownMembers(download.players, local.players, id);
    download.games = withLocalUnknownMembers(download.games, local.games, id);
    download.substitutions =
        withLocalUnknownMembers(download.substitutions, local.substitutions,
                                [](const Substitution &s) { return std::pair(s.gameId, s.id); });
    download.stats =
        withLocalUnknownMembers(download.stats, local.cachedStats, [](const PlayerGameStats &l) {
            return std::pair(l.gameId, l.playerId);
        });
    return download;
}

// Starts from the local maps; each downloaded game replaces its whole entry, except games in skip,
// which keep the local entry.
GameMap<PeriodMap> toPeriodMaps(const QMap<qint64, QMap<qint64, qint64>> &maps,
                                const GameMap<PeriodMap> &base, const QSet<qint64> &skip) {
    GameMap<PeriodMap> out = base;
    for (auto it = maps.cbegin(); it != maps.cend(); ++it) {
        if (skip.contains(it.key())) continue;
        PeriodMap periods;
        for (auto p = it->cbegin(); p != it->cend(); ++p) periods.insert(p.key(), p.value());
        out.insert(it.key(), periods);
    }
    return out;
}

OrderedMap<qint64, QString>
withExistingFiles(const OrderedMap<qint64, QString> &paths,
                  const std::function<bool(const QString &)> &fileExists) {
    // Keeps entry order; an empty path or a missing file drops the entry.
    OrderedMap<qint64, QString> kept;
    for (const auto &entry : paths)
        if (!entry.value.isEmpty() && fileExists(entry.value)) kept.insert(entry.key, entry.value);
    return kept;
}

} // namespace

// ---- Owners of queued work ----

std::optional<QString> queueEntryOwner(const Json &entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto it = entry.find(kOwnerKey);
    if (it == entry.end() || !it->is_string()) return std::nullopt;
    QString owner = fromStd(it->get<std::string>());
    if (owner.isEmpty()) return std::nullopt;
    return owner;
}

bool ownedByAnotherAccount(const Json &entry, const std::optional<QString> &accountEmail) {
    const std::optional<QString> owner = queueEntryOwner(entry);
    // An unstamped entry is never another's. A stamped one counts as another's when the state has
    // no e-mail at all.
    return owner && owner != accountEmail;
}

QList<Json> stampPendingOwner(const QList<Json> &queue, const std::optional<QString> &owner) {
    // An empty queue or no owner returns the queue unchanged.
    if (queue.isEmpty() || !owner || owner->isEmpty()) return queue;
    QList<Json> stamped;
    stamped.reserve(queue.size());
    for (const Json &entry : queue) {
        // Non-object entries and those already holding the key pass through as they are.
        if (!entry.is_object() || entry.contains(kOwnerKey)) {
            stamped.append(entry);
            continue;
        }
        Json copy = entry;
        copy[kOwnerKey] = toStd(*owner);
        stamped.append(std::move(copy));
    }
    return stamped;
}

std::optional<qint64> pendingPushGameId(const Json &entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto it = entry.find("id");
    if (it == entry.end()) return std::nullopt;
    return tolerantInt(*it);
}

QList<Json> applyQueuePass(const QList<Json> &current, const QList<Json> &passList,
                           const QList<QueuePassOutcome> &outcomes) {
    QList<Json> next;
    next.reserve(current.size());
    qsizetype from = 0; // pass entries before this one are matched or gone
    for (const Json &entry : current) {
        qsizetype match = -1;
        // Searches only after the last match, so each pass entry is used once and in order.
        // Example: pass [A, B] against current [A, X, B] matches A to 0 and B to 1, and X stays.
        for (qsizetype k = from; k < passList.size(); ++k)
            if (passList[k] == entry) {
                match = k;
                break;
            }
        if (match < 0) {
            next.append(entry);
            continue;
        }
        from = match + 1;
        // QList::value gives a default outcome, which keeps, when outcomes is shorter than the
        // pass list.
        const QueuePassOutcome &outcome = outcomes.value(match);
        // A remove outcome appends nothing, which drops the entry.
        if (outcome.kind == QueuePassOutcome::keep)
            next.append(entry);
        else if (outcome.kind == QueuePassOutcome::replace)
            next.append(outcome.replacement);
    }
    return next;
}

// ---- Signing in and out ----

namespace {

AppState freshKeepingPreferences(const AppState &previous) {
    AppState s;
    s.localeCode = previous.localeCode;
    s.themePreset = previous.themePreset;
    s.scoutHapticsEnabled = previous.scoutHapticsEnabled;
    // Set to the current version so migrateToCurrentSchema leaves this state alone.
    s.dataSchemaVersion = kCurrentDataSchemaVersion;
    return s;
}

} // namespace

AppState stateForNewAccount(const AppState &previous, const QString &normalizedEmail) {
    AppState s = freshKeepingPreferences(previous);
    s.loggedIn = true;
    s.accountEmail = normalizedEmail;
    // Stamped with the previous account's e-mail; without one, the queues are copied unchanged.
    s.pendingSaves = stampPendingOwner(previous.pendingSaves, previous.accountEmail);
    s.pendingGamePushes = stampPendingOwner(previous.pendingGamePushes, previous.accountEmail);
    return s;
}

AppState stateAfterLogout(const AppState &previous) {
    AppState s = freshKeepingPreferences(previous);
    s.loggedIn = false;
    s.pendingSaves = previous.pendingSaves;
    s.pendingGamePushes = previous.pendingGamePushes;
    // Without queued work the e-mail is dropped with everything else.
    if (!s.pendingSaves.isEmpty() || !s.pendingGamePushes.isEmpty())
        s.accountEmail = previous.accountEmail;
    return s;
}

// ---- The merge of a download ----

QSet<qint64> pendingGameIds(const AppState &state) {
    QSet<qint64> ids;
    for (const Json &entry : state.pendingSaves)
        if (const auto id = pendingEntryGameId(entry)) ids.insert(*id);
    for (const Json &entry : state.pendingGamePushes)
        if (const auto id = pendingPushGameId(entry)) ids.insert(*id);
    return ids;
}

AppState mergeServerData(const AppState &local, const ServerDataState &download,
                         const PushedRecords &pushed, bool showProgress,
                         const std::function<bool(const QString &)> &fileExists) {
    const AppState &S = local;
    // Wherever a record of the download replaces a local one below, it carries the local
    // one's unknown members from here.
    const ServerDataState D = withLocalUnknownMembers(download, local);
    AppState m = S;

    // Local unfinished games win over the server's copies, whatever the server says about them.
    QList<Game> unfinished;
    QSet<qint64> unfinishedIds;
    for (const Game &g : S.games)
        if (!g.isFinished()) {
            unfinished.append(g);
            unfinishedIds.insert(g.id);
        }
    const QSet<qint64> pending = pendingGameIds(S);
    QSet<qint64> downloadedIds;
    for (const Game &g : D.games) downloadedIds.insert(g.id);

    // Order: downloaded games not unfinished locally, then local unfinished ones, then finished
    // local games that the server lacks but a queue still holds.
    QList<Game> games;
    QSet<qint64> finishedOnServer;
    for (const Game &g : D.games) {
        // Example: local unfinished game 12 that the server has as finished keeps its local copy
        // and, not being in finishedOnServer, its local substitutions.
        if (unfinishedIds.contains(g.id)) continue;
        games.append(g);
        if (g.isFinished()) finishedOnServer.insert(g.id);
    }
    games.append(unfinished);
    // A finished local game that is neither downloaded nor queued is dropped.
    for (const Game &g : S.games)
        if (g.isFinished() && !downloadedIds.contains(g.id) && pending.contains(g.id))
            games.append(g);
    m.games = games;

    // A game finished on the server takes the server's substitutions; every other game keeps the
    // local ones.
    QList<Substitution> subs;
    for (const Substitution &s : S.substitutions)
        if (!finishedOnServer.contains(s.gameId)) subs.append(s);
    for (const Substitution &s : D.substitutions)
        if (finishedOnServer.contains(s.gameId)) subs.append(s);
    m.substitutions = subs;

    // Local starters stay, and downloaded ones overwrite them except for local unfinished games.
    GameMap<QList<qint64>> starters = S.gameStarters;
    for (auto it = D.gameStarters.cbegin(); it != D.gameStarters.cend(); ++it)
        if (!unfinishedIds.contains(it.key())) starters.insert(it.key(), it.value());
    m.gameStarters = starters;
    m.gameQuarterDurations =
        toPeriodMaps(D.quarterDurations, S.gameQuarterDurations, unfinishedIds);

    // Downloaded lines come first, then local lines whose statsCacheKey the download lacks.
    QList<PlayerGameStats> cached = D.stats;
    QSet<QString> downloadedKeys;
    for (const PlayerGameStats &line : D.stats) downloadedKeys.insert(statsCacheKey(line));
    for (const PlayerGameStats &line : S.cachedStats)
        if (!downloadedKeys.contains(statsCacheKey(line))) cached.append(line);
    m.cachedStats = cached;

    m.teams = mergeRecords(D.teams, S.teams, pushed.teams);
    m.players = mergeRecords(D.players, S.players, pushed.players);

    // Checked on the merged list, which can also hold unfinished games that only the server sent.
    bool hasUnfinished = false;
    for (const Game &g : m.games)
        if (!g.isFinished()) hasUnfinished = true;

    if (!hasUnfinished) {
        std::optional<qint64> team;
        const auto isTeam = [&](qint64 id) {
            for (const Team &t : m.teams)
                if (t.id == id) return true;
            return false;
        };
        // Team choice: the selected team if it survived the merge, else the first merged team that
        // is a favourite, else the first team. With no teams, the selection becomes empty.
        if (S.selectedTeamId && isTeam(*S.selectedTeamId)) {
            team = S.selectedTeamId;
        } else if (!m.teams.isEmpty()) {
            for (const Team &t : m.teams)
                if (S.favoriteTeamIds.contains(t.id)) {
                    team = t.id;
                    break;
                }
            if (!team) team = m.teams.first().id;
        }
        m.events = {};
        m.opponentPlayers = {};
        m.opponentEvents = {};
        m.gameOpponentStatsEnabled = {};
        m.gameOpponentStartersDefined = {};
        m.opponentManualQuarterScores = {};
        m.gameCurrentPeriod = {};
        m.selectedTeamId = team;
        m.selectedGameId.reset();
        m.selectedPlayerId.reset();
        m.currentPeriod = 1;
        m.ourScore = 0;
        m.opponentScore = 0;
    }

    // Only the local pictures are kept, filtered by whether their files still exist.
    m.teamLogos = withExistingFiles(S.teamLogos, fileExists);
    m.playerAvatars = withExistingFiles(S.playerAvatars, fileExists);
    m.dataSchemaVersion = kCurrentDataSchemaVersion;
    m.loggedIn = true;
    m.syncFailed = false;
    // Without showProgress, syncStatus stays as the local state had it.
    if (showProgress) m.syncStatus = SyncStatus{SyncPhase::done, 1.0, std::nullopt};
    return m;
}

} // namespace tessaly
