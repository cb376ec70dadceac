#pragma once

#include "core/update/update_check.h"
#include "core/update/update_service.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessaly {
class AppText;
}

namespace tessaly::detail {

class UpdateColumn;
class UpdateGradientButton;
class UpdateNoticeBox;
class UpdateProgressBar;

// The blocking update screen: what is new, and one button that downloads and installs the
// new version. There is no way past it.
class UpdateAvailableScreen final : public QWidget {
    Q_OBJECT
public:
    // Downloads and installs; the message to show when it failed. UpdateService's
    // downloadAndInstall outside tests.
    using Installer = std::function<QCoro::Task<std::optional<QString>>(
        UpdateInfo, UpdateService::ProgressCallback)>;

    UpdateAvailableScreen(UpdateInfo info, QString currentVersion, Installer installer,
                          QWidget *parent = nullptr);

    const UpdateInfo &info() const { return m_info; }
    const QString &currentVersion() const { return m_currentVersion; }
    bool isBusy() const { return m_busy; }
    // The download's fraction; none while it is not known (the bar then runs indeterminate).
    std::optional<double> progress() const { return m_progress; }
    // The text of the notice box; none hides it.
    std::optional<QString> error() const { return m_error; }

    // The button's action. Returns when the attempt has ended; a second call while one
    // runs returns at once.
    QCoro::Task<> downloadAndInstall();

private:
    void redraw();

    UpdateInfo m_info;
    QString m_currentVersion;
    Installer m_installer;
    bool m_busy = false;
    std::optional<double> m_progress;
    std::optional<QString> m_error;

    UpdateNoticeBox *m_notice = nullptr;
    QWidget *m_noticeSlot = nullptr;
    UpdateProgressBar *m_bar = nullptr;
    QWidget *m_barSlot = nullptr;
    UpdateGradientButton *m_button = nullptr;
};

} // namespace tessaly::detail
