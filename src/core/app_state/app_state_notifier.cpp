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

// Runs on the worker: read, decode, migrate and prune, so that the UI thread only installs
// the result. A file that cannot be decoded is kept in the corrupt copy.
std::optional<AppState> loadFromStore(const LocalStore &store) {
    try {
        const std::optional<QByteArray> text = store.readBlocking();
        if (!text || text->isEmpty()) return std::nullopt;
        try {
            AppState s = migrateToCurrentSchema(AppState::decode(*text));
            return pruneIncompleteGamesKeepingMax(s, 1);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("ERRO ao carregar dados locais: "), e.what());
            store.backupCorruptBlocking(*text);
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("ERRO ao carregar/avaliar dados locais: "), e.what());
    }
    return std::nullopt;
}

} // namespace

LocalStore AppStateNotifier::defaultStore() {
    return LocalStore::inAppSupportFolder(QString::fromLatin1(kDataFileName));
}

AppStateNotifier::AppStateNotifier(LocalStore store, QObject *parent)
    : AppStateNotifier(std::move(store), SaveTiming{}, parent) {}

AppStateNotifier::AppStateNotifier(LocalStore store, SaveTiming timing, QObject *parent)
    : QObject(parent), _store(std::move(store)), _timing(std::move(timing)) {
    if (!_timing.clockMs) _timing.clockMs = steadyMs;
    _worker.setMaxThreadCount(1);
    _saveTimer.setSingleShot(true);
    connect(&_saveTimer, &QTimer::timeout, this, &AppStateNotifier::_onSaveTimer);
}

AppStateNotifier::~AppStateNotifier() { flushAndDrain(); }

const AppState &AppStateNotifier::build() {
    _installLifecycleFlusher();
    fireAndForget(_loadIfNeeded(), QStringLiteral("ler os dados locais"));
    return _state;
}

QCoro::Task<> AppStateNotifier::whenLoaded() {
    if (_loadEnded) co_return;
    auto loadEnd = qCoro(this, &AppStateNotifier::loaded);
    co_await loadEnd;
}

void AppStateNotifier::setState(AppState next) {
    _state = std::move(next);
    emit stateChanged(_state);
}

void AppStateNotifier::publish(AppState next) {
    setState(std::move(next));
    _save();
}

bool AppStateNotifier::isSavePending() const {
    return _saveTimer.isActive() || (!_loadEnded && _saveRequestedBeforeLoad);
}

// ---- loading ----

QCoro::Task<> AppStateNotifier::_loadIfNeeded() {
    if (_loadStarted) co_return;
    _loadStarted = true;
    setState(AppState());

    QPointer<AppStateNotifier> self(this);
    std::optional<AppState> result;
    // The future is named: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<std::optional<AppState>> loading =
        QtConcurrent::run(&_worker, [store = _store] { return loadFromStore(store); });
    try {
        result = co_await loading;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("ERRO ao carregar/avaliar dados locais: "), e.what());
    }
    if (self) self->_finishLoad(std::move(result));
}

void AppStateNotifier::_finishLoad(std::optional<AppState> loadedState) {
    _loadEnded = true;
    if (loadedState) setState(std::move(*loadedState));
    // A decoded file is written back (migrated and pruned) after the debounce; requests
    // that came while loading run now, against the loaded state.
    if (loadedState || _saveRequestedBeforeLoad) _save();
    _saveRequestedBeforeLoad = false;
    if (_flushRequestedBeforeLoad) {
        _flushRequestedBeforeLoad = false;
        _writeCurrentNow();
    }
    emit loaded();
}

// ---- saving ----

void AppStateNotifier::_save() {
    if (!_loadEnded) {
        _saveRequestedBeforeLoad = true;
        return;
    }
    const qint64 now = _timing.clockMs();
    if (!_firstPendingSaveAt) _firstPendingSaveAt = now;
    if (now - *_firstPendingSaveAt < _timing.cap.count())
        _saveTimer.start(_timing.debounce);
    else
        _writeCurrentNow();
}

void AppStateNotifier::_onSaveTimer() {
    _firstPendingSaveAt.reset();
    _enqueueWrite(_state);
}

QFuture<bool> AppStateNotifier::_writeCurrentNow() {
    _saveTimer.stop();
    _firstPendingSaveAt.reset();
    return _enqueueWrite(_state);
}

QCoro::Task<bool> AppStateNotifier::_saveNow() {
    if (!_loadEnded) {
        QCoro::Task<> loadEnd = whenLoaded();
        co_await loadEnd;
    }
    QFuture<bool> written = _writeCurrentNow();
    co_return co_await written;
}

QFuture<bool> AppStateNotifier::_enqueueWrite(AppState snapshot) {
    return QtConcurrent::run(&_worker, [store = _store, snapshot = std::move(snapshot)] {
        try {
            store.writeBlocking(snapshot.encode());
            return true;
        } catch (const std::exception &e) {
            logLine(QStringLiteral("ERRO ao salvar estado local: "), e.what());
            return false;
        }
    });
}

void AppStateNotifier::flushAndDrain() {
    if (_loadEnded && _saveTimer.isActive()) _writeCurrentNow();
    _worker.waitForDone();
}

// ---- lifecycle ----

void AppStateNotifier::_installLifecycleFlusher() {
    if (_lifecycleFlusherInstalled) return;
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr) return;
    _lifecycleFlusherInstalled = true;
    connect(app, &QCoreApplication::aboutToQuit, this, &AppStateNotifier::flushAndDrain);
    if (auto *gui = qobject_cast<QGuiApplication *>(app))
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                &AppStateNotifier::_onApplicationStateChanged);
}

void AppStateNotifier::_onApplicationStateChanged(Qt::ApplicationState appState) {
    if (appState == Qt::ApplicationActive) return;
    if (!_loadEnded) {
        _flushRequestedBeforeLoad = true;
        return;
    }
    _writeCurrentNow();
}

// ---- shared edits ----

void AppStateNotifier::_removeGamesAndRelatedData(const QSet<qint64> &gameIds) {
    if (gameIds.isEmpty()) return;
    setState(removeGamesAndRelatedData(_state, gameIds));
}

void AppStateNotifier::_pruneIncompleteGamesKeepingMax(int keep) {
    qsizetype unfinished = 0;
    for (const Game &g : _state.games)
        if (!g.isFinished()) ++unfinished;
    if (unfinished <= keep) return;
    setState(pruneIncompleteGamesKeepingMax(_state, keep));
}

} // namespace tessaly
