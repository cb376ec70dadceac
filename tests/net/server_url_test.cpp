/*
 * Checks serverUrlFor, which upgrades a configured http URL to https unless its host is loopback,
 * and ServerConfig, which takes its base URL from the build setting and joins endpoint paths onto
 * it. The rewrite cases run through a table of configured and expected strings.
 */
#include "core/build_config.h"
#include "core/net/server_config.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// One row of the table: the URL as configured and the URL serverUrlFor must return.
struct UrlCase {
    const char *configured;
    const char *expected;
};

// Plain http stays only for the loopback interface; private networks are networks too.
TEST(ServerUrl, KeepsHttpOnlyForLoopbackHosts) {
    // Any 127.x address, localhost in any letter case, a subdomain of localhost and [::1] all keep
    // http. Private ranges and .local names are upgraded. https is left alone even for loopback,
    // and unparsable or empty text comes back unchanged.
    const UrlCase cases[] = {
        {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
        {"http://127.4.5.6", "http://127.4.5.6"},
        {"http://localhost:3000", "http://localhost:3000"},
        {"http://LocalHost:3000", "http://LocalHost:3000"},
        {"http://api.localhost", "http://api.localhost"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"http://192.168.0.5:8787", "https://192.168.0.5:8787"},
        {"http://10.1.2.3", "https://10.1.2.3"},
        {"http://172.20.1.1", "https://172.20.1.1"},
        {"http://172.32.0.1", "https://172.32.0.1"},
        {"http://192.169.0.1", "https://192.169.0.1"},
        {"http://scout.local", "https://scout.local"},
        {"http://api.tessaly.app", "https://api.tessaly.app"},
        {"http://example.com:8080", "https://example.com:8080"},
        {"https://api.tessaly.app:8443", "https://api.tessaly.app:8443"},
        {"https://127.0.0.1:9", "https://127.0.0.1:9"},
        {"not a url", "not a url"},
        {"", ""},
    };
    for (const auto &c : cases) {
        // Streaming the configured text names the failing row.
        EXPECT_EQ(serverUrlFor(QString::fromUtf8(c.configured)), QString::fromUtf8(c.expected))
            << c.configured;
    }
}

TEST(ServerUrl, LocalHostNeedsFourNumbersInRangeStartingWith127) {
    // A loopback address needs exactly four parts, each 0 to 255, with 127 first. A name that only
    // begins with localhost is not local.
    EXPECT_TRUE(detail::isLocalHost(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(detail::isLocalHost(QStringLiteral("127.255.255.255")));
    EXPECT_FALSE(detail::isLocalHost(QStringLiteral("127.0.0.256")));
    EXPECT_FALSE(detail::isLocalHost(QStringLiteral("127.0.x.1")));
    EXPECT_FALSE(detail::isLocalHost(QStringLiteral("127.0.1")));
    EXPECT_FALSE(detail::isLocalHost(QStringLiteral("127.0.0.1.5")));
    EXPECT_FALSE(detail::isLocalHost(QStringLiteral("127.0.0.-1")));
    EXPECT_FALSE(detail::isLocalHost(QStringLiteral("128.0.0.1")));
    EXPECT_FALSE(detail::isLocalHost(QStringLiteral("localhost.evil.com")));
}

TEST(ServerUrl, ConfigDefaultsToTheBuildSettingAndJoinsPaths) {
    // fromBuild passes the build constant through the same rewrite, and serverUrl() returns that
    // same value.
    EXPECT_EQ(ServerConfig::fromBuild().baseUrl(),
              serverUrlFor(QString::fromUtf8(build::kServerUrl)));
    EXPECT_EQ(serverUrl(), ServerConfig::fromBuild().baseUrl());
    const ServerConfig remote(QStringLiteral("http://data.example.org:81"));
    // The upgrade keeps the port. A query written into the path argument ends up as the URL's
    // query instead of being escaped into the path.
    EXPECT_EQ(remote.endpoint(QStringLiteral("/api/data")).toString(),
              QStringLiteral("https://data.example.org:81/api/data"));
    EXPECT_EQ(remote.endpoint(QStringLiteral("/app/version?t=5&updater=zip")).query(),
              QStringLiteral("t=5&updater=zip"));
}

} // namespace
} // namespace tessaly
