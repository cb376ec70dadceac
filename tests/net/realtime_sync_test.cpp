/*
 * Tests RealtimeSync, which pushes teams, players and games, deletes records and the account, and
 * saves a whole game with its statistics over HTTP with the saved token. Every test signs in
 * through the fixture first, or deliberately doesn't, then scripts the server per method and path.
 * It checks the exact JSON text sent, the headers, and how each failing answer maps to a thrown
 * exception or to a SaveGameResult. Errors at the end checks the user-facing texts of the
 * exception types the other tests expect.
 */
#include "core/net/errors.h"
#include "core/server/realtime_sync.h"
#include "net/general_failure_of.h"
#include "net_fixture.h"
#include "support/refusing_port.h"
#include "support/state_samples.h"

namespace tessaly::test {
namespace {

class Sync : public NetTest {
protected:
    // Built after NetTest's constructor, so the auth pointer it is given already exists.
    RealtimeSync sync{config(), &network, auth.get()};

    // Builds the same values on every call, so two calls can be compared through toJson in the
    // tests below.
    static Game sampleGame() {
        Game g = samples::gameAgainst(1717000000123, 5, QStringLiteral("Tigres"),
                                      QStringLiteral("finished"));
        g.date = *DateTime::parse(QStringLiteral("2024-05-01T20:00:00.000"));
        g.competition = QStringLiteral("Liga");
        g.ourScore = 70;
        g.opponentScore = 65;
        return g;
    }
};

// Each push goes to its collection path, and each delete goes to that path plus the id. The 204
// with an empty body shows an empty answer still counts as success.
TEST_F(Sync, SendsEachRecordToItsPathWithTheToken) {
    signIn(QStringLiteral("tok"));
    for (const char *path : {"/api/teams", "/api/players", "/api/games"})
        server.on("POST", path, ScriptedServer::json(201, "{}"));
    server.on("DELETE", "/api/teams/42", ScriptedServer::json(200, "{}"));
    server.on("DELETE", "/api/players/7", ScriptedServer::json(204, ""));
    server.on("DELETE", "/api/account", ScriptedServer::json(200, "{}"));

    runTask(sync.pushTeam(Team{3, QStringLiteral("Leões"), std::nullopt}));
    runTask(sync.pushPlayer(Player{8, 3, QStringLiteral("Ana"), std::nullopt, std::nullopt}));
    runTask(sync.pushGame(sampleGame()));
    runTask(sync.deleteTeam(42));
    runTask(sync.deletePlayer(7));
    runTask(sync.deleteAccount());

    // Comparing dump() text also checks key order and that absent optional fields are sent as
    // null. bodyOf keeps the order the client wrote.
    EXPECT_EQ(bodyOf(server.last("POST", "/api/teams")).dump(),
              R"({"id":3,"name":"Leões","description":null})");
    EXPECT_EQ(bodyOf(server.last("POST", "/api/players")).dump(),
              R"({"id":8,"teamId":3,"nickname":"Ana","jerseyNumber":null,"position":null})");
    EXPECT_EQ(bodyOf(server.last("POST", "/api/games")).dump(), sampleGame().toJson().dump());
    // Every request carries the bearer token. Deletes have neither body nor content-type, and
    // every other request is UTF-8 JSON.
    for (const auto &r : server.requests()) {
        EXPECT_EQ(r.header("authorization"), "Bearer tok") << r.path;
        if (r.method == "DELETE") {
            EXPECT_FALSE(r.hasHeader("content-type")) << r.path;
            EXPECT_TRUE(r.body.empty()) << r.path;
        } else {
            EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8") << r.path;
        }
    }
    // The account deletion is sent exactly once.
    EXPECT_EQ(server.count("DELETE", "/api/account"), 1);
}

// Each call throws before sending anything, including saveGameWithStats, which otherwise reports
// refusals in its result.
TEST_F(Sync, WithoutATokenNothingIsSent) {
    EXPECT_THROW(runTask(sync.pushTeam(Team{1, QStringLiteral("A"), {}})),
                 UnauthenticatedException);
    EXPECT_THROW(runTask(sync.deleteAccount()), UnauthenticatedException);
    EXPECT_THROW(runTask(sync.saveGameWithStats(Json::object(), Json::array(), {}, {}, {})),
                 UnauthenticatedException);
    EXPECT_TRUE(server.requests().empty());
}

// A refusal's text is the server's "error" string when it is a string, otherwise "Erro ao <action>
// (<status>)". The second game handler's numeric error, 5, therefore falls back to "Erro ao salvar
// jogo (500)".
TEST_F(Sync, RefusalsCarryTheServerTextOrTheActionAndStatus) {
    signIn();
    server.on("POST", "/api/teams", ScriptedServer::json(500, "{}"));
    server.on("DELETE", "/api/players/9", ScriptedServer::raw(404, "Not Found", "text/plain"));
    server.on("POST", "/api/games",
              {ScriptedServer::json(500, R"({"error":"Jogo inválido."})"),
               ScriptedServer::json(500, R"({"error":5})")});
    server.on("DELETE", "/api/account", ScriptedServer::json(403, R"({"error":"Não permitido."})"));

    EXPECT_EQ(generalFailureOf([&] {
                  runTask(sync.pushTeam(Team{1, QStringLiteral("A"), {}}));
              }),
              QStringLiteral("Erro ao salvar time (500)"));
    EXPECT_EQ(generalFailureOf([&] { runTask(sync.deletePlayer(9)); }),
              QStringLiteral("Erro ao excluir jogador (404)"));
    EXPECT_EQ(generalFailureOf([&] { runTask(sync.pushGame(sampleGame())); }),
              QStringLiteral("Jogo inválido."));
    EXPECT_EQ(generalFailureOf([&] { runTask(sync.pushGame(sampleGame())); }),
              QStringLiteral("Erro ao salvar jogo (500)"));
    EXPECT_EQ(generalFailureOf([&] { runTask(sync.deleteAccount()); }),
              QStringLiteral("Não permitido."));
    EXPECT_EQ(server.count("POST", "/api/teams"), 1); // never retried

    // A 401 becomes UnauthenticatedException rather than a general failure, and an unanswered
    // delete becomes TimeoutException.
    server.on("POST", "/api/players", ScriptedServer::json(401, "{}"));
    EXPECT_THROW(runTask(sync.pushPlayer(Player{1, 1, QStringLiteral("A"), {}, {}})),
                 UnauthenticatedException);
    server.on("DELETE", "/api/teams/1", server.hang());
    EXPECT_THROW(runTask(sync.deleteTeam(1)), TimeoutException);
}

// Empty starters, substitutions and durations are left out of the body. When given, they follow
// game and stats under "starters", "substitutions" and "quarterDurations", in that order, because
// the dump text fixes the order.
TEST_F(Sync, SaveGameWithStatsSendsOnlyThePartsItHas) {
    signIn();
    server.on("POST", "/api/games/save-stats",
              ScriptedServer::json(200, R"({"ok":true,"gameId":1})"));
    const Json game = {{"id", 1}, {"teamId", 5}, {"periodScores", nullptr}};
    const Json stats = Json::array({Json{{"playerId", 8},
                                         {"gameId", 1},
                                         {"nicknameSnapshot", "Ana"},
                                         {"didPlay", true},
                                         {"fg2Made", 3}}});

    const SaveGameResult bare = runTask(sync.saveGameWithStats(game, stats, {}, {}, {}));
    EXPECT_TRUE(bare.ok);
    EXPECT_EQ(bare.error, QString());
    EXPECT_EQ(bodyOf(server.last("POST", "/api/games/save-stats")).dump(),
              Json({{"game", game}, {"stats", stats}}).dump());

    const Json starters = Json::array({8, 9});
    const Json subs =
        Json::array({Json{{"id", 1}, {"period", 2}, {"playerOutId", 8}, {"playerInId", 10}}});
    const Json durations = {{"1", 600}, {"2", 540}};
    ASSERT_TRUE(runTask(sync.saveGameWithStats(game, stats, starters, subs, durations)).ok);
    const auto sent = server.last("POST", "/api/games/save-stats");
    EXPECT_EQ(bodyOf(sent).dump(), Json({{"game", game},
                                         {"stats", stats},
                                         {"starters", starters},
                                         {"substitutions", subs},
                                         {"quarterDurations", durations}})
                                       .dump());
    EXPECT_EQ(sent.header("content-type"), "application/json; charset=utf-8");
}

// Success needs a 2xx status with the boolean ok:true. ok given as a string, a non-JSON body, or
// ok:true under a 400 gives "Erro ao salvar". A 409 shows its "error" text, and none of these
// throws.
TEST_F(Sync, SaveGameWithStatsVerdicts) {
    signIn();
    struct Case {
        const char *name;
        ScriptedServer::Handler answer;
        bool ok;
        const char *error;
    } cases[] = {
        {"ok", ScriptedServer::json(200, R"({"ok":true})"), true, ""},
        {"ok as text", ScriptedServer::json(200, R"({"ok":"true"})"), false, "Erro ao salvar"},
        {"not JSON", ScriptedServer::raw(200, "salvo", "text/plain"), false, "Erro ao salvar"},
        {"conflict", ScriptedServer::json(409, R"({"error":"Jogo já salvo."})"), false,
         "Jogo já salvo."},
        {"bad request", ScriptedServer::json(400, R"({"ok":true})"), false, "Erro ao salvar"},
    };
    for (const auto &c : cases) {
        server.on("POST", "/api/games/save-stats", c.answer);
        const SaveGameResult r =
            runTask(sync.saveGameWithStats(Json::object(), Json::array(), {}, {}, {}));
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.error, QString::fromUtf8(c.error)) << c.name;
    }
}

// Apart from 401, which throws UnauthenticatedException, every 5xx, unanswered, cut-off or
// unreadable answer here throws NetworkUnavailableException instead of returning a result.
TEST_F(Sync, SaveGameWithStatsTurnsEveryMissingAnswerIntoNetworkUnavailable) {
    signIn();
    // An answer that comes is read however loaded the machine is: only the one that never comes
    // meets the short time limit.
    TimeLimits patient = shortLimits();
    // Only the write limit matters for this call. It is raised so that answers that do arrive are
    // never mistaken for the missing one.
    patient.write = 60s;
    RealtimeSync unhurried(ServerConfig(server.baseUrl(), patient), &network, auth.get());
    const auto save = [](RealtimeSync &through) {
        runTask(through.saveGameWithStats(Json::object(), Json::array(), {}, {}, {}));
    };
    server.on("POST", "/api/games/save-stats", ScriptedServer::json(401, "{}"));
    EXPECT_THROW(save(unhurried), UnauthenticatedException);
    const struct {
        const char *name;
        ScriptedServer::Handler answer;
        bool comes;
    } cases[] = {
        {"unavailable", ScriptedServer::json(503, R"({"error":"manutenção"})"), true},
        {"server error", ScriptedServer::json(500, "{}"), true},
        {"no answer", server.hang(), false},
        {"cut", ScriptedServer::closeMidAnswer(), true},
        {"cut after a part", server.closeAfterAPart(5ms), true},
        {"an error that is no text", ScriptedServer::json(422, R"({"error":42})"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.on("POST", "/api/games/save-stats", c.answer);
        // Only the hanging case goes through sync, with its short write limit, so that case ends
        // in seconds. Every other case uses unhurried.
        EXPECT_THROW(save(c.comes ? unhurried : sync), NetworkUnavailableException);
    }
    // The RefusingPort base URL has no scripted server behind it, so the request fails at
    // connection and must also read as network unavailable.
    const RefusingPort nowhere;
    RealtimeSync offline(ServerConfig(nowhere.baseUrl(), shortLimits()), &network, auth.get());
    EXPECT_THROW(runTask(offline.saveGameWithStats(Json::object(), Json::array(), {}, {}, {})),
                 NetworkUnavailableException);
}

// text() prefixes "Exception: " only for a general failure. For UnauthenticatedException, what()
// gives the same text as text().
TEST(Errors, TextFormsTellGeneralFailuresApart) {
    EXPECT_EQ(UnauthenticatedException().text(), QStringLiteral("Não autenticado. Faça login."));
    EXPECT_EQ(NetworkUnavailableException().text(),
              QStringLiteral("Servidor indisponível. Verifique sua conexão."));
    EXPECT_EQ(GeneralFailure(QStringLiteral("Servidor retornou 503")).text(),
              QStringLiteral("Exception: Servidor retornou 503"));
    EXPECT_STREQ(UnauthenticatedException().what(), "Não autenticado. Faça login.");
}

} // namespace
} // namespace tessaly::test
