#pragma once

#include "core/app_state/app_state.h"
#include "presentation/app/logic/app_start.h"
#include "presentation/app/update_available_screen.h"
#include "presentation/app/update_aware_home.h"
#include "presentation/kit/app_window.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tessaly {

class AppContext;
class QuitGuard;

// The root of the application: the one window with the theme preset and the language the
// state names, and the update gate as its first page. It follows the state as it changes.
class TessalyApp final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The authentication flow; empty: the stand-in shown until the flow exists.
        std::function<QWidget *()> makeAuthFlow;
        // The start-up update check; empty: health, installed version and version check
        // against the context's server.
        UpdateCheckProvider::Check updateCheck;
        // Download and installation; empty: the context's UpdateService.
        detail::UpdateAvailableScreen::Installer installer;
        // Receives the debug lines (invalid theme preset); empty: the debug log.
        std::function<void(const QString &)> debugLog;
    };

    explicit TessalyApp(AppContext &context, Options options = {});
    ~TessalyApp() override;

    AppWindow &window() const { return *m_window; }
    detail::UpdateAwareHome *home() const { return m_home; }
    UpdateCheckProvider &updateCheck() const { return *m_updateCheck; }
    QuitGuard &quitGuard() const { return *m_quitGuard; }
    // The files have been read once and the coach told when one of them could not be.
    bool filesChecked() const { return m_filesChecked; }

    // The toasts of a save failure that lasts and of its recovery.
    static QString saveFailureText();
    static QString saveRecoveredText();
    // The band that stays once another Tessaly has taken the data folder.
    static QString folderTakenText();
    // The dialog shown when the data file or the training files in `folder` are there but
    // cannot be read.
    static QString unreadableFilesTitle();
    static QString unreadableFilesText(const QString &folder, bool data, bool training);

private:
    void tellFolderTaken();
    void render(const AppState &state);
    // Once the files have been read: tells the coach when one of them could not be.
    QCoro::Task<> tellUnreadableFiles();

    AppContext &m_context;
    Options m_options;
    std::unique_ptr<UpdateCheckProvider> m_updateCheck;
    std::unique_ptr<AppWindow> m_window;
    QPointer<detail::UpdateAwareHome> m_home;
    QuitGuard *m_quitGuard = nullptr;
    std::optional<QString> m_reportedPreset;
    bool m_filesChecked = false;
};

} // namespace tessaly
