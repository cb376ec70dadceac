// Edits written through to a real tessaly-server, and what happens locally when the server
// cannot be reached or refuses the session.
#include "core/app_state/operation_errors.h"
#include "core/auth/auth_service.h"
#include "core/net/errors.h"
#include "core/server/realtime_sync.h"
#include "core/server/server_data_service.h"
#include "ops_fixture.h"
#include "support/server_process.h"
#include "support/test_context.h"
#include "support/window_helpers.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

const QString kQueuedWalkover =
    QStringLiteral("W.O. registrado. Será enviado ao servidor quando houver conexão.");

// One server process is shared by the whole suite, while each test gets its own TestContext
// pointed at it; the constructor builds the state and waits for it to load, so every test body
// starts from loaded local state.
class WriteThrough : public ::testing::Test {
protected:
    // Static, so the server starts once per suite; tests keep their data apart by signing up a new
    // account each time.
    static void SetUpTestSuite() { server = std::make_unique<ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }

    WriteThrough() : t(server->baseUrl()) {
        notifier().build();
        // build() has to run before whenLoaded() is awaited; skipping the wait would let a test
        // edit state that is still loading.
        runTask(notifier().whenLoaded());
    }

    AppStateNotifier &notifier() { return t.context->state(); }
    const AppState &state() { return notifier().state(); }

    // A confirmed account whose token the context's AuthService now holds.
    void signUp() {
        static int counter = 0;
        const QString email = QStringLiteral("escoteiro%1@exemplo.com").arg(++counter);
        ASSERT_TRUE(registerConfirmed(t.context->auth(), *server, email).success);
    }

    // Each call is a fresh download from the server, so a check sees what the server holds after
    // the edit just before it.
    ServerDataState onServer() { return runTask(t.context->serverData().fetch()); }

    static inline std::unique_ptr<ServerProcess> server;
    TestContext t;
};

// Points into the records given: keep the downloaded state alive while using it.
template <typename Records>
const auto *byId(const Records &records, qint64 id) {
    // Linear search that returns the first record with the id, or null when there is none.
    for (const auto &r : records)
        if (r.id == id) return &r;
    // The cast gives the null result the same pointer type as &r, so both returns deduce one type
    // for auto.
    return static_cast<decltype(&*records.begin())>(nullptr);
}

TEST_F(WriteThrough, TeamAndPlayerEditsReachTheServer) {
    signUp();
    // The name is given with surrounding spaces, and the server is expected to hold the trimmed
    // "Tigres".
    const qint64 teamId = runTask(notifier().createTeam(QStringLiteral(" Tigres ")));
    // The temporary from onServer() lasts until the end of the statement, long enough for the
    // pointer byId returns.
    ASSERT_NE(byId(onServer().teams, teamId), nullptr);
    EXPECT_EQ(byId(onServer().teams, teamId)->name, QStringLiteral("Tigres"));

    runTask(notifier().updateTeam(teamId, QStringLiteral("Tigres do Sul")));
    EXPECT_EQ(byId(onServer().teams, teamId)->name, QStringLiteral("Tigres do Sul"));
    EXPECT_EQ(state().teams.first().name, QStringLiteral("Tigres do Sul"));

    runTask(notifier().createPlayer(7, QStringLiteral("Zé"), QStringLiteral("Ala"), teamId));
    // createPlayer appends the new player, so the last local player is the one just sent.
    const qint64 playerId = state().players.last().id;
    // Kept in a named variable because sent points into it.
    ServerDataState remote = onServer();
    const Player *sent = byId(remote.players, playerId);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->jerseyNumber, 7);
    EXPECT_EQ(sent->position, QStringLiteral("Ala"));

    // A refused duplicate sends nothing.
    EXPECT_THROW(runTask(notifier().createPlayer(7, QStringLiteral("Outro"), std::nullopt, teamId)),
                 DuplicateJerseyNumberException);
    // Jersey 7 is already taken on this team, so the call throws and the server still holds one
    // player.
    EXPECT_EQ(onServer().players.size(), 1);

    // Passing nullopt for the position clears it, and the server must lose "Ala".
    runTask(notifier().updatePlayer(playerId, 10, QStringLiteral("Zezinho"), std::nullopt, teamId));
    remote = onServer();
    sent = byId(remote.players, playerId);
    EXPECT_EQ(sent->nickname, QStringLiteral("Zezinho"));
    EXPECT_EQ(sent->jerseyNumber, 10);
    EXPECT_FALSE(sent->position.has_value());

    runTask(notifier().setPlayerAvatar(playerId, QStringLiteral("/fotos/zé.png")));
    runTask(notifier().setTeamLogo(teamId, QStringLiteral("/fotos/t.png")));
    // The avatar and logo edits leave the team's name unchanged on the server.
    EXPECT_EQ(byId(onServer().teams, teamId)->name, QStringLiteral("Tigres do Sul"));

    // A player added through an opponent roster when the opponent is the user's own team.
    const qint64 rivalId = runTask(notifier().createTeam(QStringLiteral("Leões")));
    // The opponent name is given in lower case, yet the roster player must land on the team
    // "Leões" (rivalId).
    notifier().createGame(std::nullopt, DateTime::now(), std::nullopt, QStringLiteral("leões"),
                          teamId);
    // Uses the game id that createGame just selected.
    runTask(notifier().addOpponentPlayer(*state().selectedGameId, 23, QStringLiteral("Rafa")));
    const ServerDataState afterRoster = onServer();
    EXPECT_TRUE(
        std::any_of(afterRoster.players.cbegin(), afterRoster.players.cend(), [&](const Player &p) {
            return p.teamId == rivalId && p.jerseyNumber == 23 &&
                   p.nickname == QStringLiteral("Rafa");
        }));

    runTask(notifier().deletePlayer(playerId));
    EXPECT_EQ(byId(onServer().players, playerId), nullptr);
    runTask(notifier().deleteTeam(teamId));
    EXPECT_EQ(byId(onServer().teams, teamId), nullptr);
    // After both deletions, only the rival team is left locally.
    EXPECT_EQ(idsOf(state().teams), (QList<qint64>{rivalId}));
}

TEST_F(WriteThrough, WalkoverIsSentAtOnce) {
    signUp();
    const qint64 teamId = runTask(notifier().createTeam(QStringLiteral("Tigres")));
    const auto [ok, message] = runTask(notifier().createWalkoverGame(
        QStringLiteral("Liga"), DateTime::now(), QStringLiteral("Ginásio"), QStringLiteral("Leões"),
        3, 5, 25, teamId));
    // When the server accepts the walkover, the message is only the first sentence of
    // kQueuedWalkover.
    EXPECT_TRUE(ok);
    EXPECT_EQ(message, QStringLiteral("W.O. registrado."));
    // Nothing is queued once the push succeeds.
    EXPECT_TRUE(state().pendingGamePushes.isEmpty());
    const ServerDataState remote = onServer();
    const Game *sent = byId(remote.games, state().games.last().id);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->status, QStringLiteral("finished"));
    EXPECT_EQ(sent->ourScore, 25);
    EXPECT_EQ(sent->opponentScore, 0);
    EXPECT_EQ(sent->woOpponentPlayers, 3);
}

// The server call takes a while; what the user did meanwhile must survive the edit that
// lands after it.
TEST_F(WriteThrough, EditsMadeDuringTheServerCallAreKept) {
    signUp();
    QCoro::Task<qint64> creating = notifier().createTeam(QStringLiteral("Tigres"));
    notifier().setThemePreset(QStringLiteral("light"));
    notifier().toggleFavoriteTeam(5);
    // The team appears locally only after the server answers, so the list is still empty here.
    EXPECT_TRUE(state().teams.isEmpty()); // not before the server call has ended
    const qint64 id = runTask(std::move(creating));
    // The theme and the favourite set during the wait must survive the creation's result being
    // applied.
    EXPECT_EQ(idsOf(state().teams), (QList<qint64>{id}));
    EXPECT_EQ(state().themePreset, QStringLiteral("light"));
    EXPECT_EQ(state().favoriteTeamIds.values(), (QList<qint64>{5}));

    // The rename stays pending while a player is created, and both changes must be present once
    // the rename completes.
    QCoro::Task<> renaming = notifier().updateTeam(id, QStringLiteral("Tigres B"));
    runTask(notifier().createPlayer(4, QStringLiteral("Ana"), std::nullopt, id));
    runTask(std::move(renaming));
    EXPECT_EQ(state().teams.first().name, QStringLiteral("Tigres B"));
    EXPECT_EQ(state().players.size(), 1);
}

// Without a session the edits still happen here; the walkover is stored and queued, and the
// caller learns that the session is gone.
TEST_F(WriteThrough, WithoutAValidSessionTheLocalChangeStillHappens) {
    // One case has never signed in; the other signs up and then deletes the account, leaving a
    // token the server refuses.
    const struct {
        const char *name;
        bool signedUpThenAccountDeleted;
    } cases[] = {
        {"never signed in", false},
        {"server refuses the token", true},
    };
    for (const auto &c : cases) {
        TestContext fresh(server->baseUrl());
        // A fresh context is swapped in, so each case starts with empty local state; swapping it
        // back at the end lets fresh dispose of this case's context, while the fixture keeps its
        // own.
        std::swap(t.context, fresh.context);
        notifier().build();
        runTask(notifier().whenLoaded());
        if (c.signedUpThenAccountDeleted) {
            signUp();
            runTask(t.context->realtime().deleteAccount());
        }
        const qint64 teamId = runTask(notifier().createTeam(QStringLiteral("Tigres")));
        runTask(notifier().createPlayer(7, QStringLiteral("Zé"), std::nullopt, teamId));
        EXPECT_EQ(state().teams.size(), 1) << c.name;
        EXPECT_EQ(state().players.size(), 1) << c.name;

        // Even as it throws, the walkover is stored locally as finished and queued for a later
        // push.
        EXPECT_THROW(runTask(notifier().createWalkoverGame(QStringLiteral("Liga"), DateTime::now(),
                                                           QString(), QStringLiteral("Leões"), 2, 5,
                                                           std::nullopt, teamId)),
                     UnauthenticatedException)
            << c.name;
        ASSERT_EQ(state().games.size(), 1) << c.name;
        EXPECT_TRUE(state().games.first().isFinished()) << c.name;
        ASSERT_EQ(state().pendingGamePushes.size(), 1) << c.name;
        // The queued entry is exactly the game's JSON.
        EXPECT_EQ(state().pendingGamePushes.first(), state().games.first().toJson()) << c.name;
        // Reading back from the store shows the queue was persisted, not only held in memory.
        const AppState onDisk = AppState::decode(*notifier().store().readBlocking());
        EXPECT_EQ(onDisk.pendingGamePushes.size(), 1) << c.name;
        std::swap(t.context, fresh.context);
    }
}

// The server stops answering after the sign-up: every edit is still made on this machine.
TEST(WriteThroughServerDown, LocalChangesStillHappen) {
    // A server of its own, not the suite's, because stop() would break every later test in the
    // suite.
    ServerProcess server;
    TestContext t(server.baseUrl());
    AppStateNotifier &n = t.context->state();
    n.build();
    runTask(n.whenLoaded());
    const QString email = QStringLiteral("offline@exemplo.com");
    ASSERT_TRUE(registerConfirmed(t.context->auth(), server, email).success);
    // Stopped after the sign-up, so a token is held but no server answers.
    server.stop();

    const qint64 teamId = runTask(n.createTeam(QStringLiteral(" Tigres ")));
    // Creating the team selects it even with no server.
    EXPECT_EQ(n.state().selectedTeamId, teamId);
    runTask(n.updateTeam(teamId, QStringLiteral("Tigres B")));
    EXPECT_EQ(n.state().teams.first().name, QStringLiteral("Tigres B"));
    runTask(n.createPlayer(7, QStringLiteral("Zé"), std::nullopt, teamId));
    runTask(n.createPlayer(8, QStringLiteral("Ana"), std::nullopt, teamId));
    // Zé was created first, so he is the first local player.
    const qint64 zeId = n.state().players.first().id;
    runTask(n.updatePlayer(zeId, 9, QStringLiteral("Zezinho"), std::nullopt, teamId));
    EXPECT_EQ(n.state().players.first().jerseyNumber, 9);
    runTask(n.setTeamLogo(teamId, QStringLiteral("/fotos/t.png")));
    EXPECT_EQ(n.state().teamLogos.value(teamId), QStringLiteral("/fotos/t.png"));
    runTask(n.deletePlayer(zeId));
    EXPECT_EQ(n.state().players.size(), 1);

    const auto [ok, message] =
        runTask(n.createWalkoverGame(QStringLiteral("Liga"), DateTime::now(), QString(),
                                     QStringLiteral("Leões"), 5, 4, std::nullopt, teamId));
    EXPECT_TRUE(ok);
    EXPECT_EQ(message, kQueuedWalkover);
    // The walkover is kept with an opponent score of 20 and queued, and the caller gets the queued
    // message.
    EXPECT_EQ(n.state().games.first().opponentScore, 20);
    EXPECT_EQ(n.state().pendingGamePushes.size(), 1);

    // Deleting the team also removes its players, its games and the queued push, and clears the
    // selection.
    runTask(n.deleteTeam(teamId));
    EXPECT_TRUE(n.state().teams.isEmpty());
    EXPECT_TRUE(n.state().players.isEmpty());
    EXPECT_TRUE(n.state().games.isEmpty());
    EXPECT_TRUE(n.state().pendingGamePushes.isEmpty());
    EXPECT_FALSE(n.state().selectedTeamId.has_value());
}

} // namespace
