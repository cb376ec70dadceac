/*
 * Starts a separate server process for each test, with or without an update folder, and checks the
 * update endpoints, start-up and shut-down, and a socket option on the listening socket. Update
 * offers come from /app/version and must describe the packaged zip by version, notes, size and
 * SHA-256, each matching the files the test wrote into a temporary folder.
 */
#include "server_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

namespace tessaly::test {
namespace {

// Without --update-dir the version answer is still a JSON object, but it has no platform entry and
// the package path gets 404.
TEST(AppEndpointsTest, WithoutAnUpdateFolderNothingIsOffered) {
    ServerProcess server;
    ApiClient api(server.baseUrl());
    const ApiReply health = api.get(QStringLiteral("/health"));
    EXPECT_EQ(health.status, 200);
    const ApiReply version = api.get(QStringLiteral("/app/version?t=1700000000000&updater=zip"));
    ASSERT_EQ(version.status, 200);
    EXPECT_TRUE(version.json().is_object());
    EXPECT_FALSE(version.json().contains("windows"));
    EXPECT_EQ(api.get(QStringLiteral("/app/update/package.zip")).status, 404);
}

// The folder holds one zip and a version.json. The server is expected to offer that zip to both
// windows and linux, with the version and notes from version.json.
TEST(AppEndpointsTest, UpdateFolderIsOfferedWithSizeDigestAndItsOwnDownload) {
    QTemporaryDir dir;
    QByteArray package("PK\x03\x04 pacote de teste ");
    // 20000 more bytes of varying values, so the size and digest depend on the whole file.
    for (int i = 0; i < 20000; ++i) package += char(i * 7);
    {
        QFile zip(dir.filePath(QStringLiteral("Tessaly-1.2.0.zip")));
        ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
        zip.write(package);
        QFile meta(dir.filePath(QStringLiteral("version.json")));
        ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
        meta.write(R"({"version": "1.2.0", "notes": ["Relatórios mais rápidos", "Correções"]})");
    }
    ServerProcess server({QStringLiteral("--update-dir"), dir.path()});
    ApiClient api(server.baseUrl());

    const Json answer = api.get(QStringLiteral("/app/version?t=1&updater=zip")).json();
    // The expected digest is the hex SHA-256 of exactly the bytes written to the zip.
    const std::string digest =
        QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex().toStdString();
    for (const char *platform : {"windows", "linux"}) {
        const Json entry = answer.value(platform, Json());
        ASSERT_TRUE(entry.is_object()) << platform;
        EXPECT_EQ(entry["version"], "1.2.0");
        EXPECT_EQ(entry["sha256"], digest);
        EXPECT_EQ(entry["size"], package.size());
        EXPECT_EQ(entry["notes"], Json::array({"Relatórios mais rápidos", "Correções"}));
        ASSERT_TRUE(entry["url"].is_string());
    }
    // The client adds "v" to an address without a query.
    const QString url = QString::fromStdString(answer["windows"]["url"].get<std::string>());
    // The offered URL must point at this server. Its path, with the query the client would add,
    // must download the same bytes.
    ASSERT_TRUE(url.startsWith(server.baseUrl())) << url.toStdString();
    const ApiReply download =
        api.get(url.mid(server.baseUrl().size()) + QStringLiteral("?v=1.2.0"));
    ASSERT_EQ(download.status, 200);
    EXPECT_EQ(download.body, package);
}

// The first log output names the local address the server listens on, and after stop the process
// is no longer running.
TEST(AppEndpointsTest, StartsOnAFreePortAndStopsOnTerminate) {
    ServerProcess server;
    EXPECT_GT(server.port(), 0);
    EXPECT_TRUE(server.isRunning());
    EXPECT_TRUE(server.log().startsWith(QStringLiteral("listening on http://127.0.0.1:")));
    server.stop();
    EXPECT_FALSE(server.isRunning());
}

// The library writes an answer's headers and its body apart: without no-delay, every answer on a
// connection the client keeps open waits for the client's delayed acknowledgement. Read on the
// server's listening socket, taken from its process (what it sets there, Linux gives every
// connection accepted there).
TEST(AppEndpointsTest, ItsSocketsSendAnswersWithoutDelay) {
    ServerProcess server;
    // Through syscall(): this glibc's <sys/pidfd.h> declares its wrappers without C linkage.
    const int pidfd = int(syscall(SYS_pidfd_open, pid_t(server.processId()), 0));
    if (pidfd < 0) GTEST_SKIP() << "pidfd_open: " << std::strerror(errno);
    std::optional<int> noDelay;
    std::optional<int> refused;
    // Each entry of /proc/<pid>/fd is one of the server's open descriptors, named by its number.
    for (const auto &entry : std::filesystem::directory_iterator(
             "/proc/" + std::to_string(server.processId()) + "/fd")) {
        const int fd =
            int(syscall(SYS_pidfd_getfd, pidfd, std::stoi(entry.path().filename().string()), 0));
        if (fd < 0) {
            // EPERM or ENOSYS means copying is not allowed or not supported here. The error is
            // remembered so the test can skip instead of failing.
            if (errno == EPERM || errno == ENOSYS) refused = errno;
            continue;
        }
        sockaddr_in address{};
        socklen_t size = sizeof address;
        int listening = 0;
        socklen_t flagSize = sizeof listening;
        // Only an IPv4 socket bound to the server's port that is accepting connections counts as
        // the listening socket.
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == server.port() &&
            getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagSize) == 0 && listening) {
            int on = 0;
            flagSize = sizeof on;
            if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &flagSize) == 0) noDelay = on;
        }
        ::close(fd);
    }
    ::close(pidfd);
    // Skip only when no listening socket was read and some copy was refused. If nothing was
    // refused, not finding the socket is a failure.
    if (!noDelay && refused) GTEST_SKIP() << "pidfd_getfd: " << std::strerror(*refused);
    ASSERT_TRUE(noDelay.has_value()) << "no listening socket found in the server";
    EXPECT_NE(*noDelay, 0);
}

} // namespace
} // namespace tessaly::test
