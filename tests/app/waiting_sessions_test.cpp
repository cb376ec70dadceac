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

#include <unistd.h>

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

// Three sessions saved while the server is down; the next run, with the server up, over a data
// folder made read-only once it is loaded: the training view's pass sends all three, the window
// loses the focus and gets it back (which writes the state and the draft at once, and sends again),
// and the synchronisations of the signed-in account change nothing. A quit signal's log names
// only the outcome the training file did not take: the data file and the draft hold what the run
// holds, byte for byte. Root writes in any folder: the case needs an ordinary user.
TEST_F(WaitingSessionsProcess, AReadOnlyFolderPutsOnlyTheSendOutcomeAtStakeAfterAPass) {
    ASSERT_TRUE(
        QFile::setPermissions(home->folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool writes = ::access(QFile::encodeName(home->folder).constData(), W_OK) == 0;
    const QFileDevice::Permissions writable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(home->folder, writable));
    if (writes) GTEST_SKIP() << "this user writes in a folder whatever its permissions (root)";
    // A team selected, as the home screen leaves it: the run itself changes nothing.
    AppState seed = home->onDisk();
    seed.selectedTeamId = seed.teams.value(0).id;
    home->seed(seed);
    {
        std::unique_ptr<Driven> app = start();
        int waiting = 0;
        for (const QByteArray id : {"94", "95", "96"})
            ASSERT_EQ(app->ask("train " + id, "train"), QByteArray::number(++waiting))
                << app->errors().toStdString();
        quit(*app);
    }
    const QString draftPath =
        QDir(home->folder).filePath(QLatin1String(TrainingStore::kDraftFileName));
    const auto bytesOf = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray data = home->dataBytes();
    const QByteArray draft = bytesOf(draftPath);
    ASSERT_FALSE(draft.isEmpty());

    server.restart();
    const QMap<QString, QString> env{{QStringLiteral("APP_RUN_CHILD_SIGNED_IN"), kEmail},
                                     {QStringLiteral("APP_RUN_CHILD_SERVER"), server.baseUrl()},
                                     {QStringLiteral("APP_RUN_CHILD_TOKEN"), token}};
    Driven app(home->launchProgram(QStringLiteral(TESSALY_CHILD_app_run_child), env));
    ASSERT_TRUE(app.waitFor("ready")) << app.errors().toStdString();
    ASSERT_EQ(app.ask("wait Treinos", "wait Treinos"), QByteArray("shown"));
    ASSERT_TRUE(
        QFile::setPermissions(home->folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(app.ask("click Treinos", "click Treinos"), QByteArray("done"));
    EXPECT_EQ(app.ask("focus", "focus"), QByteArray("0")) << app.errors().toStdString();

    sendSignal(app.process(), SIGTERM);
    const bool quitEnded = ended(app.process());
    ASSERT_TRUE(QFile::setPermissions(home->folder, writable));
    ASSERT_TRUE(quitEnded) << app.errors().toStdString();
    EXPECT_EQ(app.process().exitCode(), 0) << app.errors().toStdString();
    QStringList logged;
    for (const QString &line : QString::fromUtf8(app.errors()).split(u'\n'))
        if (line.startsWith(QStringLiteral("ERRO ao encerrar: "))) logged << line;
    const QString outcome = QStringLiteral("ERRO ao encerrar: o arquivo de treinos (") + path +
                            QStringLiteral(") não foi salvo no disco; as sessões de treino que o "
                                           "servidor já recebeu serão enviadas de novo, com os "
                                           "mesmos valores, na próxima vez que o Tessaly abrir");
    EXPECT_EQ(logged.join(u'\n').toStdString(), outcome.toStdString())
        << app.errors().toStdString();
    EXPECT_EQ(home->dataBytes(), data);
    EXPECT_EQ(bytesOf(draftPath), draft);
}

} // namespace
} // namespace tessaly::test
