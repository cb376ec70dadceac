#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLockFile;

namespace tessaly {

// The lock file that reserves a data folder for one process, written in QLockFile's layout (a
// line each: process id, program name, host name, machine id, boot id) and held with the same
// kind of native lock, so that a version locking with QLockFile and this one see each other. A
// sixth line, which readers of that layout skip, carries the maker's start in clock ticks since
// the boot: with the boot id it tells the maker from any later process that got its id.
//
// Taking it is all or nothing: the file made, its native lock held, and that file still the one
// at the path, or no lock at all. A lock found in place is taken over only when it is stale: one
// of this machine whose native lock nobody holds, naming a process that cannot be its maker (one
// that no longer runs or has ended without being reaped, another user's, a kernel thread, one
// that started at another tick than the one the file records, one running another program, the
// launch that judges it), or one written before the machine restarted. No wall clock decides: it
// steps (time sync, a coach setting it), and a file server stamps files by its own. Only a lock
// without the start line (an older version's) is set against its file's time. Where native locks
// cannot be had, a lock that reads as stale is still held while a Tessaly listens for the folder
// (setListenerCheck). One of another machine, or of a live Tessaly of this user, is held and
// never deleted, so a folder on a shared drive is never written from two machines. "This
// machine" is the one of the machine id where the file and the system both have one, else the
// one of this boot's id; the host name, which changes with networks and renames, decides only
// without either.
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
        // No lock file could be made (a folder that is missing, full or read-only, or a stale
        // lock that cannot be removed from it).
        failed,
        // Other launches kept holding or replacing the files this take made: nobody is known to
        // hold the folder, and a later take may get it.
        contended,
    };
    // What stands at the path after a take that found it blocked.
    enum class InTheWay { nothing, folder, link, special, unreadable };
    // The process a lock of this machine names, after a take that found it held.
    struct Holder {
        // 0 when the file names none (it is being written, or was cut short).
        qint64 pid = 0;
        // The file name of its program as this system tells it (never the one the file names),
        // empty where it does not, or where `running` is false.
        QString program;
        // A process that can have written the lock runs as `pid`: this user's, no kernel
        // thread, begun before the file was written.
        bool running = false;
        // ...and it runs this program, or nothing tells which program it runs.
        bool sameProgram = false;
        // A process holds the file's native lock, whichever it is (one in another pid namespace
        // of this computer reads as someone else here): removing the file would free nothing.
        bool nativeHeld = false;
        // Native locks cannot be had, and a Tessaly listens for the folder (see
        // setListenerCheck): it holds the folder, whoever the lines name, and removing the file
        // would let a second window open beside it.
        bool listening = false;
    };
    enum class OnDisk {
        // The file at the path is the one this lock made, naming this process.
        held,
        // Nothing is at the path any more (the file or its folder went away).
        gone,
        // Another file, or one that no longer names this process, is at the path.
        replaced,
        // The file this lock made is still at the path, but emptied a moment ago: something is
        // writing into it (a restore copying a lock into the very file), and what it will name
        // is not known yet. Held on meanwhile; a later look tells.
        beingWritten,
    };

    explicit FolderLock(QString path);
    // Lets go (see release).
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    QString path() const { return m_path; }
    // One try. The folder must exist.
    Take tryTake();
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
    // After check() found the lock replaced: a file at the path that names this very process
    // (its id and start on this boot of this machine) is a copy of its own lock that someone put
    // in its place (a sync, backup or restore tool): it is held from now on, native lock
    // included. False, holding what it held, for anything else.
    bool holdOwnCopy();
    // Stops holding without touching the path: what is there may be someone else's.
    void abandon();
    // Removes the lock file when it is still this one's, and stops holding.
    void release();

    // Runs right before each request for the native lock of a file this lock has just made
    // (the take's file 0, 1, ...; attempt 0, 1, ... at each), so that tests can make another
    // descriptor hold it, or another file take its place, at that moment.
    void setBeforeNativeLock(std::function<void(int file, int attempt)> hook) {
        m_beforeNativeLock = std::move(hook);
    }
    // Asked, where native locks cannot be had, before a lock found stale by its lines is removed:
    // whether a Tessaly other than this process listens for the folder (its local socket accepts
    // a connection). The lines say only what this machine lets a process see: a holder in
    // another pid namespace reads as someone else, one in another time namespace as a later
    // start. One that listens holds the folder (Take::heldElsewhere, Holder::listening).
    void setListenerCheck(std::function<bool()> check) { m_listenerCheck = std::move(check); }

private:
    QString m_path;
    QString m_otherMachine;
    Holder m_holder;
    InTheWay m_inTheWay = InTheWay::nothing;
    std::function<void(int file, int attempt)> m_beforeNativeLock;
    std::function<bool()> m_listenerCheck;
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
