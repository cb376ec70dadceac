/*
 * Drives the account endpoints of a running server through the fixture's HTTP client: registration
 * with e-mail confirmation, login, refusals, password change, reset by code, account deletion and
 * sessions across a restart. Each test makes its own address with uniqueEmail, so tests share one
 * server without seeing each other's accounts. Codes the server would mail are read back with
 * server->lastCode, keyed by purpose ("verification" or "reset") and address. A token counts as a
 * live session when /status answers with "valid" true for it.
 */
#include "server_fixture.h"

namespace tessaly::test {
namespace {

using AccountTest = ServerTest;

TEST_F(AccountTest, RegisterConfirmAndLogInWithANormalisedEmail) {
    const QString email = uniqueEmail();
    // The same address in upper case with spaces around it. The registration reply must still echo
    // the plain address, so the server is expected to trim and lower-case what it receives.
    const QString typed = QStringLiteral("  ") + email.toUpper() + QStringLiteral(" ");

    const ApiReply reg =
        api.post("/auth/register", Json{{"email", typed.toStdString()}, {"password", "senha123"}});
    ASSERT_EQ(reg.status, 200);
    EXPECT_EQ(reg.json()["ok"], true);
    EXPECT_EQ(reg.json()["requiresVerification"], true);
    EXPECT_EQ(reg.json()["email"], email.toStdString());
    EXPECT_TRUE(reg.contentType.startsWith("application/json"));

    // Not yet confirmed: the correct password asks for the code and sends a new one.
    const QString firstCode = server->lastCode(QStringLiteral("verification"), email);
    // Logging in before confirmation is not a success: the reply has no "ok" key but flags
    // requiresVerification, and a new verification code is issued, so the code is read only after
    // this call.
    const ApiReply early = login(typed, QStringLiteral("senha123"));
    EXPECT_FALSE(early.json().contains("ok"));
    EXPECT_EQ(early.json()["requiresVerification"], true);
    EXPECT_EQ(early.json()["email"], email.toStdString());
    const QString code = server->lastCode(QStringLiteral("verification"), email);
    ASSERT_EQ(code.size(), 6);

    // A code certain to differ from the real one: "000000", unless the real code is exactly that,
    // in which case "111111".
    const std::string wrongCode = code == QStringLiteral("000000") ? "111111" : "000000";
    const ApiReply wrong =
        api.post("/auth/verify-email", Json{{"email", email.toStdString()}, {"code", wrongCode}});
    EXPECT_EQ(wrong.status, 400);
    EXPECT_FALSE(wrong.error().empty());

    // The correct code confirms the address and also answers with a session token, as a login
    // would.
    const ApiReply ok = api.post(
        "/auth/verify-email", Json{{"email", email.toStdString()}, {"code", code.toStdString()}});
    ASSERT_EQ(ok.status, 200) << ok.body.toStdString();
    EXPECT_EQ(ok.json()["ok"], true);
    EXPECT_EQ(ok.json()["email"], email.toStdString());
    const QString token = QString::fromStdString(ok.json()["token"].get<std::string>());
    EXPECT_GE(token.size(), 32);

    // The client recognises this refusal by "já foi confirmado".
    const ApiReply again = api.post(
        "/auth/verify-email", Json{{"email", email.toStdString()}, {"code", code.toStdString()}});
    // A second confirmation with the same code is refused. Matching against the lower-cased error
    // keeps the check independent of the message's capitalisation.
    EXPECT_NE(QString::fromStdString(again.error())
                  .toLower()
                  .indexOf(QStringLiteral("já foi confirmado")),
              -1);
    // Asking for a new code for an address that is already confirmed is refused with an error.
    EXPECT_FALSE(api.post("/auth/resend-verification", Json{{"email", email.toStdString()}})
                     .error()
                     .empty());

    const ApiReply in = login(typed, QStringLiteral("senha123"));
    ASSERT_EQ(in.json()["ok"], true);
    // Each login issues a new token, and the token from confirmation stays valid beside it.
    EXPECT_NE(in.json()["token"], ok.json()["token"]);
    EXPECT_EQ(api.get("/status", token).json()["valid"], true);
    EXPECT_EQ(api.get("/status", QString::fromStdString(in.json()["token"].get<std::string>()))
                  .json()["valid"],
              true);
    Q_UNUSED(firstCode);
}

// Each row is one refused request with its expected status: a wrong password and an unknown
// address (401), a taken address (409), an address without '@' and a five-character password
// (400), and unknown addresses for resend (404), verify (400) and forgot-password (404). Every
// refusal must carry an "error" text and no "ok".
TEST_F(AccountTest, RefusalsCarryAnErrorAndNoOk) {
    const QString email = uniqueEmail();
    signUp(email);
    struct Case {
        const char *path;
        Json body;
        int status;
    };
    const Case cases[] = {
        {"/auth/login", Json{{"email", email.toStdString()}, {"password", "errada1"}}, 401},
        {"/auth/login", Json{{"email", "ninguem@exemplo.com"}, {"password", "senha123"}}, 401},
        {"/auth/register", Json{{"email", email.toStdString()}, {"password", "outra123"}}, 409},
        {"/auth/register", Json{{"email", "sem-arroba"}, {"password", "senha123"}}, 400},
        {"/auth/register", Json{{"email", "curta@exemplo.com"}, {"password", "12345"}}, 400},
        {"/auth/resend-verification", Json{{"email", "ninguem@exemplo.com"}}, 404},
        {"/auth/verify-email", Json{{"email", "ninguem@exemplo.com"}, {"code", "123456"}}, 400},
        {"/auth/forgot-password", Json{{"email", "ninguem@exemplo.com"}}, 404},
    };
    for (const Case &c : cases) {
        const ApiReply reply = api.post(c.path, c.body);
        EXPECT_EQ(reply.status, c.status) << c.path << ' ' << c.body.dump();
        EXPECT_FALSE(reply.error().empty()) << c.path;
        EXPECT_FALSE(reply.json().contains("ok")) << c.path;
    }
    // The existing account kept its password.
    EXPECT_EQ(login(email, QStringLiteral("senha123")).json()["ok"], true);
}

// Resending replaces the stored code instead of adding a second valid one.
TEST_F(AccountTest, ResendReplacesTheCode) {
    const QString email = uniqueEmail();
    api.post("/auth/register", Json{{"email", email.toStdString()}, {"password", "senha123"}});
    const QString first = server->lastCode(QStringLiteral("verification"), email);
    const ApiReply resent =
        api.post("/auth/resend-verification", Json{{"email", email.toStdString()}});
    EXPECT_EQ(resent.json()["ok"], true);
    const QString second = server->lastCode(QStringLiteral("verification"), email);
    // Two random six-digit codes can coincide. Only when they differ is the first code checked to
    // be refused, since a repeated code would rightly pass.
    if (first != second) {
        const ApiReply old = api.post("/auth/verify-email", Json{{"email", email.toStdString()},
                                                                 {"code", first.toStdString()}});
        EXPECT_EQ(old.status, 400);
    }
    EXPECT_EQ(api.post("/auth/verify-email",
                       Json{{"email", email.toStdString()}, {"code", second.toStdString()}})
                  .json()["ok"],
              true);
}

// Two sessions for one account: first from signUp, second from a login with the password the test
// expects signUp to have set.
TEST_F(AccountTest, PasswordChangeEndsEveryOtherSession) {
    const QString email = uniqueEmail();
    const QString first = signUp(email);
    const QString second = QString::fromStdString(
        login(email, QStringLiteral("senha123")).json()["token"].get<std::string>());

    // A wrong current password gets 403 and a three-character new password gets 400. The check on
    // second that follows shows that neither refusal ends a session.
    const ApiReply wrong =
        api.post("/api/account/password",
                 Json{{"currentPassword", "errada1"}, {"newPassword", "nova1234"}}, first);
    EXPECT_EQ(wrong.status, 403);
    EXPECT_FALSE(wrong.error().empty());
    const ApiReply shortNew =
        api.post("/api/account/password",
                 Json{{"currentPassword", "senha123"}, {"newPassword", "abc"}}, first);
    EXPECT_EQ(shortNew.status, 400);
    EXPECT_EQ(api.get("/status", second).json()["valid"], true) << "refusals end no session";

    const ApiReply changed =
        api.post("/api/account/password",
                 Json{{"currentPassword", "senha123"}, {"newPassword", "nova1234"}}, first);
    ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
    EXPECT_EQ(changed.json()["ok"], true);
    EXPECT_FALSE(changed.json().value("message", std::string()).empty());
    // A successful change answers with a new token, the only one that stays valid.
    const QString fresh = QString::fromStdString(changed.json()["token"].get<std::string>());

    // Both earlier tokens, including the one that made the change, are now refused on /status
    // (401, valid false) and on /api/data.
    for (const QString &old : {first, second}) {
        const ApiReply status = api.get("/status", old);
        EXPECT_EQ(status.status, 401);
        EXPECT_EQ(status.json()["valid"], false);
        EXPECT_EQ(api.get("/api/data", old).status, 401);
    }
    EXPECT_EQ(api.get("/status", fresh).json()["valid"], true);
    EXPECT_EQ(api.get("/api/data", fresh).status, 200);
    EXPECT_EQ(login(email, QStringLiteral("senha123")).status, 401);
    EXPECT_EQ(login(email, QStringLiteral("nova1234")).json()["ok"], true);
}

// Forgot-password issues a reset code. A wrong code is refused without touching the password, the
// right one sets the new password and ends the existing session, and reusing that code is refused.
TEST_F(AccountTest, PasswordResetWithTheLoggedCode) {
    const QString email = uniqueEmail();
    const QString session = signUp(email);

    const ApiReply sent = api.post("/auth/forgot-password", Json{{"email", email.toStdString()}});
    ASSERT_EQ(sent.status, 200);
    EXPECT_FALSE(sent.json().value("message", std::string()).empty());
    const QString code = server->lastCode(QStringLiteral("reset"), email);
    ASSERT_EQ(code.size(), 6);

    const std::string wrongCode = code == QStringLiteral("000000") ? "111111" : "000000";
    const ApiReply wrong = api.post(
        "/auth/reset-password",
        Json{{"email", email.toStdString()}, {"code", wrongCode}, {"password", "nova1234"}});
    EXPECT_EQ(wrong.status, 400);
    // The reset screen sends the user back to the code step on such a message.
    EXPECT_NE(QString::fromStdString(wrong.error()).toLower().indexOf(QStringLiteral("código")),
              -1);
    EXPECT_EQ(login(email, QStringLiteral("senha123")).json()["ok"], true);

    const ApiReply reset = api.post("/auth/reset-password", Json{{"email", email.toStdString()},
                                                                 {"code", code.toStdString()},
                                                                 {"password", "nova1234"}});
    ASSERT_EQ(reset.status, 200) << reset.body.toStdString();
    EXPECT_FALSE(reset.json().value("message", std::string()).empty());
    // The session from signUp is ended by the reset.
    EXPECT_EQ(api.get("/status", session).status, 401);
    EXPECT_EQ(login(email, QStringLiteral("nova1234")).json()["ok"], true);
    // A code works once.
    EXPECT_EQ(api.post("/auth/reset-password", Json{{"email", email.toStdString()},
                                                    {"code", code.toStdString()},
                                                    {"password", "outra1234"}})
                  .status,
              400);
}

// After five wrong reset attempts even the correct code is refused (400) and the password stays as
// it was. The five replies themselves are not checked, only their effect.
TEST_F(AccountTest, ACodeStopsWorkingAfterFiveWrongGuesses) {
    const QString email = uniqueEmail();
    signUp(email);
    api.post("/auth/forgot-password", Json{{"email", email.toStdString()}});
    const QString code = server->lastCode(QStringLiteral("reset"), email);
    const std::string wrongCode = code == QStringLiteral("000000") ? "111111" : "000000";
    for (int i = 0; i < 5; ++i)
        api.post(
            "/auth/reset-password",
            Json{{"email", email.toStdString()}, {"code", wrongCode}, {"password", "nova1234"}});
    const ApiReply late = api.post("/auth/reset-password", Json{{"email", email.toStdString()},
                                                                {"code", code.toStdString()},
                                                                {"password", "nova1234"}});
    EXPECT_EQ(late.status, 400);
    EXPECT_EQ(login(email, QStringLiteral("senha123")).json()["ok"], true);
}

// Team 9001 is written here so the test can later show that its id is usable again after the
// account is gone.
TEST_F(AccountTest, DeletingTheAccountRemovesItsDataAndSessions) {
    const QString email = uniqueEmail();
    const QString token = signUp(email);
    ASSERT_EQ(api.post("/api/teams", teamJson(9001, "Leões"), token).status, 200);

    const ApiReply deleted = api.del("/api/account", token);
    ASSERT_EQ(deleted.status, 200);
    EXPECT_EQ(api.get("/status", token).status, 401);
    EXPECT_EQ(login(email, QStringLiteral("senha123")).status, 401);

    // The address can sign up again and starts empty; the old ids are free again.
    const QString again = signUp(email);
    EXPECT_TRUE(data(again)["teams"].empty());
    EXPECT_EQ(api.post("/api/teams", teamJson(9001, "Leões"), again).status, 200);
}

// The token issued before server->restart must still authorise /api/data afterwards, and the team
// written with it must come back.
TEST_F(AccountTest, SessionsSurviveARestart) {
    const QString email = uniqueEmail();
    const QString token = signUp(email);
    ASSERT_EQ(api.post("/api/teams", teamJson(9100, "Águias"), token).status, 200);
    server->restart();
    // A new client is built from the base URL read after the restart.
    ApiClient fresh(server->baseUrl());
    const ApiReply reply = fresh.get("/api/data", token);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json()["teams"][0]["name"], "Águias");
}

} // namespace
} // namespace tessaly::test
