/*
 * Turns stored start-up preferences into a theme preset and a language code, and runs the start-up
 * update check. checkAppUpdate asks the version only after the server's health check passes; an
 * unreachable server or a destroyed manager gives the empty result. UpdateCheckProvider wraps a
 * Check task and moves from notStarted to loading on start. Once the task ends it moves to done or
 * failed, then emits finished.
 */
#include "presentation/app/logic/app_start.h"

#include "core/platform/os_platform.h"
#include "core/utils/fire_and_forget.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace tessaly {

AppThemePreset themePresetForState(const std::optional<QString> &stored,
                                   const std::function<void(const QString &)> &onInvalid) {
    // No stored name is not an invalid one: the default comes back and onInvalid is not called.
    if (!stored) return AppThemePreset::darkBlue;
    if (const std::optional<AppThemePreset> preset = appThemePresetFromName(*stored))
        return *preset;
    // An empty onInvalid is skipped; either way an unknown name falls back to darkBlue.
    if (onInvalid) onInvalid(*stored);
    return AppThemePreset::darkBlue;
}

QString invalidThemePresetLine(const QString &stored) {
    return QStringLiteral("Preset de tema inválido: ") + stored +
           QStringLiteral(" — usando padrão.");
}

QString localeCodeForState(const std::optional<QString> &stored) {
    return stored ? *stored : QStringLiteral("pt");
}

QCoro::Task<UpdateCheckResult> checkAppUpdate(ServerConfig config, QNetworkAccessManager *network) {
    // The context that owns the manager may go while the health check waits.
    const QPointer<QNetworkAccessManager> alive(network);
    QCoro::Task<bool> health = checkServerHealth(config, network);
    const bool reachable = co_await health;
    // An unreachable server and a destroyed manager both give a result with both fields empty,
    // which reads as nothing to offer.
    if (!reachable || !alive) co_return UpdateCheckResult{};
    // The installed version is read only after the health check passes, so a failed health check
    // carries no currentVersion.
    const QString currentVersion = loadAppVersion();
    QCoro::Task<std::optional<UpdateInfo>> version =
        checkForUpdate(config, alive.data(), currentVersion, osPlatformKey());
    std::optional<UpdateInfo> info = co_await version;
    co_return UpdateCheckResult{std::move(info), currentVersion};
}

UpdateCheckProvider::UpdateCheckProvider(Check check, QObject *parent)
    : QObject(parent), m_check(std::move(check)) {}

void UpdateCheckProvider::start() {
    // Any status but notStarted makes this a no-op, failed included, so a failed check is never
    // retried.
    if (m_status != Status::notStarted) return;
    m_status = Status::loading;
    fireAndForget(run(), QStringLiteral("verificar se há atualização"));
}

QCoro::Task<> UpdateCheckProvider::run() {
    // After the await the provider may have been destroyed; no member is touched until this
    // pointer says it is still alive.
    QPointer<UpdateCheckProvider> self(this);
    std::optional<UpdateCheckResult> outcome;
    // An exception from creating or awaiting the check leaves outcome empty, which becomes failed.
    try {
        QCoro::Task<UpdateCheckResult> checking = m_check();
        outcome = co_await checking;
    } catch (const std::exception &) {}
    if (!self) co_return;
    if (outcome) {
        m_result = std::move(*outcome);
        m_status = Status::done;
    } else {
        m_status = Status::failed;
    }
    // Emitted only after status and result are set, so a listener reads them already final.
    emit finished();
}

} // namespace tessaly
