#include "core/net/errors.h"
#include "core/net/http.h"
#include "net_fixture.h"
#include "support/refusing_port.h"

#include <QTimer>

#include <httplib.h>

namespace tessaly::test {
namespace {

using Http = NetTest;

// Without a limit of its own, a request may take as long as a loaded machine needs: the tests
// that are about time-outs give theirs.
HttpRequest get(const char *path, std::chrono::milliseconds limit = 20s) {
    HttpRequest r;
    r.path = QString::fromUtf8(path);
    r.timeLimit = limit;
    return r;
}

TEST_F(Http, SendsJsonBodiesWithCharsetAndBearerButNoContentTypeWithoutBody) {
    server.on("POST", "/api/teams", ScriptedServer::json(200, "{}"));
    server.on("GET", "/api/data", ScriptedServer::json(200, "{}"));
    server.on("DELETE", "/api/teams/42", ScriptedServer::json(200, "{}"));
    const HttpClient http(config(), &network);

    HttpRequest post = get("/api/teams");
    post.method = "POST";
    post.body = Json{{"name", "Leões"}};
    post.bearerToken = QStringLiteral("abc");
    runTask(http.send(post));
    HttpRequest del = get("/api/teams/42");
    del.method = "DELETE";
    del.bearerToken = QStringLiteral("abc");
    runTask(http.send(del));
    runTask(http.send(get("/api/data")));

    const auto p = server.last("POST", "/api/teams");
    EXPECT_EQ(p.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(p.header("authorization"), "Bearer abc");
    EXPECT_EQ(p.body, "{\"name\":\"Le\xc3\xb5"
                      "es\"}");
    const auto d = server.last("DELETE", "/api/teams/42");
    EXPECT_FALSE(d.hasHeader("content-type"));
    EXPECT_TRUE(d.body.empty());
    EXPECT_EQ(d.header("authorization"), "Bearer abc");
    const auto g = server.last("GET", "/api/data");
    EXPECT_FALSE(g.hasHeader("content-type"));
    EXPECT_FALSE(g.hasHeader("authorization"));
}

TEST_F(Http, ErrorStatusesAreAnswersWithTheirBodies) {
    const HttpClient http(config(), &network);
    for (const int status : {400, 401, 404, 409, 500, 503}) {
        const std::string body = "{\"error\":\"falhou " + std::to_string(status) + "\"}";
        server.on("GET", "/x", ScriptedServer::json(status, body));
        const HttpResponse answer = runTask(http.send(get("/x")));
        EXPECT_EQ(answer.status, status);
        EXPECT_EQ(answer.body.toStdString(), body);
        EXPECT_FALSE(isSuccess(answer.status));
    }
}

// The limit covers the whole exchange: an answer that keeps trickling in still times out.
TEST_F(Http, TimeLimitCoversTheWholeExchange) {
    const HttpClient http(config(), &network);
    server.on("GET", "/slow", server.trickle(std::string(60, 'x'), 100ms));
    server.on("GET", "/hang", server.hang());
    server.on("GET", "/quick-trickle", server.trickle("{\"ok\":true}", 20ms, 3));

    for (const char *path : {"/slow", "/hang"}) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_THROW(runTask(http.send(get(path, 700ms))), TimeoutException) << path;
        EXPECT_GE(timer.elapsed(), 600) << path;
        EXPECT_LT(timer.elapsed(), 5000) << path; // the slow answer would take 6 s
    }
    const HttpResponse answer = runTask(http.send(get("/quick-trickle")));
    EXPECT_EQ(answer.body, QByteArray("{\"ok\":true}"));
}

// A coarse timer may end a try up to 5 % before its limit; staggered limits, all running at
// once, land on every phase of the timer grid, so such a timer would show here.
TEST_F(Http, ATimeLimitNeverEndsBeforeItsTime) {
    const HttpClient http(config(), &network);
    server.on("GET", "/hang", server.hang());
    std::vector<std::chrono::milliseconds> limits;
    for (int i = 0; i < 10; ++i) limits.push_back(std::chrono::milliseconds(400 + 13 * i));
    std::vector<qint64> elapsed(limits.size(), -1);
    const auto timed = [&](std::size_t i) -> QCoro::Task<void> {
        QElapsedTimer clock;
        clock.start();
        auto exchange = http.send(get("/hang", limits[i]));
        try {
            co_await exchange;
        } catch (const TimeoutException &) {
            elapsed[i] = clock.elapsed();
        }
    };
    std::vector<QCoro::Task<void>> running;
    for (std::size_t i = 0; i < limits.size(); ++i) running.push_back(timed(i));
    const auto all = [&]() -> QCoro::Task<void> {
        for (auto &task : running) co_await task;
    };
    runTask(all());
    for (std::size_t i = 0; i < limits.size(); ++i)
        EXPECT_GE(elapsed[i], limits[i].count()) << "limit " << limits[i].count() << " ms";
}

// An answer past the cap fails the call as it arrives, whether its length was announced or
// not; an answer of exactly the cap is read whole.
TEST_F(Http, AnAnswerOverItsCapFailsInsteadOfFillingTheMemory) {
    const std::string big(5000, 'x');
    server.on("GET", "/announced", ScriptedServer::raw(200, big, "application/json"));
    server.on("GET", "/chunked", [big](const httplib::Request &, httplib::Response &res) {
        res.status = 200;
        res.set_chunked_content_provider("application/json", [big](std::size_t offset,
                                                                   httplib::DataSink &sink) {
            if (offset >= big.size()) {
                sink.done();
                return true;
            }
            return sink.write(big.data() + offset, std::min<std::size_t>(700, big.size() - offset));
        });
    });
    server.on("GET", "/exact", ScriptedServer::raw(200, std::string(1000, 'y'), "text/plain"));
    const HttpClient http(config(), &network);
    for (const char *path : {"/announced", "/chunked"}) {
        HttpRequest request = get(path, 3000ms);
        request.maxAnswerBytes = 1000;
        try {
            runTask(http.send(request));
            ADD_FAILURE() << path << " was read";
        } catch (const GeneralFailure &e) {
            EXPECT_EQ(e.message(), QStringLiteral("A resposta do servidor é grande demais."))
                << path;
        }
    }
    HttpRequest exact = get("/exact", 3000ms);
    exact.maxAnswerBytes = 1000;
    EXPECT_EQ(runTask(http.send(exact)).body.size(), 1000);

    // The default cap is small: no account or write answer is anywhere near a megabyte.
    server.on("GET", "/huge", ScriptedServer::raw(200, std::string(2 << 20, 'z'), "text/plain"));
    EXPECT_THROW(runTask(http.send(get("/huge", 3000ms))), GeneralFailure);
}

TEST_F(Http, LostAndRefusedConnectionsAreConnectionFailures) {
    const HttpClient http(config(), &network);
    server.on("GET", "/cut", ScriptedServer::closeMidAnswer());
    EXPECT_THROW(runTask(http.send(get("/cut", 3000ms))), ConnectionException);
    // A part read before the close is no whole answer either, whether the close is seen with the
    // last bytes or after them, which changes from one try to the next (an answer to a request
    // with a body most often meets the close after them): each of a few tries fails.
    server.on("POST", "/cut-late", server.closeAfterAPart(5ms));
    HttpRequest post = get("/cut-late", 3000ms);
    post.method = "POST";
    post.body = Json::object();
    for (int attempt = 0; attempt < 10; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_THROW(runTask(http.send(post)), ConnectionException);
    }

    const RefusingPort refusing;
    const HttpClient nowhere(ServerConfig(refusing.baseUrl(), shortLimits()), &network);
    EXPECT_THROW(runTask(nowhere.send(get("/health", 3000ms))), ConnectionException);
}

TEST_F(Http, AnswerTextFollowsTheCharsetRules) {
    const HttpClient http(config(), &network);
    const std::string latin1 = "{\"city\":\"S\xe3o Paulo\"}";   // ã as one Latin-1 byte
    const std::string utf8 = "{\"city\":\"S\xc3\xa3o Paulo\"}"; // ã as UTF-8
    struct Case {
        const char *contentType;
        std::string body;
    } cases[] = {
        {"text/plain", latin1},
        {"text/html", latin1},
        {"application/json", utf8},
        {"application/json; charset=iso-8859-1", latin1},
        {"text/plain; charset=\"UTF-8\"", utf8},
    };
    for (const auto &c : cases) {
        server.on("GET", "/text", ScriptedServer::raw(200, c.body, c.contentType));
        const HttpResponse answer = runTask(http.send(get("/text")));
        EXPECT_EQ(answer.text(), QStringLiteral("{\"city\":\"São Paulo\"}")) << c.contentType;
        const auto obj = answer.jsonObject();
        ASSERT_TRUE(obj.has_value()) << c.contentType;
        EXPECT_EQ((*obj)["city"], "São Paulo") << c.contentType;
    }
}

TEST_F(Http, JsonObjectIsNoneForAnythingButAnObject) {
    for (const char *body : {"<html>erro</html>", "null", "[1,2]", "\"texto\"", "", "{\"a\":"}) {
        HttpResponse r;
        r.status = 200;
        r.headers = {{"Content-Type", "application/json"}};
        r.body = body;
        EXPECT_FALSE(r.jsonObject().has_value()) << body;
    }
}

// A hanging request leaves the event loop running: timers keep firing meanwhile.
TEST_F(Http, WaitingForAnAnswerNeverBlocksTheEventLoop) {
    const HttpClient http(config(), &network);
    server.on("GET", "/hang", server.hang());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    EXPECT_THROW(runTask(http.send(get("/hang", 700ms))), TimeoutException);
    EXPECT_GE(ticks, 10);
}

} // namespace
} // namespace tessaly::test
