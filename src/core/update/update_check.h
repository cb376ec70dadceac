#pragma once

#include "core/net/server_config.h"
#include "domain/json.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tessaly {

// A newer version offered by the server.
struct UpdateInfo {
    QString version;
    QString url;
    QStringList notes;
    QString sha256;  // 64 lower-case hexadecimal digits, or empty when the server gave none
    qint64 size = 0; // the package's size in bytes, or 0 when the server gave none
};

// Receives the failures of the update check that are worth a report (time-outs, bodies that
// are not JSON, keys of the wrong type). Without one they go to the debug log.
using FailureReporter = std::function<void(const QString &failure)>;

// The installed version: the version the build was made with.
QString loadAppVersion();

// Whether the server answers its health check with a success status (retried like the
// other retrying calls). Never raises.
QCoro::Task<bool> checkServerHealth(ServerConfig config, QNetworkAccessManager *network);

// The newer version the server offers for this platform's key ("windows" on Windows builds,
// "linux" on Linux builds), or none. Never raises; a check cancelled because the network
// manager went reports nothing.
QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(ServerConfig config,
                                                      QNetworkAccessManager *network,
                                                      QString currentVersion, QString platformKey,
                                                      FailureReporter reportFailure = {});

// Compares the first three dot-separated parts as whole numbers (a part that is not one
// counts 0); true only when remote is greater.
bool isNewerVersion(const QString &remote, const QString &current);

// Release notes given as a list of texts or as one text of lines; empty entries dropped.
QStringList parseUpdateNotes(const Json &value);

} // namespace tessaly
