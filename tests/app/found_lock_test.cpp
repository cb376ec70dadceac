// What a launch of the real application finds where its data folder's lock goes, each made on
// purpose: a lock left by a process that can no longer hold the folder is taken, whatever its id
// names now, and whoever else listens at the folder's sockets; anything else is left as it is,
// and the coach is told which file is in the way, or which process holds the folder. Every launch
// does one or the other within the test's limit, waiting on nothing that may never come.
#include "app/app_processes.h"
#include "app/case_names.h"
#include "app/process_looks.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace tessaly::test {
namespace {

constexpr uid_t kNobody = 65534;

QByteArray appProgram() {
    return QFileInfo(QStringLiteral(TESSALY_APP_BINARY)).fileName().toUtf8();
}

// A lock of this machine's id and boot naming `pid`, `program` and `host`, and the maker's start
// where given.
QByteArray lockOfThisMachine(qint64 pid, const QByteArray &program, const QByteArray &host,
                             const QByteArray &boot = QSysInfo::bootUniqueId(),
                             const QByteArray &ticks = {}) {
    return QByteArray::number(pid) + '\n' + program + '\n' + host + '\n' +
           QSysInfo::machineUniqueId() + '\n' + boot + '\n' +
           (ticks.isEmpty() ? QByteArray() : ticks + '\n');
}

QByteArray thisHost() { return QSysInfo::machineHostName().toUtf8(); }

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The kind and identity of what stands at `path`, its link not followed.
QByteArray whatIsAt(const QString &path) {
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return "nothing";
    return QByteArray::number(info.st_mode) + '@' + QByteArray::number(quint64(info.st_ino));
}

// A child of this test that has ended and that nobody reaps while the guard stands.
class Zombie {
public:
    Zombie() : m_pid(::fork()) {
        if (m_pid == 0) ::_exit(0);
        siginfo_t info{};
        // Waits for its end, and leaves it unreaped.
        if (m_pid > 0) ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT);
    }
    ~Zombie() {
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    Zombie(const Zombie &) = delete;
    Zombie &operator=(const Zombie &) = delete;
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid;
};

bool ownTree(const QString &root, uid_t user) {
    bool owned = ::lchown(QFile::encodeName(root).constData(), user, user) == 0;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        owned = ::lchown(QFile::encodeName(it.next()).constData(), user, user) == 0 && owned;
    return owned;
}

// A process that runs "tessaly" as this system names programs (a copy of `sleep` under that
// name) and never answers: as another user where given, begun when it is made.
class StandInTessaly {
public:
    explicit StandInTessaly(std::optional<uid_t> user = std::nullopt) {
        // Where every user may run it.
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        const QString program = m_dir.filePath(QString::fromUtf8(appProgram()));
        if (!QFile::copy(QStringLiteral("/bin/sleep"), program) ||
            !QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther))
            return;
        m_process.setChildProcessModifier([user] {
            if (user && !becomeUser(*user)) ::_exit(127);
        });
        m_process.start(program, {QStringLiteral("600")});
        m_process.waitForStarted(kStartMs);
    }
    ~StandInTessaly() { stop(m_process); }
    StandInTessaly(const StandInTessaly &) = delete;
    StandInTessaly &operator=(const StandInTessaly &) = delete;
    qint64 pid() const {
        return m_process.state() == QProcess::Running ? m_process.processId() : 0;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// A copy of this test, forked from it, that listens as another user at the folder's first
// abstract name and at its socket file (open to every user) and never answers. Both are made
// here, where only this test's user may make files, and listened at once it runs as that user:
// the listening sockets carry its credentials.
class OtherUsersListener {
public:
    OtherUsersListener(const QString &folder, uid_t user) {
        const QByteArray file = QFile::encodeName(QDir::cleanPath(QDir::tempPath()) + u'/' +
                                                  SingleInstance::serverNameFor(folder));
        const QByteArray abstract = SingleInstance::abstractNameFor(folder).toUtf8();
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only calls that are safe in the child of a process with threads.
            const int atFile = boundAt(file, false);
            const int atName = boundAt(abstract, true);
            const char *path = file.constData();
            if (atFile < 0 || atName < 0 || ::chown(path, user, user) != 0 ||
                ::chmod(path, 0777) != 0 || !becomeUser(user) || ::listen(atFile, 8) != 0 ||
                ::listen(atName, 8) != 0)
                ::_exit(127);
            (void)!::write(ready[1], "r", 1);
            runForever(nullptr);
        }
        ::close(ready[1]);
        char got = 0;
        m_ready = m_pid > 0 && ::read(ready[0], &got, 1) == 1;
        ::close(ready[0]);
    }
    ~OtherUsersListener() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    OtherUsersListener(const OtherUsersListener &) = delete;
    OtherUsersListener &operator=(const OtherUsersListener &) = delete;
    bool listening() const { return m_ready; }

private:
    // A local socket bound at `name`, a path or an abstract name; -1 when it cannot be.
    static int boundAt(const QByteArray &name, bool abstract) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t skip = abstract ? 1 : 0;
        if (skip + size_t(name.size()) >= sizeof address.sun_path) return -1;
        std::memcpy(address.sun_path + skip, name.constData(), size_t(name.size()));
        const auto size =
            socklen_t(abstract ? offsetof(sockaddr_un, sun_path) + skip + size_t(name.size())
                               : sizeof address);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), size) != 0)
            return -1;
        return fd;
    }

    pid_t m_pid = -1;
    bool m_ready = false;
};

// Whether a process of `user` that asks at each of the folder's abstract names to show the window
// is answered that it was shown.
bool shownToAnotherUser(const QString &folder, uid_t user) {
    QList<QByteArray> names;
    for (int which = 0; which < SingleInstance::kAbstractNames; ++which)
        names.append(SingleInstance::abstractNameFor(folder, which).toUtf8());
    const pid_t asker = ::fork();
    if (asker == 0) {
        // Only calls that are safe in the child of a process with threads.
        if (!becomeUser(user)) ::_exit(127);
        for (const QByteArray &name : names) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
            const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            timeval limit{10, 0};
            char answer[8] = {};
            if (fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0 &&
                ::connect(fd, reinterpret_cast<const sockaddr *>(&address), size) == 0 &&
                ::write(fd, "show\n", 5) == 5 && ::read(fd, answer, 5) == 5 &&
                std::memcmp(answer, "shown", 5) == 0)
                ::_exit(0);
            if (fd >= 0) ::close(fd);
        }
        ::_exit(1);
    }
    int status = 0;
    return asker > 0 && ::waitpid(asker, &status, 0) == asker && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The user of the process that listens at the folder's socket file; -1 when none does.
qint64 listenerUserFor(const QString &folder) {
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::serverNameFor(folder));
    if (!socket.waitForConnected(200)) return -1;
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
               ? qint64(peer.uid)
               : -1;
}

bool answersFor(const QString &folder) {
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::serverNameFor(folder));
    return socket.waitForConnected(200);
}

// The processes that the locks of the table name, or that stand for a lock's maker, each begun
// before the lock that names it is written; none is made for the table's names alone.
class Made {
public:
    explicit Made(bool make) {
        if (!make) return;
        m_sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        m_sleeper.waitForStarted();
        m_zombie.emplace();
        m_standIn.emplace();
        if (::geteuid() == 0) m_otherUsers.emplace(kNobody);
        m_kernelThread = someKernelThread();
        m_made = true;
    }
    ~Made() { stop(m_sleeper); }
    Made(const Made &) = delete;
    Made &operator=(const Made &) = delete;

    bool made() const {
        return !m_made || (m_sleeper.state() == QProcess::Running && m_zombie->pid() > 0 &&
                           processStateOf(m_zombie->pid()) == 'Z' && m_standIn->pid() > 0);
    }
    qint64 sleeper() const { return m_made ? m_sleeper.processId() : 0; }
    qint64 zombie() const { return m_zombie ? m_zombie->pid() : 0; }
    // Programs named as this one.
    qint64 standIn() const { return m_standIn ? m_standIn->pid() : 0; }
    // 0 without root, which running a program as another user needs.
    qint64 otherUsers() const { return m_otherUsers ? m_otherUsers->pid() : 0; }
    // 0 where none is visible.
    qint64 kernelThread() const { return m_kernelThread; }

private:
    bool m_made = false;
    QProcess m_sleeper;
    std::optional<Zombie> m_zombie;
    std::optional<StandInTessaly> m_standIn;
    std::optional<StandInTessaly> m_otherUsers;
    qint64 m_kernelThread = 0;
};

enum class Launch {
    plain,
    // Through a shell that writes its own id in the lock and then becomes the application,
    // which keeps that id.
    ownIdWritten,
    // As the first process of a pid namespace of its own: the same id at every launch.
    ownPidNamespace,
    // Without root's right to read every file, where the test runs as root.
    withoutRoot,
    // Over a folder without native locks, where the lock's lines and the folder's sockets tell.
    withoutNativeLocks,
};

struct FoundCase {
    const char *name;
    Launch launch;
    // Makes what the launch finds at the path, in the home given; false when it cannot.
    std::function<bool(const Home &home)> make;
    // Empty: the folder is taken. Otherwise the words the coach is told.
    QByteArray told;
    // Only the machine id tells that the lock is this machine's.
    bool byMachineId = false;
    // The application opens without the lock: none can be made in the folder.
    bool opensWithoutLock = false;
    // Why the case cannot be made here; empty when it can.
    const char *skip = "";
    // Another user listens at the folder's sockets while the launch judges the lock.
    bool anotherUserListens = false;
};

// The table, with the processes `made` made (no process where it made none).
std::vector<FoundCase> foundCases(const Made &made) {
    const bool root = ::geteuid() == 0;
    const qint64 gone = 2147480000;
    const qint64 standIn = made.standIn();
    const auto lockNaming = [](qint64 pid, qint64 dated = 0,
                               const QByteArray &program = appProgram(),
                               const QByteArray &ticks = {}) {
        return [pid, dated, program, ticks](const Home &home) {
            return writeBytes(home.lockPath(),
                              lockOfThisMachine(pid, program, thisHost(), QSysInfo::bootUniqueId(),
                                                ticks)) &&
                   (dated == 0 || dateBy(home.lockPath(), dated));
        };
    };
    // A test run as root launches as another user, whose files it makes the home's, so that
    // what that user may not read or write is made so for the launch.
    const auto forTheLaunch = [root](const Home &home) {
        return !root || ownTree(home.dir.path(), kNobody);
    };
    return {
        {"the launch's own id", Launch::ownIdWritten, {}, {}},
        {"the launch's own id in a pid namespace of its own",
         Launch::ownPidNamespace,
         lockNaming(1),
         {}},
        {"a process that ended and was not reaped", Launch::plain, lockNaming(made.zombie()), {}},
        {"a kernel thread",
         Launch::plain,
         lockNaming(made.kernelThread()),
         {},
         false,
         false,
         made.kernelThread() > 0 ? "" : "no kernel thread is visible here"},
        {"the system's first process", Launch::plain, lockNaming(1), {}},
        {"a live process of another program",
         Launch::plain,
         lockNaming(made.sleeper(), 0, "sleep"),
         {}},
        // Anyone may listen there: only a Tessaly of this user holds a folder by its socket.
        {"a stale lock without native locks, another user listening at the folder's sockets",
         Launch::withoutNativeLocks,
         lockNaming(made.zombie()),
         {},
         false,
         false,
         root ? "" : "needs root to listen as another user",
         true},
        {"a Tessaly of another user",
         Launch::plain,
         lockNaming(made.otherUsers()),
         {},
         false,
         false,
         root ? "" : "needs root to run a program as another user"},
        {"a Tessaly begun after a lock without its maker's start was written",
         Launch::plain,
         lockNaming(standIn, -3600),
         {}},
        {"a Tessaly under the lock's id that started at another tick (a reused id)",
         Launch::plain,
         lockNaming(standIn, 0, appProgram(), anotherStart(startTicksOf(standIn))),
         {}},
        {"an empty file dated an hour ahead (the clock set back)",
         Launch::plain,
         [](const Home &home) {
             return writeBytes(home.lockPath(), {}) && dateBy(home.lockPath(), 3600);
         },
         {}},
        {"this machine under the host name it had",
         Launch::plain,
         [gone](const Home &home) {
             return writeBytes(home.lockPath(),
                               lockOfThisMachine(gone, appProgram(), "nome-antigo"));
         },
         {},
         true},
        {"no machine id, a new host name, this boot",
         Launch::plain,
         [gone](const Home &home) {
             return writeBytes(home.lockPath(), QByteArray::number(gone) + '\n' + appProgram() +
                                                    "\nnome-novo\n\n" + QSysInfo::bootUniqueId() +
                                                    '\n');
         },
         {},
         false,
         false,
         QSysInfo::bootUniqueId().isEmpty() ? "this system has no boot id" : ""},
        // The folder is root's where the test runs as root (the launch then runs as another
        // user); otherwise its own permissions keep this user out.
        {"a read-only folder with a stale lock",
         Launch::withoutRoot,
         [root, gone, forTheLaunch](const Home &home) {
             const QByteArray folder = QFile::encodeName(home.folder);
             return forTheLaunch(home) &&
                    writeBytes(home.lockPath(),
                               lockOfThisMachine(gone, appProgram(), thisHost())) &&
                    (!root || ::lchown(folder.constData(), 0, 0) == 0) &&
                    ::chmod(folder.constData(), 0555) == 0;
         },
         {},
         false,
         true},
        {"a live Tessaly of this user that does not answer", Launch::plain, lockNaming(standIn),
         "O Tessaly já está aberto (processo " + QByteArray::number(standIn) +
             ", “tessaly”), mas não respondeu"},
        {"a folder", Launch::plain, [](const Home &home) { return QDir().mkdir(home.lockPath()); },
         "no lugar do arquivo de trava dela há uma pasta"},
        {"a file that cannot be read", Launch::withoutRoot,
         [gone, forTheLaunch](const Home &home) {
             return forTheLaunch(home) &&
                    writeBytes(home.lockPath(),
                               lockOfThisMachine(gone, appProgram(), thisHost())) &&
                    QFile::setPermissions(home.lockPath(), QFileDevice::Permissions());
         },
         "no lugar do arquivo de trava dela há um arquivo que não pode ser lido"},
        {"a link that leads nowhere", Launch::plain,
         [](const Home &home) {
             return QFile::link(home.dir.filePath(QStringLiteral("nada")), home.lockPath());
         },
         "no lugar do arquivo de trava dela há um atalho (link simbólico)"},
        {"a link to a stale lock", Launch::plain,
         [gone](const Home &home) {
             const QString target = home.dir.filePath(QStringLiteral("outra.lock"));
             return writeBytes(target, lockOfThisMachine(gone, appProgram(), thisHost())) &&
                    QFile::link(target, home.lockPath());
         },
         "no lugar do arquivo de trava dela há um atalho (link simbólico)"},
        {"a named pipe", Launch::plain,
         [](const Home &home) {
             return ::mkfifo(QFile::encodeName(home.lockPath()).constData(), 0600) == 0;
         },
         "no lugar do arquivo de trava dela há um arquivo especial (como um pipe)"},
    };
}

// The launch of one case, started over `home`; `holder` gets the id it holds the folder by.
std::unique_ptr<QProcess> launchFor(Launch launch, const Home &home,
                                    const std::optional<QStringList> &pidNamespace,
                                    qint64 &holder) {
    std::unique_ptr<QProcess> process;
    switch (launch) {
    case Launch::plain:
        process = home.launch();
        holder = process->processId();
        break;
    case Launch::ownIdWritten:
        process = home.launchProgram(
            QStringLiteral("sh"), {},
            {QStringLiteral("-c"),
             QStringLiteral("printf '%s\\n%s\\n%s\\n%s\\n%s\\n' \"$$\" \"$5\" \"$2\" \"$3\" "
                            "\"$4\" > \"$1\" && exec \"$0\""),
             QStringLiteral(TESSALY_APP_BINARY), home.lockPath(), QString::fromUtf8(thisHost()),
             QString::fromUtf8(QSysInfo::machineUniqueId()),
             QString::fromUtf8(QSysInfo::bootUniqueId()), QString::fromUtf8(appProgram())});
        holder = process->processId();
        break;
    case Launch::ownPidNamespace:
        process =
            home.launchProgram(QStringLiteral("unshare"), {},
                               *pidNamespace + QStringList{QStringLiteral("--kill-child"),
                                                           QStringLiteral(TESSALY_APP_BINARY)});
        holder = 1;
        break;
    case Launch::withoutNativeLocks:
        process = home.launchProgram(QStringLiteral(TESSALY_APP_BINARY), withoutNativeLocks());
        holder = process->processId();
        break;
    case Launch::withoutRoot:
        process = home.launchProgram(QStringLiteral(TESSALY_APP_BINARY), {}, {}, [] {
            if (::geteuid() == 0 && !becomeUser(kNobody)) ::_exit(127);
        });
        holder = process->processId();
        break;
    }
    return process;
}

class WhatStandsWhereTheLockGoes : public ::testing::TestWithParam<int> {};

TEST_P(WhatStandsWhereTheLockGoes, IsTakenOrNamed) {
    const Made made(true);
    ASSERT_TRUE(made.made());
    const FoundCase c = foundCases(made).at(size_t(GetParam()));
    const std::optional<QStringList> pidNamespace =
        c.launch == Launch::ownPidNamespace ? ownPidNamespace() : std::nullopt;
    if (c.launch == Launch::ownPidNamespace && !pidNamespace)
        GTEST_SKIP() << "no pid namespace of its own (unshare -p -f --mount-proc)";
    if (c.byMachineId && QSysInfo::machineUniqueId().isEmpty())
        GTEST_SKIP() << "this system has no machine id";
    if (*c.skip != '\0') GTEST_SKIP() << c.skip;
    Home home;
    ASSERT_TRUE(!c.make || c.make(home)) << std::strerror(errno);
    const QMap<QString, QByteArray> before = home.snapshot();
    const QByteArray found = whatIsAt(home.lockPath());
    const QByteArray dataBefore = home.dataBytes();
    std::optional<OtherUsersListener> otherUsers;
    if (c.anotherUserListens) {
        otherUsers.emplace(home.folder, kNobody);
        ASSERT_TRUE(otherUsers->listening());
        ASSERT_EQ(listenerUserFor(home.folder), kNobody);
    }

    qint64 holder = 0;
    const std::unique_ptr<QProcess> launch = launchFor(c.launch, home, pidNamespace, holder);
    QByteArray errors;
    const auto read = [&] { errors += launch->readAllStandardError(); };

    if (c.opensWithoutLock) {
        // It opens, as over a read-only folder without a lock, leaving the lock as it was.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                read();
                return errors.contains("sem trava da pasta de dados") ||
                       launch->state() == QProcess::NotRunning;
            },
            kStartMs))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains("sem trava da pasta de dados")) << errors.toStdString();
        EXPECT_FALSE(errors.contains("não respondeu")) << errors.toStdString();
        EXPECT_EQ(launch->state(), QProcess::Running);
        stop(*launch);
        EXPECT_EQ(whatIsAt(home.lockPath()), found);
        EXPECT_EQ(home.dataBytes(), dataBefore);
        return;
    }
    if (c.told.isEmpty()) {
        // Until it holds the folder, or says why it does not.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                read();
                return home.lockHolder() == holder || errors.contains("trava") ||
                       launch->state() == QProcess::NotRunning;
            },
            kStartMs))
            << errors.toStdString();
        ASSERT_EQ(home.lockHolder(), holder) << errors.toStdString();
        EXPECT_TRUE(home.waitUntilHeld());
        // The launch listens at the socket file in place of the other user's, and answers no
        // other user's question.
        if (c.anotherUserListens) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return listenerUserFor(home.folder) == qint64(::geteuid()); }, kStartMs));
            // Asked where the other user no longer listens, never to answer.
            otherUsers.reset();
            EXPECT_FALSE(shownToAnotherUser(home.folder, kNobody));
        }
        read();
        EXPECT_FALSE(errors.contains("já está aberto")) << errors.toStdString();
        // Ended with it, the one in a namespace of its own included (--kill-child).
        stop(*launch);
        return;
    }

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            read();
            return errors.contains(c.told) || launch->state() == QProcess::NotRunning;
        },
        kStartMs));
    EXPECT_TRUE(errors.contains(c.told)) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QFile::encodeName(home.lockPath()))) << errors.toStdString();
    EXPECT_FALSE(errors.contains("serão salvos")) << errors.toStdString();
    // It waits for the coach to read it, having opened and written nothing, and left what it
    // found as it was.
    EXPECT_EQ(launch->state(), QProcess::Running);
    EXPECT_FALSE(answersFor(home.folder));
    stop(*launch);
    EXPECT_EQ(home.snapshot(), before);
    EXPECT_EQ(whatIsAt(home.lockPath()), found);
}

INSTANTIATE_TEST_SUITE_P(OneAppPerDataFolder, WhatStandsWhereTheLockGoes,
                         ::testing::Range(0, int(foundCases(Made(false)).size())),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return caseTestName(
                                 foundCases(Made(false)).at(size_t(info.param)).name);
                         });

// On a file system without native locks a live Tessaly's lock is told by the start it records on
// the boot clock, never by a wall clock: whatever time the lock carries (a clock stepped since, a
// file server's), and wherever the second launch's clock stands, the second hands over to the
// first, which keeps its folder. A lock naming another copy of the program under that id, started
// at another tick, is taken at once: nothing listens for that folder. Each launch ends its wait at
// what it does, the take or the refusal.
TEST(OneAppPerDataFolder, WithoutNativeLocksALiveHolderKeepsItsFolderWhateverTheClocks) {
    Home home;
    std::unique_ptr<QProcess> first =
        home.launchProgram(QStringLiteral(TESSALY_APP_BINARY), withoutNativeLocks());
    ASSERT_TRUE(home.waitUntilHeld()) << first->readAllStandardError().toStdString();
    ASSERT_EQ(home.lockHolder(), first->processId());
    {
        // Nothing holds the file natively: the folder is the first's by its lines alone.
        const int probe = ::open(QFile::encodeName(home.lockPath()).constData(), O_RDONLY);
        ASSERT_GE(probe, 0);
        EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0);
        ::close(probe);
    }
    const auto lockBytes = [&home] {
        QFile file(home.lockPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray lock = lockBytes();
    const qint64 started = startedAtOf(first->processId());
    ASSERT_GT(started, 0);

    const struct {
        const char *name;
        // The lock's time, in seconds from its maker's start; 0 leaves it as written.
        qint64 datedFromStart;
        qint64 secondLaunchClock;
    } cases[] = {
        {"the lock dated 2 s before its maker started", -2, 0},
        {"the lock dated an hour before its maker started", -3600, 0},
        {"the lock dated an hour after its maker started", 3600, 0},
        {"the second launch's clock an hour ahead", 0, 3600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.datedFromStart != 0) {
            ASSERT_TRUE(dateBy(home.lockPath(), started + c.datedFromStart - ::time(nullptr)));
        }
        std::unique_ptr<QProcess> second = home.launchProgram(
            QStringLiteral(TESSALY_APP_BINARY), withoutNativeLocks(c.secondLaunchClock));
        // Until it hands over, or takes the folder.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return second->state() == QProcess::NotRunning || lockBytes() != lock; },
            kStartMs));
        EXPECT_EQ(lockBytes(), lock);
        stop(*second);
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
        EXPECT_EQ(first->state(), QProcess::Running);
    }
    stop(*first);

    Home reused;
    const StandInTessaly standIn;
    ASSERT_GT(standIn.pid(), 0);
    ASSERT_TRUE(writeBytes(reused.lockPath(),
                           lockOfThisMachine(standIn.pid(), appProgram(), thisHost(),
                                             QSysInfo::bootUniqueId(),
                                             anotherStart(startTicksOf(standIn.pid())))));
    std::unique_ptr<QProcess> launch =
        reused.launchProgram(QStringLiteral(TESSALY_APP_BINARY), withoutNativeLocks());
    // Until it takes the folder, or says why it does not.
    QByteArray told;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            told += launch->readAllStandardError();
            return reused.lockHolder() == launch->processId() || told.contains("trava") ||
                   launch->state() == QProcess::NotRunning;
        },
        kStartMs));
    ASSERT_EQ(reused.lockHolder(), launch->processId()) << told.toStdString();
    EXPECT_TRUE(reused.waitUntilHeld());
    stop(*launch);
}

} // namespace
} // namespace tessaly::test
