// Finishing and synchronising against a scripted server whose answers each test chooses:
// refusals, 5xx, slow answers, and a data file that cannot be written.
#include "core/app_state/local_store.h"
#include "support/scripted_server.h"
#include "sync_fixture.h"
#include "sync_samples.h"

#include <QFile>
#include <QSignalSpy>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <thread>

namespace tessaly::test {
namespace {

using sync_samples::parse;
// Accounts of the tests: the Rig signs in as A with token-a, and the account-change cases sign in
// B with token-b, so a request's authorization header shows whose session sent it.
const QString kA = QStringLiteral("a@exemplo.com");
const QString kB = QStringLiteral("b@exemplo.com");

// An accepting answer for routes where a test only needs the server to succeed.
ScriptedServer::Handler okJson() { return ScriptedServer::json(200, R"({"ok":true})"); }

// Wraps a handler so its answer comes only after the delay; while the request stays open, a test
// has time to log out or switch account. The handler is captured by value, so the wrapper holds
// its own copy.
ScriptedServer::Handler slowly(std::chrono::milliseconds delay, ScriptedServer::Handler then) {
    return [delay, then](const httplib::Request &req, httplib::Response &res) {
        std::this_thread::sleep_for(delay);
        then(req, res);
    };
}

// A notifier over its own data file whose writes can be made to fail, using the services of a
// context pointed at the scripted server, signed in as account A.
class Rig {
public:
    Rig() {
        LocalStore store(t.dir.filePath(QStringLiteral("rig")),
                         QStringLiteral("quorvel_data.json"));
        // Each rename that moves a written file into place first bumps the shared counter, and
        // throws instead of moving once the counter reaches the threshold; that is how a failed
        // write is made. The lambda holds the shared pointers, so a later failWritesFrom reaches
        // it.
        store.setRenameFunction(
            [writes = m_writes, failFrom = m_failFrom](const QString &from, const QString &to,
                                                       LocalStore::Placement placement) {
                // Example: after 5 writes, failWritesFrom(2) sets the threshold to 7; the next
                // rename makes the count 6 and goes through, and the one after makes it 7 and
                // throws. The default INT_MAX is far beyond any count a test reaches.
                if (++*writes >= *failFrom) throw LocalStoreError("disco cheio");
                LocalStore::moveIntoPlace(from, to, placement);
            });
        // A handle built from the same store, kept only so onDisk can read the file back.
        m_store = std::make_unique<LocalStore>(store);
        n = std::make_unique<AppStateNotifier>(store);
        n->attachServices(t.context->state().services());
        // The load is awaited before signing in, so onLoggedIn works on the loaded state instead
        // of racing the load.
        n->build();
        runTask(n->whenLoaded());
        signIn(QStringLiteral("token-a"), kA);
        // Records the URL path of every reply the context's network manager finishes, in order, so
        // answersTo can wait for requests whose answer a call does not await.
        QObject::connect(&t.context->network(), &QNetworkAccessManager::finished, n.get(),
                         [this](QNetworkReply *reply) { m_answered.append(reply->url().path()); });
    }

    // Stores the token as remembered for the email in the context's auth, then switches the
    // notifier to that account.
    void signIn(const QString &token, const QString &email) {
        runTask(t.context->auth().saveToken(token, email, true));
        n->onLoggedIn(email);
    }
    // Writes of the data file fail from the k-th one after now on (1 = the next one).
    void failWritesFrom(int k) { *m_failFrom = *m_writes + k; }
    // Decodes the data file as it is right now; when there is no file, the empty object is decoded
    // instead.
    AppState onDisk() const {
        return AppState::decode(m_store->readBlocking().value_or(QByteArray("{}")));
    }
    const AppState &state() const { return n->state(); }
    // Runs the finish of the current game to its end and returns its result.
    FinishResult finish() { return runTask(n->saveCurrentGameToServer()); }
    int answersTo(const QString &path) const { return m_answered.count(path); }

    // Members are initialised in declaration order, so the server exists before the context takes
    // its base URL; they are destroyed in reverse, the notifier first and the server last.
    ScriptedServer server;
    TestContext t{server.baseUrl()};
    std::unique_ptr<AppStateNotifier> n;

private:
    // Renames done through the Rig's store, shared with the rename function.
    std::shared_ptr<std::atomic<int>> m_writes = std::make_shared<std::atomic<int>>(0);
    // The write count at which renames start failing; INT_MAX means none fail.
    std::shared_ptr<std::atomic<int>> m_failFrom = std::make_shared<std::atomic<int>>(INT_MAX);
    std::unique_ptr<LocalStore> m_store;
    QStringList m_answered;
};

// Returns a pointer into s.games that stays valid only while s lives unchanged, or null when no
// game has the id.
const Game *gameOf(const AppState &s, qint64 id) {
    for (const Game &g : s.games)
        if (g.id == id) return &g;
    return nullptr;
}

TEST(FinishOutcomes, EveryAnswerOfTheServerAndOfTheDisk) {
    const Seed ids;
    // A fresh id keeps the scoutless game apart from the seeded ones.
    const qint64 scoutlessId = freshId();
    enum Kind { scouted, scoutless };
    struct Case {
        const char *name;
        Kind kind;
        ScriptedServer::Handler answer;
        int failWritesFrom; // 0: the disk never fails
        FinishResult expected;
        bool finished;
        // Length of the kind's queue: pendingSaves for a scouted finish, pendingGamePushes for a
        // scoutless one.
        int queued;
        int cached;
    };
    const QString offline =
        QStringLiteral("Jogo salvo localmente. Será enviado ao servidor quando você reconectar.");
    const QString expired =
        QStringLiteral("Sua sessão expirou. Entre de novo para salvar o jogo — nada foi perdido.");
    const QString notWritten = QStringLiteral("Não foi possível gravar o jogo neste aparelho.");
    // The table's expectations: a 2xx keeps the finish and caches 3 lines for the scouted game. A
    // 5xx is treated as offline, keeping the finish and queuing one entry. A 401 or another 4xx
    // undoes it, and an empty error text gives the generic message. A failed local write undoes a
    // scoutless finish even when the server accepted it, while a scouted one the server accepted
    // stays finished.
    const Case cases[] = {
        {"saved", scouted, okJson(), 0, {true, QStringLiteral("Jogo salvo!")}, true, 0, 3},
        {"saved, file not written",
         scouted,
         okJson(),
         1,
         {true, QStringLiteral(
                    "Jogo salvo no servidor, mas não foi possível gravar o cache deste aparelho.")},
         true,
         0,
         3},
        {"refused",
         scouted,
         ScriptedServer::json(409, R"({"error":"Jogo já existe"})"),
         0,
         {false, QStringLiteral("Jogo já existe")},
         false,
         0,
         0},
        {"refused without text",
         scouted,
         ScriptedServer::json(400, R"({"error":""})"),
         0,
         {false, QStringLiteral("Erro ao salvar jogo no servidor.")},
         false,
         0,
         0},
        {"expired session",
         scouted,
         ScriptedServer::json(401, "{}"),
         0,
         {false, expired},
         false,
         0,
         0},
        {"server error", scouted, ScriptedServer::json(503, "{}"), 0, {true, offline}, true, 1, 3},
        {"server error, file not written",
         scouted,
         ScriptedServer::json(503, "{}"),
         1,
         {false,
          QStringLiteral(
              "Não foi possível gravar o jogo neste aparelho. Libere espaço e tente de novo.")},
         false,
         0,
         0},
        {"scoutless sent",
         scoutless,
         okJson(),
         0,
         {true, QStringLiteral("Jogo salvo!")},
         true,
         0,
         0},
        {"scoutless, expired session",
         scoutless,
         ScriptedServer::json(401, "{}"),
         0,
         {false, expired},
         false,
         0,
         0},
        {"scoutless, server error",
         scoutless,
         ScriptedServer::json(500, R"({"error":"falhou"})"),
         0,
         {true, QStringLiteral("Jogo salvo. Será enviado ao servidor quando houver conexão.")},
         true,
         1,
         0},
        // The queue could not be written: the user is not told that the game will be sent.
        {"scoutless, queue not written",
         scoutless,
         ScriptedServer::json(500, "{}"),
         2,
         {false, notWritten},
         true,
         1,
         0},
        {"scoutless, file not written", scoutless, okJson(), 1, {false, notWritten}, false, 0, 0},
    };
    // Each case gets its own Rig, so scripted answers, write counters and state never carry over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Both routes answer alike, so either kind of finish meets the case's answer.
        rig.server.on("POST", "/api/games/save-stats", c.answer);
        rig.server.on("POST", "/api/games", c.answer);
        const qint64 gameId = c.kind == scouted ? ids.game : scoutlessId;
        AppState seeded = scoutedState(rig.state(), ids);
        if (c.kind == scoutless) seeded = withScoutlessGame(seeded, ids.team, scoutlessId);
        rig.n->publish(seeded);
        // Failures are armed only after the seed is published, counting from the writes done so
        // far.
        if (c.failWritesFrom > 0) rig.failWritesFrom(c.failWritesFrom);

        EXPECT_EQ(rig.finish(), c.expected);
        const Game *g = gameOf(rig.state(), gameId);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->isFinished(), c.finished);
        const QList<Json> &queue =
            c.kind == scouted ? rig.state().pendingSaves : rig.state().pendingGamePushes;
        EXPECT_EQ(queue.size(), c.queued);
        EXPECT_EQ(rig.state().cachedStats.size(), c.cached);
        if (c.finished) {
            EXPECT_EQ(g->ourScore, c.kind == scouted ? 6 : 0);
            EXPECT_EQ(g->opponentScore, c.kind == scouted ? 7 : 5);
        }
        // Whatever was written last holds the game as the user was told.
        if (c.failWritesFrom == 0) {
            // Waits for pending writes so the file read next is the last one written. This runs
            // only when the disk never fails, since a throwing rename leaves the earlier file in
            // place.
            rig.n->flushAndDrain();
            const AppState disk = rig.onDisk(); // the game below points into it
            const Game *stored = gameOf(disk, gameId);
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->isFinished(), c.finished);
        }
    }
}

TEST(FinishOutcomes, NothingToFinish) {
    const Seed ids;
    struct Case {
        const char *name;
        // Takes the Rig's loaded state and returns the one to publish before finishing.
        std::function<AppState(AppState)> arrange;
        QString message;
    };
    const Case cases[] = {
        {"two unfinished games, none selected",
         [&](AppState s) {
             // Two unfinished games and no selection leave no single game to pick, unlike the
             // one-game case at the end of this test.
             s = withScoutlessGame(scoutedState(s, ids), ids.team, freshId());
             s.selectedGameId.reset();
             return s;
         },
         QStringLiteral("Nenhum jogo selecionado.")},
        {"selected game gone",
         [&](AppState s) {
             s = scoutedState(s, ids);
             // The selection names id 42, which the case expects no seeded game to have.
             s.selectedGameId = 42;
             return s;
         },
         QStringLiteral("Jogo não encontrado.")},
        {"no events and no typed points",
         [&](AppState s) {
             s = withScoutlessGame(s, ids.team, freshId());
             // There is only a scoutless game, and with its opponent's typed quarter points
             // cleared there is nothing to score.
             s.opponentManualQuarterScores = {};
             return s;
         },
         QStringLiteral("Nenhum evento registrado para este jogo.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const AppState before = c.arrange(rig.state());
        rig.n->publish(before);
        EXPECT_EQ(rig.finish(), (FinishResult{false, c.message}));
        // A refused finish leaves the games as they were, finishes none of them and sends no
        // request.
        EXPECT_EQ(rig.state().games.size(), before.games.size());
        for (const Game &g : rig.state().games) EXPECT_FALSE(g.isFinished());
        EXPECT_EQ(rig.server.requests().size(), 0u);
    }

    // The only unfinished game is the active one even when nothing is selected.
    Rig rig;
    rig.server.on("POST", "/api/games/save-stats", okJson());
    AppState s = scoutedState(rig.state(), ids);
    s.selectedGameId.reset();
    rig.n->publish(s);
    EXPECT_TRUE(rig.finish().success);
    // Finishing the lone unfinished game also makes it the selected one.
    EXPECT_EQ(rig.state().selectedGameId, ids.game);
}

// A finish that cannot be kept takes back its own change only: a merge or a click published
// while it waited for the disk or the server stays.
TEST(FinishOutcomes, ATakenBackFinishKeepsWhatWasPublishedWhileItWaited) {
    const Seed ids;
    const qint64 scoutlessId = freshId();
    struct Case {
        const char *name;
        bool scoutless;
        ScriptedServer::Handler answer;
        int failWritesFrom;
    };
    const Case cases[] = {
        {"offline, file not written", false, ScriptedServer::json(503, "{}"), 1},
        {"scoutless, file not written", true, okJson(), 1},
        {"scoutless, expired session", true, ScriptedServer::json(401, "{}"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.server.on("POST", "/api/games/save-stats", c.answer);
        rig.server.on("POST", "/api/games", c.answer);
        const qint64 gameId = c.scoutless ? scoutlessId : ids.game;
        AppState seeded = scoutedState(rig.state(), ids);
        if (c.scoutless) seeded = withScoutlessGame(seeded, ids.team, scoutlessId);
        PlayerGameStats earlier;
        earlier.playerId = ids.ze;
        // The earlier line belongs to another fresh game id, so it is not part of this finish;
        // after the undo it must be the only cached line, unchanged.
        earlier.gameId = freshId();
        earlier.nicknameSnapshot = QStringLiteral("Zé");
        earlier.fg2Made = 4;
        seeded.cachedStats = {earlier};
        rig.n->publish(seeded);
        if (c.failWritesFrom > 0) rig.failWritesFrom(c.failWritesFrom);

        // Once the finished game is out, a merge brings a team and the coach marks a favourite,
        // before the disk or the server has answered the finish.
        const qint64 mergedTeam = freshId();
        // Makes the meanwhile publish happen once, at the first state with the game finished.
        bool publishedMeanwhile = false;
        QObject::connect(
            rig.n.get(), &AppStateNotifier::stateChanged, rig.n.get(), [&](const AppState &s) {
                const Game *g = gameOf(s, gameId);
                if (publishedMeanwhile || g == nullptr || !g->isFinished()) return;
                publishedMeanwhile = true;
                // Because it is queued, the publish runs from the event loop while the finish
                // awaits the disk or the server, not inside the signal's emission.
                QMetaObject::invokeMethod(
                    rig.n.get(),
                    [&] {
                        // Built on the state current at that moment, which already holds the
                        // finished game, so the undo must remove only the finish's changes and
                        // keep the new team and favourite.
                        AppState next = rig.state();
                        next.teams.append(Team{mergedTeam, QStringLiteral("Onças"), std::nullopt});
                        next.favoriteTeamIds.insert(ids.team);
                        rig.n->publish(next);
                    },
                    Qt::QueuedConnection);
            });

        EXPECT_FALSE(rig.finish().success);
        // Without this check, the checks below could pass with no publish in between.
        ASSERT_TRUE(publishedMeanwhile);
        const AppState &after = rig.state();
        const Game *g = gameOf(after, gameId);
        ASSERT_NE(g, nullptr);
        // The game is back to in progress with no score, nothing is queued, and only the earlier
        // line is cached.
        EXPECT_FALSE(g->isFinished());
        EXPECT_EQ(g->status, QStringLiteral("in_progress"));
        EXPECT_FALSE(g->ourScore.has_value());
        EXPECT_TRUE(after.pendingSaves.isEmpty());
        ASSERT_EQ(after.cachedStats.size(), 1);
        EXPECT_EQ(after.cachedStats.first().toJson(), earlier.toJson());
        EXPECT_TRUE(std::any_of(after.teams.cbegin(), after.teams.cend(),
                                [&](const Team &t) { return t.id == mergedTeam; }));
        EXPECT_TRUE(after.favoriteTeamIds.contains(ids.team));
    }
}

TEST(FinishOutcomes, TheOpponentGetsATeamOfItsOwnForItsLines) {
    const Seed ids;
    // Runs once with no team for the opponent and once with a team whose name differs only in case
    // and spaces.
    for (const bool teamExists : {false, true}) {
        SCOPED_TRACE(teamExists ? "team exists" : "new team");
        Rig rig;
        rig.server.on("POST", "/api/games/save-stats", okJson());
        rig.server.on("POST", "/api/teams", okJson());
        rig.server.on("POST", "/api/players", okJson());
        AppState s = scoutedState(rig.state(), ids);
        // Padded and upper-case, the opponent still matches the existing team, so no team is
        // posted and the existing team's spelling is kept; a new team takes the trimmed name.
        s.games[0].opponent = QStringLiteral("  LEÕES ");
        if (teamExists) s.teams.append(Team{7, QStringLiteral("leões"), std::nullopt});
        s.gameOpponentStatsEnabled.insert(ids.game, true);
        s.opponentPlayers = {OpponentPlayer{1, ids.game, 4, QStringLiteral("Rival")},
                             OpponentPlayer{2, ids.game, 4, std::nullopt}};
        s.opponentEvents.append(
            OpponentEvent{1, ids.game, 2, EventType::fg3Made, 1, DateTime::now()});
        s.opponentEvents.append(
            OpponentEvent{2, ids.game, 1, EventType::ftMade, 2, DateTime::now()});
        rig.n->publish(s);

        EXPECT_TRUE(rig.finish().success);
        EXPECT_EQ(rig.server.count("POST", "/api/teams"), teamExists ? 0 : 1);
        ASSERT_EQ(rig.state().teams.size(), 2);
        const Team &snapshot = rig.state().teams[1];
        EXPECT_EQ(snapshot.name, teamExists ? QStringLiteral("leões") : QStringLiteral("LEÕES"));
        if (!teamExists) {
            EXPECT_EQ(snapshot.description, QStringLiteral("Adversário salvo automaticamente"));
        }
        // The snapshot player is the last one added, sits on the snapshot team and takes the
        // opponent entry's nickname, yet its line's nicknameSnapshot is Jogador 4.
        const Player &number4 = rig.state().players.last();
        EXPECT_EQ(number4.teamId, snapshot.id);
        EXPECT_EQ(number4.nickname, QStringLiteral("Rival"));
        EXPECT_EQ(rig.state().players.size(), 4);

        const Json body = Json::parse(rig.server.last("POST", "/api/games/save-stats").body);
        EXPECT_EQ(body["game"]["opponentScore"], 4);
        EXPECT_EQ(body["game"]["ourScore"], 6);
        // Three other lines plus one for the opponent, which holds one made three and one made
        // free throw: the 4 points of opponentScore.
        ASSERT_EQ(body["stats"].size(), 4u);
        const Json expectedLine = {
            {"playerId", number4.id}, {"gameId", ids.game}, {"nicknameSnapshot", "Jogador 4"},
            {"didPlay", true},        {"fg3Made", 1},       {"ftMade", 1}};
        EXPECT_EQ(body["stats"][3], expectedLine);
        // The snapshot player is sent without waiting; its answer comes in the end.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return rig.answersTo(QStringLiteral("/api/players")) == 1; }, 20000));
    }
}

// ---- Queue passes ----

Json save(qint64 gameId) {
    // A pending save as the queue holds it: the game, one stat line and the time it was saved.
    return Json{
        {"game", {{"id", gameId}, {"teamId", 1}}},
        {"stats",
         Json::array({{{"playerId", 5}, {"gameId", gameId}, {"didPlay", true}, {"fg2Made", 2}}})},
        {"savedAt", "2024-06-01T10:00:00.000"}};
}

TEST(QueuePasses, PendingSavesStopAtTheFirstFailureAndKeepOthersEntries) {
    const Json other = [] {
        // Stamped with another account, so a pass for A must leave it in place.
        Json e = save(9);
        e["accountEmail"] = "outra@exemplo.com";
        return e;
    }();
    // A game id given as a string makes the entry unreadable.
    const Json broken = parse(R"({"game":{"id":"x"},"stats":[]})");
    Json previouslyRefused = save(3);
    // An attempt count held as the string 2 is still read: one more refusal turns it into the
    // number 3, as refusedThird expects.
    previouslyRefused["attempts"] = "2";

    struct Case {
        const char *name;
        QList<Json> queue;
        std::vector<ScriptedServer::Handler> answers;
        int sent;
        QList<Json> after;
    };
    Json refusedOnce = save(1);
    refusedOnce["attempts"] = 1;
    refusedOnce["lastError"] = "Jogo duplicado";
    Json refusedThird = previouslyRefused;
    refusedThird["attempts"] = 3;
    refusedThird["lastError"] = "Jogo duplicado";
    const auto refused = ScriptedServer::json(409, R"({"error":"Jogo duplicado"})");
    // The cases show the rules of a pass. A 5xx stops it and keeps that entry and all after it. A
    // refusal does not stop it, and refusals are marked with attempts and lastError only when some
    // entry went. Another account's entry is skipped, and an unreadable entry ends the pass.
    const Case cases[] = {
        {"second meets no connection",
         {save(1), save(2), save(3)},
         {okJson(), ScriptedServer::json(503, "{}"), okJson()},
         1,
         {save(2), save(3)}},
        {"every one refused: unchanged, no marks",
         {save(1), save(2)},
         {refused},
         0,
         {save(1), save(2)}},
        {"refusals marked when something went",
         {save(1), previouslyRefused, save(4)},
         {refused, refused, okJson()},
         1,
         {refusedOnce, refusedThird}},
        {"another account's entry stays first", {other, save(1)}, {okJson()}, 1, {other}},
        {"an unreadable entry ends the pass",
         {save(1), broken, save(3)},
         {okJson()},
         1,
         {broken, save(3)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The list answers the requests in turn, as the cases expect.
        rig.server.on("POST", "/api/games/save-stats", c.answers);
        AppState s = rig.state();
        s.pendingSaves = c.queue;
        rig.n->publish(s);
        EXPECT_EQ(runTask(rig.n->syncPendingSaves()), c.sent);
        EXPECT_EQ(rig.state().pendingSaves, c.after);
        // Every request of the pass carries A's token.
        for (const auto &r : rig.server.requests())
            EXPECT_EQ(r.header("authorization"), "Bearer token-a");
        // The lines of what went are cached.
        EXPECT_EQ(rig.state().cachedStats.size(), c.sent);
        // After a pass that sent something, the file holds the same queue as the state.
        if (c.sent > 0) {
            EXPECT_EQ(rig.onDisk().pendingSaves, c.after);
        }
    }
}

TEST(QueuePasses, ALogoutDuringAPassWaitsForItAndSendsTheRestOnce) {
    Rig rig;
    // Each save is answered after 400 ms, so the logout comes while the first one is still open.
    rig.server.on("POST", "/api/games/save-stats", slowly(400ms, okJson()));
    AppState s = rig.state();
    s.pendingSaves = {save(1), save(2)};
    rig.n->publish(s);

    // Started but not awaited; waiting for the first request to arrive pumps the event loop that
    // drives it.
    QCoro::Task<int> running = rig.n->syncPendingSaves();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rig.server.count("POST", "/api/games/save-stats") == 1; }, 20000));
    // The logout waits for the running pass, which reports 1. The second save is sent once in all,
    // still with A's token, and afterwards the queue is empty and the account cleared.
    runTask(rig.n->logout());
    EXPECT_EQ(runTask(std::move(running)), 1);

    EXPECT_EQ(rig.server.count("POST", "/api/games/save-stats"), 2);
    for (const auto &r : rig.server.requests())
        EXPECT_EQ(r.header("authorization"), "Bearer token-a");
    EXPECT_EQ(Json::parse(rig.server.requests()[1].body)["game"]["id"], 2);
    EXPECT_TRUE(rig.state().pendingSaves.isEmpty());
    EXPECT_FALSE(rig.state().loggedIn);
    EXPECT_FALSE(rig.state().accountEmail);
}

TEST(QueuePasses, GamePushesDropUnreadableEntriesAndStopAtAFailure) {
    Rig rig;
    const auto gameJson = [](qint64 id) {
        Game g;
        g.id = id;
        g.teamId = 1;
        g.opponent = QStringLiteral("Leões");
        g.status = QStringLiteral("finished");
        g.ourScore = 0;
        g.opponentScore = 5;
        return g.toJson();
    };
    Json other = gameJson(9);
    other["accountEmail"] = "outra@exemplo.com";
    // The first push is accepted and the second gets 500.
    rig.server.on("POST", "/api/games", {okJson(), ScriptedServer::json(500, "{}")});
    AppState s = rig.state();
    // Holds another account's entry, an entry whose teamId is a string, then two games. The pass
    // skips the first, drops the unreadable one, sends game 1 and stops at game 2, which stays
    // queued.
    s.pendingGamePushes = {other, parse(R"({"id":3,"teamId":"x"})"), gameJson(1), gameJson(2)};
    rig.n->publish(s);
    EXPECT_EQ(runTask(rig.n->syncPendingGamePushes()), 1);
    EXPECT_EQ(rig.state().pendingGamePushes, (QList<Json>{other, gameJson(2)}));
    EXPECT_EQ(rig.server.count("POST", "/api/games"), 2);
}

// ---- Synchronisation ----

std::string downloadBody(const QList<Team> &teams) {
    // The body of GET /api/data with the given teams and empty player, game and stat lists.
    Json list = Json::array();
    for (const Team &t : teams) list.push_back(t.toJson());
    return Json{{"teams", list},
                {"players", Json::array()},
                {"games", Json::array()},
                {"stats", Json::array()}}
        .dump();
}

TEST(SyncRuns, OneAtATimeWithItsProgress) {
    Rig rig;
    rig.server.on("POST", "/api/teams", okJson());
    rig.server.on("POST", "/api/players", okJson());
    // The slow download keeps the run open while the test asks again and checks isSyncing.
    rig.server.on("GET", "/api/data",
                  slowly(300ms, ScriptedServer::json(
                                    200, downloadBody({Team{1, QStringLiteral("Tigres"), {}}}))));
    AppState s = rig.state();
    s.teams = {Team{1, QStringLiteral("Tigres"), {}}};
    // A syncFailed set beforehand must be cleared by a successful run.
    s.syncFailed = true;
    rig.n->publish(s);

    QList<SyncStatus> seen;
    QObject::connect(rig.n.get(), &AppStateNotifier::stateChanged, rig.n.get(),
                     [&](const AppState &st) {
                         // Only changes are recorded, so a status held across several publishes
                         // appears once.
                         if (seen.isEmpty() || !(seen.last() == st.syncStatus))
                             seen.append(st.syncStatus);
                     });
    rig.n->syncInBackground(true);
    // A second request while one runs starts nothing; the single GET proves it.
    rig.n->syncInBackground(true);
    EXPECT_TRUE(rig.n->isSyncing());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return rig.state().syncStatus.phase == SyncPhase::done; }, 20000));
    // While "done" shows, another request returns at once.
    rig.n->syncInBackground(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.n->isSyncing(); }, 20000));
    EXPECT_EQ(rig.server.count("GET", "/api/data"), 1);
    EXPECT_FALSE(rig.state().syncFailed);

    // fetchingData appears twice, at 0.55 for the download and at 0.8 for the merge, before done
    // at 1.0 and then idle.
    const QList<SyncStatus> expected = {
        {SyncPhase::pendingSaves, 0.05, QStringLiteral("Sincronizando salvamentos pendentes…")},
        {SyncPhase::syncingTeams, 0.25, QStringLiteral("Enviando times…")},
        {SyncPhase::syncingPlayers, 0.4, QStringLiteral("Enviando jogadores…")},
        {SyncPhase::fetchingData, 0.55, QStringLiteral("Buscando dados do servidor…")},
        {SyncPhase::fetchingData, 0.8, QStringLiteral("Mesclando dados…")},
        {SyncPhase::done, 1.0, std::nullopt},
        SyncStatus::idle(),
    };
    EXPECT_EQ(seen, expected);
}

TEST(SyncRuns, FailuresAndTeamsTheServerDidNotGet) {
    Rig rig;
    // The second team's send fails; the download does not have it.
    rig.server.on("POST", "/api/teams", {okJson(), ScriptedServer::json(500, "{}")});
    rig.server.on("GET", "/api/data",
                  {ScriptedServer::json(200, downloadBody({Team{1, QStringLiteral("Tigres"), {}}})),
                   ScriptedServer::json(404, "{}")});
    AppState s = rig.state();
    s.teams = {Team{1, QStringLiteral("Tigres"), {}}, Team{2, QStringLiteral("Novo"), {}}};
    rig.n->publish(s);

    runTask(rig.n->loadFromServer(false));
    // The merge keeps team 2 although the download lacks it.
    ASSERT_EQ(rig.state().teams.size(), 2);
    EXPECT_EQ(rig.state().teams[1].name, QStringLiteral("Novo"));
    EXPECT_FALSE(rig.state().syncFailed);

    // A download that fails: marked failed, idle, data untouched; the kept team goes again.
    runTask(rig.n->loadFromServer(true));
    EXPECT_TRUE(rig.state().syncFailed);
    EXPECT_EQ(rig.state().syncStatus, SyncStatus::idle());
    EXPECT_EQ(rig.state().teams.size(), 2);
    EXPECT_TRUE(rig.state().loggedIn);
    // Four posts, because both teams were posted in each run, including the one the server never
    // accepted.
    EXPECT_EQ(rig.server.count("POST", "/api/teams"), 4);
    const Json lastTeam = Json::parse(rig.server.last("POST", "/api/teams").body);
    EXPECT_EQ(lastTeam["name"], "Novo");

    // Without a token nothing happens and nothing is published.
    runTask(rig.t.context->auth().clearSession());
    QSignalSpy published(rig.n.get(), &AppStateNotifier::stateChanged);
    runTask(rig.n->loadFromServer(true));
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(rig.server.count("GET", "/api/data"), 2);
}

// A synchronisation of account A still running when the account changes sends nothing more
// with A's token into the new session and merges nothing of A's download.
TEST(SyncRuns, AnAccountChangeEndsTheRunningSynchronisation) {
    enum Change { anotherLogin, logout };
    struct Case {
        const char *name;
        const char *switchAt; // the request during which the account changes
        Change change;
    };
    const Case cases[] = {
        {"login of B while teams go", "/api/teams", anotherLogin},
        {"login of B during the download", "/api/data", anotherLogin},
        {"logout while teams go", "/api/teams", logout},
        {"logout during the download", "/api/data", logout},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Slow team posts and a slow download keep the chosen request open when the account
        // changes.
        rig.server.on("POST", "/api/teams", slowly(400ms, okJson()));
        rig.server.on("POST", "/api/players", okJson());
        rig.server.on("GET", "/api/data",
                      slowly(400ms, ScriptedServer::json(
                                        200, downloadBody({Team{1, QStringLiteral("Do A"), {}}}))));
        AppState s = rig.state();
        s.teams = {Team{1, QStringLiteral("Do A"), {}}, Team{2, QStringLiteral("Também do A"), {}}};
        s.players = {Player{10, 1, QStringLiteral("Zé"), 7, {}}};
        rig.n->publish(s);

        // Started but not awaited; the wait below pumps it until the chosen request reaches the
        // server.
        QCoro::Task<> running = rig.n->loadFromServer(false);
        const std::string path = c.switchAt;
        const std::string method = path == "/api/data" ? "GET" : "POST";
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.server.count(method, path) == 1; }, 20000));
        // Requests seen at the switch; the run must add none after it.
        const size_t requestsAtSwitch = rig.server.requests().size();
        if (c.change == anotherLogin)
            rig.signIn(QStringLiteral("token-b"), kB);
        else
            runTask(rig.n->logout());
        // The run counts as ended right at the change, before its task finishes.
        EXPECT_FALSE(rig.n->isSyncing());
        runTask(std::move(running));

        EXPECT_EQ(rig.server.requests().size(), requestsAtSwitch);
        for (const auto &r : rig.server.requests())
            EXPECT_EQ(r.header("authorization"), "Bearer token-a");
        // Nothing of A's download is merged, and A's teams and players are gone, whether B signed
        // in or A logged out.
        EXPECT_TRUE(rig.state().teams.isEmpty());
        EXPECT_TRUE(rig.state().players.isEmpty());
        EXPECT_FALSE(rig.state().syncFailed);
        EXPECT_EQ(rig.state().loggedIn, c.change == anotherLogin);
        EXPECT_EQ(rig.state().accountEmail,
                  c.change == anotherLogin ? std::optional(kB) : std::nullopt);

        if (c.change == anotherLogin) {
            // B's own synchronisation runs at once, with B's token.
            runTask(rig.n->loadFromServer(false));
            EXPECT_EQ(rig.server.last("GET", "/api/data").header("authorization"),
                      "Bearer token-b");
        }
    }
}

TEST(SignIn, TheSameAccountKeepsItsStateAndAnotherStartsAfresh) {
    Rig rig;
    AppState s = rig.state();
    s.teams = {Team{1, QStringLiteral("Tigres"), {}}};
    s.themePreset = QStringLiteral("light");
    s.pendingSaves = {save(1)};
    s.selectedTeamId = 1;
    rig.n->publish(s);

    // The same address with spaces and different case counts as account A, so teams, selection and
    // queue are kept.
    rig.n->onLoggedIn(QStringLiteral("  A@Exemplo.COM "));
    EXPECT_EQ(rig.state().teams.size(), 1);
    EXPECT_EQ(rig.state().selectedTeamId, 1);
    EXPECT_EQ(rig.state().pendingSaves, QList<Json>{save(1)});

    // Another account clears the data but keeps the theme. A's queued save stays, stamped with A's
    // address, so a pass for B skips it as another account's entry.
    rig.n->onLoggedIn(QStringLiteral(" B@exemplo.com"));
    EXPECT_EQ(rig.state().accountEmail, kB);
    EXPECT_TRUE(rig.state().teams.isEmpty());
    EXPECT_EQ(rig.state().themePreset, QStringLiteral("light"));
    Json stamped = save(1);
    stamped["accountEmail"] = kA.toStdString();
    EXPECT_EQ(rig.state().pendingSaves, QList<Json>{stamped});
    // The file is written later, so the test waits until it shows B's address.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.onDisk().accountEmail == kB; }, 20000));

    // Logout with only a game push queued: nothing is sent and the e-mail stays.
    AppState b = rig.state();
    b.pendingSaves = {};
    b.pendingGamePushes = {parse(R"({"id":5})")};
    rig.n->publish(b);
    runTask(rig.n->logout());
    EXPECT_EQ(rig.server.requests().size(), 0u);
    // Unlike the logout during a pass, this one keeps the address, although the token is still
    // removed.
    EXPECT_EQ(rig.state().accountEmail, kB);
    EXPECT_FALSE(rig.state().loggedIn);
    EXPECT_FALSE(runTask(rig.t.context->auth().getToken()));
}

} // namespace
} // namespace tessaly::test
