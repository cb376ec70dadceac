/*
 * Hosts the application's page stack and overlay layers in one top-level widget. Pages live both
 * in m_pages, guarded pointers ordered bottom to top, and in a QStackedLayout inside m_pageHost.
 * Each stack operation updates both, emits on the route observer, then reports a changed top
 * through topPageChanged. Dialogs are not stored; they are found as direct AppModalRoute children.
 * raiseOverlays keeps dialogs, the toast and any theme fade in that order above the pages.
 */
#include "presentation/kit/app_window.h"

#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_style.h"
#include "presentation/kit/screen_background.h"
#include "presentation/kit/user_feedback.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace tessaly {

// Emits even when the new value equals the old, so a repeated request still reaches listeners.
void PendingNavDest::set(std::optional<AppNavDest> dest) {
    m_value = dest;
    emit changed(dest);
}

// A picture of the window before a theme change, fading out over the new look.
class ThemeFade final : public QWidget {
public:
    ThemeFade(QWidget *parent, QPixmap before) : QWidget(parent), m_before(std::move(before)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        m_clock.start();
        m_timer.setInterval(16);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The overlay deletes itself once 200 ms have passed.
            if (m_clock.elapsed() >= kDurationMs) {
                deleteLater();
                return;
            }
            update();
        });
        m_timer.start();
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const double t = std::min(1.0, static_cast<double>(m_clock.elapsed()) / kDurationMs);
        // Opacity goes from 1 at the start to 0 at the end, shaped by easeCurve.
        p.setOpacity(1.0 - easeCurve(t));
        p.drawPixmap(0, 0, m_before);
    }

private:
    static constexpr int kDurationMs = 200;
    QPixmap m_before;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

// The localization table starts as the Portuguese one; setLocaleCode may replace it.
AppWindow::AppWindow(QWidget *parent)
    : QWidget(parent), m_pageHost(new QWidget(this)), m_stack(new QStackedLayout(m_pageHost)),
      m_routeObserver(new AppRouteObserver(this)), m_pendingNavDest(new PendingNavDest(this)),
      m_localizations(lookupAppLocalizations(QLocale(QStringLiteral("pt")))) {
    // paintEvent fills the whole rect with the theme background, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("Tessaly"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_pageHost->setGeometry(rect());
}

AppWindow::~AppWindow() {
    // Dialogs and pages go while the window is still whole, dialogs first and the top page
    // before the ones under it: a page's destructor may still write (the scouting screen stores
    // its clock), and whoever follows that write must find a whole window or nothing. Pages
    // already dropped but not yet deleted (the event loop ended first) go too.
    qDeleteAll(findChildren<AppModalRoute *>(Qt::FindDirectChildrenOnly));
    QList<QWidget *> hosted = m_pageHost->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QList<QPointer<QWidget>> pages = std::exchange(m_pages, {});
    // What the page host still holds after the stack's pages are removed from the list are pages
    // dropped with deleteLater and still waiting.
    for (const QPointer<QWidget> &page : std::as_const(pages)) hosted.removeAll(page.data());
    for (QWidget *dropped : std::as_const(hosted)) delete dropped;
    while (!pages.isEmpty()) delete pages.takeLast().data();
    // Withdrawn only after the dialogs and pages are deleted.
    withdrawAppTheme(m_theme);
}

AppWindow *AppWindow::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *win = qobject_cast<AppWindow *>(const_cast<QWidget *>(w))) return win;
    }
    return nullptr;
}

void AppWindow::setFirstPage(QWidget *page) {
    QWidget *previousTop = topPage();
    for (const QPointer<QWidget> &old : std::as_const(m_pages)) {
        if (old && old != page) {
            m_stack->removeWidget(old);
            // deleteLater keeps the old pages alive until the event loop runs again.
            old->deleteLater();
        }
    }
    m_pages.clear();
    m_pages.append(page);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    emit m_routeObserver->didPush(page, nullptr);
    pageStackChanged(previousTop);
}

void AppWindow::pushPage(QWidget *page) {
    QWidget *previousTop = topPage();
    m_pages.append(page);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    emit m_routeObserver->didPush(page, previousTop);
    pageStackChanged(previousTop);
}

bool AppWindow::popPage() {
    // The first page is never popped, so popPage cannot empty the stack.
    if (m_pages.size() <= 1) return false;
    QWidget *page = m_pages.takeLast();
    QWidget *revealed = topPage();
    // The revealed page is made current before the old one is removed, so the stacked layout does
    // not switch to some other page in between.
    if (revealed) m_stack->setCurrentWidget(revealed);
    if (page) {
        m_stack->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
    emit m_routeObserver->didPop(page, revealed);
    // Passing the popped page as the previous top lets topPageChanged report the revealed page.
    pageStackChanged(page);
    return true;
}

void AppWindow::replaceTopPage(QWidget *page) {
    // With one page or none, replacing the top is the same as replacing the whole stack.
    if (m_pages.size() <= 1) {
        setFirstPage(page);
        return;
    }
    QWidget *old = m_pages.takeLast();
    m_pages.append(page);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    if (old) {
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // The page under the new one is reported as covered; with three pages, that is the second.
    emit m_routeObserver->didPush(page, m_pages.size() > 1 ? m_pages[m_pages.size() - 2].data()
                                                           : nullptr);
    pageStackChanged(old);
}

void AppWindow::popToFirst() {
    // Dialogs are dismissed first. popPage then repeats until it returns false at the first page.
    for (AppModalRoute *route : openModals()) route->dismiss();
    while (popPage()) {}
}

QWidget *AppWindow::firstPage() const {
    return m_pages.isEmpty() ? nullptr : m_pages.first().data();
}

QWidget *AppWindow::topPage() const { return m_pages.isEmpty() ? nullptr : m_pages.last().data(); }

int AppWindow::pageCount() const { return static_cast<int>(m_pages.size()); }

bool AppWindow::isOnTopPage(const QWidget *widget) const {
    const QWidget *top = topPage();
    return top && widget && (top == widget || top->isAncestorOf(widget));
}

QList<AppModalRoute *> AppWindow::openModals() const {
    QList<AppModalRoute *> routes;
    // Routes still closing are left out. The rest are sorted by opening order, so the last entry
    // is the topmost dialog.
    for (AppModalRoute *route : findChildren<AppModalRoute *>(Qt::FindDirectChildrenOnly))
        if (!route->isClosing()) routes.append(route);
    std::sort(routes.begin(), routes.end(), [](AppModalRoute *a, AppModalRoute *b) {
        return a->openingOrder() < b->openingOrder();
    });
    return routes;
}

bool AppWindow::hasOpenModal() const { return !openModals().isEmpty(); }

AppWindow::CloseQuestion::CloseQuestion(AppWindow *window) : m_window(window) {
    if (m_window) ++m_window->m_closeQuestions;
}

AppWindow::CloseQuestion::~CloseQuestion() {
    if (m_window) --m_window->m_closeQuestions;
}

void AppWindow::setThemePreset(AppThemePreset preset) {
    // Nothing to do when this preset is already applied and the window's own theme is the one in
    // effect.
    if (m_themeApplied && preset == m_preset && &currentAppTheme() == &m_theme) return;
    const bool fade = m_themeApplied && isVisible() && appAnimationsEnabled() && width() > 0;
    QPixmap before;
    // The old look is captured before the new theme is installed. There is no fade when the window
    // is hidden, animations are off or it has no width yet.
    if (fade) before = grab();
    m_preset = preset;
    m_themeApplied = true;
    m_theme = buildAppTheme(preset);
    installAppTheme(m_theme);
    if (fade) {
        // A fade still running is dropped, so only the newest one shows.
        if (m_themeFade) m_themeFade->deleteLater();
        m_themeFade = new ThemeFade(this, before);
        // Clears the pointer when the fade deletes itself, so later resizes and raises skip it.
        connect(m_themeFade, &QObject::destroyed, this, [this] { m_themeFade = nullptr; });
    }
    update();
}

void AppWindow::setLocaleCode(const QString &code) {
    // An empty code means Portuguese. A locale the delegate does not support falls back to the
    // first supported language code.
    const QLocale locale(code.isEmpty() ? QStringLiteral("pt") : code);
    const AppLocalizationsDelegate delegate;
    m_localizations =
        delegate.isSupported(locale)
            ? delegate.load(locale)
            : delegate.load(QLocale(AppLocalizations::supportedLanguageCodes().first()));
}

void AppWindow::raiseOverlays() {
    // Raising reorders the children, so the routes are collected (in opening order) first;
    // routes still fading out stay in that order too.
    QList<AppModalRoute *> routes = findChildren<AppModalRoute *>(Qt::FindDirectChildrenOnly);
    std::sort(routes.begin(), routes.end(), [](AppModalRoute *a, AppModalRoute *b) {
        return a->openingOrder() < b->openingOrder();
    });
    // Raised in opening order, so the last one opened ends on top. The toast and then the fade go
    // above all dialogs.
    for (AppModalRoute *route : routes) route->raise();
    raiseAppToast(this);
    if (m_themeFade) m_themeFade->raise();
}

void AppWindow::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    const AppTheme &theme = currentAppTheme();
    p.fillRect(rect(), theme.tokens.bg);
    paintSurfaceTexture(p, QRectF(rect()), theme.dark);
}

void AppWindow::showLastingNotice(const QString &message, AppToastKind kind) {
    if (m_notice) {
        // The same message and kind is a no-op. Anything else deletes the old band and makes a new
        // one.
        if (m_notice->message() == message && m_notice->kind() == kind) return;
        delete m_notice;
    }
    m_notice = new AppLastingNotice(this, message, kind);
    // Pages are placed first, so the new band gets its height and the page host moves down before
    // the band shows.
    placePages();
    m_notice->show();
    raiseOverlays();
}

void AppWindow::placePages() {
    // The band's height comes from heightForWidth at the window's width. Without a band, the page
    // host fills the window.
    const int noticeHeight = m_notice ? m_notice->heightForWidth(width()) : 0;
    if (m_notice) m_notice->setGeometry(0, 0, width(), noticeHeight);
    // Clamped at zero, so a window shorter than the band gives the host no negative height.
    m_pageHost->setGeometry(0, noticeHeight, width(), std::max(0, height() - noticeHeight));
}

void AppWindow::resizeEvent(QResizeEvent *event) {
    placePages();
    if (m_themeFade) m_themeFade->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void AppWindow::pageStackChanged(QWidget *previousTop) {
    QWidget *top = topPage();
    if (top != previousTop) emit topPageChanged(top);
}

const AppLocalizations *appLocalizationsOf(const QWidget *widget) {
    const AppWindow *window = AppWindow::of(widget);
    return window ? &window->localizations() : nullptr;
}

AppRouteObserver *appRouteObserver(const QWidget *widget) {
    const AppWindow *window = AppWindow::of(widget);
    return window ? window->routeObserver() : nullptr;
}

double windowWidthOf(const QWidget *widget) {
    const QWidget *top = widget ? widget->window() : nullptr;
    return top ? top->width() : 1280;
}

bool isWideLayout(const QWidget *widget) {
    if (!widget) return false;
    const QWidget *host = AppWindow::of(widget);
    if (!host) host = widget->window();
    return AppLayout::isWide(host->width());
}

PendingNavDest *pendingNavDestProvider(const QWidget *widget) {
    const AppWindow *window = AppWindow::of(widget);
    return window ? window->pendingNavDest() : nullptr;
}

} // namespace tessaly
