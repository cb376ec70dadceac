// A Tessaly in a namespace of its own, over a data folder without native locks, where the lines
// of its lock read here as someone else's: one in a pid namespace of its own names its id there,
// one in a time namespace of its own records its start on a boot clock that namespace moved. Its
// socket, which accepts a connection, tells that it holds the folder, and every judgement of its
// lock leaves the folder to it: the one of a running application that lost its own lock, a
// launch's, and the looks of a launch refused while it hangs. The coach is never told to delete
// its lock.
#include "app/app_processes.h"
#include "app/process_looks.h"

#include <QFile>
#include <QLocalSocket>

#include <csignal>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly::test {
namespace {

enum class OwnNamespace { pid, time };

// Counts, from the moment it is made, what happens to one file of a folder: each time it is
// opened and closed without a write (a look at it), and each time a file of that name is made,
// removed or moved there or away (a change).
class FileEvents {
public:
    FileEvents(const QString &folder, QString name)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_name(std::move(name)) {
        EXPECT_GE(m_fd, 0);
        EXPECT_GE(::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                      IN_CLOSE_NOWRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                          IN_MOVED_TO),
                  0);
    }
    ~FileEvents() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileEvents(const FileEvents &) = delete;
    FileEvents &operator=(const FileEvents &) = delete;

    int looks() {
        read();
        return m_looks;
    }
    int changes() {
        read();
        return m_changes;
    }

private:
    void read() {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0) return;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || QFile::decodeName(event->name) != m_name) continue;
                if (event->mask & IN_CLOSE_NOWRITE)
                    ++m_looks;
                else
                    ++m_changes;
            }
        }
    }

    int m_fd;
    QString m_name;
    int m_looks = 0;
    int m_changes = 0;
};

QByteArray bytesIn(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file of the folder's local socket, where its listener is told by: device and inode.
QByteArray socketFileOf(const QString &folder) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(QDir::tempPath()) + u'/' +
                                              SingleInstance::serverNameFor(folder));
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return {};
    return QByteArray::number(quint64(info.st_dev)) + ':' +
           QByteArray::number(quint64(info.st_ino));
}

class HolderInANamespace : public ::testing::TestWithParam<OwnNamespace> {};

TEST_P(HolderInANamespace, KeepsItsFolderWithoutNativeLocks) {
    const OwnNamespace kind = GetParam();
    const std::optional<QStringList> options =
        kind == OwnNamespace::pid ? ownPidNamespace() : ownTimeNamespace();
    if (!options)
        GTEST_SKIP() << "unshare cannot make the namespace here (needs root or user "
                        "namespaces)";
    Home home(liveGame());
    // A running application, over a folder without native locks, whose lock file is then taken
    // away: the Tessaly in a namespace of its own takes the folder.
    Driven first(
        home.launchProgram(QStringLiteral(TESSALY_CHILD_app_run_child), withoutNativeLocks()));
    ASSERT_TRUE(first.waitFor("ready")) << first.errors().toStdString();
    ASSERT_EQ(first.ask("events 1", "events"), QByteArray("1"));
    ASSERT_EQ(first.ask("flush", "flushed"), QByteArray("1"));
    const QByteArray firstsSocket = socketFileOf(home.folder);
    ASSERT_FALSE(firstsSocket.isEmpty());
    ASSERT_TRUE(QFile::remove(home.lockPath()));
    QStringList arguments = *options;
    if (kind == OwnNamespace::pid) arguments << QStringLiteral("--kill-child");
    std::unique_ptr<QProcess> holder =
        home.launchProgram(QStringLiteral("unshare"), withoutNativeLocks(),
                           arguments << QStringLiteral(TESSALY_APP_BINARY));
    // Until it holds the folder and listens for it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray socket = socketFileOf(home.folder);
            return (home.lockHolder() != 0 && !socket.isEmpty() && socket != firstsSocket) ||
                   holder->state() == QProcess::NotRunning;
        },
        kStartMs))
        << holder->readAllStandardError().toStdString();
    ASSERT_EQ(holder->state(), QProcess::Running) << holder->readAllStandardError().toStdString();
    const QByteArray lock = bytesIn(home.lockPath());
    // The lines read here as another process's: its id in its own pid namespace, or its start on
    // its own boot clock.
    const qint64 holderId =
        kind == OwnNamespace::pid ? childOf(holder->processId()) : holder->processId();
    ASSERT_GT(holderId, 0);
    if (kind == OwnNamespace::pid) {
        ASSERT_EQ(home.lockHolder(), 1);
    } else {
        ASSERT_EQ(home.lockHolder(), holderId);
        ASSERT_NE(lock.split('\n').value(5), startTicksOf(holderId)) << lock.toStdString();
    }

    // The application that lost its lock stops writing, and leaves the holder's lock there.
    ASSERT_EQ(first.ask("events 2", "events"), QByteArray("2"));
    ASSERT_EQ(first.ask("flush", "flushed"), QByteArray("0"));
    EXPECT_TRUE(first.waitFor("notice")) << first.errors().toStdString();
    EXPECT_EQ(bytesIn(home.lockPath()), lock);

    // A launch hands over to the holder while it answers.
    std::unique_ptr<QProcess> second =
        home.launchProgram(QStringLiteral(TESSALY_APP_BINARY), withoutNativeLocks());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return second->state() == QProcess::NotRunning || bytesIn(home.lockPath()) != lock; },
        kStartMs));
    ASSERT_EQ(bytesIn(home.lockPath()), lock);
    stop(*second);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();

    // While it hangs, a launch is refused and told to close it, and looks at its lock every
    // second without taking the folder.
    ASSERT_EQ(::kill(pid_t(holderId), SIGSTOP), 0);
    std::unique_ptr<QProcess> third =
        home.launchProgram(QStringLiteral(TESSALY_APP_BINARY), withoutNativeLocks());
    QByteArray told;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            told += third->readAllStandardError();
            return told.contains("não respondeu") || third->state() == QProcess::NotRunning ||
                   bytesIn(home.lockPath()) != lock;
        },
        kStartMs));
    FileEvents events(home.folder, QString::fromLatin1(SingleInstance::kLockFileName));
    ASSERT_TRUE(told.contains("O Tessaly já está aberto neste computador, mas não respondeu"))
        << told.toStdString();
    EXPECT_FALSE(told.contains("apague o arquivo de trava")) << told.toStdString();
    EXPECT_TRUE(told.contains(QFile::encodeName(home.lockPath()))) << told.toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return events.looks() >= 2 || events.changes() > 0 ||
                   third->state() == QProcess::NotRunning;
        },
        kStartMs));
    ASSERT_EQ(events.changes(), 0);
    EXPECT_EQ(third->state(), QProcess::Running);
    EXPECT_EQ(bytesIn(home.lockPath()), lock);

    // Once it answers again, the refused launch hands over to it.
    ASSERT_EQ(::kill(pid_t(holderId), SIGCONT), 0);
    EXPECT_TRUE(ended(*third));
    told += third->readAllStandardError();
    EXPECT_EQ(third->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(third->exitCode(), 0) << told.toStdString();
    EXPECT_EQ(bytesIn(home.lockPath()), lock);
    EXPECT_EQ(holder->state(), QProcess::Running);

    // The application that lost the folder quits without writing to it.
    const QByteArray data = home.dataBytes();
    sendSignal(first.process(), SIGTERM);
    ASSERT_TRUE(ended(first.process()));
    EXPECT_EQ(first.process().exitCode(), 0) << first.errors().toStdString();
    EXPECT_EQ(home.dataBytes(), data);
    EXPECT_EQ(bytesIn(home.lockPath()), lock);
    stop(*holder);
}

INSTANTIATE_TEST_SUITE_P(OneAppPerDataFolder, HolderInANamespace,
                         ::testing::Values(OwnNamespace::pid, OwnNamespace::time),
                         [](const ::testing::TestParamInfo<OwnNamespace> &info) {
                             return std::string(info.param == OwnNamespace::pid
                                                    ? "OwnPidNamespace"
                                                    : "OwnTimeNamespace");
                         });

} // namespace
} // namespace tessaly::test
