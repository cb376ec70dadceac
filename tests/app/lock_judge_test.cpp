// A lock found in place, whose native lock nobody holds, judged by a take in this process: held
// only for a process that can be its maker (this user's, no kernel thread, started at the tick
// the lock records, or before the file's time in a lock without that line, running this
// program) on this machine, or for another machine. The processes it names are real: copies of
// this very program forked from it, `sleep`, the system's own. A copy of a process's own lock
// put in its place is still that process's.
#include "app/case_names.h"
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

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace tessaly::test {
namespace {

constexpr uid_t kNobodyUser = 65534;

QByteArray thisProgram() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
}

// The processes the locks of the table name, each begun before the lock that names it is written;
// none is made for the table's names alone.
class Named {
public:
    explicit Named(bool make) {
        if (!make) return;
        m_sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        m_sleeper.waitForStarted();
        m_copy.emplace();
        m_firstThreadEnded.emplace(std::nullopt, true);
        if (::geteuid() == 0) m_otherUsers.emplace(kNobodyUser);
        m_kernelThread = someKernelThread();
        m_made = true;
    }
    ~Named() {
        m_sleeper.kill();
        m_sleeper.waitForFinished();
    }
    Named(const Named &) = delete;
    Named &operator=(const Named &) = delete;

    bool made() const {
        return !m_made || (m_sleeper.state() == QProcess::Running && m_copy->pid() > 0 &&
                           m_firstThreadEnded->pid() > 0 && !copyStart().isEmpty());
    }
    qint64 sleeper() const { return m_made ? m_sleeper.processId() : 0; }
    qint64 copy() const { return m_copy ? m_copy->pid() : 0; }
    qint64 firstThreadEnded() const { return m_firstThreadEnded ? m_firstThreadEnded->pid() : 0; }
    // 0 without root, which running a program as another user needs.
    qint64 otherUsers() const { return m_otherUsers ? m_otherUsers->pid() : 0; }
    // 0 where none is visible.
    qint64 kernelThread() const { return m_kernelThread; }
    // The copy's start in ticks since the boot.
    QByteArray copyStart() const { return m_copy ? startTicksOf(m_copy->pid()) : QByteArray(); }

private:
    bool m_made = false;
    QProcess m_sleeper;
    std::optional<LiveCopy> m_copy;
    std::optional<LiveCopy> m_firstThreadEnded;
    std::optional<LiveCopy> m_otherUsers;
    qint64 m_kernelThread = 0;
};

using Take = FolderLock::Take;

struct JudgedCase {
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
    // The maker's start as the lock records it; none in a lock of an earlier version.
    QByteArray ticks = {};
};

// The table, with the processes `named` made (no process where it made none).
std::vector<JudgedCase> judgedCases(const Named &named) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    // A boot id of this system's form, not this boot's.
    QByteArray earlierBoot = boot;
    if (!earlierBoot.isEmpty()) earlierBoot[0] = earlierBoot.at(0) == 'a' ? 'b' : 'a';
    const qint64 gone = 2147480000;
    const qint64 hour = 3600;
    const qint64 copy = named.copy();
    const QByteArray copyStart = named.copyStart();
    const bool root = ::geteuid() == 0;
    return {
        {"its process ended", gone, host, machine, boot, Take::taken},
        {"a live process of another program", named.sleeper(), host, machine, boot, Take::taken},
        {"a live copy of this program", copy, host, machine, boot, Take::heldElsewhere},
        {"a live copy of this program whose first thread ended", named.firstThreadEnded(), host,
         machine, boot, Take::heldElsewhere},
        {"a copy of this program begun after a lock without its maker's start was written",
         copy,
         host,
         machine,
         boot,
         Take::taken,
         {},
         -hour},
        // Its start on the boot clock tells the maker; the file's time, whatever clock set it
        // (one stepped since, a file server's), tells nothing.
        {"a live copy at the start the lock records, dated 2 s before it",
         copy,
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
         copy,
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
         copy,
         host,
         machine,
         boot,
         Take::heldElsewhere,
         {},
         hour,
         false,
         "",
         copyStart},
        // The start is a number, however its digits are written; anything else is no start at
        // all, and the file's time decides as for a lock of an earlier version.
        {"a live copy at the start the lock records after a zero, dated an hour before",
         copy,
         host,
         machine,
         boot,
         Take::heldElsewhere,
         {},
         -hour,
         false,
         "",
         '0' + copyStart},
        {"a live copy at the start the lock records after a plus sign, dated an hour before",
         copy,
         host,
         machine,
         boot,
         Take::heldElsewhere,
         {},
         -hour,
         false,
         "",
         '+' + copyStart},
        {"a live copy at the start the lock records followed by letters, dated an hour before",
         copy,
         host,
         machine,
         boot,
         Take::taken,
         {},
         -hour,
         false,
         "",
         copyStart + "x"},
        {"another copy of this program under the id, started at another tick",
         copy,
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
         copy,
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
         named.otherUsers(),
         host,
         machine,
         boot,
         Take::taken,
         {},
         0,
         false,
         root ? "" : "needs root to run as another user"},
        {"a kernel thread",
         named.kernelThread(),
         host,
         machine,
         boot,
         Take::taken,
         {},
         0,
         false,
         named.kernelThread() > 0 ? "" : "no kernel thread is visible here"},
        {"the system's first process", 1, host, machine, boot, Take::taken},
        {"a live copy, before the machine's restart", copy, host, machine, earlierBoot,
         boot.isEmpty() ? Take::heldElsewhere : Take::taken},
        {"a live copy, a boot line that is no boot id", copy, host, machine, "an-earlier-boot",
         Take::heldElsewhere},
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
        {"another machine, a live id", copy, "quadra-central", "another-machine", "another-boot",
         Take::heldElsewhere, QStringLiteral("quadra-central")},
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
}

class ALockFoundInPlace : public ::testing::TestWithParam<int> {};

TEST_P(ALockFoundInPlace, IsHeldOnlyForAProcessThatCanBeItsMaker) {
    const Named named(true);
    ASSERT_TRUE(named.made());
    const JudgedCase c = judgedCases(named).at(size_t(GetParam()));
    if (*c.skip != '\0') GTEST_SKIP() << c.skip;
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
        EXPECT_TRUE(now.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        return;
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

INSTANTIATE_TEST_SUITE_P(FolderLock, ALockFoundInPlace,
                         ::testing::Range(0, int(judgedCases(Named(false)).size())),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return caseTestName(
                                 judgedCases(Named(false)).at(size_t(info.param)).name);
                         });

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
