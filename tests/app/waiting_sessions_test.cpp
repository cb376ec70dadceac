// Training sessions saved by the real run of `main` in a process of its own, against a real
// tessaly-server that is down at first.
#include "app/app_processes.h"

#include "core/auth/auth_service.h"
#include "core/training/training_store.h"
#include "support/run_task.h"
#include "support/scripted_server.h"
#include "support/server_process.h"
#include "support/test_context.h"
#include "support/window_helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace tessaly::test {
namespace {

// A coach's account on a real server that is down at first, and the real run of `main` over a
// data folder of a signed-in coach, on its training view, which sends what waits as it opens.
class WaitingSessionsProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registerConfirmed(account.context->auth(), server, kEmail).success);
        token = runTask(account.context->auth().getToken()).value_or(QString());
        server.stop();
        AppState seed = oneTeam();
        seed.loggedIn = true;
        seed.accountEmail = kEmail;
        home = std::make_unique<Home>(seed);
        path = QDir(home->folder).filePath(QLatin1String(TrainingStore::kFileName));
    }

    // Against `serverUrl` when one is given.
    std::unique_ptr<Driven> start(const QString &serverUrl = QString()) {
        const QMap<QString, QString> env{{QStringLiteral("APP_RUN_CHILD_SIGNED_IN"), kEmail},
                                         {QStringLiteral("APP_RUN_CHILD_SERVER"),
                                          serverUrl.isEmpty() ? server.baseUrl() : serverUrl},
                                         {QStringLiteral("APP_RUN_CHILD_TOKEN"), token}};
        auto app = std::make_unique<Driven>(
            home->launchProgram(QStringLiteral(TESSALY_CHILD_app_run_child), env));
        EXPECT_TRUE(app->waitFor("ready")) << app->errors().toStdString();
        EXPECT_EQ(app->ask("wait Treinos", "wait Treinos"), QByteArray("shown"));
        EXPECT_EQ(app->ask("click Treinos", "click Treinos"), QByteArray("done"));
        return app;
    }
    // A quit signal ends the run with 0.
    static void quit(Driven &app) {
        sendSignal(app.process(), SIGTERM);
        ASSERT_TRUE(ended(app.process())) << app.errors().toStdString();
        EXPECT_EQ(app.process().exitCode(), 0) << app.errors().toStdString();
    }
    Json fileNow() const {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }

    const QString kEmail = QStringLiteral("treinador@exemplo.com");
    ServerProcess server;
    TestContext account{server.baseUrl()};
    QString token;
    std::unique_ptr<Home> home;
    QString path;
};

// A session saved while the server is down, then an older copy of the training file put back
// with its times (a restored backup), then the window losing the focus and getting it back,
// which starts a sending pass: the file holds the session whole. A quit signal ends the run with
// 0, and the next start, with the server up, sends the session with its values.
TEST_F(WaitingSessionsProcess, ASessionSavedOfflineOutlivesAnOlderCopyAndIsSentAtTheNextStart) {
    const QString older = home->dir.filePath(QStringLiteral("antes.json"));
    {
        QFile before(path);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write(R"({"sessions":[]})");
    }
    const auto copyKeepingTimes = [](const QString &from, const QString &to) {
        return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), from, to}) == 0;
    };
    ASSERT_TRUE(copyKeepingTimes(path, older));

    {
        std::unique_ptr<Driven> app = start();
        ASSERT_EQ(app->ask("train 81", "train"), QByteArray("1")) << app->errors().toStdString();
        ASSERT_TRUE(copyKeepingTimes(older, path));
        ASSERT_EQ(app->ask("focus", "focus"), QByteArray("1")) << app->errors().toStdString();
        const Json file = fileNow();
        ASSERT_EQ(file.value("sessions", Json::array()).size(), 1u) << file.dump();
        const Json &entry = file["sessions"][0];
        EXPECT_EQ(entry["pending"], true);
        EXPECT_EQ(entry["session"]["id"], 81);
        ASSERT_EQ(entry["measures"].size(), 1u);
        EXPECT_EQ(entry["measures"][0]["id"], 810);
        EXPECT_EQ(entry["measures"][0]["value"], 50);
        quit(*app);
    }

    server.restart();
    {
        std::unique_ptr<Driven> app = start();
        EXPECT_EQ(app->ask("focus", "focus"), QByteArray("0")) << app->errors().toStdString();
        quit(*app);
    }
    const TrainingFetchResult sent = runTask(account.context->training().api().fetch(1));
    ASSERT_EQ(sent.sessions.size(), 1);
    EXPECT_EQ(sent.sessions[0].id, 81);
    ASSERT_EQ(sent.measures.size(), 1);
    EXPECT_EQ(sent.measures[0].id, 810);
    EXPECT_EQ(sent.measures[0].playerId, 1);
    EXPECT_EQ(sent.measures[0].value, 50);
}

// A session saved while the server is down, the run quit; the next run opens its training view
// (its pass finds the server down: it has read the file), then a copy holding that session with
// other values is renamed into place, the server comes back and the window loses the focus and
// gets it back: the server and the file hold the values the coach saved, never the copy's.
TEST_F(WaitingSessionsProcess, ACopyWithOtherValuesNeverReachesTheServerAfterARunReadTheSession) {
    {
        std::unique_ptr<Driven> app = start();
        ASSERT_EQ(app->ask("train 82", "train"), QByteArray("1")) << app->errors().toStdString();
        quit(*app);
    }
    Json copy = fileNow();
    ASSERT_EQ(copy.value("sessions", Json::array()).size(), 1u) << copy.dump();
    copy["sessions"][0]["measures"][0]["value"] = 99;
    {
        std::unique_ptr<Driven> app = start();
        ASSERT_EQ(app->ask("focus", "focus"), QByteArray("1")) << app->errors().toStdString();
        const QString aside = path + QStringLiteral(".copia");
        {
            QFile f(aside);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromStdString(copy.dump()));
        }
        LocalStore::renameReplacing(aside, path);
        server.restart();
        ASSERT_EQ(app->ask("focus", "focus"), QByteArray("0")) << app->errors().toStdString();
        quit(*app);
    }
    const Json file = fileNow();
    ASSERT_EQ(file.value("sessions", Json::array()).size(), 1u) << file.dump();
    EXPECT_EQ(file["sessions"][0]["pending"], false);
    EXPECT_EQ(file["sessions"][0]["measures"][0]["value"], 50);
    const TrainingFetchResult sent = runTask(account.context->training().api().fetch(1));
    ASSERT_EQ(sent.measures.size(), 1);
    EXPECT_EQ(sent.measures[0].id, 820);
    EXPECT_EQ(sent.measures[0].value, 50);
}

// Three sessions saved while the server is down; at the next start the pass sends the first, then
// marks the next two (a stretch) before the request for the second, which the server holds: a quit
// signal then leaves the third as it was saved, without a mark, and the second, whose request
// went, marked.
TEST_F(WaitingSessionsProcess, AQuitSignalMidStretchLeavesTheSessionNeverTriedAsItWasSaved) {
    {
        std::unique_ptr<Driven> app = start();
        int waiting = 0;
        for (const QByteArray id : {"91", "92", "93"})
            ASSERT_EQ(app->ask("train " + id, "train"), QByteArray::number(++waiting))
                << app->errors().toStdString();
        quit(*app);
    }
    std::map<qint64, Json> saved;
    for (const Json &entry : fileNow().value("sessions", Json::array()))
        saved[entry["session"]["id"].get<qint64>()] = entry;
    ASSERT_EQ(saved.size(), 3u);

    ScriptedServer holding;
    holding.on("POST", "/api/training/sessions", {ScriptedServer::json(200, "{}"), holding.hang()});
    {
        std::unique_ptr<Driven> app = start(holding.baseUrl());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return holding.count("POST", "/api/training/sessions") == 2; }, kStartMs))
            << app->errors().toStdString();
        quit(*app);
    }
    std::map<qint64, Json> expected = saved;
    expected[91]["pending"] = false;
    expected[91]["sendStarted"] = true;
    expected[92]["sendStarted"] = true;
    std::map<qint64, Json> found;
    for (const Json &entry : fileNow().value("sessions", Json::array()))
        found[entry["session"]["id"].get<qint64>()] = entry;
    EXPECT_EQ(found, expected);
}

} // namespace
} // namespace tessaly::test
