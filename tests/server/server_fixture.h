/*
 * Shares one running server process across every test of a suite derived from ServerTest, and
 * gives each test an ApiClient aimed at it, plus helpers that create accounts and build request
 * bodies. SetUpTestSuite must run before any test object is built, because the api member reads
 * server->baseUrl() during construction. signUp registers an account, reads the verification code
 * the server recorded, submits it and returns the session token, so each test can act as a fresh
 * account. teamJson and playerJson fill the optional fields with JSON null.
 */
#pragma once

#include "api_client.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessaly::test {

// One real server per test suite; each test makes its own accounts, so tests stay independent.
class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }

    static inline std::unique_ptr<ServerProcess> server;
    ApiClient api{server->baseUrl()};

    // The counter lives for the whole test binary and is never reset, so successive calls give
    // atleta1@..., atleta2@... and no address repeats within one run.
    static QString uniqueEmail() {
        static int counter = 0;
        return QStringLiteral("atleta%1@exemplo.com").arg(++counter);
    }

    // Registers and confirms an account; returns its session token.
    QString signUp(const QString &email, const QString &password = QStringLiteral("senha123")) {
        const ApiReply reg = api.post("/auth/register", Json{{"email", email.toStdString()},
                                                             {"password", password.toStdString()}});
        // These are EXPECTs, not ASSERTs, so a failed step is recorded but signUp still returns,
        // possibly with an empty token.
        EXPECT_EQ(reg.status, 200) << reg.body.toStdString();
        const QString code =
            server->lastCode(QStringLiteral("verification"), email.trimmed().toLower());
        EXPECT_EQ(code.size(), 6);
        const ApiReply verified =
            api.post("/auth/verify-email",
                     Json{{"email", email.toStdString()}, {"code", code.toStdString()}});
        EXPECT_EQ(verified.status, 200) << verified.body.toStdString();
        // value() falls back to an empty string when the reply carries no token.
        return QString::fromStdString(verified.json().value("token", std::string()));
    }
    QString signUp() { return signUp(uniqueEmail()); }

    ApiReply login(const QString &email, const QString &password) {
        return api.post("/auth/login",
                        Json{{"email", email.toStdString()}, {"password", password.toStdString()}});
    }

    Json data(const QString &token) {
        const ApiReply reply = api.get("/api/data", token);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return reply.json();
    }
};

inline Json teamJson(qint64 id, const std::string &name) {
    return Json{{"id", id}, {"name", name}, {"description", nullptr}};
}

inline Json playerJson(qint64 id, qint64 teamId, const std::string &nickname,
                       std::optional<qint64> jersey = {}) {
    return Json{{"id", id},
                {"teamId", teamId},
                {"nickname", nickname},
                {"jerseyNumber", jersey ? Json(*jersey) : Json(nullptr)},
                {"position", nullptr}};
}

} // namespace tessaly::test
