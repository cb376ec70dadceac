// One running application per data folder, with the real `tessaly` executable started over a
// temporary home: a second launch hands over to the first and touches nothing, a lock left by
// a killed process is taken over, and a holder that does not answer refuses the launch.
#include "core/app_state/app_state.h"
#include "core/app_state/app_state_notifier.h"
#include "core/app_state/local_store.h"
#include "core/platform/single_instance.h"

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

#include <memory>

namespace tessaly::test {
namespace {

constexpr int kStartMs = 60000;

// A home of its own for each launch of the application: its data folder is
// <home>/data/Tessaly/Tessaly, as the platform's rules put it under XDG_DATA_HOME.
class Home {
public:
    Home() {
        EXPECT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("data/Tessaly/Tessaly"));
        EXPECT_TRUE(QDir().mkpath(folder));
        AppState s;
        s.teams = {Team{9101, QStringLiteral("Primeira equipe"), std::nullopt}};
        LocalStore(folder, QString::fromLatin1(AppStateNotifier::kDataFileName))
            .writeBlocking(s.encode());
    }

    std::unique_ptr<QProcess> launch() const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(TESSALY_APP_BINARY), {});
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

void stop(QProcess &process) {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(kStartMs);
}

TEST(OneAppPerDataFolder, ASecondLaunchHandsOverAndTouchesNothing) {
    Home home;
    const QDateTime seeded = QFileInfo(home.dataPath()).lastModified();
    std::unique_ptr<QProcess> first = home.launch();
    ASSERT_TRUE(home.waitUntilHeld()) << first->readAllStandardError().toStdString();
    EXPECT_EQ(home.lockHolder(), first->processId());
    // The first has read the data file and written it back: from here on it is settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(home.dataPath()).lastModified() != seeded; },
                                kStartMs));
    const QMap<QString, QByteArray> before = home.snapshot();

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        std::unique_ptr<QProcess> second = home.launch();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return second->state() == QProcess::NotRunning; }, kStartMs));
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    }
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(home.lockHolder(), first->processId());
    EXPECT_EQ(home.snapshot(), before);
    const AppState onDisk = AppState::decode(
        LocalStore(home.folder, QString::fromLatin1(AppStateNotifier::kDataFileName))
            .readBlocking()
            .value_or("{}"));
    ASSERT_EQ(onDisk.teams.size(), 1);
    EXPECT_EQ(onDisk.teams.first().name, QStringLiteral("Primeira equipe"));
    stop(*first);
}

TEST(OneAppPerDataFolder, TheLockOfAKilledProcessIsTakenOver) {
    Home home;
    std::unique_ptr<QProcess> first = home.launch();
    ASSERT_TRUE(home.waitUntilHeld()) << first->readAllStandardError().toStdString();
    first->kill();
    ASSERT_TRUE(first->waitForFinished(kStartMs));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFile::exists(home.lockPath()));

    std::unique_ptr<QProcess> next = home.launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home.lockHolder() == next->processId(); }, kStartMs))
        << next->readAllStandardError().toStdString();
    ASSERT_TRUE(home.waitUntilHeld());
    EXPECT_EQ(next->state(), QProcess::Running);
    stop(*next);
}

TEST(OneAppPerDataFolder, AHolderThatDoesNotAnswerRefusesTheLaunch) {
    Home home;
    // This test process holds the folder and listens to nobody.
    QLockFile held(home.lockPath());
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));
    const QMap<QString, QByteArray> before = home.snapshot();

    std::unique_ptr<QProcess> refused = home.launch();
    QByteArray told;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            told += refused->readAllStandardError();
            return told.contains("O Tessaly já está aberto") ||
                   refused->state() == QProcess::NotRunning;
        },
        kStartMs));
    ASSERT_TRUE(told.contains("O Tessaly já está aberto")) << told.toStdString();
    // It waits for the coach to read the message, having opened nothing.
    EXPECT_EQ(refused->state(), QProcess::Running);
    EXPECT_EQ(home.snapshot(), before);
    stop(*refused);
    EXPECT_EQ(home.snapshot(), before);
}

} // namespace
} // namespace tessaly::test
