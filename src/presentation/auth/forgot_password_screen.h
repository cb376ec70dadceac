/*
 * Declares the password-reset page: a QWidget that owns a ResetForm and a QTimer by value and
 * keeps non-owning pointers to child widgets that Qt parents to the page. The public getters
 * expose the form read-only and hand out the interactive widgets, so outside code can drive and
 * inspect the page. The private build methods run once from the constructor; the handlers change
 * the form and call render() to redraw.
 */
#pragma once

#include "presentation/auth/logic/auth_forms.h"

#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace tessaly {

class AppContext;
class AppText;
class AuthCodeCells;
class AuthErrorMessage;
class AuthField;
class AuthGradientButton;
class AuthNoticeBox;
class AuthStepBar;
class AuthTextLink;

// A page of its own over the login screen: e-mail, code, new password, done.
class ForgotPasswordScreen final : public QWidget {
    Q_OBJECT
public:
    ForgotPasswordScreen(AppContext &context, QString initialEmail, QWidget *parent = nullptr);

    // Const access only, so the state can be inspected but changed only through the page's
    // handlers.
    const ResetForm &form() const { return m_form; }
    AuthField *emailField() const { return m_email; }
    AuthCodeCells *codeCells() const { return m_cells; }
    AuthField *newPasswordField() const { return m_newPassword; }
    AuthField *confirmationField() const { return m_confirmation; }
    AuthGradientButton *actionButton() const { return m_button; }
    AuthErrorMessage *errorLine() const { return m_error; }
    AuthTextLink *resendLink() const { return m_resend; }
    AuthTextLink *backToCodeLink() const { return m_backToCode; }
    AuthTextLink *backToLoginLink() const { return m_backToLogin; }
    AuthNoticeBox *doneNotice() const { return m_done; }
    AppText *serverMessageLine() const { return m_serverMessage; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildHeading(QVBoxLayout *column);
    void buildSteps(QVBoxLayout *column, const QString &initialEmail);
    void buildActions(QVBoxLayout *column);
    void connectInputs();
    void render();
    void onAction();
    void sendOtp();
    void resetPassword();
    void reenviarCodigo();
    void startResendWait();
    void close();
    // Arguments are taken by value so they stay valid across the await inside the coroutine.
    QCoro::Task<> requestCode(QString email, bool resend);
    QCoro::Task<> confirmReset(QString email, QString code, QString password);

    // A reference member: the context must outlive the page, since each request reaches
    // serverData() through it.
    AppContext &m_context;
    ResetForm m_form;
    // Calls countdown.tick once a second; it starts after a successful send or resend and stops
    // itself when the wait ends.
    QTimer m_ticker;
    // Each widget pointer stays null until the build methods run in the constructor.
    AuthStepBar *m_stepBar = nullptr;
    AppText *m_title = nullptr;
    AppText *m_subtitle = nullptr;
    QWidget *m_emailStep = nullptr;
    QWidget *m_otpStep = nullptr;
    QWidget *m_passwordStep = nullptr;
    QWidget *m_doneStep = nullptr;
    AuthField *m_email = nullptr;
    AuthCodeCells *m_cells = nullptr;
    AuthTextLink *m_resend = nullptr;
    AppText *m_serverMessage = nullptr;
    AuthField *m_newPassword = nullptr;
    AuthField *m_confirmation = nullptr;
    AuthNoticeBox *m_done = nullptr;
    AuthErrorMessage *m_error = nullptr;
    QWidget *m_errorSlot = nullptr;
    QWidget *m_buttonGap = nullptr;
    AuthGradientButton *m_button = nullptr;
    AuthTextLink *m_backToCode = nullptr;
    AuthTextLink *m_backToLogin = nullptr;
};

} // namespace tessaly
