#pragma once

#include "core/app_state/app_state.h"
#include "core/app_state/finish_game.h"
#include "core/app_state/sync_merge.h"
#include "core/app_state/local_store.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace tessaly {

class AuthService;
class RealtimeSync;
class ServerDataService;

// Owner of the one AppState. Every change of data is one of its operations: build the new
// state, publish it (stateChanged) and request the debounced save. The operations of each
// area live in their own source files (app_state_notifier_<area>.cpp) and use the
// protected frame below.
//
// Saving: a request (re)starts a one-second debounce unless the first unwritten request is
// three seconds old, in which case the state is written at once. Writes run one after
// another on a private worker thread, each encoding the snapshot taken when it was queued,
// so the UI thread never waits on the disk. Nothing is written before the first load of
// the data file has ended; requests made earlier run once it has.
class AppStateNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr auto kDataFileName = "quorvel_data.json";

    struct SaveTiming {
        std::chrono::milliseconds debounce{1000};
        std::chrono::milliseconds cap{3000};
        // Monotonic milliseconds; the cap is measured with it.
        std::function<qint64()> clockMs;
    };

    // The data file in the application support folder.
    static LocalStore defaultStore();

    explicit AppStateNotifier(LocalStore store, QObject *parent = nullptr);
    AppStateNotifier(LocalStore store, SaveTiming timing, QObject *parent = nullptr);
    // Writes a pending save and waits for the queued writes.
    ~AppStateNotifier() override;

    // The server services the operations call; all null until attached (tests of the
    // frame alone run without them).
    struct Services {
        AuthService *auth = nullptr;
        ServerDataService *serverData = nullptr;
        RealtimeSync *realtime = nullptr;
    };
    void attachServices(Services services) { _services = services; }
    const Services &services() const { return _services; }

    // Hooks the application lifecycle and starts loading the data file in the background;
    // does something only the first time. Until the load ends the state is the empty state.
    const AppState &build();

    const AppState &state() const { return _state; }
    const LocalStore &store() const { return _store; }

    bool isLoaded() const { return _loadEnded; }
    // Completes once the first load has ended, whatever its outcome.
    QCoro::Task<> whenLoaded();

    // Installs a new state, tells the watchers and requests the debounced save.
    void publish(AppState next);

    // A debounced save is waiting (its timer runs, or the load has not ended yet).
    bool isSavePending() const;

    // For quitting: writes a pending save at once and blocks until every queued write is
    // on disk. Connected to QCoreApplication::aboutToQuit by build().
    void flushAndDrain();

    // Finishing games, synchronisation and the session
public:
    // Ends the scouting of the active game: builds one statistics line per player from its
    // events and sends the game with them in one request; without a connection the request
    // waits in pendingSaves and the game is finished here. A missing game, a game without
    // events, a refusal and an expired session come back in the result; any other failure
    // is raised unchanged.
    QCoro::Task<FinishResult> saveCurrentGameToServer();

    // Runs loadFromServer as a task of its own and returns at once; a failure that escapes it
    // marks syncFailed (and, with progress, shows the error status for two seconds).
    void syncInBackground(bool showProgress = false);
    // One synchronisation: the current account's queued games, every local team and player,
    // then the download merged with the local unfinished work. Returns at once while another
    // runs or without a session token. It works for the account (e-mail and token) it started
    // with: once that changes it sends nothing more and merges nothing.
    QCoro::Task<> loadFromServer(bool showProgress);
    // One pass over the queue; the number of entries sent. Another account's entries are
    // never sent, changed or dropped.
    QCoro::Task<int> syncPendingSaves();
    QCoro::Task<int> syncPendingGamePushes();
    bool isSyncing() const { return _runningSync.has_value(); }

    // Binds the state to the account that has just signed in (the same account keeps its
    // state; another starts afresh with the preferences and the owner-stamped queues).
    void onLoggedIn(const QString &email);
    // Sends the pending saves, forgets the session and keeps only the preferences and the
    // queues. Never fails.
    QCoro::Task<> logout();

protected:
    QCoro::Task<> _ensureOpponentTeamSnapshot(Game game);
    QCoro::Task<FinishResult> _saveGameOffline(FinishPlan plan, Game game);
    QCoro::Task<FinishResult> _finalizeGameLocally(Game game, qint64 ourScore, qint64 opponentScore);
    QCoro::Task<FinishResult> _finalizeScoutlessGame(Game game, qint64 opponentPoints);
    // Queues a game to be sent without statistics (once per game id) and writes the file at
    // once; false only when that write failed.
    QCoro::Task<bool> _enqueueGamePush(Game game);
    // Publishes the cache with these lines; requests no save.
    void _mergeStatsIntoCache(const QList<PlayerGameStats> &lines);

private:
    // The account a synchronisation or queue pass works for.
    struct SessionTicket {
        quint64 generation = 0;
        std::optional<QString> email;
        std::optional<QString> token;
    };
    QCoro::Task<SessionTicket> _currentSession();
    // Whether the state still belongs to the ticket's account under the same token.
    QCoro::Task<bool> _stillSession(SessionTicket ticket);
    bool _sameAccount(const SessionTicket &ticket) const;
    // Ends what runs for the previous account: its synchronisation no longer holds the flag.
    void _accountChanged();
    std::optional<qint64> _activeGameToFinish();
    QCoro::Task<> _runSync(bool showProgress);
    QCoro::Task<QSet<qint64>> _pushLocalTeams(SessionTicket ticket);
    QCoro::Task<QSet<qint64>> _pushLocalPlayers(SessionTicket ticket);
    void _publishSyncStatus(SyncPhase phase, double progress, std::optional<QString> message = std::nullopt);

    quint64 _sessionGeneration = 0;
    quint64 _syncRuns = 0;
    std::optional<quint64> _runningSync;
    // Completes when the running pass over that queue ends; one pass per queue at a time.
    std::optional<QFuture<void>> _savesPassEnd;
    std::optional<QFuture<void>> _pushesPassEnd;

signals:
    void stateChanged(const tessaly::AppState &state);
    void loaded();

protected:
    // Installs and announces a state without requesting a save.
    void setState(AppState next);

    // Requests a debounced save; returns at once.
    void _save();
    // Queues a write of the current state now; true once it is on disk, false when the
    // write failed (logged). Before the first load has ended it waits for it.
    QCoro::Task<bool> _saveNow();
    // Queues one write of the given snapshot behind the earlier ones.
    QFuture<bool> _enqueueWrite(AppState snapshot);

    // Removes these games and everything that belongs to them, and publishes the result
    // without requesting a save.
    void _removeGamesAndRelatedData(const QSet<qint64> &gameIds);
    // Keeps at most `keep` unfinished games (the newest by date); publishes, no save.
    void _pruneIncompleteGamesKeepingMax(int keep);

private:
    QCoro::Task<> _loadIfNeeded();
    void _finishLoad(std::optional<AppState> loadedState);
    void _installLifecycleFlusher();
    void _onApplicationStateChanged(Qt::ApplicationState appState);
    void _onSaveTimer();
    QFuture<bool> _writeCurrentNow();

    LocalStore _store;
    Services _services;
    SaveTiming _timing;
    AppState _state;

    bool _loadStarted = false;
    bool _loadEnded = false;
    bool _saveRequestedBeforeLoad = false;
    bool _flushRequestedBeforeLoad = false;
    bool _lifecycleFlusherInstalled = false;

    QTimer _saveTimer;
    std::optional<qint64> _firstPendingSaveAt;
    // One thread: the load and then every write, strictly in the order queued.
    QThreadPool _worker;
};

} // namespace tessaly
