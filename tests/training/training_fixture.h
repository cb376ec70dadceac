#pragma once

#include "core/app_context.h"
#include "core/auth/auth_service.h"
#include "core/training/training_store.h"
#include "support/run_task.h"
#include "support/server_process.h"
#include "support/test_context.h"
#include "support/window_helpers.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace tessaly::test {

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
    static void SetUpTestSuite() { server = std::make_unique<ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }

    TrainingLive() : ctx(server->baseUrl()) {}

    AppContext &app() { return *ctx.context; }
    TrainingStore &store() { return app().training(); }

    QString signUp() {
        static int counter = 0;
        const QString email = QStringLiteral("treino%1@exemplo.com").arg(++counter);
        EXPECT_TRUE(registerConfirmed(app().auth(), *server, email).success);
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
    TestContext ctx;
};

} // namespace tessaly::test
