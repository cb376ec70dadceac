/*
 * Tests AuthService against a scripted HTTP server. Each answer to login, register, verify and
 * resend is mapped to the fields of AuthResult, and the tests check retries and how a sign-up
 * whose answer was lost recovers. Storage tests check that remember-me decides whether the token
 * goes to the credential store or stays in memory. They also check that a plain token left in the
 * preferences is moved out, and that an unavailable keyring or closed preferences never fail a
 * call. resetAuth stands for a new process, and runTask drives each asynchronous call to its
 * result.
 */
#include "net_fixture.h"

#include <QFile>
#include <QSettings>

namespace tessaly::test {
namespace {

using Auth = NetTest;
using Handler = ScriptedServer::Handler;

// The trimmed, lower-case form that the service is expected to make from padded, mixed-case input.
const QString kEmail = QStringLiteral("coach@example.com");

// Reads one key from the preferences INI file through its own QSettings, apart from the prefs
// object the service writes through.
QVariant storedPref(const QString &path, const char *key) {
    QSettings s(path, QSettings::IniFormat);
    return s.value(QString::fromLatin1(key));
}

// ---- Results of each server answer ----

struct AnswerCase {
    const char *name;
    // The scripted server answer for this case.
    Handler answer;
    bool success;
    std::optional<QString> error;
    // The e-mail expected in the result. It may come from the server or from the address that was
    // sent.
    std::optional<QString> email;
    bool requiresVerification;
};

TEST_F(Auth, LoginResultForEachAnswer) {
    // A "needs code" answer without an e-mail reports the normalised address sent, while a server
    // e-mail replaces it. An empty error text on login stays empty, unlike register. "ok" must be
    // a JSON boolean, and an e-mail of the wrong type, a non-JSON body or an array all count as
    // connection errors.
    const AnswerCase cases[] = {
        {"token",
         ScriptedServer::json(200, R"({"ok":true,"token":"t1","email":"coach@example.com"})"), true,
         std::nullopt, kEmail, false},
        {"token without email", ScriptedServer::json(200, R"({"ok":true,"token":"t1"})"), true,
         std::nullopt, std::nullopt, false},
        {"needs code",
         ScriptedServer::json(403, R"({"requiresVerification":true,"error":"Confirme o e-mail."})"),
         false, QStringLiteral("Confirme o e-mail."), kEmail, true},
        {"needs code, server e-mail",
         ScriptedServer::json(403, R"({"requiresVerification":true,"email":"x@y.z"})"), false,
         std::nullopt, QStringLiteral("x@y.z"), true},
        {"refused with text",
         ScriptedServer::json(401, R"({"error":"E-mail ou senha incorretos."})"), false,
         QStringLiteral("E-mail ou senha incorretos."), std::nullopt, false},
        {"refused without text", ScriptedServer::json(200, R"({})"), false,
         QStringLiteral("Falha no login"), std::nullopt, false},
        {"empty error text", ScriptedServer::json(401, R"({"error":""})"), false, QString(),
         std::nullopt, false},
        {"ok as text", ScriptedServer::json(200, R"({"ok":"true","token":"t1"})"), false,
         QStringLiteral("Falha no login"), std::nullopt, false},
        {"e-mail of wrong type", ScriptedServer::json(200, R"({"ok":true,"token":"t1","email":5})"),
         false, QStringLiteral("Erro de conexão"), std::nullopt, false},
        {"not JSON", ScriptedServer::raw(200, "<html>oi</html>", "text/html"), false,
         QStringLiteral("Erro de conexão"), std::nullopt, false},
        {"array", ScriptedServer::json(200, "[]"), false, QStringLiteral("Erro de conexão"),
         std::nullopt, false},
    };
    for (const auto &c : cases) {
        // Replacing the handler on each pass makes every case see only its own answer.
        server.on("POST", "/auth/login", c.answer);
        const AuthResult r = runTask(
            auth->login(QStringLiteral("  Coach@Example.COM "), QStringLiteral(" Pw 1 "), true));
        EXPECT_EQ(r.success, c.success) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.email, c.email) << c.name;
        EXPECT_EQ(r.requiresVerification, c.requiresVerification) << c.name;
        EXPECT_FALSE(r.alreadyVerified) << c.name;
    }
    // The body sent shows the e-mail trimmed and lower-cased, while the password is sent
    // unchanged, spaces included.
    const auto sent = bodyOf(server.last("POST", "/auth/login"));
    EXPECT_EQ(sent, (Json{{"email", "coach@example.com"}, {"password", " Pw 1 "}}));
    // Every login request asks the server to close the connection.
    EXPECT_EQ(server.last("POST", "/auth/login").header("connection"), "close");
}

TEST_F(Auth, LoginGivesUpAfterThreeTries) {
    // A 503 status is retried: three requests in all, then a connection error.
    server.on("POST", "/auth/login", ScriptedServer::raw(503, "Service Unavailable", "text/plain"));
    const AuthResult busy = runTask(auth->login(kEmail, QStringLiteral("pw"), true));
    EXPECT_EQ(busy.error, QStringLiteral("Erro de conexão"));
    EXPECT_EQ(server.count("POST", "/auth/login"), 3);

    // A server that never answers also gets three tries, and then its own "server unavailable"
    // message.
    server.on("POST", "/auth/register", server.hang());
    const AuthResult silent = runTask(auth->registerAccount(kEmail, QStringLiteral("pw")));
    EXPECT_FALSE(silent.success);
    EXPECT_EQ(silent.error, QStringLiteral("Servidor indisponível"));
    EXPECT_EQ(server.count("POST", "/auth/register"), 3);
}

TEST_F(Auth, RegisterResultForEachAnswer) {
    // Unlike login, an empty error text on register falls back to the default message. A plain
    // "ok" with neither a token nor a code needed is a failure.
    const AnswerCase cases[] = {
        {"needs code", ScriptedServer::json(201, R"({"ok":true,"requiresVerification":true})"),
         true, std::nullopt, kEmail, true},
        {"taken", ScriptedServer::json(409, R"({"error":"E-mail já cadastrado."})"), false,
         QStringLiteral("E-mail já cadastrado."), std::nullopt, false},
        {"ok without token or code", ScriptedServer::json(200, R"({"ok":true})"), false,
         QStringLiteral("Falha no cadastro"), std::nullopt, false},
        {"empty error", ScriptedServer::json(400, R"({"error":""})"), false,
         QStringLiteral("Falha no cadastro"), std::nullopt, false},
    };
    for (const auto &c : cases) {
        server.on("POST", "/auth/register", c.answer);
        const AuthResult r = runTask(
            auth->registerAccount(QStringLiteral("COACH@example.com"), QStringLiteral("pw")));
        EXPECT_EQ(r.success, c.success) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.email, c.email) << c.name;
        EXPECT_EQ(r.requiresVerification, c.requiresVerification) << c.name;
    }
    // A registration waiting for its code stores nothing.
    EXPECT_EQ(credentials.writeCount(), 0);
    EXPECT_FALSE(runTask(auth->getToken()).has_value());

    // A token in the register answer signs the user in: the token is stored and the e-mail is
    // remembered.
    server.on("POST", "/auth/register", ScriptedServer::json(200, R"({"ok":true,"token":"new"})"));
    const AuthResult signedUp = runTask(auth->registerAccount(kEmail, QStringLiteral("pw")));
    EXPECT_TRUE(signedUp.success);
    EXPECT_EQ(credentials.secret(QString::fromLatin1(AuthService::kTokenKey)),
              QStringLiteral("new"));
    EXPECT_EQ(auth->loadRememberMe().lastEmail, kEmail);
}

// The answer of the try that made the account is lost (the connection closes half-way through
// it) and the next try finds the e-mail taken: a sign-in with the same password tells whether
// the account is this sign-up's, one that still awaits its code. It is asked only after a lost
// answer, since a wrong password counts against the account's sign-ins.
TEST_F(Auth, ASignUpWhoseAnswerWasLostFindsTheAccountItMade) {
    const Handler taken =
        ScriptedServer::json(409, R"({"error":"Este e-mail já está cadastrado. Faça login."})");
    const struct {
        const char *name;
        std::vector<Handler> register_;
        Handler login;
        bool success;
        int logins;
    } cases[] = {
        {"the account awaits its code",
         {ScriptedServer::closeMidAnswer(), taken},
         ScriptedServer::json(403, R"({"requiresVerification":true,"email":"coach@example.com",)"
                                   R"("error":"Confirme seu e-mail para entrar."})"),
         true,
         1},
        {"another password",
         {ScriptedServer::closeMidAnswer(), taken},
         ScriptedServer::json(401, R"({"error":"E-mail ou senha incorretos."})"),
         false,
         1},
        {"taken before, no answer lost", {taken}, ScriptedServer::json(500, "{}"), false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The handlers are served in order: the first try's connection closes mid-answer and the
        // second finds the e-mail taken.
        server.on("POST", "/auth/register", c.register_);
        server.on("POST", "/auth/login", c.login);
        const int loginsBefore = server.count("POST", "/auth/login");
        const AuthResult r = runTask(auth->registerAccount(kEmail, QStringLiteral("senha123")));
        EXPECT_EQ(r.success, c.success);
        // Success here always means the account is waiting for its code, never an open session.
        EXPECT_EQ(r.requiresVerification, c.success);
        if (c.success) {
            EXPECT_EQ(r.email, kEmail);
        } else {
            EXPECT_EQ(r.error, QStringLiteral("Este e-mail já está cadastrado. Faça login."));
        }
        // A login probe is sent only after a lost answer. "Taken" on the first try sends none and
        // reports the server's message.
        EXPECT_EQ(server.count("POST", "/auth/login") - loginsBefore, c.logins);
        if (c.logins > 0) {
            // The probe uses the same normalised e-mail and password that the sign-up sent.
            EXPECT_EQ(Json::parse(server.last("POST", "/auth/login").body),
                      (Json{{"email", "coach@example.com"}, {"password", "senha123"}}));
        }
    }
    EXPECT_FALSE(runTask(auth->getToken()).has_value()) << "no session is opened";
}

TEST_F(Auth, VerifyAndResendResults) {
    // Three handlers, one per request in order: already confirmed, empty refusal, then a token.
    server.on("POST", "/auth/verify-email",
              {ScriptedServer::json(400, R"({"error":"Este e-mail JÁ FOI CONFIRMADO."})"),
               ScriptedServer::json(400, R"({})"),
               ScriptedServer::json(200, R"({"ok":true,"token":"v1"})")});
    const AuthResult already = runTask(
        auth->verifyEmail(QStringLiteral(" Coach@Example.com"), QStringLiteral(" 123456 ")));
    EXPECT_FALSE(already.success);
    // The upper-case message still marks the account as verified, and the server's text is passed
    // on unchanged.
    EXPECT_TRUE(already.alreadyVerified);
    EXPECT_EQ(already.error, QStringLiteral("Este e-mail JÁ FOI CONFIRMADO."));
    EXPECT_EQ(already.email, kEmail);
    EXPECT_EQ(bodyOf(server.last("POST", "/auth/verify-email")),
              (Json{{"email", "coach@example.com"}, {"code", "123456"}}));

    const AuthResult wrong = runTask(auth->verifyEmail(kEmail, QStringLiteral("000000")));
    // An empty 400 answer gets the default "invalid or expired code" message.
    EXPECT_EQ(wrong.error, QStringLiteral("Código inválido ou expirado"));
    EXPECT_FALSE(wrong.alreadyVerified);

    // The remember-me choice made at login survives the detour through the code.
    prefs->setValue(QString::fromLatin1(AuthService::kRememberMeKey), false);
    const AuthResult verified = runTask(auth->verifyEmail(kEmail, QStringLiteral("111111")));
    EXPECT_TRUE(verified.success);
    EXPECT_EQ(verified.email, kEmail);
    EXPECT_EQ(runTask(auth->getToken()), QStringLiteral("v1"));
    // The credential store holds nothing: the token lives in memory only.
    EXPECT_FALSE(credentials.contains(QString::fromLatin1(AuthService::kTokenKey)));

    // Answers served in turn: success, a 429 with no text, then no answer at all.
    server.on("POST", "/auth/resend-verification",
              {ScriptedServer::json(200, R"({"ok":true})"), ScriptedServer::json(429, R"({})"),
               server.hang()});
    const AuthResult sent = runTask(auth->resendVerification(QStringLiteral("COACH@EXAMPLE.COM")));
    EXPECT_TRUE(sent.success);
    EXPECT_EQ(sent.email, kEmail);
    EXPECT_EQ(runTask(auth->resendVerification(kEmail)).error,
              QStringLiteral("Não foi possível reenviar"));
    EXPECT_EQ(runTask(auth->resendVerification(kEmail)).error,
              QStringLiteral("Servidor indisponível"));
    // Three calls make exactly three requests: resend is not retried, unlike login and register.
    EXPECT_EQ(server.count("POST", "/auth/resend-verification"), 3); // no retry
}

// ---- Token and remember-me storage ----

TEST_F(Auth, RememberMeDecidesWhetherTheTokenOutlivesTheProcess) {
    // With nothing stored, remember-me defaults to on and there is no last e-mail.
    EXPECT_EQ(auth->loadRememberMe().rememberMe, true);
    EXPECT_FALSE(auth->loadRememberMe().lastEmail.has_value());

    server.on("POST", "/auth/login", ScriptedServer::json(200, R"({"ok":true,"token":"t-on"})"));
    ASSERT_TRUE(
        runTask(auth->login(QStringLiteral(" COACH@example.com"), QStringLiteral("pw"), true))
            .success);
    // The last e-mail is stored in normalised form.
    EXPECT_EQ(storedPref(prefsPath(), AuthService::kLastEmailKey).toString(), kEmail);
    // After a simulated restart the token is read back from the credential store.
    resetAuth();
    EXPECT_EQ(runTask(auth->getToken()), QStringLiteral("t-on"));

    server.on("POST", "/auth/login", ScriptedServer::json(200, R"({"ok":true,"token":"t-off"})"));
    ASSERT_TRUE(runTask(auth->login(kEmail, QStringLiteral("pw"), false)).success);
    // Repeated reads keep returning the token held in memory.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(runTask(auth->getToken()), QStringLiteral("t-off"));
    EXPECT_EQ(auth->loadRememberMe().rememberMe, false);
    // Turning remember-me off also forgets the last e-mail.
    EXPECT_FALSE(auth->loadRememberMe().lastEmail.has_value());
    resetAuth();
    EXPECT_FALSE(runTask(auth->getToken()).has_value());
}

TEST_F(Auth, LoginNeedingACodeKeepsTheRememberMeChoice) {
    // A 403 asking for a code still stores the remember-me choice, yet opens no session.
    server.on("POST", "/auth/login", ScriptedServer::json(403, R"({"requiresVerification":true})"));
    runTask(auth->login(kEmail, QStringLiteral("pw"), false));
    EXPECT_FALSE(auth->loadRememberMe().rememberMe);
    EXPECT_FALSE(runTask(auth->getToken()).has_value());
}

TEST_F(Auth, ClearSessionForgetsTokenAndEmailButKeepsTheChoice) {
    signIn(QStringLiteral("t1"));
    // A plain token in the preferences as well, so clearSession must remove it there too.
    prefs->setValue(QString::fromLatin1(AuthService::kTokenKey), QStringLiteral("old"));
    runTask(auth->clearSession());
    EXPECT_FALSE(auth->memoryToken().has_value());
    EXPECT_FALSE(runTask(auth->getToken()).has_value());
    EXPECT_FALSE(credentials.contains(QString::fromLatin1(AuthService::kTokenKey)));
    // The key is gone from the preferences file itself, not just from the service's memory.
    EXPECT_FALSE(storedPref(prefsPath(), AuthService::kTokenKey).isValid());
    EXPECT_FALSE(auth->loadRememberMe().lastEmail.has_value());
    // The remember-me choice stays on after the session is cleared.
    EXPECT_TRUE(auth->loadRememberMe().rememberMe);
}

TEST_F(Auth, ReplaceTokenKeepsTheStoredChoiceAndEmail) {
    prefs->setValue(QString::fromLatin1(AuthService::kRememberMeKey), true);
    // With remember-me on, the new token goes to the credential store.
    runTask(auth->replaceToken(QStringLiteral("t2")));
    EXPECT_EQ(credentials.secret(QString::fromLatin1(AuthService::kTokenKey)),
              QStringLiteral("t2"));
    EXPECT_EQ(auth->loadRememberMe().lastEmail, QString(""));

    // saveToken with remember off, then replaceToken: the replacement stays in memory and the
    // store stays empty.
    runTask(auth->saveToken(QStringLiteral("t3"), kEmail, false));
    runTask(auth->replaceToken(QStringLiteral("t4")));
    EXPECT_EQ(runTask(auth->getToken()), QStringLiteral("t4"));
    EXPECT_FALSE(credentials.contains(QString::fromLatin1(AuthService::kTokenKey)));
}

TEST_F(Auth, EmptyOrUnreadableStoredValuesCountAsNothing) {
    // An empty stored token counts as no token.
    credentials.put(QString::fromLatin1(AuthService::kTokenKey), QString());
    EXPECT_FALSE(runTask(auth->getToken()).has_value());
    // A remember-me value that cannot be read as a boolean defaults to on, yet the stored e-mail
    // is not reported.
    prefs->setValue(QString::fromLatin1(AuthService::kRememberMeKey), QStringLiteral("talvez"));
    prefs->setValue(QString::fromLatin1(AuthService::kLastEmailKey), kEmail);
    const RememberMeChoice choice = auth->loadRememberMe();
    EXPECT_TRUE(choice.rememberMe);
    EXPECT_FALSE(choice.lastEmail.has_value());
}

// A token left in the clear by an earlier version moves into the credential store.
TEST_F(Auth, OldPlainTokenMovesIntoTheCredentialStore) {
    prefs->setValue(QString::fromLatin1(AuthService::kTokenKey), QStringLiteral("legacy"));
    // The first read returns the plain token, copies it into the credential store and removes it
    // from the preferences.
    EXPECT_EQ(runTask(auth->getToken()), QStringLiteral("legacy"));
    EXPECT_EQ(credentials.secret(QString::fromLatin1(AuthService::kTokenKey)),
              QStringLiteral("legacy"));
    EXPECT_FALSE(storedPref(prefsPath(), AuthService::kTokenKey).isValid());
    resetAuth();
    // After a restart the token comes from the credential store.
    EXPECT_EQ(runTask(auth->getToken()), QStringLiteral("legacy"));
}

// When it cannot be moved it is still removed from the preferences: it then lives in memory
// for this process only, never again in the clear.
TEST_F(Auth, OldPlainTokenIsRemovedEvenWhenTheMoveFails) {
    for (const bool unavailable : {false, true}) {
        // First pass: the store is there but writes fail. Second pass: the store is unavailable.
        credentials.setWritesFail(!unavailable);
        credentials.setUnavailable(unavailable);
        resetAuth();
        prefs->setValue(QString::fromLatin1(AuthService::kTokenKey), QStringLiteral("legacy"));
        // The token is still served from memory on repeated reads within the same process.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(runTask(auth->getToken()), QStringLiteral("legacy"));
        EXPECT_FALSE(storedPref(prefsPath(), AuthService::kTokenKey).isValid());
        QFile ini(prefsPath());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        // Scans the raw file bytes, so no copy of the token remains anywhere in the preferences
        // file.
        EXPECT_FALSE(ini.readAll().contains("legacy"));
        resetAuth();
        // After a restart the token is gone: it was kept in memory only.
        EXPECT_FALSE(runTask(auth->getToken()).has_value());
    }
}

// A global counter, because a Qt message handler is a plain function and cannot capture state.
int gKeyringWarnings = 0;
void countKeyringWarnings(QtMsgType, const QMessageLogContext &, const QString &msg) {
    if (msg.contains(QStringLiteral("Cofre de credenciais indisponível"))) ++gKeyringWarnings;
}

// Without a keyring remember-me degrades to signing in again next time, said once in the log.
TEST_F(Auth, WithoutAKeyringTheSessionLastsForTheProcessOnly) {
    credentials.setUnavailable(true);
    gKeyringWarnings = 0;
    // The previous handler is saved and put back before the count is checked, so other tests keep
    // their logging.
    const auto previous = qInstallMessageHandler(countKeyringWarnings);
    server.on("POST", "/auth/login",
              ScriptedServer::json(200, R"({"ok":true,"token":"secret-tok"})"));
    ASSERT_TRUE(runTask(auth->login(kEmail, QStringLiteral("pw"), true)).success);
    EXPECT_EQ(runTask(auth->getToken()), QStringLiteral("secret-tok"));
    runTask(auth->saveToken(QStringLiteral("secret-tok"), kEmail, true));
    runTask(auth->clearSession());
    EXPECT_FALSE(runTask(auth->getToken()).has_value());
    qInstallMessageHandler(previous);
    // Login, reading, saving and clearing together log the keyring warning exactly once.
    EXPECT_EQ(gKeyringWarnings, 1);

    QFile ini(prefsPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Even with no keyring, the token is never written to the preferences file.
    EXPECT_FALSE(ini.readAll().contains("secret-tok"));
}

// A preferences store that cannot be opened.
class ClosedPreferences final : public Preferences {
public:
    // Reports the store as closed. value returns the string "false" for every key, and each write
    // attempt is counted.
    bool isOpen() const override { return false; }
    QVariant value(const QString &) const override { return QStringLiteral("false"); }
    void setValue(const QString &, const QVariant &) override { ++writes; }
    void remove(const QString &) override { ++writes; }
    int writes = 0;
};

TEST_F(Auth, AClosedPreferencesStoreNeverFailsACall) {
    ClosedPreferences closed;
    // The service is built directly on the closed store instead of the fixture's preferences.
    AuthService service(config(), &network, &credentials, &closed);
    const RememberMeChoice choice = service.loadRememberMe();
    // Remember-me stays on although every value reads "false", so the closed store is not read for
    // this choice.
    EXPECT_TRUE(choice.rememberMe);
    EXPECT_FALSE(choice.lastEmail.has_value());
    server.on("POST", "/auth/login", ScriptedServer::json(200, R"({"ok":true,"token":"t"})"));
    EXPECT_TRUE(runTask(service.login(kEmail, QStringLiteral("pw"), true)).success);
    EXPECT_EQ(runTask(service.getToken()), QStringLiteral("t"));
    // A successful login made no write attempts to the closed store.
    EXPECT_EQ(closed.writes, 0);
}

} // namespace
} // namespace tessaly::test
