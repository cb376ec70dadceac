#pragma once

#include "core/platform/folder_lock.h"
#include "core/platform/folder_write_gate.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace tessaly {

// One running application per data folder. Two processes over one folder would each write
// the data file from their own memory, and the last writer would silently win; so the first
// process holds a lock file in the folder for its whole run, and a later launch hands over to
// it instead of starting. A lock left by a process of this machine that has ended is taken
// over; one written on another machine (a folder on a shared or synchronised drive) is never
// taken, and the launch says which machine holds it.
//
// The holder listens on a local socket named after the folder from the moment it takes the
// lock; a later launch asks it there to bring its window to the front and waits for the answer.
//
// Something else where the lock file goes (a folder, a link, a pipe, a file that cannot be
// read) is nobody's lock, and no lock can be made there: the launch stops and says so.
//
// A folder that cannot take the lock file at launch (full, read-only) lets the application
// start, so the coach can still read the data; it then keeps trying to take the lock, on a timer
// and before each write, and writes nothing until it holds it. When another process took the
// folder meanwhile, this one never writes there again: its data stays in memory only.
//
// Before each write, and every few seconds, the lock file on disk is checked to be still this
// process's own. One that was removed (or whose folder was renamed or removed) is taken again
// at the next write, the folder made anew first when it went; anything else found in its
// place is left there, and ends this process's writing as above.
class SingleInstance final : public QObject, public FolderWriteGate {
    Q_OBJECT
public:
    enum class Outcome {
        // This process runs over the folder: it holds the lock, or the folder could not take
        // one yet (holdsLock() tells).
        acquired,
        // Another process holds the folder and has brought its window to the front.
        handedOver,
        // Another process holds the folder but did not answer (holder() names it when it runs
        // on this machine).
        unreachable,
        // Something that is not a lock file stands where the folder's lock goes (inTheWay()
        // says what): nothing can hold the folder until it goes, and nothing was read or
        // written.
        blocked,
        // The folder's lock was written on another machine (otherMachine() names it): the
        // launch cannot ask it, nor tell whether it still runs.
        heldOnOtherMachine,
    };

    struct Waits {
        // How long a launch keeps trying to reach a holder that has taken the lock but does not
        // listen yet (it may be starting on a busy machine).
        std::chrono::milliseconds connect{std::chrono::seconds(10)};
        // How long a launch waits for the holder's answer once connected. The holder answers
        // from its event loop, which it reaches only once its window is built: on two busy
        // cores, with nineteen other launches starting beside it, that took about 20 s.
        std::chrono::milliseconds answer{std::chrono::seconds(40)};
        // Between two tries to take the lock while running without it.
        std::chrono::milliseconds retry{std::chrono::seconds(2)};
        // Between two looks at the lock file while holding it, so that a folder taken by
        // another process is told at once, not at the next write.
        std::chrono::milliseconds watch{std::chrono::seconds(2)};
    };

    static constexpr auto kLockFileName = "tessaly.lock";

    explicit SingleInstance(QString folder, QObject *parent = nullptr);
    SingleInstance(QString folder, Waits waits, QObject *parent = nullptr);
    // Lets the folder go: the socket closed, then the lock file removed.
    ~SingleInstance() override;

    // Reads and writes nothing in the folder but the lock file (the folder is created when
    // missing). Blocks while another process is asked to show, for at most the waits.
    Outcome acquire();
    bool holdsLock() const;
    // Another process took the folder while this one ran without the lock, or its lock file
    // was taken away and another process took the folder meanwhile.
    bool lostFolder() const;
    bool lostForGood() const override { return lostFolder(); }
    void setLostListener(std::function<void()> listener) override;
    // After heldOnOtherMachine: the host name written in the lock file.
    QString otherMachine() const;
    // After unreachable: the process the lock names, as the last look found it.
    FolderLock::Holder holder() const;
    // After blocked: what stands where the lock goes.
    FolderLock::InTheWay inTheWay() const;
    QString lockFilePath() const;

    // True while this process holds the folder and its lock file on disk is still its own;
    // otherwise tries to take it first. Any thread.
    bool mayWrite() override;

    // The name of the local socket of a folder: the same for every spelling of its path.
    static QString serverNameFor(const QString &folder);

signals:
    // A later launch over the same folder asked this process to show its window.
    void showRequested();

private:
    using Take = FolderLock::Take;
    // With m_mutex held: one try at the lock file. A process that has held the folder leaves
    // whatever it finds at the path; before that, a stale lock is taken over.
    Take tryLockFile();
    // With m_mutex held: whether the lock file on disk is still this process's; one that is not
    // is let go without touching what is there now.
    bool lockStillOwn();
    // The lock for a process that runs without it: taken (and listened on), or found held by
    // another process, which ends this one's writing for good.
    Take takeIfFree();
    void retryTaking();
    // While holding: a lock file replaced by another ends this process's writing now.
    void watchLock();
    // With m_mutex held: marks the folder lost and tells the listener.
    void loseFolder();
    // Whether the holder answered; none when the connection dropped before it did.
    std::optional<bool> askToShow(QLocalSocket &socket);
    void listen();
    // Listens anew once the lock is taken while running.
    void listenAgain();
    void onConnection();

    QString m_folder;
    Waits m_waits;
    mutable QMutex m_mutex;
    std::unique_ptr<FolderLock> m_lock;
    bool m_lost = false;
    bool m_everHeld = false;
    QString m_otherMachine;
    FolderLock::Holder m_holder;
    FolderLock::InTheWay m_inTheWay = FolderLock::InTheWay::nothing;
    std::function<void()> m_lostListener;
    QTimer m_retryTimer;
    QTimer m_watchTimer;
    QLocalServer *m_server = nullptr;
};

} // namespace tessaly
