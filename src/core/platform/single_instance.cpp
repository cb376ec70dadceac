#include "core/platform/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace tessaly {
namespace {

constexpr char kShow[] = "show\n";
constexpr char kShown[] = "shown\n";

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (m_server) m_server->close();
    // The lock goes last: until then no later launch may take the folder.
    m_lock.reset();
}

QString SingleInstance::serverNameFor(const QString &folder) {
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty()) path = QDir::cleanPath(QDir(folder).absolutePath());
    const QByteArray digest =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("tessaly-") + QString::fromLatin1(digest);
}

bool SingleInstance::holdsLock() const { return m_lock && m_lock->isLocked(); }

SingleInstance::Outcome SingleInstance::acquire(std::chrono::milliseconds answerWithin) {
    if (holdsLock()) return Outcome::acquired;
    QDir().mkpath(m_folder);
    auto lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QLatin1String(kLockFileName)));
    // Held for the whole run: only a holder that has died (its process is gone) makes the lock
    // stale, never the lock's age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        listen();
        return Outcome::acquired;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        // A folder that cannot take a lock file cannot take the data file either: no second
        // process could overwrite this one's data, and refusing to start would keep the coach
        // from even reading it.
        qWarning().noquote()
            << QStringLiteral("AVISO: sem trava da pasta de dados (erro %1); seguindo sem ela")
                   .arg(int(lock->error()));
        return Outcome::acquired;
    }

    QDeadlineTimer deadline(answerWithin);
    QLocalSocket socket;
    socket.connectToServer(serverNameFor(m_folder));
    if (!socket.waitForConnected(int(deadline.remainingTime()))) return Outcome::unreachable;
    socket.write(kShow);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return Outcome::unreachable;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return Outcome::unreachable;
    }
    return socket.readLine() == kShown ? Outcome::handedOver : Outcome::unreachable;
}

void SingleInstance::listen() {
    const QString name = serverNameFor(m_folder);
    // Holding the lock means that whatever socket of this name exists was left by a process
    // that died.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    if (!m_server->listen(name))
        qWarning().noquote() << QStringLiteral("AVISO: sem canal para uma segunda abertura: ") +
                                    m_server->errorString();
}

void SingleInstance::onConnection() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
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
            emit showRequested();
            socket->write(kShown);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

} // namespace tessaly
