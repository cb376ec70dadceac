#pragma once

#include "core/auth/auth_result.h"

#include <QString>

#include <optional>

namespace tessaly {

// The view logic of the account screens, without widgets: what each action validates, which
// request it sends, and what each answer turns into. The screens only draw these models and
// forward input to them. A model that is busy refuses to start a second request, so a key
// press while an answer is awaited never sends another one.

// How an error line shows a message: trimmed, and a single sentence loses its final full
// stop ("Servidor indisponível." -> "Servidor indisponível"), while several sentences and
// a trailing ".." stay as they are.
QString padronizar(const QString &message);

// The server's rate-limit answers get a hint that the limit counts per network.
QString explicarErro(const QString &message);

// Whether a refused password save was about the code.
bool ehErroDeCodigo(const QString &message);

// The wait before a code may be sent again: 45 seconds, one tick a second.
class ResendCountdown {
public:
    static constexpr int kSeconds = 45;

    void start() { m_secondsLeft = kSeconds; }
    // One second passed; false once the wait is over (the ticker then stops).
    bool tick();
    int secondsLeft() const { return m_secondsLeft; }
    // The link is active only when the wait is over and no request runs.
    bool canResend(bool busy) const { return m_secondsLeft < 1 && !busy; }
    QString label() const;

private:
    int m_secondsLeft = 0;
};

// What an account answer asks the flow to do.
struct AuthOutcome {
    enum class Kind { needsVerification, signedIn, failed };
    Kind kind = Kind::failed;
    QString email; // for needsVerification and signedIn
};

struct Credentials {
    QString email;    // trimmed
    QString password; // as typed
};

class LoginForm {
public:
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    bool remember = true;
    bool passwordHidden = true;

    // Validates and marks the form busy; none (with the error set, or while busy) when
    // nothing may be sent.
    std::optional<Credentials> begin(const QString &email, const QString &password);
    AuthOutcome finish(const AuthResult &result, const QString &sentEmail);

private:
    bool m_busy = false;
    std::optional<QString> m_error;
};

class RegisterForm {
public:
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    bool passwordHidden = true;
    bool confirmationHidden = true;

    std::optional<Credentials> begin(const QString &email, const QString &password,
                                     const QString &confirmation);
    AuthOutcome finish(const AuthResult &result, const QString &sentEmail);

private:
    bool m_busy = false;
    std::optional<QString> m_error;
};

class VerifyForm {
public:
    explicit VerifyForm(QString email) : m_email(std::move(email)) { countdown.start(); }

    const QString &email() const { return m_email; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &notice() const { return m_notice; }
    ResendCountdown countdown;

    // Every edit of the code: whether six digits are there and no request runs.
    bool shouldAutoSubmit(const QString &code) const;
    // The code to confirm, or none (error set, or busy).
    std::optional<QString> beginConfirm(const QString &code);
    // The e-mail to hand to the flow on success; none when the code was refused.
    std::optional<QString> finishConfirm(const AuthResult &result);
    bool beginResend();
    void finishResend(const AuthResult &result);

private:
    QString m_email;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
};

enum class ResetStep { email, otp, newPassword, done };

class ResetForm {
public:
    ResetStep step() const { return m_step; }
    int stepIndex() const { return static_cast<int>(m_step); }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &serverMessage() const { return m_serverMessage; }
    const QString &sentEmail() const { return m_sentEmail; }
    bool newPasswordHidden = true;
    bool confirmationHidden = true;
    ResendCountdown countdown;

    QString title() const;
    QString subtitle() const;
    QString buttonLabel() const;
    QString doneMessage() const;

    // email step: the trimmed e-mail to send the code to, or none.
    std::optional<QString> beginSend(const QString &email);
    void finishSend(bool ok, const QString &message, const QString &email);
    // otp step: purely local.
    void checkCode(const QString &code);
    // newPassword step: whether the request may go (busy set) or not (error set).
    bool beginSave(const QString &password, const QString &confirmation);
    void finishSave(bool ok, const QString &message);
    void backToCode();
    // otp step: whether the resend may go, to the sent e-mail.
    bool beginResend();
    void finishResend(bool ok, const QString &message);

private:
    ResetStep m_step = ResetStep::email;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_serverMessage;
    QString m_sentEmail;
};

// The code cells: digits only, six at most, whatever was typed or pasted.
QString filterCodeInput(const QString &text);
// Width of one of the six cells in the width offered (none: unbounded).
double codeCellWidth(std::optional<double> available);

// Which view the authentication flow shows, and how the account views move it.
enum class AuthFlowView { splash, home, verify, register_, login };

struct AuthFlowModel {
    bool showRegister = false;
    bool authenticated = false;
    std::optional<QString> verifyingEmail;
    bool pendingFromLogin = false;
    std::optional<QString> pendingEmail;
    bool checking = true;

    AuthFlowView view() const;
    void goToRegister() { showRegister = true; }
    void goToLogin();
    void pedirVerificacao(const QString &email);
    void pedirVerificacaoDoLogin(const QString &email);
    // The code was accepted: forget both e-mails (then the sign-in follows).
    void verified();
    // A sign-out seen while the home screen is shown; true when the login view must come back.
    bool signOutSeen(bool wasLoggedIn, bool isLoggedIn) const;
    void returnToLogin();
};

} // namespace tessaly
