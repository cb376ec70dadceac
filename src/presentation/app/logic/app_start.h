#pragma once

#include "core/net/server_config.h"
#include "core/theme/app_tokens.h"
#include "core/update/update_check.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tessaly {

// What the start-up update check found: the newer version, or none, and the installed
// version. Both empty: nothing to offer.
struct UpdateCheckResult {
    std::optional<UpdateInfo> info;
    std::optional<QString> currentVersion;
};

// The preset named by the stored text (exact match); darkBlue when there is none or when it
// names no preset, which `onInvalid` hears about with the stored text.
AppThemePreset themePresetForState(const std::optional<QString> &stored,
                                   const std::function<void(const QString &)> &onInvalid = {});
// The debug line for a stored preset name that matches no preset.
QString invalidThemePresetLine(const QString &stored);
// The language code of the interface: the stored one, or "pt".
QString localeCodeForState(const std::optional<QString> &stored);

// The start-up check: when the server answers its health check, the installed version and
// the newer version the server offers for this platform. Raises nothing itself; a failure of
// the health check or of the version check gives the empty result.
QCoro::Task<UpdateCheckResult> checkAppUpdate(ServerConfig config, QNetworkAccessManager *network);

// The update check of a run of the application: started on first use, never repeated.
class UpdateCheckProvider final : public QObject {
    Q_OBJECT
public:
    using Check = std::function<QCoro::Task<UpdateCheckResult>()>;
    enum class Status { notStarted, loading, done, failed };

    explicit UpdateCheckProvider(Check check, QObject *parent = nullptr);

    // Starts the check the first time; later calls do nothing.
    void start();
    Status status() const { return m_status; }
    // The outcome once status() is done.
    const UpdateCheckResult &result() const { return m_result; }

signals:
    // Once, when the check has ended (done or failed).
    void finished();

private:
    QCoro::Task<> run();

    Check m_check;
    Status m_status = Status::notStarted;
    UpdateCheckResult m_result;
};

} // namespace tessaly
