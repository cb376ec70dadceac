#pragma once

#include "core/app_state/app_state.h"
#include "core/navigation/app_nav_dest.h"
#include "presentation/home/home_actions.h"
#include "presentation/home/logic/home_rules.h"
#include "presentation/home/logic/picture_store.h"
#include "presentation/home/picture_choice.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessaly {

class AppContext;
class AppFadeUp;
class AppShellBar;
class ScreenBackground;

namespace home {
class SyncBanner;
}

// Where the user lands after signing in: the synchronisation banner, the shell bar and one
// of four views (dashboard, teams, standings, training). Other areas are pushed over it as
// full pages. It renders from the state notifier's `stateChanged` and changes data only
// through the notifier's operations.
class HomeScreen final : public QWidget, public home::HomeActions {
    Q_OBJECT
public:
    explicit HomeScreen(AppContext &context, QWidget *parent = nullptr);
    ~HomeScreen() override;

    AppContext &context() const override { return m_context; }
    const AppState &state() const override;
    home::HomeView view() const { return m_view; }
    void setView(home::HomeView view) override;

    // The one reaction to a destination (shell bar and pending destinations).
    void goTo(AppNavDest dest);
    // Continue the newest unfinished game or start a new one.
    QCoro::Task<> openScout() override;
    void openReports() override;
    void openWizard();
    void openSettings() override;
    // The banner's action: a synchronisation with progress, not awaited.
    void requestSync();

    // Team and player flows (their dialogs and what they apply).
    QCoro::Task<> showCreateTeamDialog() override;
    QCoro::Task<> handleTeamEdit(Team team) override;
    QCoro::Task<> addPlayerToTeam(qint64 teamId) override;
    QCoro::Task<> openPlayer(Player player) override;
    QCoro::Task<> pickTeam() override;

    // Saves picture bytes under the images folder of the data folder.
    // Writes a picture into the data folder on a worker thread (the write ends with a flush
    // to the disk); the stored path, or why there is none.
    QCoro::Task<home::PictureSave> saveImageBytes(QByteArray bytes, QString fileName) const;

    // How a picture file is chosen: by default the system's file-open dialog; yields the
    // chosen path or none.
    using PictureFilePicker = home::PictureFilePicker;
    void setPictureFilePicker(PictureFilePicker picker) { m_filePicker = std::move(picker); }
    const PictureFilePicker &pictureFilePicker() const { return m_filePicker; }

    QWidget *currentViewWidget() const;
    AppShellBar *shellBar() const { return m_bar; }
    home::SyncBanner *syncBanner() const { return m_banner; }

signals:
    // The banner's action was taken (a synchronisation has just been asked for).
    void syncRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void render(const AppState &state);
    // `release` lets the banner's row shrink to what the banner needs even under the pointer.
    void placeBanner(bool release = false);
    void buildView();
    QCoro::Task<std::optional<bool>> showScoutEntryDialog(Game game);

    AppContext &m_context;
    home::HomeView m_view = home::HomeView::dashboard;
    ScreenBackground *m_background = nullptr;
    home::SyncBanner *m_banner = nullptr;
    int m_bannerRow = 0; // the height held above the shell bar for the banner
    QVBoxLayout *m_column = nullptr;
    AppShellBar *m_bar = nullptr;
    AppFadeUp *m_fade = nullptr;
    PictureFilePicker m_filePicker;
    bool m_listening = false;
};

} // namespace tessaly
