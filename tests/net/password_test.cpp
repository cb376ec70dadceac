/*
 * Tests how ServerDataService turns password-reset, password-change and session-check answers from
 * the scripted server into a PasswordResult or an optional verdict. Each test registers handlers
 * on the fixture's server by method and path, runs one service coroutine to completion with
 * runTask, then checks the result and the requests the server recorded. The service shares the
 * fixture's AuthService, so a token handed back by a password change is checked both through auth
 * and in the in-memory credential store.
 */
#include "core/server/server_data_service.h"
#include "net_fixture.h"

namespace tessaly::test {
namespace {

class Password : public NetTest {
protected:
    // NetTest's constructor has already run resetAuth when this initializer runs, so config() and
    // auth.get() are set up by then.
    ServerDataService service{config(), &network, auth.get()};
};

// One handler answers both the code request and the confirmation, so a single table covers both
// steps. A text under "error" or "message" is passed through as it is. With no text, each step
// falls back to its own message. A non-JSON page, an "error" that is not a string, or no answer at
// all gives the unavailable message whatever the status.
TEST_F(Password, ResetStepsAnswerWithTheServerTextOrTheirOwn) {
    struct Case {
        const char *name;
        ScriptedServer::Handler answer;
        bool ok;
        const char *request; // message of the code request
        const char *confirm; // message of the confirmation
    } cases[] = {
        {"refused", ScriptedServer::json(404, R"({"error":"Conta não encontrada."})"), false,
         "Conta não encontrada.", "Conta não encontrada."},
        {"refused without text", ScriptedServer::json(400, R"({})"), false,
         "Erro ao enviar código.", "Erro ao redefinir senha."},
        {"accepted without text", ScriptedServer::json(200, R"({})"), true, "Código enviado.",
         "Senha atualizada."},
        {"accepted", ScriptedServer::json(200, R"({"message":"Pronto."})"), true, "Pronto.",
         "Pronto."},
        {"gateway page", ScriptedServer::raw(502, "<html>Bad Gateway</html>", "text/html"), false,
         "Servidor indisponível.", "Servidor indisponível."},
        {"error of wrong type", ScriptedServer::json(400, R"({"error":["x"]})"), false,
         "Servidor indisponível.", "Servidor indisponível."},
        {"no answer", server.hang(), false, "Servidor indisponível.", "Servidor indisponível."},
    };
    // Each pass registers the current case's handler on both paths before calling either step.
    for (const auto &c : cases) {
        server.on("POST", "/auth/forgot-password", c.answer);
        server.on("POST", "/auth/reset-password", c.answer);
        // The spaces and capitals in the e-mail are deliberate: the body checked after the loop
        // shows them trimmed and lower-cased.
        const PasswordResult asked =
            runTask(service.requestPasswordReset(QStringLiteral(" Coach@Example.COM ")));
        EXPECT_EQ(asked.ok, c.ok) << c.name;
        EXPECT_EQ(asked.message, QString::fromUtf8(c.request)) << c.name;
        // The code and the password are both padded with spaces. The body checked below shows the
        // code trimmed and the password sent untouched.
        const PasswordResult confirmed = runTask(
            service.confirmPasswordReset(QStringLiteral("Coach@Example.com "),
                                         QStringLiteral(" 654321 "), QStringLiteral(" nova ")));
        EXPECT_EQ(confirmed.ok, c.ok) << c.name;
        EXPECT_EQ(confirmed.message, QString::fromUtf8(c.confirm)) << c.name;
    }
    // The e-mail goes in the form accounts are keyed by; the password exactly as typed.
    EXPECT_EQ(bodyOf(server.last("POST", "/auth/forgot-password")),
              (Json{{"email", "coach@example.com"}}));
    EXPECT_EQ(bodyOf(server.last("POST", "/auth/reset-password")),
              (Json{{"email", "coach@example.com"}, {"code", "654321"}, {"password", " nova "}}));
    // The reset steps send no authorization header, so a reset works without a session.
    EXPECT_FALSE(server.last("POST", "/auth/reset-password").hasHeader("authorization"));
}

// With no token saved, the change is refused with the session message before any request reaches
// the server.
TEST_F(Password, ChangeNeedsASession) {
    const PasswordResult r =
        runTask(service.changePassword(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Sessão expirada. Entre de novo."));
    EXPECT_TRUE(server.requests().empty());
}

// The handler list answers the first change with a new token and a message, and the second change
// with bare ok:true.
TEST_F(Password, ChangeKeepsTheSessionUnderTheNewToken) {
    signIn(QStringLiteral("old"));
    server.on(
        "POST", "/api/account/password",
        {ScriptedServer::json(200, R"({"ok":true,"token":"fresh","message":"Senha trocada."})"),
         ScriptedServer::json(200, R"({"ok":true})")});
    const PasswordResult changed =
        runTask(service.changePassword(QStringLiteral(" atual "), QStringLiteral("nova")));
    EXPECT_TRUE(changed.ok);
    EXPECT_EQ(changed.message, QStringLiteral("Senha trocada."));
    const auto sent = server.last("POST", "/api/account/password");
    // The request is authorised with the token held before the change. The current password keeps
    // its spaces in the body.
    EXPECT_EQ(sent.header("authorization"), "Bearer old");
    EXPECT_EQ(bodyOf(sent), (Json{{"currentPassword", " atual "}, {"newPassword", "nova"}}));
    // The new token replaces the old one both in memory and in the credential store, while the
    // remembered e-mail is kept.
    EXPECT_EQ(runTask(auth->getToken()), QStringLiteral("fresh"));
    EXPECT_EQ(credentials.secret(QString::fromLatin1(AuthService::kTokenKey)),
              QStringLiteral("fresh"));
    EXPECT_EQ(auth->loadRememberMe().lastEmail, QStringLiteral("coach@example.com"));

    // This answer carries neither token nor message, so the default text is used and the token
    // saved earlier stays.
    const PasswordResult again =
        runTask(service.changePassword(QStringLiteral("nova"), QStringLiteral("outra")));
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.message, QStringLiteral("Senha atualizada."));
    EXPECT_EQ(runTask(auth->getToken()), QStringLiteral("fresh"));
}

// A server "error" string is shown as it is. ok:false, and a 4xx status even with ok:true, give
// the generic refusal. A non-JSON body, or a token that is not a string, counts as the server
// being unavailable.
TEST_F(Password, ChangeRefusalsAndUnreadableAnswers) {
    signIn();
    struct Case {
        ScriptedServer::Handler answer;
        const char *message;
    } cases[] = {
        {ScriptedServer::json(400, R"({"error":"Senha atual incorreta."})"),
         "Senha atual incorreta."},
        {ScriptedServer::json(200, R"({"ok":false})"), "Não foi possível trocar a senha."},
        {ScriptedServer::json(400, R"({"ok":true})"), "Não foi possível trocar a senha."},
        {ScriptedServer::raw(500, "oops", "text/plain"),
         "Servidor indisponível. Tente de novo em instantes."},
        {ScriptedServer::json(200, R"({"ok":true,"token":7})"),
         "Servidor indisponível. Tente de novo em instantes."},
    };
    for (const auto &c : cases) {
        server.on("POST", "/api/account/password", c.answer);
        const PasswordResult r =
            runTask(service.changePassword(QStringLiteral("a"), QStringLiteral("b")));
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    }
    // None of the refusals touched the saved token.
    EXPECT_EQ(runTask(auth->getToken()), QStringLiteral("tok-1"));
}

// When the answer is lost the change may have happened; the session check tells which
// message fits.
TEST_F(Password, ALostAnswerIsExplainedByTheSessionCheck) {
    const QString sessionGone = QStringLiteral(
        "A resposta se perdeu, mas a senha PODE já ter sido alterada e esta sessão caiu. "
        "Entre de novo usando a senha NOVA.");
    const QString checkFirst = QStringLiteral(
        "Servidor indisponível. Confira se a senha já foi alterada antes de tentar de novo.");
    // The change request always hangs, so every case reaches the follow-up check against /status.
    signIn();
    server.on("POST", "/api/account/password", server.hang());
    struct Case {
        ScriptedServer::Handler status;
        QString message;
    } cases[] = {
        {ScriptedServer::json(401, R"({"error":"Token inválido"})"), sessionGone},
        {ScriptedServer::json(200, R"({"valid":false})"), sessionGone},
        {ScriptedServer::json(200, R"({"valid":true})"), checkFirst},
        {ScriptedServer::json(200, R"({"valid":"no"})"), checkFirst},
        {ScriptedServer::json(503, "{}"), checkFirst},
        {server.hang(), checkFirst},
    };
    // Only a 401 or "valid":false proves the session is gone. A "valid" that is not a boolean, a
    // 503 or no answer leaves it unknown, and the user is told to check first.
    for (const auto &c : cases) {
        server.on("GET", "/status", c.status);
        const PasswordResult r =
            runTask(service.changePassword(QStringLiteral("a"), QStringLiteral("b")));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    // The session check is sent with the current token.
    EXPECT_EQ(server.last("GET", "/status").header("authorization"), "Bearer tok-1");
}

// With no token the check answers a definite false, not an empty optional, and makes no request.
TEST_F(Password, SessionCheckWithoutATokenIsFalse) {
    EXPECT_EQ(runTask(service.sessionStillValid()), std::optional<bool>(false));
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace tessaly::test
