/*
 * Tests the start-up pieces outside the window. It maps stored theme and locale names to their
 * defaults. It runs checkAppUpdate against a real server process and against a scripted one. It
 * also checks what a check does when its AppContext goes away, and that UpdateCheckProvider runs
 * its check once. A last fixture test drives the save timing with a clock moved by hand and checks
 * that a lasting save failure, and its recovery, are each shown in one toast.
 */
#include "app_fixture.h"
#include "core/update/update_check.h"
#include "presentation/kit/user_feedback.h"
#include "support/scripted_server.h"
#include "support/server_process.h"
#include "support/test_context.h"

#include <QFile>
#include <QNetworkAccessManager>

namespace tessaly::test {
namespace {

TEST(AppStart, ThemePresetAndLocaleComeFromTheStateWithDefaults) {
    QStringList invalid;
    const auto note = [&invalid](const QString &stored) { invalid.append(stored); };
    // No stored preset gives darkBlue, and the note callback is not called.
    EXPECT_EQ(themePresetForState(std::nullopt, note), AppThemePreset::darkBlue);
    EXPECT_EQ(themePresetForState(QStringLiteral("lightWarm"), note), AppThemePreset::lightWarm);
    EXPECT_EQ(themePresetForState(QStringLiteral("darkPurple"), note), AppThemePreset::darkPurple);
    EXPECT_TRUE(invalid.isEmpty());
    EXPECT_EQ(themePresetForState(QStringLiteral("darkGreen"), note), AppThemePreset::darkBlue);
    // Names are matched by case: "LightWarm" is rejected and noted, just like an unknown name.
    EXPECT_EQ(themePresetForState(QStringLiteral("LightWarm"), note), AppThemePreset::darkBlue);
    EXPECT_EQ(invalid, (QStringList{QStringLiteral("darkGreen"), QStringLiteral("LightWarm")}));
    EXPECT_EQ(invalidThemePresetLine(QStringLiteral("darkGreen")),
              QStringLiteral("Preset de tema inválido: darkGreen — usando padrão."));

    // No stored locale gives "pt"; a stored code is returned as it is.
    EXPECT_EQ(localeCodeForState(std::nullopt), QStringLiteral("pt"));
    EXPECT_EQ(localeCodeForState(QStringLiteral("es")), QStringLiteral("es"));
}

TEST(AppStart, TheCheckOffersANewerVersionOnlyFromAServerThatAnswers) {
    QNetworkAccessManager network;
    {
        ServerProcess server;
        // A server with no update folder offers nothing, but the current version is still filled
        // in.
        const auto nothing = runTask(checkAppUpdate(ServerConfig(server.baseUrl()), &network));
        EXPECT_FALSE(nothing.info.has_value());
        EXPECT_EQ(nothing.currentVersion, loadAppVersion());
        network.clearConnectionCache();
    }
    {
        QTemporaryDir release;
        QFile meta(release.filePath(QStringLiteral("version.json")));
        ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
        // notes given as a single string; it comes back below as a one-item list.
        meta.write(R"({"version": "99.0.0", "notes": "Novidade"})");
        meta.close();
        QFile zip(release.filePath(QStringLiteral("p.zip")));
        ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
        zip.write("PK");
        zip.close();
        ServerProcess server({QStringLiteral("--update-dir"), release.path()});
        const auto offered = runTask(checkAppUpdate(ServerConfig(server.baseUrl()), &network));
        ASSERT_TRUE(offered.info.has_value());
        EXPECT_EQ(offered.info->version, QStringLiteral("99.0.0"));
        EXPECT_EQ(offered.info->notes, QStringList{QStringLiteral("Novidade")});
        EXPECT_EQ(offered.currentVersion, loadAppVersion());
        network.clearConnectionCache();
    }
    {
        // A failing health check: the empty result, and the version is never asked for.
        ScriptedServer server;
        // The health check fails with 503 on every try.
        server.on("GET", "/health", ScriptedServer::json(503, "{}"));
        server.on("GET", "/app/version",
                  ScriptedServer::json(200, R"({"linux":{"version":"99.0.0","url":"x"}})"));
        TimeLimits limits;
        // Shortens each health try so the three tries finish quickly.
        limits.healthTry = 500ms;
        const auto empty =
            runTask(checkAppUpdate(ServerConfig(server.baseUrl(), limits), &network));
        EXPECT_FALSE(empty.info.has_value());
        // A failed health check leaves even the current version empty.
        EXPECT_FALSE(empty.currentVersion.has_value());
        // Three health tries, then the check gives up and never asks for the version.
        EXPECT_EQ(server.count("GET", "/health"), 3);
        EXPECT_EQ(server.count("GET", "/app/version"), 0);
        network.clearConnectionCache();
    }
}

// The context goes while the start-up check is under way, as when a test or the application
// ends: with a request in flight to a server that does not answer, and while the health check
// waits to try again. Nothing of the check touches what went with the context (the sanitizers
// watch the memory) and no request follows.
TEST(AppStart, TheCheckEndsWithTheContextItRunsIn) {
    // Each case scripts the server and says when the check has reached the wait it is about.
    struct Case {
        const char *when;
        std::function<void(ScriptedServer &)> script;
        // Whether the check has reached the moment the case is about.
        std::function<bool(ScriptedServer &, int repliesFinished)> reached;
    };
    const std::vector<Case> cases = {
        {"the health check waits for its answer",
         [](ScriptedServer &server) { server.on("GET", "/health", server.hang()); },
         [](ScriptedServer &server, int) { return server.count("GET", "/health") == 1; }},
        {"the health check waits to try again",
         [](ScriptedServer &server) {
             server.on("GET", "/health", ScriptedServer::json(503, "{}"));
         },
         // The back-off starts as the answer is handed over.
         [](ScriptedServer &, int repliesFinished) { return repliesFinished == 1; }},
        {"the version check waits for its answer",
         [](ScriptedServer &server) {
             server.on("GET", "/health", ScriptedServer::json(200, R"({"status":"ok"})"));
             server.on("GET", "/app/version", server.hang());
         },
         [](ScriptedServer &server, int) { return server.count("GET", "/app/version") == 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.when);
        ScriptedServer server;
        c.script(server);
        auto t = std::make_unique<TestContext>(server.baseUrl());
        AppContext &context = *t->context;
        int repliesFinished = 0;
        // Counts replies handed over, which the back-off case needs because a 503 answer leaves no
        // hanging request to count.
        QObject::connect(&context.network(), &QNetworkAccessManager::finished,
                         [&repliesFinished] { ++repliesFinished; });
        UpdateCheckProvider provider(
            [&context] { return checkAppUpdate(context.serverConfig(), &context.network()); });
        provider.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.reached(server, repliesFinished); }, 20000));
        const size_t sent = server.requests().size();
        // Destroys the context, and its network manager, while the check is still waiting.
        t.reset();
        // A try after the back-off would come within 0.9 s.
        EXPECT_FALSE(QTest::qWaitFor([&] { return server.requests().size() > sent; }, 2500));
        // The check never ends with an answer, so the provider still reports loading.
        EXPECT_EQ(provider.status(), UpdateCheckProvider::Status::loading);
    }
}

TEST(AppStart, TheProviderChecksOnceAndReportsAFailure) {
    int calls = 0;
    UpdateCheckProvider provider([&]() -> QCoro::Task<UpdateCheckResult> {
        ++calls;
        // The outer lambda is an ordinary function that counts its calls and returns a task made
        // by an inner coroutine.
        return []() -> QCoro::Task<UpdateCheckResult> {
            co_return UpdateCheckResult{offeredUpdate(), QStringLiteral("1.0.0")};
        }();
    });
    int finished = 0;
    QObject::connect(&provider, &UpdateCheckProvider::finished, [&finished] { ++finished; });
    EXPECT_EQ(provider.status(), UpdateCheckProvider::Status::notStarted);
    provider.start();
    // A second start while the check runs is ignored: there is one call and one finished signal.
    provider.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 20000));
    EXPECT_EQ(provider.status(), UpdateCheckProvider::Status::done);
    ASSERT_TRUE(provider.result().info.has_value());
    EXPECT_EQ(provider.result().currentVersion, QStringLiteral("1.0.0"));
    // A start after the check is done is ignored as well.
    provider.start();
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(finished, 1);

    UpdateCheckProvider failing([&]() -> QCoro::Task<UpdateCheckResult> {
        return []() -> QCoro::Task<UpdateCheckResult> {
            // Thrown inside a coroutine, so the failure surfaces when the task is awaited; the
            // co_return is what makes the lambda a coroutine.
            throw std::runtime_error("falhou");
            co_return UpdateCheckResult{};
        }();
    });
    bool failed = false;
    QObject::connect(&failing, &UpdateCheckProvider::finished, [&failed] { failed = true; });
    failing.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed; }, 20000));
    EXPECT_EQ(failing.status(), UpdateCheckProvider::Status::failed);
    EXPECT_FALSE(failing.result().info.has_value());
}

} // namespace
} // namespace tessaly::test

namespace tessaly::test {
namespace {

// Tells the toast shown in the window, if any.
QString toastText(TessalyApp &root) {
    AppToast *toast = currentAppToast(&root.window());
    // A toast that is already leaving counts as none.
    return toast != nullptr && !toast->isLeaving() ? toast->message() : QString();
}

TEST_F(AppTest, ADiskThatKeepsRefusingTheDataIsToldOnceAndSoIsItsRecovery) {
    qint64 clock = 0;
    AppContext::Options options = offlineOptions(dir.filePath(QStringLiteral("data")),
                                                 dir.filePath(QStringLiteral("settings.ini")));
    // The save timing reads this test-owned clock, so time only passes through advance.
    options.saveTiming.clockMs = [&clock] { return clock; };
    context = std::make_unique<AppContext>(std::move(options));
    AppStateNotifier &notifier = context->state();
    // Moves the clock and tells the notifier, so timing decisions that depend on it are made
    // again.
    const auto advance = [&](qint64 ms) {
        clock += ms;
        notifier.clockAdvanced();
    };
    TessalyApp &root = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.isLoaded(); }, 20000));

    // A file where the data folder belongs: every write is refused by the system.
    QFile blocker(context->dataFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppState next = notifier.state();
    next.localeCode = QStringLiteral("en");
    notifier.publish(next);
    // One second on, so the save of the publish above is attempted and refused.
    advance(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.isSaveFailing(); }, 20000));
    EXPECT_EQ(toastText(root), QString()); // a short failure is not worth a word
    // After 11 s of test time in failure, the bad toast appears.
    advance(10000);
    EXPECT_EQ(toastText(root), TessalyApp::saveFailureText());
    EXPECT_EQ(currentAppToast(&root.window())->kind(), AppToastKind::bad);
    // Hides the toast so the check below would see a second one if it were shown.
    currentAppToast(&root.window())->hideToast();
    settle();
    advance(30000); // still failing: nothing more is shown
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.isSaveFailing(); }, 20000));
    settle();
    EXPECT_EQ(toastText(root), QString());

    // With the blocking file gone, the data folder can be created again.
    ASSERT_TRUE(QFile::remove(context->dataFolder()));
    // A retry may still be running when the folder comes back; the next one is due only
    // once the clock moves on, so keep it moving until a write lands.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            advance(30000);
            return notifier.isStateOnDisk();
        },
        20000));
    // The first write that lands after the failure is announced with a good toast.
    EXPECT_EQ(toastText(root), TessalyApp::saveRecoveredText());
    EXPECT_EQ(currentAppToast(&root.window())->kind(), AppToastKind::good);
    QFile data(notifier.store().filePath());
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_TRUE(data.readAll().contains("\"localeCode\":\"en\""));
}

} // namespace
} // namespace tessaly::test
