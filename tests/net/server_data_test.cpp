/*
 * Checks readServerData, which turns the server's data document into a ServerDataState, and
 * ServerDataService::fetch, which downloads that document over HTTP. The reader tests pass parsed
 * JSON in directly. A list may be bare or wrapped in an {"items": ...} object, rows with missing
 * or mistyped fields are dropped with the remaining order kept, and container shapes it cannot
 * read throw GeneralFailure. The fetch tests use the NetTest fixture's scripted server, network
 * and auth. A token must be stored through signIn before any request goes out, HTTP statuses and
 * bodies become typed exceptions, and retries are bounded by both a try count and an overall
 * deadline.
 */
#include "core/net/errors.h"
#include "core/server/server_data_service.h"
#include "net_fixture.h"

namespace tessaly::test {
namespace {

Json parse(const char *text) { return Json::parse(text); }

// Collects each record's id in container order, so a single list comparison checks both which rows
// survived and the order they kept.
QList<qint64> ids(const auto &records) {
    QList<qint64> out;
    for (const auto &r : records) out.append(r.id);
    return out;
}

// ---- The tolerant reader ----

TEST(ServerDataReader, ListsMayComeWrappedAndBadRowsAreSkippedInOrder) {
    // Every list mixes good and broken rows, plus an unknown top-level key "extra". Teams 2 to 4
    // lack a name, have a numeric description, or have a string id. Player 11 has a fractional
    // jersey number and player 13 has no teamId. Game 101's date does not parse and game 103's
    // score is a string.
    const ServerDataState s = readServerData(parse(R"({
      "teams": {"items": [
        {"id": 1, "name": "Leões", "description": null, "logo": "x.png"},
        {"id": 2},
        {"id": 3, "name": "Tigres", "description": 7},
        {"id": "4", "name": "Texto"},
        {"id": 5, "name": "Águias", "description": "sub-17"}
      ]},
      "players": [
        {"id": 10, "teamId": 1, "nickname": "Ana", "jerseyNumber": null, "position": null, "avatar": "a.png"},
        {"id": 11, "teamId": 1, "nickname": "Bia", "jerseyNumber": 7.5},
        {"id": 12, "teamId": 1, "nickname": "Cris", "jerseyNumber": 12, "position": "Ala"},
        {"id": 13, "nickname": "Sem time"}
      ],
      "games": [
        {"id": 100, "teamId": 1, "date": "2024-03-02T19:30:00.000", "opponent": "Tigres", "notes": "Liga",
         "ourScore": 80.7, "opponentScore": null, "competition": "ignorada"},
        {"id": 101, "teamId": 1, "date": "ontem", "opponent": "X"},
        {"id": 102, "teamId": 1, "date": "2024-03-09", "opponent": "Y", "notes": 5, "status": "draft",
         "location": "Ginásio"},
        {"id": 103, "teamId": 1, "date": "2024-03-10", "opponent": "Z", "ourScore": "80"}
      ],
      "extra": "ignored"
    })"));

    // Only teams 1 and 5 are left. A null description keeps the row and reads as absent, but a
    // numeric one drops the row.
    EXPECT_EQ(ids(s.teams), (QList<qint64>{1, 5}));
    EXPECT_FALSE(s.teams[0].description.has_value());
    EXPECT_EQ(s.teams[1].description, QStringLiteral("sub-17"));
    // Nulls in player 10 are accepted, while player 11's 7.5 jersey number and player 13's missing
    // teamId drop those rows.
    EXPECT_EQ(ids(s.players), (QList<qint64>{10, 12}));
    EXPECT_EQ(s.players[1].jerseyNumber, 12);
    EXPECT_EQ(s.players[1].position, QStringLiteral("Ala"));

    // Games 101 and 103 are dropped for the unparseable date and the string score.
    ASSERT_EQ(ids(s.games), (QList<qint64>{100, 102}));
    const Game &g = s.games[0];
    // Game 100 sends no status and reads as "finished". Its "notes" text becomes the competition,
    // the explicit "competition" key is not used, and 80.7 is cut to 80.
    EXPECT_EQ(g.status, QStringLiteral("finished"));
    EXPECT_EQ(g.competition, QStringLiteral("Liga"));
    EXPECT_EQ(g.ourScore, 80);
    EXPECT_FALSE(g.opponentScore.has_value());
    EXPECT_EQ(g.date.toIso8601String(), QStringLiteral("2024-03-02T19:30:00.000"));
    // A numeric "notes" in game 102 leaves the competition absent but keeps the row, unlike the
    // numeric team description above.
    EXPECT_EQ(s.games[1].status, QStringLiteral("draft"));
    EXPECT_FALSE(s.games[1].competition.has_value());
    EXPECT_EQ(s.games[1].location, QStringLiteral("Ginásio"));

    // A bare top-level array is read the same as the wrapped form.
    const ServerDataState bare =
        readServerData(parse(R"({"teams": [{"id": 1, "name": "Leões"}]})"));
    EXPECT_EQ(ids(bare.teams), (QList<qint64>{1}));
    // A number, a null, an object without "items" or a missing key all give an empty list rather
    // than a failure.
    for (const char *odd :
         {R"({"teams": 3})", R"({"teams": null})", R"({"teams": {"list": []}})", R"({})"}) {
        EXPECT_TRUE(readServerData(parse(odd)).teams.isEmpty()) << odd;
    }
}

// Six lines go in and three come out: the first, the last, and one of the four in between.
TEST(ServerDataReader, StatisticsLinesFollowTheDownloadRules) {
    const ServerDataState s = readServerData(parse(R"({"stats": [
        {"playerId": 1, "gameId": 9, "didPlay": 1, "ast": 2.9, "fg3Made": 2, "nicknameSnapshot": "Ana",
         "allowManualPts": true, "ptsManual": 11, "shotAttTotalManual": null},
        {"playerId": 2, "gameId": 9, "didPlay": "true", "ast": 1},
        {"playerId": 3, "gameId": 9, "ast": "2"},
        {"playerId": 4.0, "gameId": 9},
        {"playerId": 5, "gameId": 9, "nicknameSnapshot": 5},
        {"playerId": 6, "gameId": 9, "nicknameSnapshot": null, "didPlay": true, "allowManualPts": 0}
    ]})"));
    ASSERT_EQ(s.stats.size(), 3);
    const PlayerGameStats &a = s.stats[0];
    EXPECT_EQ(a.playerId, 1);
    EXPECT_TRUE(a.didPlay);
    // The fractional 2.9 is cut to 2, a numeric 1 counts as true for didPlay, and the absent oreb
    // reads as 0.
    EXPECT_EQ(a.ast, 2);
    EXPECT_EQ(a.fg3Made, 2);
    EXPECT_EQ(a.nicknameSnapshot, QStringLiteral("Ana"));
    EXPECT_TRUE(a.allowManualPts);
    EXPECT_EQ(a.ptsManual, 11);
    EXPECT_EQ(a.oreb, 0);
    EXPECT_FALSE(s.stats[1].didPlay);
    // The last line reads a null nickname as an empty string and a numeric 0 allowManualPts as
    // false. The kept lines stay in input order.
    EXPECT_EQ(s.stats[2].playerId, 6);
    EXPECT_EQ(s.stats[2].nicknameSnapshot, QString());
    EXPECT_TRUE(s.stats[2].didPlay);
    EXPECT_FALSE(s.stats[2].allowManualPts);
}

TEST(ServerDataReader, StartersSubstitutionsAndDurations) {
    const ServerDataState s = readServerData(parse(R"({
      "gameStarters": {"12": [3, null, 5.8], "x": [], "13": [], "14": null},
      "substitutions": [
        {"gameId": 12, "period": 1, "playerOutId": 3, "playerInId": 4},
        {"id": 40, "gameId": 12, "period": 2.5, "playerOutId": null},
        {"gameId": 12}
      ],
      "quarterDurations": {"7": {"1": 600, "2": null, "q": 5, "3": 59.9}, "8": {}, "9": null, "y": {"1": 1}}
    })"));
    // Only game 12 keeps starters: null is skipped and 5.8 cut to 5. The key "x", the empty list
    // and the null list add no entry.
    EXPECT_EQ(s.gameStarters, (QMap<qint64, QList<qint64>>{{12, {3, 5}}}));
    ASSERT_EQ(s.substitutions.size(), 3);
    // The two rows without an id receive 1 and 2 in order, while the explicit 40 is kept.
    EXPECT_EQ(ids(s.substitutions), (QList<qint64>{1, 40, 2}));
    EXPECT_EQ(s.substitutions[0].playerInId, 4);
    // A period of 2.5 is cut to 2, a null playerOutId reads as 0, and a missing period reads as 0.
    EXPECT_EQ(s.substitutions[1].period, 2);
    EXPECT_EQ(s.substitutions[1].playerOutId, 0);
    EXPECT_EQ(s.substitutions[2].period, 0);
    // A missing timestamp reads as the epoch itself.
    EXPECT_EQ(s.substitutions[0].timestamp, DateTime::fromMicrosSinceEpoch(0, false));
    // For game 7, null reads as 0, the key "q" is skipped and 59.9 is cut to 59. Games 8, 9 and
    // "y" produce no entry.
    EXPECT_EQ(s.quarterDurations,
              (QMap<qint64, QMap<qint64, qint64>>{{7, {{1, 600}, {2, 0}, {3, 59}}}}));
}

// Unlike an odd or missing "teams" value, a bad element inside a present list fails the whole
// read. So do starters or durations whose container or values have the wrong JSON type.
TEST(ServerDataReader, ShapesThatCannotBeToleratedFailTheWholeDownload) {
    for (const char *answer : {
             R"({"teams": [{"id": 1, "name": "A"}, 5]})",
             R"({"stats": {"items": ["x"]}})",
             R"({"gameStarters": []})",
             R"({"gameStarters": {"1": "3"}})",
             R"({"gameStarters": {"1": ["3"]}})",
             R"({"quarterDurations": 5})",
             R"({"quarterDurations": {"1": [600]}})",
             R"({"quarterDurations": {"1": {"1": "600"}}})",
             R"({"substitutions": [{"id": "1"}]})",
             R"({"substitutions": [{"gameId": true}]})",
         }) {
        EXPECT_THROW(readServerData(parse(answer)), GeneralFailure) << answer;
    }
}

// ---- The download over HTTP ----

class Fetch : public NetTest {
protected:
    // Uses the fixture's default config, whose short per-try time-out the deadline test relies on.
    // Tests that must not hit the deadline build their own service from patientConfig.
    ServerDataService service{config(), &network, auth.get()};
};

TEST_F(Fetch, NeedsATokenAndSendsIt) {
    // Both with no token and with an empty saved token, fetch fails before any request reaches the
    // server, as the count below confirms.
    EXPECT_THROW(runTask(service.fetch()), UnauthenticatedException);
    runTask(auth->saveToken(QString(), QString(), false));
    EXPECT_THROW(runTask(service.fetch()), UnauthenticatedException);
    EXPECT_EQ(server.count("GET", "/api/data"), 0);

    signIn(QStringLiteral("tok-9"));
    server.on("GET", "/api/data",
              ScriptedServer::json(200, R"({"teams": [{"id": 1, "name": "Leões"}]})"));
    const ServerDataState s = runTask(service.fetch());
    EXPECT_EQ(s.teams.size(), 1);
    // The token stored by signIn goes out as a Bearer authorization header.
    EXPECT_EQ(server.last("GET", "/api/data").header("authorization"), "Bearer tok-9");
}

// The download of a whole history is far larger than any other answer, and is read whole.
TEST_F(Fetch, TheDataDownloadMayBeLarge) {
    signIn();
    ServerDataService patientService{patientConfig(), &network, auth.get()};
    // 3 << 20 is 3,145,728 characters, so the body is over three megabytes.
    const std::string description(3 << 20, 'd');
    server.on(
        "GET", "/api/data",
        ScriptedServer::json(200, R"({"teams": [{"id": 1, "name": "Leões", "description": ")" +
                                      description + R"("}]})"));
    const ServerDataState s = runTask(patientService.fetch());
    ASSERT_EQ(s.teams.size(), 1);
}

TEST_F(Fetch, StatusesAndBodiesBecomeTypedFailures) {
    signIn();
    server.on("GET", "/api/data", ScriptedServer::json(401, R"({"error":"Token inválido"})"));
    // A 401 raises UnauthenticatedException rather than a GeneralFailure carrying the status.
    EXPECT_THROW(runTask(service.fetch()), UnauthenticatedException);

    // The overall deadline has a test of its own: here it is far away, so that a slow machine
    // does not cut the three tries of a 5xx short.
    ServerDataService patientService{patientConfig(), &network, auth.get()};
    // Installs the handler, runs a fetch and returns the failure's text. If fetch succeeds, the
    // returned sentinel makes the mismatch visible in the assertion.
    const auto failureText = [&](ScriptedServer::Handler answer) -> QString {
        server.on("GET", "/api/data", answer);
        try {
            runTask(patientService.fetch());
        } catch (const GeneralFailure &e) {
            return e.text();
        }
        return QStringLiteral("(nenhuma falha)");
    };
    EXPECT_EQ(failureText(ScriptedServer::json(404, "{}")),
              QStringLiteral("Exception: Servidor retornou 404"));
    // A JSON null and an HTML body both give the same invalid-response text.
    EXPECT_EQ(failureText(ScriptedServer::json(200, "null")),
              QStringLiteral("Exception: Resposta do servidor inválida"));
    EXPECT_EQ(failureText(ScriptedServer::raw(200, "<html/>", "text/html")),
              QStringLiteral("Exception: Resposta do servidor inválida"));
    // Read on a worker: the shape it cannot tolerate still comes back as its own failure.
    EXPECT_EQ(failureText(ScriptedServer::json(200, R"({"teams":[1]})")),
              QStringLiteral("Exception: Resposta do servidor em formato inesperado"));

    // Counting from here keeps earlier cases' requests out of the tally. A 503 is sent three times
    // in all before its status is raised.
    const int before = server.count("GET", "/api/data");
    EXPECT_EQ(failureText(ScriptedServer::json(503, "{}")),
              QStringLiteral("Exception: Servidor retornou 503"));
    EXPECT_EQ(server.count("GET", "/api/data") - before, 3);
}

// Two tries that time out use up the overall deadline: the time-out of the second is raised.
TEST_F(Fetch, TheOverallDeadlineEndsTheRetries) {
    signIn();
    // hang never answers, so every try ends on its own time-out.
    server.on("GET", "/api/data", server.hang());
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(runTask(service.fetch()), TimeoutException);
    EXPECT_EQ(server.count("GET", "/api/data"), 2);
    // Only two tries fit in the overall deadline, so at least twice kShortTry must pass, less 100
    // ms of timer slack.
    EXPECT_GE(timer.elapsed(), (2 * kShortTry - 100ms).count());
    // A third try is caught by the count; this bound leaves room for a loaded machine.
    EXPECT_LT(timer.elapsed(), (2 * kShortTry + 10s).count());
}

} // namespace
} // namespace tessaly::test
