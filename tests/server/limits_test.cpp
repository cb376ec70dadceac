#include "server_fixture.h"

#include "core/auth/auth_service.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QNetworkAccessManager>

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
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
std::vector<int> burst(quint16 port, const std::string &path, const std::vector<Json> &bodies) {
    std::vector<int> statuses(bodies.size(), 0);
    std::latch ready(std::ptrdiff_t(bodies.size()));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(60, 0);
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
// are refused at once, and afterwards even the right password or code waits.
TEST(AccountLimits, ParallelAttemptsAreCountedBeforeTheHash) {
    struct Case {
        const char *name;
        QStringList limits;
        const char *path;
        std::function<Json(int)> attempt;
        int checkStatus; // the answer of an attempt that reached the check
        int checked;     // attempts allowed in the burst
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
    // Each server has one registration behind it, which is one of the address's tries.
    const Case cases[] = {
        {"per account",
         {QStringLiteral("--login-failures-per-account"), QStringLiteral("3")},
         "/auth/login",
         wrongLogin,
         401,
         3},
        {"per address",
         {QStringLiteral("--password-tries-per-address"), QStringLiteral("5")},
         "/auth/login",
         unknownLogin,
         401,
         4},
        {"reset per address",
         {QStringLiteral("--password-tries-per-address"), QStringLiteral("5")},
         "/auth/reset-password",
         unknownReset,
         400,
         4},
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
        EXPECT_EQ(login.status, 429) << c.name << ": even the right password waits";
        EXPECT_FALSE(login.error().empty()) << c.name;
        if (c.limits.contains(QStringLiteral("--password-tries-per-address"))) {
            const ApiReply reset =
                api.post("/auth/reset-password",
                         Json{{"email", email}, {"code", resetCode}, {"password", "nova1234"}});
            EXPECT_EQ(reset.status, 429) << c.name << ": even the right code waits";
            EXPECT_NE(reset.error().find("Muitas tentativas"), std::string::npos) << reset.error();
        }
    }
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

} // namespace
} // namespace tessaly::test
