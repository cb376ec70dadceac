/*
 * Declares the sign-in screen: a widget holding a LoginForm and its child widgets, whose results
 * leave only through the Callbacks given at construction. Accessors expose the children and the
 * form read-only, and setRemember is the one public mutator.
 */
#pragma once

#include "presentation/auth/logic/auth_forms.h"

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessaly {

class AppContext;
class AppText;
class AuthErrorMessage;
class AuthField;
class AuthGradientButton;
class AuthTextLink;

namespace detail {
class RememberBox;
}

// The sign-in form. It reports to the authentication flow only through its callbacks.
class LoginScreen final : public QWidget {
    Q_OBJECT
public:
    // Any member may be empty. Each one is either checked before it is called or handed to
    // followAuthOutcome.
    struct Callbacks {
        std::function<void(QString)> onSuccess;
        std::function<void()> onGoToRegister;
        std::function<void(QString)> onNeedsVerification;
        // Receives the pending address the screen was built with.
        std::function<void(QString)> onEnterCode;
    };
    LoginScreen(AppContext &context, Callbacks callbacks, std::optional<QString> pendingEmail,
                QWidget *parent = nullptr);

    AuthField *emailField() const { return m_email; }
    AuthField *passwordField() const { return m_password; }
    AuthGradientButton *loginButton() const { return m_button; }
    AuthErrorMessage *errorLine() const { return m_error; }
    AuthTextLink *forgotLink() const { return m_forgot; }
    AuthTextLink *registerLink() const { return m_register; }
    // Null when the screen was built without a pending e-mail.
    AuthTextLink *enterCodeLink() const { return m_enterCode; }
    const LoginForm &form() const { return m_form; }
    void setRemember(bool remember);

private:
    void addHeader(QVBoxLayout *column);
    QWidget *buildPendingCard(const QString &pendingEmail);
    QWidget *buildFormCard();
    QHBoxLayout *buildRegisterRow();

    void render();
    void submit();
    QCoro::Task<> send(Credentials credentials);
    void openForgotPassword();

    // Only a reference is kept, so the context must outlive the screen.
    AppContext &m_context;
    Callbacks m_callbacks;
    LoginForm m_form;
    // Children are owned through Qt's parent tree; each is set during construction and is non-null
    // afterwards, except m_enterCode.
    AuthField *m_email = nullptr;
    AuthField *m_password = nullptr;
    detail::RememberBox *m_rememberBox = nullptr;
    AuthErrorMessage *m_error = nullptr;
    QWidget *m_errorSlot = nullptr;
    AuthGradientButton *m_button = nullptr;
    AuthTextLink *m_forgot = nullptr;
    AuthTextLink *m_register = nullptr;
    AuthTextLink *m_enterCode = nullptr;
};

} // namespace tessaly
