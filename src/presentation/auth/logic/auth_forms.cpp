/*
 * Implements the widget-free account models: each form pairs a begin method that validates input
 * and sets busy with a finish method that clears busy and turns the server answer into state or an
 * outcome. A begin refused while busy returns early without touching the error, while a refused
 * validation sets it. A ResendCountdown gates resends in VerifyForm and ResetForm, and
 * AuthFlowModel picks the top-level view from its flags. Free helpers reshape server messages and
 * the typed code.
 */
#include "presentation/auth/logic/auth_forms.h"

#include <algorithm>

namespace tessaly {

// Example: "Tente de novo. Aguarde." keeps its stop because the shortened text still contains ".
// "; "Erro." becomes "Erro"; an empty message stays empty.
QString padronizar(const QString &message) {
    const QString trimmed = message.trimmed();
    if (!trimmed.endsWith(QLatin1Char('.'))) return trimmed;
    // Checked before cutting, so a trailing ".." or "..." is never shortened.
    if (trimmed.endsWith(QLatin1String(".."))) return trimmed;
    const QString shorter = trimmed.left(trimmed.size() - 1);
    if (shorter.contains(QLatin1String(". "))) return trimmed;
    return shorter;
}

// Matches three fragments case-insensitively and appends the per-network hint after the unchanged
// original; any other message, empty included, passes through as is.
QString explicarErro(const QString &message) {
    const QString lower = message.toLower();
    if (lower.contains(QLatin1String("aguarde")) || lower.contains(QLatin1String("limite")) ||
        lower.contains(QLatin1String("muitas"))) {
        return message +
               QStringLiteral(
                   " O limite conta por rede, não por conta: num Wi-Fi compartilhado outra "
                   "pessoa pode tê-lo atingido. Tente de novo em alguns minutos ou use outra "
                   "conexão.");
    }
    return message;
}

// Case-insensitive match anywhere in the text, on the accented and unaccented spelling and on
// "otp".
bool ehErroDeCodigo(const QString &message) {
    const QString lower = message.toLower();
    return lower.contains(QStringLiteral("código")) || lower.contains(QLatin1String("codigo")) ||
           lower.contains(QLatin1String("otp"));
}

// Never goes below zero. Example: after start() the count is 45; the 44th tick leaves 1 and
// returns true, the 45th leaves 0 and returns false, and any later tick also returns false.
bool ResendCountdown::tick() {
    if (m_secondsLeft > 0) --m_secondsLeft;
    return m_secondsLeft > 0;
}

QString ResendCountdown::label() const {
    // Example: with 12 seconds left the label ends in "12s".
    if (m_secondsLeft < 1) return QStringLiteral("Reenviar código agora");
    return QStringLiteral("Reenviar código em ") + QString::number(m_secondsLeft) +
           QLatin1Char('s');
}

namespace {

// Shared finish for login and register: busy is always cleared, and a verification request wins
// over success. The verification e-mail prefers the server's, falling back to what was sent; the
// error is set only on failure.
AuthOutcome outcomeOf(const AuthResult &result, const QString &sentEmail, bool &busy,
                      std::optional<QString> &error, const QString &fallback) {
    busy = false;
    if (result.requiresVerification) {
        return {AuthOutcome::Kind::needsVerification, result.email.value_or(sentEmail)};
    }
    // The flow keys the account by what the user typed, not by the server's spelling.
    if (result.success) return {AuthOutcome::Kind::signedIn, sentEmail};
    error = result.error.value_or(fallback);
    return {AuthOutcome::Kind::failed, {}};
}

} // namespace

// The e-mail is trimmed but the password is checked and sent as typed, so a password of only
// spaces passes.
std::optional<Credentials> LoginForm::begin(const QString &email, const QString &password) {
    if (m_busy) return std::nullopt;
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty() || password.isEmpty()) {
        m_error = QStringLiteral("Preencha email e senha");
        return std::nullopt;
    }
    m_busy = true;
    m_error.reset();
    return Credentials{trimmed, password};
}

AuthOutcome LoginForm::finish(const AuthResult &result, const QString &sentEmail) {
    return outcomeOf(result, sentEmail, m_busy, m_error, QStringLiteral("Falha no login"));
}

// Rules run in order (empty fields, mismatch, length), so only the first failing one is reported;
// "12345" typed twice fails the length check, since 5 < 6.
std::optional<Credentials> RegisterForm::begin(const QString &email, const QString &password,
                                               const QString &confirmation) {
    if (m_busy) return std::nullopt;
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty() || password.isEmpty() || confirmation.isEmpty()) {
        m_error = QStringLiteral("Preencha email, senha e confirmação");
        return std::nullopt;
    }
    if (password != confirmation) {
        m_error = QStringLiteral("As senhas não coincidem");
        return std::nullopt;
    }
    if (password.size() < 6) {
        m_error = QStringLiteral("Senha com pelo menos 6 caracteres");
        return std::nullopt;
    }
    m_busy = true;
    m_error.reset();
    return Credentials{trimmed, password};
}

AuthOutcome RegisterForm::finish(const AuthResult &result, const QString &sentEmail) {
    return outcomeOf(result, sentEmail, m_busy, m_error, QStringLiteral("Falha no cadastro"));
}

// Counts characters after trimming, not digits.
bool VerifyForm::shouldAutoSubmit(const QString &code) const {
    return code.trimmed().size() == 6 && !m_busy;
}

std::optional<QString> VerifyForm::beginConfirm(const QString &code) {
    if (m_busy) return std::nullopt;
    const QString trimmed = code.trimmed();
    if (trimmed.size() != 6) {
        m_error = QStringLiteral("Digite os 6 dígitos do código");
        return std::nullopt;
    }
    m_busy = true;
    m_error.reset();
    m_notice.reset();
    return trimmed;
}

// Clears busy on either answer; success yields the server's e-mail when given, else the one the
// form was built with.
std::optional<QString> VerifyForm::finishConfirm(const AuthResult &result) {
    m_busy = false;
    if (result.success) return result.email.value_or(m_email);
    m_error = result.error.value_or(QStringLiteral("Código inválido ou expirado"));
    return std::nullopt;
}

// Refused during the wait or while busy; the countdown restarts only in finishResend on success.
bool VerifyForm::beginResend() {
    if (!countdown.canResend(m_busy)) return false;
    m_busy = true;
    m_error.reset();
    m_notice.reset();
    return true;
}

void VerifyForm::finishResend(const AuthResult &result) {
    m_busy = false;
    if (result.success) {
        m_notice = QStringLiteral("Enviamos um novo código para o seu e-mail.");
        countdown.start();
    } else {
        m_error = result.error.value_or(QStringLiteral("Não foi possível reenviar agora"));
    }
}

QString ResetForm::title() const {
    switch (m_step) {
    case ResetStep::email:
        return QStringLiteral("Recuperar senha");
    case ResetStep::otp:
        return QStringLiteral("Digite o código");
    case ResetStep::newPassword:
        return QStringLiteral("Criar senha nova");
    case ResetStep::done:
        return QStringLiteral("Senha alterada");
    }
    return {};
}

QString ResetForm::subtitle() const {
    switch (m_step) {
    case ResetStep::email:
        return QStringLiteral("Informe o e-mail da conta: enviamos um código de 6 dígitos.");
    case ResetStep::otp:
        // Uses the trimmed e-mail stored by finishSend.
        return QStringLiteral("Código enviado para ") + m_sentEmail +
               QStringLiteral(". Ele vale por 15 minutos.");
    case ResetStep::newPassword:
        return QStringLiteral(
            "Use pelo menos 6 caracteres. Você sai das outras sessões ao salvar.");
    case ResetStep::done:
        return QStringLiteral("Pronto. Entre com a senha nova.");
    }
    return {};
}

QString ResetForm::buttonLabel() const {
    switch (m_step) {
    case ResetStep::email:
        return QStringLiteral("Enviar código");
    case ResetStep::otp:
        return QStringLiteral("Validar código");
    case ResetStep::newPassword:
        return QStringLiteral("Salvar senha");
    case ResetStep::done:
        return QStringLiteral("Ir para o login");
    }
    return {};
}

// After a successful save m_serverMessage holds the save's message, so the default shows only when
// no message was ever stored.
QString ResetForm::doneMessage() const {
    return m_serverMessage.value_or(
        QStringLiteral("Senha alterada. As outras sessões foram desconectadas."));
}

std::optional<QString> ResetForm::beginSend(const QString &email) {
    // Off the e-mail step or while busy the send is refused without an error.
    if (m_busy || m_step != ResetStep::email) return std::nullopt;
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty()) {
        m_error = QStringLiteral("Informe seu email");
        return std::nullopt;
    }
    m_busy = true;
    m_error.reset();
    return trimmed;
}

// On success the step moves to otp, the wait starts, and the e-mail passed back becomes the target
// of later resends and of the save; a failure stays on the e-mail step with the hint-extended
// message.
void ResetForm::finishSend(bool ok, const QString &message, const QString &email) {
    m_busy = false;
    if (ok) {
        m_step = ResetStep::otp;
        m_sentEmail = email;
        m_serverMessage = message;
        countdown.start();
    } else {
        m_error = explicarErro(message);
    }
}

// Local only: any six characters after trimming advance to newPassword; the server judges the code
// when the password is saved.
void ResetForm::checkCode(const QString &code) {
    if (m_busy || m_step != ResetStep::otp) return;
    if (code.trimmed().size() == 6) {
        m_step = ResetStep::newPassword;
        m_error.reset();
    } else {
        m_error = QStringLiteral("Digite o código de 6 dígitos");
    }
}

// Length comes before the match, so "abc" against "abd" reports the length rule, since 3 < 6.
bool ResetForm::beginSave(const QString &password, const QString &confirmation) {
    if (m_busy || m_step != ResetStep::newPassword) return false;
    if (password.size() < 6) {
        m_error = QStringLiteral("Senha com pelo menos 6 caracteres");
        return false;
    }
    if (password != confirmation) {
        m_error = QStringLiteral("As senhas não coincidem");
        return false;
    }
    m_busy = true;
    m_error.reset();
    return true;
}

// A refusal mentioning the code returns to the otp step with a fixed message; other refusals stay
// on newPassword with the server's text.
void ResetForm::finishSave(bool ok, const QString &message) {
    m_busy = false;
    if (ok) {
        m_step = ResetStep::done;
        m_serverMessage = message;
    } else if (ehErroDeCodigo(message)) {
        m_step = ResetStep::otp;
        m_error =
            QStringLiteral("O código digitado está errado ou expirou. Confira e tente de novo");
    } else {
        m_error = message;
    }
}

// Only busy blocks it; the current step is not checked.
void ResetForm::backToCode() {
    if (m_busy) return;
    m_step = ResetStep::otp;
    m_error.reset();
}

// Unlike VerifyForm's, this one also requires the otp step.
bool ResetForm::beginResend() {
    if (m_step != ResetStep::otp || !countdown.canResend(m_busy)) return false;
    m_busy = true;
    m_error.reset();
    return true;
}

// The step stays otp either way; success replaces the message under the cells and restarts the
// wait.
void ResetForm::finishResend(bool ok, const QString &message) {
    m_busy = false;
    if (ok) {
        m_serverMessage = message;
        countdown.start();
    } else {
        m_error = explicarErro(message);
    }
}

// Keeps only ASCII digits, in order, then the first six; "12-34 567" gives "123456".
QString filterCodeInput(const QString &text) {
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    return digits.left(6);
}

// Example: no width gives (316 - 40) / 6 = 46; 200 gives 160 / 6, about 26.7; anything under 196
// clamps to 26.
double codeCellWidth(std::optional<double> available) {
    const double width = available.value_or(316.0);
    return std::clamp((width - 40.0) / 6.0, 26.0, 46.0);
}

// Checked in priority order: checking beats authenticated, which beats a pending verification,
// which beats the register toggle.
AuthFlowView AuthFlowModel::view() const {
    if (checking) return AuthFlowView::splash;
    if (authenticated) return AuthFlowView::home;
    if (verifyingEmail) return AuthFlowView::verify;
    if (showRegister) return AuthFlowView::register_;
    return AuthFlowView::login;
}

// Moves the e-mail under verification into pendingEmail; when none is being verified, an earlier
// pendingEmail stays.
void AuthFlowModel::goToLogin() {
    showRegister = false;
    if (verifyingEmail) pendingEmail = verifyingEmail;
    verifyingEmail.reset();
}

// Differs from pedirVerificacaoDoLogin only in leaving pendingFromLogin false.
void AuthFlowModel::pedirVerificacao(const QString &email) {
    verifyingEmail = email;
    pendingFromLogin = false;
}

void AuthFlowModel::pedirVerificacaoDoLogin(const QString &email) {
    verifyingEmail = email;
    pendingFromLogin = true;
}

void AuthFlowModel::verified() {
    verifyingEmail.reset();
    pendingEmail.reset();
}

// True only for a logged-in to logged-out change while the flow still counts as authenticated and
// is no longer checking.
bool AuthFlowModel::signOutSeen(bool wasLoggedIn, bool isLoggedIn) const {
    return wasLoggedIn && !isLoggedIn && authenticated && !checking;
}

// Clears authenticated, the register toggle and both e-mails; checking and pendingFromLogin keep
// their values.
void AuthFlowModel::returnToLogin() {
    authenticated = false;
    showRegister = false;
    verifyingEmail.reset();
    pendingEmail.reset();
}

} // namespace tessaly
