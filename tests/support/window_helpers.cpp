/*
 * Test helpers that drain Qt's event queue, turn the kit's animations off for a scope, build a
 * loaded context and a shown window, and poll a window's modals and toasts. The waiting helpers
 * run on QTest::qWaitFor, which keeps processing events between checks, so a dialog or toast
 * opened by queued work can appear while they wait. When the timeout passes first they give null,
 * an empty text or false.
 */
#include "support/window_helpers.h"

#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/user_feedback.h"
#include "support/run_task.h"
#include "support/server_process.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QLineEdit>
#include <QTest>

namespace tessaly::test {

void settleEvents(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        // Deferred deletes are sent explicitly before processEvents runs. Each round can post new
        // events, which the next round delivers, so more rounds reach deeper chains of queued
        // work.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// The current setting is saved before animations are turned off, so the destructor restores it
// rather than forcing animations on, and nested instances unwind in reverse order.
AnimationsOff::AnimationsOff() : m_was(appAnimationsEnabled()) { setAppAnimationsEnabled(false); }

AnimationsOff::~AnimationsOff() { setAppAnimationsEnabled(m_was); }

std::unique_ptr<TestContext> loadedContext(const QString &serverUrl, FolderWriteGate *writeGate) {
    auto ctx = std::make_unique<TestContext>(serverUrl, TimeLimits{}, writeGate);
    AppStateNotifier &n = ctx->context->state();
    n.build();
    // Blocks until the state's load completes, so callers get a context whose state is ready to
    // read.
    runTask(n.whenLoaded());
    return ctx;
}

std::unique_ptr<AppWindow> shownWindow(QSize size, QWidget *firstPage,
                                       std::optional<AppThemePreset> theme) {
    auto window = std::make_unique<AppWindow>();
    if (theme) window->setThemePreset(*theme);
    window->resize(size);
    window->setFirstPage(firstPage ? firstPage : new QWidget());
    window->show();
    return window;
}

QWidget *waitForDialog(AppWindow &window, const QString &name, int timeoutMs) {
    QWidget *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            const auto modals = window.openModals();
            // Walks the stack from the top: closing routes and routes without a dialog are
            // skipped, and the first remaining route decides the round, so a dialog of that name
            // lying under another one is not returned.
            for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
                if ((*it)->isClosing() || !(*it)->dialog()) continue;
                if ((*it)->dialog()->objectName() == name) found = (*it)->dialog();
                break;
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

bool waitNoDialogOpen(AppWindow &window, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            for (AppModalRoute *r : window.openModals())
                if (!r->isClosing()) return false;
            return true;
        },
        timeoutMs);
}

bool liesWhole(const QWidget *w, const QWidget *top) {
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        // Each ancestor up to top must contain w's rectangle mapped into its own coordinates: a
        // 100-wide w at x 90 in a 150-wide parent spans 90 to 190 and fails. A top that is never
        // reached gives false.
        if (!p->rect().contains(QRect(w->mapTo(p, QPoint()), w->size()))) return false;
        if (p == top) return true;
    }
    return false;
}

QString currentToastText(AppWindow &window) {
    AppToast *toast = currentAppToast(&window);
    return toast ? toast->message() : QString();
}

QString waitForToast(AppWindow &window, int timeoutMs) {
    QString message;
    (void)QTest::qWaitFor(
        [&] {
            AppToast *t = currentAppToast(&window);
            if (t && !t->isLeaving()) message = t->message();
            return !message.isEmpty();
        },
        timeoutMs);
    return message;
}

void typeLikeKeyboard(QLineEdit *edit, const QString &text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar ch : text) {
        // Only ASCII goes through key clicks; every other character is inserted as text.
        if (ch.unicode() < 0x80)
            QTest::keyClick(edit, ch.toLatin1());
        else
            edit->insert(QString(ch));
    }
}

AuthResult registerConfirmed(AuthService &auth, ServerProcess &server, const QString &email,
                             const QString &password) {
    const AuthResult registered = runTask(auth.registerAccount(email, password));
    if (!registered.success) return registered;
    return runTask(auth.verifyEmail(email, server.lastCode(QStringLiteral("verification"), email)));
}

void sendPointerEnter(QWidget *widget) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &enter);
}

void sendPointerLeave(QWidget *widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

} // namespace tessaly::test
