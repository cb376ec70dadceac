// A lock found in place, whose native lock nobody holds, judged by a take in this process: held
// only for a process that can be its maker (this user's, no kernel thread, started at the tick
// the lock records, or before the file's time in a lock without that line, running this
// program) on this machine, or for another machine. The processes it names are real: copies of
// this very program forked from it, `sleep`, the system's own. A copy of a process's own lock
// put in its place is still that process's.
#include "app/process_looks.h"
#include "core/platform/folder_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaly::test {
namespace {

constexpr uid_t kNobodyUser = 65534;

void *runForever(void *) {
    for (;;) ::pause();
}

// A copy of this program, forked from it, that runs until the guard goes: as another user where
// given, and with its first thread ended while another one runs on where asked.
class LiveCopy {
public:
    explicit LiveCopy(std::optional<uid_t> user = std::nullopt, bool firstThreadEnds = false) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only what is safe in the child of a process with threads, thread creation aside.
            if (user && !becomeUser(*user)) ::_exit(127);
            if (firstThreadEnds) {
                pthread_t thread;
                if (::pthread_create(&thread, nullptr, runForever, nullptr) != 0) ::_exit(126);
                (void)!::write(ready[1], "r", 1);
                // Ends this thread alone, with no unwinding through the test that forked.
                ::syscall(SYS_exit, 0);
            }
            (void)!::write(ready[1], "r", 1);
            runForever(nullptr);
        }
        ::close(ready[1]);
        char got = 0;
        m_ready = m_pid > 0 && ::read(ready[0], &got, 1) == 1;
        ::close(ready[0]);
        if (m_ready && firstThreadEnds)
            m_ready = QTest::qWaitFor([this] { return processStateOf(m_pid) == 'Z'; }, 30000);
    }
    ~LiveCopy() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    LiveCopy(const LiveCopy &) = delete;
    LiveCopy &operator=(const LiveCopy &) = delete;

    qint64 pid() const { return m_ready ? m_pid : 0; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

QByteArray thisProgram() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
}

TEST(FolderLock, ALockIsHeldOnlyForAProcessThatCanBeItsMaker) {
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(sleeper.waitForStarted());
    // Each begun before the locks that name them are written.
    const LiveCopy copy;
    const LiveCopy firstThreadEnded(std::nullopt, true);
    const bool root = ::geteuid() == 0;
    const std::optional<LiveCopy> otherUsers =
        root ? std::make_optional<LiveCopy>(kNobodyUser) : std::nullopt;
    ASSERT_GT(copy.pid(), 0);
    ASSERT_GT(firstThreadEnded.pid(), 0);
    const qint64 kernelThread = someKernelThread();

    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    // A boot id of this system's form, not this boot's.
    QByteArray earlierBoot = boot;
    if (!earlierBoot.isEmpty()) earlierBoot[0] = earlierBoot.at(0) == 'a' ? 'b' : 'a';
    const qint64 gone = 2147480000;
    const qint64 hour = 3600;
    using Take = FolderLock::Take;

    struct Case {
        const char *name;
        qint64 pid;
        QByteArray host, machine, boot;
        Take expected;
        QString otherMachine = {};
        // Seconds the file's time lies from now.
        qint64 dated = 0;
        // No lines at all: a file that is being written, or was cut short.
        bool empty = false;
        // Why the case cannot be made here; empty when it can.
        const char *skip = "";
        // The maker's start in ticks since the boot; none in a lock of an earlier version.
        QByteArray ticks = {};
    };
    const QByteArray copyStart = startTicksOf(copy.pid());
    ASSERT_FALSE(copyStart.isEmpty());
    const Case cases[] = {
        {"its process ended", gone, host, machine, boot, Take::taken},
        {"a live process of another program", sleeper.processId(), host, machine, boot,
         Take::taken},
        {"a live copy of this program", copy.pid(), host, machine, boot, Take::heldElsewhere},
        {"a live copy of this program whose first thread ended", firstThreadEnded.pid(), host,
         machine, boot, Take::heldElsewhere},
        {"a copy of this program begun after a lock without its maker's start was written",
         copy.pid(),
         host,
         machine,
         boot,
         Take::taken,
         {},
         -hour},
        // Its start on the boot clock tells the maker; the file's time, whatever clock set it
        // (one stepped since, a file server's), tells nothing.
        {"a live copy at the start the lock records, dated 2 s before it",
         copy.pid(),
         host,
         machine,
         boot,
         Take::heldElsewhere,
         {},
         -2,
         false,
         "",
         copyStart},
        {"a live copy at the start the lock records, dated an hour before",
         copy.pid(),
         host,
         machine,
         boot,
         Take::heldElsewhere,
         {},
         -hour,
         false,
         "",
         copyStart},
        {"a live copy at the start the lock records, dated an hour ahead",
         copy.pid(),
         host,
         machine,
         boot,
         Take::heldElsewhere,
         {},
         hour,
         false,
         "",
         copyStart},
        {"another copy of this program under the id, started at another tick",
         copy.pid(),
         host,
         machine,
         boot,
         Take::taken,
         {},
         0,
         false,
         "",
         anotherStart(copyStart)},
        {"a live copy at the start an earlier boot recorded",
         copy.pid(),
         host,
         machine,
         earlierBoot,
         boot.isEmpty() ? Take::heldElsewhere : Take::taken,
         {},
         0,
         false,
         "",
         copyStart},
        {"a copy of this program run by another user",
         otherUsers ? otherUsers->pid() : 0,
         host,
         machine,
         boot,
         Take::taken,
         {},
         0,
         false,
         root ? "" : "needs root to run as another user"},
        {"a kernel thread",
         kernelThread,
         host,
         machine,
         boot,
         Take::taken,
         {},
         0,
         false,
         kernelThread > 0 ? "" : "no kernel thread is visible here"},
        {"the system's first process", 1, host, machine, boot, Take::taken},
        {"a live copy, before the machine's restart", copy.pid(), host, machine, earlierBoot,
         boot.isEmpty() ? Take::heldElsewhere : Take::taken},
        {"a live copy, a boot line that is no boot id", copy.pid(), host, machine,
         "an-earlier-boot", Take::heldElsewhere},
        {"no machine id, another host name, this boot",
         gone,
         "outro-nome",
         {},
         boot,
         boot.isEmpty() ? Take::heldElsewhere : Take::taken,
         boot.isEmpty() ? QStringLiteral("outro-nome") : QString()},
        {"no machine id, another host name, another boot",
         gone,
         "outro-nome",
         {},
         "another-boot",
         Take::heldElsewhere,
         QStringLiteral("outro-nome")},
        {"another machine, a live id", copy.pid(), "quadra-central", "another-machine",
         "another-boot", Take::heldElsewhere, QStringLiteral("quadra-central")},
        {"another machine, an id that is free here", gone, "quadra-central", "another-machine",
         "another-boot", Take::heldElsewhere, QStringLiteral("quadra-central")},
        {"another machine of the same name", gone, host, "another-machine", "another-boot",
         Take::heldElsewhere, QString::fromUtf8(host)},
        {"an empty file just made", 0, {}, {}, {}, Take::heldElsewhere, {}, 0, true},
        {"an empty file an hour old", 0, {}, {}, {}, Take::taken, {}, -hour, true},
        {"an empty file dated an hour ahead (the clock set back)",
         0,
         {},
         {},
         {},
         Take::taken,
         {},
         hour,
         true},
    };
    QStringList notMade;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.skip != '\0') {
            notMade << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(c.name),
                                                     QString::fromUtf8(c.skip));
            continue;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tessaly.lock"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            if (!c.empty)
                file.write(QByteArray::number(c.pid) + '\n' + thisProgram() + '\n' + c.host + '\n' +
                           c.machine + '\n' + c.boot + '\n' +
                           (c.ticks.isEmpty() ? QByteArray() : c.ticks + '\n'));
        }
        if (c.dated != 0) {
            ASSERT_TRUE(dateBy(path, c.dated));
        }
        QFile found(path);
        ASSERT_TRUE(found.open(QIODevice::ReadOnly));
        const QByteArray before = found.readAll();
        found.close();

        FolderLock lock(path);
        EXPECT_EQ(lock.tryTake(), c.expected);
        EXPECT_EQ(lock.otherMachine(), c.otherMachine);
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        const QByteArray now = after.readAll();
        if (c.expected == Take::taken) {
            EXPECT_TRUE(
                now.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
            continue;
        }
        EXPECT_EQ(now, before) << "a lock that cannot be judged stale stays as it is";
        EXPECT_FALSE(lock.isTaken());
        // A held lock of this machine names its holder by what the system tells of it.
        if (c.otherMachine.isEmpty() && c.pid > 0) {
            EXPECT_TRUE(lock.holder().running);
            EXPECT_TRUE(lock.holder().sameProgram);
            EXPECT_EQ(lock.holder().program.toUtf8(), thisProgram().left(15))
                << "a process whose first thread ended is named by its thread name";
        }
    }
    sleeper.kill();
    sleeper.waitForFinished();
    // Shown in the run's summary, beside the cases that passed.
    if (!notMade.isEmpty()) GTEST_SKIP() << "not made here: " << notMade.join(u"; ").toStdString();
}

// A copy of a process's own lock put in its place (a sync, backup or restore tool copies the file
// and moves the copy over it) is still that process's: it holds it on, its native lock included,
// and lets it go at the end. A copy naming another start, or one whose native lock another
// descriptor holds, is someone else's and stays.
TEST(FolderLock, ACopyOfItsOwnLockPutInItsPlaceIsStillItsOwn) {
    const auto sameBytes = [](const QByteArray &own) { return own; };
    const struct {
        const char *name;
        std::function<QByteArray(const QByteArray &own)> copy;
        bool nativeHeldElsewhere;
        bool own;
    } cases[] = {
        {"a copy of every byte", sameBytes, false, true},
        {"a copy naming another start",
         [](const QByteArray &own) {
             QList<QByteArray> lines = own.split('\n');
             lines[5] = anotherStart(lines.value(5));
             return lines.join('\n');
         },
         false, false},
        {"a copy whose native lock another descriptor holds", sameBytes, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tessaly.lock"));
        FolderLock lock(path);
        ASSERT_EQ(lock.tryTake(), FolderLock::Take::taken);
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray own = written.readAll();
        ASSERT_EQ(own.count('\n'), 6) << own.toStdString();

        const QString copyPath = dir.filePath(QStringLiteral("copia"));
        QFile copy(copyPath);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(c.copy(own));
        copy.close();
        int other = -1;
        if (c.nativeHeldElsewhere) {
            other = ::open(QFile::encodeName(copyPath).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        }
        ASSERT_EQ(
            ::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(path).constData()),
            0);

        EXPECT_EQ(lock.check(), FolderLock::OnDisk::replaced);
        EXPECT_EQ(lock.holdOwnCopy(), c.own);
        EXPECT_EQ(lock.check(), c.own ? FolderLock::OnDisk::held : FolderLock::OnDisk::replaced);
        const int probe = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(probe, 0);
        EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB) != 0, c.own || c.nativeHeldElsewhere)
            << "the copy held is held natively too";
        ::close(probe);
        lock.release();
        EXPECT_EQ(QFile::exists(path), !c.own) << "only its own lock goes with it";
        if (other >= 0) ::close(other);
    }
}

} // namespace
} // namespace tessaly::test
