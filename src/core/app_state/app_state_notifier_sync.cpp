/*
 * Synchronises the local state with the server for the signed-in account. runSync wraps
 * loadFromServer, which flushes the queued saves and game pushes, pushes every team and player,
 * fetches the server's data and merges it into the state. After each await the code checks that
 * the notifier still exists and that the session ticket still matches; otherwise the run is
 * abandoned and nothing of it reaches the new state. m_runningSync lets only one synchronisation
 * run at a time, and PassGuard with waitForPass lets only one pass over each queue run at a time.
 */
#include "core/app_state/app_state_notifier.h"

#include "core/auth/auth_service.h"
#include "core/net/errors.h"
#include "core/server/realtime_sync.h"
#include "core/server/server_data_service.h"
#include "core/utils/fire_and_forget.h"
#include "domain/record_reading.h"

#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <memory>

namespace tessaly {
namespace {

using namespace std::chrono_literals;

// How long the done or error status stays visible before returning to idle.
constexpr auto kDoneShownFor = 2s;

// An empty path counts as missing without asking the file system; the merge uses this check for
// files that records point to.
bool fileExistsAt(const QString &path) { return !path.isEmpty() && QFileInfo::exists(path); }

// A queued save read back as the request it stands for; none when it cannot be read.
struct QueuedSave {
    // game and stats are sent as stored; lines are the stats read as records, for the local cache.
    Json game;
    Json stats;
    std::optional<Json> starters;
    std::optional<Json> substitutions;
    std::optional<Json> quarterDurations;
    QList<PlayerGameStats> lines;
};

// Needs an object with an object "game" that has a numeric "id" and an array "stats" of readable
// objects. A present but malformed starters (integers only), substitutions (objects only) or
// quarterDurations (object) voids the whole entry.
std::optional<QueuedSave> readQueuedSave(const Json &entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto game = entry.find("game");
    const auto stats = entry.find("stats");
    if (game == entry.end() || !game->is_object() || stats == entry.end() || !stats->is_array())
        return std::nullopt;
    const auto id = game->find("id");
    if (id == game->end() || !id->is_number()) return std::nullopt;
    QueuedSave save;
    save.game = *game;
    save.stats = *stats;
    const qint64 gameId = *tolerantInt(*id);
    try {
        for (const Json &map : *stats) {
            if (!map.is_object()) return std::nullopt;
            // The members a later version wrote into the queued line stay with it in the cache.
            PlayerGameStats line = record_reading::readPlayerGameStats(
                JsonRef(map), nullptr, record_reading::Unknown::kept);
            // Each line takes the game's id, whatever id it carried itself.
            line.gameId = gameId;
            save.lines.append(line);
        }
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (const auto it = entry.find("starters"); it != entry.end()) {
        if (!it->is_array()) return std::nullopt;
        for (const Json &v : *it)
            if (!v.is_number_integer()) return std::nullopt;
        save.starters = *it;
    }
    if (const auto it = entry.find("substitutions"); it != entry.end()) {
        if (!it->is_array()) return std::nullopt;
        for (const Json &v : *it)
            if (!v.is_object()) return std::nullopt;
        save.substitutions = *it;
    }
    if (const auto it = entry.find("quarterDurations"); it != entry.end()) {
        if (!it->is_object()) return std::nullopt;
        save.quarterDurations = *it;
    }
    return save;
}

// Returns a copy with attempts raised by one and lastError set. A missing or unreadable count
// counts as 0, so the first refusal gives 1 and a stored 2 gives 3.
Json withRefusal(const Json &entry, const QString &error) {
    Json copy = entry;
    qint64 attempts = 0;
    if (const auto it = entry.find("attempts"); it != entry.end())
        attempts = tolerantInt(*it).value_or(0);
    copy["attempts"] = attempts + 1;
    copy["lastError"] = toStd(error);
    return copy;
}

// Marks one pass over a queue as running until it is dropped.
class PassGuard {
public:
    // Starts a promise and puts its unfinished future into the slot, so waitForPass sees a pass
    // running.
    PassGuard(QObject *owner, std::optional<QFuture<void>> *slot) : m_owner(owner), m_slot(slot) {
        m_promise.start();
        *m_slot = m_promise.future();
    }
    // Finishing the promise wakes the waiters. The slot is cleared only when the future in it is
    // finished.
    ~PassGuard() {
        m_promise.finish();
        // The slot lives in the owner; a later pass may have taken it meanwhile.
        if (m_owner && m_slot->has_value() && (*m_slot)->isFinished()) m_slot->reset();
    }
    PassGuard(const PassGuard &) = delete;
    PassGuard &operator=(const PassGuard &) = delete;

private:
    // The slot is a raw pointer into the owner; the QPointer keeps the destructor from touching it
    // once the owner is gone.
    QPointer<QObject> m_owner;
    std::optional<QFuture<void>> *m_slot;
    QPromise<void> m_promise;
};

// Thrown inside a synchronisation whose account is no longer the state's.
struct Abandoned {};

// Waits until no pass over that queue runs.
QCoro::Task<> waitForPass(QPointer<AppStateNotifier> owner, std::optional<QFuture<void>> *slot) {
    // Loops because, after one pass ends, another waiter may already have started its own pass.
    while (owner && slot->has_value() && !(*slot)->isFinished()) {
        QFuture<void> running = **slot;
        co_await running;
    }
}

} // namespace

// ---- Starting ----

void AppStateNotifier::syncInBackground(bool showProgress) {
    fireAndForget(runSync(showProgress), QStringLiteral("sincronizar"));
}

// loadFromServer handles its known failures itself; an exception that still escapes marks the sync
// as failed. The error status is shown only when progress was on and a phase was under way, for
// example fetchingData, and then returns to idle after kDoneShownFor.
QCoro::Task<> AppStateNotifier::runSync(bool showProgress) {
    QPointer<AppStateNotifier> self(this);
    bool failed = false;
    try {
        QCoro::Task<> sync = loadFromServer(showProgress);
        co_await sync;
    } catch (const std::exception &) {
        failed = true;
    }
    if (!failed || !self) co_return;
    AppState s = m_state;
    s.syncFailed = true;
    const SyncPhase phase = s.syncStatus.phase;
    const bool showError = showProgress && phase != SyncPhase::idle && phase != SyncPhase::done &&
                           phase != SyncPhase::error;
    if (showError) s.syncStatus = SyncStatus{SyncPhase::error, 0.0, std::nullopt};
    setState(std::move(s));
    if (!showError) co_return;
    QCoro::Task<> showing = QCoro::sleepFor(kDoneShownFor);
    co_await showing;
    if (self) publishSyncStatus(SyncPhase::idle, 0.0);
}

void AppStateNotifier::publishSyncStatus(SyncPhase phase, double progress,
                                         std::optional<QString> message) {
    AppState s = m_state;
    s.syncStatus = SyncStatus{phase, progress, std::move(message)};
    setState(std::move(s));
}

// ---- One synchronisation ----

QCoro::Task<> AppStateNotifier::loadFromServer(bool showProgress) {
    QPointer<AppStateNotifier> self(this);
    QCoro::Task<> loading = whenLoaded();
    co_await loading;
    // Returns at once when another synchronisation already holds the flag.
    if (!self || m_runningSync) co_return;
    // Each run has its own number, so release clears the flag only while this run still holds it.
    const quint64 run = ++m_syncRuns;
    m_runningSync = run;
    // Ours until it ends, unless an account change handed the flag on already.
    const auto release = [this, self, run] {
        if (self && m_runningSync == run) m_runningSync.reset();
    };

    QCoro::Task<SessionTicket> reading = currentSession();
    const SessionTicket ticket = co_await reading;
    if (!self) co_return;
    // No token, an empty token or an account change ends the run quietly, with no error status.
    if (!ticket.token || ticket.token->isEmpty() || !sameAccount(ticket)) {
        release();
        co_return;
    }

    enum class Failure { none, abandoned, unauthenticated, other } failure = Failure::none;
    try {
        QCoro::Task<PushedRecords> pushing = pushLocalChanges(ticket, showProgress);
        const PushedRecords pushed = co_await pushing;
        if (!self) co_return;

        // The token is read again, so a login of another account before the fetch abandons the
        // run.
        QCoro::Task<bool> checking = stillSession(ticket);
        if (!co_await checking) throw Abandoned{};
        if (!self) co_return;
        if (showProgress) publishSyncStatus(SyncPhase::fetchingData, 0.55, sync_text::fetching);
        QCoro::Task<ServerDataState> fetching = m_services.serverData->fetch();
        const ServerDataState download = co_await fetching;
        if (!self) co_return;

        // The download is the account's that the synchronisation started for only if the
        // state still belongs to it.
        if (!sameAccount(ticket)) throw Abandoned{};
        if (showProgress) publishSyncStatus(SyncPhase::fetchingData, 0.8, sync_text::merging);
        QCoro::Task<AppState> merging = mergeDownload(download, pushed, showProgress);
        AppState merged = co_await merging;
        if (!self) co_return;
        if (!sameAccount(ticket)) throw Abandoned{};
        publish(std::move(merged));

        if (showProgress) {
            QCoro::Task<> showing = QCoro::sleepFor(kDoneShownFor);
            co_await showing;
            if (!self) co_return;
            // Only the run still holding the flag resets the status; after an account change the
            // status may belong to a newer run.
            if (m_runningSync == run) publishSyncStatus(SyncPhase::idle, 0.0);
        }
    } catch (const Abandoned &) {
        failure = Failure::abandoned;
    } catch (const UnauthenticatedException &) {
        failure = Failure::unauthenticated;
    } catch (const std::exception &) {
        failure = Failure::other;
    }
    if (!self) co_return;
    // A failure met after the account changed is the previous account's: nothing of it
    // reaches the new state.
    if (failure != Failure::none && !sameAccount(ticket)) failure = Failure::abandoned;

    // The user is marked logged out and the auth session is cleared, then the state is saved.
    if (failure == Failure::unauthenticated) {
        AppState s = m_state;
        s.syncStatus = SyncStatus::idle();
        s.loggedIn = false;
        setState(std::move(s));
        release();
        // Queues, data and the account's e-mail stay for the next login of the same account.
        if (m_services.auth != nullptr) {
            QCoro::Task<> clearing = m_services.auth->clearSession();
            co_await clearing;
            if (!self) co_return;
        }
        _save();
        co_return;
    }
    // Other failures mark the sync as failed and return the status to idle.
    if (failure == Failure::other) {
        AppState s = m_state;
        s.syncStatus = SyncStatus::idle();
        s.syncFailed = true;
        setState(std::move(s));
    }
    release();
}

QCoro::Task<PushedRecords> AppStateNotifier::pushLocalChanges(SessionTicket ticket,
                                                              bool showProgress) {
    QPointer<AppStateNotifier> self(this);
    PushedRecords pushed;
    if (showProgress) publishSyncStatus(SyncPhase::pendingSaves, 0.05, sync_text::pendingSaves);
    if (!m_state.pendingSaves.isEmpty()) {
        QCoro::Task<int> saves = syncPendingSaves();
        co_await saves;
        if (!self) co_return pushed;
    }
    // Game pushes are skipped once the account has changed, and the check below then abandons the
    // run.
    if (!m_state.pendingGamePushes.isEmpty() && sameAccount(ticket)) {
        QCoro::Task<int> pushes = syncPendingGamePushes();
        co_await pushes;
        if (!self) co_return pushed;
    }

    if (!sameAccount(ticket)) throw Abandoned{};
    if (showProgress) publishSyncStatus(SyncPhase::syncingTeams, 0.25, sync_text::teams);
    QCoro::Task<QSet<qint64>> teams = _pushLocalTeams(ticket);
    pushed.teams = co_await teams;
    if (!self) co_return pushed;

    if (!sameAccount(ticket)) throw Abandoned{};
    if (showProgress) publishSyncStatus(SyncPhase::syncingPlayers, 0.4, sync_text::players);
    QCoro::Task<QSet<qint64>> players = _pushLocalPlayers(ticket);
    pushed.players = co_await players;
    co_return pushed;
}

// Merges on a worker thread from a copy of the state. If the state changed meanwhile, that result
// is dropped and the merge retried, up to kMergeRoundsOffThread times; the last merge runs here on
// the current state, so nothing can change it midway.
QCoro::Task<AppState> AppStateNotifier::mergeDownload(ServerDataState download,
                                                      PushedRecords pushed, bool showProgress) {
    QPointer<AppStateNotifier> self(this);
    for (int round = 0; round < kMergeRoundsOffThread; ++round) {
        const quint64 version = m_stateVersion;
        QFuture<AppState> merging =
            QtConcurrent::run([local = m_state, download, pushed, showProgress] {
                return mergeServerData(local, download, pushed, showProgress, fileExistsAt);
            });
        AppState merged = co_await merging;
        // The empty state is never published, since the caller also returns when the notifier is
        // gone.
        if (!self) co_return AppState();
        // Merged from the state as it still is: nothing done meanwhile is lost.
        if (m_stateVersion == version) co_return merged;
    }
    co_return mergeServerData(m_state, download, pushed, showProgress, fileExistsAt);
}

// Pushes a snapshot of the teams one by one, checking the session before each and stopping at the
// first mismatch. Only accepted ids are returned; failed ones are left out.
QCoro::Task<QSet<qint64>> AppStateNotifier::_pushLocalTeams(SessionTicket ticket) {
    QPointer<AppStateNotifier> self(this);
    QSet<qint64> sent;
    const QList<Team> teams = m_state.teams;
    for (const Team &team : teams) {
        QCoro::Task<bool> checking = stillSession(ticket);
        if (!co_await checking || !self) break;
        try {
            QCoro::Task<> pushing = m_services.realtime->pushTeam(team);
            co_await pushing;
            sent.insert(team.id);
        } catch (const std::exception &) {
            // Kept locally by the merge and sent again next time.
        }
        if (!self) break;
    }
    co_return sent;
}

// Same as for teams: a session check before each push, failures left out of the returned ids.
QCoro::Task<QSet<qint64>> AppStateNotifier::_pushLocalPlayers(SessionTicket ticket) {
    QPointer<AppStateNotifier> self(this);
    QSet<qint64> sent;
    const QList<Player> players = m_state.players;
    for (const Player &player : players) {
        QCoro::Task<bool> checking = stillSession(ticket);
        if (!co_await checking || !self) break;
        try {
            QCoro::Task<> pushing = m_services.realtime->pushPlayer(player);
            co_await pushing;
            sent.insert(player.id);
        } catch (const std::exception &) {}
        if (!self) break;
    }
    co_return sent;
}

// ---- The queues ----

QCoro::Task<int> AppStateNotifier::syncPendingSaves() {
    // Runs one pass at a time. It sends a snapshot of the queue in order, skipping other accounts'
    // entries, and stops at an unreadable entry, a send error or a lost session. Accepted entries
    // are removed; refused ones are replaced by a copy carrying the attempt count and error.
    QPointer<AppStateNotifier> self(this);
    if (m_state.pendingSaves.isEmpty()) co_return 0;
    QCoro::Task<> waiting = waitForPass(self, &m_savesPassEnd);
    co_await waiting;
    if (!self || m_state.pendingSaves.isEmpty()) co_return 0;
    PassGuard guard(self, &m_savesPassEnd);

    QCoro::Task<SessionTicket> reading = currentSession();
    const SessionTicket ticket = co_await reading;
    if (!self) co_return 0;
    const QList<Json> passList = m_state.pendingSaves;
    QList<QueuePassOutcome> outcomes(passList.size());
    int sent = 0;
    for (qsizetype i = 0; i < passList.size(); ++i) {
        const Json &entry = passList[i];
        if (ownedByAnotherAccount(entry, ticket.email)) continue;
        QCoro::Task<bool> checking = stillSession(ticket);
        if (!co_await checking || !self) break;
        const std::optional<QueuedSave> save = readQueuedSave(entry);
        if (!save) break; // stays at its place and ends the pass
        SaveGameResult answer;
        try {
            QCoro::Task<SaveGameResult> sending =
                m_services.realtime->saveGameWithStats(save->game, save->stats, save->starters,
                                                       save->substitutions, save->quarterDurations);
            answer = co_await sending;
        } catch (const std::exception &) {
            break;
        }
        if (!self) co_return sent;
        if (answer.ok) {
            ++sent;
            outcomes[i].kind = QueuePassOutcome::remove;
            // The lines are the account's that sent them; another account's state never
            // receives them.
            if (sameAccount(ticket)) _mergeStatsIntoCache(save->lines);
        } else {
            outcomes[i] =
                QueuePassOutcome{QueuePassOutcome::replace, withRefusal(entry, answer.error)};
        }
    }
    // When no entry was accepted, the queue is left as it is and nothing is saved.
    if (!self || sent == 0) co_return sent;
    AppState s = m_state;
    // Outcomes index the snapshot; they are applied together with the current queue, which may
    // have grown during the awaits.
    s.pendingSaves = applyQueuePass(m_state.pendingSaves, passList, outcomes);
    setState(std::move(s));
    // Saved at once, so sent entries are not sent again after a restart.
    QCoro::Task<SaveOutcome> saving = _saveNow();
    co_await saving;
    co_return sent;
}

// Like the saves pass, except that an entry that cannot be read as a game is removed rather than
// ending the pass, and a failed push ends the pass without recording anything for that entry.
QCoro::Task<int> AppStateNotifier::syncPendingGamePushes() {
    QPointer<AppStateNotifier> self(this);
    if (m_state.pendingGamePushes.isEmpty()) co_return 0;
    QCoro::Task<> waiting = waitForPass(self, &m_pushesPassEnd);
    co_await waiting;
    if (!self || m_state.pendingGamePushes.isEmpty()) co_return 0;
    PassGuard guard(self, &m_pushesPassEnd);

    QCoro::Task<SessionTicket> reading = currentSession();
    const SessionTicket ticket = co_await reading;
    if (!self) co_return 0;
    const QList<Json> passList = m_state.pendingGamePushes;
    QList<QueuePassOutcome> outcomes(passList.size());
    int sent = 0;
    bool dropped = false;
    for (qsizetype i = 0; i < passList.size(); ++i) {
        const Json &entry = passList[i];
        if (ownedByAnotherAccount(entry, ticket.email)) continue;
        std::optional<Game> game;
        try {
            game = Game::fromJson(entry);
        } catch (const std::exception &) {}
        if (!game) {
            outcomes[i].kind = QueuePassOutcome::remove;
            dropped = true;
            continue;
        }
        QCoro::Task<bool> checking = stillSession(ticket);
        if (!co_await checking || !self) break;
        try {
            QCoro::Task<> pushing = m_services.realtime->pushGame(*game);
            co_await pushing;
        } catch (const std::exception &) {
            break;
        }
        if (!self) co_return sent;
        ++sent;
        outcomes[i].kind = QueuePassOutcome::remove;
    }
    // The queue is written back when a game was sent or an unreadable entry was dropped.
    if (!self || (sent == 0 && !dropped)) co_return sent;
    AppState s = m_state;
    s.pendingGamePushes = applyQueuePass(m_state.pendingGamePushes, passList, outcomes);
    setState(std::move(s));
    QCoro::Task<SaveOutcome> saving = _saveNow();
    co_await saving;
    co_return sent;
}

} // namespace tessaly
