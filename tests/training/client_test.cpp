// The training client and store against a real tessaly-server, and a scripted one for the
// answers a real server does not give on demand.
#include "core/net/server_config.h"
#include "support/scripted_server.h"
#include "training_fixture.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <httplib.h>

#include <future>

namespace tessaly::test {
namespace {

using namespace std::chrono_literals;

// 1200 measures in range, one far out of bounds and one with accented text in its note are pushed
// as one session; the push reports 1 discarded, and a fetch returns the other 1201 with the note
// intact.
TEST_F(TrainingLive, SendsInChunksFetchesAndDeletes) {
    signUp();
    TrainingApi &api = store().api();
    const TrainingSession session = trainingSession(900, 77);
    QList<TrainingMeasure> measures;
    for (int i = 0; i < 1200; ++i) measures.append(trainingMeasure(500000 + i, 900, i, 60 + i % 7));
    measures.append(trainingMeasure(7000, 900, 1, 1000000.5)); // out of bounds: discarded
    TrainingMeasure accented =
        trainingMeasure(7001, 900, 2, 8, QStringLiteral("qdr_lance_livre_30"));
    accented.total = 10;
    accented.note = QStringLiteral("Ação à tarde");
    measures.append(accented);

    // pushSession returns the count of measures the server discarded.
    EXPECT_EQ(runTask(api.pushSession(session, measures)), 1);
    const TrainingFetchResult fetched = runTask(api.fetch(77));
    ASSERT_EQ(fetched.sessions.size(), 1);
    EXPECT_EQ(fetched.sessions[0], session);
    ASSERT_EQ(fetched.measures.size(), 1201);
    EXPECT_FALSE(fetched.truncated);
    const auto withNote = std::find_if(fetched.measures.begin(), fetched.measures.end(),
                                       [](const TrainingMeasure &m) { return m.id == 7001; });
    ASSERT_NE(withNote, fetched.measures.end());
    EXPECT_EQ(withNote->note, QStringLiteral("Ação à tarde"));

    // After one delete a fetch holds 1200; deleting the same id again is a request error with
    // status 404 and a non-empty message.
    runTask(api.deleteMeasure(500000));
    EXPECT_EQ(runTask(api.fetch(77)).measures.size(), 1200);
    try {
        runTask(api.deleteMeasure(500000));
        FAIL() << "a second delete finds nothing";
    } catch (const TrainingRequestError &e) {
        EXPECT_EQ(e.status(), 404);
        EXPECT_FALSE(e.message().isEmpty());
    }
    // A fetch for another team sees nothing of this session.
    EXPECT_TRUE(runTask(api.fetch(78)).sessions.isEmpty());
}

TEST_F(TrainingLive, OfflineSaveIsSentLaterExactlyOnce) {
    const QString email = signUp();
    const QString owner = email.toLower();
    const TrainingSession session = trainingSession(901, 88);
    // newEntry builds the file entry for the owner; appendSaved writes it to the local file as
    // waiting to be sent.
    const Json entry = store().newEntry(session, {trainingMeasure(6001, 901, 1, 70)}, owner);
    runTask(store().appendSaved(Json::array({entry}), Json{{"values", Json::object()}}));

    // With the server stopped the drain fails as a network failure and the session stays waiting;
    // all() still answers from the file, carrying the failure alongside the local measure.
    server->stop();
    const TrainingDrainResult offline = runTask(store().drainPending(owner));
    EXPECT_EQ(offline.failure, TrainingLoadFailure::rede);
    EXPECT_EQ(offline.waiting, 1);
    EXPECT_EQ(offline.stillPending, 1);
    const TrainingData local = runTask(store().all(owner, 88));
    EXPECT_EQ(local.failure, TrainingLoadFailure::rede);
    EXPECT_EQ(local.measures.size(), 1);

    server->restart();
    // Once the server is back the drain sends the session and marks it not pending in the file, so
    // the next drain finds nothing waiting.
    const TrainingDrainResult online = runTask(store().drainPending(owner));
    EXPECT_FALSE(online.failure);
    EXPECT_EQ(online.stillPending, 0);
    EXPECT_EQ(fileJson()["sessions"][0]["pending"], false);
    const TrainingDrainResult again = runTask(store().drainPending(owner));
    EXPECT_EQ(again.waiting, 0) << "a sent session is not sent again";

    const TrainingData merged = runTask(store().all(owner, 88));
    EXPECT_FALSE(merged.failure);
    ASSERT_EQ(merged.measures.size(), 1);
    // Deleting a measure of a sent session removes it on the server and from the file.
    runTask(store().deleteMeasure(6001));
    EXPECT_TRUE(runTask(store().all(owner, 88)).measures.isEmpty())
        << "a sent measure is deleted on the server and here";
    EXPECT_TRUE(fileJson()["sessions"][0]["measures"].empty());
}

// The entry stamped with another account stays waiting and is never sent; the entry without an
// account is stamped with the signed-in owner and sent, so the server holds only session 911.
TEST_F(TrainingLive, EntriesOfAnotherAccountAreNeverSentAndOwnerlessOnesAreStamped) {
    const QString owner = signUp().toLower();
    Json foreign = store().newEntry(trainingSession(910, 99), {trainingMeasure(6100, 910, 1, 1)},
                                    QStringLiteral("outra@exemplo.com"));
    Json ownerless = store().newEntry(trainingSession(911, 99), {trainingMeasure(6101, 911, 1, 2)},
                                      std::nullopt);
    EXPECT_FALSE(ownerless.contains("accountEmail"));
    runTask(store().appendSaved(Json::array({foreign, ownerless}), Json::object()));

    const TrainingDrainResult result = runTask(store().drainPending(owner));
    EXPECT_EQ(result.waiting, 1);
    EXPECT_EQ(result.stillPending, 0);
    const Json file = fileJson();
    EXPECT_EQ(file["sessions"][0]["pending"], true);
    EXPECT_EQ(file["sessions"][1]["pending"], false);
    EXPECT_EQ(file["sessions"][1]["accountEmail"], toStd(owner));
    const TrainingFetchResult server = runTask(store().api().fetch(99));
    ASSERT_EQ(server.sessions.size(), 1);
    EXPECT_EQ(server.sessions[0].id, 911);

    // removeAccountEntries drops only the owner's entries and keeps the other account's one in the
    // file.
    runTask(store().removeAccountEntries(owner));
    ASSERT_EQ(fileJson()["sessions"].size(), 1u);
    EXPECT_EQ(fileJson()["sessions"][0]["accountEmail"], "outra@exemplo.com");
}

// A scripted server for the answers of one test, and a store over it.
class TrainingScripted : public ::testing::Test {
protected:
    // runTask waits for the token to be saved before the state hears of the login. The initializer
    // reads server.baseUrl(), so server must stay declared before ctx: members are built in
    // declaration order and destroyed in reverse.
    TrainingScripted() : ctx(server.baseUrl()) {
        runTask(ctx.context->auth().saveToken(QStringLiteral("tok"), kOwner, true));
        ctx.context->state().onLoggedIn(kOwner);
    }
    TrainingStore &store() { return ctx.context->training(); }

    static inline const QString kOwner = QStringLiteral("coach@exemplo.com");
    ScriptedServer server;
    TestContext ctx;
};

TEST_F(TrainingScripted, RefusedTokenIsTriedOnceMore) {
    // The retry delay is shortened so the test does not sit through the default pause.
    store().api().setRetryDelay(10ms);
    // The first GET is refused with 401 and the second succeeds, so the count below is 2.
    server.on("GET", "/api/training/sessions",
              {ScriptedServer::json(401, "{}"),
               ScriptedServer::raw(200,
                                   R"({"sessions":[{"id":1,"teamId":2,"date":"2024-01-01",)"
                                   R"("kind":"fisico","note":"Ação"},{"id":3,"teamId":2,)"
                                   R"("date":"ontem","kind":"fisico"}],"truncated":true})",
                                   "application/json; charset=iso-8859-1")});
    const TrainingFetchResult r = runTask(store().api().fetch(2));
    EXPECT_EQ(server.count("GET", "/api/training/sessions"), 2);
    ASSERT_EQ(r.sessions.size(), 1) << "the session with a bad date is dropped";
    EXPECT_EQ(r.sessions[0].note, QStringLiteral("Ação")) << "JSON is UTF-8 whatever the header";
    EXPECT_TRUE(r.truncated);

    server.on("DELETE", "/api/training/measures/5", ScriptedServer::json(401, "{}"));
    // A refusal on the retry as well ends in TrainingAccessDeniedException after exactly two
    // requests.
    EXPECT_THROW(runTask(store().api().deleteMeasure(5)), TrainingAccessDeniedException);
    EXPECT_EQ(server.count("DELETE", "/api/training/measures/5"), 2);

    // Three answers serve the chunks of the first push and the fourth serves the second push.
    server.on("POST", "/api/training/sessions",
              {ScriptedServer::json(200, R"({"discarded":2})"), ScriptedServer::json(200, "{}"),
               ScriptedServer::json(200, R"({"discarded":-4})"),
               ScriptedServer::json(500, R"({"error":"Falhou aqui."})")});
    QList<TrainingMeasure> many;
    for (int i = 0; i < 1201; ++i) many.append(trainingMeasure(i + 1, 9, 1, 1));
    // 1201 measures go in chunks of 500, 500 and 201; the discarded counts 2, absent and −4 add up
    // to 2, so an absent or negative count adds nothing.
    EXPECT_EQ(runTask(store().api().pushSession(trainingSession(9, 2), many)), 2);
    const auto posts = server.requests();
    std::vector<std::size_t> sizes;
    for (const auto &r : posts)
        if (r.method == "POST") sizes.push_back(Json::parse(r.body)["measures"].size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{500, 500, 201}));
    try {
        // An empty push still sends one request, which takes the 500 answer; the error's message
        // is the server's "error" field.
        runTask(store().api().pushSession(trainingSession(9, 2), {}));
        FAIL();
    } catch (const TrainingRequestError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Falhou aqui."));
    }

    runTask(ctx.context->auth().clearSession());
    // After clearSession the fetch throws before any request, as the unchanged request count
    // shows.
    int before = int(server.requests().size());
    EXPECT_THROW(runTask(store().api().fetch(2)), UnauthenticatedException);
    EXPECT_EQ(int(server.requests().size()), before) << "nothing is sent without a token";
}

// The context goes while the client waits to try a refused token again: the pause ends with
// it, and nothing of the client is touched afterwards (the sanitizers watch the memory).
TEST_F(TrainingScripted, ThePauseAfterARefusedTokenEndsWithTheContext) {
    // Every GET is refused, so the client always enters its pause before a retry.
    server.on("GET", "/api/training/sessions", ScriptedServer::json(401, "{}"));
    int repliesFinished = 0;
    // The manager's finished signal marks when the refused reply has been handed over, which the
    // server's count cannot show.
    QObject::connect(&ctx.context->network(), &QNetworkAccessManager::finished,
                     [&repliesFinished] { ++repliesFinished; });
    QCoro::Task<TrainingFetchResult> fetching = store().api().fetch(2);
    // The pause starts as the refusal is handed over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return repliesFinished == 1; }, trainingWait(1)));
    // The context is destroyed during the pause; the wait below lasts 2.5 s, well past the pause.
    ctx.context.reset();
    // The second try would come 0.6 s later.
    EXPECT_FALSE(
        QTest::qWaitFor([&] { return server.count("GET", "/api/training/sessions") > 1; }, 2500));
    // The task never resumes, so it never becomes ready.
    EXPECT_FALSE(fetching.isReady());
}

// The training endpoints take JSON with the token on every request, those without a body too.
TEST_F(TrainingScripted, EveryRequestCarriesTheJsonTypeAndTheToken) {
    // Each route answers 200, so each verb is sent once; the DELETE has no body, which is why it
    // is included.
    server.on("GET", "/api/training/sessions", ScriptedServer::json(200, "{}"));
    server.on("POST", "/api/training/sessions", ScriptedServer::json(200, "{}"));
    server.on("DELETE", "/api/training/measures/8", ScriptedServer::json(200, "{}"));
    runTask(store().api().fetch(2));
    runTask(store().api().pushSession(trainingSession(9, 2), {trainingMeasure(8, 9, 1, 1)}));
    runTask(store().api().deleteMeasure(8));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto &r : requests) {
        const std::string type = r.header("content-type");
        // Only the media type is compared, so a charset parameter after ";" is allowed.
        EXPECT_EQ(type.substr(0, type.find(';')), "application/json") << r.method;
        EXPECT_EQ(r.header("authorization"), "Bearer tok") << r.method;
    }
}

TEST_F(TrainingScripted, DeletingDuringASendWaitsAndDeletesOnTheServerToo) {
    std::atomic<bool> releasePost{false};
    // The handler holds the POST on the server's thread, polling every 5 ms, until the test
    // releases it.
    server.on("POST", "/api/training/sessions",
              [&releasePost](const httplib::Request &, httplib::Response &res) {
                  while (!releasePost.load()) std::this_thread::sleep_for(5ms);
                  // Stored here, but the answer is an error, as after a time-out: the
                  // session stays waiting although the server holds it.
                  res.status = 500;
              });
    // The delete is answered with 404; the catch below records any exception as a failure, so the
    // store must accept that answer.
    server.on("DELETE", "/api/training/measures/42", ScriptedServer::json(404, "{}"));
    const Json entry =
        store().newEntry(trainingSession(40, 2),
                         {trainingMeasure(41, 40, 1, 5), trainingMeasure(42, 40, 2, 6)}, kOwner);
    runTask(store().appendSaved(Json::array({entry}), Json::object()));

    bool drained = false;
    // The coroutine lambdas are named: their captures live in the closure.
    auto drainer = [&]() -> QCoro::Task<void> {
        QCoro::Task<TrainingDrainResult> run = store().drainPending(kOwner);
        co_await run;
        drained = true;
    };
    auto draining = drainer();
    // The delete starts only once the POST has arrived and the store reports draining, so it
    // overlaps the send.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.count("POST", "/api/training/sessions") == 1 && store().draining(); },
        trainingWait(1)));
    bool deleted = false;
    auto deleter = [&]() -> QCoro::Task<void> {
        try {
            QCoro::Task<void> del = store().deleteMeasure(42);
            co_await del;
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
        deleted = true;
    };
    auto deleting = deleter();
    // Released only after the delete has started, so the delete has to wait for the send.
    releasePost = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return drained && deleted; }, trainingWait(2)));
    const auto order = server.requests();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].method, "POST");
    EXPECT_EQ(order[1].method, "DELETE")
        << "the delete waits for the send and then reaches the server";
    // The measure is gone here as well, so a later resend cannot bring it back.
    const Json file = Json::parse(store().fileStore().readBlocking()->toStdString());
    // Only measure 41 is left in the file; 42 was removed although the session stayed waiting
    // after the 500.
    ASSERT_EQ(file["sessions"][0]["measures"].size(), 1u);
    EXPECT_EQ(file["sessions"][0]["measures"][0]["id"], 41);
}

TEST_F(TrainingScripted, MeasureOfAnUnsentSessionIsDeletedHereOnly) {
    const Json entry =
        store().newEntry(trainingSession(50, 2), {trainingMeasure(51, 50, 1, 5)}, kOwner);
    runTask(store().appendSaved(Json::array({entry}), Json::object()));
    // A measure of a session still waiting is removed from the file with no request.
    runTask(store().deleteMeasure(51));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(runTask(store().localAll(kOwner)).measures.isEmpty());

    server.on("DELETE", "/api/training/measures/77",
              ScriptedServer::json(403, R"({"error":"Não."})"));
    // A measure not in the file is deleted on the server, and a 403 there surfaces as
    // TrainingRequestError.
    EXPECT_THROW(runTask(store().deleteMeasure(77)), TrainingRequestError);
}

// A load that left before a measure was deleted answers without it, although the server's answer
// and the file it read still held it.
TEST_F(TrainingScripted, ALoadThatLeftBeforeADeletionAnswersWithoutTheMeasure) {
    const TrainingSession session = trainingSession(60, 2);
    const QList<TrainingMeasure> measures{trainingMeasure(61, 60, 1, 5),
                                          trainingMeasure(62, 60, 2, 6)};
    Json entry = store().newEntry(session, measures, kOwner);
    // Marked as already sent, so all() asks the server as well as reading the file.
    entry["pending"] = false;
    runTask(store().appendSaved(Json::array({entry}), Json::object()));
    const std::string answer =
        Json{{"sessions", Json::array({session.toJson()})},
             {"measures", Json::array({measures[0].toJson(), measures[1].toJson()})}}
            .dump();
    // Opened once, by the test or, after a failed assertion, on the way out; the server's thread
    // waits on it until then.
    struct Releasing {
        std::promise<void> gate;
        // The future is shared so the handler holds its own copy, which keeps the shared state
        // alive even after releasing is gone.
        std::shared_future<void> opened = gate.get_future().share();
        bool done = false;
        void open() {
            // The exchange makes open idempotent: a promise may be set only once, and both the
            // test and the destructor call open.
            if (!std::exchange(done, true)) gate.set_value();
        }
        // Opening on destruction frees the server's thread if an assertion returns early, so the
        // server can stop.
        ~Releasing() { open(); }
    } releasing;
    server.on(
        "GET", "/api/training/sessions",
        [opened = releasing.opened, answer](const httplib::Request &, httplib::Response &res) {
            // Blocks the server's thread until the gate opens, keeping the load in flight.
            opened.wait();
            res.set_content(answer, "application/json");
        });
    server.on("DELETE", "/api/training/measures/61", ScriptedServer::json(200, "{}"));

    std::optional<TrainingData> data;
    auto loader = [&]() -> QCoro::Task<void> {
        QCoro::Task<TrainingData> loading = store().all(kOwner, 2);
        data = co_await loading;
    };
    auto loading = loader();
    // Once the GET has reached the server the load is in flight, and the deletion below happens
    // before its answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.count("GET", "/api/training/sessions") == 1; },
                                trainingWait(1)));
    QSignalSpy announced(&store(), &TrainingStore::measureDeleted);
    runTask(store().deleteMeasure(61));
    // The store announces the deletion once, with the id as the signal's first argument.
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced[0][0].toLongLong(), 61);
    releasing.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return data.has_value(); }, trainingWait(1)));
    // The ids are gathered to compare the whole list at once, order included.
    QList<qint64> shown;
    for (const TrainingMeasure &m : data->measures) shown.append(m.id);
    EXPECT_EQ(shown, QList<qint64>{62});
}

} // namespace
} // namespace tessaly::test
