#pragma once

#include "core/app_state/app_state.h"
#include "presentation/home/home_actions.h"
#include "presentation/home/logic/home_rules.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class QVariantAnimation;

namespace tessaly {
class AppText;
class AppIcon;
}

namespace tessaly::home {

class HoverLift;
class PrimaryButton;

// A view of the home screen that follows the state.
class HomeViewWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void render(const AppState &state) = 0;
};

// Holds one child centred at most `maxWidth` wide, with side margins; follows the child's
// height for the width it gets.
class MaxWidthBox final : public QWidget {
    Q_OBJECT
public:
    MaxWidthBox(QWidget *child, int maxWidth, QMargins margins, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int childWidth(int width) const;
    QWidget *m_child;
    int m_maxWidth;
    QMargins m_margins;
};

// ---- Synchronisation banner ----

class SyncRing final : public QWidget {
    Q_OBJECT
public:
    explicit SyncRing(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(12, 12); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_controller;
};

class SyncBanner final : public QWidget {
    Q_OBJECT
public:
    explicit SyncBanner(std::function<void()> onSync, QWidget *parent = nullptr);
    void render(const AppState &state);
    const SyncBannerForm &form() const { return m_form; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onSync;
    SyncBannerForm m_form;
    QWidget *m_row;
    AppIcon *m_icon;
    SyncRing *m_ring = nullptr;
    AppText *m_text;
    AppText *m_action;
};

// ---- Dashboard ----

class DashboardView final : public HomeViewWidget {
    Q_OBJECT
public:
    explicit DashboardView(HomeActions *home, QWidget *parent = nullptr);
    void render(const AppState &state) override;
    QWidget *welcomeCard() const { return m_welcome; }
    QList<HoverLift *> cards() const { return m_cards; }
    int gridColumns() const;

private:
    QWidget *buildWelcomeCard(HomeActions *home);

    HomeActions *m_home;
    AppText *m_greeting;
    QWidget *m_welcome;
    QWidget *m_grid;
    AppText *m_scoutSubtitle;
    QList<HoverLift *> m_cards;
};

// ---- Teams hub ----

class TeamsHubView final : public HomeViewWidget {
    Q_OBJECT
public:
    explicit TeamsHubView(HomeActions *home, QWidget *parent = nullptr);
    void render(const AppState &state) override;

    QWidget *teamBlock() const { return m_teamBlockHost; }
    QWidget *playersColumn() const { return m_playersHost; }

private:
    void rebuildHeader(bool anyTeam);
    void rebuildTeamBlock(const AppState &state);
    void rebuildPlayers(const AppState &state);
    void addRoster(QVBoxLayout *l, const AppState &state, const Team &team);
    void reselectTeamIfNeeded();

    HomeActions *m_home;
    QVBoxLayout *m_bandColumn;
    QWidget *m_headerHost;
    QWidget *m_teamBlockHost;
    QWidget *m_playersHost;
    QVBoxLayout *m_pageColumn;
    // What the last render showed, kept to compare with the next one: an equal copy keeps
    // the widgets.
    enum class TeamChoice { noTeams, unselected, chosen };
    struct TeamBlockShown {
        TeamChoice choice = TeamChoice::noTeams;
        qint64 teamId = 0;
        QString name;
        QString logo;
        QString summary;
        bool wide = false;
        friend bool operator==(const TeamBlockShown &, const TeamBlockShown &) = default;
    };
    struct RosterCardShown {
        qint64 id = 0;
        QString nickname;
        std::optional<qint64> jerseyNumber;
        std::optional<QString> position;
        QString avatar;
        friend bool operator==(const RosterCardShown &, const RosterCardShown &) = default;
    };
    struct RosterShown {
        TeamChoice choice = TeamChoice::noTeams;
        qint64 teamId = 0;
        QList<RosterCardShown> cards;
        friend bool operator==(const RosterShown &, const RosterShown &) = default;
    };
    static TeamChoice teamChoice(const AppState &state, const std::optional<Team> &team);
    TeamBlockShown teamBlockShown(const AppState &state, const std::optional<Team> &team) const;
    static RosterShown rosterShown(const AppState &state, const std::optional<Team> &team);

    std::optional<bool> m_headerAnyTeam;
    std::optional<TeamBlockShown> m_teamBlockShown;
    std::optional<RosterShown> m_rosterShown;
    bool m_reselectScheduled = false;
};

// Hands `show` the picture at `path` decoded for a box `logical` pixels wide: at once when it
// is decoded already, else from a worker thread once it is; never when there is none or
// `target` is gone. The UI thread never decodes a stored picture.
void showStoredPicture(QWidget *target, const QString &path, double logical,
                       std::function<void(QImage)> show);

} // namespace tessaly::home
