#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tessaly::test {

// A real tessaly-server on 127.0.0.1 with its own database in a temporary folder.
// Its limits on codes, failed logins and resets are lifted, and its password hashes made cheap,
// unless extraArgs set them.
// It prints "listening on http://127.0.0.1:PORT" when ready, and writes the verification and
// reset codes it would mail as "verification code for <email>: <code>" and
// "reset code for <email>: <code>" lines.
class ServerProcess {
public:
    explicit ServerProcess(QStringList extraArgs = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    bool isRunning() const;
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }
    // The server's process id, for looking at it from outside (its memory, for one).
    qint64 processId() const { return m_process ? m_process->processId() : 0; }
    QString databasePath() const;

    // Everything the server printed so far.
    QString log();
    // The newest code printed for this e-mail ("verification" or "reset"), or empty.
    QString lastCode(const QString &kind, const QString &email);

    void stop();
    // Starts again on the same port and database (the port is reused when it is still free).
    void restart();

private:
    void start(quint16 port);

    QStringList m_extraArgs;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_log;
    quint16 m_port = 0;
};

} // namespace tessaly::test
