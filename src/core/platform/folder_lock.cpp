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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tessaly {

#if defined(Q_OS_UNIX)

namespace {

QString ownProgramName() {
    // QLockFile compares this line with the name of the program that runs under the id.
    const QString viaProc = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!viaProc.isEmpty()) return QFileInfo(viaProc).fileName();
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

// The process id on the first line of the file behind `fd`; 0 when there is none.
qint64 pidIn(int fd) {
    char buffer[32] = {};
    const ssize_t got = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (got <= 0) return 0;
    const QByteArray line = QByteArray(buffer, qsizetype(got)).split('\n').value(0);
    bool ok = false;
    const qint64 pid = line.toLongLong(&ok);
    return ok ? pid : 0;
}

bool sameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Existing { held, removed, unusable };

// A lock file that is already there: held by a live process, or left by one that has ended
// (removed here, so that the caller may take the folder), or nothing that can be judged.
Existing judgeExisting(const QByteArray &native) {
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Existing::removed : Existing::unusable;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return Existing::unusable;
    }
    bool ended = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Every holder keeps the native lock for its whole run; the system drops it when the
        // holder ends, however it ends. A file without its content yet may be one that another
        // launch has just made and not locked yet: only an old one was left by a crash.
        ended = pidIn(fd) > 0 || ::time(nullptr) - opened.st_mtime > 10;
    } else if (errno != EWOULDBLOCK) {
        // A file system without native locks: the process named in the file must be gone.
        const qint64 pid = pidIn(fd);
        ended = pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    }
    if (!ended) {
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

} // namespace

FolderLock::FolderLock(QString path) : m_path(std::move(path)) {}

FolderLock::~FolderLock() { release(); }

bool FolderLock::isTaken() const { return m_fd >= 0; }

FolderLock::Take FolderLock::tryTake() {
    if (m_fd >= 0) return Take::taken;
    const QByteArray native = QFile::encodeName(m_path);
    // A stale lock is removed and the creation tried again; a few rounds are enough even when
    // other launches remove and create at the same time.
    for (int round = 0; round < 4; ++round) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno != EEXIST) return Take::failed;
            switch (judgeExisting(native)) {
            case Existing::held:
                return Take::heldElsewhere;
            case Existing::unusable:
                return Take::failed;
            case Existing::removed:
                continue;
            }
        }
        ::flock(fd, LOCK_EX | LOCK_NB);
        struct stat info;
        if (!writeAll(fd, lockContents()) || ::fstat(fd, &info) != 0) {
            // A lock file cut short (a full disk) would read as nobody's.
            ::unlink(native.constData());
            ::close(fd);
            return Take::failed;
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
    return pidIn(m_fd) == qint64(::getpid()) ? OnDisk::held : OnDisk::replaced;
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
    auto lock = std::make_unique<QLockFile>(m_path);
    // Held for the whole run: only a holder that has ended makes the lock stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Take::taken;
    }
    return lock->error() == QLockFile::LockFailedError ? Take::heldElsewhere : Take::failed;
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
