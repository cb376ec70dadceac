#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessaly {

// A program to start so that it outlives this process.
struct DetachedCommand {
    QString program;
    QStringList arguments;
    // Added to (or replacing in) this process's environment for the started program.
    QList<QPair<QString, QString>> environment;
    // Where the program starts; empty keeps this process's working folder.
    QString workingDirectory;
};

// What the update installer needs from the operating system: which program is running,
// starting a detached helper, and ending the own process. Tests replace it so a whole
// update can run without the test process ending.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // The running program's executable file, as an absolute path.
    virtual QString executablePath() const = 0;
    virtual qint64 processId() const = 0;
    // Starts the command detached; the failure's text when it could not be started.
    virtual std::optional<QString> startDetached(const DetachedCommand &command) = 0;
    // Asks the process to end with this exit code. The process ends once control returns to
    // the event loop, so the caller sees this return.
    virtual void exitProcess(int code) = 0;
};

class SystemProcessLauncher final : public ProcessLauncher {
public:
    QString executablePath() const override;
    qint64 processId() const override;
    std::optional<QString> startDetached(const DetachedCommand &command) override;
    void exitProcess(int code) override;
};

} // namespace tessaly
