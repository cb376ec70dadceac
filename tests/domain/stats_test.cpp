/*
 * Checks the per-player game stats record and the scoring vocabulary built on it. The record has a
 * lenient JSON reader that fills defaults, reads some flags strictly and cuts numbers to integers,
 * and a writer with a fixed 36-key order. The tests also cover derived points and attempts with
 * manual overrides, points per event type, name round trips for event types and stat keys, and the
 * glossary rows. Each test builds its own input, so the tests share no state and can run in any
 * order.
 */
#include "core/help/stats_glossary.h"
#include "domain/models.h"
#include "domain/scoring.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tessaly;

TEST(StatsLine, LenientReaderDefaultsAndFlags) {
    const auto minimal = PlayerGameStats::fromJson(Json::parse(R"({"playerId":1,"gameId":2})"));
    EXPECT_EQ(minimal.nicknameSnapshot, QString());
    EXPECT_EQ(minimal.ast, 0);
    EXPECT_FALSE(minimal.allowManualPts);
    EXPECT_TRUE(minimal.didPlay);
    EXPECT_EQ(minimal.points(), 0);

    struct Flag {
        const char *json;
        bool manual;
        bool played;
    };
    // Each row pairs raw flag JSON with the expected reading. Only 1 or true turns allowManualPts
    // on, and only 0 or false turns didPlay off. A string, null or another number such as 2 leaves
    // each flag at its default.
    const Flag flags[] = {
        {R"({"allowManualPts":1,"didPlay":0})", true, false},
        {R"({"allowManualPts":true,"didPlay":false})", true, false},
        {R"({"allowManualPts":"true","didPlay":null})", false, true},
        {R"({"allowManualPts":2,"didPlay":"no"})", false, true},
        {R"({"allowManualPts":null,"didPlay":1})", false, true},
    };
    for (const Flag &f : flags) {
        Json j = Json::parse(f.json);
        // The ids are added after parsing because the reader refuses a record without playerId, as
        // RefusesBadValues checks.
        j["playerId"] = 1;
        j["gameId"] = 2;
        const auto s = PlayerGameStats::fromJson(j);
        EXPECT_EQ(s.allowManualPts, f.manual) << f.json;
        EXPECT_EQ(s.didPlay, f.played) << f.json;
    }
}

// Numeric ids and counts given as floats are cut toward zero, so 1.9 becomes 1 and 2.7 becomes 2.
// The older tov key is read into turnoverLost, and only turnoverLost is written back.
TEST(StatsLine, TurnoversFromOlderKeyAndCountsCutToIntegers) {
    auto s =
        PlayerGameStats::fromJson(Json::parse(R"({"playerId":1.9,"gameId":2,"tov":3,"ast":2.7})"));
    EXPECT_EQ(s.playerId, 1);
    EXPECT_EQ(s.turnoverLost, 3);
    EXPECT_EQ(s.ast, 2);
    const Json out = s.toJson();
    EXPECT_FALSE(out.contains("tov"));
    EXPECT_EQ(out.at("turnoverLost"), 3);

    // When both keys are present, turnoverLost wins over tov, giving 5 rather than 3.
    s = PlayerGameStats::fromJson(
        Json::parse(R"({"playerId":1,"gameId":2,"tov":3,"turnoverLost":5})"));
    EXPECT_EQ(s.turnoverLost, 5);
}

// A missing playerId, or a number or text field holding the wrong JSON type, throws
// JsonFormatError instead of falling back to a default. A quoted number such as "1" is not
// accepted for an id or a count.
TEST(StatsLine, RefusesBadValues) {
    for (const char *text : {R"({"gameId":2})", R"({"playerId":"1","gameId":2})",
                             R"({"playerId":1,"gameId":2,"ast":"2"})",
                             R"({"playerId":1,"gameId":2,"nicknameSnapshot":7})"})
        EXPECT_THROW(PlayerGameStats::fromJson(Json::parse(text)), JsonFormatError) << text;
}

// The writer emits every field, not only the ones set, in a fixed order that the test pins at a
// few positions. The round trip compares dumps, so values, key order and the non-ASCII nickname
// must all survive a parse and a write.
TEST(StatsLine, WritesAll36KeysInItsOwnOrderAndRoundTrips) {
    PlayerGameStats s;
    s.playerId = 10;
    s.gameId = 20;
    s.nicknameSnapshot = QStringLiteral("Zé");
    s.fg3Made = 1;
    s.cutAllowed = 4;
    const Json out = s.toJson();
    ASSERT_EQ(out.size(), 36u);
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys.front(), "playerId");
    EXPECT_EQ(keys[5], "bandAttManual");
    EXPECT_EQ(keys[17], "allowManualPts");
    EXPECT_EQ(keys[22], "isoAtt");
    EXPECT_EQ(keys.back(), "cutAllowed");
    EXPECT_EQ(PlayerGameStats::fromJson(out).toJson().dump(), out.dump());
}

// With manual points off, points are 2×2 (band) + 3×2 + 1×3 + 4×1 = 17. Attempts are made plus
// missed: 2 + 3 + 2 + 1 = 8 field goals and 4 + 1 = 5 free throws.
TEST(StatsLine, PointsAndAttempts) {
    PlayerGameStats s;
    s.bandMade = 2;
    s.fg2Made = 3;
    s.fg3Made = 1;
    s.ftMade = 4;
    s.fg2Miss = 2;
    s.ftMiss = 1;
    EXPECT_EQ(s.points(), 17);
    EXPECT_EQ(s.fieldGoalAttempts(), 8);
    EXPECT_EQ(s.freeThrowAttempts(), 5);
    // Turning allowManualPts on switches every figure to the manual fields. Points become
    // ptsManual (9) and field goal attempts become the three manual field counts summed (1 + 2 + 3
    // = 6). Setting shotAttTotalManual to 11 then overrides that sum, and free throw attempts come
    // from ftAttManual (4).
    s.allowManualPts = true;
    s.ptsManual = 9;
    s.bandAttManual = 1;
    s.fg2AttManual = 2;
    s.fg3AttManual = 3;
    s.ftAttManual = 4;
    EXPECT_EQ(s.points(), 9);
    EXPECT_EQ(s.fieldGoalAttempts(), 6);
    s.shotAttTotalManual = 11;
    EXPECT_EQ(s.fieldGoalAttempts(), 11);
    EXPECT_EQ(s.freeThrowAttempts(), 4);
}

// One make of each kind sums to 8, matching the 17-point case above. In the list, the band make,
// three and free throw give 6, while the miss and the assist add nothing. Summing over every event
// type also gives 8, so no other type scores.
TEST(Scoring, PointsTable) {
    EXPECT_EQ(scoreForMade(0, 0, 0, 0), 0);
    EXPECT_EQ(scoreForMade(1, 1, 1, 1), 8);
    const std::vector<EventType> types = {EventType::bandMade, EventType::fg3Miss,
                                          EventType::fg3Made, EventType::ftMade, EventType::assist};
    EXPECT_EQ(scoreForEventTypes(types), 6);
    EXPECT_EQ(scoreForEventTypes(std::vector<EventType>{}), 0);
    qint64 total = 0;
    for (EventType t : allEventTypes()) total += eventTypePoints(t);
    EXPECT_EQ(total, 8);
}

// Names must match exactly. A differently cased name gives a result that tests false, and debug
// text carries an EventType. prefix.
TEST(Vocabulary, NamesAreExactAndCaseSensitive) {
    EXPECT_EQ(allEventTypes().size(), 25u);
    for (EventType t : allEventTypes()) EXPECT_EQ(eventTypeFromName(eventTypeName(t)), t);
    EXPECT_FALSE(eventTypeFromName(QStringLiteral("FG2MADE")));
    EXPECT_EQ(eventTypeDebugText(EventType::fg2Made), QStringLiteral("EventType.fg2Made"));
    EXPECT_EQ(eventTypeName(EventType::badRead), QStringLiteral("badRead"));
    for (StatKey k : allStatKeys()) EXPECT_EQ(statKeyFromName(statKeyName(k)), k);
    EXPECT_EQ(statKeyName(allStatKeys().back()), QStringLiteral("efgPercent"));
}

// Each event type must raise exactly one integer counter of the record. The counter is bumped by
// one, the record is written out, and all integer values except the two ids are summed, which must
// come to 1.
TEST(Vocabulary, EveryEventTypeFeedsItsStatsCounter) {
    for (EventType t : allEventTypes()) {
        PlayerGameStats s;
        statsCounterFor(s, t) += 1;
        const Json j = s.toJson();
        qint64 sum = 0;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.value().is_number_integer() && it.key() != "playerId" && it.key() != "gameId")
                sum += it.value().get<qint64>();
        EXPECT_EQ(sum, 1) << eventTypeName(t).toStdString();
    }
    PlayerGameStats s;
    statsCounterFor(s, EventType::block) += 1;
    statsCounterFor(s, EventType::iso) += 1;
    EXPECT_EQ(s.blkOrBadRebound, 1);
    EXPECT_EQ(s.isoAtt, 1);
}

// Every stat key has a non-empty code, and only the two shooting percentages carry a formula. The
// formulas are Portuguese text with comma decimals.
TEST(Glossary, RowsAndFormulas) {
    int withFormula = 0;
    for (StatKey k : allStatKeys()) {
        const StatDefinition &d = statsGlossary(k);
        EXPECT_FALSE(d.code.isEmpty());
        if (d.formula) ++withFormula;
    }
    EXPECT_EQ(withFormula, 2);
    EXPECT_EQ(*statsGlossary(StatKey::tsPercent).formula,
              QStringLiteral("TS% = PTS / (2 × (FGA + 0,44 × FTA))"));
    EXPECT_EQ(*statsGlossary(StatKey::efgPercent).formula,
              QStringLiteral("eFG% = (FGM + 0,5 × 3PM) / FGA"));
    EXPECT_EQ(statsGlossary(StatKey::fouls).code, QStringLiteral("Faltas C"));
    EXPECT_EQ(statsGlossary(StatKey::ast).name, QStringLiteral("Assistências"));
}
