#include "core/platform/folder_lock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#if defined(Q_OS_UNIX)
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

LockLines linesIn(int fd) {
    char buffer[4096];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return {};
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

// The lines name another machine: its host name, or its machine id when two machines share a
// host name. A machine says nothing of another machine's processes.
bool writtenElsewhere(const LockLines &lines) {
    if (!lines.host.isEmpty() && lines.host != QSysInfo::machineHostName().toUtf8()) return true;
    return !lines.machine.isEmpty() && lines.machine != QSysInfo::machineUniqueId();
}

// Whether a lock of this machine, whose native lock nobody holds, was left by a process that
// no longer runs. A live process is never judged ended: it may be a holder on a file system
// without native locks, or one whose native lock was lost.
bool leftByEndedProcess(const LockLines &lines, const struct stat &opened) {
    if (lines.pid <= 0) {
        // A file without its content yet may be one that another launch has just made and not
        // written yet: only an old one was left by a crash.
        return ::time(nullptr) - opened.st_mtime > 10;
    }
    // The process ids of an earlier boot say nothing of the processes that run now.
    if (!lines.boot.isEmpty() && !QSysInfo::bootUniqueId().isEmpty() &&
        lines.boot != QSysInfo::bootUniqueId())
        return true;
    if (lines.pid > qint64(std::numeric_limits<pid_t>::max())) return true;
    if (::kill(pid_t(lines.pid), 0) != 0 && errno == ESRCH) return true;
    // The id has been given to another program since (QLockFile's own rule).
    const QString running = programOf(lines.pid);
    return !running.isEmpty() && !lines.program.isEmpty() && running.toUtf8() != lines.program;
}

enum class Existing { held, removed, unusable };

// A lock file that is already there: held, or stale (removed here, so that the caller may take
// the folder), or nothing that can be judged. `otherMachine` receives the host of a lock
// written on another machine.
Existing judgeExisting(const QByteArray &native, QString &otherMachine) {
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Existing::removed : Existing::unusable;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return Existing::unusable;
    }
    const bool nativeFree = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Without native locks on this file system (an error other than "held"), the lines decide.
    const bool nativeHeld = !nativeFree && errno == EWOULDBLOCK;
    const LockLines lines = linesIn(fd);
    if (writtenElsewhere(lines)) {
        otherMachine = QString::fromUtf8(lines.host.isEmpty() ? lines.machine : lines.host);
        ::close(fd);
        return Existing::held;
    }
    if (nativeHeld || !leftByEndedProcess(lines, opened)) {
        ::close(fd);
        return Existing::held;
    }
    // Removed only while the path still names the file judged, never a lock made meanwhile.
    struct stat now;
    if (::stat(native.constData(), &now) == 0 && sameFile(now, opened))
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
    const QByteArray native = QFile::encodeName(m_path);
    // A stale lock is removed and the creation tried again; a few rounds are enough even when
    // other launches remove and create at the same time.
    for (int round = 0; round < 4; ++round) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno != EEXIST) return Take::failed;
            if (found == Found::keep) return Take::heldElsewhere;
            switch (judgeExisting(native, m_otherMachine)) {
            case Existing::held:
                return Take::heldElsewhere;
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
    return linesIn(m_fd).pid == qint64(::getpid()) ? OnDisk::held : OnDisk::replaced;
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
