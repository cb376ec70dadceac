/*
 * Checks the data endpoints with two kinds of writes: single records posted to /api/teams,
 * /api/players and /api/games, and a whole finished game posted to /api/games/save-stats with its
 * stat lines, starters, substitutions and period durations. Every result is read back through the
 * fixture's data call, the full download for one token, and is often compared whole with a copy
 * taken before. A refused request must therefore leave the download unchanged. Further tests cover
 * ownership between two accounts, missing tokens, malformed and over-long bodies, and unknown
 * paths.
 */
#include "server_fixture.h"

#include "domain/models.h"
#include "support/state_samples.h"

namespace tessaly::test {
namespace {

using DataTest = ServerTest;

// Builds a save-stats body for game gameId of team teamId, with one stat line each for p1 and p2.
// Both start, and p2 replaces p1 in period 2. The period score and duration maps are keyed by the
// period number as a string.
Json saveStatsBody(qint64 gameId, qint64 teamId, qint64 p1, qint64 p2) {
    return Json{
        {"game", Json{{"id", gameId},
                      {"teamId", teamId},
                      {"date", "2024-05-01T19:30:00.000"},
                      {"opponent", "Tubarões"},
                      {"location", nullptr},
                      {"notes", "Copa Verão"},
                      {"ourScore", 7},
                      {"opponentScore", 6},
                      {"periodScores", Json{{"1", Json{{"our", 5}, {"opp", 0}}},
                                            {"2", Json{{"our", 2}, {"opp", 6}}}}}}},
        {"stats", Json::array({Json{{"playerId", p1},
                                    {"gameId", gameId},
                                    {"nicknameSnapshot", "Ana"},
                                    {"didPlay", true},
                                    {"fg2Made", 2},
                                    {"ftMade", 1},
                                    {"ast", 3}},
                               Json{{"playerId", p2},
                                    {"gameId", gameId},
                                    {"nicknameSnapshot", "Bia"},
                                    {"didPlay", true},
                                    {"fg2Made", 1}}})},
        {"starters", Json::array({p1, p2})},
        {"substitutions",
         Json::array({Json{{"id", 1}, {"period", 2}, {"playerOutId", p1}, {"playerInId", p2}}})},
        {"quarterDurations", Json{{"1", 600}, {"2", 540}}},
    };
}

// Every record the download carries must be readable by the application's own records.
void expectReadableByTheClient(const Json &d) {
    for (const auto &t : d["teams"]) EXPECT_NO_THROW(Team::fromJson(t)) << t.dump();
    for (const auto &p : d["players"]) EXPECT_NO_THROW(Player::fromJson(p)) << p.dump();
    for (const auto &g : d["games"]) EXPECT_NO_THROW(Game::fromJson(g)) << g.dump();
    for (const auto &s : d["stats"]) EXPECT_NO_THROW(PlayerGameStats::fromJson(s)) << s.dump();
}

// One account writes a team, two players, an open game and a finished game. Its first token and a
// second login must then both download the same records.
TEST_F(DataTest, PushSaveAndDownloadFromTwoSessions) {
    const QString email = uniqueEmail();
    const QString token = signUp(email);
    ASSERT_EQ(api.post("/api/teams", teamJson(100, "Leões"), token).status, 200);
    ASSERT_EQ(api.post("/api/players", playerJson(201, 100, "Ana", 7), token).status, 200);
    ASSERT_EQ(api.post("/api/players", playerJson(202, 100, "Bia"), token).status, 200);
    // samples::gameAgainst builds an open game. Its date is set to a fixed value so the download
    // can be compared.
    Game open = samples::gameAgainst(301, 100, QStringLiteral("Falcões"));
    open.date = *DateTime::parse(QStringLiteral("2024-06-02T10:00:00.000"));
    ASSERT_EQ(api.post("/api/games", open.toJson(), token).status, 200);
    // Saving stats also creates game 300, which was never posted by itself.
    const ApiReply saved =
        api.post("/api/games/save-stats", saveStatsBody(300, 100, 201, 202), token);
    ASSERT_EQ(saved.status, 200) << saved.body.toStdString();
    EXPECT_EQ(saved.json()["ok"], true);

    const QString secondToken = QString::fromStdString(
        login(email, QStringLiteral("senha123")).json()["token"].get<std::string>());
    for (const QString &t : {token, secondToken}) {
        const Json d = data(t);
        expectReadableByTheClient(d);
        ASSERT_EQ(d["teams"].size(), 1u);
        EXPECT_EQ(d["teams"][0], teamJson(100, "Leões"));
        ASSERT_EQ(d["players"].size(), 2u);
        EXPECT_EQ(d["players"][0], playerJson(201, 100, "Ana", 7));

        // Two games come back: the saved game 300 is expected first and the open game 301 second.
        ASSERT_EQ(d["games"].size(), 2u);
        const Game finished = Game::fromJson(d["games"][0]);
        EXPECT_EQ(finished.id, 300);
        EXPECT_EQ(finished.status, QStringLiteral("finished"));
        EXPECT_EQ(finished.ourScore, 7);
        EXPECT_EQ(finished.opponentScore, 6);
        // The notes text of the save-stats body is expected to come back as the game's
        // competition.
        EXPECT_EQ(finished.competition, QStringLiteral("Copa Verão"));
        EXPECT_EQ(finished.date.toIso8601String(), QStringLiteral("2024-05-01T19:30:00.000"));
        const Game stillOpen = Game::fromJson(d["games"][1]);
        EXPECT_EQ(stillOpen.status, QStringLiteral("in_progress"));
        EXPECT_FALSE(stillOpen.ourScore.has_value());
        EXPECT_EQ(stillOpen.opponent, QStringLiteral("Falcões"));

        ASSERT_EQ(d["stats"].size(), 2u);
        const PlayerGameStats ana = PlayerGameStats::fromJson(d["stats"][0]);
        EXPECT_EQ(ana.playerId, 201);
        EXPECT_EQ(ana.gameId, 300);
        EXPECT_EQ(ana.nicknameSnapshot, QStringLiteral("Ana"));
        // The line sent with fg2Made 2 and ftMade 1 is expected to give 5 points.
        EXPECT_EQ(ana.points(), 5);
        EXPECT_EQ(ana.ast, 3);
        EXPECT_TRUE(ana.didPlay);
        // The line sent had seven keys, but the download must carry all 36, so every counter that
        // was not sent is filled in.
        EXPECT_EQ(d["stats"][0].size(), 36u) << "every counter key is written";

        // Starters and durations are keyed by the game id as a string, and each substitution gains
        // the gameId of its game.
        EXPECT_EQ(d["gameStarters"], (Json{{"300", Json::array({201, 202})}}));
        EXPECT_EQ(d["substitutions"], Json::array({Json{{"id", 1},
                                                        {"gameId", 300},
                                                        {"period", 2},
                                                        {"playerOutId", 201},
                                                        {"playerInId", 202}}}));
        EXPECT_EQ(d["quarterDurations"], (Json{{"300", Json{{"1", 600}, {"2", 540}}}}));
    }
}

// Posting the same save-stats body twice leaves one game, two lines and one substitution. A third
// post of the game, with one line and no starters, substitutions or durations, replaces everything
// the game held before.
TEST_F(DataTest, SaveStatsResentReplacesInsteadOfDuplicating) {
    const QString token = signUp();
    api.post("/api/teams", teamJson(110, "Leões"), token);
    Json body = saveStatsBody(310, 110, 211, 212);
    ASSERT_EQ(api.post("/api/games/save-stats", body, token).status, 200);
    ASSERT_EQ(api.post("/api/games/save-stats", body, token).status, 200);
    Json d = data(token);
    EXPECT_EQ(d["games"].size(), 1u);
    EXPECT_EQ(d["stats"].size(), 2u);
    EXPECT_EQ(d["substitutions"].size(), 1u);

    // A later send of the same game with other lines and without the optional parts.
    body["stats"] = Json::array({Json{{"playerId", 211},
                                      {"gameId", 310},
                                      {"nicknameSnapshot", "Ana"},
                                      {"didPlay", true},
                                      {"fg3Made", 1}}});
    body["game"]["ourScore"] = 3;
    body.erase("starters");
    body.erase("substitutions");
    body.erase("quarterDurations");
    ASSERT_EQ(api.post("/api/games/save-stats", body, token).status, 200);
    d = data(token);
    ASSERT_EQ(d["games"].size(), 1u);
    EXPECT_EQ(d["games"][0]["ourScore"], 3);
    ASSERT_EQ(d["stats"].size(), 1u);
    EXPECT_EQ(d["stats"][0]["fg3Made"], 1);
    // fg2Made was not sent in the new line and reads 0, so nothing from the old line for this
    // player was kept.
    EXPECT_EQ(d["stats"][0]["fg2Made"], 0);
    EXPECT_TRUE(d["gameStarters"].empty());
    EXPECT_TRUE(d["substitutions"].empty());
    EXPECT_TRUE(d["quarterDurations"].empty());
}

// Posting an existing id replaces the record: team 120 gets a new name and description, and player
// 222 stays a single entry whose jersey becomes 5.
TEST_F(DataTest, UpsertsReplaceByIdAndDeletesCascadeFromTheTeam) {
    const QString token = signUp();
    api.post("/api/teams", teamJson(120, "Leões"), token);
    api.post("/api/teams", teamJson(121, "Panteras"), token);
    api.post("/api/teams", Json{{"id", 120}, {"name", "Leões do Norte"}, {"description", "Sub-17"}},
             token);
    api.post("/api/players", playerJson(220, 120, "Ana"), token);
    api.post("/api/players", playerJson(221, 121, "Bia"), token);
    api.post("/api/players", playerJson(222, 121, "Cris", 4), token);
    api.post("/api/players", playerJson(222, 121, "Cris", 5), token);
    api.post("/api/games/save-stats", saveStatsBody(320, 120, 220, 221), token);

    Json d = data(token);
    ASSERT_EQ(d["teams"].size(), 2u);
    EXPECT_EQ(d["teams"][0]["name"], "Leões do Norte");
    EXPECT_EQ(d["teams"][0]["description"], "Sub-17");
    ASSERT_EQ(d["players"].size(), 3u);
    EXPECT_EQ(d["players"][2]["jerseyNumber"], 5);

    // The second delete of the same player gets 404 because the player no longer exists.
    ASSERT_EQ(api.del("/api/players/222", token).status, 200);
    EXPECT_EQ(api.del("/api/players/222", token).status, 404);
    // Deleting team 120 also removes its player 220 and game 320 with all its lines and starters,
    // including the line for player 221 of team 121.
    ASSERT_EQ(api.del("/api/teams/120", token).status, 200);
    d = data(token);
    ASSERT_EQ(d["teams"].size(), 1u);
    EXPECT_EQ(d["teams"][0]["id"], 121);
    ASSERT_EQ(d["players"].size(), 1u);
    EXPECT_EQ(d["players"][0]["id"], 221);
    EXPECT_TRUE(d["games"].empty());
    EXPECT_TRUE(d["stats"].empty());
    EXPECT_TRUE(d["gameStarters"].empty());
}

// B tries to write over A's ids, to write into A's team, and to delete A's records. Each reply
// must be 4xx with an error text, and A's download must still equal the copy taken before. All
// eight requests are sent in order while the array is being built, before any check runs.
TEST_F(DataTest, AnotherAccountCanNeitherReadChangeNorDelete) {
    const QString a = signUp();
    const QString b = signUp();
    api.post("/api/teams", teamJson(130, "Leões"), a);
    api.post("/api/players", playerJson(230, 130, "Ana"), a);
    api.post("/api/games/save-stats", saveStatsBody(330, 130, 230, 231), a);
    const Json before = data(a);

    const Json empty = data(b);
    for (const char *key : {"teams", "players", "games", "stats", "substitutions"})
        EXPECT_TRUE(empty[key].empty()) << key;
    EXPECT_TRUE(empty["gameStarters"].empty());
    EXPECT_TRUE(empty["quarterDurations"].empty());

    // Game 330 is A's id, here placed under a team 140 that B never created.
    Json foreignGame = saveStatsBody(330, 140, 240, 241);
    struct Case {
        const char *what;
        ApiReply reply;
    };
    const Case cases[] = {
        {"team id", api.post("/api/teams", teamJson(130, "Invasores"), b)},
        {"player id", api.post("/api/players", playerJson(230, 140, "Invasora"), b)},
        {"player in A's team", api.post("/api/players", playerJson(240, 130, "Invasora"), b)},
        {"game id", api.post("/api/games", foreignGame["game"], b)},
        {"save-stats game id", api.post("/api/games/save-stats", foreignGame, b)},
        {"save-stats in A's team",
         api.post("/api/games/save-stats", saveStatsBody(340, 130, 240, 241), b)},
        {"team delete", api.del("/api/teams/130", b)},
        {"player delete", api.del("/api/players/230", b)},
    };
    for (const Case &c : cases) {
        EXPECT_GE(c.reply.status, 400) << c.what;
        EXPECT_LT(c.reply.status, 500) << c.what;
        EXPECT_FALSE(c.reply.error().empty()) << c.what;
    }
    EXPECT_EQ(data(a), before);
    EXPECT_TRUE(data(b)["games"].empty());
}

// For each protected route, an empty token (no Authorization header) and a well-formed token that
// was never issued must both get 401 with an error. POST routes receive a small JSON body, so only
// the token is missing from the request.
TEST_F(DataTest, MissingOrWrongTokenIs401WithAnError) {
    const QString token = signUp();
    struct Case {
        QByteArray method;
        const char *path;
    };
    const Case cases[] = {
        {"GET", "/api/data"},
        {"POST", "/api/teams"},
        {"POST", "/api/players"},
        {"POST", "/api/games"},
        {"POST", "/api/games/save-stats"},
        {"DELETE", "/api/teams/1"},
        {"DELETE", "/api/players/1"},
        {"DELETE", "/api/account"},
        {"POST", "/api/account/password"},
        {"GET", "/status"},
        {"GET", "/api/training/sessions?teamId=1"},
        {"POST", "/api/training/sessions"},
        {"DELETE", "/api/training/measures/1"},
    };
    const QByteArray body = QByteArrayLiteral(R"({"id": 1, "name": "x"})");
    for (const Case &c : cases) {
        for (const QString &bad : {QString(), QStringLiteral("0123456789abcdef0123456789abcdef")}) {
            const ApiReply reply = api.send(c.method, QString::fromLatin1(c.path),
                                            c.method == "POST" ? body : QByteArray(), bad);
            EXPECT_EQ(reply.status, 401)
                << c.method.constData() << ' ' << c.path << " token=" << bad.toStdString();
            EXPECT_FALSE(reply.error().empty()) << c.path;
        }
    }
    EXPECT_EQ(api.get("/status", token).status, 200) << "the account still exists";
}

// Every case must be refused with 400 and an error. Afterwards the download, the team's training
// sessions and the account must all be as before.
TEST_F(DataTest, MalformedBodiesAreRefusedAndChangeNothing) {
    const QString token = signUp();
    api.post("/api/teams", teamJson(150, "Leões"), token);
    api.post("/api/games/save-stats", saveStatsBody(350, 150, 250, 251), token);
    const Json before = data(token);

    const Json good = saveStatsBody(351, 150, 250, 251);
    // Each helper copies the valid body for game 351 and changes one part of it: a game field, a
    // top-level key, or the second stat line.
    const auto withGame = [&](const char *key, Json value) {
        Json b = good;
        b["game"][key] = std::move(value);
        return b.dump();
    };
    const auto with = [&](const char *key, Json value) {
        Json b = good;
        b[key] = std::move(value);
        return b.dump();
    };
    const auto withLine = [&](const char *key, Json value) {
        Json b = good;
        b["stats"][1][key] = std::move(value);
        return b.dump();
    };
    // 100 opening brackets followed by 100 closing ones: well-formed JSON nested 100 levels deep.
    std::string deep(100, '[');
    deep += std::string(100, ']');
    struct Case {
        const char *path;
        std::string body;
    };
    // The cases cover bodies that are not JSON or not objects, missing required fields, values of
    // the wrong JSON type (strings for numbers, 151.5 for an id), impossible dates such as
    // 2024-02-30, an unknown status, a stat line whose gameId differs from its game's id, and maps
    // or arrays given where the other is required.
    const Case cases[] = {
        {"/api/teams", "isto não é json"},
        {"/api/teams", "[1, 2]"},
        {"/api/teams", "{}"},
        {"/api/teams", R"({"id": "151", "name": "x"})"},
        {"/api/teams", R"({"id": 151.5, "name": "x"})"},
        {"/api/teams", R"({"id": 151, "name": 5})"},
        {"/api/teams", R"({"id": 151, "name": "x", "description": 3})"},
        {"/api/teams", R"({"id": 151, "name": "x")"},
        {"/api/teams", deep},
        {"/api/players", R"({"id": 252, "teamId": 150})"},
        {"/api/players", R"({"id": 252, "teamId": 150, "nickname": "Ana", "jerseyNumber": "7"})"},
        {"/api/players", R"({"id": 252, "nickname": "Ana"})"},
        {"/api/games",
         R"({"id": 352, "teamId": 150, "date": "ontem", "opponent": "X", "status": "draft"})"},
        {"/api/games", R"({"id": 352, "teamId": 150, "date": "2024-02-30", "opponent": "X"})"},
        {"/api/games", R"({"id": 352, "teamId": 150, "date": "2024-05-01"})"},
        {"/api/games",
         R"({"id": 352, "teamId": 150, "date": "2024-05-01", "opponent": "X", "ourScore": "10"})"},
        {"/api/games/save-stats", R"({"stats": []})"},
        {"/api/games/save-stats", with("stats", Json{{"items", Json::array()}})},
        {"/api/games/save-stats", with("stats", Json::array({1, 2}))},
        {"/api/games/save-stats", withLine("ast", "2")},
        {"/api/games/save-stats", withLine("gameId", 999)},
        {"/api/games/save-stats", withLine("playerId", nullptr)},
        {"/api/games/save-stats", with("starters", Json::array({"a"}))},
        {"/api/games/save-stats",
         with("substitutions", Json::array({Json{{"id", 1}, {"period", 1}, {"playerOutId", 1}}}))},
        {"/api/games/save-stats", with("quarterDurations", Json{{"x", 5}})},
        {"/api/games/save-stats", with("quarterDurations", Json{{"1", "600"}})},
        {"/api/games/save-stats", withGame("date", "amanhã")},
        {"/api/games/save-stats", withGame("periodScores", Json::array())},
        {"/api/account/password", "{}"},
        {"/api/account/password", R"({"currentPassword": "senha123", "newPassword": 123456})"},
        {"/api/training/sessions", "{}"},
        {"/api/training/sessions",
         R"({"session": {"id": 1, "teamId": 150, "date": "ontem", "kind": "fisico"}})"},
        {"/api/training/sessions",
         R"({"session": {"id": 1, "teamId": 150, "date": "2024-05-01", "kind": ""}})"},
        {"/api/training/sessions",
         R"({"session": {"id": 1, "teamId": 150, "date": "2024-05-01", "kind": "fisico"}, "measures": {}})"},
    };
    for (const Case &c : cases) {
        const ApiReply reply =
            api.postRaw(QString::fromLatin1(c.path), QByteArray::fromStdString(c.body), token);
        EXPECT_EQ(reply.status, 400) << c.path << ' ' << c.body;
        EXPECT_FALSE(reply.error().empty()) << c.path << ' ' << c.body;
    }
    EXPECT_EQ(data(token), before);
    EXPECT_TRUE(api.get("/api/training/sessions?teamId=150", token).json()["sessions"].empty());
    EXPECT_EQ(api.get("/status", token).status, 200);
}

// A name may be long, but not megabytes long: past the limit the write is refused, naming the
// field, and the stored record stays as it was.
TEST_F(DataTest, OverLongTextsAreRefusedAndChangeNothing) {
    const QString token = signUp();
    api.post("/api/teams", teamJson(160, "Leões"), token);
    api.post("/api/players", playerJson(260, 160, "Ana"), token);
    api.post("/api/games/save-stats", saveStatsBody(360, 160, 260, 261), token);
    const Json before = data(token);

    // 200 characters is the longest accepted name and 201 the first refused. Descriptions accept
    // 2000 characters and refuse 2001.
    const std::string name200(200, 'a'), name201(201, 'a');
    // Counted as the application counts: 200 accented letters are 400 bytes but fit.
    std::string accented200;
    for (int i = 0; i < 200; ++i) accented200 += "é";
    const auto team = [](const std::string &name, const std::string &description) {
        return Json{{"id", 160}, {"name", name}, {"description", description}};
    };
    const auto player = [](const char *key, const std::string &text) {
        Json p = playerJson(260, 160, "Ana");
        p[key] = text;
        return p;
    };
    const auto game = [](const char *key, const std::string &text) {
        Json b = saveStatsBody(360, 160, 260, 261);
        b["game"][key] = text;
        return b;
    };
    // A save-stats body whose only flaw is a 201-character nicknameSnapshot on its first line.
    Json line = saveStatsBody(360, 160, 260, 261);
    line["stats"][0]["nicknameSnapshot"] = name201;
    Json session{{"session", Json{{"id", 460},
                                  {"teamId", 160},
                                  {"date", "2024-05-01"},
                                  {"kind", "fisico"},
                                  {"title", name201}}}};
    struct Case {
        const char *path;
        Json body;
        const char *field; // nullptr: the error need not name one
    };
    // For each refused write the error must contain the field's name, except for the training
    // session, whose message need not name one.
    const Case refused[] = {
        {"/api/teams", team(name201, ""), "name"},
        {"/api/teams", team("Leões", std::string(2001, 'd')), "description"},
        {"/api/players", player("nickname", name201), "nickname"},
        {"/api/players", player("position", name201), "position"},
        {"/api/games", game("opponent", name201)["game"], "opponent"},
        {"/api/games/save-stats", game("opponent", name201), "opponent"},
        {"/api/games/save-stats", game("location", name201), "location"},
        {"/api/games/save-stats", game("notes", name201), "notes"},
        {"/api/games/save-stats", game("competition", name201), "competition"},
        {"/api/games/save-stats", line, "nicknameSnapshot"},
        {"/api/training/sessions", session, nullptr},
    };
    for (const Case &c : refused) {
        const ApiReply reply = api.post(c.path, c.body, token);
        EXPECT_EQ(reply.status, 400) << c.path << ' ' << (c.field ? c.field : "");
        if (c.field) {
            EXPECT_NE(reply.error().find(c.field), std::string::npos) << reply.error();
        }
    }
    // None of the refused writes changed anything.
    EXPECT_EQ(data(token), before);

    // Values exactly at the limits are accepted: a 200-character name with a 2000-character
    // description, 200 accented letters, and a 200-character opponent.
    EXPECT_EQ(api.post("/api/teams", team(name200, std::string(2000, 'd')), token).status, 200);
    EXPECT_EQ(api.post("/api/players", player("nickname", accented200), token).status, 200);
    EXPECT_EQ(api.post("/api/games/save-stats", game("opponent", name200), token).status, 200);
}

// A name of 9 MiB makes the body too large: the reply is 413 with an error object, and no team is
// stored.
TEST_F(DataTest, OversizedBodiesAndUnknownPathsGetAnErrorObject) {
    const QString token = signUp();
    const QByteArray huge = QByteArrayLiteral(R"({"id": 160, "name": ")") +
                            QByteArray(9 * 1024 * 1024, 'a') + QByteArrayLiteral(R"("})");
    const ApiReply big = api.postRaw(QStringLiteral("/api/teams"), huge, token);
    EXPECT_EQ(big.status, 413);
    EXPECT_FALSE(big.error().empty());
    EXPECT_TRUE(data(token)["teams"].empty());

    // Unknown paths, the root, and extra segments after a team id get 404 with an error. A delete
    // with a non-numeric team id also gets 404.
    for (const char *path : {"/api/nada", "/", "/api/teams/1/extra"}) {
        const ApiReply reply = api.get(QString::fromLatin1(path), token);
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_FALSE(reply.error().empty()) << path;
    }
    EXPECT_EQ(api.del(QStringLiteral("/api/teams/abc"), token).status, 404);
}

} // namespace
} // namespace tessaly::test
