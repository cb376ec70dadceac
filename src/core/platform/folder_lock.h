#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace tessaly {

// The lock file that reserves a data folder for one process, written in QLockFile's layout (a
// line each: process id, program name, host name, machine id, boot id) and held with the same
// kind of native lock, so that a version locking with QLockFile and this one see each other.
//
// Unlike QLockFile it tells whether the file on disk is still the one it made: someone may
// remove the lock file, or rename the folder, under a running application, and another launch
// may then take a lock of its own. Letting go removes the file only while it is still this
// one's, never a lock that another process made in its place.
class FolderLock {
public:
    enum class Take {
        taken,
        // Another live process holds it.
        heldElsewhere,
        // No lock file could be made (a folder that is missing, full or read-only).
        failed,
    };
    enum class OnDisk {
        // The file at the path is the one this lock made, naming this process.
        held,
        // Nothing is at the path any more (the file or its folder went away).
        gone,
        // Another file, or one that no longer names this process, is at the path.
        replaced,
    };

    explicit FolderLock(QString path);
    // Lets go (see release).
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    QString path() const { return m_path; }
    // One try; a lock whose holder has ended is taken over. The folder must exist.
    Take tryTake();
    bool isTaken() const;
    // What the path holds now, for a lock that was taken.
    OnDisk check() const;
    // Stops holding without touching the path: what is there may be someone else's.
    void abandon();
    // Removes the lock file when it is still this one's, and stops holding.
    void release();

private:
    QString m_path;
#if defined(Q_OS_UNIX)
    int m_fd = -1;
    quint64 m_device = 0;
    quint64 m_inode = 0;
#else
    // Elsewhere an open lock file cannot be removed or replaced, so QLockFile is enough.
    std::unique_ptr<QLockFile> m_lock;
#endif
};

} // namespace tessaly
