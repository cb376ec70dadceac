// The authentication flow and its screens as real widgets on the offscreen platform,
// against a real tessaly-server.

#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "core/server/server_data_service.h"
#include "presentation/auth/auth_flow_screen.h"
#include "presentation/auth/auth_input_styles.h"
#include "presentation/auth/forgot_password_screen.h"
#include "presentation/auth/login_screen.h"
#include "presentation/auth/register_screen.h"
#include "presentation/auth/verify_email_screen.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_art.h"
#include "presentation/kit/app_art_scenes.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/screen_background.h"
#include "support/run_task.h"
#include "support/server_process.h"
#include "support/test_context.h"
#include "support/window_helpers.h"
#include "support/window_test.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tessaly::test {
namespace {

// Each test drives an AuthFlowScreen shown in a window against the shared server, reaching screens
// through the flow's current widget and waiting on its view, since sign-in, registration and reset
// answer asynchronously.
class AuthFlowTest : public ServerWindowTest {
protected:
    // A fresh context per test, pointed at the server's base URL, so each test starts from its own
    // context.
    void SetUp() override { ctx = std::make_unique<TestContext>(server->baseUrl()); }

    static QString uniqueEmail() {
        // The counter is static and never resets, so every call in the run yields a new address
        // and no registration is refused as a duplicate.
        static int counter = 0;
        return QStringLiteral("tela%1@exemplo.com").arg(++counter);
    }

    // An account registered and confirmed outside the screens, then signed out again.
    QString existingAccount(const QString &password = QStringLiteral("senha123")) {
        AuthService &auth = ctx->context->auth();
        const QString email = uniqueEmail();
        const AuthResult registered = registerConfirmed(auth, *server, email, password);
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot appear in a helper that returns
        // a value; the e-mail comes back even on failure and the test fails later.
        EXPECT_TRUE(registered.success) << registered.error.value_or(QString()).toStdString();
        // Signed out again so the flow opens on the login screen rather than going home.
        runTask(auth.clearSession());
        return email;
    }

    AuthFlowScreen *openFlow(AppContext &context) {
        // Kept in the fixture so waitForView and screen read the flow that is showing; restartApp
        // replaces it.
        flow = new AuthFlowScreen(context);
        window = shownWindow(QSize(1000, 760), flow);
        return flow;
    }

    bool waitForView(AuthFlowView view, int ms = 15000) {
        // Polls the event loop until the view matches; it returns false on timeout, so callers
        // wrap it in ASSERT.
        return QTest::qWaitFor([&] { return flow->currentView() == view; }, ms);
    }

    template <typename T>
    T *screen() const {
        // Yields nullptr when the current widget is not a T.
        return qobject_cast<T *>(flow->currentWidget());
    }

    static void type(QLineEdit *edit, const QString &text) {
        // Focus first, then real key events, so the field's handlers react as they would to
        // typing; setText elsewhere skips them.
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    // Return is how these tests submit a form from the keyboard.
    static void enter(QLineEdit *edit) { QTest::keyClick(edit, Qt::Key_Return); }
    // The sign-in screen of a flow opened over the test's context, once it shows.
    LoginScreen *openLogin() {
        openFlow(*ctx->context);
        // Returns nullptr when the login view does not show within the timeout.
        return waitForView(AuthFlowView::login) ? screen<LoginScreen>() : nullptr;
    }

    // Signs an existing account in with a click on the login form; true once home shows.
    bool signInWithTheForm(const QString &email) {
        LoginScreen *login = openLogin();
        if (login == nullptr) return false;
        // setText fills the fields without key events; only the button click submits.
        login->emailField()->setText(email);
        login->passwordField()->setText(QStringLiteral("senha123"));
        login->loginButton()->click();
        return waitForView(AuthFlowView::home);
    }

    static void typeCredentials(LoginScreen *login, const QString &email, const QString &password) {
        type(login->emailField()->lineEdit(), email);
        type(login->passwordField()->lineEdit(), password);
    }

    // Closes the window and the application (which writes the state file, as quitting does)
    // and opens the flow again over the same folder.
    void restartApp() {
        // The window goes first, and settle lets its teardown finish before reopen builds a new
        // context over the same folder; the old context is dropped only afterwards, and the flow
        // reopens over the new one.
        window.reset();
        settle();
        m_restarted = ctx->reopen();
        ctx->context.reset();
        openFlow(*m_restarted);
    }

    // The reopened application goes after its window, even when an assertion ends a test early.
    void TearDown() override {
        window.reset();
        // settle runs pending deletions before the reopened context is destroyed.
        settle();
        m_restarted.reset();
        ServerWindowTest::TearDown();
    }

    // Points at the flow opened last; restartApp moves it to the new one.
    AuthFlowScreen *flow = nullptr;
    // Holds the context built by restartApp; null until then.
    std::unique_ptr<AppContext> m_restarted;
};

TEST_F(AuthFlowTest, RegistrationThenCodeFromTheServerLandsOnHome) {
    LoginScreen *login = openLogin();
    ASSERT_NE(login, nullptr);
    login->registerLink()->click();
    ASSERT_TRUE(waitForView(AuthFlowView::register_));

    auto *reg = screen<RegisterScreen>();
    const QString email = uniqueEmail();
    // Leading blanks on the address: the code is later looked up by the bare address, so
    // registration only passes if they are dropped.
    type(reg->emailField()->lineEdit(), QStringLiteral("  ") + email);
    type(reg->passwordField()->lineEdit(), QStringLiteral("senha123"));
    // The confirmation differs by one character, so Enter must stop at the mismatch message.
    type(reg->confirmationField()->lineEdit(), QStringLiteral("senha124"));
    enter(reg->confirmationField()->lineEdit());
    EXPECT_TRUE(reg->errorLine()->isVisibleTo(reg));
    EXPECT_EQ(reg->errorLine()->message(), QStringLiteral("As senhas não coincidem"));

    reg->confirmationField()->lineEdit()->clear();
    type(reg->confirmationField()->lineEdit(), QStringLiteral("senha123"));
    enter(reg->confirmationField()->lineEdit());
    // Busy is set and the old error cleared at once, before the server answers.
    EXPECT_TRUE(reg->registerButton()->isBusy());
    EXPECT_FALSE(reg->errorLine()->isVisibleTo(reg));
    // A second Enter while the request runs sends nothing (a second sign-up would be refused
    // as a duplicate and show an error).
    enter(reg->confirmationField()->lineEdit());
    ASSERT_TRUE(waitForView(AuthFlowView::verify));

    auto *verify = screen<VerifyEmailScreen>();
    // No reason box after a fresh sign-up; one appears when an unconfirmed login leads here.
    EXPECT_EQ(verify->reasonBox(), nullptr);
    EXPECT_FALSE(verify->resendLink()->isActive());
    // The resend link starts disabled with a 45-second countdown.
    EXPECT_EQ(verify->resendLink()->text(), QStringLiteral("Reenviar código em 45s"));
    // The server's newest verification code for this address; six characters are expected.
    const QString code = server->lastCode(QStringLiteral("verification"), email);
    ASSERT_EQ(code.size(), 6);
    // Pasted with a blank in the middle: the cells keep the digits and confirm by themselves.
    QTest::keyClicks(verify->codeCells()->lineEdit(),
                     code.left(3) + QStringLiteral(" ") + code.mid(3));
    ASSERT_TRUE(waitForView(AuthFlowView::home));
    // Home is the placeholder widget named homePlaceholder, and the shared state records the
    // login.
    EXPECT_TRUE(ctx->context->state().state().loggedIn);
    EXPECT_EQ(flow->currentWidget()->objectName(), QStringLiteral("homePlaceholder"));
}

TEST_F(AuthFlowTest, RememberedLoginGoesStraightHomeAfterARestart) {
    const QString email = existingAccount();
    LoginScreen *login = openLogin();
    ASSERT_NE(login, nullptr);
    // Remember me is checked by default; the restart below depends on it.
    EXPECT_TRUE(login->form().remember);
    typeCredentials(login, email, QStringLiteral("senha123"));
    enter(login->passwordField()->lineEdit());
    ASSERT_TRUE(waitForView(AuthFlowView::home));

    restartApp();
    // The reopened flow first shows the splash, then reaches home with no credentials typed.
    EXPECT_EQ(flow->currentView(), AuthFlowView::splash);
    ASSERT_TRUE(waitForView(AuthFlowView::home));
}

TEST_F(AuthFlowTest, WithoutRememberMeTheRestartShowsTheLoginScreen) {
    const QString email = existingAccount();
    LoginScreen *login = openLogin();
    ASSERT_NE(login, nullptr);
    // Unchecked, so after the restart the flow lands on login instead of home.
    login->setRemember(false);
    typeCredentials(login, email, QStringLiteral("senha123"));
    // Enter from the e-mail field submits as well as Enter from the password field.
    enter(login->emailField()->lineEdit());
    ASSERT_TRUE(waitForView(AuthFlowView::home));

    restartApp();
    ASSERT_TRUE(waitForView(AuthFlowView::login));
    // The box comes back as stored; the last remembered e-mail is offered.
    EXPECT_FALSE(screen<LoginScreen>()->form().remember);
}

TEST_F(AuthFlowTest, WrongPasswordShowsTheInlineErrorAndKeepsTheFields) {
    const QString email = existingAccount();
    LoginScreen *login = openLogin();
    ASSERT_NE(login, nullptr);
    // Nothing between the backdrop and the form paints a plain fill over the photograph.
    for (const QScrollArea *area : login->findChildren<QScrollArea *>()) {
        EXPECT_FALSE(area->viewport()->autoFillBackground());
        EXPECT_FALSE(area->widget()->autoFillBackground());
    }
    // Enter with both fields empty is answered at once with the fill-in message.
    enter(login->passwordField()->lineEdit());
    EXPECT_EQ(login->errorLine()->message(), QStringLiteral("Preencha email e senha"));
    login->emailField()->setText(email);

    type(login->passwordField()->lineEdit(), QStringLiteral("errada99"));
    enter(login->passwordField()->lineEdit());
    EXPECT_TRUE(login->loginButton()->isBusy());
    EXPECT_FALSE(login->errorLine()->isVisibleTo(login));
    // Waits for the refused sign-in to finish; the flow must stay on login.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !login->loginButton()->isBusy(); }, 15000));
    EXPECT_EQ(flow->currentView(), AuthFlowView::login);
    EXPECT_TRUE(login->errorLine()->isVisibleTo(login));
    EXPECT_FALSE(login->errorLine()->message().isEmpty());
    // Server errors show without a trailing full stop, and the typed password stays for
    // correction.
    EXPECT_FALSE(login->errorLine()->message().endsWith(QLatin1Char('.')));
    EXPECT_EQ(login->passwordField()->text(), QStringLiteral("errada99"));
    EXPECT_FALSE(ctx->context->state().state().loggedIn);
}

TEST_F(AuthFlowTest, UnconfirmedLoginAsksForTheCodeAndBackShowsThePendingCard) {
    AuthService &auth = ctx->context->auth();
    const QString email = uniqueEmail();
    // Registered but never confirmed, so the account is pending verification.
    ASSERT_TRUE(
        runTask(auth.registerAccount(email, QStringLiteral("senha123"))).requiresVerification);

    LoginScreen *login = openLogin();
    ASSERT_NE(login, nullptr);
    // No enter-code link while the login screen knows of no pending account.
    EXPECT_EQ(login->enterCodeLink(), nullptr);
    login->emailField()->setText(email);
    login->passwordField()->setText(QStringLiteral("senha123"));
    login->loginButton()->click();
    ASSERT_TRUE(waitForView(AuthFlowView::verify));
    auto *verify = screen<VerifyEmailScreen>();
    // Reached from an unconfirmed login, the verify screen carries a reason box.
    ASSERT_NE(verify->reasonBox(), nullptr);

    // Five digits neither confirm by themselves nor pass the button, which asks for all six.
    QTest::keyClicks(verify->codeCells()->lineEdit(), QStringLiteral("12345"));
    verify->confirmButton()->click();
    EXPECT_EQ(verify->errorLine()->message(), QStringLiteral("Digite os 6 dígitos do código"));

    verify->backLink()->click();
    ASSERT_TRUE(waitForView(AuthFlowView::login));
    login = screen<LoginScreen>();
    // Back from verify leaves a pending card: an enter-code link and the e-mail still filled in;
    // the link reopens verify without the reason box.
    ASSERT_NE(login->enterCodeLink(), nullptr);
    EXPECT_EQ(login->emailField()->text(), email);
    login->enterCodeLink()->click();
    ASSERT_TRUE(waitForView(AuthFlowView::verify));
    EXPECT_EQ(screen<VerifyEmailScreen>()->reasonBox(), nullptr);
}

TEST_F(AuthFlowTest, SignOutClosesPagesAndDialogsAndShowsLogin) {
    const QString email = existingAccount();
    ASSERT_TRUE(signInWithTheForm(email));

    // A pushed page and a modal over it, so the sign-out must clear both.
    window->pushPage(new QWidget());
    auto dialog = showAppModal<int>(window->topPage(), [](AppModal<int>) { return new QWidget(); });
    settle();
    ASSERT_EQ(window->pageCount(), 2);
    ASSERT_TRUE(window->hasOpenModal());

    AppStateNotifier &state = ctx->context->state();
    // Signs out by publishing loggedIn = false straight into the shared state, not through a
    // screen.
    state.publish(state.state().copyWith({.loggedIn = false}));
    ASSERT_TRUE(waitForView(AuthFlowView::login));
    EXPECT_EQ(window->pageCount(), 1);
    // A separate wait of up to 20 s for the modal to close, while the page count is checked at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->hasOpenModal(); }, 20000));
}

TEST_F(AuthFlowTest, ExpiredSessionDuringASynchronisationBringsTheLoginBack) {
    const QString email = existingAccount();
    ASSERT_TRUE(signInWithTheForm(email));
    // The sync started by sign-in must end first, so the later sync is the one that meets the
    // ended session.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ctx->context->state().isSyncing(); }, 15000));
    window->pushPage(new QWidget());

    // A password reset elsewhere ends every session of the account, this one included.
    ServerDataService &data = ctx->context->serverData();
    ASSERT_TRUE(runTask(data.requestPasswordReset(email)).ok);
    ASSERT_TRUE(
        runTask(data.confirmPasswordReset(email, server->lastCode(QStringLiteral("reset"), email),
                                          QStringLiteral("outrasenha1")))
            .ok);
    // A sync now finds the session refused and must bring the login back, dropping the pushed
    // page.
    ctx->context->state().syncInBackground(false);
    ASSERT_TRUE(waitForView(AuthFlowView::login));
    EXPECT_EQ(window->pageCount(), 1);
    EXPECT_FALSE(ctx->context->state().state().loggedIn);
}

TEST_F(AuthFlowTest, PasswordResetEndToEnd) {
    const QString email = existingAccount();
    LoginScreen *login = openLogin();
    ASSERT_NE(login, nullptr);
    // Blanks around the address are trimmed when it is handed to the reset page.
    login->emailField()->setText(QStringLiteral("  ") + email + QStringLiteral(" "));
    login->forgotLink()->click();
    settle();
    // The reset screen opens as a page over the flow rather than as one of its views.
    auto *reset = qobject_cast<ForgotPasswordScreen *>(window->topPage());
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->emailField()->text(), email);

    enter(reset->emailField()->lineEdit());
    EXPECT_TRUE(reset->actionButton()->isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reset->form().step() == ResetStep::otp; }, 15000));
    // After sending the code, the form moves to the code step with a 45-second resend countdown
    // and shows the server's message.
    EXPECT_EQ(reset->form().countdown.secondsLeft(), 45);
    EXPECT_FALSE(reset->resendLink()->isActive());
    EXPECT_TRUE(reset->serverMessageLine()->isVisibleTo(reset));
    const QString code = server->lastCode(QStringLiteral("reset"), email);
    ASSERT_EQ(code.size(), 6);

    // A wrong code is judged only by the save, which sends the user back to the code.
    QTest::keyClicks(reset->codeCells()->lineEdit(), QStringLiteral("000000"));
    EXPECT_EQ(reset->form().step(), ResetStep::otp); // no advance by itself
    reset->actionButton()->click();
    // The button moves to the new-password step without checking the code.
    ASSERT_EQ(reset->form().step(), ResetStep::newPassword);
    type(reset->newPasswordField()->lineEdit(), QStringLiteral("novasenha1"));
    type(reset->confirmationField()->lineEdit(), QStringLiteral("novasenha1"));
    enter(reset->confirmationField()->lineEdit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reset->form().busy(); }, 15000));
    // Skipped if the real code happens to be 000000, in which case the save would succeed.
    if (code != QStringLiteral("000000")) {
        // The refused save returns to the code step with the wrong-or-expired message.
        EXPECT_EQ(reset->form().step(), ResetStep::otp);
        EXPECT_EQ(
            reset->errorLine()->message(),
            QStringLiteral("O código digitado está errado ou expirou. Confira e tente de novo"));
    }

    reset->codeCells()->lineEdit()->clear();
    QTest::keyClicks(reset->codeCells()->lineEdit(), code);
    // Enter in the cells with the right code advances again.
    enter(reset->codeCells()->lineEdit());
    ASSERT_EQ(reset->form().step(), ResetStep::newPassword);
    EXPECT_EQ(reset->newPasswordField()->text(), QStringLiteral("novasenha1")); // kept across steps
    reset->actionButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reset->form().step() == ResetStep::done; }, 15000));
    // The done step shows its notice; the action button then closes the page.
    EXPECT_TRUE(reset->doneNotice()->isVisibleTo(reset));

    reset->actionButton()->click();
    settle();
    EXPECT_EQ(window->pageCount(), 1);

    // The login screen under the closed page is the same widget as before and accepts the new
    // password.
    login->passwordField()->setText(QStringLiteral("novasenha1"));
    login->emailField()->setText(email);
    login->loginButton()->click();
    ASSERT_TRUE(waitForView(AuthFlowView::home));
}

TEST_F(AuthFlowTest, EscapeClosesTheResetPageUnlessBusy) {
    LoginScreen *login = openLogin();
    ASSERT_NE(login, nullptr);
    login->forgotLink()->click();
    settle();
    auto *reset = qobject_cast<ForgotPasswordScreen *>(window->topPage());
    ASSERT_NE(reset, nullptr);
    reset->emailField()->setText(uniqueEmail());
    reset->actionButton()->click();
    ASSERT_TRUE(reset->form().busy());
    // Escape while the request runs, and the back link too, are ignored, so two pages remain.
    QTest::keyClick(reset, Qt::Key_Escape);
    reset->backToLoginLink()->click();
    settle();
    EXPECT_EQ(window->pageCount(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reset->form().busy(); }, 15000));
    // Once idle, Escape alone closes the reset page.
    QTest::keyClick(reset, Qt::Key_Escape);
    settle();
    EXPECT_EQ(window->pageCount(), 1);
}

// The verification screen's basket hangs beside its column: at every window width the drawn
// board and net lie clear of the screen's texts and code boxes.
class VerifyBackdrop : public WindowTest {};

TEST_F(VerifyBackdrop, TheBasketNeverLiesBehindTheTextsOrTheCodeBoxes) {
    // No server needed: the screen is built over an offline context.
    openOffline();
    auto *verify = new VerifyEmailScreen(context(), QStringLiteral("tecnica@clube.test"), {}, true);
    window->pushPage(verify);
    // Both themes at five widths, from 300 to 1920 px.
    for (const bool dark : {true, false})
        for (const QSize size : {QSize(300, 700), QSize(360, 700), QSize(800, 700),
                                 QSize(1280, 800), QSize(1920, 1080)}) {
            SCOPED_TRACE(size.width());
            window->resize(size);
            settle();
            auto *backdrop = verify->findChild<ScreenBackground *>();
            ASSERT_TRUE(backdrop && backdrop->bg() == AppScreenBg::verify);
            const std::optional<BgPhoto> photo = resolveBgPhoto(AppScreenBg::verify, dark);
            ASSERT_TRUE(photo);
            // Lays out the photograph over the backdrop's size from the resolved asset, height
            // factor and alignment, then places the hoop scene's basket inside that rectangle.
            const QRectF picture =
                photoRect(QSizeF(backdrop->size()), QSizeF(appAssetNaturalSize(photo->asset)),
                          photo->heightFactor, photo->alignment);
            const QRectF basket =
                art::hoopSceneBasket(picture.size()).translated(picture.topLeft());
            // The code cells plus every visible text widget are the areas the basket must avoid.
            QList<QWidget *> shown{verify->codeCells()};
            for (AppText *text : verify->findChildren<AppText *>())
                if (text->isVisible()) shown << text;
            for (QWidget *w : shown) {
                // Each widget's origin is mapped into backdrop coordinates, the frame the basket
                // rectangle is in.
                const QRectF at(w->mapTo(backdrop, QPoint(0, 0)), QSizeF(w->size()));
                EXPECT_FALSE(basket.intersects(at)) << w->metaObject()->className();
            }
        }
}

} // namespace
} // namespace tessaly::test
