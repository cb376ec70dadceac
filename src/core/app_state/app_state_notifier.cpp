#include "core/app_state/app_state_notifier.h"

#include "core/app_state/state_edits.h"
#include "core/utils/fire_and_forget.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>

namespace tessaly {
namespace {

qint64 steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void logLine(const QString &prefix, const char *error) {
    qWarning().noquote() << prefix + QString::fromUtf8(error);
}

// Games and their work that an older layout's state loses on its way to the current one.
void noteSchemaDrops(const AppState &read, ReadRepairs &repairs) {
    if (read.dataSchemaVersion >= kCurrentDataSchemaVersion) return;
    if (!read.games.isEmpty() || !read.events.isEmpty() || !read.substitutions.isEmpty() ||
        !read.opponentPlayers.isEmpty() || !read.opponentEvents.isEmpty() ||
        !read.gameStarters.isEmpty() || !read.gameOpponentStatsEnabled.isEmpty() ||
        !read.opponentManualQuarterScores.isEmpty() || !read.gameCurrentPeriod.isEmpty())
        repairs.note("dataSchemaVersion", "versão antiga: jogos e seus registros descartados");
}

} // namespace

// Runs on the worker: read, decode, migrate and prune, so that the UI thread only installs
// the result. A file that cannot be decoded is kept in the corrupt copy by the store, and so
// is the text of a load that dropped or changed anything, before anything is written back.
AppStateNotifier::LoadOutcome AppStateNotifier::loadFromStore(const LocalStore &store) {
    LoadOutcome out;
    // A damaged file whose copy could not be kept: nothing is written over it before it is.
    QByteArray uncopied;
    try {
        try {
            const auto accept = [&out, &store](const QByteArray &text) {
                if (text.isEmpty()) return;
                ReadRepairs repairs;
                const AppState read = AppState::decode(text, &repairs);
                noteSchemaDrops(read, repairs);
                const AppState migrated = migrateToCurrentSchema(read);
                AppState pruned = pruneIncompleteGamesKeepingMax(migrated, 1);
                if (pruned.games.size() != migrated.games.size())
                    repairs.note("games", "jogos não finalizados além do mais recente descartados");
                if (repairs.any()) {
                    const QString copy = store.backupCorruptBlocking(text);
                    qWarning().noquote()
                        << QStringLiteral("AVISO ao carregar dados locais: ") +
                               QString::number(repairs.count()) +
                               QStringLiteral(" registros ou campos descartados ou alterados (") +
                               repairs.summary() + QStringLiteral("); cópia do original: ") +
                               (copy.isEmpty() ? QStringLiteral("não gravada ainda") : copy);
                    // Tried again before the first write when it could not be kept now.
                    if (copy.isEmpty()) out.originalToKeep = text;
                }
                out.state = std::move(pruned);
            };
            store.readBlocking(accept, &uncopied);
        } catch (const LocalStoreUnreadableError &e) {
            out.state.reset();
            out.unreadable = true;
            logLine(QStringLiteral("ERRO ao ler dados locais, nada será gravado por cima: "),
                    e.what());
        } catch (const std::exception &e) {
            out.state.reset();
            logLine(QStringLiteral("ERRO ao carregar dados locais: "), e.what());
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("ERRO ao carregar/avaliar dados locais: "), e.what());
    }
    if (!uncopied.isEmpty()) {
        qWarning().noquote() << QStringLiteral(
            "AVISO ao carregar dados locais: não foi possível guardar a cópia do arquivo "
            "danificado; nada será gravado por cima dele até que a cópia seja guardada");
        out.originalToKeep = std::move(uncopied);
    }
    return out;
}

LocalStore AppStateNotifier::defaultStore() {
    return LocalStore::inAppSupportFolder(QString::fromLatin1(kDataFileName));
}

AppStateNotifier::AppStateNotifier(LocalStore store, QObject *parent)
    : AppStateNotifier(std::move(store), SaveTiming{}, parent) {}

AppStateNotifier::AppStateNotifier(LocalStore store, SaveTiming timing, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_timing(std::move(timing)) {
    if (!m_timing.clockMs) m_timing.clockMs = steadyMs;
    m_worker.setMaxThreadCount(1);
    m_wakeTimer.setSingleShot(true);
    m_wakeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_wakeTimer, &QTimer::timeout, this, &AppStateNotifier::clockAdvanced);
}

AppStateNotifier::~AppStateNotifier() { flushAndDrain(); }

const AppState &AppStateNotifier::build() {
    _installLifecycleFlusher();
    fireAndForget(_loadIfNeeded(), QStringLiteral("ler os dados locais"));
    return m_state;
}

QCoro::Task<> AppStateNotifier::whenLoaded() {
    if (m_loadEnded) co_return;
    auto loadEnd = qCoro(this, &AppStateNotifier::loaded);
    co_await loadEnd;
}

QFuture<void> AppStateNotifier::runFileWork(std::function<void()> work) {
    return QtConcurrent::run(&m_worker, std::move(work));
}

void AppStateNotifier::setState(AppState next) {
    m_state = std::move(next);
    ++m_stateVersion;
    emit stateChanged(m_state);
}

void AppStateNotifier::publish(AppState next) {
    setState(std::move(next));
    _save();
}

bool AppStateNotifier::isSavePending() const {
    return m_debounceDue.has_value() || (!m_loadEnded && m_saveRequestedBeforeLoad);
}

// ---- loading ----

QCoro::Task<> AppStateNotifier::_loadIfNeeded() {
    if (m_loadStarted) co_return;
    m_loadStarted = true;
    setState(AppState());

    QPointer<AppStateNotifier> self(this);
    LoadOutcome result;
    // The future is named: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<LoadOutcome> loading =
        QtConcurrent::run(&m_worker, [store = m_store] { return loadFromStore(store); });
    try {
        result = co_await loading;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("ERRO ao carregar/avaliar dados locais: "), e.what());
    }
    if (self) self->finishLoad(std::move(result));
}

void AppStateNotifier::finishLoad(LoadOutcome outcome) {
    m_loadEnded = true;
    m_dataFileUnreadable = outcome.unreadable;
    if (!outcome.originalToKeep.isEmpty())
        m_originalToKeep = std::make_shared<QByteArray>(std::move(outcome.originalToKeep));
    std::optional<AppState> &loadedState = outcome.state;
    if (loadedState) setState(std::move(*loadedState));
    // A decoded file is written back (migrated and pruned) after the debounce; requests
    // that came while loading run now, against the loaded state.
    if (loadedState || m_saveRequestedBeforeLoad) _save();
    m_saveRequestedBeforeLoad = false;
    if (m_flushRequestedBeforeLoad) {
        m_flushRequestedBeforeLoad = false;
        writeCurrentNow();
    }
    emit loaded();
}

// ---- saving ----

void AppStateNotifier::_save() {
    m_workVersion = ++m_requestedVersion;
    scheduleSave();
}

void AppStateNotifier::requestClockSave() {
    ++m_requestedVersion;
    // On a disk that keeps refusing, the retry after the pause writes the live clock too: the
    // clock's own saves do not try the disk every few seconds.
    if (isSaveFailing()) {
        announceSaveStatus();
        return;
    }
    scheduleSave();
}

void AppStateNotifier::scheduleSave() {
    announceSaveStatus();
    if (!m_loadEnded) {
        m_saveRequestedBeforeLoad = true;
        return;
    }
    const qint64 now = m_timing.clockMs();
    if (!m_firstPendingSaveAt) m_firstPendingSaveAt = now;
    if (now - *m_firstPendingSaveAt < m_timing.cap.count()) {
        m_debounceDue = now + m_timing.debounce.count();
        armWakeTimer();
    } else {
        writeDebounced();
    }
}

void AppStateNotifier::writeDebounced() {
    m_debounceDue.reset();
    m_firstPendingSaveAt.reset();
    _enqueueWrite(snapshotForWrite());
    armWakeTimer();
}

AppStateNotifier::QueuedWrite AppStateNotifier::queuedWriteOfNow(quint64 version) const {
    QueuedWrite write{snapshotForWrite(), version, m_stateVersion, 0, {}};
    write.clock = write.snapshot.scoutTimerSeconds;
    return write;
}

void AppStateNotifier::clockAdvanced() {
    const qint64 now = m_timing.clockMs();
    if (m_debounceDue && now >= *m_debounceDue) writeDebounced();
    if (m_retryDue && now >= *m_retryDue) {
        m_retryDue.reset();
        // A write already queued or running is the retry.
        if (!isStateOnDisk() && !m_runningJob && !isSavePending()) writeCurrentNow();
    }
    if (m_failureNoticeDue && now >= *m_failureNoticeDue) {
        m_failureNoticeDue.reset();
        if (isSaveFailing() && !m_failureAnnounced) {
            m_failureAnnounced = true;
            emit saveFailureLasting(m_lastFailure);
        }
    }
    armWakeTimer();
}

void AppStateNotifier::armWakeTimer() {
    std::optional<qint64> next;
    for (const auto &due : {m_debounceDue, m_retryDue, m_failureNoticeDue})
        if (due && (!next || *due < *next)) next = due;
    if (!next) {
        m_wakeTimer.stop();
        return;
    }
    // A clock moved by hand keeps the deadline far away in real time; it calls clockAdvanced.
    m_wakeTimer.start(int(std::clamp<qint64>(*next - m_timing.clockMs(), 0, 24 * 3600 * 1000)));
}

QFuture<SaveOutcome> AppStateNotifier::writeCurrentNow() {
    m_debounceDue.reset();
    m_firstPendingSaveAt.reset();
    ++m_requestedVersion;
    armWakeTimer();
    return _enqueueWrite(snapshotForWrite());
}

AppState AppStateNotifier::snapshotForWrite() const {
    if (!m_scoutTimerSource) return m_state;
    const std::optional<qint64> live = m_heldScoutTimer ? m_heldScoutTimer : m_scoutTimerSource();
    if (!live || *live == m_state.scoutTimerSeconds) return m_state;
    AppState snapshot = m_state;
    snapshot.scoutTimerSeconds = *live;
    return snapshot;
}

void AppStateNotifier::setScoutTimerSource(const QObject *owner,
                                           std::function<std::optional<qint64>()> source) {
    m_scoutTimerOwner = owner;
    m_scoutTimerSource = std::move(source);
}

void AppStateNotifier::prepareForQuit() {
    m_quitting = true;
    if (m_heldScoutTimer || !m_scoutTimerSource) return;
    m_heldScoutTimer = m_scoutTimerSource();
}

void AppStateNotifier::quitTakenBack() {
    m_quitting = false;
    m_heldScoutTimer.reset();
}

void AppStateNotifier::clearScoutTimerSource(const QObject *owner) {
    if (owner != m_scoutTimerOwner) return;
    m_scoutTimerOwner = nullptr;
    m_scoutTimerSource = nullptr;
}

QCoro::Task<SaveOutcome> AppStateNotifier::_saveNow() {
    if (!m_loadEnded) {
        QCoro::Task<> loadEnd = whenLoaded();
        co_await loadEnd;
    }
    // Its caller installed work without requesting a save: the write now carries it.
    m_workVersion = m_requestedVersion + 1;
    QFuture<SaveOutcome> written = writeCurrentNow();
    co_return co_await written;
}

QFuture<SaveOutcome> AppStateNotifier::_enqueueWrite(AppState snapshot) {
    auto waiter = std::make_shared<QPromise<SaveOutcome>>();
    waiter->start();
    QFuture<SaveOutcome> done = waiter->future();
    announceSaveStatus();
    const qint64 clock = snapshot.scoutTimerSeconds;
    if (!m_runningJob) {
        startWrite(
            QueuedWrite{std::move(snapshot), m_requestedVersion, m_stateVersion, clock, {waiter}});
        return done;
    }
    if (!m_waitingWrite) m_waitingWrite = QueuedWrite{};
    m_waitingWrite->snapshot = std::move(snapshot);
    m_waitingWrite->version = m_requestedVersion;
    m_waitingWrite->stateVersion = m_stateVersion;
    m_waitingWrite->clock = clock;
    m_waitingWrite->waiters.append(waiter);
    return done;
}

void AppStateNotifier::startWrite(QueuedWrite write) {
    // The file that is there could not be read: whatever it holds stays as it is. The state
    // stays marked unsaved, and nothing is tried again in this run. The same once a quit has
    // given up what could not be written.
    if (m_dataFileUnreadable || m_writingEnded) {
        for (const auto &waiter : write.waiters) {
            waiter->addResult(SaveOutcome{m_lastFailure});
            waiter->finish();
        }
        return;
    }
    // At a quit the file may hold this very state already (the drains and stores that follow
    // the quit's own write): on a large history each needless write costs a second of a log-out.
    if (m_quitting && m_onDisk && m_onDisk->stateVersion == write.stateVersion &&
        m_onDisk->clock == write.clock) {
        m_writtenVersion = std::max(m_writtenVersion, write.version);
        for (const auto &waiter : write.waiters) {
            waiter->addResult(SaveOutcome{});
            waiter->finish();
        }
        announceSaveStatus();
        return;
    }
    const quint64 job = ++m_writeJobs;
    m_runningJob = job;
    m_runningWrite = QtConcurrent::run(
        &m_worker,
        [store = m_store, snapshot = write.snapshot, original = m_originalToKeep,
         placement = write.placement]() -> WriteOutcome {
            try {
                // Only this thread touches the text: the writes run one after another on it.
                if (original && !original->isEmpty()) {
                    if (store.backupCorruptBlocking(*original).isEmpty())
                        return WriteOutcome{false,
                                            QStringLiteral("não foi possível guardar a "
                                                           "cópia do arquivo original"),
                                            store.failureCause()};
                    original->clear();
                }
                const QByteArray text = snapshot.encode();
                try {
                    const FileIdentity written = store.writeBlocking(text, placement);
                    return WriteOutcome{true, {}, SaveFailure::disk, written};
                } catch (const LocalStoreError &e) {
                    // A disk that refuses the state the file holds already loses nothing of it
                    // (a flush at a focus change, a synchronisation that changed nothing): the
                    // quit must not name changes that are on disk. A folder another Tessaly
                    // took is no longer this run's to judge.
                    if (e.cause() == SaveFailure::disk)
                        if (const std::optional<FileIdentity> held = store.identityHolding(text))
                            return WriteOutcome{true, {}, SaveFailure::disk, *held};
                    throw;
                }
            } catch (const LocalStoreError &e) {
                return WriteOutcome{false, QString::fromUtf8(e.what()), e.cause()};
            } catch (const std::exception &e) {
                return WriteOutcome{false, QString::fromUtf8(e.what())};
            }
        });
    write.snapshot = AppState();
    m_runningWriteInfo = std::move(write);
    m_runningWrite.then(this,
                        [this, job](const WriteOutcome &outcome) { writeEnded(job, outcome); });
}

void AppStateNotifier::writeEnded(quint64 job, const WriteOutcome &outcome) {
    // Already settled by a drain at quit.
    if (m_runningJob != job) return;
    m_runningJob.reset();
    const QueuedWrite ended = std::exchange(m_runningWriteInfo, QueuedWrite{});
    const qint64 now = m_timing.clockMs();
    if (outcome.ok) {
        m_writtenVersion = std::max(m_writtenVersion, ended.version);
        m_onDisk = OnDisk{ended.stateVersion, ended.clock};
        m_lastWrittenFile = outcome.written;
        m_failingSince.reset();
        m_failedRetries = 0;
        m_retryDue.reset();
        m_failureNoticeDue.reset();
        m_lastLoggedError.clear();
        if (std::exchange(m_failureAnnounced, false)) emit saveRecovered();
    } else {
        // A disk that stays full would fill the log with the same line.
        if (outcome.error != m_lastLoggedError) {
            m_lastLoggedError = outcome.error;
            qWarning().noquote() << QStringLiteral("ERRO ao salvar estado local: ") + outcome.error;
        }
        m_lastFailure = outcome.failure;
        if (!m_failingSince) {
            m_failingSince = now;
            m_failureNoticeDue = now + m_timing.failureNotice.count();
        }
        const qint64 pause =
            std::min<qint64>(m_timing.retryFirst.count() << std::min(m_failedRetries, 20),
                             m_timing.retryMax.count());
        ++m_failedRetries;
        m_retryDue = now + pause;
    }
    for (const auto &waiter : ended.waiters) {
        waiter->addResult(outcome.ok ? SaveOutcome{} : SaveOutcome{outcome.failure});
        waiter->finish();
    }
    if (m_waitingWrite) {
        QueuedWrite next = std::move(*m_waitingWrite);
        m_waitingWrite.reset();
        startWrite(std::move(next));
    }
    armWakeTimer();
    announceSaveStatus();
}

void AppStateNotifier::settleRunningWriteBlocking() {
    while (m_runningJob) {
        const quint64 job = *m_runningJob;
        m_runningWrite.waitForFinished();
        writeEnded(job, m_runningWrite.result());
    }
}

void AppStateNotifier::announceSaveStatus() {
    const bool onDisk = isStateOnDisk();
    const bool workOnDisk = isWorkOnDisk();
    if (onDisk == m_reportedOnDisk && workOnDisk == m_reportedWorkOnDisk) return;
    m_reportedOnDisk = onDisk;
    m_reportedWorkOnDisk = workOnDisk;
    emit saveStatusChanged(onDisk);
}

bool AppStateNotifier::writtenFileNotOnDisk() const {
    if (!m_lastWrittenFile) return false;
    const std::optional<FileIdentity> there = m_store.identityOnDisk();
    // A folder that cannot be opened hides the file written last without saying it went.
    if (!there && m_store.closedFolder()) return false;
    return there != m_lastWrittenFile;
}

void AppStateNotifier::endWriting() {
    settleRunningWriteBlocking();
    m_writingEnded = true;
    m_debounceDue.reset();
    m_firstPendingSaveAt.reset();
    m_retryDue.reset();
    m_failureNoticeDue.reset();
    armWakeTimer();
}

void AppStateNotifier::flushAndDrain() {
    if (!m_loadEnded) {
        m_worker.waitForDone();
        return;
    }
    // No event loop turns after this at quit: the writes are settled here. Whatever is not on
    // disk by then, a failed write included, goes in one write of the newest state.
    std::optional<QueuedWrite> waiting = std::exchange(m_waitingWrite, std::nullopt);
    settleRunningWriteBlocking();
    if (writtenFileNotOnDisk()) {
        // Whatever was written went with the file: the quit's write is no repeat. Looked at
        // anew at every try, so a try after one that failed writes it again.
        m_onDisk.reset();
    } else if (isStateOnDisk()) {
        return;
    }
    m_debounceDue.reset();
    m_firstPendingSaveAt.reset();
    armWakeTimer();
    QueuedWrite newest = queuedWriteOfNow(m_requestedVersion);
    newest.placement = LocalStore::Placement::keepingOthers;
    if (waiting) newest.waiters = std::move(waiting->waiters);
    startWrite(std::move(newest));
    settleRunningWriteBlocking();
}

// ---- lifecycle ----

void AppStateNotifier::_installLifecycleFlusher() {
    if (m_lifecycleFlusherInstalled) return;
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr) return;
    m_lifecycleFlusherInstalled = true;
    connect(app, &QCoreApplication::aboutToQuit, this, [this] {
        prepareForQuit();
        flushAndDrain();
    });
    if (auto *gui = qobject_cast<QGuiApplication *>(app))
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                &AppStateNotifier::onApplicationStateChanged);
}

void AppStateNotifier::onApplicationStateChanged(Qt::ApplicationState appState) {
    if (appState == Qt::ApplicationActive) return;
    if (!m_loadEnded) {
        m_flushRequestedBeforeLoad = true;
        return;
    }
    writeCurrentNow();
}

// ---- shared edits ----

void AppStateNotifier::_removeGamesAndRelatedData(const QSet<qint64> &gameIds) {
    if (gameIds.isEmpty()) return;
    setState(removeGamesAndRelatedData(m_state, gameIds));
}

void AppStateNotifier::_pruneIncompleteGamesKeepingMax(int keep) {
    qsizetype unfinished = 0;
    for (const Game &g : m_state.games)
        if (!g.isFinished()) ++unfinished;
    if (unfinished <= keep) return;
    setState(pruneIncompleteGamesKeepingMax(m_state, keep));
}

} // namespace tessaly
