#pragma once

#include "core/app_state/app_state.h"
#include "core/app_state/finish_game.h"
#include "core/app_state/game_slice_memo.h"
#include "core/app_state/local_store.h"
#include "core/app_state/sync_merge.h"
#include "core/help/stats_glossary.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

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
// another on a private worker thread, which encodes the snapshot, so the UI thread never
// waits on the disk. While one write runs, the writes queued behind it merge into one of
// the newest snapshot: a slow disk never builds a backlog of outdated states. Nothing is
// written before the first load of the data file has ended; requests made earlier run once
// it has. A failed write leaves the state marked unsaved and is tried again with a growing
// pause; a failure that lasts is announced once, and so is the recovery. A write the disk
// refuses while the file at the path holds its very bytes (looked at on the worker) is no
// failure: the state is on disk.
class AppStateNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr auto kDataFileName = "quorvel_data.json";

    struct SaveTiming {
        std::chrono::milliseconds debounce{1000};
        std::chrono::milliseconds cap{3000};
        // The first pause before a failed write is tried again; each further failure doubles
        // it, up to retryMax.
        std::chrono::milliseconds retryFirst{2000};
        std::chrono::milliseconds retryMax{30000};
        // How long writes keep failing before the user is told.
        std::chrono::milliseconds failureNotice{10000};
        // Monotonic milliseconds; every delay of saving is measured with it. A clock that a
        // test moves by hand calls clockAdvanced() after each move.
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
    void attachServices(Services services) { m_services = services; }
    const Services &services() const { return m_services; }

    // Hooks the application lifecycle and starts loading the data file in the background;
    // does something only the first time. Until the load ends the state is the empty state.
    const AppState &build();

    const AppState &state() const { return m_state; }
    const LocalStore &store() const { return m_store; }
    // Runs file work in the data folder that grows with the data (the pictures of a deleted
    // account) on the worker that writes the data file, so the UI thread never does it; the
    // notifier waits for it when it goes, so it never outlives the folder's gate.
    QFuture<void> runFileWork(std::function<void()> work);

    bool isLoaded() const { return m_loadEnded; }
    // The data file is there but could not be read: nothing is written over it in this run
    // (the state starts empty and every save fails), so the coach can mend the folder and
    // start again.
    bool isDataFileUnreadable() const { return m_dataFileUnreadable; }
    // Completes once the first load has ended, whatever its outcome.
    QCoro::Task<> whenLoaded();

    // Installs a new state, tells the watchers and requests the debounced save.
    void publish(AppState next);

    // ---- Teams, players, games, events, opponents and preferences ----
    // Each operation installs one new state and requests the debounced save. Bad arguments,
    // or no active game for a recording operation, change nothing. The asynchronous ones
    // that talk to the server wait for their call (15 s at most), ignore its failure (the next
    // synchronisation sends everything again) and then apply their change to the state as it
    // is by then, so edits made meanwhile are kept. Without services nothing is sent.

    // Teams and players (app_state_notifier_teams.cpp). A new team becomes the selected one;
    // its id is returned.
    QCoro::Task<qint64> createTeam(QString name);
    // A blank name changes nothing; an unknown id throws NoSuchElementException.
    QCoro::Task<> updateTeam(qint64 id, QString name);
    // Takes the team's players and games (with all their data) with it.
    QCoro::Task<> deleteTeam(qint64 id);
    // A path that is none or blank removes the logo. The state changes first, then the team
    // is sent again.
    QCoro::Task<> setTeamLogo(qint64 teamId, std::optional<QString> path);
    void toggleFavoriteTeam(qint64 teamId);
    // Also clears the selected player and game.
    void selectTeam(std::optional<qint64> teamId);
    // A number the team already uses throws DuplicateJerseyNumberException. The player also
    // joins the opponent roster of games scouted against the team's name.
    QCoro::Task<> createPlayer(qint64 jerseyNumber, QString nickname,
                               std::optional<QString> position, qint64 teamId);
    // A blank nickname changes nothing; a number another player of teamId uses throws
    // DuplicateJerseyNumberException; an unknown id throws NoSuchElementException.
    QCoro::Task<> updatePlayer(qint64 id, std::optional<qint64> jerseyNumber, QString nickname,
                               std::optional<QString> position, qint64 teamId);
    QCoro::Task<> deletePlayer(qint64 id);
    QCoro::Task<> setPlayerAvatar(qint64 playerId, std::optional<QString> path);

    // Game set-up, selection and clock (app_state_notifier_games.cpp). A new game to scout
    // replaces every unfinished one and becomes the live game; nothing is sent.
    void createGame(std::optional<QString> competition, DateTime date,
                    std::optional<QString> location, QString opponent, qint64 teamId);
    // A finished walkover, written to the data file and sent at once; queued for the next
    // synchronisation whenever sending fails. Returns (ok, sentence to show); an expired
    // session throws UnauthenticatedException after the game was stored and queued.
    QCoro::Task<std::pair<bool, QString>>
    createWalkoverGame(QString competition, DateTime date, QString location, QString opponent,
                       qint64 woOpponentPlayers, qint64 woOurPlayers,
                       std::optional<qint64> walkoverScore, qint64 teamId);
    // Makes the game live: its saved period and its score rebuilt from what was recorded.
    void selectGame(qint64 gameId);
    void setPeriod(qint64 period);
    void setQuarterDuration(qint64 gameId, qint64 period, qint64 seconds);
    void setScoutTimerState(qint64 seconds);
    // While a scouting screen runs the period clock, every write of the data file carries the
    // clock's remaining seconds as the source gives them (none: the state's own value), so a
    // crash costs no more played time than the last save. One source at a time; `owner`
    // names it so that only its owner clears it.
    void setScoutTimerSource(const QObject *owner, std::function<std::optional<qint64>()> source);
    void clearScoutTimerSource(const QObject *owner);
    // For a quit, until it is taken back: the running clock is read once more and held at that
    // value, so that the quit's write and the scouting screen's own store of its clock as it
    // closes carry the same time; and a write of the state the file already holds is skipped,
    // so that the drains and stores that follow the quit's own write do not write it again.
    void prepareForQuit();
    void quitTakenBack();
    // A quit is under way and was not taken back: a close of the window now belongs to it.
    bool isQuitting() const { return m_quitting; }
    // The running clock's own save, every few seconds: the debounced save of the state as it
    // stands, the write reading the live clock from its source. It is no change of the coach's
    // work: isWorkOnDisk() does not wait for it.
    void requestClockSave();

    // Own team's events and substitutions in the active game (app_state_notifier_events.cpp).
    void addEvent(EventType type, qint64 playerId);
    // Adds or removes (the most recent) events of the current period to reach the count.
    void setEventCount(EventType type, qint64 count, qint64 playerId);
    void resetPlayer(qint64 playerId);
    void setGameStarters(qint64 gameId, QList<qint64> playerIds);
    void addSubstitution(qint64 playerInId, qint64 playerOutId);
    // Undoes the current period's last substitution; returns how many events went back to the
    // player who had gone out.
    int removeLastSubstitution();

    // The opponent's side (app_state_notifier_opponent.cpp). Switching opponent scouting on
    // fills an empty roster from the last game against the same opponent, or from the
    // user's own team of that name.
    void setGameOpponentStatsEnabled(qint64 gameId, bool enabled);
    // A number already used in the game throws DuplicateJerseyNumberException. When the
    // opponent is one of the user's teams without that number, the team gets the player too.
    QCoro::Task<> addOpponentPlayer(qint64 gameId, qint64 jerseyNumber,
                                    std::optional<QString> name);
    void setOpponentStarters(qint64 gameId, QList<qint64> opponentPlayerIds);
    void setOpponentEventCount(EventType type, qint64 count, qint64 opponentPlayerId);
    // The opponent's typed points of the current period, never below 0.
    void incrementOpponentScore(qint64 delta);
    void resetOpponentPlayer(qint64 opponentPlayerId);
    void substituteOpponentPlayer(qint64 incomingId, qint64 outgoingId);

    // Preferences (app_state_notifier_preferences.cpp); stored as given.
    void setStatPreferences(QStringList playerStats, QStringList quarterStats);
    // Metrics in the order chosen; a repeated key is kept once.
    void setReportTeamMetrics(const QList<StatKey> &metrics);
    void setReportPlayerMetrics(const QList<StatKey> &metrics);
    // None keeps the stored code.
    void setLocaleCode(std::optional<QString> code);
    void setThemePreset(QString presetName);
    void setScoutHapticsEnabled(bool enabled);

protected:
    // The game the recording operations and the finishing work on: the selected game (not
    // tested further), or else the only unfinished game, which then becomes selected
    // (published, not saved). None when no game or more than one is unfinished.
    std::optional<qint64> _resolveActiveGameId();

public:
    // ---- end of teams, players, games, events, opponents and preferences ----

    // A debounced save is waiting (its timer runs, or the load has not ended yet).
    bool isSavePending() const;
    // Every change asked to be saved is on disk.
    bool isStateOnDisk() const { return m_writtenVersion >= m_requestedVersion; }
    // The file at the data file's path is no longer the one this notifier wrote last: it was
    // removed (alone or with its folder, by hand, a cleaner or a sync client), or another was
    // put in its place (a restored backup). The state it held is on disk nowhere, and every
    // quit, and every try of one, writes it again. Looked at on the disk when asked; a folder
    // that cannot be opened says nothing of the file in it.
    bool writtenFileNotOnDisk() const;
    // Every change but the running clock's own saves is on disk: what a coach who leaves the
    // game is told. saveStatusChanged is emitted whenever this or isStateOnDisk() changes.
    bool isWorkOnDisk() const { return m_writtenVersion >= m_workVersion; }
    // The last write failed and none has succeeded since.
    bool isSaveFailing() const { return m_failingSince.has_value(); }
    // A write runs on the worker and its outcome has not come back yet.
    bool isWriting() const { return m_runningJob.has_value(); }
    // Runs the delays of saving that the clock of SaveTiming says are due.
    void clockAdvanced();

    // For quitting: writes a pending save at once and blocks until every queued write is
    // on disk. Connected to QCoreApplication::aboutToQuit by build(). A file found at the path
    // that this run did not write or read last (a backup the coach restored meanwhile) is kept
    // in a replaced copy before that write replaces it, and left as it is, the write failing,
    // when the copy cannot be kept (see LocalStore::Placement::keepingOthers).
    void flushAndDrain();
    // For a quit that has made its last write and gives up what it could not write: no write
    // is tried again in this run (the drains of aboutToQuit and of the destructor included),
    // so a failing disk is tried once and its loss told once, by the caller.
    void endWriting();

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
    bool isSyncing() const { return m_runningSync.has_value(); }

    // Binds the state to the account that has just signed in (the same account keeps its
    // state; another starts afresh with the preferences and the owner-stamped queues).
    void onLoggedIn(const QString &email);
    // Sends the pending saves, forgets the session and keeps only the preferences and the
    // queues. Never fails.
    QCoro::Task<> logout();

protected:
    QCoro::Task<> _ensureOpponentTeamSnapshot(Game game);
    QCoro::Task<FinishResult> _saveGameOffline(FinishPlan plan, Game game);
    QCoro::Task<FinishResult> _finalizeGameLocally(Game game, qint64 ourScore,
                                                   qint64 opponentScore);
    QCoro::Task<FinishResult> _finalizeScoutlessGame(Game game, qint64 opponentPoints);
    // Queues a game to be sent without statistics (once per game id) and writes the file at
    // once; not written only when that write failed.
    QCoro::Task<SaveOutcome> _enqueueGamePush(Game game);
    // Publishes the cache with these lines; requests no save.
    void _mergeStatsIntoCache(const QList<PlayerGameStats> &lines);
    // Takes back a finish that could not be kept: the state it replaced when nothing was
    // published since (the state is still at finishedVersion), else only the finish's own
    // change, so that a merge or a click that came meanwhile is kept.
    void undoFinish(const AppState &remembered, quint64 finishedVersion, const FinishUndo &undo);

private:
    // The account a synchronisation or queue pass works for.
    struct SessionTicket {
        quint64 generation = 0;
        std::optional<QString> email;
        std::optional<QString> token;
    };
    QCoro::Task<SessionTicket> currentSession();
    // Whether the state still belongs to the ticket's account under the same token.
    QCoro::Task<bool> stillSession(SessionTicket ticket);
    bool sameAccount(const SessionTicket &ticket) const;
    // Ends what runs for the previous account: its synchronisation no longer holds the flag.
    void accountChanged();
    QCoro::Task<> runSync(bool showProgress);

protected:
    // The download merged with the state on a worker thread, so the window keeps answering
    // through the merge of a long history. The merge starts from a copy of the state; when
    // the state changed meanwhile (a click while scouting) it runs again from the newer one,
    // and after kMergeRoundsOffThread such rounds it runs here, so that it always ends.
    QCoro::Task<AppState> mergeDownload(ServerDataState download, PushedRecords pushed,
                                        bool showProgress);
    static constexpr int kMergeRoundsOffThread = 4;

private:
    QCoro::Task<QSet<qint64>> _pushLocalTeams(SessionTicket ticket);
    QCoro::Task<QSet<qint64>> _pushLocalPlayers(SessionTicket ticket);
    // The queued saves and game pushes, then the local teams and players, for the ticket's
    // account; throws Abandoned once the account changed.
    QCoro::Task<PushedRecords> pushLocalChanges(SessionTicket ticket, bool showProgress);
    void publishSyncStatus(SyncPhase phase, double progress,
                           std::optional<QString> message = std::nullopt);

    quint64 m_sessionGeneration = 0;
    quint64 m_syncRuns = 0;
    std::optional<quint64> m_runningSync;
    // Completes when the running pass over that queue ends; one pass per queue at a time.
    std::optional<QFuture<void>> m_savesPassEnd;
    std::optional<QFuture<void>> m_pushesPassEnd;

signals:
    void stateChanged(const tessaly::AppState &state);
    void loaded();
    // isStateOnDisk() or isWorkOnDisk() changed; onDisk is isStateOnDisk().
    void saveStatusChanged(bool onDisk);
    // Writes have failed for SaveTiming::failureNotice: once until a write succeeds. The cause
    // is the latest failure's.
    void saveFailureLasting(tessaly::SaveFailure cause);
    // A write succeeded after saveFailureLasting.
    void saveRecovered();

protected:
    // The live game's events and their positions, read without scanning the whole history
    // on every click.
    const GameSliceMemo<GameEvent>::Slice &gameEvents(const ChunkedList<GameEvent> &events,
                                                      qint64 gameId) {
        return m_eventSlices.of(events, gameId);
    }
    const GameSliceMemo<OpponentEvent>::Slice &
    gameOpponentEvents(const ChunkedList<OpponentEvent> &events, qint64 gameId) {
        return m_opponentEventSlices.of(events, gameId);
    }

    // Installs and announces a state without requesting a save.
    void setState(AppState next);

    // Requests a debounced save; returns at once.
    void _save();
    // Queues a write of the current state now; written once it is on disk, else why not
    // (logged). Before the first load has ended it waits for it.
    QCoro::Task<SaveOutcome> _saveNow();
    // Queues one write of the given snapshot behind the running one, replacing (and taking
    // the waiters of) a write queued earlier that has not started.
    QFuture<SaveOutcome> _enqueueWrite(AppState snapshot);

    // Removes these games and everything that belongs to them, and publishes the result
    // without requesting a save.
    void _removeGamesAndRelatedData(const QSet<qint64> &gameIds);
    // Keeps at most `keep` unfinished games (the newest by date); publishes, no save.
    void _pruneIncompleteGamesKeepingMax(int keep);

private:
    struct LoadOutcome {
        std::optional<AppState> state;
        bool unreadable = false;
        // The text of a load that dropped or changed something, when its copy could not be
        // kept at once: it is kept before the first write.
        QByteArray originalToKeep;
    };
    static LoadOutcome loadFromStore(const LocalStore &store);
    QCoro::Task<> _loadIfNeeded();
    void finishLoad(LoadOutcome outcome);
    void _installLifecycleFlusher();
    void onApplicationStateChanged(Qt::ApplicationState appState);
    QFuture<SaveOutcome> writeCurrentNow();
    // The write a debounced save asks for.
    void writeDebounced();
    // The state as a write stores it: the current one with the live scouting clock.
    AppState snapshotForWrite() const;

    // A write and whoever waits for it.
    struct QueuedWrite {
        AppState snapshot;
        quint64 version = 0;
        // What the snapshot holds: the state installed as m_stateVersion, with this clock.
        quint64 stateVersion = 0;
        qint64 clock = 0;
        QList<std::shared_ptr<QPromise<SaveOutcome>>> waiters;
        // A quit's write-back keeps a copy of a file that another writer put at the path.
        LocalStore::Placement placement = LocalStore::Placement::replacing;
    };
    QueuedWrite queuedWriteOfNow(quint64 version) const;
    struct WriteOutcome {
        bool ok = false;
        QString error;
        SaveFailure failure = SaveFailure::disk;
        FileIdentity written;
    };
    void startWrite(QueuedWrite write);
    void writeEnded(quint64 job, const WriteOutcome &outcome);
    // Blocks until the running write has ended and settles it here.
    void settleRunningWriteBlocking();
    void announceSaveStatus();
    void armWakeTimer();
    // The debounce of a save request already counted in m_requestedVersion.
    void scheduleSave();

    LocalStore m_store;
    Services m_services;
    // Counts the states installed, so that work done from a copy can tell it is outdated.
    quint64 m_stateVersion = 0;
    SaveTiming m_timing;
    AppState m_state;

    bool m_loadStarted = false;
    bool m_loadEnded = false;
    bool m_dataFileUnreadable = false;
    bool m_writingEnded = false;
    std::shared_ptr<QByteArray> m_originalToKeep;
    bool m_saveRequestedBeforeLoad = false;
    bool m_flushRequestedBeforeLoad = false;
    bool m_lifecycleFlusherInstalled = false;

    GameSliceMemo<GameEvent> m_eventSlices;
    GameSliceMemo<OpponentEvent> m_opponentEventSlices;
    // Deadlines on the SaveTiming clock; one timer wakes the notifier at the earliest.
    std::optional<qint64> m_debounceDue;
    std::optional<qint64> m_retryDue;
    std::optional<qint64> m_failureNoticeDue;
    QTimer m_wakeTimer;
    std::optional<qint64> m_firstPendingSaveAt;

    // Each save request counts up; a write carries the count it covers.
    quint64 m_requestedVersion = 0;
    quint64 m_writtenVersion = 0;
    // The newest request that was not the running clock's own save.
    quint64 m_workVersion = 0;
    bool m_reportedOnDisk = true;
    bool m_reportedWorkOnDisk = true;

    // The state the data file holds since the last write that succeeded.
    struct OnDisk {
        quint64 stateVersion = 0;
        qint64 clock = 0;
    };
    std::optional<OnDisk> m_onDisk;
    // The file the last write that succeeded put at the path, or found there holding its bytes;
    // kept when it goes, so that every quit can tell.
    std::optional<FileIdentity> m_lastWrittenFile;

    quint64 m_writeJobs = 0;
    std::optional<quint64> m_runningJob;
    QFuture<WriteOutcome> m_runningWrite;
    QueuedWrite m_runningWriteInfo;
    std::optional<QueuedWrite> m_waitingWrite;

    std::optional<qint64> m_failingSince;
    SaveFailure m_lastFailure = SaveFailure::disk;
    int m_failedRetries = 0;
    bool m_failureAnnounced = false;
    QString m_lastLoggedError;

    const QObject *m_scoutTimerOwner = nullptr;
    std::function<std::optional<qint64>()> m_scoutTimerSource;
    std::optional<qint64> m_heldScoutTimer;
    bool m_quitting = false;

    // One thread: the load and then every write, strictly in the order queued.
    QThreadPool m_worker;
};

} // namespace tessaly
