/*
 * Carries out the process-launcher contract with Qt's application and QProcess calls: the running
 * program's path and id, starting a detached helper, and ending through the event loop.
 */
#include "core/platform/process_launcher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace tessaly {

QString SystemProcessLauncher::executablePath() const {
    const QString path = QCoreApplication::applicationFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath resolves links but is empty when the file cannot be found, so the path Qt
    // reports is kept then.
    return canonical.isEmpty() ? path : canonical;
}

qint64 SystemProcessLauncher::processId() const { return QCoreApplication::applicationPid(); }

std::optional<QString> SystemProcessLauncher::startDetached(const DetachedCommand &command) {
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    // An empty list leaves the helper this process's environment; otherwise the system environment
    // is copied and each pair overrides or adds one variable.
    if (!command.environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : command.environment) env.insert(name, value);
        process.setProcessEnvironment(env);
    }
    if (!command.workingDirectory.isEmpty()) process.setWorkingDirectory(command.workingDirectory);
    // The helper reads nothing and writes nowhere.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        const QString reason = process.errorString();
        // A failure always comes back with some text, even when Qt gives none.
        return reason.isEmpty() ? QStringLiteral("o processo não pôde ser iniciado") : reason;
    }
    return std::nullopt;
}

void SystemProcessLauncher::exitProcess(int code) { QCoreApplication::exit(code); }

} // namespace tessaly
