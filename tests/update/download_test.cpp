/*
 * Tests the updater's download step against a scripted HTTP server that can give answers a real
 * server does not: a body that stalls, an answer that never comes, a body cut short, a chunked
 * body with no length, an oversized package and redirects. ScriptedDownload builds an UpdateInfo
 * pointing at a path on that server, carrying the hash of the bytes it will serve, then calls
 * `install` and checks the returned message, the progress reports, the launcher's events and what
 * was left on disk. Stalling handlers block on a shared Gate, and the fixture's destructor opens
 * it.
 */
#include "support/scripted_server.h"
#include "update_fixture.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>

namespace tessaly::test {
namespace {

// Holds a server thread until the test ends.
struct Gate {
    // The mutex guards `open`, so a release that comes before the wait is still seen by the
    // waiter's predicate.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        // The predicate form ignores spurious wakeups and returns at once if already open; the 30
        // s bound keeps a handler from blocking forever if nothing releases it.
        opened.wait_for(lock, std::chrono::seconds(30), [this] { return open; });
    }
};

// The package answered by a scripted server, for answers a real server does not give.
class ScriptedDownload : public UpdateTest {
protected:
    // The destructor body runs before any member is destroyed, so a stalled handler is let go
    // before `server` is torn down and waits for its threads.
    ~ScriptedDownload() override { gate->release(); }

    UpdateInfo infoFor(const std::string &path, const QByteArray &zip = {}) const {
        UpdateInfo info;
        info.version = QStringLiteral("9.0.0");
        info.url = server.baseUrl() + QString::fromStdString(path);
        // Tests that serve bytes other than `package` pass them in, so the announced hash matches
        // the body actually served.
        info.sha256 = sha256Hex(zip.isEmpty() ? package : zip);
        return info;
    }

    // Announces `announced` bytes, sends the first `sent` of them, then either stalls until
    // the test ends or drops the connection.
    ScriptedServer::Handler partial(std::size_t announced, std::size_t sent, bool stall) {
        // Each handler holds its own `shared_ptr` to the Gate, which keeps the Gate alive for as
        // long as the server may still call the handler.
        return [announced, sent, stall, gate = gate](const httplib::Request &,
                                                     httplib::Response &res) {
            res.status = 200;
            // The announced size becomes the Content-Length. On the first call (offset 0) the
            // handler writes `sent` bytes. The next call then waits on the gate if `stall` is set
            // and returns false, which aborts the connection. For example, partial(1000, 100,
            // true) reports progress 100/1000 = 0.1 and then goes silent.
            res.set_content_provider(
                announced, "application/zip",
                [sent, stall, gate](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                    if (offset == 0) {
                        const std::string head(sent, 'P');
                        return sink.write(head.data(), head.size());
                    }
                    if (stall) gate->wait();
                    return false;
                });
        };
    }

    // Both time limits are one second, so each failure message below reports 1s and the tests end
    // quickly.
    static UpdateLimits shortLimits() { return UpdateLimits{1s, 1s}; }

    const QByteArray package =
        makeZip({{QStringLiteral("tessaly"), fakeExecutable("new"), 0100755}});
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    ScriptedServer server;
};

TEST_F(ScriptedDownload, ABodyThatStopsComingFailsAfterTheSilenceLimit) {
    server.on("GET", "/pacote.zip", partial(1000, 100, /*stall=*/true));
    const auto message = install(infoFor("/pacote.zip"), shortLimits());
    EXPECT_EQ(message, QStringLiteral("Erro: Download travado (sem dados por 1s)"));
    // The first 100 of the 1000 announced bytes arrive, giving a single report of 0.1 before the
    // silence.
    EXPECT_EQ(progress, QList<double>{0.1});
    EXPECT_TRUE(launcher.events.isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ScriptedDownload, AnAnswerThatNeverComesFailsAfterTheAnswerLimit) {
    // No status line or headers ever arrive, so this fails on the answer limit and no progress is
    // reported.
    server.on("GET", "/pacote.zip", server.hang());
    const auto message = install(infoFor("/pacote.zip"), shortLimits());
    EXPECT_EQ(message, QStringLiteral("Erro: Servidor não respondeu ao download em 1s"));
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ScriptedDownload, ABodyShorterThanAnnouncedIsIncomplete) {
    // The connection closes after 900 of the 1000 announced bytes, and the message names both
    // counts.
    server.on("GET", "/pacote.zip", partial(1000, 900, /*stall=*/false));
    const auto message = install(infoFor("/pacote.zip"));
    EXPECT_EQ(message, QStringLiteral("Download incompleto (900 de 1000 bytes). Tente de novo."));
    EXPECT_TRUE(launcher.events.isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ScriptedDownload, AnAnswerWithoutLengthIsAcceptedWithoutProgress) {
    const std::string body = package.toStdString();
    server.on("GET", "/pacote.zip", [body](const httplib::Request &, httplib::Response &res) {
        res.status = 200;
        // A chunked body has no Content-Length, so no fraction can be computed and no progress is
        // reported. The body goes out in 200-byte pieces until the offset reaches its size.
        res.set_chunked_content_provider(
            "application/zip", [body](std::size_t offset, httplib::DataSink &sink) {
                if (offset >= body.size()) {
                    sink.done();
                    return true;
                }
                return sink.write(body.data() + offset,
                                  std::min<std::size_t>(200, body.size() - offset));
            });
    });
    EXPECT_EQ(install(infoFor("/pacote.zip")), std::nullopt);
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_EQ(launcher.events, (QStringList{QStringLiteral("start"), QStringLiteral("beforeExit"),
                                            QStringLiteral("exit")}));

    const auto sent = server.last("GET", "/pacote.zip");
    // The request carries the version in its query and asks for identity encoding, so the bytes
    // received are the package bytes.
    EXPECT_EQ(sent.query, "v=9.0.0");
    EXPECT_EQ(sent.header("accept-encoding"), "identity");
}

// However the size is (not) given, no more than the limit is ever written to the disk.
TEST_F(ScriptedDownload, APackageOverTheSizeLimitIsRefused) {
    // The package is 1.5 MiB against a 1 MiB limit. The three cases give the size in three ways:
    // not at all (chunked), in the Content-Length header, and in the offer itself. Only the last
    // is refused before any request is made.
    const std::string big(1536 * 1024, 'P');
    server.on("GET", "/sem-tamanho.zip", [big](const httplib::Request &, httplib::Response &res) {
        res.status = 200;
        res.set_chunked_content_provider(
            "application/zip", [big](std::size_t offset, httplib::DataSink &sink) {
                if (offset >= big.size()) {
                    sink.done();
                    return true;
                }
                return sink.write(big.data() + offset,
                                  std::min<std::size_t>(16 * 1024, big.size() - offset));
            });
    });
    server.on("GET", "/anunciado.zip", ScriptedServer::raw(200, big, "application/zip"));
    server.on("GET", "/oferta.zip", ScriptedServer::raw(200, big, "application/zip"));
    UpdateLimits limits;
    limits.maxPackageBytes = 1024 * 1024;
    struct Case {
        const char *path;
        qint64 offeredSize;
        int requests; // the offer's own size is refused before anything is asked
    };
    const Case cases[] = {
        {"/sem-tamanho.zip", 0, 1}, {"/anunciado.zip", 0, 1}, {"/oferta.zip", 1536 * 1024, 0}};
    for (const Case &c : cases) {
        UpdateInfo info = infoFor(c.path, QByteArray::fromStdString(big));
        info.size = c.offeredSize;
        EXPECT_EQ(
            install(info, limits),
            QStringLiteral("Erro: A atualização passa do tamanho máximo de 1 MB e foi recusada."))
            << c.path;
        EXPECT_EQ(server.count("GET", c.path), c.requests) << c.path;
        EXPECT_TRUE(launcher.events.isEmpty()) << c.path;
        EXPECT_TRUE(leftovers().isEmpty()) << c.path;
    }
}

TEST_F(ScriptedDownload, RedirectsAreFollowedOnlyToAllowedAddresses) {
    const std::string body = package.toStdString();
    server.on("GET", "/pacote.zip", [](const httplib::Request &, httplib::Response &res) {
        // A relative redirect on the same server is followed.
        res.status = 302;
        res.set_header("Location", "/real/pacote.zip?v=9.0.0");
    });
    server.on("GET", "/real/pacote.zip", ScriptedServer::raw(200, body, "application/zip"));
    server.on("GET", "/inseguro.zip", [](const httplib::Request &, httplib::Response &res) {
        res.status = 302;
        // A redirect to a plain http address is refused before the body is fetched.
        res.set_header("Location", "http://downloads.example.com/pacote.zip");
    });

    EXPECT_EQ(install(infoFor("/inseguro.zip")),
              QStringLiteral("Erro: O download foi redirecionado para um endereço sem https."));
    EXPECT_TRUE(launcher.events.isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());

    EXPECT_EQ(install(infoFor("/pacote.zip")), std::nullopt);
    // The redirect target was fetched exactly once and the update went on to exit with code 0.
    EXPECT_EQ(server.count("GET", "/real/pacote.zip"), 1);
    EXPECT_EQ(launcher.exitCodes, QList<int>{0});
}

} // namespace
} // namespace tessaly::test
