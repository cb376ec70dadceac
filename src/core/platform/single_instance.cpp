#include "core/platform/single_instance.h"

#include "core/platform/local_peer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <utility>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace tessaly {
namespace {

constexpr char kShow[] = "show\n";
constexpr char kShown[] = "shown\n";
// A launch told so neither ends nor opens: the holder's window may be gone the next moment, or
// stay once the coach answers its question.
constexpr char kClosing[] = "closing\n";
// The folder's local sockets, in the order a launch tries them: the abstract names (Linux), then
// the socket file.
#if defined(Q_OS_LINUX)
constexpr int kAbstractSockets = SingleInstance::kAbstractNames;
#else
constexpr int kAbstractSockets = 0;
#endif
constexpr int kSockets = kAbstractSockets + 1;

int remainingMs(const QDeadlineTimer &deadline) {
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

#if defined(Q_OS_UNIX)
// The file of a local socket's name, where QLocalServer and QLocalSocket put a name without a
// slash: in the temporary folder.
QByteArray socketPathOf(const QString &name) {
    return QFile::encodeName(QDir::cleanPath(QDir::tempPath()) + u'/' + name);
}
#endif

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : SingleInstance(std::move(folder), Waits{}, parent) {}

SingleInstance::SingleInstance(QString folder, Waits waits, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_waits(waits) {
    m_retryTimer.setInterval(m_waits.retry);
    connect(&m_retryTimer, &QTimer::timeout, this, &SingleInstance::retryTaking);
    m_watchTimer.setInterval(m_waits.watch);
    connect(&m_watchTimer, &QTimer::timeout, this, &SingleInstance::watchLock);
    m_askTimer.setInterval(m_waits.ask);
    connect(&m_askTimer, &QTimer::timeout, this, &SingleInstance::askOnce);
    m_followTimer.setInterval(m_waits.follow);
    connect(&m_followTimer, &QTimer::timeout, this, &SingleInstance::followOnce);
}

SingleInstance::~SingleInstance() {
    m_retryTimer.stop();
    m_watchTimer.stop();
    m_askTimer.stop();
    m_followTimer.stop();
    if (m_server) m_server->close();
    if (m_abstractServer) m_abstractServer->close();
    // The lock goes last: until then no later launch may take the folder.
    QMutexLocker taking(&m_takeMutex);
    QMutexLocker locker(&m_mutex);
    m_lock.reset();
}

void SingleInstance::setClosingCheck(std::function<bool()> closing) {
    m_closing = std::move(closing);
}

void SingleInstance::setBeforeNativeLock(std::function<void(int file, int attempt)> hook) {
    QMutexLocker taking(&m_takeMutex);
    m_beforeNativeLock = std::move(hook);
}

void SingleInstance::setAfterSocketClosed(std::function<void()> hook) {
    m_afterSocketClosed = std::move(hook);
}

QString SingleInstance::serverNameFor(const QString &folder) {
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty()) path = QDir::cleanPath(QDir(folder).absolutePath());
    const QByteArray digest =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("tessaly-") + QString::fromLatin1(digest);
}

QString SingleInstance::abstractNameFor(const QString &folder, int which) {
    // The folder's alone, without the user's id: a sandbox's user namespace gives the same user
    // another id inside (root, often), and the peer's user, not the name, tells the users apart.
    return serverNameFor(folder) + u'-' + QString::number(which);
}

bool SingleInstance::holdsLock() const {
    QMutexLocker locker(&m_mutex);
    return m_lock && m_lock->isTaken();
}

bool SingleInstance::lostFolder() const {
    QMutexLocker locker(&m_mutex);
    return m_lost;
}

void SingleInstance::setLostListener(std::function<void()> listener) {
    QMutexLocker locker(&m_mutex);
    m_lostListener = std::move(listener);
}

QString SingleInstance::otherMachine() const {
    QMutexLocker locker(&m_mutex);
    return m_otherMachine;
}

FolderLock::Holder SingleInstance::holder() const {
    QMutexLocker locker(&m_mutex);
    return m_holder;
}

FolderLock::InTheWay SingleInstance::inTheWay() const {
    QMutexLocker locker(&m_mutex);
    return m_inTheWay;
}

QString SingleInstance::lockFilePath() const {
    return QDir(m_folder).filePath(QLatin1String(kLockFileName));
}

SingleInstance::Attempt SingleInstance::attemptLockFile() const {
    // The folder is made only here, where the lock is taken in it at once.
    QDir().mkpath(m_folder);
    Attempt attempt;
    attempt.lock = std::make_unique<FolderLock>(lockFilePath());
    if (m_beforeNativeLock) attempt.lock->setBeforeNativeLock(m_beforeNativeLock);
    attempt.lock->setListenerCheck([this] { return anotherListens(); });
    attempt.take = attempt.lock->tryTake();
    return attempt;
}

SingleInstance::Take SingleInstance::takeOnce() {
    Attempt attempt = attemptLockFile();
    QMutexLocker locker(&m_mutex);
    return keepAttempt(attempt);
}

bool SingleInstance::anotherListens() const {
#if defined(Q_OS_UNIX)
    int ownAbstract = -1;
    std::optional<std::pair<quint64, quint64>> ownSocket;
    {
        QMutexLocker locker(&m_mutex);
        ownAbstract = m_ownAbstract;
        ownSocket = m_ownSocket;
    }
    // Anyone may listen at these names, another user too: only a Tessaly of this user holds the
    // folder there. The abstract names reach a holder whatever its temporary folder.
    for (int which = 0; which < kAbstractSockets; ++which)
        if (which != ownAbstract &&
            thisUserListensAt({abstractNameFor(m_folder, which).toUtf8(), true}))
            return true;
    const QByteArray path = socketPathOf(serverNameFor(m_folder));
    struct stat seen;
    if (::stat(path.constData(), &seen) != 0) return false;
    // This process's own socket is still the one at the name: no other has listened since.
    if (ownSocket && *ownSocket == std::pair(quint64(seen.st_dev), quint64(seen.st_ino)))
        return false;
    // A socket file left by a process that ended refuses the connection.
    return thisUserListensAt({path, false});
#else
    // Elsewhere native locks are always had, and the check is never asked.
    return false;
#endif
}

SingleInstance::Take SingleInstance::keepAttempt(Attempt &attempt) {
    m_otherMachine = attempt.lock->otherMachine();
    m_holder = attempt.lock->holder();
    m_inTheWay = attempt.lock->inTheWay();
    if (attempt.take == Take::taken && !m_lock) {
        m_lock = std::move(attempt.lock);
        m_everHeld = true;
    }
    return attempt.take;
}

void SingleInstance::loseFolder() {
    if (m_lost) return;
    // That process has read the folder as it was and writes its own view of it: anything this
    // one wrote now would undo the other's work, or the other would undo this one's.
    m_lost = true;
    qWarning().noquote() << QStringLiteral(
        "ERRO: outro Tessaly abriu a mesma pasta de dados; este não grava mais nada nela e as "
        "alterações feitas aqui ficam só na memória");
    if (m_lostListener) m_lostListener();
}

bool SingleInstance::lockStillOwn() {
    if (!m_lock) return false;
    const FolderLock::OnDisk onDisk = m_lock->check();
    if (onDisk == FolderLock::OnDisk::held) return true;
    if (onDisk == FolderLock::OnDisk::beingWritten) return false;
    if (onDisk == FolderLock::OnDisk::replaced && m_lock->holdOwnCopy()) {
        qInfo().noquote() << QStringLiteral("A trava da pasta de dados foi trocada por uma cópia "
                                            "dela mesma; este Tessaly continua gravando.");
        return true;
    }
    qWarning().noquote() << (onDisk == FolderLock::OnDisk::gone
                                 ? QStringLiteral("AVISO: a trava da pasta de dados (ou a própria "
                                                  "pasta) sumiu; nada é gravado até retomá-la")
                                 : QStringLiteral("AVISO: a trava da pasta de dados foi trocada "
                                                  "por outra; nada é gravado até retomá-la"));
    m_lock->abandon();
    m_lock.reset();
    // The socket and its name belong to this object's thread; a writer's thread only asks.
    QMetaObject::invokeMethod(this, &SingleInstance::stopListening, Qt::QueuedConnection);
    return false;
}

void SingleInstance::startHolding() {
    // At once: a launch that finds the lock taken looks for the socket next.
    listen();
    m_watchTimer.start();
}

void SingleInstance::startWithoutLock() {
    // No lock file could be made, so no other process holds the folder now. Refusing to start
    // would keep the coach from even reading the data; writing waits for the lock.
    qWarning().noquote() << QStringLiteral("AVISO: sem trava da pasta de dados; nada será "
                                           "gravado nela até a trava ser obtida");
    m_retryTimer.start();
}

SingleInstance::Outcome SingleInstance::acquire() {
    // The coach hears of it within this wait, whatever the holder does.
    QDeadlineTimer quiet(m_waits.quiet);
    // A holder that was stopped or busy answers the question that waited for it, and may then
    // handle a close that waited behind it: a window it shows now may be gone the next moment.
    // Asked again a full pause later, it has handled whatever waited.
    bool answeredShown = false;
    for (;;) {
        const Take take = takeOnce();
        if (take == Take::taken) {
            startHolding();
            return Outcome::acquired;
        }
        if (take == Take::blocked) {
            // Running without the lock would promise saves that no retry can make while it
            // stands there, and a second launch would start beside this one.
            qWarning().noquote() << QStringLiteral("AVISO: algo que não é a trava está no "
                                                   "lugar dela: ") +
                                        lockFilePath();
            return Outcome::blocked;
        }
        if (take == Take::failed) {
            startWithoutLock();
            return Outcome::acquired;
        }
        if (!otherMachine().isEmpty()) {
            // No socket reaches another machine, and nothing here can tell whether the
            // application there still runs.
            qWarning().noquote() << QStringLiteral("AVISO: a pasta de dados está aberta no "
                                                   "computador ") +
                                        otherMachine() + QStringLiteral(" (trava: ") +
                                        lockFilePath() + u')';
            return Outcome::heldOnOtherMachine;
        }
        std::optional<Answer> heard;
        for (int which = 0; take == Take::heldElsewhere && !heard && which < kSockets; ++which) {
            QLocalSocket socket;
            aimAt(socket, which);
            // Another user's process listening at the name is no Tessaly of this folder: it is
            // neither asked nor trusted.
            if (!socket.waitForConnected(std::min(250, remainingMs(quiet))) ||
                !peerIsThisUser(socket.socketDescriptor()))
                continue;
            // None: the holder went away before answering, and its lock may be free now.
            heard = askToShow(socket, quiet);
        }
        if (heard) {
            // A Tessaly that listens for the folder holds it, whatever the lock's lines name:
            // the way out is to close it, never to delete its lock.
            {
                QMutexLocker locker(&m_mutex);
                m_holder.listening = true;
            }
            if (*heard == Answer::silent) return Outcome::unreachable;
            if (*heard == Answer::closing) {
                // Asked again while the lock is looked at: it may stay, or end and free it.
                answeredShown = false;
                heardClosing();
            } else if (std::exchange(answeredShown, true)) {
                return Outcome::handedOver;
            } else if (quiet.remainingTimeAsDuration() < 2 * m_waits.ask) {
                // The coach sees that window: the question that makes sure of it gets its time.
                quiet.setRemainingTime(2 * m_waits.ask);
            }
        }
        if (quiet.hasExpired()) return Outcome::unreachable;
        // Heard: a full pause before the next question. Unheard: the holder has taken the lock
        // and is about to listen, or has just died; or other launches are taking and judging at
        // this very moment.
        QThread::msleep(heard ? m_waits.ask.count() : 50);
    }
}

void SingleInstance::aimAt(QLocalSocket &socket, int which) const {
    if (which < kAbstractSockets) {
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(abstractNameFor(m_folder, which));
        return;
    }
    socket.connectToServer(serverNameFor(m_folder));
}

SingleInstance::Answer SingleInstance::answerOf(const QByteArray &line) {
    if (line == kShown) return Answer::shown;
    if (line == kClosing) return Answer::closing;
    return Answer::silent;
}

std::optional<SingleInstance::Answer> SingleInstance::askToShow(QLocalSocket &socket,
                                                                const QDeadlineTimer &deadline) {
    socket.write(kShow);
    socket.flush();
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState) return std::nullopt;
        if (deadline.hasExpired()) return Answer::silent;
        socket.waitForReadyRead(std::min(500, remainingMs(deadline)));
    }
    return answerOf(socket.readLine());
}

void SingleInstance::heardClosing() {
    if (std::exchange(m_toldClosing, true)) return;
    qInfo().noquote() << QStringLiteral("O Tessaly que já estava aberto está fechando; este abre "
                                        "quando a pasta de dados ficar livre, ou termina se ele "
                                        "continuar aberto e mostrar a janela dele.");
    emit holderClosing();
}

void SingleInstance::keepAsking() {
    if (m_askTimer.isActive()) return;
    m_askTimer.start();
    askOnce();
}

void SingleInstance::stopAsking() {
    m_askTimer.stop();
    QLocalSocket *socket = std::exchange(m_asking, nullptr);
    if (socket == nullptr) return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void SingleInstance::followRefusal() {
    if (!m_followTimer.isActive()) m_followTimer.start();
}

void SingleInstance::followOnce() {
    // A look as a launch's, without asking to show: the question of keepAsking goes on beside
    // it, and a holder that listens for the folder still holds it. The holder that ended, a lock
    // turned stale or gone, a thing in the way that went: all of them let the take through.
    const Take take = takeOnce();
    if (take != Take::taken && take != Take::failed) return;
    m_followTimer.stop();
    stopAsking();
    if (take == Take::taken)
        startHolding();
    else
        startWithoutLock();
    qInfo().noquote() << QStringLiteral("A pasta de dados ficou livre; o Tessaly abre agora.");
    emit takenLater();
}

void SingleInstance::askOnce() {
    // A question under way waits for its answer: a holder that is still starting answers once
    // its window is built.
    if (m_asking) return;
    auto *socket = new QLocalSocket(this);
    m_asking = socket;
    const auto done = [this, socket] {
        if (m_asking != socket) return;
        m_asking = nullptr;
        socket->deleteLater();
    };
    connect(socket, &QLocalSocket::connected, this, [socket, done] {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            // Not a Tessaly of this user: the next question goes to the other socket.
            done();
            socket->abort();
            return;
        }
        socket->write(kShow);
        socket->flush();
    });
    const int which = m_askAt;
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, done, which] {
        if (!socket->canReadLine()) return;
        const Answer answer = answerOf(socket->readLine());
        done();
        if (answer == Answer::closing) {
            // Asked again at the next tick, at the same socket, while the lock is followed: it
            // stays and shows its window, or ends and lets this launch open.
            m_answeredShown = false;
            m_askAt = which;
            heardClosing();
            return;
        }
        if (answer != Answer::shown) return;
        if (!std::exchange(m_answeredShown, true)) {
            // A holder that was stopped or busy answers the question that waited for it, and
            // may then handle a close that waited behind it: a window it shows now may be gone
            // the next moment. Asked again a full pause later, it has handled whatever waited;
            // meanwhile the lock is still followed, so a holder that ends lets this launch open.
            qInfo().noquote() << QStringLiteral("O Tessaly que já estava aberto respondeu que "
                                                "mostrou a janela dele; a pergunta se repete em "
                                                "seguida, caso ele esteja fechando.");
            m_askAt = which;
            m_askTimer.start();
            return;
        }
        m_askTimer.stop();
        emit handedOver();
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [done] { done(); });
    connect(socket, &QLocalSocket::disconnected, this, [done] { done(); });
    // The holder may be reached at one of them only: its temporary folder may not be this one,
    // or it may listen at another of the abstract names.
    aimAt(*socket, which);
    m_askAt = (which + 1) % kSockets;
}

SingleInstance::Take SingleInstance::takeIfFree() {
    bool hadLock = false;
    bool everHeld = false;
    {
        QMutexLocker locker(&m_mutex);
        if (m_lost) return Take::heldElsewhere;
        hadLock = m_lock != nullptr;
        if (lockStillOwn()) return Take::taken;
        if (m_lock) {
            // A copy is being written into the lock file: taken for a lock another launch is
            // making, it would end this process's writing for good. Nothing is written until the
            // retry, or the next write, finds what the copy names.
            QMetaObject::invokeMethod(&m_retryTimer, qOverload<>(&QTimer::start),
                                      Qt::QueuedConnection);
            return Take::contended;
        }
        everHeld = m_everHeld;
    }
    // What stands where this process's own lock was is judged as a launch judges it: a lock no
    // live process can have made (an earlier run's, put back by a restore of the folder) is
    // taken back; one that a live process may have made stays.
    Attempt attempt = attemptLockFile();
    QMutexLocker locker(&m_mutex);
    const Take take = keepAttempt(attempt);
    if (take == Take::taken) {
        qInfo().noquote() << QStringLiteral("Trava da pasta de dados obtida; os dados voltam a "
                                            "ser gravados.");
        // The socket and the timers belong to this object's thread; a writer's thread only
        // asks for them.
        QMetaObject::invokeMethod(this, &SingleInstance::listenAgain, Qt::QueuedConnection);
    } else if ((take == Take::failed && hadLock) || take == Take::contended) {
        // Taken again by the retry once the folder can hold a lock file, or once the launches
        // that were judging it let it be: none of them holds it.
        QMetaObject::invokeMethod(&m_retryTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    } else if (take == Take::heldElsewhere || (take == Take::blocked && everHeld)) {
        // Something put where this process's lock was may be a live process's way of holding
        // the folder, as much as a lock is.
        loseFolder();
    }
    return take;
}

void SingleInstance::watchLock() {
    listenAbstract();
    // A writer taking the lock now looks at it itself.
    std::unique_lock<QMutex> taking(m_takeMutex, std::try_to_lock);
    if (!taking.owns_lock()) return;
    {
        QMutexLocker locker(&m_mutex);
        if (m_lost) {
            m_watchTimer.stop();
            return;
        }
        // A lock that went away is taken again by the next write; one replaced by another file
        // is someone else's claim on the folder, told now rather than at the coach's next
        // change.
        if (!m_lock || m_lock->check() != FolderLock::OnDisk::replaced) return;
    }
    takeIfFree();
}

bool SingleInstance::mayWrite() {
    QMutexLocker taking(&m_takeMutex);
    return takeIfFree() == Take::taken;
}

void SingleInstance::retryTaking() {
    // A writer taking the lock now is this retry.
    std::unique_lock<QMutex> taking(m_takeMutex, std::try_to_lock);
    if (!taking.owns_lock()) return;
    // What stands in the lock's way may go, as a full folder may get room.
    const Take take = takeIfFree();
    if (take == Take::taken || take == Take::heldElsewhere) m_retryTimer.stop();
}

void SingleInstance::listen() {
    if (m_server) return;
    const QString name = serverNameFor(m_folder);
    // Holding the lock means that whatever socket of this name exists was left by a process
    // that died, or is another user's (removed where this user may; elsewhere the abstract name
    // serves alone).
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer *const server = m_server;
    connect(server, &QLocalServer::newConnection, this, [this, server] { onConnection(server); });
    std::optional<std::pair<quint64, quint64>> own;
    if (!m_server->listen(name)) {
        qWarning().noquote() << QStringLiteral("AVISO: sem canal para uma segunda abertura: ") +
                                    m_server->errorString();
    } else {
#if defined(Q_OS_UNIX)
        struct stat made;
        if (::stat(QFile::encodeName(m_server->fullServerName()).constData(), &made) == 0)
            own = std::pair(quint64(made.st_dev), quint64(made.st_ino));
#endif
    }
    {
        QMutexLocker locker(&m_mutex);
        m_ownSocket = own;
    }
    listenAbstract();
}

void SingleInstance::listenAbstract() {
    if (kAbstractSockets == 0 || m_abstractServer || !holdsLock()) return;
    for (int which = 0; which < kAbstractSockets; ++which) {
        auto *server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (!server->listen(abstractNameFor(m_folder, which))) {
            delete server;
            continue;
        }
        connect(server, &QLocalServer::newConnection, this,
                [this, server] { onConnection(server); });
        m_abstractServer = server;
        QMutexLocker locker(&m_mutex);
        m_ownAbstract = which;
        return;
    }
}

void SingleInstance::stopListening() {
    if (holdsLock()) return;
    // Each socket is closed before the mark that names it as this process's goes: a writer's
    // take may judge a lock at any moment here, and would reach a socket still listening but
    // no longer marked, take this very process for another Tessaly, and stop writing for good.
    if (m_abstractServer) {
        m_abstractServer->close();
        m_abstractServer->deleteLater();
        m_abstractServer = nullptr;
        if (m_afterSocketClosed) m_afterSocketClosed();
    }
    std::optional<std::pair<quint64, quint64>> ownSocket;
    {
        QMutexLocker locker(&m_mutex);
        m_ownAbstract = -1;
        ownSocket = m_ownSocket;
    }
#if defined(Q_OS_UNIX)
    // A Tessaly that lost the folder would otherwise go on reading as its holder to every
    // launch that finds its socket file, one whose holder is in a temporary folder of its own.
    struct stat atName;
    if (m_server == nullptr || !ownSocket ||
        ::stat(QFile::encodeName(m_server->fullServerName()).constData(), &atName) != 0 ||
        *ownSocket != std::pair(quint64(atName.st_dev), quint64(atName.st_ino)))
        return;
    m_server->close();
    m_server->deleteLater();
    m_server = nullptr;
    if (m_afterSocketClosed) m_afterSocketClosed();
    {
        QMutexLocker locker(&m_mutex);
        m_ownSocket.reset();
    }
#else
    Q_UNUSED(ownSocket);
#endif
}

void SingleInstance::listenAgain() {
    // A launch that held the folder while this process had lost its lock may have taken the
    // socket's name since.
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    listen();
    m_watchTimer.start();
}

void SingleInstance::onConnection(QLocalServer *server) {
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Anyone may connect to the abstract name, and root to the file: only a launch of this
        // user is a Tessaly that may ask this window to show.
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto answer = [this, socket] {
            if (!socket->canReadLine()) {
                // Whoever sends more than a request without its line end is not a launch.
                if (socket->bytesAvailable() > 64) socket->abort();
                return;
            }
            const QByteArray request = socket->readLine();
            if (request != kShow) {
                socket->abort();
                return;
            }
            // A window that is closing may be gone the next moment, and one whose close the coach
            // takes back shows at a later question: the launch waits for either.
            if (m_closing && m_closing()) {
                socket->write(kClosing);
            } else {
                emit showRequested();
                socket->write(kShown);
            }
            socket->flush();
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, answer);
        // A launch that connected while this process was still starting has written its request
        // already; readyRead may not come again for it.
        if (socket->bytesAvailable() > 0) answer();
    }
}

} // namespace tessaly
