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
#include <utility>

class QDeadlineTimer;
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
// lock: a socket file in the temporary folder and (Linux) one of a few names in the abstract
// namespace, which reach it from any temporary folder (a sandbox's). Only a process of this user
// is trusted or answered there. A later launch asks it there to bring its window to the front
// and waits for the answer, silently for a few seconds only: then the coach is told, while the
// launch goes on asking. A holder that answers that it showed its window is asked once more a
// pause later before the launch ends, since a close that waited behind the question may take
// its window away; a holder that is closing (a question its close brought up is open, or its
// quit is under way) answers so instead, and the launch goes on asking until it has ended (the
// launch then opens) or stays and shows its window. On a file
// system without native locks, a folder whose socket accepts a connection from a Tessaly of
// this user is a live Tessaly's, whatever its lock's lines say, wherever a lock is judged. While
// the coach is told, the launch judges the lock again every second, and runs over the folder by
// itself once the holder it named has ended, or the lock has gone or turned stale.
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
// at the next write, the folder made anew first when it went; a copy of this process's own lock
// put in its place (a sync, backup or restore tool) is still its own, and is held on. Anything
// else found in its place is judged as a launch judges a lock: one that no live process can have
// made (an earlier run's, put back by a restore of the folder) is taken back; anything else is
// left there, and ends this process's writing as above.
class SingleInstance final : public QObject, public FolderWriteGate {
    Q_OBJECT
public:
    enum class Outcome {
        // This process runs over the folder: it holds the lock, or the folder could not take
        // one yet (holdsLock() tells).
        acquired,
        // Another process holds the folder and has brought its window to the front.
        handedOver,
        // Another process holds the folder but did not answer within the quiet wait (holder()
        // names it when it runs on this machine); keepAsking() goes on asking.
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
        // How long a launch stays silent while it tries to reach the holder and waits for its
        // answer. The holder listens from the moment it takes the lock, but answers from its
        // event loop, which it reaches only once its window is built: on two busy cores, with
        // nineteen other launches starting beside it, that took about 20 s. Past this wait the
        // coach is told, and the launch goes on asking while the message shows.
        std::chrono::milliseconds quiet{std::chrono::seconds(4)};
        // Between two tries to take the lock while running without it.
        std::chrono::milliseconds retry{std::chrono::seconds(2)};
        // Between two looks at the lock file while holding it, so that a folder taken by
        // another process is told at once, not at the next write.
        std::chrono::milliseconds watch{std::chrono::seconds(2)};
        // Between two questions to a holder that has not answered yet or is closing, and
        // between its first answer and the question that makes sure it still has its window.
        std::chrono::milliseconds ask{std::chrono::milliseconds(500)};
        // Between two looks at the lock while the coach is told why the launch did not start
        // (followRefusal): the window opens about this soon after the holder ends.
        std::chrono::milliseconds follow{std::chrono::seconds(1)};
    };

    static constexpr auto kLockFileName = "tessaly.lock";

    explicit SingleInstance(QString folder, QObject *parent = nullptr);
    SingleInstance(QString folder, Waits waits, QObject *parent = nullptr);
    // Lets the folder go: the socket closed, then the lock file removed.
    ~SingleInstance() override;

    // Reads and writes nothing in the folder but the lock file (the folder is created when
    // missing). Blocks while another process is asked to show, twice a pause apart when it
    // answers that it did: for at most the quiet wait, or the pause and the second question
    // past it when the first answer came near its end.
    Outcome acquire();
    // After unreachable: goes on asking the holder to show its window, from the event loop,
    // until it has answered twice that it did, the second time to a question asked a pause
    // after the first answer (handedOver).
    void keepAsking();
    // After any outcome but acquired and handedOver: judges the lock again on a timer, from the
    // event loop, and once it can be taken (or no lock file can be made at all, as acquire
    // lets the application start then) runs over the folder as after acquired: takenLater.
    void followRefusal();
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
    // The holder has answered a question to show its window that it is closing (see
    // setClosingCheck), in acquire or since: it answers, and its coach may be answering its
    // question, so the launch waits for the folder or for that window.
    bool heardHolderClosing() const { return m_toldClosing; }
    QString lockFilePath() const;

    // True while this process holds the folder and its lock file on disk is still its own;
    // otherwise tries to take it first. Any thread.
    bool mayWrite() override;

    // The holder's side: whether this process is closing now (a question its close brought up
    // is open, or the quit is under way). Asked from the event loop at each later launch's
    // question; while it holds, the launch is told so, and no window is shown for it.
    void setClosingCheck(std::function<bool()> closing);

    // Handed to every lock file this process makes (see FolderLock::setBeforeNativeLock), so
    // that tests can make another launch's judge hold it at that moment.
    void setBeforeNativeLock(std::function<void(int file, int attempt)> hook);
    // Runs on this object's thread as it stops listening, right after each of its sockets is
    // closed and before that socket stops being left out of the takes' look for another Tessaly
    // (anotherListens), so that tests can make a writer's take at that moment.
    void setAfterSocketClosed(std::function<void()> hook);

    // The name of the local socket of a folder: the same for every spelling of its path. Its
    // file is in the temporary folder, which a sandbox may give a process of its own.
    static QString serverNameFor(const QString &folder);
    // The names the holder also listens at, the first it can have, in the abstract namespace
    // (Linux), which every process of this machine reaches whatever its temporary folder. There
    // is more than one: a name there cannot be taken from the process that has it (another
    // user's, or a Tessaly that has just lost the folder).
    static constexpr int kAbstractNames = 3;
    static QString abstractNameFor(const QString &folder, int which = 0);

signals:
    // A later launch over the same folder asked this process to show its window.
    void showRequested();
    // The holder that did not answer in time has shown its window, and still had it a moment
    // later (keepAsking).
    void handedOver();
    // The refused launch runs over the folder now (followRefusal); holdsLock() tells whether it
    // holds the lock or waits to take it.
    void takenLater();
    // The holder answered, for the first time, that it is closing (heardHolderClosing).
    void holderClosing();

private:
    using Take = FolderLock::Take;
    // What one try at the lock file found.
    struct Attempt {
        std::unique_ptr<FolderLock> lock;
        Take take = Take::failed;
    };
    // One try at the lock file, without m_mutex: it may wait a moment on other launches. A
    // stale lock is taken over, whether this process held the folder before or not.
    Attempt attemptLockFile() const;
    // With m_mutex held: keeps what a try found, and the lock when it was taken.
    Take keepAttempt(Attempt &attempt);
    // A launch's try, on the window's thread before any writer exists: attempted, then kept.
    Take takeOnce();
    // Without m_mutex, any thread: whether a Tessaly of this user other than this process listens
    // at one of the folder's local sockets (a connection to it is accepted, or waits for room).
    bool anotherListens() const;
    // With m_mutex held: whether the lock file on disk is still this process's (a copy of it put
    // in its place is held from then on); one that is not is let go without touching what is
    // there now. One that something is writing into right now is not this process's yet, and is
    // held on until a later look tells whose it is.
    bool lockStillOwn();
    // Once the lock is taken: listens for later launches and watches the lock.
    void startHolding();
    // Running without the lock: tries again on a timer until it is taken.
    void startWithoutLock();
    // With m_takeMutex held: the lock for a process that runs without it: taken (and listened
    // on), or found held by another process, which ends this one's writing for good.
    Take takeIfFree();
    void retryTaking();
    // While holding: a lock file replaced by another ends this process's writing now.
    void watchLock();
    // With m_mutex held: marks the folder lost and tells the listener.
    void loseFolder();
    // Points `socket` at one of the folder's local sockets (the abstract names first).
    void aimAt(QLocalSocket &socket, int which) const;
    // What a holder answers to the question to show its window: no answer by the deadline (or
    // words that are none of these) is silent.
    enum class Answer { silent, shown, closing };
    static Answer answerOf(const QByteArray &line);
    // None when the connection dropped before the holder answered.
    std::optional<Answer> askToShow(QLocalSocket &socket, const QDeadlineTimer &deadline);
    // Logs, once, that the holder is closing.
    void heardClosing();
    void askOnce();
    // Drops a question under way and asks no more: its answer could come from this very
    // process once it listens.
    void stopAsking();
    void followOnce();
    void listen();
    // While holding the folder: listens at an abstract name too, the first that no other
    // process has (another user may take any name there first); without one, the file's socket
    // alone serves until a look at the lock tries again.
    void listenAbstract();
    // Once the lock has been let go (and not taken again): this process no longer answers for
    // the folder, and its abstract name is free for the next holder. A socket file that is no
    // longer this process's own at its path stays open, unreached: closing it would remove the
    // one now there.
    void stopListening();
    // Listens anew once the lock is taken while running.
    void listenAgain();
    void onConnection(QLocalServer *server);

    QString m_folder;
    Waits m_waits;
    // Guards what follows; held only for looks, never while a take waits, so that the window's
    // thread never waits on a writer's take.
    mutable QMutex m_mutex;
    // One take at a time. The window's thread only tries it: a take under way is the one it
    // would make.
    QMutex m_takeMutex;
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
    // The file of this process's own socket while it listens (device, inode): a launch that
    // listens after it puts its own in its place.
    std::optional<std::pair<quint64, quint64>> m_ownSocket;
    QLocalServer *m_abstractServer = nullptr;
    // Which abstract name is this process's own now, -1 for none (guarded by m_mutex).
    int m_ownAbstract = -1;
    QTimer m_askTimer;
    QLocalSocket *m_asking = nullptr;
    // The local socket the next question goes to: each of the folder's in turn.
    int m_askAt = 0;
    // A holder has answered keepAsking's question that it showed its window, and not that it is
    // closing since: the next such answer ends the asking.
    bool m_answeredShown = false;
    bool m_toldClosing = false;
    std::function<bool()> m_closing;
    QTimer m_followTimer;
    std::function<void(int file, int attempt)> m_beforeNativeLock;
    std::function<void()> m_afterSocketClosed;
};

} // namespace tessaly
