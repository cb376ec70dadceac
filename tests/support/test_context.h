#pragma once

#include "core/app_context.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tessaly::test {

// The options of a context with its data in `dataFolder`, its settings in `settingsFile`, an
// empty in-memory credential store, and an address where no server answers.
AppContext::Options offlineOptions(const QString &dataFolder, const QString &settingsFile);

// An AppContext for tests: its data file and settings in a temporary folder, an in-memory
// credential store, and the given server address (for example a ServerProcess's); with
// `writeGate`, every write into the data folder asks it, as the application's do.
struct TestContext {
    explicit TestContext(const QString &serverUrl, TimeLimits limits = {},
                         FolderWriteGate *writeGate = nullptr);
    // A second context over the same folder and the same stored credential, as after
    // restarting the application.
    std::unique_ptr<AppContext> reopen() const;
    // The run ends (writing what it must), `whileStopped` touches the files of none, and a new
    // run over the same folder and stored credential starts.
    void restart(const std::function<void()> &whileStopped);

    QTemporaryDir dir;
    QString serverUrl;
    TimeLimits limits;
    FolderWriteGate *writeGate = nullptr;
    std::unique_ptr<AppContext> context;
};

} // namespace tessaly::test
