// The view logic of the account screens, without widgets.

#include "presentation/auth/logic/auth_forms.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// Builds a result that carries only the given error; every other field keeps the value a
// default-constructed AuthResult has.
AuthResult failed(std::optional<QString> error) {
    AuthResult r;
    r.error = std::move(error);
    return r;
}

} // namespace

// The table pins what padronizar does: surrounding spaces are trimmed first, so "  Falha.  " gives
// "Falha". A single final stop is then dropped, and a lone "." becomes empty. A double stop is
// kept. A message with a ". " break between sentences keeps its stop, but the dot inside "v1.2"
// does not count as such a break.
TEST(AuthErrorLine, PadronizarKeepsSeveralSentencesAndDropsOneFinalStop) {
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"Servidor indisponível.", "Servidor indisponível"},
        {"Servidor indisponível. Verifique sua conexão.",
         "Servidor indisponível. Verifique sua conexão."},
        {"Aguarde..", "Aguarde.."},
        {"  Erro de conexão  ", "Erro de conexão"},
        {"  Falha.  ", "Falha"},
        {".", ""},
        {"Sem ponto", "Sem ponto"},
        {"v1.2 falhou.", "v1.2 falhou"},
    };
    for (const auto &c : cases) {
        // Streaming c.in names the failing row, since one test body runs every case.
        EXPECT_EQ(padronizar(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(AuthErrorLine, ExplicarErroAddsTheNetworkHintOnlyToRateLimits) {
    const QString hint = QStringLiteral(
        " O limite conta por rede, não por conta: num Wi-Fi compartilhado outra pessoa pode tê-lo "
        "atingido. Tente de novo em alguns minutos ou use outra conexão.");
    // Each of these messages gets the hint appended, including its leading space. The upper-case
    // "AGUARDE" row shows the match does not depend on case.
    for (const char *limited : {"AGUARDE um minuto.", "Limite atingido.", "Muitas tentativas."}) {
        const QString m = QString::fromUtf8(limited);
        EXPECT_EQ(explicarErro(m), m + hint);
    }
    // A message without a rate-limit cue comes back unchanged, with no hint.
    EXPECT_EQ(explicarErro(QStringLiteral("Erro ao enviar código.")),
              QStringLiteral("Erro ao enviar código."));
}

// Accented and unaccented Portuguese and the English "OTP" wording all count as code errors; a
// password-reset failure does not.
TEST(AuthErrorLine, EhErroDeCodigo) {
    EXPECT_TRUE(ehErroDeCodigo(QStringLiteral("Código inválido")));
    EXPECT_TRUE(ehErroDeCodigo(QStringLiteral("codigo expirado")));
    EXPECT_TRUE(ehErroDeCodigo(QStringLiteral("OTP expired")));
    EXPECT_FALSE(ehErroDeCodigo(QStringLiteral("Erro ao redefinir senha.")));
}

TEST(ResendCountdownTest, CountsFrom45ToZeroThenOffersTheResend) {
    ResendCountdown c;
    // Before start() there is nothing to wait for, so a resend is offered at once.
    EXPECT_TRUE(c.canResend(false));
    c.start();
    EXPECT_EQ(c.label(), QStringLiteral("Reenviar código em 45s"));
    EXPECT_FALSE(c.canResend(false));
    int ticks = 0;
    while (c.tick()) ++ticks;
    // tick() returns false on the call that reaches zero. So 44 true calls plus that final call
    // make the 45 seconds start() set.
    EXPECT_EQ(ticks + 1, 45);
    EXPECT_EQ(c.secondsLeft(), 0);
    EXPECT_EQ(c.label(), QStringLiteral("Reenviar código agora"));
    EXPECT_TRUE(c.canResend(false));
    // A true argument blocks the resend even when the count is at zero.
    EXPECT_FALSE(c.canResend(true));
}

TEST(LoginFormTest, ValidationAndOutcomes) {
    const struct {
        const char *email;
        const char *password;
        bool sends;
    } cases[] = {
        {"", "x", false}, {"   ", "senha", false}, {"a@b.c", "", false}, {" a@b.c ", "   ", true}};
    for (const auto &c : cases) {
        LoginForm form;
        auto sent = form.begin(QString::fromUtf8(c.email), QString::fromUtf8(c.password));
        EXPECT_EQ(sent.has_value(), c.sends) << c.email;
        if (sent) {
            EXPECT_EQ(sent->email, QStringLiteral("a@b.c"));
            EXPECT_EQ(sent->password, QStringLiteral("   ")); // sent as typed
            EXPECT_TRUE(form.busy());
            EXPECT_FALSE(form.error());
        } else {
            EXPECT_EQ(form.error(), QStringLiteral("Preencha email e senha"));
        }
    }

    LoginForm form;
    ASSERT_TRUE(form.begin(QStringLiteral("a@b.c"), QStringLiteral("pw")));
    // A second submission while the first is out sends nothing.
    EXPECT_FALSE(form.begin(QStringLiteral("a@b.c"), QStringLiteral("pw")));
    AuthResult verify;
    verify.requiresVerification = true;
    // A result that asks for verification gives needsVerification with the email passed here, and
    // it clears busy.
    auto outcome = form.finish(verify, QStringLiteral("a@b.c"));
    EXPECT_EQ(outcome.kind, AuthOutcome::Kind::needsVerification);
    EXPECT_EQ(outcome.email, QStringLiteral("a@b.c"));
    EXPECT_FALSE(form.busy());

    ASSERT_TRUE(form.begin(QStringLiteral("a@b.c"), QStringLiteral("pw")));
    AuthResult ok;
    ok.success = true;
    ok.email = QStringLiteral("A@B.C");
    outcome = form.finish(ok, QStringLiteral("a@b.c"));
    EXPECT_EQ(outcome.kind, AuthOutcome::Kind::signedIn);
    EXPECT_EQ(outcome.email, QStringLiteral("a@b.c")); // as typed, not as answered

    ASSERT_TRUE(form.begin(QStringLiteral("a@b.c"), QStringLiteral("pw")));
    // With no server message the form falls back to its own default text.
    EXPECT_EQ(form.finish(failed(std::nullopt), {}).kind, AuthOutcome::Kind::failed);
    EXPECT_EQ(form.error(), QStringLiteral("Falha no login"));
    ASSERT_TRUE(form.begin(QStringLiteral("a@b.c"), QStringLiteral("pw")));
    EXPECT_FALSE(form.error()); // a request clears the error when it starts
    form.finish(failed(QStringLiteral("Senha incorreta.")), {});
    // A server message is shown as given, final stop included; finish does not run it through
    // padronizar.
    EXPECT_EQ(form.error(), QStringLiteral("Senha incorreta."));
}

TEST(RegisterFormTest, ValidationOrder) {
    const struct {
        // The checks run in order: an empty field (email trimmed), then a mismatch, then length.
        // So "abc" against "abd" reports the mismatch, not the short length. Passwords are
        // compared untrimmed ("segredo " differs from "segredo"). Six spaces pass the length rule
        // and are sent unchanged.
        const char *email, *password, *confirmation, *error;
    } cases[] = {
        {"  ", "segredo", "segredo", "Preencha email, senha e confirmação"},
        {"a@b.c", "", "", "Preencha email, senha e confirmação"},
        {"a@b.c", "abc", "abd", "As senhas não coincidem"},
        {"a@b.c", "abc", "abc", "Senha com pelo menos 6 caracteres"},
        {"a@b.c", "segredo ", "segredo", "As senhas não coincidem"},
        {"a@b.c", "      ", "      ", nullptr},
    };
    for (const auto &c : cases) {
        RegisterForm form;
        auto sent = form.begin(QString::fromUtf8(c.email), QString::fromUtf8(c.password),
                               QString::fromUtf8(c.confirmation));
        if (c.error) {
            EXPECT_FALSE(sent);
            EXPECT_EQ(form.error(), QString::fromUtf8(c.error)) << c.password;
        } else {
            ASSERT_TRUE(sent);
            EXPECT_EQ(sent->password, QStringLiteral("      "));
        }
    }
    RegisterForm form;
    ASSERT_TRUE(
        form.begin(QStringLiteral("a@b.c"), QStringLiteral("segredo"), QStringLiteral("segredo")));
    // The default failure text here differs from LoginForm's.
    form.finish(failed(std::nullopt), {});
    EXPECT_EQ(form.error(), QStringLiteral("Falha no cadastro"));
}

TEST(VerifyFormTest, ConfirmResendAndNotices) {
    VerifyForm form(QStringLiteral("a@b.c"));
    // The countdown already reads 45 after construction, so a resend is refused right away.
    EXPECT_EQ(form.countdown.secondsLeft(), 45); // the wait starts on arrival
    EXPECT_FALSE(form.beginResend());
    EXPECT_FALSE(form.shouldAutoSubmit(QStringLiteral("12345")));
    // shouldAutoSubmit holds only for a complete six-character code.
    EXPECT_TRUE(form.shouldAutoSubmit(QStringLiteral("123456")));
    EXPECT_FALSE(form.beginConfirm(QStringLiteral("12345")));
    EXPECT_EQ(form.error(), QStringLiteral("Digite os 6 dígitos do código"));

    ASSERT_TRUE(form.beginConfirm(QStringLiteral("123456")));
    // Once a confirm is out, the form is busy, so neither auto-submit nor Enter starts another.
    EXPECT_FALSE(form.shouldAutoSubmit(QStringLiteral("123456")));
    EXPECT_FALSE(form.beginConfirm(QStringLiteral("123456"))); // Enter while busy
    // finishConfirm yields the email only on success; on failure it yields nothing and sets the
    // default error.
    EXPECT_FALSE(form.finishConfirm(failed(std::nullopt)));
    EXPECT_EQ(form.error(), QStringLiteral("Código inválido ou expirado"));

    // Runs the countdown down to zero so that a resend is allowed.
    while (form.countdown.tick()) {}
    ASSERT_TRUE(form.beginResend());
    // Starting a resend clears the earlier error.
    EXPECT_FALSE(form.error());
    form.finishResend(failed(std::nullopt));
    EXPECT_EQ(form.error(), QStringLiteral("Não foi possível reenviar agora"));
    EXPECT_EQ(form.countdown.secondsLeft(), 0); // no new wait: may try again at once
    ASSERT_TRUE(form.beginResend());
    AuthResult ok;
    ok.success = true;
    // A successful resend sets the notice and restarts the 45-second wait.
    form.finishResend(ok);
    EXPECT_EQ(form.notice(), QStringLiteral("Enviamos um novo código para o seu e-mail."));
    EXPECT_EQ(form.countdown.secondsLeft(), 45);
    // A later validation error shows under the notice, which stays.
    EXPECT_FALSE(form.beginConfirm(QStringLiteral("1")));
    EXPECT_TRUE(form.notice());
    EXPECT_TRUE(form.error());

    ASSERT_TRUE(form.beginConfirm(QStringLiteral("654321")));
    // A confirm that passes validation clears the notice.
    EXPECT_FALSE(form.notice());
    // With no email in the answer, finishConfirm falls back to the address the form was built
    // with.
    ok.email.reset();
    EXPECT_EQ(form.finishConfirm(ok), QStringLiteral("a@b.c"));
}

// The form moves through the steps email, otp, newPassword and done.
TEST(ResetFormTest, StepsAndTheirErrors) {
    ResetForm form;
    EXPECT_EQ(form.title(), QStringLiteral("Recuperar senha"));
    EXPECT_EQ(form.buttonLabel(), QStringLiteral("Enviar código"));
    EXPECT_FALSE(form.beginSend(QStringLiteral("  ")));
    EXPECT_EQ(form.error(), QStringLiteral("Informe seu email"));
    // beginSend trims the address and returns it. The trimmed value is what the request would
    // send.
    ASSERT_EQ(form.beginSend(QStringLiteral(" a@b.c ")), QStringLiteral("a@b.c"));
    EXPECT_FALSE(form.beginSend(QStringLiteral("a@b.c"))); // busy
    // A failed send stays on the email step, and its message goes through explicarErro, so the
    // rate-limit hint is appended.
    form.finishSend(false, QStringLiteral("Aguarde 60 segundos."), {});
    EXPECT_TRUE(
        form.error()->startsWith(QStringLiteral("Aguarde 60 segundos. O limite conta por rede")));
    EXPECT_EQ(form.step(), ResetStep::email);

    ASSERT_TRUE(form.beginSend(QStringLiteral("a@b.c")));
    // On success the subtitle names the address passed as the third argument. The countdown
    // starts, and the server's text is kept in serverMessage.
    form.finishSend(true, QStringLiteral("Código enviado."), QStringLiteral("a@b.c"));
    EXPECT_EQ(form.step(), ResetStep::otp);
    EXPECT_EQ(form.stepIndex(), 1);
    EXPECT_EQ(form.subtitle(),
              QStringLiteral("Código enviado para a@b.c. Ele vale por 15 minutos."));
    EXPECT_EQ(form.countdown.secondsLeft(), 45);
    EXPECT_EQ(form.serverMessage(), QStringLiteral("Código enviado."));

    // checkCode sends no request. Fewer than six digits set an error; six digits move on to
    // newPassword and clear it.
    form.checkCode(QStringLiteral("12345"));
    EXPECT_EQ(form.error(), QStringLiteral("Digite o código de 6 dígitos"));
    form.checkCode(QStringLiteral("123456"));
    EXPECT_EQ(form.step(), ResetStep::newPassword);
    EXPECT_FALSE(form.error());

    // A short password is reported before a mismatch.
    EXPECT_FALSE(form.beginSave(QStringLiteral("abc"), QStringLiteral("abd")));
    EXPECT_EQ(form.error(), QStringLiteral("Senha com pelo menos 6 caracteres"));
    EXPECT_FALSE(form.beginSave(QStringLiteral("segredo1"), QStringLiteral("segredo2")));
    EXPECT_EQ(form.error(), QStringLiteral("As senhas não coincidem"));

    ASSERT_TRUE(form.beginSave(QStringLiteral("segredo1"), QStringLiteral("segredo1")));
    // A failure that ehErroDeCodigo recognises sends the form back to the otp step with a reworded
    // message.
    form.finishSave(false, QStringLiteral("Código inválido ou expirado."));
    EXPECT_EQ(form.step(), ResetStep::otp);
    EXPECT_EQ(form.error(),
              QStringLiteral("O código digitado está errado ou expirou. Confira e tente de novo"));
    form.checkCode(QStringLiteral("123456"));
    ASSERT_TRUE(form.beginSave(QStringLiteral("segredo1"), QStringLiteral("segredo1")));
    // Any other failure stays on newPassword and shows the server text unchanged.
    form.finishSave(false, QStringLiteral("Erro ao redefinir senha."));
    EXPECT_EQ(form.step(), ResetStep::newPassword);
    EXPECT_EQ(form.error(), QStringLiteral("Erro ao redefinir senha."));
    // Returning to the code step clears the error.
    form.backToCode();
    EXPECT_EQ(form.step(), ResetStep::otp);
    EXPECT_FALSE(form.error());
    form.checkCode(QStringLiteral("123456"));
    ASSERT_TRUE(form.beginSave(QStringLiteral("segredo1"), QStringLiteral("segredo1")));
    // Success reaches done. The server text becomes doneMessage, and the button now leads to
    // login.
    form.finishSave(true, QStringLiteral("Senha atualizada."));
    EXPECT_EQ(form.step(), ResetStep::done);
    EXPECT_EQ(form.doneMessage(), QStringLiteral("Senha atualizada."));
    EXPECT_EQ(form.buttonLabel(), QStringLiteral("Ir para o login"));
}

TEST(CodeCellsLogic, FilterAndCellWidth) {
    // Only digits are kept, and at most six of them.
    EXPECT_EQ(filterCodeInput(QStringLiteral("12 34-56")), QStringLiteral("123456"));
    EXPECT_EQ(filterCodeInput(QStringLiteral("12345678")), QStringLiteral("123456"));
    EXPECT_EQ(filterCodeInput(QStringLiteral("ab1c")), QStringLiteral("1"));
    // With no width given, or a wide one, the cell stays at 46. A narrow width is held at 26. 280
    // falls between the bounds and gives 40, compared as a double.
    EXPECT_EQ(codeCellWidth(std::nullopt), 46);
    EXPECT_EQ(codeCellWidth(10000), 46);
    EXPECT_EQ(codeCellWidth(196), 26);
    EXPECT_EQ(codeCellWidth(100), 26);
    EXPECT_DOUBLE_EQ(codeCellWidth(280), 40);
}

TEST(AuthFlowModelTest, ViewsAndTransitions) {
    AuthFlowModel m;
    // The view follows the flags: splash while checking, then login, and home once authenticated
    // is set.
    EXPECT_EQ(m.view(), AuthFlowView::splash);
    m.checking = false;
    EXPECT_EQ(m.view(), AuthFlowView::login);
    m.goToRegister();
    EXPECT_EQ(m.view(), AuthFlowView::register_);
    m.pedirVerificacaoDoLogin(QStringLiteral("a@b.c"));
    EXPECT_EQ(m.view(), AuthFlowView::verify);
    // Asking for verification from login sets pendingFromLogin.
    EXPECT_TRUE(m.pendingFromLogin);
    m.goToLogin();
    EXPECT_EQ(m.view(), AuthFlowView::login);
    // Going back to login keeps the pending address, so verification can be resumed.
    EXPECT_EQ(m.pendingEmail, QStringLiteral("a@b.c"));
    m.pedirVerificacao(*m.pendingEmail);
    // Asking for verification directly clears pendingFromLogin.
    EXPECT_FALSE(m.pendingFromLogin);
    // verified() clears both the pending address and the address being verified.
    m.verified();
    EXPECT_FALSE(m.pendingEmail);
    EXPECT_FALSE(m.verifyingEmail);
    m.authenticated = true;
    EXPECT_EQ(m.view(), AuthFlowView::home);
    // On home only the (true, false) pair counts as a sign-out.
    EXPECT_TRUE(m.signOutSeen(true, false));
    EXPECT_FALSE(m.signOutSeen(false, false));
    EXPECT_FALSE(m.signOutSeen(true, true));
    m.returnToLogin();
    EXPECT_EQ(m.view(), AuthFlowView::login);
    EXPECT_FALSE(m.signOutSeen(true, false)); // not on the home screen
}
