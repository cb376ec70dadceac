#pragma once

#include "core/auth/auth_service.h"
#include "core/net/server_config.h"
#include "core/platform/memory_credential_store.h"
#include "core/platform/settings_preferences.h"
#include "support/run_task.h"
#include "support/scripted_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tessaly::test {

using namespace std::chrono_literals;

// Short enough that a time-out shows in seconds rather than in fifteen, long enough that a
// small answer from the local server still arrives on a loaded two-core machine under the
// sanitizers, where a test runs ten times slower than on an idle one.
inline constexpr std::chrono::milliseconds kShortTry = 2s;

inline TimeLimits shortLimits() {
    TimeLimits l;
    l.loginTry = kShortTry;
    l.account = kShortTry;
    l.dataTry = kShortTry;
    l.dataTotal = 2 * kShortTry;
    l.write = kShortTry;
    l.status = kShortTry;
    l.healthTry = kShortTry;
    l.version = kShortTry;
    return l;
}

// A scripted server, one shared network client, and an AuthService over an in-memory
// credential store and a real settings file in a temporary folder.
class NetTest : public ::testing::Test {
protected:
    NetTest() { resetAuth(); }

    ServerConfig config() const { return ServerConfig(server.baseUrl(), shortLimits()); }
    // For tests about what an answer holds rather than how long it takes: the short limits
    // can run out on a loaded machine before a large answer has even been read.
    ServerConfig patientConfig() const {
        TimeLimits patient = shortLimits();
        patient.dataTry = 30s;
        patient.dataTotal = 60s;
        return ServerConfig(server.baseUrl(), patient);
    }
    QString prefsPath() const { return dir.filePath(QStringLiteral("prefs.ini")); }

    // A new AuthService, as after a restart of the process (same stores, empty memory).
    void resetAuth() {
        auth.reset();
        prefs = std::make_unique<SettingsPreferences>(prefsPath());
        auth = std::make_unique<AuthService>(config(), &network, &credentials, prefs.get());
    }

    void signIn(const QString &token = QStringLiteral("tok-1")) {
        runTask(auth->saveToken(token, QStringLiteral("coach@example.com"), true));
    }

    // Key order kept, so tests see the order the client wrote.
    static Json bodyOf(const ScriptedServer::Recorded &r) {
        return Json::parse(r.body, nullptr, false);
    }

    ScriptedServer server;
    QNetworkAccessManager network;
    QTemporaryDir dir;
    MemoryCredentialStore credentials;
    std::unique_ptr<SettingsPreferences> prefs;
    std::unique_ptr<AuthService> auth;
};

} // namespace tessaly::test
