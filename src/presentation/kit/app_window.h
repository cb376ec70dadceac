#pragma once

#include "core/navigation/app_nav_dest.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_tokens.h"
#include "l10n/app_localizations.h"
#include "presentation/kit/user_feedback.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QStackedLayout;

namespace tessaly {
class ThemeFade;
}

namespace tessaly {

class AppModalRoute;

// Tells screens when their page is covered by another page or shown again. Dialogs are not
// pages and are not reported.
class AppRouteObserver final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    // `page` was pushed over `covered` (none for the first page).
    void didPush(QWidget *page, QWidget *covered);
    // `page` left and `revealed` is on top again.
    void didPop(QWidget *page, QWidget *revealed);
};

// The holder of a destination that a pushed page asks for; at most one at a time, a second
// request replaces the first. The home page listens, resets it and acts after the frame.
class PendingNavDest final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::optional<AppNavDest> value() const { return m_value; }
    void set(std::optional<AppNavDest> dest);
signals:
    void changed(std::optional<AppNavDest> dest);

private:
    std::optional<AppNavDest> m_value;
};

// The one window of the application: a stack of full pages, the in-window dialog layer
// above them and the toast above everything, over the theme's backdrop (the `bg` fill and
// the surface texture). Pages, dialogs and toasts find it with `AppWindow::of(widget)`.
class AppWindow final : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget *parent = nullptr);
    ~AppWindow() override;

    // The window holding `widget`, or none when it lies outside one.
    static AppWindow *of(const QWidget *widget);

    // Pages. The window owns every page it is given and deletes the ones it drops.
    void setFirstPage(QWidget *page); // replaces the whole stack
    void pushPage(QWidget *page);
    bool popPage();                     // false, doing nothing, when only the first is left
    void replaceTopPage(QWidget *page); // the pushed form that becomes the scouting screen
    void popToFirst();                  // closes open dialogs too
    QWidget *firstPage() const;
    QWidget *topPage() const;
    int pageCount() const;
    // Whether `widget` lies on the page on top (not under a pushed page).
    bool isOnTopPage(const QWidget *widget) const;

    // Dialogs, bottom to top.
    QList<AppModalRoute *> openModals() const;
    bool hasOpenModal() const;

    // Held by a question that a close of the window brought up (the scouting screen's "Sair do
    // scout?") while it is open: until the last one goes, the window is closing, and a later
    // launch is not told that it showed.
    class CloseQuestion {
    public:
        explicit CloseQuestion(AppWindow *window);
        ~CloseQuestion();
        CloseQuestion(const CloseQuestion &) = delete;
        CloseQuestion &operator=(const CloseQuestion &) = delete;

    private:
        QPointer<AppWindow> m_window;
    };
    bool isCloseAsked() const { return m_closeQuestions > 0; }

    // Installs the preset; while the window is shown and animations are on, the old look
    // cross-fades into the new one over 200 ms.
    void setThemePreset(AppThemePreset preset);
    AppThemePreset themePreset() const { return m_preset; }

    // The translation table for a language code; a code without a table falls back to the
    // first supported language, as locale resolution does.
    void setLocaleCode(const QString &code);
    const AppLocalizations &localizations() const { return *m_localizations; }

    AppRouteObserver *routeObserver() const { return m_routeObserver; }
    PendingNavDest *pendingNavDest() const { return m_pendingNavDest; }

    // Keeps dialogs and toasts above the pages; called by the kit when it adds a layer.
    void raiseOverlays();

    // Shows the band at the top for the rest of the window's life (a second call replaces its
    // words); the pages make room below it.
    void showLastingNotice(const QString &message, AppToastKind kind);
    AppLastingNotice *lastingNotice() const { return m_notice; }

signals:
    void topPageChanged(QWidget *page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void pageStackChanged(QWidget *previousTop);
    void placePages();

    QWidget *m_pageHost;
    QStackedLayout *m_stack;
    QList<QPointer<QWidget>> m_pages;
    AppRouteObserver *m_routeObserver;
    PendingNavDest *m_pendingNavDest;
    AppThemePreset m_preset = AppThemePreset::darkBlue;
    AppTheme m_theme; // in effect from the first setThemePreset until the window goes
    bool m_themeApplied = false;
    std::unique_ptr<AppLocalizations> m_localizations;
    ThemeFade *m_themeFade = nullptr;
    AppLastingNotice *m_notice = nullptr;
    int m_closeQuestions = 0;
};

// The table in effect for a widget's window, or none outside an AppWindow.
const AppLocalizations *appLocalizationsOf(const QWidget *widget);

// The window's route observer and pending-destination holder, found from any widget in it
// (none outside an AppWindow). A screen subscribes with its own page:
//   connect(appRouteObserver(this), &AppRouteObserver::didPop, this,
//           [this](QWidget *, QWidget *revealed) { if (revealed == myPage) ... });
AppRouteObserver *appRouteObserver(const QWidget *widget);

// AppLayout::isWide for the window that holds `widget` (its own width outside a window).
bool isWideLayout(const QWidget *widget);
PendingNavDest *pendingNavDestProvider(const QWidget *widget);
// The width of the top-level widget that holds `widget`; 1280 without one.
double windowWidthOf(const QWidget *widget);

} // namespace tessaly
