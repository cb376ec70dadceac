// Finishing games, synchronising and changing accounts against a real tessaly-server.
#include "support/server_process.h"
#include "support/window_helpers.h"
#include "sync_fixture.h"
#include "sync_samples.h"

#include <QFile>

namespace tessaly::test {
namespace {

using sync_samples::keysOf;

// Runs against one server process shared by the whole suite, so each test uses fresh ids and a new
// e-mail address to keep clear of the other tests' records.
class SyncLive : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }
    // A test that stops the server leaves it running for the next one.
    void TearDown() override {
        // Tests that stop the server to finish games offline would otherwise leave it down for the
        // next test.
        if (!server->isRunning()) server->restart();
    }

    static QString url() { return server->baseUrl(); }

    static QString uniqueEmail() {
        // The counter only keeps addresses apart within one run of the suite.
        static int counter = 0;
        return QStringLiteral("treinador.sync%1@exemplo.com").arg(++counter);
    }

    // Registers and confirms an account on the device, which then holds its token, and binds
    // the state to it as the authentication flow does.
    static QString signUp(Device &d) {
        const QString email = uniqueEmail();
        const AuthResult ok = registerConfirmed(d.auth(), *server, email, kPassword);
        EXPECT_TRUE(ok.success) << ok.error.value_or(QString()).toStdString();
        d.notifier().onLoggedIn(email);
        return email;
    }

    // A game scouted on the device, synchronised while the server is there.
    static void scoutAndSync(Device &d, const Seed &ids) {
        // The scouted game is built over the current state and published as its new value.
        d.publish(scoutedState(d.state(), ids));
        // The synchronisation runs while the server is still up, before tests stop it.
        d.sync();
    }

    static void logIn(Device &d, const QString &typedEmail) {
        // Tests pass the address with blanks and in upper case and the account is still found; the
        // text is handed to onLoggedIn as it was typed.
        const AuthResult r = runTask(d.auth().login(typedEmail, kPassword, true));
        ASSERT_TRUE(r.success) << r.error.value_or(QString()).toStdString();
        d.notifier().onLoggedIn(typedEmail);
    }

    static const Game *localGame(Device &d, qint64 id) {
        for (const Game &g : d.state().games)
            if (g.id == id) return &g;
        return nullptr;
    }

    static QStringList cacheKeysOf(Device &d, qint64 gameId) {
        QStringList keys;
        for (const PlayerGameStats &l : d.state().cachedStats)
            if (l.gameId == gameId) keys.append(statsCacheKey(l));
        return keys;
    }

    // What the server must hold for the game of scoutedState once it is finished.
    static void expectFinishedOnServer(const Json &data, const Seed &ids,
                                       std::optional<Json> starters = {}) {
        const Json *game = ServerView::gameIn(data, ids.game);
        ASSERT_NE(game, nullptr) << data.dump();
        EXPECT_EQ((*game)["status"], "finished");
        // 6 is the own points 2 + 3 + 1 free throw made; 7 is the typed opponent points 4 + 3.
        EXPECT_EQ((*game)["ourScore"], 6);
        EXPECT_EQ((*game)["opponentScore"], 7);
        EXPECT_EQ((*game)["competition"], "Copa Regional");
        // Period 1 has 2 + 3 own points and 4 typed; period 2 has the free throw and 3 typed.
        EXPECT_EQ((*game)["periodScores"],
                  Json::parse(R"({"1":{"our":5,"opp":4},"2":{"our":1,"opp":3}})"));

        const Json lines = ServerView::linesOf(data, ids.game);
        ASSERT_EQ(lines.size(), 3u) << lines.dump();
        const auto lineOf = [&](qint64 player) {
            for (const Json &l : lines)
                if (l["playerId"] == player) return l;
            return Json::object();
        };
        const Json ze = lineOf(ids.ze), ana = lineOf(ids.ana), bia = lineOf(ids.bia);
        EXPECT_EQ(ze["nicknameSnapshot"], "Zé");
        EXPECT_EQ(ze["fg2Made"], 1);
        EXPECT_EQ(ze["ast"], 1);
        // Counters the device left out of the line come back from the server as 0.
        EXPECT_EQ(ze["fg3Made"], 0);
        EXPECT_EQ(ana["fg3Made"], 1);
        EXPECT_EQ(ana["dreb"], 1);
        EXPECT_EQ(bia["ftMade"], 1);
        EXPECT_EQ(bia["ftMiss"], 1);
        EXPECT_EQ(bia["didPlay"], true);

        const std::string key = std::to_string(ids.game);
        // Without a list from the caller, the expected starters are scoutedState's two.
        EXPECT_EQ(data.value("gameStarters", Json::object()).value(key, Json()),
                  starters.value_or(Json::array({ids.ze, ids.ana})));
        EXPECT_EQ(data.value("quarterDurations", Json::object()).value(key, Json()),
                  Json::parse(R"({"1":600,"2":540})"));
        Json subs = Json::array();
        for (const Json &s : data["substitutions"])
            if (s["gameId"] == ids.game) subs.push_back(s);
        ASSERT_EQ(subs.size(), 1u);
        EXPECT_EQ(subs[0]["period"], 2);
        EXPECT_EQ(subs[0]["playerOutId"], ids.ze);
        EXPECT_EQ(subs[0]["playerInId"], ids.bia);
    }

    // The device's data file, read and written as a later version or a hand edit would.
    static QString dataPath(Device &d) {
        return d.ctx().dataFolder() + u'/' + QString::fromLatin1(AppStateNotifier::kDataFileName);
    }
    static std::string readDataFile(Device &d) {
        QFile f(dataPath(d));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    // Between two runs of the device.
    static void restartWithDataFile(Device &d, const Json &file) {
        const QString path = dataPath(d);
        // The function runs while the device is stopped, after pending writes were flushed, so the
        // next run reads this file and not one the device writes over it.
        d.restartApp([&] {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray::fromStdString(file.dump()));
        });
    }
    // The record of `list` that `matches`.
    template <typename Matches>
    static Json &recordIn(Json &list, Matches matches) {
        for (Json &r : list)
            if (matches(r)) return r;
        // With no match, the failure is recorded and an empty object is appended, so callers still
        // get a reference to write into or compare.
        ADD_FAILURE() << "no record in " << list.dump();
        return list.emplace_back(Json::object());
    }
    // Matches the statistics line of a game and a player.
    static auto lineOf(qint64 game, qint64 player) {
        return [game, player](const Json &r) {
            // A statistics line is found by game and player, the pair its cache key is made of.
            return r["gameId"] == game && r["playerId"] == player;
        };
    }

    static inline std::unique_ptr<ServerProcess> server;
};

TEST_F(SyncLive, TheWholeRoadFromSignUpToTheServersLines) {
    Device d(url());
    const QString email = signUp(d);
    d.sync(true);
    AppStateNotifier &n = d.notifier();

    runTask(n.createTeam(QStringLiteral("Tigres")));
    ASSERT_TRUE(d.state().selectedTeamId);
    Seed ids;
    // The team id comes from the device, not from the Seed.
    ids.team = *d.state().selectedTeamId;
    runTask(n.createPlayer(7, QStringLiteral("Zé"), std::nullopt, ids.team));
    runTask(n.createPlayer(9, QStringLiteral("Ana"), QStringLiteral("Ala"), ids.team));
    runTask(n.createPlayer(11, QStringLiteral("Bia"), std::nullopt, ids.team));
    const auto playerId = [&](const QString &nickname) {
        for (const Player &p : d.state().players)
            if (p.nickname == nickname) return p.id;
        ADD_FAILURE() << "no player " << nickname.toStdString();
        return qint64(0);
    };
    ids.ze = playerId(QStringLiteral("Zé"));
    ids.ana = playerId(QStringLiteral("Ana"));
    ids.bia = playerId(QStringLiteral("Bia"));
    Json starters = Json::array({ids.ze, ids.ana});
    for (const char *name : {"Caio", "Duda", "Edu"}) {
        // Jerseys 22, 23 and 24: starters holds 2, 3 and then 4 ids as each player is made, and
        // each new id joins the list, giving five starters.
        runTask(
            n.createPlayer(20 + starters.size(), QString::fromUtf8(name), std::nullopt, ids.team));
        starters.push_back(playerId(QString::fromUtf8(name)));
    }

    n.createGame(QStringLiteral("Copa Regional"),
                 DateTime::fromMicrosSinceEpoch(1717000000000000, false),
                 QStringLiteral("Ginásio Municipal"), QStringLiteral("Leões"), ids.team);
    ASSERT_TRUE(d.state().selectedGameId);
    ids.game = *d.state().selectedGameId;
    QList<qint64> five;
    for (const Json &id : starters) five.append(id.get<qint64>());
    n.setGameStarters(ids.game, five);
    n.addEvent(EventType::fg2Made, ids.ze);
    n.addEvent(EventType::fg3Made, ids.ana);
    n.addEvent(EventType::assist, ids.ze);
    // Opponent points are typed for the current period, here 1; setPeriod then moves later events
    // and typed points to period 2.
    n.incrementOpponentScore(4);
    n.setQuarterDuration(ids.game, 1, 600);
    n.setPeriod(2);
    // Bia comes in for Zé, which the server must show as playerInId and playerOutId.
    n.addSubstitution(ids.bia, ids.ze);
    n.addEvent(EventType::ftMade, ids.bia);
    n.addEvent(EventType::ftMiss, ids.bia);
    n.addEvent(EventType::dreb, ids.ana);
    n.incrementOpponentScore(3);
    n.setQuarterDuration(ids.game, 2, 540);
    // 6 = 2 + 3 + 1 and 7 = 4 + 3, the totals the server must then hold.
    EXPECT_EQ(d.state().ourScore, 6);
    EXPECT_EQ(d.state().opponentScore, 7);

    EXPECT_EQ(d.finish(), (FinishResult{true, QStringLiteral("Jogo salvo!")}));
    ServerView view(url());
    expectFinishedOnServer(view.data(email), ids, starters);

    // A second game with the opponent scouted too: its lines travel under a team of its own.
    n.createGame(std::nullopt, DateTime::fromMicrosSinceEpoch(1717500000000000, false),
                 std::nullopt, QStringLiteral("Leões"), ids.team);
    const qint64 second = *d.state().selectedGameId;
    ASSERT_NE(second, ids.game);
    n.setGameOpponentStatsEnabled(second, true);
    runTask(n.addOpponentPlayer(second, 4, QStringLiteral("Rival")));
    ASSERT_EQ(d.state().opponentPlayers.size(), 1);
    // Two 3-pointers for the opponent player make opponentScore 6; Ana's field goal makes ourScore
    // 2.
    n.setOpponentEventCount(EventType::fg3Made, 2, d.state().opponentPlayers[0].id);
    n.addEvent(EventType::fg2Made, ids.ana);
    // Requests are counted from here on, so only the calls of this finish are seen.
    d.watchRequests();
    EXPECT_EQ(d.finish(), (FinishResult{true, QStringLiteral("Jogo salvo!")}));
    // The test waits for exactly one /api/players answer, the creation of the opponent's snapshot
    // player, before reading the server.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return d.requestsTo(QStringLiteral("/api/players")) == 1; }, 20000));

    const Json data = view.data(email);
    const Json *game = ServerView::gameIn(data, second);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ((*game)["ourScore"], 2);
    EXPECT_EQ((*game)["opponentScore"], 6);
    std::optional<qint64> snapshotTeam;
    // The opponent's snapshot team is found on the server by name and must carry the automatic
    // description.
    for (const Json &t : data["teams"])
        if (t["name"] == "Leões") {
            snapshotTeam = t["id"].get<qint64>();
            EXPECT_EQ(t["description"], "Adversário salvo automaticamente");
        }
    ASSERT_TRUE(snapshotTeam);
    std::optional<qint64> rival;
    for (const Json &p : data["players"])
        if (p["teamId"] == *snapshotTeam) rival = p["id"].get<qint64>();
    ASSERT_TRUE(rival);
    const Json lines = ServerView::linesOf(data, second);
    ASSERT_EQ(lines.size(), 2u);
    // The opponent's line follows the own player's line and points at the snapshot player, with
    // the nickname typed on the device.
    EXPECT_EQ(lines[1]["playerId"], *rival);
    EXPECT_EQ(lines[1]["nicknameSnapshot"], "Rival");
    EXPECT_EQ(lines[1]["fg3Made"], 2);

    // What the device holds after the next synchronisation is what the server holds.
    d.sync();
    // Two teams (own and snapshot), six own players plus the snapshot player, two games and 3 + 2
    // lines; the scouting events are gone because no game is unfinished.
    EXPECT_EQ(d.state().teams.size(), 2);
    EXPECT_EQ(d.state().players.size(), 7);
    EXPECT_EQ(d.state().games.size(), 2);
    EXPECT_EQ(d.state().cachedStats.size(), 5);
    EXPECT_TRUE(d.state().events.isEmpty());
}

TEST_F(SyncLive, AGameFinishedOfflineWaitsAcrossARestartAndIsSentOnce) {
    Device d(url());
    const QString email = signUp(d);
    const Seed ids;
    scoutAndSync(d, ids);

    server->stop();
    // With the server down, the finish still succeeds and says the game will go out on
    // reconnection.
    EXPECT_EQ(d.finish(),
              (FinishResult{true, QStringLiteral("Jogo salvo localmente. Será enviado ao servidor "
                                                 "quando você reconectar.")}));
    ASSERT_EQ(d.state().pendingSaves.size(), 1);
    const Json entry = d.state().pendingSaves[0];
    // The entry carries starters, substitutions and durations because the scouted game has them.
    EXPECT_EQ(keysOf(entry), (QStringList{"game", "stats", "starters", "substitutions",
                                          "quarterDurations", "savedAt"}));
    // Queued by the account the state belongs to: no stamp until another account takes over.
    EXPECT_EQ(d.state().accountEmail, email);
    EXPECT_EQ(entry["game"]["id"], ids.game);
    EXPECT_EQ(entry["game"]["ourScore"], 6);
    EXPECT_EQ(entry["stats"].size(), 3u);

    // The application is closed and opened again while the server is still away.
    d.restartApp();
    // The queued entry is read back unchanged from the data file, and the stored credential keeps
    // the device signed in.
    ASSERT_EQ(d.state().pendingSaves.size(), 1);
    EXPECT_EQ(d.state().pendingSaves[0], entry);
    ASSERT_NE(localGame(d, ids.game), nullptr);
    // The game is finished locally and its three lines are in the cache before the server ever
    // received them.
    EXPECT_TRUE(localGame(d, ids.game)->isFinished());
    EXPECT_EQ(cacheKeysOf(d, ids.game).size(), 3);
    EXPECT_TRUE(d.state().loggedIn);

    server->restart();
    d.watchRequests();
    d.sync(true);
    EXPECT_TRUE(d.state().pendingSaves.isEmpty());
    // With the server back, the sync sends the queued save in exactly one request and empties the
    // queue.
    EXPECT_EQ(d.requestsTo(QStringLiteral("/api/games/save-stats")), 1);
    EXPECT_FALSE(d.state().syncFailed);
    EXPECT_EQ(d.state().syncStatus.phase, SyncPhase::idle);
    d.sync();
    EXPECT_EQ(d.requestsTo(QStringLiteral("/api/games/save-stats")), 1);

    ServerView view(url());
    expectFinishedOnServer(view.data(email), ids);

    d.restartApp();
    // After the restart the queue stays empty, so the save cannot go out a second time.
    EXPECT_TRUE(d.state().pendingSaves.isEmpty());
    ASSERT_NE(localGame(d, ids.game), nullptr);
    EXPECT_TRUE(localGame(d, ids.game)->isFinished());
    EXPECT_EQ(cacheKeysOf(d, ids.game).size(), 3);
    // No game is unfinished any more: the scouting work is gone, the lines stay.
    EXPECT_TRUE(d.state().events.isEmpty());
}

TEST_F(SyncLive, AnExpiredSessionDuringSyncSignsOutWithoutLosingTheQueues) {
    Device d(url());
    const QString email = signUp(d);
    const Seed ids;
    scoutAndSync(d, ids);
    server->stop();
    // The scouted game, finished offline, goes to the queue of saves.
    ASSERT_TRUE(d.finish().success);
    d.publish(withScoutlessGame(d.state(), ids.team, freshId()));
    // A game with no events of its own finishes with a different message and goes to the queue of
    // game pushes, as the next checks show.
    EXPECT_EQ(
        d.finish(),
        (FinishResult{true, QStringLiteral("Jogo salvo. Será enviado ao servidor quando houver "
                                           "conexão.")}));
    server->restart();
    const AppState before = d.state();
    ASSERT_EQ(before.pendingSaves.size(), 1);
    ASSERT_EQ(before.pendingGamePushes.size(), 1);

    // The server no longer knows the session.
    runTask(d.auth().saveToken(QStringLiteral("sessao-expirada"), email, true));
    // The token saved just before is one the server does not know, so this sync meets an expired
    // session.
    d.sync(true);

    // The device is signed out and its token is dropped, but the queues, the account they belong
    // to and the data stay.
    EXPECT_FALSE(d.state().loggedIn);
    EXPECT_EQ(d.state().syncStatus, SyncStatus::idle());
    EXPECT_FALSE(d.token());
    EXPECT_EQ(d.state().pendingSaves, before.pendingSaves);
    EXPECT_EQ(d.state().pendingGamePushes, before.pendingGamePushes);
    EXPECT_EQ(d.state().accountEmail, email);
    EXPECT_EQ(d.state().teams.size(), before.teams.size());
    EXPECT_FALSE(d.notifier().isSyncing());

    // The same account comes back: its state stays and the queues go out.
    d.restartApp();
    // The restart does not sign the device back in, because the token was dropped.
    EXPECT_FALSE(d.state().loggedIn);
    // Blanks and upper case in the typed address still reach the same account, so the state and
    // its queues stay.
    logIn(d, QStringLiteral("  ") + email.toUpper());
    EXPECT_TRUE(d.state().loggedIn);
    EXPECT_EQ(d.state().pendingSaves, before.pendingSaves);
    d.sync();
    EXPECT_TRUE(d.state().pendingSaves.isEmpty());
    EXPECT_TRUE(d.state().pendingGamePushes.isEmpty());
    expectFinishedOnServer(ServerView(url()).data(email), ids);
}

TEST_F(SyncLive, AnotherAccountNeverSendsTheFirstAccountsQueuedGames) {
    Device d(url());
    const QString first = signUp(d);
    const Seed ids;
    const qint64 scoutless = freshId();
    scoutAndSync(d, ids);

    // Both games finish offline, and the logout cannot send them either.
    server->stop();
    // Both finishes succeed offline, leaving one queued save and one queued game push.
    ASSERT_TRUE(d.finish().success);
    d.publish(withScoutlessGame(d.state(), ids.team, scoutless));
    ASSERT_TRUE(d.finish().success);
    // Logging out with the server down clears the teams from the state but keeps the queues and
    // the account they belong to.
    d.logout();
    EXPECT_FALSE(d.state().loggedIn);
    EXPECT_EQ(d.state().accountEmail, first);
    EXPECT_TRUE(d.state().teams.isEmpty());
    ASSERT_EQ(d.state().pendingSaves.size(), 1);
    ASSERT_EQ(d.state().pendingGamePushes.size(), 1);
    EXPECT_FALSE(d.token());
    server->restart();

    // Another account signs in on the same machine: the entries now name their owner.
    const QString second = signUp(d);
    // Once another account takes over, each queued entry is stamped with the address of the
    // account that queued it.
    EXPECT_EQ(d.state().accountEmail, second);
    EXPECT_TRUE(d.state().loggedIn);
    ASSERT_EQ(d.state().pendingSaves.size(), 1);
    EXPECT_EQ(d.state().pendingSaves[0]["accountEmail"], first.toStdString());
    EXPECT_EQ(d.state().pendingGamePushes[0]["accountEmail"], first.toStdString());
    d.watchRequests();
    // Two syncs of the second account send no queued save and no game push, and they bring it no
    // teams.
    d.sync();
    d.sync();
    EXPECT_EQ(d.requestsTo(QStringLiteral("/api/games/save-stats")), 0);
    EXPECT_EQ(d.requestsTo(QStringLiteral("/api/games")), 0);
    EXPECT_EQ(d.state().pendingSaves.size(), 1);
    EXPECT_EQ(d.state().pendingGamePushes.size(), 1);
    EXPECT_TRUE(d.state().teams.isEmpty());
    ServerView view(url());
    EXPECT_EQ(view.data(second)["games"].size(), 0u);
    EXPECT_EQ(ServerView::gameIn(view.data(first), ids.game), nullptr);

    // The second account leaves too; the first one comes back and its games go out.
    d.logout();
    EXPECT_EQ(d.state().pendingSaves.size(), 1);
    // The first account signs in and the entries match its address, so the next sync sends them.
    logIn(d, first);
    EXPECT_EQ(d.state().accountEmail, first);
    EXPECT_TRUE(d.state().teams.isEmpty());
    d.sync();
    EXPECT_TRUE(d.state().pendingSaves.isEmpty());
    EXPECT_TRUE(d.state().pendingGamePushes.isEmpty());
    const Json data = view.data(first);
    expectFinishedOnServer(data, ids);
    const Json *pushed = ServerView::gameIn(data, scoutless);
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ((*pushed)["status"], "finished");
    EXPECT_EQ((*pushed)["opponentScore"], 5);
    // After the sync, the first account's team and its two games are back from the server.
    EXPECT_EQ(d.state().teams.size(), 1);
    EXPECT_EQ(d.state().games.size(), 2);
}

// Members this version does not read, put in the data file by hand or by a later version,
// stay through a sign-in synchronisation, which replaces the records by the server's copies.
TEST_F(SyncLive, MembersThisVersionDoesNotReadSurviveASignInSync) {
    Device d(url());
    const QString email = signUp(d);
    const Seed ids;
    scoutAndSync(d, ids);
    ASSERT_TRUE(d.finish().success);
    d.sync();
    // Pending writes are flushed so that the data file read next holds the synchronised state.
    d.notifier().flushAndDrain();

    Json file = Json::parse(readDataFile(d));
    // A shorthand for recordIn, which records a failure and gives an empty object when nothing
    // matches.
    const auto in = [](Json &list, auto matches) -> Json & { return recordIn(list, matches); };
    const auto withId = [](qint64 id) { return [id](const Json &r) { return r["id"] == id; }; };
    const auto zeLine = lineOf(ids.game, ids.ze);
    // Each member as its text must come back: a value of each kind, nested, escaped.
    struct Member {
        Json &record;
        const char *key;
        std::string text;
    };
    Json &game = in(file["games"], withId(ids.game));
    // Members of each JSON kind on each kind of record: an object with a nested array and a null,
    // an escaped string, an object with a number and a boolean, a non-ASCII string and a negative
    // number.
    const Member members[] = {
        {in(file["teams"], withId(ids.team)), "crestColor",
         R"({"primary":"#123456","stripes":[{"w":2},{"w":3.5}],"nada":null})"},
        {in(file["players"], withId(ids.ze)), "dominantHand", R"("esquerda \"sempre\"")"},
        {game, "arena", R"({"lugares":1200,"coberta":true})"},
        {in(file["substitutions"], [&](const Json &r) { return r["gameId"] == ids.game; }),
         "motivo", R"("cansaço")"},
        {in(file["cachedStats"], zeLine), "plusMinus", "-4"},
    };
    for (const Member &m : members) m.record[m.key] = Json::parse(m.text);
    // Known fields changed here only, and a member of this name that the server sends too:
    // the server's values win.
    game["opponent"] = "Outro nome";
    // These changed values must lose to the server's, while the added members must survive.
    game["periodScores"] = Json::parse(R"({"1":{"our":0,"opp":0}})");
    in(file["cachedStats"], zeLine)["fg2Made"] = 9;
    // The device restarts signed out, so the later sign-in runs the synchronisation that replaces
    // records with the server's copies.
    file["loggedIn"] = false;
    restartWithDataFile(d, file);
    ASSERT_FALSE(d.state().loggedIn);
    ASSERT_EQ(d.state().teams.size(), 1);
    ASSERT_FALSE(d.state().teams[0].unknownMembers.isEmpty());
    logIn(d, email);
    d.sync();
    d.notifier().flushAndDrain();

    const std::string text = readDataFile(d);
    for (const Member &m : members)
        EXPECT_NE(text.find('"' + std::string(m.key) + "\":" + m.text), std::string::npos) << m.key;
    Json written = Json::parse(text);
    const Json &got = in(written["games"], withId(ids.game));
    // Known fields take the server's values: the typed opponent name, the periods traced in
    // expectFinishedOnServer, and Zé's one field goal.
    EXPECT_EQ(got["opponent"], "Leões");
    EXPECT_EQ(got["periodScores"], Json::parse(R"({"1":{"our":5,"opp":4},"2":{"our":1,"opp":3}})"));
    EXPECT_EQ(in(written["cachedStats"], zeLine)["fg2Made"], 1);
}

// A game finished offline waits in the queue of saves; the sign-in synchronisation sends it,
// puts its lines in the cache and then takes the server's copies of them. Members a later
// version wrote on a cached line, or on a line of the queued entry itself, stay on the line.
TEST_F(SyncLive, LineMembersSurviveTheQueuedSavesOfASignInSync) {
    Device d(url());
    const QString email = signUp(d);
    const Seed ids;
    scoutAndSync(d, ids);
    server->stop();
    // Finishing with the server stopped queues the save and returns the offline message.
    ASSERT_EQ(d.finish().message, finish_text::savedOffline);
    d.notifier().flushAndDrain();

    Json file = Json::parse(readDataFile(d));
    ASSERT_EQ(file["pendingSaves"].size(), 1u);
    // One extra member goes on a cached line, and another on a line inside the queued entry.
    recordIn(file["cachedStats"], lineOf(ids.game, ids.ze))["plusMinus"] = -4;
    recordIn(file["pendingSaves"][0]["stats"], lineOf(ids.game, ids.ana))["ritmo"] =
        Json::parse(R"({"alto":true})");
    // The device comes back signed out, so the sign-in after the server restarts runs the
    // synchronisation that sends the queue.
    file["loggedIn"] = false;
    restartWithDataFile(d, file);
    ASSERT_EQ(d.state().pendingSaves.size(), 1);

    server->restart();
    logIn(d, email);
    d.sync();
    // The queued save was sent, and its lines went into the cache and were then replaced by the
    // server's copies.
    ASSERT_TRUE(d.state().pendingSaves.isEmpty());
    d.notifier().flushAndDrain();
    Json written = Json::parse(readDataFile(d));
    // Both members are still on their lines after the replacement.
    EXPECT_EQ(recordIn(written["cachedStats"], lineOf(ids.game, ids.ze))["plusMinus"], -4);
    EXPECT_EQ(recordIn(written["cachedStats"], lineOf(ids.game, ids.ana))["ritmo"],
              Json::parse(R"({"alto":true})"));
}

TEST_F(SyncLive, ASecondDeviceDownloadsTheSameData) {
    Device first(url());
    const QString email = signUp(first);
    const Seed ids;
    first.publish(scoutedState(first.state(), ids));
    first.sync();
    ASSERT_TRUE(first.finish().success);
    // A second sync after the finish brings the first device's state into line with the server's.
    first.sync();

    Device second(url());
    // The second device has a context and folder of its own and signs in with the same account.
    logIn(second, email);
    second.sync(true);

    const AppState &a = first.state();
    const AppState &b = second.state();
    const auto json = [](const auto &records) {
        Json list = Json::array();
        for (const auto &r : records) list.push_back(r.toJson());
        return list;
    };
    EXPECT_EQ(json(b.teams), json(a.teams));
    EXPECT_EQ(json(b.players), json(a.players));
    EXPECT_EQ(json(b.games), json(a.games));
    EXPECT_EQ(json(b.cachedStats), json(a.cachedStats));
    EXPECT_EQ(b.cachedStats.size(), 3);
    EXPECT_EQ(b.gameStarters, a.gameStarters);
    EXPECT_EQ(b.gameQuarterDurations, a.gameQuarterDurations);
    ASSERT_EQ(b.substitutions.size(), 1);
    EXPECT_EQ(b.substitutions[0].playerInId, ids.bia);
    EXPECT_EQ(b.selectedTeamId, ids.team);
    EXPECT_EQ(b.syncStatus.phase, SyncPhase::idle);
    ASSERT_EQ(b.games.size(), 1);
    EXPECT_EQ(b.games[0].ourScore, 6);
}

} // namespace
} // namespace tessaly::test
