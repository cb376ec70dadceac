#include "support/server_process.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <stdexcept>

namespace tessaly::test {

ServerProcess::ServerProcess(QStringList extraArgs) : m_extraArgs(std::move(extraArgs)) {
    start(0);
}

ServerProcess::~ServerProcess() { stop(); }

QString ServerProcess::databasePath() const {
    return m_dir.filePath(QStringLiteral("server.sqlite"));
}

bool ServerProcess::isRunning() const {
    return m_process && m_process->state() == QProcess::Running;
}

void ServerProcess::start(quint16 port) {
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = {QStringLiteral("--port"), QString::number(port), QStringLiteral("--db"),
                        databasePath()};
    // Suites sign up, sign in and ask for codes many times in a second from one address; the
    // tests of the limits themselves pass their own values, which come later and win.
    args += {QStringLiteral("--code-interval"),
             QStringLiteral("0"),
             QStringLiteral("--codes-per-hour"),
             QStringLiteral("100000"),
             QStringLiteral("--login-failures-per-account"),
             QStringLiteral("100000"),
             QStringLiteral("--password-tries-per-address"),
             QStringLiteral("100000"),
             QStringLiteral("--reset-tries-per-address"),
             QStringLiteral("100000")};
    // The shipped work factor costs over a second a hash in the sanitized server on two busy
    // cores, and a sign-up, a sign-in or a reset hashes once or twice: a suite full of them
    // then runs into its waits. Stored hashes name their own count, so nothing else changes.
    args += {QStringLiteral("--hash-iterations"), QStringLiteral("1000")};
    args += m_extraArgs;
    m_process->start(QStringLiteral(TESSALY_SERVER_BINARY), args);
    if (!m_process->waitForStarted(10000)) throw std::runtime_error("tessaly-server did not start");
    static const QRegularExpression ready(
        QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    // Only this start's own output counts: after a restart the log still holds the line of the
    // first start.
    const qsizetype ownOutput = m_log.size();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        m_process->waitForReadyRead(200);
        m_log += QString::fromUtf8(m_process->readAll());
        const auto m = ready.match(m_log, ownOutput);
        if (m.hasMatch()) {
            m_port = quint16(m.captured(1).toUInt());
            return;
        }
        if (m_process->state() != QProcess::Running) break;
    }
    const QString output = m_log.mid(ownOutput);
    stop();
    throw std::runtime_error("tessaly-server did not start listening: " + output.toStdString());
}

QString ServerProcess::log() {
    if (m_process) {
        m_process->waitForReadyRead(50);
        m_log += QString::fromUtf8(m_process->readAll());
    }
    return m_log;
}

QString ServerProcess::lastCode(const QString &kind, const QString &email) {
    const QRegularExpression re(
        QRegularExpression::escape(kind + QStringLiteral(" code for ") + email) +
        QStringLiteral(": (\\d+)"));
    QString code;
    QElapsedTimer timer;
    timer.start();
    // The line may still be on its way through the pipe.
    do {
        auto it = re.globalMatch(log());
        while (it.hasNext()) code = it.next().captured(1);
    } while (code.isEmpty() && timer.elapsed() < 2000);
    return code;
}

void ServerProcess::stop() {
    if (!m_process) return;
    if (m_process->state() == QProcess::Running) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_log += QString::fromUtf8(m_process->readAll());
    m_process.reset();
}

void ServerProcess::restart() {
    stop();
    start(m_port);
}

} // namespace tessaly::test
