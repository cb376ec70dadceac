#pragma once

#include "core/app_context.h"
#include "core/auth/auth_service.h"
#include "core/training/training_store.h"
#include "support/run_task.h"
#include "support/server_process.h"
#include "support/test_context.h"
#include "support/window_helpers.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace tessaly::test {

// How long, in milliseconds, a test waits for what `requests` training requests of the
// application bring about: the application gives each its whole limit, and that again after the
// pause when the server refused the token, and the work around them one limit more. A test's
// wait that ends before the application gives up would fail a run that is only slow.
inline int trainingWait(int requests) {
    const std::chrono::milliseconds each = 2 * TrainingApi::kTimeLimit + TrainingApi::kRetryDelay;
    return int((requests * each + TrainingApi::kTimeLimit).count());
}

inline TrainingSession trainingSession(qint64 id, qint64 teamId, QDate date = QDate(2024, 3, 10),
                                       const QString &kind = QStringLiteral("fisico")) {
    return TrainingSession{id, teamId, date, kind, std::nullopt, std::nullopt};
}

inline TrainingMeasure trainingMeasure(qint64 id, qint64 sessionId, qint64 playerId, double value,
                                       const QString &exercise = QStringLiteral("fis_peso")) {
    return TrainingMeasure{id,    sessionId,    playerId,  exercise,
                           value, std::nullopt, QString(), std::nullopt};
}

// An application context over a temporary folder and a real tessaly-server shared by the
// suite; each test signs up its own account.
class TrainingLive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            server = std::make_unique<ServerProcess>();
        } catch (const std::exception &e) {
            serverFailure = e.what();
        }
    }
    static void TearDownTestSuite() { server.reset(); }

    TrainingLive() : ctx(server ? server->baseUrl() : QString()) {}
    // Fixtures built on this one call it first and stop when it fails.
    void SetUp() override { ASSERT_TRUE(server) << serverFailure; }

    AppContext &app() { return *ctx.context; }
    TrainingStore &store() { return app().training(); }

    // Each step says what failed, after how long and why: a test that goes on without its
    // account fails far from the cause.
    QString signUp() {
        static int counter = 0;
        const QString email = QStringLiteral("treino%1@exemplo.com").arg(++counter);
        QElapsedTimer took;
        took.start();
        const auto failure = [&](const char *step, const AuthResult &r) {
            return std::string(step) + " of " + email.toStdString() + " failed after " +
                   std::to_string(took.elapsed()) +
                   " ms: " + r.error.value_or(QStringLiteral("(no message)")).toStdString();
        };
        const AuthResult registered =
            runTask(app().auth().registerAccount(email, QStringLiteral("senha123")));
        if (!registered.success) {
            ADD_FAILURE() << failure("the sign-up", registered);
        } else if (const QString code = server->lastCode(QStringLiteral("verification"), email);
                   code.isEmpty()) {
            ADD_FAILURE() << "the server printed no code for " << email.toStdString()
                          << "; its output:\n"
                          << server->log().toStdString();
        } else if (const AuthResult confirmed = runTask(app().auth().verifyEmail(email, code));
                   !confirmed.success) {
            ADD_FAILURE() << failure("the confirmation", confirmed);
        }
        // Signed in as the application does it: the state names the account too.
        app().state().onLoggedIn(email);
        return email;
    }

    Json fileJson() {
        QFile f(store().fileStore().filePath());
        if (!f.open(QIODevice::ReadOnly)) return nullptr;
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }
    void writeFile(const QByteArray &bytes) { store().fileStore().writeBlocking(bytes); }

    static inline std::unique_ptr<ServerProcess> server;
    static inline std::string serverFailure;
    TestContext ctx;
};

} // namespace tessaly::test
