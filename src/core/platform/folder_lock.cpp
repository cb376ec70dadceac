#include "core/platform/folder_lock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <optional>

#if defined(Q_OS_UNIX)
#include <cctype>
#include <cerrno>
#include <csignal>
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

// A launch judging the file holds its native lock for a moment; a take that meets it tries
// again for a while (about a second) before it gives the folder up.
constexpr int kNativeLockAttempts = 40;
constexpr useconds_t kNativeLockPauseUs = 25000;

// The file name of the program that runs as `pid`, as QLockFile compares it with the program
// line; empty when this system does not tell.
QString programOf(qint64 pid) {
#if defined(Q_OS_LINUX)
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/") + QString::number(pid) +
                                          QStringLiteral("/exe"));
    // A program replaced on disk (an update) while it runs is still the same program.
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted)) target.chop(deleted.size());
    return target.isEmpty() ? QString() : QFileInfo(target).fileName();
#else
    Q_UNUSED(pid);
    return QString();
#endif
}

QString ownProgramName() {
    const QString viaProc = programOf(qint64(::getpid()));
    if (!viaProc.isEmpty()) return viaProc;
    if (QCoreApplication::instance() != nullptr)
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QString();
}

QByteArray lockContents() {
    return QByteArray::number(qint64(::getpid())) + '\n' + ownProgramName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n';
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
    return out;
}

bool sameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The lines name another machine. The machine id decides where the file and this system both
// have one: a host name changes with networks and renames, and two machines may share one.
// A machine says nothing of another machine's processes.
bool writtenElsewhere(const LockLines &lines) {
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!lines.machine.isEmpty() && !machine.isEmpty()) return lines.machine != machine;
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

// `pid` has ended and waits to be reaped: it still answers kill(pid, 0), but runs nothing.
bool endedUnreaped(pid_t pid) {
#if defined(Q_OS_LINUX)
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/stat";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[512];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0) return false;
    // "<pid> (<name>) <state> ...": the name may hold anything, parentheses included.
    const QByteArray stat(buffer, qsizetype(got));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size()) return false;
    const char state = stat.at(close + 2);
    return state == 'Z' || state == 'X';
#else
    Q_UNUSED(pid);
    return false;
#endif
}

// Whether the process the lines name runs on this machine now, running the program they name.
// `running` is the program that runs as that id, empty when this system does not tell.
bool namedProcessRuns(const LockLines &lines, const QString &running) {
    if (lines.pid <= 0 || lines.pid > qint64(std::numeric_limits<pid_t>::max())) return false;
    const auto pid = pid_t(lines.pid);
    // Only a take judges a lock found in place, and a process that has not taken the lock
    // cannot be its holder: the file was left by an earlier process with the same id (one
    // that always gets the same id, as the first processes of a container or sandbox do).
    if (pid == ::getpid()) return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    if (endedUnreaped(pid)) return false;
    // The id has been given to another program since (QLockFile's own rule).
    return running.isEmpty() || lines.program.isEmpty() || running.toUtf8() == lines.program;
}

FolderLock::Holder holderNamedIn(const LockLines &lines) {
    FolderLock::Holder holder;
    holder.pid = lines.pid;
    const bool validId = lines.pid > 0 && lines.pid <= qint64(std::numeric_limits<pid_t>::max());
    const QString running = validId ? programOf(lines.pid) : QString();
    holder.running = namedProcessRuns(lines, running);
    holder.program =
        holder.running && !running.isEmpty() ? running : QString::fromUtf8(lines.program);
    holder.sameProgram =
        holder.running && !holder.program.isEmpty() && holder.program == ownProgramName();
    return holder;
}

// Whether a lock of this machine, whose native lock nobody holds, was left by a process that
// no longer runs. A live process is never judged ended: it may be a holder on a file system
// without native locks, or one whose native lock was lost.
bool leftByEndedProcess(const LockLines &lines, const FolderLock::Holder &holder,
                        const struct stat &opened) {
    if (lines.pid <= 0) {
        // A file without its content yet may be one that another launch has just made and not
        // written yet: only an old one was left by a crash.
        return ::time(nullptr) - opened.st_mtime > 10;
    }
    // The process ids of an earlier boot say nothing of the processes that run now.
    return bootedSince(lines.boot) || !holder.running;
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
// the folder), or something else that is in the way, or nothing that can be judged.
Existing judgeExisting(const QByteArray &native, Judged &judged) {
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
    judged.holder = holderNamedIn(lines);
    if (nativeHeld || !leftByEndedProcess(lines, judged.holder, opened)) {
        ::close(fd);
        return Existing::held;
    }
    // Removed only while the path still names the file judged, never a lock made meanwhile.
    struct stat now;
    if (::lstat(native.constData(), &now) == 0 && sameFile(now, opened))
        ::unlink(native.constData());
    ::close(fd);
    return Existing::removed;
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

FolderLock::Take FolderLock::tryTake(Found found) {
    if (m_fd >= 0) return Take::taken;
    m_otherMachine.clear();
    m_holder = Holder();
    m_inTheWay = InTheWay::nothing;
    const QByteArray native = QFile::encodeName(m_path);
    // A stale lock is removed and the creation tried again; a few rounds are enough even when
    // other launches remove and create at the same time.
    for (int round = 0; round < 4; ++round) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno != EEXIST) return Take::failed;
            if (found == Found::keep) return Take::heldElsewhere;
            Judged judged;
            const Existing existing = judgeExisting(native, judged);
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
                continue;
            }
        }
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
            if (m_beforeNativeLock) m_beforeNativeLock(attempt);
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                locked = true;
            } else if (errno == EWOULDBLOCK || errno == EINTR) {
                ::usleep(kNativeLockPauseUs);
            } else {
                // A file system without native locks: the process id in the file holds it,
                // as every launch reads it (see leftByEndedProcess).
                nativeLocks = false;
            }
        }
        if (!locked && nativeLocks) {
            // Someone else holds the native lock of the file this process made: holding the
            // folder without it would let the next launch take it too.
            unlinkOwn(native, fd);
            ::close(fd);
            return Take::heldElsewhere;
        }
        ::fdatasync(fd);
        m_fd = fd;
        m_device = quint64(info.st_dev);
        m_inode = quint64(info.st_ino);
        return Take::taken;
    }
    return Take::heldElsewhere;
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
    return lines && lines->pid == qint64(::getpid()) ? OnDisk::held : OnDisk::replaced;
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

FolderLock::Take FolderLock::tryTake(Found found) {
    if (isTaken()) return Take::taken;
    m_otherMachine.clear();
    m_holder = Holder();
    m_inTheWay = InTheWay::nothing;
    if (found == Found::keep && QFileInfo::exists(m_path)) return Take::heldElsewhere;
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

void FolderLock::abandon() {
    // QLockFile removes the file when it goes; an open lock file cannot be replaced here, so
    // whatever is at the path is still this one.
    m_lock.reset();
}

void FolderLock::release() { m_lock.reset(); }

#endif

} // namespace tessaly
