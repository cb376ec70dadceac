#include "server_fixture.h"

#include "core/auth/auth_service.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QTest>

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <latch>
#include <thread>

namespace tessaly::test {
namespace {

using AccountLimitTest = ServerTest;

std::string wrongCodeFor(const QString &code) {
    return code == QStringLiteral("000000") ? "111111" : "000000";
}

// A fresh code must not buy fresh guesses: after five wrong ones, even the right code of a
// newly sent mail is refused, for both kinds of code.
TEST_F(AccountLimitTest, WrongGuessesAreCountedAcrossNewCodes) {
    struct Flow {
        const char *name;
        bool confirmed; // the reset needs a confirmed account, the confirmation one that is not
        const char *issuePath;
        const char *consumePath;
        const char *kind;
    };
    const Flow flows[] = {
        {"confirmation", false, "/auth/resend-verification", "/auth/verify-email", "verification"},
        {"reset", true, "/auth/forgot-password", "/auth/reset-password", "reset"},
    };
    for (const Flow &f : flows) {
        const QString email = uniqueEmail();
        if (f.confirmed)
            signUp(email);
        else
            api.post("/auth/register",
                     Json{{"email", email.toStdString()}, {"password", "senha123"}});
        const auto consume = [&](const std::string &code) {
            return api.post(
                f.consumePath,
                Json{{"email", email.toStdString()}, {"code", code}, {"password", "nova1234"}});
        };
        ASSERT_EQ(api.post(f.issuePath, Json{{"email", email.toStdString()}}).status, 200)
            << f.name;
        const std::string wrong = wrongCodeFor(server->lastCode(f.kind, email));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(consume(wrong).status, 400) << f.name;

        ASSERT_EQ(api.post(f.issuePath, Json{{"email", email.toStdString()}}).status, 200)
            << f.name;
        const ApiReply late = consume(server->lastCode(f.kind, email).toStdString());
        EXPECT_EQ(late.status, 400) << f.name;
        EXPECT_NE(late.error().find("Tentativas demais"), std::string::npos) << late.error();
        // Nothing changed: the account still signs in (or still waits for its code) as before.
        EXPECT_EQ(login(email, QStringLiteral("senha123")).status, f.confirmed ? 200 : 403)
            << f.name;
    }
}

TEST(AccountLimits, CodesAreSentAtMostOnceAMinuteAndAFewAnHour) {
    struct Case {
        const char *name;
        QStringList args;
        int accepted; // codes sent before the refusal, the registration's own included
    };
    const Case cases[] = {
        {"spacing", {QStringLiteral("--code-interval"), QStringLiteral("60")}, 1},
        {"hourly",
         {QStringLiteral("--code-interval"), QStringLiteral("0"),
          QStringLiteral("--codes-per-hour"), QStringLiteral("3")},
         3},
    };
    for (const Case &c : cases) {
        ServerProcess server(c.args);
        ApiClient api(server.baseUrl());
        const std::string email = "limite@exemplo.com";
        ASSERT_EQ(
            api.post("/auth/register", Json{{"email", email}, {"password", "senha123"}}).status,
            200);
        for (int i = 1; i < c.accepted; ++i)
            EXPECT_EQ(api.post("/auth/resend-verification", Json{{"email", email}}).status, 200)
                << c.name;
        const QString lastCode =
            server.lastCode(QStringLiteral("verification"), QString::fromStdString(email));
        for (const char *path : {"/auth/resend-verification", "/auth/forgot-password"}) {
            const ApiReply refused = api.post(path, Json{{"email", email}});
            EXPECT_EQ(refused.status, 429) << c.name << ' ' << path;
            EXPECT_FALSE(refused.error().empty()) << c.name << ' ' << path;
        }
        // Signing in still leads to the code screen, without a new code.
        const ApiReply in =
            api.post("/auth/login", Json{{"email", email}, {"password", "senha123"}});
        EXPECT_EQ(in.status, 403) << c.name;
        EXPECT_EQ(in.json()["requiresVerification"], true) << c.name;
        EXPECT_EQ(server.log().count(QStringLiteral("verification code for")), c.accepted)
            << c.name;
        // The code already sent still confirms the address.
        EXPECT_EQ(
            api.post("/auth/verify-email", Json{{"email", email}, {"code", lastCode.toStdString()}})
                .status,
            200)
            << c.name;
    }
}

// Both limits refuse before the slow hash runs, and the application shows the server's words.
TEST(AccountLimits, FailedLoginsAreLimitedPerAccountAndPerAddress) {
    ServerProcess server({QStringLiteral("--login-failures-per-account"), QStringLiteral("3"),
                          QStringLiteral("--password-tries-per-address"), QStringLiteral("8")});
    ApiClient api(server.baseUrl());
    const auto signIn = [&](const std::string &email, const std::string &password) {
        return api.post("/auth/login", Json{{"email", email}, {"password", password}});
    };
    const auto signUp = [&](const std::string &email) {
        api.post("/auth/register", Json{{"email", email}, {"password", "senha123"}});
        api.post(
            "/auth/verify-email",
            Json{{"email", email},
                 {"code",
                  server.lastCode(QStringLiteral("verification"), QString::fromStdString(email))
                      .toStdString()}});
    };
    signUp("ana@exemplo.com");
    signUp("bia@exemplo.com"); // two registrations: 2 of the address's 8 tries

    for (int i = 0; i < 3; ++i) EXPECT_EQ(signIn("ana@exemplo.com", "errada1").status, 401);
    const ApiReply locked = signIn("ana@exemplo.com", "senha123");
    EXPECT_EQ(locked.status, 429) << "even the right password waits";
    EXPECT_FALSE(locked.error().empty());
    EXPECT_EQ(signIn("bia@exemplo.com", "senha123").status, 200) << "other accounts go on";

    // The address has used 2 + 3 tries; three more failures on unknown e-mails fill it.
    for (const char *email : {"x1@exemplo.com", "x2@exemplo.com", "x3@exemplo.com"})
        EXPECT_EQ(signIn(email, "errada1").status, 401) << email;
    EXPECT_EQ(signIn("bia@exemplo.com", "senha123").status, 429);
    EXPECT_EQ(
        api.post("/auth/register", Json{{"email", "nova@exemplo.com"}, {"password", "senha123"}})
            .status,
        429);

    QNetworkAccessManager network;
    AuthService auth(ServerConfig(server.baseUrl()), &network, nullptr, nullptr);
    const AuthResult result =
        runTask(auth.login(QStringLiteral("bia@exemplo.com"), QStringLiteral("senha123"), false));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error.value_or(QString()).toStdString(), locked.error());
}

// Sends the bodies to path all at once, one connection and thread each, and gives back the
// status of each answer in order (0 when none came).
std::vector<int> burst(quint16 port, const std::string &path, const std::vector<Json> &bodies,
                       const std::string &token = {}) {
    std::vector<int> statuses(bodies.size(), 0);
    std::latch ready(std::ptrdiff_t(bodies.size()));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(60, 0);
            if (!token.empty()) client.set_bearer_token_auth(token);
            const std::string body = bodies[i].dump();
            ready.arrive_and_wait();
            // A connection dropped from the crowded listening queue gets no answer; it is sent
            // again, as a client would.
            for (int tries = 0; tries < 10 && statuses[i] == 0; ++tries) {
                if (const auto answer = client.Post(path, body, "application/json"))
                    statuses[i] = answer->status;
            }
        });
    }
    for (std::thread &t : threads) t.join();
    return statuses;
}

int countOf(const std::vector<int> &statuses, int status) {
    return int(std::count(statuses.begin(), statuses.end(), status));
}

// Parallel attempts are each counted before the slow hash runs: of a burst, only as many as
// the limit allows get an answer that needed the hash (a wrong password or code), the others
// are refused at once, and afterwards even the right password or code waits. Logins and resets
// have budgets of their own: spending one leaves the other whole.
TEST(AccountLimits, ParallelAttemptsAreCountedBeforeTheHash) {
    struct Case {
        const char *name;
        QStringList limits;
        const char *path;
        std::function<Json(int)> attempt;
        int checkStatus; // the answer of an attempt that reached the check
        int checked;     // attempts allowed in the burst
        bool loginWaits; // afterwards, for the right password
        bool resetWaits; // afterwards, for the right code
    };
    const auto wrongLogin = [](int) {
        return Json{{"email", "ana@exemplo.com"}, {"password", "errada1"}};
    };
    const auto unknownLogin = [](int i) {
        return Json{{"email", "x" + std::to_string(i) + "@exemplo.com"}, {"password", "errada1"}};
    };
    const auto unknownReset = [](int i) {
        return Json{{"email", "x" + std::to_string(i) + "@exemplo.com"},
                    {"code", "123456"},
                    {"password", "nova1234"}};
    };
    // Each server has one registration behind it, which is one of the address's login tries.
    const Case cases[] = {
        {"per account",
         {QStringLiteral("--login-failures-per-account"), QStringLiteral("3")},
         "/auth/login",
         wrongLogin,
         401,
         3,
         true,
         false},
        {"per address",
         {QStringLiteral("--password-tries-per-address"), QStringLiteral("5")},
         "/auth/login",
         unknownLogin,
         401,
         4,
         true,
         false},
        {"reset per address",
         {QStringLiteral("--reset-tries-per-address"), QStringLiteral("5")},
         "/auth/reset-password",
         unknownReset,
         400,
         5,
         false,
         true},
    };
    for (const Case &c : cases) {
        ServerProcess server(c.limits);
        ApiClient api(server.baseUrl());
        const std::string email = "ana@exemplo.com";
        ASSERT_EQ(
            api.post("/auth/register", Json{{"email", email}, {"password", "senha123"}}).status,
            200)
            << c.name;
        const QString verification =
            server.lastCode(QStringLiteral("verification"), QString::fromStdString(email));
        ASSERT_EQ(api.post("/auth/verify-email",
                           Json{{"email", email}, {"code", verification.toStdString()}})
                      .status,
                  200)
            << c.name;
        ASSERT_EQ(api.post("/auth/forgot-password", Json{{"email", email}}).status, 200) << c.name;
        const std::string resetCode =
            server.lastCode(QStringLiteral("reset"), QString::fromStdString(email)).toStdString();

        std::vector<Json> bodies;
        for (int i = 0; i < 24; ++i) bodies.push_back(c.attempt(i));
        const std::vector<int> statuses = burst(server.port(), c.path, bodies);
        EXPECT_EQ(countOf(statuses, c.checkStatus), c.checked) << c.name;
        EXPECT_EQ(countOf(statuses, 429), int(bodies.size()) - c.checked)
            << c.name << ": " << ::testing::PrintToString(statuses);

        const ApiReply login =
            api.post("/auth/login", Json{{"email", email}, {"password", "senha123"}});
        EXPECT_EQ(login.status, c.loginWaits ? 429 : 200) << c.name << ": the right password";
        if (c.loginWaits) {
            EXPECT_NE(login.error().find("Muitas tentativas"), std::string::npos) << c.name;
        }
        const ApiReply reset =
            api.post("/auth/reset-password",
                     Json{{"email", email}, {"code", resetCode}, {"password", "nova1234"}});
        EXPECT_EQ(reset.status, c.resetWaits ? 429 : 200) << c.name << ": the right code";
        if (c.resetWaits) {
            EXPECT_NE(reset.error().find("Muitas tentativas"), std::string::npos) << reset.error();
        }
    }
}

// Every attempt of a burst that reached the hash is counted once against the address, and a
// success takes back its own count only, however many attempts share its second.
TEST(AccountLimits, ConcurrentAttemptsAreEachCounted) {
    constexpr int kTries = 40;
    ServerProcess server({QStringLiteral("--password-tries-per-address"), QString::number(kTries)});
    ApiClient api(server.baseUrl());
    const std::string email = "ana@exemplo.com";
    ASSERT_EQ(api.post("/auth/register", Json{{"email", email}, {"password", "senha123"}}).status,
              200);
    const QString code =
        server.lastCode(QStringLiteral("verification"), QString::fromStdString(email));
    ASSERT_EQ(
        api.post("/auth/verify-email", Json{{"email", email}, {"code", code.toStdString()}}).status,
        200);

    constexpr int kFailures = 12;
    std::vector<Json> bodies;
    for (int i = 0; i < kFailures; ++i) {
        bodies.push_back(Json{{"email", email}, {"password", "senha123"}});
        bodies.push_back(
            Json{{"email", "x" + std::to_string(i) + "@exemplo.com"}, {"password", "errada1"}});
    }
    const std::vector<int> statuses = burst(server.port(), "/auth/login", bodies);
    ASSERT_EQ(countOf(statuses, 200), kFailures) << ::testing::PrintToString(statuses);
    ASSERT_EQ(countOf(statuses, 401), kFailures) << ::testing::PrintToString(statuses);

    // The registration and the burst's failures are what the address has used.
    const int left = kTries - 1 - kFailures;
    for (int i = 0; i < left; ++i)
        EXPECT_EQ(api.post("/auth/login", Json{{"email", "y" + std::to_string(i) + "@exemplo.com"},
                                               {"password", "errada1"}})
                      .status,
                  401)
            << i;
    EXPECT_EQ(api.post("/auth/login", Json{{"email", email}, {"password", "senha123"}}).status,
              429);
}

// A wrong current password in a password change is a guess at the login's password: it
// spends the account's failed logins (the shipped ten), counted before the slow hash however
// the guesses arrive, and is refused as a throttled login is. The right one gives them back.
TEST(AccountLimits, WrongCurrentPasswordsSpendTheAccountsFailedLogins) {
    constexpr int kBudget = 10;
    ServerProcess server(
        {QStringLiteral("--login-failures-per-account"), QString::number(kBudget)});
    ApiClient api(server.baseUrl());
    const auto signIn = [&](const std::string &email, const std::string &password) {
        return api.post("/auth/login", Json{{"email", email}, {"password", password}});
    };
    const auto change = [&](const std::string &token, const std::string &current) {
        return api.post("/api/account/password",
                        Json{{"currentPassword", current}, {"newPassword", "nova1234"}},
                        QString::fromStdString(token));
    };
    const std::string throttled = [&] {
        api.post("/auth/register", Json{{"email", "x@exemplo.com"}, {"password", "senha123"}});
        for (int i = 0; i < kBudget; ++i) signIn("x@exemplo.com", "errada1");
        return signIn("x@exemplo.com", "errada1").error();
    }();
    ASSERT_FALSE(throttled.empty());

    struct Case {
        const char *name;
        int failedLogins;      // before the changes
        int wrongChanges;      // one after another
        int parallelChanges;   // all at once, after those
        bool rightChangeFirst; // then the right current password, before the counted tries
    };
    const Case cases[] = {
        {"one after another", 0, kBudget + 1, 0, false},
        {"all at once", 0, 0, 64, false},
        {"after failed logins", 7, 4, 0, false},
        {"a success gives them back", 0, kBudget - 1, 0, true},
    };
    int account = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string email = "conta" + std::to_string(++account) + "@exemplo.com";
        ASSERT_EQ(
            api.post("/auth/register", Json{{"email", email}, {"password", "senha123"}}).status,
            200);
        const ApiReply verified = api.post(
            "/auth/verify-email",
            Json{{"email", email},
                 {"code",
                  server.lastCode(QStringLiteral("verification"), QString::fromStdString(email))
                      .toStdString()}});
        std::string token = verified.json().value("token", std::string());
        ASSERT_FALSE(token.empty());

        std::vector<int> statuses;
        for (int i = 0; i < c.failedLogins; ++i)
            statuses.push_back(signIn(email, "errada1").status);
        for (int i = 0; i < c.wrongChanges; ++i) {
            const ApiReply refused = change(token, "errada1");
            statuses.push_back(refused.status);
            if (refused.status == 429) {
                EXPECT_EQ(refused.error(), throttled);
            }
        }
        if (c.parallelChanges > 0) {
            const std::vector<Json> bodies(
                std::size_t(c.parallelChanges),
                Json{{"currentPassword", "errada1"}, {"newPassword", "nova1234"}});
            const std::vector<int> answers =
                burst(server.port(), "/api/account/password", bodies, token);
            statuses.insert(statuses.end(), answers.begin(), answers.end());
        }
        const int tries = int(statuses.size());
        EXPECT_EQ(countOf(statuses, 401) + countOf(statuses, 403), std::min(tries, kBudget))
            << ::testing::PrintToString(statuses);
        EXPECT_EQ(countOf(statuses, 429), std::max(0, tries - kBudget));

        if (c.rightChangeFirst) {
            const ApiReply changed = change(token, "senha123");
            ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
            token = changed.json().value("token", std::string());
            // A whole budget again: ten wrong logins answered as wrong, then the wait.
            for (int i = 0; i < kBudget; ++i) EXPECT_EQ(signIn(email, "errada1").status, 401);
            EXPECT_EQ(signIn(email, "errada1").status, 429);
            EXPECT_EQ(change(token, "nova1234").status, 429) << "even the right password waits";
            continue;
        }
        ASSERT_GE(tries, kBudget);
        const ApiReply late = change(token, "senha123");
        EXPECT_EQ(late.status, 429) << "even the right password waits";
        EXPECT_EQ(late.error(), throttled);
        EXPECT_EQ(signIn(email, "senha123").status, 429) << "and so does the login";
    }
}

// Reset attempts refused without a hash (an unknown e-mail, a wrong code) spend the address's
// resets, not its logins: a club behind one address still signs in.
TEST(AccountLimits, RefusedResetsLeaveTheLoginsOfTheirAddressAlone) {
    // The limits the server ships with.
    ServerProcess server({QStringLiteral("--password-tries-per-address"), QStringLiteral("30"),
                          QStringLiteral("--reset-tries-per-address"), QStringLiteral("30")});
    ApiClient api(server.baseUrl());
    const std::string email = "ana@exemplo.com";
    ASSERT_EQ(api.post("/auth/register", Json{{"email", email}, {"password", "senha123"}}).status,
              200);
    const QString verification =
        server.lastCode(QStringLiteral("verification"), QString::fromStdString(email));
    ASSERT_EQ(
        api.post("/auth/verify-email", Json{{"email", email}, {"code", verification.toStdString()}})
            .status,
        200);
    ASSERT_EQ(api.post("/auth/forgot-password", Json{{"email", email}}).status, 200);
    const std::string code =
        server.lastCode(QStringLiteral("reset"), QString::fromStdString(email)).toStdString();

    std::vector<int> statuses;
    for (int i = 0; i < 300; ++i) {
        const std::string target = i % 3 == 0 ? email : "x" + std::to_string(i) + "@exemplo.com";
        statuses.push_back(api.post("/auth/reset-password",
                                    Json{{"email", target},
                                         {"code", wrongCodeFor(QString::fromStdString(code))},
                                         {"password", "nova1234"}})
                               .status);
    }
    EXPECT_EQ(countOf(statuses, 400), 30);
    EXPECT_EQ(countOf(statuses, 429), 270);

    EXPECT_EQ(api.post("/auth/login", Json{{"email", email}, {"password", "senha123"}}).status,
              200);
    const ApiReply reset = api.post(
        "/auth/reset-password", Json{{"email", email}, {"code", code}, {"password", "nova1234"}});
    EXPECT_EQ(reset.status, 429) << "the resets of the address are spent";
    EXPECT_NE(reset.error().find("redefinir a senha"), std::string::npos) << reset.error();
}

// The resident memory of a process, from its status file; -1 when it cannot be read.
qint64 residentKib(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}

// The variable for the scope, restored after it.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_previous;
};

// An e-mail of megabytes is refused before it becomes a key of the login limits, which keep
// their keys for a whole window: thirty of them leave the server's memory as it was.
TEST(AccountLimits, HugeEmailsAreRefusedBeforeTheServerKeepsThem) {
    // Memory freed under AddressSanitizer waits in a quarantine of up to 256 MB before it goes
    // back; without one, this server's memory reads as the product's does.
    const ScopedEnv asan("ASAN_OPTIONS",
                         qgetenv("ASAN_OPTIONS") +
                             ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    ServerProcess server;
    ApiClient api(server.baseUrl());
    // One body, made once: each attempt writes its own number over the start of the e-mail.
    const QByteArray head = "{\"email\": \"";
    QByteArray body =
        head + QByteArray(4 * 1024 * 1024, 'a') + "@exemplo.com\", \"password\": \"errada1\"}";
    const auto attempt = [&](int i) {
        const QByteArray number = QByteArray::number(i).rightJustified(3, '0');
        std::copy(number.begin(), number.end(), body.begin() + head.size());
        return api.postRaw("/auth/login", body);
    };
    // The first answers settle the server's own buffers and threads.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(attempt(i).status, 400);
    const qint64 before = residentKib(server.processId());
    ASSERT_GT(before, 0);
    for (int i = 3; i < 33; ++i) {
        const ApiReply reply = attempt(i);
        ASSERT_EQ(reply.status, 400) << i;
        EXPECT_EQ(reply.error(), "E-mail inválido.");
    }
    // The server lets go of a request after its answer is on the way.
    qint64 after = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            after = residentKib(server.processId());
            return after - before < 8 * 1024;
        },
        20000))
        << before << " KiB before, " << after << " KiB after";
}

// A text longer than any stored (an e-mail over 254 bytes, a code over six digits) is refused
// before it is looked up, counted or hashed: the answer is not the one a lookup would give, and a
// code that cannot be one uses up no guess.
TEST_F(AccountLimitTest, FieldsLongerThanAnyStoredAreRefusedFirst) {
    const QString email = uniqueEmail();
    signUp(email);
    const std::string known = email.toStdString();
    const std::string longest = std::string(254 - 12, 'a') + "@exemplo.com";
    const std::string tooLong = "a" + longest;
    struct Case {
        const char *path;
        Json body;
        int status;
        std::string error;
    };
    const Case cases[] = {
        {"/auth/login", Json{{"email", longest}, {"password", "errada1"}}, 401,
         "E-mail ou senha incorretos."},
        {"/auth/login", Json{{"email", tooLong}, {"password", "errada1"}}, 400, "E-mail inválido."},
        {"/auth/register", Json{{"email", tooLong}, {"password", "senha123"}}, 400,
         "E-mail inválido."},
        {"/auth/forgot-password", Json{{"email", longest}}, 404, "Nenhuma conta com este e-mail."},
        {"/auth/forgot-password", Json{{"email", tooLong}}, 400, "E-mail inválido."},
        {"/auth/resend-verification", Json{{"email", tooLong}}, 400, "E-mail inválido."},
        {"/auth/verify-email", Json{{"email", tooLong}, {"code", "123456"}}, 400,
         "E-mail inválido."},
        // A confirmed account is answered 409 once it is looked up.
        {"/auth/verify-email", Json{{"email", known}, {"code", "123456"}}, 409,
         "Este e-mail já foi confirmado. Faça login."},
        {"/auth/verify-email", Json{{"email", known}, {"code", "1234567"}}, 400,
         "Código inválido ou expirado."},
        {"/auth/reset-password",
         Json{{"email", tooLong}, {"code", "123456"}, {"password", "nova1234"}}, 400,
         "E-mail inválido."},
    };
    for (const Case &c : cases) {
        const ApiReply reply = api.post(c.path, c.body);
        EXPECT_EQ(reply.status, c.status) << c.path << ' ' << c.body.dump().substr(0, 60);
        EXPECT_EQ(reply.error(), c.error) << c.path;
    }

    ASSERT_EQ(api.post("/auth/forgot-password", Json{{"email", known}}).status, 200);
    const std::string code = server->lastCode(QStringLiteral("reset"), email).toStdString();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(api.post("/auth/reset-password",
                           Json{{"email", known}, {"code", code + "0"}, {"password", "nova1234"}})
                      .error(),
                  "Código inválido ou expirado.");
    EXPECT_EQ(api.post("/auth/reset-password",
                       Json{{"email", known}, {"code", code}, {"password", "nova1234"}})
                  .status,
              200)
        << "the right code still works after six that could not be one";
}

// Changing the password checks the current one as a login does, so its length is capped too.
TEST_F(AccountLimitTest, APasswordChangeRefusesACurrentPasswordLongerThanLoginTakes) {
    const QString email = uniqueEmail();
    const QString token = signUp(email);
    const auto change = [&](const QString &current) {
        return api.post(
            "/api/account/password",
            Json{{"currentPassword", current.toStdString()}, {"newPassword", "nova1234"}}, token);
    };
    const ApiReply tooLong = change(QString(1025, u'a'));
    EXPECT_EQ(tooLong.status, 400);
    EXPECT_EQ(tooLong.error(), "A senha é longa demais.");
    const ApiReply longest = change(QString(1024, u'a'));
    EXPECT_EQ(longest.status, 403);
    EXPECT_EQ(longest.error(), "Senha atual incorreta.");
    EXPECT_EQ(login(email, QStringLiteral("senha123")).status, 200) << "the password is unchanged";
}

// A password longer than any that registration takes is refused before it is hashed.
TEST_F(AccountLimitTest, ALoginWithAPasswordLongerThanRegistrationTakesIsRefused) {
    const QString email = uniqueEmail();
    signUp(email);
    const ApiReply longest = login(email, QString(1024, u'a'));
    EXPECT_EQ(longest.status, 401) << longest.body.toStdString();
    const ApiReply tooLong = login(email, QString(1025, u'a'));
    EXPECT_EQ(tooLong.status, 400);
    EXPECT_EQ(tooLong.error(), "A senha é longa demais.");
    EXPECT_EQ(login(email, QStringLiteral("senha123")).status, 200);
}

// The server's database, opened beside the running server as a second connection.
class Database {
public:
    explicit Database(const QString &path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Database() { sqlite3_close(m_db); }
    void exec(const std::string &sql) {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }
    qint64 integer(const std::string &sql) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr);
        const qint64 value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return value;
    }
    std::string text(const std::string &sql) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr);
        std::string value;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr)
            value = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return value;
    }

private:
    sqlite3 *m_db = nullptr;
};

TEST_F(AccountLimitTest, ASessionUnusedForNinetyDaysEnds) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 day = 24 * 3600;
    struct Case {
        const char *name;
        qint64 unusedDays;
        int status;
    };
    const Case cases[] = {{"89 days", 89, 200}, {"91 days", 91, 401}};
    for (const Case &c : cases) {
        const QString email = uniqueEmail();
        const QString token = signUp(email);
        const QString other = QString::fromStdString(
            login(email, QStringLiteral("senha123")).json()["token"].get<std::string>());
        Database db(server->databasePath());
        // Made long ago and used last on that day; the other session of the account is fresh.
        db.exec("UPDATE sessions SET created_at = " + std::to_string(now - 200 * day) +
                ", last_used_at = " + std::to_string(now - c.unusedDays * day) +
                " WHERE account_id = (SELECT id FROM accounts WHERE email = '" +
                email.toStdString() + "')");
        db.exec("UPDATE sessions SET last_used_at = " + std::to_string(now) +
                " WHERE rowid = (SELECT max(rowid) FROM sessions)");
        EXPECT_EQ(api.get("/api/data", token).status, c.status) << c.name;
        EXPECT_EQ(api.get("/status", token).status, c.status) << c.name;
        EXPECT_EQ(api.get("/status", other).status, 200) << c.name;
        if (c.status == 200) {
            EXPECT_GE(db.integer("SELECT min(last_used_at) FROM sessions WHERE account_id = "
                                 "(SELECT id FROM accounts WHERE email = '" +
                                 email.toStdString() + "')"),
                      now)
                << "use renews the session";
        }
    }
}

// The work factor applies to new hashes only: a password hashed under another one still signs
// in, and a new password takes the server's own.
TEST(AccountLimits, PasswordsHashedWithAnotherWorkFactorStillSignIn) {
    ServerProcess first({QStringLiteral("--hash-iterations"), QStringLiteral("2000")});
    const QString dbPath = first.databasePath();
    const std::string email = "ana@exemplo.com";
    const auto hashOf = [&] {
        return Database(dbPath).text("SELECT password_hash FROM accounts WHERE email = '" + email +
                                     "'");
    };
    {
        ApiClient api(first.baseUrl());
        ASSERT_EQ(
            api.post("/auth/register", Json{{"email", email}, {"password", "senha123"}}).status,
            200);
        const QString code =
            first.lastCode(QStringLiteral("verification"), QString::fromStdString(email));
        ASSERT_EQ(
            api.post("/auth/verify-email", Json{{"email", email}, {"code", code.toStdString()}})
                .status,
            200);
    }
    first.stop();
    EXPECT_EQ(hashOf().rfind("pbkdf2-sha256$2000$", 0), 0u) << hashOf();

    // The same database under a server with another work factor.
    ServerProcess second({QStringLiteral("--db"), dbPath, QStringLiteral("--hash-iterations"),
                          QStringLiteral("1500")});
    ApiClient api(second.baseUrl());
    const ApiReply in = api.post("/auth/login", Json{{"email", email}, {"password", "senha123"}});
    ASSERT_EQ(in.status, 200) << in.body.toStdString();
    EXPECT_EQ(api.post("/auth/login", Json{{"email", email}, {"password", "errada1"}}).status, 401);
    const QString token = QString::fromStdString(in.json()["token"].get<std::string>());
    ASSERT_EQ(api.post("/api/account/password",
                       Json{{"currentPassword", "senha123"}, {"newPassword", "nova1234"}}, token)
                  .status,
              200);
    EXPECT_EQ(hashOf().rfind("pbkdf2-sha256$1500$", 0), 0u) << hashOf();
    EXPECT_EQ(api.post("/auth/login", Json{{"email", email}, {"password", "nova1234"}}).status,
              200);
}

} // namespace
} // namespace tessaly::test
