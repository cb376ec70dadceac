// Sending waiting sessions against a real tessaly-server: a run killed half-way, a session the
// server refuses, and another account signing in while a run goes on. A scripted server
// stands between the client and the real one where a test must count or hold requests.
#include "core/platform/memory_credential_store.h"
#include "core/platform/settings_preferences.h"
#include "core/server/realtime_sync.h"
#include "presentation/training/logic/training_form.h"
#include "support/child_process.h"
#include "support/scripted_server.h"
#include "training_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <httplib.h>

#include <map>
#include <mutex>
#include <set>

namespace tessaly::test {
namespace {

using namespace std::chrono_literals;

// The most sessions a test puts in one pass.
constexpr int kMostSessions = 8;

// As the application after a start: a context over the folder, the stored token, the account
// signed in; it sends the waiting sessions and ends.
const bool kSendRoutine =
    registerChildRoutine(QStringLiteral("send-training"), [](const QStringList &args) {
        // folder, server address, token, owner
        if (args.size() != 4) return 2;
        AppContext::Options options;
        options.serverUrl = args[1];
        options.dataFolder = args[0];
        auto credentials = std::make_unique<MemoryCredentialStore>();
        credentials->put(QString::fromLatin1(AuthService::kTokenKey), args[2]);
        options.credentials = std::move(credentials);
        auto preferences =
            std::make_unique<SettingsPreferences>(args[0] + QStringLiteral("/settings.ini"));
        // A remembered sign-in keeps the account's e-mail beside its token.
        preferences->setValue(QString::fromLatin1(AuthService::kRememberMeKey), true);
        preferences->setValue(QString::fromLatin1(AuthService::kLastEmailKey), args[3]);
        options.preferences = std::move(preferences);
        AppContext context(std::move(options));
        context.state().onLoggedIn(args[3]);
        const TrainingDrainResult result =
            runTask(context.training().drainPending(args[3]),
                    std::chrono::milliseconds(trainingWait(kMostSessions)));
        return result.failure ? 1 : 0;
    });

qint64 sessionIdOf(const std::string &body) {
    const Json j = Json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("session")) return -1;
    return j["session"].value("id", qint64(-1));
}

// Passes training sends on to the real server and counts, per session, those that reached it.
// The send of session `holdId` is held until `release` is set; then it is passed on, or with
// `dropHeld` answered 503 without reaching the server. While `away` is set, every send is
// answered 503, as by a server that is down.
class CountingRelay {
public:
    CountingRelay(quint16 realPort, qint64 holdFirst, bool dropHeld)
        : holdId(holdFirst), m_port(realPort), m_dropHeld(dropHeld) {
        relay.on("POST", "/api/training/sessions",
                 [this](const httplib::Request &req, httplib::Response &res) {
                     if (away) {
                         res.status = 503;
                         return;
                     }
                     const qint64 id = sessionIdOf(req.body);
                     if (arriving) arriving(id);
                     qint64 expected = id;
                     if (holdId.compare_exchange_strong(expected, -1)) {
                         held = true;
                         while (!release.load()) std::this_thread::sleep_for(5ms);
                         if (m_dropHeld) {
                             res.status = 503;
                             return;
                         }
                     }
                     pass(req, res, id);
                 });
    }
    ~CountingRelay() { release = true; }

    std::map<qint64, int> reached() const {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }
    // Whether every request that reached the server for a session carried the same body.
    bool sentAlike() const {
        std::lock_guard lock(m_mutex);
        return m_differed.empty();
    }
    QString baseUrl() const { return relay.baseUrl(); }
    int sends() const { return relay.count("POST", "/api/training/sessions"); }
    // Holds the send of this session next.
    void holdNext(qint64 id) {
        held = false;
        release = false;
        holdId = id;
    }

    std::atomic<qint64> holdId;
    // Called on the relay's thread as each send arrives, before it is held or passed on.
    std::function<void(qint64 id)> arriving;
    std::atomic<bool> away{false};
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};

private:
    void pass(const httplib::Request &req, httplib::Response &res, qint64 id) {
        httplib::Client real("127.0.0.1", m_port);
        // Longer than the application waits for the answer: a slow server is the application's
        // own limit to judge. At the library's few seconds, a busy server's late answer became
        // the relay's 502 while the server kept the session.
        const std::chrono::milliseconds patience = 2 * TrainingApi::kTimeLimit;
        real.set_connection_timeout(patience);
        real.set_read_timeout(patience);
        real.set_write_timeout(patience);
        const httplib::Headers headers{{"Authorization", req.get_header_value("Authorization")}};
        const auto answer = real.Post(req.path.c_str(), headers, req.body, "application/json");
        if (!answer) {
            res.status = 502;
            return;
        }
        if (answer->status >= 200 && answer->status <= 299) {
            std::lock_guard lock(m_mutex);
            ++m_reached[id];
            const auto [body, first] = m_bodies.emplace(id, req.body);
            if (!first && body->second != req.body) m_differed.insert(id);
        }
        res.status = answer->status;
        res.set_content(answer->body, "application/json");
    }

    quint16 m_port;
    bool m_dropHeld;
    mutable std::mutex m_mutex;
    std::map<qint64, int> m_reached;
    std::map<qint64, std::string> m_bodies;
    std::set<qint64> m_differed;
    ScriptedServer relay;
};

Json entriesFor(TrainingStore &store, qint64 firstId, int count, qint64 teamId,
                const QString &owner) {
    Json entries = Json::array();
    for (int i = 0; i < count; ++i) {
        const qint64 id = firstId + i;
        entries.push_back(store.newEntry(trainingSession(id, teamId),
                                         {trainingMeasure(id * 10, id, 1, 50 + i)}, owner));
    }
    return entries;
}

QList<qint64> sessionIds(const TrainingFetchResult &r) {
    QList<qint64> ids;
    for (const auto &s : r.sessions) ids << s.id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A session's measures: value by measure id.
using Values = std::map<qint64, double>;

struct Held {
    bool pending = false;
    Values values;
};

std::map<qint64, Values> sessionsOnServer(TrainingStore &store, qint64 teamId) {
    std::map<qint64, Values> out;
    const TrainingFetchResult fetched = runTask(store.api().fetch(teamId));
    for (const TrainingSession &s : fetched.sessions) out[s.id];
    for (const TrainingMeasure &m : fetched.measures) out[m.sessionId][m.id] = m.value;
    return out;
}

// A run killed while a send is held: every session ends on the server once the next start has
// sent what the first did not mark. Killed at the first request of a stretch, the sessions the
// server took are marked on disk and never sent again; killed in the middle of one, those the
// stretch sent before are sent again, each with the very body it had.
TEST_F(TrainingLive, AKilledRunNeverSendsATakenSessionAgainWithOtherValues) {
    const QString owner = signUp().toLower();
    const QString token = runTask(app().auth().getToken()).value_or(QString());
    const struct {
        const char *name;
        qint64 first;
        qint64 held; // the send in flight when the run dies
        std::map<qint64, int> atTheEnd;
    } cases[] = {
        // Stretches of one, two and three sessions: 930 | 931 932 | 933 934 935.
        {"at the first request of a stretch",
         930,
         933,
         {{930, 1}, {931, 1}, {932, 1}, {933, 1}, {934, 1}, {935, 1}}},
        {"in the middle of a stretch",
         940,
         945,
         {{940, 1}, {941, 1}, {942, 1}, {943, 2}, {944, 2}, {945, 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 team = c.first / 10 + 50;
        // Each case in a folder of its own, whose runs are the child processes alone.
        TestContext saving(server->baseUrl());
        TrainingStore &training = saving.context->training();
        runTask(
            training.appendSaved(entriesFor(training, c.first, 6, team, owner), Json::object()));
        const QString folder = saving.context->dataFolder();
        const QString path = training.fileStore().filePath();
        saving.context.reset();

        CountingRelay relay(server->port(), c.held, /*dropHeld=*/true);
        const QStringList args{folder, relay.baseUrl(), token, owner};
        auto first = startChildRoutine(QStringLiteral("send-training"), args);
        ASSERT_TRUE(first);
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.held.load(); }, trainingWait(6)));
        first->kill();
        ASSERT_TRUE(first->waitForFinished(20000));
        relay.release = true;

        // Started again, the application sends what the disk does not show sent.
        auto second = startChildRoutine(QStringLiteral("send-training"), args);
        ASSERT_TRUE(second);
        ASSERT_TRUE(second->waitForFinished(trainingWait(kMostSessions + 1)));
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_EQ(relay.reached(), c.atTheEnd);
        EXPECT_TRUE(relay.sentAlike()) << "a session sent again carried other values";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const Json file = Json::parse(f.readAll().toStdString(), nullptr, false);
        for (const Json &entry : file["sessions"]) EXPECT_EQ(entry["pending"], false);
        std::map<qint64, Values> expected;
        for (qint64 id = c.first; id < c.first + 6; ++id)
            expected[id] = {{id * 10, double(50 + id - c.first)}};
        EXPECT_EQ(sessionsOnServer(store(), team), expected);
    }
}

// The training file's entries by session id.
std::map<qint64, Json> entriesOnDisk(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const Json file = Json::parse(f.readAll().toStdString(), nullptr, false);
    std::map<qint64, Json> out;
    for (const Json &entry : file.value("sessions", Json::array()))
        out[entry["session"]["id"].get<qint64>()] = entry;
    return out;
}

// Runs a pass of `owner` and keeps its result once it ends.
QCoro::Task<void> passInto(TrainingStore &store, QString owner,
                           std::optional<TrainingDrainResult> *result) {
    QCoro::Task<TrainingDrainResult> run = store.drainPending(owner);
    *result = co_await run;
}

// A pass over 8 sessions without an owner (stretches 1 | 2 | 4 | 1) stopped while the send of the
// third stretch's second session is on its way: by a failure, which ends the pass, or by the
// quit's write of the file; or the quit the coach stays from, after which the pass goes on. The
// sessions whose request never went are as they were saved, without a mark or the pass's
// account; the one in flight keeps its mark and is its account's to send; those the server took
// are the account's own. A pass that goes on after the quit marks the rest again before their
// requests.
TEST_F(TrainingLive, APassThatStopsLeavesTheSessionsItNeverTriedAsItFoundThem) {
    const QString owner = signUp().toLower();
    const QString token = runTask(app().auth().getToken()).value_or(QString());
    enum class Stop { failure, quit, quitThenStay };
    const struct {
        const char *name;
        Stop stop;
        qint64 first; // of the sessions, and the team: each case has its own
    } cases[] = {
        {"a failure ends the pass", Stop::failure, 1400},
        {"the quit writes the file", Stop::quit, 1410},
        {"the quit the coach stays from", Stop::quitThenStay, 1420},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 inFlight = c.first + 4;
        const qint64 afterIt = c.first + 5;
        CountingRelay relay(server->port(), inFlight, /*dropHeld=*/c.stop != Stop::quitThenStay);
        TestContext run(relay.baseUrl());
        runTask(run.context->auth().saveToken(token, owner, true));
        run.context->state().onLoggedIn(owner);
        TrainingStore &training = run.context->training();
        const Json saved = entriesFor(training, c.first, 8, c.first, QString());
        runTask(training.appendSaved(saved, Json::object()));
        const QString path = training.fileStore().filePath();
        std::mutex seenMutex;
        std::optional<Json> atItsRequest; // the next session, as the disk had it then
        relay.arriving = [&](qint64 id) {
            if (id != afterIt) return;
            const Json entry = entriesOnDisk(path)[id];
            std::lock_guard lock(seenMutex);
            atItsRequest = entry;
        };

        const auto asSaved = [&](qint64 id) { return saved[std::size_t(id - c.first)]; };
        const auto marked = [&](qint64 id) {
            Json e = asSaved(id);
            e["sendStarted"] = true;
            e["sendingAccount"] = toStd(owner);
            return e;
        };
        const auto taken = [&](qint64 id) {
            Json e = asSaved(id);
            e["sendStarted"] = true;
            e["pending"] = false;
            e["accountEmail"] = toStd(owner);
            return e;
        };
        std::map<qint64, Json> stopped;
        std::map<qint64, Json> allTaken;
        std::map<qint64, Values> onServer;
        for (qint64 id = c.first; id < c.first + 8; ++id) {
            stopped[id] = id < inFlight ? taken(id) : id == inFlight ? marked(id) : asSaved(id);
            allTaken[id] = taken(id);
            if (id < inFlight || c.stop == Stop::quitThenStay)
                onServer[id] = {{id * 10, double(50 + id - c.first)}};
        }

        std::optional<TrainingDrainResult> result;
        auto sending = passInto(training, owner, &result);
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.held.load(); }, trainingWait(8)));
        if (c.stop != Stop::failure) {
            training.flushFileBlocking();
            EXPECT_EQ(entriesOnDisk(path), stopped) << "the quit's write";
        }
        relay.release = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, trainingWait(8)));
        if (c.stop == Stop::quitThenStay) {
            EXPECT_FALSE(result->failure);
            EXPECT_EQ(entriesOnDisk(path), allTaken);
            std::lock_guard lock(seenMutex);
            EXPECT_EQ(atItsRequest, std::optional<Json>(marked(afterIt)))
                << "marked again before its request";
        } else {
            EXPECT_EQ(result->failure, TrainingLoadFailure::rede);
            EXPECT_EQ(entriesOnDisk(path), stopped);
        }
        EXPECT_EQ(sessionsOnServer(store(), c.first), onServer);
    }
}

// The quit's write refused while a pass holds a stretch (8 sessions, the third stretch's second
// on its way): the file keeps the marks of the sessions never tried, which lose nothing (they
// wait there with their values), and the session the server took before is sent again. Nothing
// is at stake, so the quit tells of no session lost.
TEST_F(TrainingLive, MarksTheDiskKeptAfterARefusedQuitPutNoSessionAtStake) {
    const QString owner = signUp().toLower();
    const QString token = runTask(app().auth().getToken()).value_or(QString());
    const qint64 first = 1440;
    CountingRelay relay(server->port(), first + 4, /*dropHeld=*/true);
    TestContext run(relay.baseUrl());
    runTask(run.context->auth().saveToken(token, owner, true));
    run.context->state().onLoggedIn(owner);
    TrainingStore &training = run.context->training();
    runTask(training.appendSaved(entriesFor(training, first, 8, first, QString()), Json::object()));
    const QString path = training.fileStore().filePath();
    std::optional<TrainingDrainResult> result;
    auto sending = passInto(training, owner, &result);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.held.load(); }, trainingWait(8)));
    const std::map<qint64, Json> before = entriesOnDisk(path);
    ASSERT_EQ(before.at(first + 6).value("sendStarted", false), true);

    training.fileStore().setRenameFunction(
        [](const QString &, const QString &, LocalStore::Placement) {
            throw LocalStoreError("o disco recusou a gravação");
        });
    training.flushFileBlocking();
    EXPECT_EQ(entriesOnDisk(path), before);
    const TrainingFile::Holding held = training.fileHolding();
    EXPECT_TRUE(held.unsent) << "a session only marked on disk is not at stake";
    EXPECT_EQ(held.sentAgain, 1) << "the one the server took before the stretch's write";

    relay.release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, trainingWait(8)));
}

// A run killed while the send of the third stretch's second session is on its way (8 sessions
// without an owner: 1 | 2 | 4 | 1): the stretch's sessions stay marked as its account's, the one
// the server took meanwhile with them. Another account signing in sends none of them (only the
// session no pass marked), and the account's next pass sends them with the values they were saved
// with. The account deleted on the server: its entries go, but not these, which the next account
// to sign in sends with those values.
TEST_F(TrainingLive, AfterAKillTheSessionsAPassMarkedStayItsAccountsToSend) {
    enum class Then { anotherAccountSends, accountDeleted };
    const struct {
        const char *name;
        Then then;
        qint64 first; // of the sessions, and the team
    } cases[] = {
        {"another account signs in and sends", Then::anotherAccountSends, 1500},
        {"the account is deleted on the server", Then::accountDeleted, 1510},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString owner = signUp().toLower();
        const QString token = runTask(app().auth().getToken()).value_or(QString());
        const QString other = signUp().toLower();
        const QString otherToken = runTask(app().auth().getToken()).value_or(QString());
        TestContext saving(server->baseUrl());
        TrainingStore &training = saving.context->training();
        runTask(training.appendSaved(entriesFor(training, c.first, 8, c.first, QString()),
                                     Json::object()));
        const QString folder = saving.context->dataFolder();
        saving.context.reset();

        CountingRelay relay(server->port(), c.first + 4, /*dropHeld=*/true);
        const auto passOf = [&](const QString &account, const QString &accountToken) {
            return startChildRoutine(QStringLiteral("send-training"),
                                     {folder, relay.baseUrl(), accountToken, account});
        };
        const auto passes = [&](const QString &account, const QString &accountToken) {
            auto child = passOf(account, accountToken);
            ASSERT_TRUE(child);
            ASSERT_TRUE(child->waitForFinished(trainingWait(kMostSessions + 1)));
            EXPECT_EQ(child->exitCode(), 0);
        };
        auto killed = passOf(owner, token);
        ASSERT_TRUE(killed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.held.load(); }, trainingWait(8)));
        killed->kill();
        ASSERT_TRUE(killed->waitForFinished(20000));
        relay.release = true;

        std::map<qint64, Values> byOwner;
        std::map<qint64, Values> byOther;
        const auto valuesOf = [&](qint64 id) -> Values {
            return {{id * 10, double(50 + id - c.first)}};
        };
        if (c.then == Then::anotherAccountSends) {
            passes(other, otherToken);
            passes(owner, token);
            for (qint64 id = c.first; id < c.first + 7; ++id) byOwner[id] = valuesOf(id);
            byOther[c.first + 7] = valuesOf(c.first + 7);
        } else {
            runTask(app().auth().saveToken(token, owner, true));
            runTask(app().realtime().deleteAccount());
            // As the application forgets a deleted account.
            const std::unique_ptr<AppContext> reopened = saving.reopen();
            runTask(reopened->training().removeAccountEntries(owner));
            passes(other, otherToken);
            for (qint64 id = c.first + 3; id < c.first + 8; ++id) byOther[id] = valuesOf(id);
        }
        runTask(app().auth().saveToken(otherToken, other, true));
        EXPECT_EQ(sessionsOnServer(store(), c.first), byOther);
        if (c.then == Then::anotherAccountSends) {
            runTask(app().auth().saveToken(token, owner, true));
            EXPECT_EQ(sessionsOnServer(store(), c.first), byOwner);
        }
        EXPECT_TRUE(relay.sentAlike()) << "a session sent again carried other values";
    }
}

TEST_F(TrainingLive, ARefusedSessionKeepsItsReasonWhileTheOthersGoOn) {
    // Session 950 belongs to another account on the server: this account's copy is refused.
    signUp();
    runTask(
        store().api().pushSession(trainingSession(950, 60), {trainingMeasure(9500, 950, 1, 5)}));
    const QString owner = signUp().toLower();
    Json entries = entriesFor(store(), 950, 3, 61, owner);
    runTask(store().appendSaved(entries, Json::object()));

    const TrainingDrainResult run =
        runTask(store().drainPending(owner), std::chrono::milliseconds(trainingWait(3)));
    EXPECT_FALSE(run.failure) << "a refusal is no network failure";
    EXPECT_EQ(run.stillPending, 0);
    ASSERT_EQ(run.refused.size(), 1);
    EXPECT_EQ(run.refused[0].session.id, 950);
    EXPECT_EQ(run.refused[0].reason,
              QStringLiteral("Esta sessão de treino pertence a outra conta."));
    const Json file = fileJson();
    EXPECT_EQ(file["sessions"][0]["pending"], true) << "kept: it never reached the server";
    EXPECT_EQ(file["sessions"][0]["rejected"], "Esta sessão de treino pertence a outra conta.");
    EXPECT_EQ(file["sessions"][1]["pending"], false);
    EXPECT_EQ(file["sessions"][2]["pending"], false);
    EXPECT_EQ(sessionIds(runTask(store().api().fetch(61))), (QList<qint64>{951, 952}));
    EXPECT_EQ(runTask(store().pendingCount(owner)), 0);

    const TrainingDrainResult again = runTask(store().drainPending(owner));
    EXPECT_EQ(again.waiting, 0) << "a refused session is not sent again";
    EXPECT_EQ(again.refused.size(), 1) << "and is still shown";

    // With its measures deleted here, nothing of it is left to show.
    runTask(store().deleteMeasure(9500));
    EXPECT_TRUE(runTask(store().drainPending(owner)).refused.isEmpty());
    EXPECT_EQ(fileJson()["sessions"][0]["pending"], false);
}

TEST_F(TrainingLive, AnotherAccountSigningInStopsTheRunBeforeItsNextRequest) {
    const QString first = signUp().toLower();
    const QString firstToken = runTask(app().auth().getToken()).value_or(QString());
    const QString second = signUp().toLower();
    const QString secondToken = runTask(app().auth().getToken()).value_or(QString());

    CountingRelay relay(server->port(), 960, /*dropHeld=*/false);
    TestContext viaRelay(relay.baseUrl());
    AppContext &other = *viaRelay.context;
    runTask(other.auth().saveToken(firstToken, first, true));
    other.state().onLoggedIn(first);
    runTask(other.training().appendSaved(entriesFor(other.training(), 960, 3, 70, first),
                                         Json::object()));
    // Named, so that its captures live as long as the runs it starts.
    const auto drainFirst =
        [&other, first](std::optional<TrainingDrainResult> *result) -> QCoro::Task<void> {
        QCoro::Task<TrainingDrainResult> run = other.training().drainPending(first);
        *result = co_await run;
    };

    // Signing in replaces the token first; the state hears of the new account afterwards.
    std::optional<TrainingDrainResult> byToken;
    auto sending = drainFirst(&byToken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.held.load(); }, trainingWait(3)));
    runTask(other.auth().saveToken(secondToken, second, true));
    relay.release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return byToken.has_value(); }, trainingWait(3)));
    EXPECT_TRUE(byToken->ownerChanged);
    EXPECT_FALSE(byToken->failure);
    EXPECT_EQ(relay.sends(), 1) << "the request in flight ends; no other one starts";
    EXPECT_EQ(runTask(other.training().pendingCount(first)), 2);

    // The same when the state is the first to change.
    runTask(other.auth().saveToken(firstToken, first, true));
    relay.holdNext(961);
    std::optional<TrainingDrainResult> byState;
    auto sending2 = drainFirst(&byState);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.held.load(); }, trainingWait(3)));
    other.state().onLoggedIn(second);
    relay.release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return byState.has_value(); }, trainingWait(3)));
    EXPECT_TRUE(byState->ownerChanged);
    EXPECT_EQ(relay.sends(), 2);
    EXPECT_EQ(runTask(other.training().pendingCount(first)), 1);

    EXPECT_EQ(relay.reached(), (std::map<qint64, int>{{960, 1}, {961, 1}}));
    EXPECT_TRUE(runTask(store().api().fetch(70)).sessions.isEmpty())
        << "the second account holds none of the first one's sessions";
    runTask(app().auth().saveToken(firstToken, first, true));
    EXPECT_EQ(sessionIds(runTask(store().api().fetch(70))), (QList<qint64>{960, 961}));
}

// Entries whose session or measures cannot be read: no request carries them, they are never
// marked sent nor expire, and they stay on disk with their reason; the text they came in is
// kept in a copy before the file is first written again.
TEST_F(TrainingLive, UnreadableEntriesAreNeverSentNorExpire) {
    const QString owner = signUp().toLower();
    const QString token = runTask(app().auth().getToken()).value_or(QString());
    CountingRelay relay(server->port(), -1, /*dropHeld=*/false);
    TestContext viaRelay(relay.baseUrl());
    AppContext &other = *viaRelay.context;
    runTask(other.auth().saveToken(token, owner, true));
    other.state().onLoggedIn(owner);
    TrainingStore &training = other.training();
    QDateTime now = QDateTime::currentDateTime();
    training.setClock([&now] { return now; });

    // A number nlohmann cannot hold goes in as text in place of a marker.
    constexpr const char *kMarker = "424242424242";
    const struct {
        const char *name;
        std::function<void(Json &entry)> damage;
    } damages[] = {
        {"a session id beyond 64 bits", [](Json &e) { e["session"]["id"] = 424242424242; }},
        {"a team id of 1e300", [](Json &e) { e["session"]["teamId"] = 1e300; }},
        {"a value that is text", [](Json &e) { e["measures"][0]["value"] = "setenta"; }},
        {"a measure id beyond 64 bits", [](Json &e) { e["measures"][0]["id"] = 424242424242; }},
        {"measures that are not a list", [](Json &e) { e["measures"] = "nenhuma"; }},
        {"a waiting mark that is not a flag", [](Json &e) { e["pending"] = "sim"; }},
    };
    Json entries = entriesFor(training, 980, 1 + int(std::size(damages)), 80, owner);
    for (size_t i = 0; i < std::size(damages); ++i) damages[i].damage(entries[i + 1]);
    Json file = Json::object();
    file["sessions"] = entries;
    QByteArray text = QByteArray::fromStdString(file.dump());
    text.replace(kMarker, "18446744073709551616");
    training.fileStore().writeBlocking(text);
    const Json asWritten = Json::parse(text.toStdString());

    const TrainingDrainResult run = runTask(training.drainPending(owner));
    EXPECT_FALSE(run.failure);
    EXPECT_EQ(run.waiting, 1);
    EXPECT_EQ(run.stillPending, 0);
    EXPECT_EQ(run.unreadable, int(std::size(damages)));
    EXPECT_EQ(relay.sends(), 1) << "no request for what cannot be read";
    EXPECT_EQ(relay.reached(), (std::map<qint64, int>{{980, 1}}));
    EXPECT_EQ(runTask(training.pendingCount(owner)), 0);
    EXPECT_EQ(trainingform::refusalLines(run).size(), 1);

    // The original text, in a copy beside the file.
    const QStringList copies = training.fileStore().corruptCopies();
    ASSERT_EQ(copies.size(), 1);
    QFile copy(copies.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll() == text);

    // A day and more later the sent session expires; the unreadable ones stay as they were,
    // with their reason.
    now = now.addSecs(25 * 3600);
    const TrainingDrainResult later = runTask(training.drainPending(owner));
    EXPECT_EQ(later.expired, 1);
    EXPECT_EQ(later.unreadable, int(std::size(damages)));
    EXPECT_EQ(relay.sends(), 1);
    const Json kept = Json::parse(training.fileStore().readBlocking().value_or("{}").toStdString());
    ASSERT_EQ(kept["sessions"].size(), std::size(damages));
    for (size_t i = 0; i < std::size(damages); ++i) {
        SCOPED_TRACE(damages[i].name);
        Json entry = kept["sessions"][i];
        ASSERT_TRUE(entry.contains("unreadable"));
        EXPECT_TRUE(entry["unreadable"].is_string());
        entry.erase("unreadable");
        EXPECT_EQ(entry, asWritten["sessions"][i + 1]) << "kept as it came";
    }
    EXPECT_EQ(training.fileStore().corruptCopies(), copies) << "one copy for one damage";
}

// A token handed out to another account never carries this account's sessions, whether it is
// the one in memory or the one the credential store kept.
TEST_F(TrainingLive, AnotherAccountsTokenNeverCarriesTheOwnersSessions) {
    const QString first = signUp().toLower();
    const QString firstToken = runTask(app().auth().getToken()).value_or(QString());
    const QString second = signUp().toLower();
    const QString secondToken = runTask(app().auth().getToken()).value_or(QString());

    CountingRelay relay(server->port(), -1, /*dropHeld=*/false);
    TestContext viaRelay(relay.baseUrl());
    AppContext &other = *viaRelay.context;
    other.state().onLoggedIn(first);
    runTask(other.training().appendSaved(entriesFor(other.training(), 970, 2, 75, first),
                                         Json::object()));

    // The second account's token in memory while the state still names the first.
    runTask(other.auth().saveToken(secondToken, second, true));
    const TrainingDrainResult inMemory = runTask(other.training().drainPending(first));
    EXPECT_EQ(inMemory.failure, TrainingLoadFailure::sessao);
    EXPECT_EQ(inMemory.stillPending, 2);
    EXPECT_EQ(relay.sends(), 0);

    // A start with the second account's token remembered, and the first one's state.
    std::unique_ptr<AppContext> restarted = viaRelay.reopen();
    restarted->state().build();
    runTask(restarted->state().whenLoaded());
    restarted->state().onLoggedIn(first);
    const TrainingDrainResult stored = runTask(restarted->training().drainPending(first));
    EXPECT_EQ(stored.failure, TrainingLoadFailure::sessao);
    EXPECT_EQ(relay.sends(), 0);
    restarted.reset();

    // The first account's own token sends them.
    runTask(other.auth().saveToken(firstToken, first, true));
    const TrainingDrainResult own = runTask(other.training().drainPending(first));
    EXPECT_FALSE(own.failure);
    EXPECT_EQ(own.stillPending, 0);
    EXPECT_EQ(relay.reached(), (std::map<qint64, int>{{970, 1}, {971, 1}}));
    runTask(app().auth().saveToken(secondToken, second, true));
    EXPECT_TRUE(runTask(store().api().fetch(75)).sessions.isEmpty())
        << "the second account holds none of the first one's sessions";
}

// The training file removed under the application, alone or with its whole data folder, or put
// back older (a backup restored with its times) or empty (the folder made again by a sync
// client with a placeholder): the session saved before is still counted as waiting, a run sends
// it, and the file is back with it marked sent.
TEST_F(TrainingLive, ASessionWhoseFileWentIsStillCountedAndSent) {
    const QString owner = signUp().toLower();
    enum class Then { nothingBack, olderCopy, emptyFolderFile };
    const struct {
        const char *name;
        bool folder;
        Then then;
        qint64 id;
    } cases[] = {{"the file removed", false, Then::nothingBack, 990},
                 {"the data folder removed", true, Then::nothingBack, 991},
                 {"an older copy put back", false, Then::olderCopy, 992},
                 {"the folder made again with an empty file", true, Then::emptyFolderFile, 993}};
    QTemporaryDir backups;
    const QString backup = backups.filePath(QStringLiteral("quorvel_training.json"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = store().fileStore().filePath();
        QFile::remove(backup);
        if (QFile::exists(path)) {
            ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), path, backup}),
                      0);
        }
        runTask(store().appendSaved(entriesFor(store(), c.id, 1, 90, owner), Json::object()));
        ASSERT_EQ(runTask(store().pendingCount(owner)), 1);
        if (c.folder)
            ASSERT_TRUE(QDir(store().fileStore().folder()).removeRecursively());
        else
            ASSERT_TRUE(QFile::remove(path));
        if (c.then == Then::olderCopy) {
            ASSERT_TRUE(QFile::exists(backup));
            ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), backup, path}),
                      0);
        } else if (c.then == Then::emptyFolderFile) {
            ASSERT_TRUE(QDir().mkpath(store().fileStore().folder()));
            QFile placeholder(path);
            ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
        }
        EXPECT_FALSE(store().isFileOnDisk());

        EXPECT_EQ(runTask(store().pendingCount(owner)), 1) << "what the screen shows waiting";
        const TrainingDrainResult run = runTask(store().drainPending(owner));
        EXPECT_FALSE(run.failure);
        EXPECT_EQ(run.waiting, 1);
        EXPECT_EQ(run.stillPending, 0);
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_TRUE(store().isFileOnDisk());
        const Json file = fileJson();
        ASSERT_TRUE(file.is_object());
        const Json sessions = file.value("sessions", Json::array());
        const auto entry = std::find_if(sessions.begin(), sessions.end(), [&](const Json &e) {
            return e.value("session", Json::object()).value("id", qint64(0)) == c.id;
        });
        ASSERT_NE(entry, sessions.end());
        EXPECT_EQ(entry->value("pending", true), false);
    }
    EXPECT_EQ(sessionIds(runTask(store().api().fetch(90))), (QList<qint64>{990, 991, 992, 993}));
}

// The sessions of the training file, each there once and none null; while something that is no
// file stands at its path, those the store holds for it.
std::map<qint64, Held> sessionsHeld(TrainingStore &store, const QString &owner) {
    std::map<qint64, Held> out;
    const QString path = store.fileStore().filePath();
    if (!QFileInfo(path).isFile()) {
        const TrainingLocal local = runTask(store.localAll(owner));
        for (const TrainingSession &s : local.sessions)
            out[s.id].pending = local.pendingIds.contains(s.id);
        for (const TrainingMeasure &m : local.measures) out[m.sessionId].values[m.id] = m.value;
        return out;
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const Json file = Json::parse(f.readAll().toStdString(), nullptr, false);
    EXPECT_TRUE(file.is_object());
    for (const Json &entry : file.value("sessions", Json::array())) {
        EXPECT_TRUE(entry.is_object()) << entry.dump();
        const auto session =
            entry.is_object() ? TrainingSession::tryFromJson(entry["session"]) : std::nullopt;
        if (!session) continue;
        EXPECT_EQ(out.count(session->id), 0u) << "session " << session->id << " twice";
        Held &held = out[session->id];
        held.pending = entry.value("pending", false);
        for (const Json &m : entry.value("measures", Json::array()))
            if (const auto measure = TrainingMeasure::tryFromJson(m))
                held.values[measure->id] = measure->value;
    }
    return out;
}

// A session saved while the server is away, then something else put at the training file's
// path: an older copy with its times, an empty or half-written file, a file holding another
// waiting session or this one's id with other values, a folder, or a backup from before one of
// its measures was deleted. Through a sending pass with the server away, one with it back, a save
// of another session and the quit's write-back, every session is on the server or in the file
// with its last values, never null nor twice; the next start sends what still waits.
TEST_F(TrainingLive, WhatThisRunSavedOutlivesWhateverIsPutAtThePath) {
    const QString owner = signUp().toLower();
    const QString token = runTask(app().auth().getToken()).value_or(QString());
    CountingRelay relay(server->port(), -1, /*dropHeld=*/false);
    enum class Put {
        olderCopy,
        emptyFile,
        halfWritten,
        anotherWaiting,
        sameIdOtherValues,
        folder,
        backupBeforeDeletion
    };
    const struct {
        const char *name;
        Put put;
        qint64 id; // of the session, and of the team: each case has its own
    } cases[] = {
        {"an older copy", Put::olderCopy, 1100},
        {"an empty file", Put::emptyFile, 1110},
        {"a half-written file", Put::halfWritten, 1120},
        {"a file with another waiting session", Put::anotherWaiting, 1130},
        {"a file with this session's id and other values", Put::sameIdOtherValues, 1140},
        {"a folder", Put::folder, 1150},
        {"a backup from before a measure was deleted", Put::backupBeforeDeletion, 1160},
    };
    const auto copyKeepingTimes = [](const QString &from, const QString &to) {
        return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-p"), from, to}) == 0;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        relay.away = true;
        TestContext run(relay.baseUrl());
        runTask(run.context->auth().saveToken(token, owner, true));
        run.context->state().onLoggedIn(owner);
        TrainingStore *training = &run.context->training();
        const QString path = training->fileStore().filePath();
        const auto entryOf = [&](qint64 id, const Values &values) {
            QList<TrainingMeasure> measures;
            for (const auto &[measureId, value] : values)
                measures << trainingMeasure(measureId, id, measureId % 10, value);
            return training->newEntry(trainingSession(id, c.id), measures, owner);
        };
        // Renamed into place, as a sync client or a restore puts a file.
        const auto putInPlace = [&](const QByteArray &bytes) {
            const QString aside = path + QStringLiteral(".posto");
            QFile f(aside);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            LocalStore::renameReplacing(aside, path);
        };
        std::map<qint64, Values> expected;
        const auto expectKept = [&](const char *step) {
            SCOPED_TRACE(step);
            const std::map<qint64, Values> onServer = sessionsOnServer(store(), c.id);
            const std::map<qint64, Held> held = sessionsHeld(*training, owner);
            for (const auto &[id, values] : expected) {
                SCOPED_TRACE(id);
                const bool sent = onServer.count(id) > 0;
                if (sent) {
                    EXPECT_EQ(onServer.at(id), values);
                }
                const bool waiting = held.count(id) > 0 && held.at(id).pending;
                EXPECT_TRUE(sent || waiting) << "neither on the server nor waiting";
                if (held.count(id) > 0) {
                    EXPECT_EQ(held.at(id).values, values);
                }
            }
        };

        // The file before the session, and with it.
        QTemporaryDir backups;
        const QString before = backups.filePath(QStringLiteral("antes.json"));
        const QString withIt = backups.filePath(QStringLiteral("com.json"));
        runTask(training->appendSaved(Json::array(), Json::object()));
        ASSERT_TRUE(copyKeepingTimes(path, before));
        expected[c.id] = {{c.id * 10 + 1, 71.5}, {c.id * 10 + 2, 64.25}};
        runTask(
            training->appendSaved(Json::array({entryOf(c.id, expected[c.id])}), Json::object()));
        ASSERT_TRUE(copyKeepingTimes(path, withIt));

        switch (c.put) {
        case Put::olderCopy:
            ASSERT_TRUE(copyKeepingTimes(before, path));
            break;
        case Put::emptyFile:
            putInPlace(QByteArray());
            break;
        case Put::halfWritten: {
            QFile whole(withIt);
            ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
            const QByteArray bytes = whole.readAll();
            putInPlace(bytes.left(bytes.size() / 2));
            break;
        }
        case Put::anotherWaiting:
            expected[c.id + 5] = {{c.id * 10 + 5, 55.5}};
            putInPlace(QByteArray::fromStdString(
                Json{{"sessions", Json::array({entryOf(c.id + 5, expected[c.id + 5])})}}.dump()));
            break;
        case Put::sameIdOtherValues:
            putInPlace(QByteArray::fromStdString(
                Json{{"sessions",
                      Json::array({entryOf(c.id, {{c.id * 10 + 1, 99}, {c.id * 10 + 2, 98}})})}}
                    .dump()));
            break;
        case Put::folder:
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/dentro")));
            break;
        case Put::backupBeforeDeletion:
            runTask(training->deleteMeasure(c.id * 10 + 2));
            expected[c.id].erase(c.id * 10 + 2);
            ASSERT_TRUE(copyKeepingTimes(withIt, path));
            break;
        }

        const TrainingDrainResult away = runTask(training->drainPending(owner));
        EXPECT_EQ(away.failure, TrainingLoadFailure::rede);
        EXPECT_EQ(away.stillPending, int(expected.size()));
        expectKept("a pass with the server away");

        relay.away = false;
        const TrainingDrainResult up = runTask(training->drainPending(owner));
        EXPECT_FALSE(up.failure);
        EXPECT_EQ(up.stillPending, 0);
        EXPECT_EQ(sessionsOnServer(store(), c.id), expected);
        expectKept("a pass with the server up");

        relay.away = true;
        const Json next = entryOf(c.id + 1, {{c.id * 10 + 3, 80.75}});
        if (c.put == Put::folder) {
            EXPECT_THROW(runTask(training->appendSaved(Json::array({next}), Json::object())),
                         LocalStoreError);
        } else {
            runTask(training->appendSaved(Json::array({next}), Json::object()));
            expected[c.id + 1] = {{c.id * 10 + 3, 80.75}};
        }
        expectKept("a save of another session");

        if (c.put == Put::folder) {
            EXPECT_TRUE(training->flushFileBlocking()) << "what the server has is not at stake";
            EXPECT_EQ(training->fileObstacle(),
                      QStringLiteral("uma pasta ocupa o lugar de ") + path);
            EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("dentro")});
            ASSERT_TRUE(QDir(path).removeRecursively());
        }
        EXPECT_TRUE(training->flushFileBlocking());
        EXPECT_TRUE(QFileInfo(path).isFile());
        expectKept("the quit's write-back");
        EXPECT_EQ(sessionsHeld(*training, owner).size(), expected.size());

        // The next start sends what still waits.
        run.restart({});
        training = &run.context->training();
        run.context->state().onLoggedIn(owner);
        relay.away = false;
        EXPECT_FALSE(runTask(training->drainPending(owner)).failure);
        EXPECT_EQ(sessionsOnServer(store(), c.id), expected);
    }
}

// Run 1 saves a session while the server is away (and sends it, deletes one of its measures, or
// keeps another account's session beside it) and quits; run 2 signs in and reads the file, its
// pass finding the server away; then a file is put at the path that would take back what run 2
// read: the session with other values, an older copy showing it waiting after it was sent (and,
// for one row, after run 2 dropped it as expired), a copy from before the deletion, a copy with
// the other account's entries run 2 removed. After a sending pass and the quit, the server and
// the file hold the values run 2 read, each session reached the server once, what run 2 dropped
// stays out, and a third run sends nothing more.
TEST_F(TrainingLive, WhatARunReadStandsAgainstAFilePutAtThePathLater) {
    const QString owner = signUp().toLower();
    const QString token = runTask(app().auth().getToken()).value_or(QString());
    const QString another = QStringLiteral("outra.conta@exemplo.com");
    CountingRelay relay(server->port(), -1, /*dropHeld=*/false);
    enum class Run1 { saved, sent, measureDeleted, anotherAccountBeside, sentThenExpired };
    const struct {
        const char *name;
        Run1 run1;
        qint64 id; // of the session, and of the team: each case has its own
    } cases[] = {
        {"a copy with other values", Run1::saved, 1200},
        {"an older copy showing a sent session as waiting", Run1::sent, 1210},
        {"a copy from before a measure was deleted", Run1::measureDeleted, 1220},
        {"a copy with a removed account's entries", Run1::anotherAccountBeside, 1230},
        {"an older copy of a sent session that expired", Run1::sentThenExpired, 1240},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        relay.away = true;
        TestContext run(relay.baseUrl());
        runTask(run.context->auth().saveToken(token, owner, true));
        QDateTime now = QDateTime::currentDateTime();
        TrainingStore *training = nullptr;
        const auto start = [&] {
            run.context->state().onLoggedIn(owner);
            training = &run.context->training();
            training->setClock([&now] { return now; });
        };
        start();
        const QString path = training->fileStore().filePath();
        const auto entryOf = [&](qint64 id, const Values &values, const QString &who) {
            QList<TrainingMeasure> measures;
            for (const auto &[measureId, value] : values)
                measures << trainingMeasure(measureId, id, measureId % 10, value);
            return training->newEntry(trainingSession(id, c.id), measures, who);
        };
        const auto onDisk = [&] {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            return f.readAll();
        };

        // Run 1.
        const Values saved{{c.id * 10 + 1, 71.5}, {c.id * 10 + 2, 64.25}};
        Json entries = Json::array({entryOf(c.id, saved, owner)});
        if (c.run1 == Run1::anotherAccountBeside)
            entries.push_back(entryOf(c.id + 5, {{c.id * 10 + 5, 55.5}}, another));
        runTask(training->appendSaved(entries, Json::object()));
        QByteArray put = onDisk();
        Values expected = saved;
        switch (c.run1) {
        case Run1::saved: {
            Json other = Json::parse(put.toStdString());
            other["sessions"][0]["measures"][0]["value"] = 99;
            put = QByteArray::fromStdString(other.dump());
            break;
        }
        case Run1::sent:
        case Run1::sentThenExpired:
            relay.away = false;
            EXPECT_EQ(runTask(training->drainPending(owner)).stillPending, 0);
            relay.away = true;
            break;
        case Run1::measureDeleted:
            runTask(training->deleteMeasure(c.id * 10 + 2));
            expected.erase(c.id * 10 + 2);
            break;
        case Run1::anotherAccountBeside:
            break;
        }
        EXPECT_TRUE(training->flushFileBlocking());

        // Run 2 reads the file, and drops what it must.
        run.restart({});
        if (c.run1 == Run1::sentThenExpired) now = now.addSecs(25 * 3600);
        start();
        const TrainingDrainResult read = runTask(training->drainPending(owner));
        EXPECT_EQ(read.expired, c.run1 == Run1::sentThenExpired ? 1 : 0);
        if (c.run1 == Run1::anotherAccountBeside) runTask(training->removeAccountEntries(another));

        // Renamed into place, as a sync client or a restore puts a file.
        const QString aside = path + QStringLiteral(".posto");
        {
            QFile f(aside);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(put);
        }
        LocalStore::renameReplacing(aside, path);

        relay.away = false;
        const TrainingDrainResult pass = runTask(training->drainPending(owner));
        EXPECT_FALSE(pass.failure);
        EXPECT_EQ(pass.stillPending, 0);
        EXPECT_TRUE(training->flushFileBlocking());

        const bool dropped = c.run1 == Run1::sentThenExpired;
        const auto expectKept = [&](const char *step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(sessionsOnServer(store(), c.id),
                      (std::map<qint64, Values>{{c.id, expected}}));
            EXPECT_EQ(relay.reached()[c.id], 1) << "sent once in all";
            EXPECT_EQ(relay.reached().count(c.id + 5), 0u) << "another account's session";
            const std::map<qint64, Held> held = sessionsHeld(*training, owner);
            if (dropped) {
                EXPECT_EQ(held.size(), 0u);
            } else {
                ASSERT_EQ(held.size(), 1u);
                ASSERT_EQ(held.count(c.id), 1u);
                EXPECT_FALSE(held.at(c.id).pending);
                EXPECT_EQ(held.at(c.id).values, expected);
            }
        };
        expectKept("the pass and the quit");

        run.restart({});
        start();
        EXPECT_FALSE(runTask(training->drainPending(owner)).failure);
        expectKept("a third run");
    }
}

// An entry whose session cannot be read, carrying the id of a readable waiting session as text,
// before or after it in the file the run first reads, or in a file put in place of one whose
// readable entry the run had read: both stay, the readable one is sent with its values and the
// other is kept unsent with its mark, through a save, a pass and a restart.
TEST_F(TrainingLive, AnEntryThatCannotBeReadNeverTakesTheReadableOnesPlace) {
    const QString owner = signUp().toLower();
    const QString token = runTask(app().auth().getToken()).value_or(QString());
    const struct {
        const char *name;
        bool damagedFirst;
        bool putInPlace;
        qint64 id; // of the readable session, and the team
    } cases[] = {
        {"the damaged entry first in the file read", true, false, 1300},
        {"the readable entry first in the file read", false, false, 1310},
        {"the damaged entry first in a file put in place", true, true, 1320},
        {"the readable entry first in a file put in place", false, true, 1330},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool damagedFirst = c.damagedFirst;
        const qint64 id = c.id;
        CountingRelay relay(server->port(), -1, /*dropHeld=*/false);
        TestContext run(relay.baseUrl());
        runTask(run.context->auth().saveToken(token, owner, true));
        run.context->state().onLoggedIn(owner);
        TrainingStore *training = &run.context->training();
        const Json readable = training->newEntry(
            trainingSession(id, id), {trainingMeasure(id * 10 + 1, id, 1, 61.5)}, owner);
        Json damaged = readable;
        damaged["session"]["id"] = std::to_string(id);
        damaged["session"]["teamId"] = 1e300;
        damaged["measures"][0]["value"] = 12.5;
        const Json sessions =
            damagedFirst ? Json::array({damaged, readable}) : Json::array({readable, damaged});
        const QByteArray both = QByteArray::fromStdString(Json{{"sessions", sessions}}.dump());
        if (c.putInPlace) {
            training->fileStore().writeBlocking(
                QByteArray::fromStdString(Json{{"sessions", Json::array({readable})}}.dump()));
            ASSERT_EQ(runTask(training->pendingCount(owner)), 1);
            // Renamed into place, as a sync client or a restore puts a file.
            const QString aside = training->fileStore().filePath() + QStringLiteral(".posto");
            QFile f(aside);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(both);
            f.close();
            LocalStore::renameReplacing(aside, training->fileStore().filePath());
        } else {
            training->fileStore().writeBlocking(both);
        }

        relay.away = true;
        runTask(training->appendSaved(
            Json::array(
                {training->newEntry(trainingSession(id + 1, id),
                                    {trainingMeasure(id * 10 + 2, id + 1, 2, 70.25)}, owner)}),
            Json::object()));
        EXPECT_EQ(runTask(training->pendingCount(owner)), 2);
        relay.away = false;
        const TrainingDrainResult pass = runTask(training->drainPending(owner));
        EXPECT_FALSE(pass.failure);
        EXPECT_EQ(pass.stillPending, 0);
        EXPECT_EQ(pass.unreadable, 1);

        const auto expectBoth = [&](const char *step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(sessionsOnServer(store(), id),
                      (std::map<qint64, Values>{{id, {{id * 10 + 1, 61.5}}},
                                                {id + 1, {{id * 10 + 2, 70.25}}}}));
            EXPECT_EQ(relay.reached(), (std::map<qint64, int>{{id, 1}, {id + 1, 1}}));
            QFile f(training->fileStore().filePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const Json file = Json::parse(f.readAll().toStdString(), nullptr, false);
            ASSERT_EQ(file["sessions"].size(), 3u) << file.dump();
            Json kept = file["sessions"][damagedFirst ? 0 : 1];
            EXPECT_TRUE(kept.contains("unreadable"));
            kept.erase("unreadable");
            EXPECT_EQ(kept, damaged) << "kept as it came";
            const Json &sent = file["sessions"][damagedFirst ? 1 : 0];
            EXPECT_EQ(sent["session"], readable["session"]);
            EXPECT_EQ(sent["measures"], readable["measures"]);
            EXPECT_EQ(sent["pending"], false);
        };
        expectBoth("the pass");
        run.restart({});
        run.context->state().onLoggedIn(owner);
        training = &run.context->training();
        EXPECT_FALSE(runTask(training->drainPending(owner)).failure);
        expectBoth("a restart");
    }
}

} // namespace
} // namespace tessaly::test
