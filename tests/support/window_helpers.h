#pragma once

#include "core/auth/auth_result.h"
#include "core/theme/app_tokens.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_window.h"
#include "support/test_context.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QLineEdit;
class QWidget;

namespace tessaly {
class AuthService;
} // namespace tessaly

namespace tessaly::test {

class ServerProcess;

// Lets posted events (deferred deletes, queued results, zero timers) run, `rounds` times.
void settleEvents(int rounds = 3);

// The pointer coming onto or going off `widget`, as the window system tells a widget.
void sendPointerEnter(QWidget *widget);
void sendPointerLeave(QWidget *widget);

// Turns the kit's animations off for as long as it lives, then puts back what was set.
class AnimationsOff {
public:
    AnimationsOff();
    ~AnimationsOff();
    AnimationsOff(const AnimationsOff &) = delete;
    AnimationsOff &operator=(const AnimationsOff &) = delete;

private:
    bool m_was;
};

// A context over a temporary folder whose state has been built and loaded.
std::unique_ptr<TestContext> loadedContext(const QString &serverUrl,
                                           FolderWriteGate *writeGate = nullptr);

// A shown window of `size` with `firstPage` (a plain page when none), in `theme` when given.
std::unique_ptr<AppWindow> shownWindow(QSize size, QWidget *firstPage = nullptr,
                                       std::optional<AppThemePreset> theme = std::nullopt);

// The dialog on top once it is the one named `name`; none when it does not come in time.
QWidget *waitForDialog(AppWindow &window, const QString &name, int timeoutMs = 20000);
// Whether every dialog of the window has closed in time.
bool waitNoDialogOpen(AppWindow &window, int timeoutMs = 10000);

// Whether `w` lies within each of its parents up to `top`: nothing of it is clipped away.
bool liesWhole(const QWidget *w, const QWidget *top);

// The dialog on top, as the type it is expected to be.
template <typename T>
T *topDialogOf(AppWindow &window) {
    const QList<AppModalRoute *> routes = window.openModals();
    if (routes.isEmpty()) return nullptr;
    return qobject_cast<T *>(routes.last()->dialog());
}

// The message of the toast shown now; empty when none is.
QString currentToastText(AppWindow &window);

// The message of the first toast that shows and is not leaving; empty when none comes in time.
QString waitForToast(AppWindow &window, int timeoutMs);

// Replaces the field's text key by key as a keyboard types it; characters a keyboard sends
// as input-method text (accented letters) go in as such.
void typeLikeKeyboard(QLineEdit *edit, const QString &text);

// Registers `email` on the server and confirms it with the code the server mailed; the
// answer of the step that failed, or of the confirmation.
AuthResult registerConfirmed(AuthService &auth, ServerProcess &server, const QString &email,
                             const QString &password = QStringLiteral("senha123"));

} // namespace tessaly::test
