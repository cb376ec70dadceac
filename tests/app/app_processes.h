// Launches of the real application, or of `app_run_child` (the same run as `main` with a control
// line on its standard input), over a temporary home of their own.
#pragma once

#include "core/app_state/app_state.h"
#include "core/app_state/app_state_notifier.h"
#include "core/app_state/local_store.h"
#include "core/platform/single_instance.h"
#include "support/state_samples.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace tessaly::test {

inline constexpr int kStartMs = 60000;

// A home of its own for each launch of the application: its data folder is
// <home>/data/Tessaly/Tessaly, as the platform's rules put it under XDG_DATA_HOME.
inline AppState oneTeam() {
    AppState s;
    s.teams = {Team{9101, QStringLiteral("Primeira equipe"), std::nullopt}};
    return s;
}

// A team with five players and a game being scouted, selected.
inline AppState liveGame() {
    AppState s;
    s.teams = {samples::team(9201, QStringLiteral("Leões"))};
    for (int i = 1; i <= 5; ++i)
        s.players.append(samples::player(9210 + i, 9201, QStringLiteral("atleta %1").arg(i), i));
    s.games = {samples::gameAgainst(9220, 9201, QStringLiteral("Tigres"))};
    s.selectedGameId = 9220;
    return s;
}

class Home {
public:
    explicit Home(const AppState &seed = oneTeam()) {
        EXPECT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("data/Tessaly/Tessaly"));
        EXPECT_TRUE(QDir().mkpath(folder));
        this->seed(seed);
    }

    void seed(const AppState &state) const { store().writeBlocking(state.encode()); }
    LocalStore store() const {
        return LocalStore(folder, QString::fromLatin1(AppStateNotifier::kDataFileName));
    }
    AppState onDisk() const { return AppState::decode(store().readBlocking().value_or("{}")); }
    QByteArray dataBytes() const {
        QFile f(dataPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The real application.
    std::unique_ptr<QProcess> launch() const {
        return launchProgram(QStringLiteral(TESSALY_APP_BINARY));
    }
    // The same run with a control line (see app_run_child.cpp).
    std::unique_ptr<QProcess> launchDriven() const {
        return launchProgram(QStringLiteral(TESSALY_CHILD_app_run_child));
    }

    // The same run, signed in as `email`: the window opens on the home screen.
    std::unique_ptr<QProcess> launchDrivenSignedIn(const QString &email) const {
        return launchProgram(QStringLiteral(TESSALY_CHILD_app_run_child),
                             {{QStringLiteral("APP_RUN_CHILD_SIGNED_IN"), email}});
    }

    // `program` with `arguments`; `alsoInChild` runs in the child right before it starts.
    std::unique_ptr<QProcess> launchProgram(const QString &program,
                                            const QMap<QString, QString> &extra = {},
                                            const QStringList &arguments = {},
                                            std::function<void()> alsoInChild = {}) const {
        auto process = std::make_unique<QProcess>();
        // A suite started with signals ignored (nohup, a background job of a script) passes
        // that on, and an application keeps an ignored quit signal ignored; the tests send
        // these signals to a child that must take them as a desktop session would.
        process->setChildProcessModifier([alsoInChild] {
            for (const int number : {SIGTERM, SIGINT, SIGHUP}) ::signal(number, SIG_DFL);
            if (alsoInChild) alsoInChild();
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) env.insert(it.key(), it.value());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process->setProcessEnvironment(env);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(kStartMs));
        return process;
    }

    // Waits until a process holds the folder and answers on its socket.
    bool waitUntilHeld() const {
        return QTest::qWaitFor(
            [&] {
                QLocalSocket socket;
                socket.connectToServer(SingleInstance::serverNameFor(folder));
                const bool up = socket.waitForConnected(200);
                socket.abort();
                return up;
            },
            kStartMs);
    }

    qint64 lockHolder() const {
        qint64 pid = 0;
        QString host;
        QString name;
        QLockFile lock(lockPath());
        return lock.getLockInfo(&pid, &host, &name) ? pid : 0;
    }
    QString lockPath() const {
        return QDir(folder).filePath(QLatin1String(SingleInstance::kLockFileName));
    }
    QString dataPath() const {
        return QDir(folder).filePath(QString::fromLatin1(AppStateNotifier::kDataFileName));
    }

    // Every file of the home with its bytes and time of change.
    QMap<QString, QByteArray> snapshot() const {
        QMap<QString, QByteArray> files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            files.insert(
                path, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) + '@' +
                          QByteArray::number(QFileInfo(path).lastModified().toMSecsSinceEpoch()));
        }
        return files;
    }

    QTemporaryDir dir;
    QString folder;
};

// The environment of a launch whose data folder has no native locks (every flock fails, as on a
// network share without a lock manager): the shim preloaded, before the sanitizers' runtime where
// the program has one. With `clockOffset`, the launch's wall clock lies that many seconds ahead.
inline QMap<QString, QString> withoutNativeLocks(qint64 clockOffset = 0) {
    QMap<QString, QString> env{
        {QStringLiteral("LD_PRELOAD"), QStringLiteral(TESSALY_NO_NATIVE_LOCKS)},
        {QStringLiteral("ASAN_OPTIONS"),
         qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0")}};
    if (clockOffset != 0)
        env.insert(QStringLiteral("TESSALY_TEST_CLOCK_OFFSET"), QString::number(clockOffset));
    return env;
}

// How `unshare` makes the namespaces `options` ask for here: as root, or as another user through
// a user namespace of its own; none where the system offers neither.
inline std::optional<QStringList> unshareOptions(const QStringList &options) {
    for (const QStringList &asWho : {QStringList{}, QStringList{QStringLiteral("-r")}}) {
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    asWho + options + QStringList{QStringLiteral("true")});
        if (probe.waitForFinished(kStartMs) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return asWho + options;
    }
    return std::nullopt;
}

// A pid namespace of its own, with its own /proc: the program `unshare` forks is its process 1.
inline std::optional<QStringList> ownPidNamespace() {
    return unshareOptions(
        {QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("--mount-proc")});
}

// A time namespace of its own whose boot clock reads a day later than the system's, so that the
// program `unshare` runs (no fork) tells another start than /proc shows outside.
inline std::optional<QStringList> ownTimeNamespace() {
    return unshareOptions(
        {QStringLiteral("-T"), QStringLiteral("--boottime"), QStringLiteral("86400")});
}

inline void stop(QProcess &process) {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(kStartMs);
}

inline bool ended(QProcess &process, int withinMs = kStartMs) {
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, withinMs);
}

inline void sendSignal(const QProcess &process, int number) {
    // A process that has ended has no id, and kill(0) would signal the whole test's group.
    ASSERT_GT(process.processId(), 0);
    ASSERT_EQ(::kill(pid_t(process.processId()), number), 0);
}

// A process of app_run_child.
class Driven {
public:
    explicit Driven(std::unique_ptr<QProcess> process) : m_process(std::move(process)) {}
    ~Driven() { stop(*m_process); }
    Driven(const Driven &) = delete;
    Driven &operator=(const Driven &) = delete;

    QProcess &process() { return *m_process; }
    // Waits for a line of its standard output that starts with `start`, reading past the lines
    // before it; the rest of that line, or none when the process ended first.
    std::optional<QByteArray> waitFor(const QByteArray &start) {
        std::optional<QByteArray> rest;
        [[maybe_unused]] const bool settled = QTest::qWaitFor(
            [&] {
                while (m_process->canReadLine()) {
                    const QByteArray got = m_process->readLine().trimmed();
                    m_lines.append(got);
                    if (got.startsWith(start)) {
                        rest = got.mid(start.size()).trimmed();
                        return true;
                    }
                }
                return m_process->state() == QProcess::NotRunning;
            },
            kStartMs);
        return rest;
    }
    std::optional<QByteArray> ask(const QByteArray &command, const QByteArray &answerStart) {
        m_process->write(command + '\n');
        return waitFor(answerStart);
    }
    QByteArray errors() {
        m_errors += m_process->readAllStandardError();
        return m_errors;
    }
    // Every line of its standard output read so far.
    const QList<QByteArray> &lines() const { return m_lines; }
    // Whether a line read so far starts with `start`: one that came before the answer an ask
    // waited for was read past.
    bool said(const QByteArray &start) const {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const QByteArray &line) { return line.startsWith(start); });
    }

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_errors;
    QList<QByteArray> m_lines;
};

inline qsizetype eventsOf(const AppState &state, qint64 gameId) {
    qsizetype count = 0;
    for (const GameEvent &e : state.events)
        if (e.gameId == gameId) ++count;
    return count;
}

} // namespace tessaly::test
