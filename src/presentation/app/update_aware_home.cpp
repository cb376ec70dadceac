/*
 * Chooses the first page. A stacked layout holds the auth flow until the update check reports a
 * newer version; then UpdateAvailableScreen takes its place and the flow is deleted. From that
 * point the window is pinned: pushed pages are popped and modal routes are dismissed, each after
 * the current event.
 */
#include "presentation/app/update_aware_home.h"

#include "presentation/app/logic/app_start.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_window.h"

#include <QChildEvent>
#include <QEvent>
#include <QStackedLayout>
#include <QTimer>

namespace tessaly::detail {

namespace {
// Shown as the installed version when it could not be read.
const QString kUnknownVersion = QStringLiteral("0.3.1");
} // namespace

// The signal is connected before start(), and status is read right after, so a result ready
// synchronously is not missed.
UpdateAwareHome::UpdateAwareHome(UpdateCheckProvider *check,
                                 std::function<QWidget *()> makeAuthFlow,
                                 UpdateAvailableScreen::Installer installer, QWidget *parent)
    : QWidget(parent), m_check(check), m_installer(std::move(installer)),
      m_stack(new QStackedLayout(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_authFlow = makeAuthFlow();
    m_stack->addWidget(m_authFlow);
    connect(check, &UpdateCheckProvider::finished, this, &UpdateAwareHome::showCheckResult);
    check->start();
    if (check->status() == UpdateCheckProvider::Status::done) showCheckResult();
}

void UpdateAwareHome::showCheckResult() {
    // Acts only once, only while the check exists, and only when it has finished.
    if (!m_check || m_updateScreen || m_check->status() != UpdateCheckProvider::Status::done)
        return;
    const UpdateCheckResult &result = m_check->result();
    // No update info means nothing newer (or the check failed), so the flow stays.
    if (!result.info) return;

    // Whatever the flow opened above the first page goes before the update screen shows.
    if (AppWindow *window = AppWindow::of(this)) window->popToFirst();
    m_updateScreen = new UpdateAvailableScreen(
        *result.info, result.currentVersion.value_or(kUnknownVersion), m_installer);
    m_stack->addWidget(m_updateScreen);
    m_stack->setCurrentWidget(m_updateScreen);
    if (m_authFlow) {
        m_stack->removeWidget(m_authFlow);
        // The flow is deleted after control returns to the event loop, not at once.
        m_authFlow->deleteLater();
        m_authFlow = nullptr;
    }
    holdTheWindow();
}

// Nothing may cover the update screen later either: a page pushed or a dialog opened by
// work that was still running is closed at once.
void UpdateAwareHome::holdTheWindow() {
    AppWindow *window = AppWindow::of(this);
    // m_holding keeps the connection and filter from being installed twice.
    if (!window || m_holding) return;
    m_holding = true;
    QPointer<AppWindow> guarded(window);
    connect(window, &AppWindow::topPageChanged, this, [this, guarded](QWidget *top) {
        if (!guarded || top == guarded->firstPage()) return;
        // The pop is deferred to the next event-loop turn rather than changing pages inside the
        // signal.
        QTimer::singleShot(0, this, [guarded] {
            if (guarded) guarded->popToFirst();
        });
    });
    window->installEventFilter(this);
}

bool UpdateAwareHome::eventFilter(QObject *watched, QEvent *event) {
    // Catches each modal route as it is polished as a child of the window and dismisses it on the
    // next turn, unless it is already closing.
    if (event->type() == QEvent::ChildPolished) {
        auto *route = qobject_cast<AppModalRoute *>(static_cast<QChildEvent *>(event)->child());
        if (route && !route->isClosing()) {
            QPointer<AppModalRoute> closing(route);
            QTimer::singleShot(0, this, [closing] {
                if (closing && !closing->isClosing()) closing->dismiss();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tessaly::detail
