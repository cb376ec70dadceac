// Renders the account screens to PNG files so their look can be checked by eye at a wide and
// a narrow window. Writes only when TESSALY_AUTH_RENDER_DIR names a folder.

#include "core/app_context.h"
#include "presentation/auth/auth_flow_screen.h"
#include "presentation/auth/auth_input_styles.h"
#include "presentation/auth/forgot_password_screen.h"
#include "presentation/auth/login_screen.h"
#include "presentation/auth/register_screen.h"
#include "presentation/auth/verify_email_screen.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_window.h"
#include "support/test_context.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tessaly::test {
namespace {

// Delivers deferred deletions and then other pending events, four times over, because one pass can
// post more work (layouts, deleteLater). The grab then sees a settled window.
void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

TEST(AuthRender, WritesEachScreenWideAndNarrow) {
    const QString dir = qEnvironmentVariable("TESSALY_AUTH_RENDER_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TESSALY_AUTH_RENDER_DIR not set";
    QDir().mkpath(dir);
    // With animations off, the grab shows each screen's final state, not a frame in the middle of
    // a transition.
    setAppAnimationsEnabled(false);
    // Nothing answers here: the screens are only drawn.
    TestContext ctx(QStringLiteral("http://127.0.0.1:9"));
    AppContext &c = *ctx.context;

    const std::pair<const char *, std::function<QWidget *()>> screens[] = {
        {"splash", [] { return makeSplashScreen(); }},
        {"login", [&] { return new LoginScreen(c, {}, std::nullopt); }},
        {"login-pending-error",
         [&] {
             auto *s = new LoginScreen(c, {}, QStringLiteral("treinador@exemplo.com"));
             // Pressing Return first with no password and then with no email as well leaves the
             // screen showing its validation error. Both presses go to the password field.
             s->passwordField()->setText(QString());
             QTest::keyClick(s->passwordField()->lineEdit(), Qt::Key_Return);
             s->emailField()->setText(QString());
             QTest::keyClick(s->passwordField()->lineEdit(), Qt::Key_Return);
             return s;
         }},
        {"register", [&] { return new RegisterScreen(c, {}); }},
        {"verify",
         [&] {
             return new VerifyEmailScreen(c, QStringLiteral("treinador@exemplo.com"), {}, true);
         }},
        {"forgot",
         [&] { return new ForgotPasswordScreen(c, QStringLiteral("treinador@exemplo.com")); }},
    };
    const struct {
        int w, h;
        const char *tag;
    } sizes[] = {{1280, 800, "1280x800"}, {400, 760, "400x760"}};
    // make() runs once for each window, so every picture starts from a new screen, never one
    // already drawn at the other size.
    for (const auto &size : sizes) {
        for (const auto &[name, make] : screens) {
            AppWindow window;
            window.setThemePreset(AppThemePreset::darkBlue);
            window.resize(size.w, size.h);
            window.setFirstPage(make());
            window.show();
            settle();
            // A real 50 ms wait lets timers fire between the two settle passes.
            QTest::qWait(50);
            settle();
            // For example, "login" at the narrow size is written as login-400x760.png in the
            // chosen folder.
            const QString path = QStringLiteral("%1/%2-%3.png")
                                     .arg(dir, QLatin1String(name), QLatin1String(size.tag));
            // save() returns false when the file cannot be written, and the path is added to the
            // failure message.
            EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
        }
    }
}

} // namespace
} // namespace tessaly::test
