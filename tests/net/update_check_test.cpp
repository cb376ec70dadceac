/*
 * Checks version comparison, parsing of update notes and the installed version. It also runs
 * checkForUpdate and checkServerHealth against a scripted server. checkForUpdate reads the entry
 * under this machine's osPlatformKey and returns UpdateInfo only for a newer version that has a
 * url. Ordinary no-update answers stay silent, while unexpected ones go to the FailureReporter.
 */
#include "core/build_config.h"
#include "core/platform/os_platform.h"
#include "core/server/server_data_service.h"
#include "core/update/update_check.h"
#include "net_fixture.h"

#include <QUrlQuery>

namespace tessaly::test {
namespace {

TEST(Version, NewerComparesTheFirstThreeNumbers) {
    // Missing parts count as zero, so "0.3" equals "0.3.0" and "0.4" beats "0.3.9". Parts compare
    // as numbers, so 1.10 beats 1.9.9, and a fourth part is ignored. A remote with a "+7" suffix
    // or "v" prefix is not newer, an empty current loses to "1.0.0", and an empty remote is not
    // newer.
    struct Case {
        const char *remote;
        const char *current;
        bool newer;
    } cases[] = {
        {"0.3.2", "0.3.1", true},    {"0.3.1", "0.3.1", false},  {"0.4", "0.3.9", true},
        {"0.3", "0.3.0", false},     {"1.10.0", "1.9.9", true},  {"0.3.1.5", "0.3.1", false},
        {"0.3.2+7", "0.3.1", false}, {"v1.0.0", "0.9.0", false}, {"0.3.0", "0.3.1", false},
        {"2", "1.99.99", true},      {"1.0.0", "", true},        {"", "0.0.1", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isNewerVersion(QString::fromUtf8(c.remote), QString::fromUtf8(c.current)),
                  c.newer)
            << c.remote << " over " << c.current;
    }
}

TEST(Version, NotesFromAListOrLines) {
    // A string splits on \r\n and \n, each line is trimmed and blank lines drop out. In a list,
    // elements are trimmed, empties drop and numbers become text. Any other JSON kind gives no
    // notes.
    EXPECT_EQ(parseUpdateNotes(Json("Correções\r\n\n  \nNovo relatório  ")),
              (QStringList{QStringLiteral("Correções"), QStringLiteral("Novo relatório")}));
    EXPECT_EQ(parseUpdateNotes(Json::array({" Um ", "Dois", ""})),
              (QStringList{QStringLiteral("Um"), QStringLiteral("Dois")}));
    EXPECT_EQ(parseUpdateNotes(Json::array({3, "x"})),
              (QStringList{QStringLiteral("3"), QStringLiteral("x")}));
    EXPECT_TRUE(parseUpdateNotes(Json(5)).isEmpty());
    EXPECT_TRUE(parseUpdateNotes(Json(nullptr)).isEmpty());
    EXPECT_TRUE(parseUpdateNotes(Json::object({{"a", 1}})).isEmpty());
}

TEST(Version, InstalledVersionIsTheBuildVersion) {
    EXPECT_EQ(loadAppVersion(), QString::fromUtf8(build::kAppVersion));
    EXPECT_FALSE(loadAppVersion().isEmpty());
}

class UpdateCheck : public NetTest {
protected:
    // Runs a check with a default current version of 1.0.0 and this machine's platform key,
    // appending each reported failure to reports.
    std::optional<UpdateInfo> check(const char *current = "1.0.0") {
        const FailureReporter report = [this](const QString &f) { reports.append(f); };
        return runTask(checkForUpdate(config(), &network, QString::fromUtf8(current),
                                      osPlatformKey(), report));
    }
    // Puts the entry under the given platform and a far newer 99.0.0 under "other". A check that
    // read the wrong key would therefore offer an update.
    static std::string answerFor(const std::string &platform, const std::string &entry) {
        return "{\"" + platform + "\": " + entry +
               ", \"other\": {\"version\": \"99.0.0\", \"url\": \"x\"}}";
    }
    QStringList reports;
};

TEST_F(UpdateCheck, OffersANewerVersionOfThisPlatform) {
    const std::string key = osPlatformKey().toStdString();
    server.on("GET", "/app/version",
              ScriptedServer::json(
                  200, answerFor(key, R"({"version":" 1.2.0 ","url":"https://dl.example/t.zip",
                                                           "notes":"Mais rápido\nMenos erros",
                                                           "sha256":" ABCDEF0123 "})")));
    const auto info = check();
    ASSERT_TRUE(info.has_value());
    // The version is trimmed, the notes are split into lines, and sha256 is trimmed and
    // lowercased.
    EXPECT_EQ(info->version, QStringLiteral("1.2.0"));
    EXPECT_EQ(info->url, QStringLiteral("https://dl.example/t.zip"));
    EXPECT_EQ(info->notes,
              (QStringList{QStringLiteral("Mais rápido"), QStringLiteral("Menos erros")}));
    EXPECT_EQ(info->sha256, QStringLiteral("abcdef0123"));
    EXPECT_TRUE(reports.isEmpty());

    const auto sent = server.last("GET", "/app/version");
    const QUrlQuery query(QString::fromStdString(sent.query));
    bool ok = false;
    const qint64 t = query.queryItemValue(QStringLiteral("t")).toLongLong(&ok);
    EXPECT_TRUE(ok);
    // The t parameter is the current time in milliseconds, checked within a minute.
    EXPECT_LE(std::llabs(t - QDateTime::currentMSecsSinceEpoch()), 60000);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("updater")), QStringLiteral("zip"));
    // The check sends no authorization header, so it needs no sign-in.
    EXPECT_FALSE(sent.hasHeader("authorization"));
}

TEST_F(UpdateCheck, NothingToOfferAndFailures) {
    const std::string key = osPlatformKey().toStdString();
    // The first seven answers mean no update and report nothing. Non-JSON text, a version of the
    // wrong type and no answer at all each report exactly one failure.
    struct Case {
        const char *name;
        ScriptedServer::Handler answer;
        bool reported;
    } cases[] = {
        {"same version",
         ScriptedServer::json(200, answerFor(key, R"({"version":"1.0.0","url":"u"})")), false},
        {"older", ScriptedServer::json(200, answerFor(key, R"({"version":"0.9","url":"u"})")),
         false},
        {"no url", ScriptedServer::json(200, answerFor(key, R"({"version":"2.0.0"})")), false},
        {"empty version",
         ScriptedServer::json(200, answerFor(key, R"({"version":"  ","url":"u"})")), false},
        {"platform null", ScriptedServer::json(200, answerFor(key, "null")), false},
        {"only another platform",
         ScriptedServer::json(200, R"({"other":{"version":"9.0.0","url":"u"}})"), false},
        {"not found", ScriptedServer::json(404, R"({"error":"x"})"), false},
        {"not JSON", ScriptedServer::raw(200, "<html/>", "text/html"), true},
        {"version of wrong type",
         ScriptedServer::json(200, answerFor(key, R"({"version":2,"url":"u"})")), true},
        {"no answer", server.hang(), true},
    };
    for (const auto &c : cases) {
        // Clearing per case makes each report count belong to that case alone.
        reports.clear();
        server.on("GET", "/app/version", c.answer);
        EXPECT_FALSE(check().has_value()) << c.name;
        EXPECT_EQ(reports.size(), c.reported ? 1 : 0) << c.name;
    }
}

TEST_F(NetTest, HealthCheckRetriesBeforeGivingUp) {
    // Two 503s then a 200 give true after three requests. A constant 503 gives false after three
    // more, six in total. A 404 gives false after one request, with no retry.
    server.on("GET", "/health",
              {ScriptedServer::json(503, "{}"), ScriptedServer::json(503, "{}"),
               ScriptedServer::json(200, R"({"status":"ok"})")});
    EXPECT_TRUE(runTask(checkServerHealth(config(), &network)));
    EXPECT_EQ(server.count("GET", "/health"), 3);

    server.on("GET", "/health", ScriptedServer::json(503, "{}"));
    EXPECT_FALSE(runTask(checkServerHealth(config(), &network)));
    EXPECT_EQ(server.count("GET", "/health"), 6);

    server.on("GET", "/health", ScriptedServer::json(404, "{}"));
    EXPECT_FALSE(runTask(checkServerHealth(config(), &network)));
    EXPECT_EQ(server.count("GET", "/health"), 7);
}

} // namespace
} // namespace tessaly::test
