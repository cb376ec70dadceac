#pragma once

#include "core/update/update_check.h"
#include "core/utils/lifetime.h"

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QFile;
class QNetworkAccessManager;

namespace tessaly {

class ProcessLauncher;

// How long the package download may wait: for the answer's status and headers, and
// between two pieces of the body; and how large the package may be, whatever the offer or
// the answer announce (or when neither does).
struct UpdateLimits {
    std::chrono::milliseconds answerHead{60000};
    std::chrono::milliseconds silence{60000};
    qint64 maxPackageBytes = qint64(512) << 20;
};

// Downloads the offered update into a private folder, checks its size and SHA-256 digest
// there, unpacks it in the application, and hands the unpacked files to an installer script
// that swaps them into the installation once this process has ended.
class UpdateService {
public:
    using ProgressCallback = std::function<void(double fraction)>;

    struct Options {
        // Where the private work folder is made; empty means the user's temporary folder.
        QString tempRoot;
        UpdateLimits limits;
        // Runs just before the process is asked to end, after the installer has started:
        // the place to write the pending save and drain the write queue.
        std::function<void()> beforeExit;
    };

    UpdateService(QNetworkAccessManager *network, ProcessLauncher *launcher, Options options);
    UpdateService(QNetworkAccessManager *network, ProcessLauncher *launcher);

    // Returns the message to show when the update failed. When the installer has been
    // started the process is asked to end (exit code 0) and none is returned.
    // onProgress receives fractions from 0 to 1 while the package downloads, only when the
    // answer announces its length. One call at a time. Raises CancelledException, installing
    // nothing, when the service goes while the package is unpacked.
    QCoro::Task<std::optional<QString>> downloadAndInstall(UpdateInfo info,
                                                           ProgressCallback onProgress);

private:
    struct Download {
        std::optional<QString> failure;
        QByteArray digest;
    };
    QCoro::Task<Download> download(QUrl url, QFile *file, qint64 expectedSize,
                                   ProgressCallback onProgress);

    QNetworkAccessManager *m_network;
    ProcessLauncher *m_launcher;
    Options m_options;
    Lifetime m_lifetime;
};

namespace update {
// The address the package is downloaded from: info.url with the query "v=<version>" added
// when it has none, over https (http only to a loopback host; other http addresses become
// https, as for the server address). None when it is not an address this client may use.
std::optional<QUrl> packageUrlFor(const UpdateInfo &info);
// Whether a download may go to (or be redirected to) this address.
bool isAllowedPackageUrl(const QUrl &url);
} // namespace update

} // namespace tessaly
