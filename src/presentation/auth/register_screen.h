/*
 * Declares the registration screen, which keeps its RegisterForm and child widgets and reports
 * only through Callbacks; accessors expose the children and the form read-only.
 */
#pragma once

#include "presentation/auth/logic/auth_forms.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tessaly {

class AppContext;
class AuthErrorMessage;
class AuthField;
class AuthGradientButton;
class AuthTextLink;

// Creates an account from an e-mail and a password typed twice.
class RegisterScreen final : public QWidget {
    Q_OBJECT
public:
    // Members may be empty: onGoToLogin is checked before its call, and the other two are handed
    // to followAuthOutcome.
    struct Callbacks {
        std::function<void(QString)> onSuccess;
        std::function<void()> onGoToLogin;
        std::function<void(QString)> onNeedsVerification;
    };
    RegisterScreen(AppContext &context, Callbacks callbacks, QWidget *parent = nullptr);

    AuthField *emailField() const { return m_email; }
    AuthField *passwordField() const { return m_password; }
    AuthField *confirmationField() const { return m_confirmation; }
    AuthGradientButton *registerButton() const { return m_button; }
    AuthErrorMessage *errorLine() const { return m_error; }
    AuthTextLink *loginLink() const { return m_login; }
    const RegisterForm &form() const { return m_form; }

private:
    void render();
    void submit();
    QCoro::Task<> send(Credentials credentials);

    // Only a reference is kept; the context must outlive the screen.
    AppContext &m_context;
    Callbacks m_callbacks;
    RegisterForm m_form;
    // Owned by the Qt parent tree and set in the constructor.
    AuthField *m_email = nullptr;
    AuthField *m_password = nullptr;
    AuthField *m_confirmation = nullptr;
    AuthErrorMessage *m_error = nullptr;
    QWidget *m_errorSlot = nullptr;
    AuthGradientButton *m_button = nullptr;
    AuthTextLink *m_login = nullptr;
};

} // namespace tessaly
