// A Tessaly in a namespace of its own, over a data folder without native locks, where the lines
// of its lock read here as someone else's: one in a pid namespace of its own names its id there,
// one in a time namespace of its own records its start on a boot clock that namespace moved. Its
// socket, which accepts a connection, tells that it holds the folder, and every judgement of its
// lock leaves the folder to it: the one of a running application that lost its own lock, a
// launch's, and the looks of a launch refused while it hangs. The coach is never told to delete
// its lock. One with a temporary folder of its own too, as a sandbox has, is reached through its
// abstract socket alone, however long it hangs; once it has ended, the refused launch opens.
#include "app/app_processes.h"
#include "app/process_looks.h"
#include "core/platform/local_peer.h"

#include <QFile>
#include <QLocalSocket>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace tessaly::test {
namespace {

enum class OwnNamespace { pid, time };

struct HolderCase {
    const char *name;
    OwnNamespace kind;
    // A temporary folder of its own, where it puts its socket file: the other processes look for
    // that file in theirs.
    bool ownTemporaryFolder;
};

const HolderCase kHolderCases[] = {
    {"OwnPidNamespace", OwnNamespace::pid, false},
    {"OwnTimeNamespace", OwnNamespace::time, false},
    {"OwnPidNamespaceAndTemporaryFolder", OwnNamespace::pid, true},
};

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

// The file of the folder's local socket in the temporary folder given, where its listener is told
// by: device and inode.
QByteArray socketFileOf(const QString &folder, const QString &temporary = QDir::tempPath()) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(temporary) + u'/' +
                                              SingleInstance::serverNameFor(folder));
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return {};
    return QByteArray::number(quint64(info.st_dev)) + ':' +
           QByteArray::number(quint64(info.st_ino));
}

// The folder's abstract names that a listener takes connections at, but for `leaving` (one whose
// listener is stopped, and whose queue the looks would fill).
QList<int> abstractListeners(const QString &folder, std::optional<int> leaving = std::nullopt) {
    QList<int> listening;
    for (int which = 0; which < SingleInstance::kAbstractNames; ++which) {
        if (which == leaving) continue;
        QLocalSocket socket;
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(SingleInstance::abstractNameFor(folder, which));
        if (socket.waitForConnected(200)) listening.append(which);
        socket.abort();
    }
    return listening;
}

// The user that the kernel's socket diagnostics tell for a listener of this test's own at an
// abstract name: a full queue leaves them as the one way to tell a holder that hangs from another
// user's.
std::optional<uid_t> ownerOfAListenerOfOurOwn() {
    const QByteArray name = "tessaly-owner-look-" + QByteArray::number(::getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool listening = fd >= 0 &&
                           ::bind(fd, reinterpret_cast<const sockaddr *>(&address), size) == 0 &&
                           ::listen(fd, 1) == 0;
    const std::optional<uid_t> owner =
        listening ? abstractListenerOwner(name) : std::optional<uid_t>();
    if (fd >= 0) ::close(fd);
    return owner;
}

// Connections to every listener at the folder's abstract names, as many as its queue takes (the
// launches that asked a holder that hangs, again and again), kept until the guard goes.
class FullQueues {
public:
    explicit FullQueues(const QString &folder) {
        for (int which = 0; which < SingleInstance::kAbstractNames; ++which) {
            const QByteArray name = SingleInstance::abstractNameFor(folder, which).toUtf8();
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
            const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
            for (int tries = 0; tries < 10000; ++tries) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), size) == 0) {
                    m_connections.push_back(fd);
                    continue;
                }
                const bool full = errno == EAGAIN;
                ::close(fd);
                if (full) ++m_full;
                break;
            }
        }
    }
    ~FullQueues() {
        for (const int fd : m_connections) ::close(fd);
    }
    FullQueues(const FullQueues &) = delete;
    FullQueues &operator=(const FullQueues &) = delete;

    // How many listeners take no more connections.
    int full() const { return m_full; }

private:
    std::vector<int> m_connections;
    int m_full = 0;
};

class HolderInANamespace : public ::testing::TestWithParam<HolderCase> {};

TEST_P(HolderInANamespace, KeepsItsFolderWithoutNativeLocks) {
    const HolderCase &c = GetParam();
    const OwnNamespace kind = c.kind;
    const std::optional<QStringList> options =
        kind == OwnNamespace::pid ? ownPidNamespace() : ownTimeNamespace();
    if (!options)
        GTEST_SKIP() << "unshare cannot make the namespace here (needs root or user "
                        "namespaces)";
    if (c.ownTemporaryFolder) {
        const int diagnostics = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
        if (diagnostics < 0)
            GTEST_SKIP() << "the kernel does not tell a local socket's owner (unix_diag)";
        ::close(diagnostics);
        ASSERT_EQ(ownerOfAListenerOfOurOwn(), std::optional<uid_t>(::geteuid()));
    }
    Home home(liveGame());
    const QString holderTemporary =
        c.ownTemporaryFolder ? home.dir.filePath(QStringLiteral("sandbox-tmp")) : QDir::tempPath();
    ASSERT_TRUE(QDir().mkpath(holderTemporary));
    QMap<QString, QString> holderEnvironment = withoutNativeLocks();
    if (c.ownTemporaryFolder) holderEnvironment.insert(QStringLiteral("TMPDIR"), holderTemporary);
    // A running application, over a folder without native locks, whose lock file is then taken
    // away: the Tessaly in a namespace of its own takes the folder.
    Driven first(
        home.launchProgram(QStringLiteral(TESSALY_CHILD_app_run_child), withoutNativeLocks()));
    ASSERT_TRUE(first.waitFor("ready")) << first.errors().toStdString();
    ASSERT_EQ(first.ask("events 1", "events"), QByteArray("1"));
    ASSERT_EQ(first.ask("flush", "flushed"), QByteArray("1"));
    const QByteArray firstsSocket = socketFileOf(home.folder);
    ASSERT_FALSE(firstsSocket.isEmpty());
    const QList<int> firstsNames = abstractListeners(home.folder);
    ASSERT_EQ(firstsNames.size(), 1);
    ASSERT_TRUE(QFile::remove(home.lockPath()));
    // Kept from looking while the holder starts: between the holder's writing of its lock and its
    // first listening, nothing but the lines tells that lock, and they name no live process here,
    // so a look then would take the folder back from it (one writer all the same, the other).
    ASSERT_EQ(::kill(pid_t(first.process().processId()), SIGSTOP), 0);
    QStringList arguments = *options;
    if (kind == OwnNamespace::pid) arguments << QStringLiteral("--kill-child");
    std::unique_ptr<QProcess> holder =
        home.launchProgram(QStringLiteral("unshare"), holderEnvironment,
                           arguments << QStringLiteral(TESSALY_APP_BINARY));
    // Until it holds the folder and listens for it, at its socket file and at an abstract name
    // (the first still has the other).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray socket = socketFileOf(home.folder, holderTemporary);
            return (home.lockHolder() != 0 && !socket.isEmpty() && socket != firstsSocket &&
                    !abstractListeners(home.folder, firstsNames.value(0)).isEmpty()) ||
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
    ASSERT_EQ(::kill(pid_t(first.process().processId()), SIGCONT), 0);

    // The application that lost its lock stops writing, and leaves the holder's lock there.
    ASSERT_EQ(first.ask("events 2", "events"), QByteArray("2"));
    ASSERT_EQ(first.ask("flush", "flushed"), QByteArray("0"));
    // The band may show before the flush answers.
    EXPECT_TRUE(first.said("notice") || first.waitFor("notice")) << first.errors().toStdString();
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

    if (c.ownTemporaryFolder) {
        // However long it hangs, its queue full of the questions of launches: its socket's
        // owner still tells it from another user's.
        const FullQueues queues(home.folder);
        ASSERT_EQ(queues.full(), 1);
        const int looked = events.looks();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return events.looks() >= looked + 2 || events.changes() > 0 ||
                       third->state() == QProcess::NotRunning;
            },
            kStartMs));
        ASSERT_EQ(events.changes(), 0);
        EXPECT_EQ(third->state(), QProcess::Running);
        // Once it has ended, the refused launch opens, though the application that lost the
        // folder still runs.
        ASSERT_EQ(::kill(pid_t(holderId), SIGKILL), 0);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                told += third->readAllStandardError();
                return told.contains("A pasta de dados ficou livre") ||
                       third->state() == QProcess::NotRunning;
            },
            kStartMs))
            << told.toStdString();
        EXPECT_EQ(home.lockHolder(), third->processId());
    } else {
        // Once it answers again, the refused launch hands over to it.
        ASSERT_EQ(::kill(pid_t(holderId), SIGCONT), 0);
        EXPECT_TRUE(ended(*third));
        told += third->readAllStandardError();
        EXPECT_EQ(third->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(third->exitCode(), 0) << told.toStdString();
        EXPECT_EQ(bytesIn(home.lockPath()), lock);
        EXPECT_EQ(holder->state(), QProcess::Running);
    }

    // The application that lost the folder quits without writing to it: the events it recorded
    // after it lost the folder are nowhere on disk.
    const QByteArray data = home.dataBytes();
    const QByteArray lockNow = bytesIn(home.lockPath());
    sendSignal(first.process(), SIGTERM);
    ASSERT_TRUE(ended(first.process()));
    EXPECT_EQ(first.process().exitCode(), 0) << first.errors().toStdString();
    EXPECT_EQ(eventsOf(home.onDisk(), 9220), 1);
    // The launch that opened may write the file back meanwhile.
    if (!c.ownTemporaryFolder) {
        EXPECT_EQ(home.dataBytes(), data);
    }
    EXPECT_EQ(bytesIn(home.lockPath()), lockNow);
    stop(*third);
    stop(*holder);
}

INSTANTIATE_TEST_SUITE_P(OneAppPerDataFolder, HolderInANamespace, ::testing::ValuesIn(kHolderCases),
                         [](const ::testing::TestParamInfo<HolderCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace tessaly::test
