/*
 * Tests httpWithRetry against scripted request functions that answer or throw on each try, timing
 * every run. The shown cases retry timeouts, connection failures and 5xx answers up to three
 * tries, with jittered, growing waits in between. Other statuses and other exceptions come back at
 * once, and a passed deadline stops further tries. Script counts the tries, runRetry records the
 * response or exception together with the elapsed time, and the last test runs the same retry over
 * a real HttpClient and the scripted server.
 */
#include "core/net/errors.h"
#include "core/net/http.h"
#include "net_fixture.h"

#include <qcoro/qcorotimer.h>

#include <set>
#include <stdexcept>

namespace tessaly::test {
namespace {

// What one try of a scripted request function does.
enum class Outcome { Timeout, Connection, Fault, SlowTimeout };
// A step with no failure answers with its status.
struct Step {
    int status = 0; // an answer with this status when Outcome is unused
    std::optional<Outcome> failure;
};
Step answer(int status) { return Step{status, std::nullopt}; }
Step fails(Outcome o) { return Step{0, o}; }

// Each call plays the next step and counts it. Past the end the last step repeats, since the index
// is clamped: with 2 steps, call 5 plays step 1.
struct Script {
    std::vector<Step> steps;
    int calls = 0;

    // The function captures this, so the Script must outlive the task. runRetry waits for the task
    // to finish before returning.
    RequestFunction function() {
        return [this]() -> QCoro::Task<HttpResponse> {
            const Step step = steps.at(size_t(std::min<int>(calls, int(steps.size()) - 1)));
            ++calls;
            // Sleeping 300 ms before throwing makes the try outlast a 100 ms deadline.
            if (step.failure == Outcome::SlowTimeout) co_await QCoro::sleepFor(300ms);
            if (step.failure == Outcome::Timeout || step.failure == Outcome::SlowTimeout)
                throw TimeoutException(QStringLiteral("tempo esgotado"));
            if (step.failure == Outcome::Connection)
                throw ConnectionException(QStringLiteral("sem conexão"));
            if (step.failure == Outcome::Fault) throw std::logic_error("bug");
            HttpResponse r;
            r.status = step.status;
            co_return r;
        };
    }
};

struct Timed {
    std::optional<HttpResponse> response;
    std::exception_ptr error;
    qint64 elapsedMs = 0;
};

// Catches everything, so a test can check the exception type and the elapsed time together.
Timed runRetry(Script &script, std::optional<std::chrono::milliseconds> deadline = {}) {
    Timed t;
    QElapsedTimer timer;
    timer.start();
    try {
        t.response = runTask(httpWithRetry(script.function(), deadline));
    } catch (...) {
        t.error = std::current_exception();
    }
    t.elapsedMs = timer.elapsed();
    return t;
}

// Rethrows the stored exception to test its type. Returns false when nothing was thrown or another
// type was.
template <typename E>
bool threw(const Timed &t) {
    if (!t.error) return false;
    try {
        std::rethrow_exception(t.error);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Two failed tries, then an answer: the answer is returned, flagged because the server may already
// have acted on an unanswered try.
TEST(Retry, FailuresOfTheRequestAreRetriedAfterBackoff) {
    for (const Outcome o : {Outcome::Timeout, Outcome::Connection}) {
        Script s{{fails(o), fails(o), answer(200)}};
        const Timed t = runRetry(s);
        ASSERT_TRUE(t.response.has_value());
        EXPECT_EQ(t.response->status, 200);
        EXPECT_TRUE(t.response->earlierTryUnanswered) << "the server may have done the first";
        EXPECT_EQ(s.calls, 3);
        // Two waits: 300..900 ms, then 600..1800 ms. The upper bound only catches a wait far too
        // long; it leaves room for a loaded machine.
        EXPECT_GE(t.elapsedMs, 880);
        EXPECT_LT(t.elapsedMs, 10000);
    }
}

// Answered 5xx statuses are not thrown. After three tries the last answer is returned.
TEST(Retry, FiveHundredsAreRetriedAndTheLastOneIsReturned) {
    Script s{{answer(503), answer(502), answer(500)}};
    const Timed t = runRetry(s);
    ASSERT_TRUE(t.response.has_value());
    EXPECT_EQ(t.response->status, 500);
    EXPECT_FALSE(t.response->earlierTryUnanswered) << "every try was answered";
    EXPECT_EQ(s.calls, 3);
    EXPECT_GE(t.elapsedMs, 880);
}

TEST(Retry, OtherStatusesReturnAtOnce) {
    // 499 and 600 lie just outside the 5xx range that the cases above retry.
    for (const int status : {200, 204, 301, 401, 404, 499, 600}) {
        Script s{{answer(status)}};
        const Timed t = runRetry(s);
        ASSERT_TRUE(t.response.has_value());
        EXPECT_EQ(t.response->status, status);
        EXPECT_EQ(s.calls, 1);
        EXPECT_LT(t.elapsedMs, 250);
    }
}

// Three tries at most. The exception raised is the last one's type, not the first's.
TEST(Retry, TheLastFailureIsRaisedAfterThreeTries) {
    Script s{{fails(Outcome::Connection), fails(Outcome::Connection), fails(Outcome::Timeout)}};
    const Timed t = runRetry(s);
    EXPECT_TRUE(threw<TimeoutException>(t));
    EXPECT_EQ(s.calls, 3);
}

// An exception other than a timeout or connection failure is not retried.
TEST(Retry, ProgramFaultsPassThroughAtOnce) {
    Script s{{fails(Outcome::Fault), answer(200)}};
    const Timed t = runRetry(s);
    EXPECT_TRUE(threw<std::logic_error>(t));
    EXPECT_EQ(s.calls, 1);
}

TEST(Retry, AReachedDeadlineStopsFurtherTries) {
    // The first try fails after the deadline has passed: raised at once, no second try.
    Script late{{fails(Outcome::SlowTimeout), answer(200)}};
    const Timed t1 = runRetry(late, 100ms);
    EXPECT_TRUE(threw<TimeoutException>(t1));
    EXPECT_EQ(late.calls, 1);
    EXPECT_LT(t1.elapsedMs, 1000);

    // A 503 inside the deadline is retried; the deadline passes during the wait, so the
    // second try is the last and its 503 is returned.
    Script busy{{answer(503), answer(503), answer(200)}};
    // The first 503 arrives well within 200 ms, but the wait of at least 300 ms outlasts the
    // deadline. That makes the second try the last, and its 503 is returned.
    const Timed t2 = runRetry(busy, 200ms);
    ASSERT_TRUE(t2.response.has_value());
    EXPECT_EQ(t2.response->status, 503);
    EXPECT_EQ(busy.calls, 2);
}

// The expected values fit 300 ms × 2^attempt × (1 + 2 × fraction), rounded to the nearest
// millisecond. For example, 0.12345 gives 374.07, so 374, and 0.9999999 gives 899.99991, so 900.
TEST(Retry, BackoffGrowsWithTheAttemptAndStaysInItsBounds) {
    EXPECT_EQ(detail::backoffFor(0, 0.0), 300ms);
    EXPECT_EQ(detail::backoffFor(0, 0.5), 600ms);
    EXPECT_EQ(detail::backoffFor(0, 0.9999999), 900ms);
    EXPECT_EQ(detail::backoffFor(1, 0.0), 600ms);
    EXPECT_EQ(detail::backoffFor(1, 0.9999999), 1800ms);
    EXPECT_EQ(detail::backoffFor(0, 0.12345), 374ms);
    // backoffDelay draws its own fraction. 2000 draws for the first attempt must stay within
    // 300..900 ms and give more than 100 distinct waits.
    std::set<qint64> seen;
    for (int i = 0; i < 2000; ++i) {
        const auto d = detail::backoffDelay(0);
        ASSERT_GE(d, 300ms);
        ASSERT_LE(d, 900ms);
        seen.insert(d.count());
    }
    EXPECT_GT(seen.size(), 100u); // jittered, not one fixed wait
}

TEST_F(NetTest, RetryOverHttpRetriesServerErrorsUntilAnAnswer) {
    server.on("GET", "/health",
              {ScriptedServer::json(503, "{}"),
               ScriptedServer::raw(502, "bad gateway", "text/plain"),
               ScriptedServer::json(200, "{\"status\":\"ok\"}")});
    const HttpClient http(config(), &network);
    HttpRequest request;
    request.path = QStringLiteral("/health");
    // The generous per-try limit keeps a slow machine from turning an answer into a timeout. The
    // test is about the statuses, not about time.
    request.timeLimit = 20s;
    const HttpResponse r = runTask(httpWithRetry([&] { return http.send(request); }));
    EXPECT_EQ(r.status, 200);
    // Two server errors and the final 200 make three requests.
    EXPECT_EQ(server.count("GET", "/health"), 3);
}

} // namespace
} // namespace tessaly::test
