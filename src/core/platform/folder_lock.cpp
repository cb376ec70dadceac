#include "core/platform/folder_lock.h"

#include "core/platform/other_processes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <optional>

#if defined(Q_OS_UNIX)
#include <cctype>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tessaly {

#if defined(Q_OS_UNIX)

namespace {

// A launch judging a file holds its native lock for a moment. A take that meets the native lock
// of the file it has just made held asks again a few times; then it makes a new file, which no
// judge holds, rather than wait: the judge of the old one finds it gone.
constexpr int kNativeLockAttempts = 4;
constexpr useconds_t kNativeLockPauseUs = 10000;
// Rounds of making a file: each stale lock removed and each contended file made anew costs one.
constexpr int kTakeRounds = 8;
// In a lock without its maker's start: a process begun after the lock was written did not write
// it. Process start times come in clock ticks and the two clocks are read a moment apart: a
// second of slack.
constexpr double kStartSlackSeconds = 1.0;
// A file without its content yet is one that a launch is making, unless it is older (or, with
// the clock set back since, newer) than this.
constexpr qint64 kEmptyFileSeconds = 10;

QByteArray lockContents() {
    QByteArray contents = QByteArray::number(qint64(::getpid())) + '\n' +
                          ownProgramName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
                          '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() +
                          '\n';
    // Meaningful only with the boot it counts from.
    if (ownStartTicks() && !QSysInfo::bootUniqueId().isEmpty())
        contents += QByteArray::number(*ownStartTicks()) + '\n';
    return contents;
}

bool writeAll(int fd, const QByteArray &bytes) {
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= written;
    }
    return true;
}

// The lines of a lock file; a line the file does not have is empty.
struct LockLines {
    qint64 pid = 0;
    QByteArray program;
    QByteArray host;
    QByteArray machine;
    QByteArray boot;
    // The maker's start in ticks since that boot; none in a lock of an earlier version.
    std::optional<quint64> startTicks;
};

// None when the file cannot be read.
std::optional<LockLines> linesIn(int fd) {
    char buffer[4096];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    if (got < 0) return std::nullopt;
    const QList<QByteArray> lines = QByteArray(buffer, qsizetype(got)).split('\n');
    LockLines out;
    bool ok = false;
    out.pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok) out.pid = 0;
    out.program = lines.value(1).trimmed();
    out.host = lines.value(2).trimmed();
    out.machine = lines.value(3).trimmed();
    out.boot = lines.value(4).trimmed();
    out.startTicks = clockTicksIn(lines.value(5).trimmed());
    return out;
}

bool sameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lines were written on another machine. The machine id decides where the file and this
// system both have one; without it, a lock of this boot was written here, whatever host name
// the machine had then (a container gets a new one at each start). Only then the host name,
// which changes with networks and renames, and which two machines may share. A machine says
// nothing of another machine's processes.
bool writtenElsewhere(const LockLines &lines) {
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!lines.machine.isEmpty() && !machine.isEmpty()) return lines.machine != machine;
    const QByteArray boot = QSysInfo::bootUniqueId();
    if (!lines.boot.isEmpty() && lines.boot == boot) return false;
    return !lines.host.isEmpty() && lines.host != QSysInfo::machineHostName().toUtf8();
}

// The machine restarted since the lines were written: they hold a boot id of this system's
// form (on Linux a UUID) other than this boot's. Anything else in that line proves nothing.
bool bootedSince(const QByteArray &line) {
    const QByteArray now = QSysInfo::bootUniqueId();
    if (now.isEmpty() || line.size() != now.size() || line == now) return false;
    const auto kind = [](char c) {
        if (c == '-') return 0;
        return std::isxdigit(static_cast<unsigned char>(c)) != 0 ? 1 : 2;
    };
    for (qsizetype i = 0; i < now.size(); ++i)
        if (kind(line.at(i)) != kind(now.at(i))) return false;
    return true;
}

// The lines were written during this boot of this system, so their start ticks count from the
// boot that the processes running now count from.
bool ofThisBoot(const LockLines &lines) {
    const QByteArray boot = QSysInfo::bootUniqueId();
    return !boot.isEmpty() && lines.boot == boot && !writtenElsewhere(lines);
}

// Whether the process the lines name can be the one that wrote them: it runs on this machine now
// as this user, is no kernel thread, and started at the tick the lines record (without that
// line, in a lock of an earlier version: began before the file was written).
bool couldHaveWritten(const LockLines &lines, const SeenProcess &seen, const struct stat &file) {
    // Only a take judges a lock found in place, and a process that has not taken the lock
    // cannot be its holder: the file was left by an earlier process with the same id (one
    // that always gets the same id, as the first processes of a container or sandbox do).
    if (lines.pid == qint64(::getpid())) return false;
    if (!seen.exists || seen.ended || !seen.thisUsers || seen.kernelThread) return false;
    // The same id and the same start on the same boot: the very process, whatever time the file
    // carries. Another start is another process that got the id since.
    if (lines.startTicks && seen.startTicks && ofThisBoot(lines))
        return *lines.startTicks == *seen.startTicks;
    const std::optional<double> startedAt = wallClockStartOf(seen.startTicks);
    const double written = double(file.st_mtim.tv_sec) + file.st_mtim.tv_nsec / 1e9;
    return !startedAt || *startedAt <= written + kStartSlackSeconds;
}

FolderLock::Holder holderNamedIn(const LockLines &lines, const struct stat &file) {
    FolderLock::Holder holder;
    holder.pid = lines.pid;
    if (lines.pid <= 0 || lines.pid > qint64(std::numeric_limits<pid_t>::max())) return holder;
    const SeenProcess seen = SeenProcess::lookAt(lines.pid);
    holder.running = couldHaveWritten(lines, seen, file);
    if (!holder.running) return holder;
    // The name the system gives the process, never the one in the file: that one says only
    // what the file's maker ran.
    holder.program = seen.program.value_or(QString());
    // Where nothing tells the program, the process is given the benefit of the doubt.
    holder.sameProgram = !seen.program || isThisProgram(*seen.program);
    return holder;
}

// A file without its content yet that was changed this recently is still being written.
bool changedAMomentAgo(const struct stat &file) {
    const qint64 age = qint64(::time(nullptr)) - qint64(file.st_mtime);
    return age <= kEmptyFileSeconds && age >= -kEmptyFileSeconds;
}

// Whether a lock of this machine, whose native lock nobody holds, was left by a process that
// can no longer hold the folder. A live Tessaly of this user is never judged so: it may be a
// holder on a file system without native locks, or one whose native lock was lost.
bool leftByEndedProcess(const LockLines &lines, const FolderLock::Holder &holder,
                        const struct stat &opened) {
    // A file without its content yet may be one that another launch has just made and not
    // written yet: only an old one was left by a crash.
    if (lines.pid <= 0) return !changedAMomentAgo(opened);
    // The process ids of an earlier boot say nothing of the processes that run now.
    return bootedSince(lines.boot) || !holder.running || !holder.sameProgram;
}

FolderLock::InTheWay inTheWayOf(mode_t mode) {
    if (S_ISDIR(mode)) return FolderLock::InTheWay::folder;
    if (S_ISLNK(mode)) return FolderLock::InTheWay::link;
    return FolderLock::InTheWay::special;
}

enum class Existing { held, removed, inTheWay, unusable };

// What a judge learnt of the file it found.
struct Judged {
    QString otherMachine;
    FolderLock::Holder holder;
    FolderLock::InTheWay inTheWay = FolderLock::InTheWay::nothing;
};

// A lock file that is already there: held, or stale (removed here, so that the caller may take
// the folder), or something else that is in the way, or nothing that can be judged. Where the
// file system has no native locks, `listening` is asked before a stale one is removed.
Existing judgeExisting(const QByteArray &native, Judged &judged,
                       const std::function<bool()> &listening) {
    // Looked at before it is opened: a link is not followed (a dangling one would read as no
    // file at all), and a pipe is not opened, which would wait for a writer.
    struct stat seen;
    if (::lstat(native.constData(), &seen) != 0)
        return errno == ENOENT ? Existing::removed : Existing::unusable;
    if (!S_ISREG(seen.st_mode)) {
        judged.inTheWay = inTheWayOf(seen.st_mode);
        return Existing::inTheWay;
    }
    // Neither following nor waiting here either: the path may change after the look.
    const int fd =
        ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return Existing::removed;
        if (errno == ELOOP) {
            judged.inTheWay = FolderLock::InTheWay::link;
            return Existing::inTheWay;
        }
        if (errno == EACCES || errno == EPERM) {
            judged.inTheWay = FolderLock::InTheWay::unreadable;
            return Existing::inTheWay;
        }
        return Existing::unusable;
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
        ::close(fd);
        return Existing::unusable;
    }
    const std::optional<LockLines> read = S_ISREG(opened.st_mode) ? linesIn(fd) : std::nullopt;
    if (!read) {
        judged.inTheWay =
            S_ISREG(opened.st_mode) ? FolderLock::InTheWay::unreadable : inTheWayOf(opened.st_mode);
        ::close(fd);
        return Existing::inTheWay;
    }
    const LockLines &lines = *read;
    const bool nativeFree = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Without native locks on this file system (an error other than "held"), the lines decide.
    const bool nativeHeld = !nativeFree && errno == EWOULDBLOCK;
    if (writtenElsewhere(lines)) {
        judged.otherMachine = QString::fromUtf8(lines.host.isEmpty() ? lines.machine : lines.host);
        ::close(fd);
        return Existing::held;
    }
    judged.holder = holderNamedIn(lines, opened);
    judged.holder.nativeHeld = nativeHeld;
    if (nativeHeld || !leftByEndedProcess(lines, judged.holder, opened)) {
        ::close(fd);
        return Existing::held;
    }
    // Without native locks nothing but the lines told so far, and they say only what this
    // machine lets a process see: a live Tessaly in another pid or time namespace reads as
    // stale. Its socket tells it, whatever the lines say.
    if (!nativeFree && listening && listening()) {
        judged.holder.listening = true;
        ::close(fd);
        return Existing::held;
    }
    // Removed only while the path still names the file judged, never a lock made meanwhile. One
    // that cannot be removed (a read-only folder) leaves the folder as one where no lock file
    // can be made: it is nobody's, and no take could ever replace it.
    struct stat now;
    const bool removable = ::lstat(native.constData(), &now) != 0 || !sameFile(now, opened) ||
                           ::unlink(native.constData()) == 0 || errno == ENOENT;
    ::close(fd);
    return removable ? Existing::removed : Existing::unusable;
}

// Removes a file this process has just made, unless something else is at the path by now.
void unlinkOwn(const QByteArray &native, int fd) {
    struct stat made;
    struct stat now;
    if (::fstat(fd, &made) == 0 && ::stat(native.constData(), &now) == 0 && sameFile(made, now))
        ::unlink(native.constData());
}

} // namespace

FolderLock::FolderLock(QString path) : m_path(std::move(path)) {}

FolderLock::~FolderLock() { release(); }

bool FolderLock::isTaken() const { return m_fd >= 0; }

FolderLock::Take FolderLock::tryTake() {
    if (m_fd >= 0) return Take::taken;
    m_otherMachine.clear();
    m_holder = Holder();
    m_inTheWay = InTheWay::nothing;
    const QByteArray native = QFile::encodeName(m_path);
    // A stale lock is removed and the creation tried again, as is a file of this process's that
    // another launch holds or has replaced; a few rounds are enough even when other launches
    // remove and create at the same time.
    Take outOfRounds = Take::heldElsewhere;
    int made = 0;
    for (int round = 0; round < kTakeRounds; ++round) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno != EEXIST) return Take::failed;
            Judged judged;
            const Existing existing = judgeExisting(native, judged, m_listenerCheck);
            m_otherMachine = judged.otherMachine;
            m_holder = judged.holder;
            m_inTheWay = judged.inTheWay;
            switch (existing) {
            case Existing::held:
                return Take::heldElsewhere;
            case Existing::inTheWay:
                return Take::blocked;
            case Existing::unusable:
                return Take::failed;
            case Existing::removed:
                outOfRounds = Take::heldElsewhere;
                continue;
            }
        }
        const int file = made++;
        // The content first: a launch that judges the file meanwhile finds a live process of
        // this machine in it, and leaves it.
        struct stat info;
        if (!writeAll(fd, lockContents()) || ::fstat(fd, &info) != 0) {
            // A lock file cut short (a full disk) would read as nobody's.
            unlinkOwn(native, fd);
            ::close(fd);
            return Take::failed;
        }
        bool locked = false;
        bool nativeLocks = true;
        for (int attempt = 0; attempt < kNativeLockAttempts && !locked && nativeLocks; ++attempt) {
            if (m_beforeNativeLock) m_beforeNativeLock(file, attempt);
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                locked = true;
            } else if (errno == EWOULDBLOCK || errno == EINTR) {
                ::usleep(kNativeLockPauseUs);
            } else {
                // A file system without native locks: the lines of the file hold it, as every
                // launch reads them (see leftByEndedProcess), and so does the socket its maker
                // listens on (see setListenerCheck).
                nativeLocks = false;
            }
        }
        if (!locked && nativeLocks) {
            // A launch judging this file holds its native lock: holding the folder without it
            // would let the next launch take it too, and waiting would keep the writer that
            // asked waiting. A new file is nobody's yet.
            unlinkOwn(native, fd);
            ::close(fd);
            outOfRounds = Take::contended;
            continue;
        }
        // The lock held must be the one of the file at the path: a launch that judged this file
        // before its native lock was taken may have removed it (one with the same id in another
        // pid namespace reads it as its own, left over) and made its own in its place.
        struct stat now;
        if (::lstat(native.constData(), &now) != 0 || !sameFile(now, info)) {
            ::close(fd);
            outOfRounds = Take::contended;
            continue;
        }
        ::fdatasync(fd);
        m_fd = fd;
        m_device = quint64(info.st_dev);
        m_inode = quint64(info.st_ino);
        return Take::taken;
    }
    return outOfRounds;
}

FolderLock::OnDisk FolderLock::check() const {
    if (m_fd < 0) return OnDisk::gone;
    struct stat info;
    if (::stat(QFile::encodeName(m_path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return OnDisk::gone;
        // The path cannot be looked at now (a folder without permission): nothing says the
        // lock changed, and any write there fails on its own.
        return OnDisk::held;
    }
    if (quint64(info.st_dev) != m_device || quint64(info.st_ino) != m_inode)
        return OnDisk::replaced;
    const std::optional<LockLines> lines = linesIn(m_fd);
    if (lines && lines->pid == qint64(::getpid())) return OnDisk::held;
    // This very file, without its lines: no launch makes a file where one stands, so something
    // has opened it to write into it (`cp` truncates it first). Judged now, it would read as a
    // lock another launch is making, a live process's; what is copied in is judged once it is
    // there. Left alone long after, it is an empty file like any other.
    if (lines && lines->pid <= 0 && changedAMomentAgo(info)) return OnDisk::beingWritten;
    return OnDisk::replaced;
}

bool FolderLock::holdOwnCopy() {
    if (m_fd < 0) return false;
    const QByteArray native = QFile::encodeName(m_path);
    const int fd =
        ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat opened;
    const std::optional<LockLines> lines =
        ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) ? linesIn(fd) : std::nullopt;
    // This process, started at this tick of this boot: no other process can be named so.
    const bool namesThisProcess = lines && lines->pid == qint64(::getpid()) && lines->startTicks &&
                                  lines->startTicks == ownStartTicks() && ofThisBoot(*lines);
    // A native lock another process holds on the copy makes it that process's, whatever it says.
    const bool nativeOwn = namesThisProcess && (::flock(fd, LOCK_EX | LOCK_NB) == 0 ||
                                                (errno != EWOULDBLOCK && errno != EINTR));
    struct stat now;
    if (!nativeOwn || ::lstat(native.constData(), &now) != 0 || !sameFile(now, opened)) {
        ::close(fd);
        return false;
    }
    ::close(m_fd);
    m_fd = fd;
    m_device = quint64(opened.st_dev);
    m_inode = quint64(opened.st_ino);
    return true;
}

void FolderLock::abandon() {
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
}

void FolderLock::release() {
    if (m_fd < 0) return;
    if (check() == OnDisk::held) ::unlink(QFile::encodeName(m_path).constData());
    abandon();
}

#else

FolderLock::FolderLock(QString path) : m_path(std::move(path)) {}

FolderLock::~FolderLock() { release(); }

bool FolderLock::isTaken() const { return m_lock && m_lock->isLocked(); }

FolderLock::Take FolderLock::tryTake() {
    if (isTaken()) return Take::taken;
    m_otherMachine.clear();
    m_holder = Holder();
    m_inTheWay = InTheWay::nothing;
    auto lock = std::make_unique<QLockFile>(m_path);
    // Held for the whole run: only a holder that has ended makes the lock stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Take::taken;
    }
    if (lock->error() != QLockFile::LockFailedError) return Take::failed;
    qint64 pid = 0;
    QString host;
    QString program;
    if (lock->getLockInfo(&pid, &host, &program) && !host.isEmpty() &&
        host != QSysInfo::machineHostName())
        m_otherMachine = host;
    m_holder.pid = pid;
    m_holder.program = program;
    return Take::heldElsewhere;
}

FolderLock::OnDisk FolderLock::check() const {
    if (!isTaken()) return OnDisk::gone;
    qint64 pid = 0;
    if (!m_lock->getLockInfo(&pid, nullptr, nullptr))
        return QFileInfo::exists(m_path) ? OnDisk::replaced : OnDisk::gone;
    return pid == QCoreApplication::applicationPid() ? OnDisk::held : OnDisk::replaced;
}

bool FolderLock::holdOwnCopy() { return false; }

void FolderLock::abandon() {
    // QLockFile removes the file when it goes; an open lock file cannot be replaced here, so
    // whatever is at the path is still this one.
    m_lock.reset();
}

void FolderLock::release() { m_lock.reset(); }

#endif

} // namespace tessaly
