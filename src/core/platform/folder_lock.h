#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLockFile;

namespace tessaly {

// The lock file that reserves a data folder for one process, written in QLockFile's layout (a
// line each: process id, program name, host name, machine id, boot id) and held with the same
// kind of native lock, so that a version locking with QLockFile and this one see each other.
//
// Taking it is all or nothing: the file made and its native lock held, or no lock at all. A lock
// found in place is taken over only when it is stale: written on this machine by a process that
// no longer runs (or that now runs another program, has ended without being reaped, is the
// launch that judges it, or ran before the machine restarted). One that cannot be judged so
// (written on another machine, or naming a live process) is held and never deleted, so a folder
// on a shared drive is never written from two machines. "This machine" is the one of the machine
// id where the file and the system both have one; the host name, which changes with networks
// and renames, decides only without it.
//
// Anything at the path that is not a regular file this process can read (a folder, a symbolic
// link, a pipe or another special file) is nobody's lock: it is looked at without following or
// opening it for good, so that no take waits on it, and left where it is.
//
// Unlike QLockFile it tells whether the file on disk is still the one it made: someone may
// remove the lock file, or rename the folder, under a running application, and another launch
// may then take a lock of its own. Letting go removes the file only while it is still this
// one's, never a lock that another process made in its place.
class FolderLock {
public:
    enum class Take {
        taken,
        // Another process holds it, or holds it for all this process can tell.
        heldElsewhere,
        // Something that is not a lock file stands at the path (inTheWay() says what): no lock
        // can be made there until it goes.
        blocked,
        // No lock file could be made (a folder that is missing, full or read-only).
        failed,
    };
    // What stands at the path after a take that found it blocked.
    enum class InTheWay { nothing, folder, link, special, unreadable };
    // The process a lock of this machine names, after a take that found it held.
    struct Holder {
        // 0 when the file names none (it is being written, or was cut short).
        qint64 pid = 0;
        // The file name of its program: the one running as `pid` where this system tells,
        // else the one written in the lock.
        QString program;
        // The process runs on this machine now, and the program written in the lock.
        bool running = false;
        // ...and that program is the one this process runs.
        bool sameProgram = false;
    };
    // What a take does with a lock file that is already at the path.
    enum class Found {
        // Takes it over when it is stale.
        judge,
        // Leaves it there: for a process that held the folder and finds something else where
        // its own lock was, whatever that is.
        keep,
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
    // One try. The folder must exist.
    Take tryTake(Found found = Found::judge);
    bool isTaken() const;
    // After a take that found the lock held: the name of the other machine that wrote it, or
    // empty when it was written here.
    QString otherMachine() const { return m_otherMachine; }
    // After a take that found the lock held on this machine: the process it names.
    Holder holder() const { return m_holder; }
    // After a take that found the path blocked: what stands there.
    InTheWay inTheWay() const { return m_inTheWay; }
    // What the path holds now, for a lock that was taken.
    OnDisk check() const;
    // Stops holding without touching the path: what is there may be someone else's.
    void abandon();
    // Removes the lock file when it is still this one's, and stops holding.
    void release();

    // Runs right before each request for the native lock of a file this lock has just made
    // (attempt 0, 1, ...), so that tests can make another descriptor hold it at that moment.
    void setBeforeNativeLock(std::function<void(int attempt)> hook) {
        m_beforeNativeLock = std::move(hook);
    }

private:
    QString m_path;
    QString m_otherMachine;
    Holder m_holder;
    InTheWay m_inTheWay = InTheWay::nothing;
    std::function<void(int attempt)> m_beforeNativeLock;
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
