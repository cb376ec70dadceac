/*
 * Checks the training endpoints against a real server. It covers pushing a session together with
 * its measures, reading them back per team, deleting a measure, and how account ownership and
 * request size limits apply. sessionJson and measureJson build valid bodies, and the tests then
 * spoil single fields to see which measures the server discards. Each test uses its own range of
 * ids (500s, 510s, 520s, 540s), because ids already held by one account are refused to another, as
 * the ownership test shows.
 */
#include "server_fixture.h"

namespace tessaly::test {
namespace {

using TrainingTest = ServerTest;

// The note's surrounding spaces come back trimmed, as the first test checks.
Json sessionJson(qint64 id, qint64 teamId, const std::string &date = "2024-03-10") {
    return Json{{"id", id},
                {"teamId", teamId},
                {"date", date},
                {"kind", "fisico"},
                {"note", "  treino leve  "}};
}

// exerciseId is lower case with an underscore; the spelling "Salto Vertical" is discarded in the
// first test.
Json measureJson(qint64 id, qint64 sessionId, qint64 playerId, double value) {
    return Json{{"id", id},
                {"sessionId", sessionId},
                {"playerId", playerId},
                {"exerciseId", "salto_vertical"},
                {"value", value}};
}

TEST_F(TrainingTest, ChunksOfOneSessionAddUpAndInvalidMeasuresAreCounted) {
    const QString token = signUp();
    api.post("/api/teams", teamJson(500, "Leões"), token);

    // The first push stores measures 700 and 701 for session 600, with none discarded.
    Json first{
        {"session", sessionJson(600, 500)},
        {"measures", Json::array({measureJson(700, 600, 1, 42), measureJson(701, 600, 2, 38.5)})}};
    const ApiReply one = api.post("/api/training/sessions", first, token);
    ASSERT_EQ(one.status, 200) << one.body.toStdString();
    EXPECT_EQ(one.json()["discarded"], 0);

    // A measure with the optional total and cut fields is valid and is kept; it reappears below as
    // the third stored measure.
    Json hits = measureJson(702, 600, 3, 7);
    hits["total"] = 10;
    hits["cut"] = "esquerda";
    Json tooBig = measureJson(703, 600, 4, 1000000.5);
    Json badExercise = measureJson(704, 600, 5, 1);
    badExercise["exerciseId"] = "Salto Vertical";
    Json badTotal = measureJson(705, 600, 6, 1);
    badTotal["total"] = 0.5;
    Json textId = measureJson(706, 600, 7, 1);
    textId["id"] = "706";
    Json otherSession = measureJson(707, 601, 8, 1);
    Json longNote = measureJson(708, 600, 9, 1);
    longNote["note"] = std::string(501, 'x');
    // Of these nine entries, seven are discarded: tooBig, badExercise, badTotal, textId,
    // otherSession (session 601, not the one pushed), longNote (501 characters) and the bare
    // string "x". hits is stored as new, and 700 is a resend that replaces 42 with 45.
    Json second{{"session", sessionJson(600, 500)},
                {"measures", Json::array({hits, tooBig, badExercise, badTotal, textId, otherSession,
                                          longNote, "x", measureJson(700, 600, 1, 45)})}};
    const ApiReply two = api.post("/api/training/sessions", second, token);
    ASSERT_EQ(two.status, 200) << two.body.toStdString();
    EXPECT_EQ(two.json()["discarded"], 7);

    const ApiReply fetched = api.get("/api/training/sessions?teamId=500", token);
    ASSERT_EQ(fetched.status, 200);
    const Json f = fetched.json();
    EXPECT_EQ(f["truncated"], false);
    // Session 600 was pushed twice but is stored once, with its note trimmed.
    ASSERT_EQ(f["sessions"].size(), 1u);
    EXPECT_EQ(f["sessions"][0], (Json{{"id", 600},
                                      {"teamId", 500},
                                      {"date", "2024-03-10"},
                                      {"kind", "fisico"},
                                      {"note", "treino leve"}}));
    ASSERT_EQ(f["measures"].size(), 3u);
    EXPECT_EQ(f["measures"][0]["id"], 700);
    EXPECT_EQ(f["measures"][0]["value"], 45.0) << "a resend replaces the measure";
    // Number types compare equal across integer and float, so equality alone would also pass for
    // an integer 45; this line checks that the value comes back as a float.
    EXPECT_TRUE(f["measures"][0]["value"].is_number_float());
    // The expected object has no note key, so the server leaves unset optional fields out of the
    // reply instead of sending null.
    EXPECT_EQ(f["measures"][2], (Json{{"id", 702},
                                      {"sessionId", 600},
                                      {"playerId", 3},
                                      {"exerciseId", "salto_vertical"},
                                      {"value", 7.0},
                                      {"total", 10.0},
                                      {"cut", "esquerda"}}));

    // teamId is required: a team with nothing stored gives an empty list, while no query at all
    // gives 400.
    EXPECT_TRUE(api.get("/api/training/sessions?teamId=501", token).json()["sessions"].empty());
    EXPECT_EQ(api.get("/api/training/sessions", token).status, 400);

    ASSERT_EQ(api.del("/api/training/measures/701", token).status, 200);
    // Deleting an id that no longer exists reports 404 instead of succeeding quietly.
    EXPECT_EQ(api.del("/api/training/measures/701", token).status, 404);
    EXPECT_EQ(api.get("/api/training/sessions?teamId=500", token).json()["measures"].size(), 2u);
}

TEST_F(TrainingTest, SessionWithoutMeasuresIsStored) {
    const QString token = signUp();
    // The date is sent with a time of day and comes back as the date alone. An empty measures
    // array is accepted.
    Json body{
        {"session",
         Json{{"id", 610}, {"teamId", 510}, {"date", "2024-03-11T08:00:00"}, {"kind", "quadra"}}},
        {"measures", Json::array()}};
    ASSERT_EQ(api.post("/api/training/sessions", body, token).status, 200);
    const Json f = api.get("/api/training/sessions?teamId=510", token).json();
    ASSERT_EQ(f["sessions"].size(), 1u);
    EXPECT_EQ(f["sessions"][0]["date"], "2024-03-11");
    EXPECT_TRUE(f["measures"].empty());
}

TEST_F(TrainingTest, AnotherAccountCanNeitherReadChangeNorDelete) {
    const QString a = signUp();
    const QString b = signUp();
    api.post("/api/teams", teamJson(520, "Leões"), a);
    api.post("/api/training/sessions",
             Json{{"session", sessionJson(620, 520)},
                  {"measures", Json::array({measureJson(720, 620, 1, 10)})}},
             a);
    const Json before = api.get("/api/training/sessions?teamId=520", a).json();

    // Account b sees nothing of a's team 520.
    const Json seen = api.get("/api/training/sessions?teamId=520", b).json();
    EXPECT_TRUE(seen["sessions"].empty());
    EXPECT_TRUE(seen["measures"].empty());

    // Reusing a's session id 620, even under another team, is a 409 conflict that carries an error
    // message.
    const ApiReply takeSession = api.post(
        "/api/training/sessions", Json{{"session", sessionJson(620, 530, "2024-01-01")}}, b);
    EXPECT_EQ(takeSession.status, 409);
    EXPECT_FALSE(takeSession.error().empty());
    // A new session id placed in a's team 520 is refused in the same way.
    const ApiReply inTeam =
        api.post("/api/training/sessions", Json{{"session", sessionJson(621, 520)}}, b);
    EXPECT_EQ(inTeam.status, 409);
    // A measure id owned by a, sent inside b's own new session, does not fail the request: the
    // session is stored with 200 and the measure is counted as discarded.
    const ApiReply takeMeasure =
        api.post("/api/training/sessions",
                 Json{{"session", sessionJson(622, 530)},
                      {"measures", Json::array({measureJson(720, 622, 1, 99)})}},
                 b);
    EXPECT_EQ(takeMeasure.status, 200);
    EXPECT_EQ(takeMeasure.json()["discarded"], 1);
    EXPECT_EQ(api.del("/api/training/measures/720", b).status, 404);

    // Comparing the whole reply proves that none of b's attempts changed a's data.
    EXPECT_EQ(api.get("/api/training/sessions?teamId=520", a).json(), before);
}

// The application sends at most 500 measures a request; a push far over that is refused whole
// before it can hold the database for long.
TEST_F(TrainingTest, APushOfMoreThanAThousandMeasuresIsRefusedWhole) {
    const QString token = signUp();
    api.post("/api/teams", teamJson(540, "Leões"), token);
    struct Case {
        qint64 sessionId;
        int measures;
        int status;
    };
    // 1000 measures is the largest accepted push and 1001 gets 413, so the limit is checked on
    // both sides.
    const Case cases[] = {{640, 1000, 200}, {641, 1001, 413}};
    for (const Case &c : cases) {
        Json measures = Json::array();
        for (int i = 0; i < c.measures; ++i)
            measures.push_back(measureJson(c.sessionId * 10000 + i, c.sessionId, i % 12, i));
        const ApiReply reply = api.post(
            "/api/training/sessions",
            Json{{"session", sessionJson(c.sessionId, 540)}, {"measures", measures}}, token);
        ASSERT_EQ(reply.status, c.status) << c.measures << ' ' << reply.body.toStdString();
        if (c.status == 413) {
            EXPECT_EQ(reply.error(), "A requisição é grande demais.");
        }
    }
    // Session 641 is absent along with its measures, so the refusal stored nothing, not even the
    // session.
    const Json f = api.get("/api/training/sessions?teamId=540", token).json();
    ASSERT_EQ(f["sessions"].size(), 1u) << "nothing of the refused push is stored";
    EXPECT_EQ(f["sessions"][0]["id"], 640);
    EXPECT_EQ(f["measures"].size(), 1000u);
}

} // namespace
} // namespace tessaly::test
