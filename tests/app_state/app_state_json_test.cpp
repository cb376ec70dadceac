/*
 * Tests how AppState turns into JSON and back. Reading goes through AppState::fromJson on parsed
 * Json and through AppState::decode on raw bytes. Both paths repair malformed values field by
 * field, and they throw AppStateFormatError only for a few shapes. Writing through toJson and
 * encode uses a fixed key order and compact output, keeps maps and sets in insertion order, and
 * leaves out "b64:" pictures. Encode, decode and encode again gives the same bytes. The file also
 * covers copyWith with its clear flags, the sync phase debug text and tolerantInt on its own.
 */
#include "core/app_state/app_state.h"
#include "support/state_samples.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessaly;
using namespace tessaly::samples;

namespace {

// Reads through fromJson, not decode, so each repair case below can run both readers and compare
// them.
AppState read(const char *text) { return AppState::fromJson(Json::parse(text)); }

QList<qint64> keysOf(const auto &map) { return map.keys(); }

// The expected key list below is not alphabetical, so the order test only passes if iterating a
// Json object yields keys in the order they were stored.
std::vector<std::string> topLevelKeys(const Json &j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

} // namespace

// Fields that encode leaves out (syncStatus, syncFailed) and defaults worth naming are checked one
// by one after the encoded comparison.
TEST(AppStateJson, EmptyObjectReadsAsTheEmptyStateExceptTheSchemaVersion) {
    const AppState s = read("{}");
    AppState expected;
    // A file with no version key reads as 0, while a default-constructed state carries a different
    // version, so the expected state is adjusted before comparing.
    expected.dataSchemaVersion = 0;
    EXPECT_EQ(s.encode(), expected.encode());
    EXPECT_EQ(s.currentPeriod, 1);
    EXPECT_TRUE(s.scoutHapticsEnabled);
    EXPECT_FALSE(s.loggedIn);
    EXPECT_EQ(s.syncStatus, SyncStatus::idle());
    EXPECT_FALSE(s.syncFailed);
}

// Each case pairs one malformed JSON text with checks on the fields it touches; the rest of the
// state is not inspected.
TEST(AppStateJson, RepairsMalformedTopLevelValuesFieldByField) {
    struct Case {
        const char *json;
        std::function<void(const AppState &)> check;
    };
    const std::vector<Case> cases = {
        {R"({"loggedIn":"true","scoutHapticsEnabled":0})",
         [](const AppState &s) {
             // Booleans come only from JSON true and false: the text "true" gives false, and the
             // number 0 leaves the default true in place.
             EXPECT_FALSE(s.loggedIn);
             EXPECT_TRUE(s.scoutHapticsEnabled);
         }},
        {R"({"loggedIn":true,"scoutHapticsEnabled":false,"syncFailed":true})",
         [](const AppState &s) {
             EXPECT_TRUE(s.loggedIn);
             EXPECT_FALSE(s.scoutHapticsEnabled);
             // syncFailed in a file is ignored and stays false, which matches encode never writing
             // it.
             EXPECT_FALSE(s.syncFailed);
         }},
        {R"({"selectedTeamId":"42","selectedGameId":42.9,"selectedPlayerId":"abc"})",
         [](const AppState &s) {
             // Ids are read tolerantly: the text "42" gives 42, 42.9 is cut toward zero to 42, and
             // text that is not an integer gives no id.
             EXPECT_EQ(s.selectedTeamId, 42);
             EXPECT_EQ(s.selectedGameId, 42);
             EXPECT_EQ(s.selectedPlayerId, std::nullopt);
         }},
        {R"({"selectedTeamId":" -7 ","selectedGameId":"+8","selectedPlayerId":"9.5"})",
         [](const AppState &s) {
             // Text may carry surrounding spaces and one sign, so " -7 " gives -7 and "+8" gives
             // 8. A decimal written as text ("9.5") is rejected, though the number 9.5 would be
             // cut to 9.
             EXPECT_EQ(s.selectedTeamId, -7);
             EXPECT_EQ(s.selectedGameId, 8);
             EXPECT_EQ(s.selectedPlayerId, std::nullopt);
         }},
        {R"({"currentPeriod":"x","ourScore":null,"opponentScore":[1],"dataSchemaVersion":"4","scoutTimerSeconds":-3.7})",
         [](const AppState &s) {
             // A value that cannot be read falls back to the field's default (period 1, scores 0).
             // The text "4" is accepted, and -3.7 is cut toward zero to -3.
             EXPECT_EQ(s.currentPeriod, 1);
             EXPECT_EQ(s.ourScore, 0);
             EXPECT_EQ(s.opponentScore, 0);
             EXPECT_EQ(s.dataSchemaVersion, 4);
             EXPECT_EQ(s.scoutTimerSeconds, -3);
         }},
        {R"({"accountEmail":5,"localeCode":"en","themePreset":null})",
         [](const AppState &s) {
             // A number in an optional text field gives no value, unlike the avatar map and stat
             // lists below, which turn numbers into text.
             EXPECT_EQ(s.accountEmail, std::nullopt);
             EXPECT_EQ(s.localeCode, QStringLiteral("en"));
             EXPECT_EQ(s.themePreset, std::nullopt);
         }},
        {R"({"events":[{"id":1,"gameId":1,"playerId":1,"type":"slamDunk","period":1,"timestamp":"2024-01-01"},
                       7,
                       {"id":2,"gameId":1,"playerId":1,"type":"fg2Made","period":1,"timestamp":"2024-01-01"},
                       {"id":"3","gameId":1,"playerId":1,"type":"fg2Made","period":1,"timestamp":"2024-01-01"}],
            "teams":{"id":1}, "players":[{"id":1,"teamId":1,"nickname":"a"},null,{"id":2}]})",
         [](const AppState &s) {
             // Broken records are dropped one by one. That covers an unknown event type, a
             // non-object and an id given as text ("3"), so record ids take no text. Players null
             // and {"id":2} also go, which leaves one each. teams given as an object reads as
             // empty.
             ASSERT_EQ(s.events.size(), 1);
             EXPECT_EQ(s.events.at(0).id, 2);
             EXPECT_TRUE(s.teams.isEmpty());
             ASSERT_EQ(s.players.size(), 1);
             EXPECT_EQ(s.players.at(0).id, 1);
         }},
        {R"({"enabledPlayerStats":["pts",null,3,true],"enabledQuarterStats":"pts"})",
         [](const AppState &s) {
             // Null is dropped, while 3 and true become the texts "3" and "true". A plain string
             // where a list belongs gives an empty list.
             EXPECT_EQ(s.enabledPlayerStats, (QStringList{"pts", "3", "true"}));
             EXPECT_TRUE(s.enabledQuarterStats.isEmpty());
         }},
        {R"({"favoriteTeamIds":[3,"3",1,"x",null,2.5],"removedTeamLogoIds":{"1":1}})",
         [](const AppState &s) {
             // Ids are read tolerantly and collected as a set in order of first appearance: "3"
             // merges into 3, "x" and null are dropped, and 2.5 becomes 2.
             EXPECT_EQ(s.favoriteTeamIds.values(), (QList<qint64>{3, 1, 2}));
             EXPECT_TRUE(s.removedTeamLogoIds.isEmpty());
         }},
        {R"({"gameStarters":{"5":[1,"2",3.7,null,"a"],"x":[1],"6":"none"}})",
         [](const AppState &s) {
             // A key that is not an integer ("x") drops its entry. A non-list value ("none") keeps
             // its key with an empty list. Items follow tolerant reading: "2" gives 2, 3.7 gives
             // 3, and null and "a" go.
             EXPECT_EQ(keysOf(s.gameStarters), (QList<qint64>{5, 6}));
             EXPECT_EQ(s.gameStarters.value(5), (QList<qint64>{1, 2, 3}));
             EXPECT_TRUE(s.gameStarters.value(6).isEmpty());
         }},
        {R"({"gameOpponentStatsEnabled":{"1":true,"2":"true","3":1,"y":true}})",
         [](const AppState &s) {
             // Keys 2 and 3 survive with false: only JSON true reads as true.
             EXPECT_EQ(keysOf(s.gameOpponentStatsEnabled), (QList<qint64>{1, 2, 3}));
             EXPECT_TRUE(s.gameOpponentStatsEnabled.value(1));
             EXPECT_FALSE(s.gameOpponentStatsEnabled.value(2));
             EXPECT_FALSE(s.gameOpponentStatsEnabled.value(3));
         }},
        {R"({"gameCurrentPeriod":{"5":"3","6":2.0,"7":4,"8":true}})",
         [](const AppState &s) {
             // Here 2.0 and true drop their entries, while the text "3" is accepted, so these
             // values are not read by tolerant integer rules.
             EXPECT_EQ(keysOf(s.gameCurrentPeriod), (QList<qint64>{5, 7}));
             EXPECT_EQ(s.gameCurrentPeriod.value(5), 3);
             EXPECT_EQ(s.gameCurrentPeriod.value(7), 4);
         }},
        {R"({"gameQuarterDurations":{"1":null,"2":{"1":"480","2":1.5,"x":3,"3":600}}})",
         [](const AppState &s) {
             // A null inner value gives an empty map for its game. Inner entries with a
             // non-integer key or value 1.5 are dropped, and the text "480" gives 480.
             EXPECT_EQ(keysOf(s.gameQuarterDurations), (QList<qint64>{1, 2}));
             EXPECT_TRUE(s.gameQuarterDurations.value(1).isEmpty());
             EXPECT_EQ(keysOf(s.gameQuarterDurations.value(2)), (QList<qint64>{1, 3}));
             EXPECT_EQ(s.gameQuarterDurations.value(2).value(1), 480);
         }},
        {R"({"teamLogos":{"1":"","2":"/a.png","3":null,"z":"/b.png"},"playerAvatars":{"4":7}})",
         [](const AppState &s) {
             // Empty, null and non-integer-key logo entries are dropped, while the avatar number 7
             // is kept as the text "7".
             EXPECT_EQ(keysOf(s.teamLogos), (QList<qint64>{2}));
             EXPECT_EQ(s.playerAvatars.value(4), QStringLiteral("7"));
         }},
        {R"({"pendingSaves":[{"game":{"id":1}},3,"x",[1]],"pendingGamePushes":{"id":1}})",
         [](const AppState &s) {
             // Only objects are kept as queued saves, stored as Json unchanged. An object where
             // the push list belongs gives an empty list.
             ASSERT_EQ(s.pendingSaves.size(), 1);
             EXPECT_EQ(s.pendingSaves.at(0).dump(), R"({"game":{"id":1}})");
             EXPECT_TRUE(s.pendingGamePushes.isEmpty());
         }},
        {R"({"cachedStats":[{"playerId":1,"gameId":2,"fg2Made":"x"},{"playerId":3,"gameId":4}],
            "opponentManualQuarterScores":"nope"})",
         [](const AppState &s) {
             // A stats record with an unreadable counter ("x") is dropped whole, and one with no
             // counters at all is kept. A string where the per-period map belongs reads as empty
             // and does not throw.
             ASSERT_EQ(s.cachedStats.size(), 1);
             EXPECT_EQ(s.cachedStats.at(0).playerId, 3);
             EXPECT_TRUE(s.opponentManualQuarterScores.isEmpty());
         }},
    };
    // SCOPED_TRACE labels any failure with the JSON text, since the same checks run against both
    // readers.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        c.check(read(c.json));
        // The data file's own reader applies the same rules.
        c.check(AppState::decode(QByteArray(c.json)));
    }
}

// The only throwing cases: a per-period value under a game key that is an array, a number or a
// string. A null value before a bad one does not spare the read.
TEST(AppStateJson, FailsOnlyForAPerPeriodValueThatIsNeitherObjectNorNull) {
    for (const char *text : {R"({"opponentManualQuarterScores":{"5":[10,12]}})",
                             R"({"gameQuarterDurations":{"4":null,"5":600}})",
                             R"({"gameQuarterDurations":{"5":"600"}})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(read(text), AppStateFormatError);
        EXPECT_THROW(AppState::decode(QByteArray(text)), AppStateFormatError);
    }
    // Text that does not parse, or parses to something other than an object, fails only on the
    // byte path, because fromJson is never handed it.
    EXPECT_THROW(AppState::decode("not json"), AppStateFormatError);
    EXPECT_THROW(AppState::decode("[1,2]"), AppStateFormatError);
}

TEST(AppStateJson, WritesTheKeysInTheFileOrder) {
    const Json full = twoGameState().toJson();
    EXPECT_EQ(topLevelKeys(full), (std::vector<std::string>{"loggedIn",
                                                            "accountEmail",
                                                            "teams",
                                                            "players",
                                                            "games",
                                                            "events",
                                                            "substitutions",
                                                            "gameStarters",
                                                            "gameOpponentStatsEnabled",
                                                            "gameOpponentStartersDefined",
                                                            "opponentPlayers",
                                                            "opponentEvents",
                                                            "selectedTeamId",
                                                            "selectedGameId",
                                                            "selectedPlayerId",
                                                            "currentPeriod",
                                                            "ourScore",
                                                            "opponentScore",
                                                            "localeCode",
                                                            "enabledPlayerStats",
                                                            "enabledQuarterStats",
                                                            "opponentManualQuarterScores",
                                                            "gameCurrentPeriod",
                                                            "dataSchemaVersion",
                                                            "teamLogos",
                                                            "playerAvatars",
                                                            "removedTeamLogoIds",
                                                            "removedPlayerAvatarIds",
                                                            "favoriteTeamIds",
                                                            "enabledReportTeamMetrics",
                                                            "enabledReportPlayerMetrics",
                                                            "themePreset",
                                                            "scoutHapticsEnabled",
                                                            "pendingSaves",
                                                            "pendingGamePushes",
                                                            "gameQuarterDurations",
                                                            "scoutTimerSeconds",
                                                            "cachedStats"}));

    // Without an e-mail or pushes those two keys are absent; the other queue stays.
    const QByteArray empty = AppState().encode();
    // encode is compact (no spaces, as checked below), so these byte substrings match exactly. The
    // checks also show that pendingSaves is written even when empty, while an empty
    // pendingGamePushes and a missing e-mail are left out.
    EXPECT_TRUE(empty.startsWith(R"({"loggedIn":false,"teams":[],"players":[])"));
    EXPECT_TRUE(empty.contains(R"("pendingSaves":[],"gameQuarterDurations":{})"));
    EXPECT_FALSE(empty.contains("pendingGamePushes"));
    EXPECT_FALSE(empty.contains("accountEmail"));
    EXPECT_FALSE(empty.contains("syncStatus"));
    EXPECT_FALSE(empty.contains("syncFailed"));
    EXPECT_FALSE(empty.contains(' '));
}

// Inserting 30 again updates its value but keeps its first position. The set drops the second 9.
// Keys are written as text, and the inner period map keeps 2 before 1.
TEST(AppStateJson, WritesMapsAndSetsInInsertionOrderWithTextKeys) {
    AppState s;
    s.gameCurrentPeriod.insert(30, 1);
    s.gameCurrentPeriod.insert(4, 2);
    s.gameCurrentPeriod.insert(30, 5); // keeps its place
    s.favoriteTeamIds = {9, 2, 9, 5};
    s.gameQuarterDurations.insert(7, PeriodMap{{2, 300}, {1, 600}});
    const Json j = s.toJson();
    EXPECT_EQ(j["gameCurrentPeriod"].dump(), R"({"30":5,"4":2})");
    EXPECT_EQ(j["favoriteTeamIds"].dump(), "[9,2,5]");
    EXPECT_EQ(j["gameQuarterDurations"].dump(), R"({"7":{"2":300,"1":600}})");
}

// Values starting with "b64:" are treated as pictures held in memory and are not written; path
// values are kept.
TEST(AppStateJson, PicturesHeldInMemoryAreNotWritten) {
    AppState s;
    s.teamLogos.insert(1, QStringLiteral("b64:iVBORw0KGgo="));
    s.teamLogos.insert(2, QStringLiteral("/imagens/logo.png"));
    s.playerAvatars.insert(3, QStringLiteral("b64:AAAA"));
    const Json j = s.toJson();
    EXPECT_EQ(j["teamLogos"].dump(), R"({"2":"/imagens/logo.png"})");
    EXPECT_EQ(j["playerAvatars"].dump(), "{}");
}

// The extra team name mixes escapes, non-ASCII text and a character outside the BMP. The queued
// save carries 1.5, 1e300, -0.0 and a control character, and it is held as raw Json, so its number
// and string forms must come out the same on every pass.
TEST(AppStateJson, EncodeDecodeEncodeIsByteStable) {
    AppState s = twoGameState();
    // This logo is dropped by the first encode, so the decoded state has nothing extra to write
    // and the bytes stay equal.
    s.teamLogos.insert(2, QStringLiteral("b64:dropped"));
    s.teams.append(team(3, QStringLiteral("Crianças \"do\" Sul\n\t/\u00e7\u4e2d\U0001F3C0")));
    s.pendingSaves.append(
        Json::parse(R"({"game":{"id":1},"x":1.5,"y":1e300,"z":-0.0,"w":"\u0001"})"));
    const QByteArray first = s.encode();
    const QByteArray second = AppState::decode(first).encode();
    EXPECT_EQ(second, first);
    EXPECT_EQ(AppState::decode(second).encode(), second);
    // Everything but the picture in memory survived.
    EXPECT_FALSE(first.contains("b64:"));
    EXPECT_TRUE(first.contains("Crianças"));
    const AppState back = AppState::decode(first);
    EXPECT_EQ(back.teams.size(), 3);
    EXPECT_EQ(back.events.size(), 3);
    EXPECT_EQ(back.opponentManualQuarterScores.value(20).value(2), 12);
    EXPECT_EQ(back.favoriteTeamIds.values(), (QList<qint64>{2, 1}));
    EXPECT_EQ(back.accountEmail, QStringLiteral("coach@example.com"));
}

// Each clear flag empties its optional field even when a value for it is given in the same
// changes. Fields that are not named keep the base values, such as the selected game 20 from the
// sample.
TEST(AppStateCopyWith, ClearFlagsEmptyTheirFieldAndWinOverAValue) {
    const AppState base = twoGameState();
    struct Case {
        const char *name;
        AppStateChanges changes;
        std::function<void(const AppState &)> check;
    };
    const std::vector<Case> cases = {
        {"game id with its clear flag",
         {.selectedGameId = 7, .clearSelectedGameId = true},
         [](const AppState &s) { EXPECT_EQ(s.selectedGameId, std::nullopt); }},
        {"game id alone",
         {.selectedGameId = 7},
         [](const AppState &s) { EXPECT_EQ(s.selectedGameId, 7); }},
        {"team flag",
         {.clearSelectedTeamId = true},
         [](const AppState &s) {
             EXPECT_EQ(s.selectedTeamId, std::nullopt);
             EXPECT_EQ(s.selectedGameId, 20);
         }},
        {"player flag over a value",
         {.selectedPlayerId = 5, .clearSelectedPlayerId = true},
         [](const AppState &s) { EXPECT_EQ(s.selectedPlayerId, std::nullopt); }},
        {"locale flag",
         {.localeCode = QStringLiteral("en"), .clearLocaleCode = true},
         [](const AppState &s) { EXPECT_EQ(s.localeCode, std::nullopt); }},
        {"locale value",
         {.localeCode = QStringLiteral("en")},
         [](const AppState &s) { EXPECT_EQ(s.localeCode, QStringLiteral("en")); }},
        {"theme replaced",
         {.themePreset = QStringLiteral("light")},
         [](const AppState &s) { EXPECT_EQ(s.themePreset, QStringLiteral("light")); }},
        {"lists and scalars",
         {.loggedIn = false, .currentPeriod = 5, .pendingSaves = QList<Json>{}},
         [](const AppState &s) {
             // Giving an empty list replaces the queue, so "set to empty" is told apart from "not
             // given"; the untouched e-mail shows that the others stay.
             EXPECT_FALSE(s.loggedIn);
             EXPECT_EQ(s.currentPeriod, 5);
             EXPECT_TRUE(s.pendingSaves.isEmpty());
             EXPECT_EQ(s.accountEmail, QStringLiteral("coach@example.com"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(base.copyWith(c.changes));
    }
}

// Besides being equal, the copy carries the fields encode leaves out. Its containers share storage
// with the base rather than holding copies: events is compared through the address of its first
// chunk.
TEST(AppStateCopyWith, NoArgumentsGivesAnEqualStateSharingItsData) {
    AppState base = twoGameState();
    base.syncStatus = SyncStatus{SyncPhase::fetchingData, 0.55, QStringLiteral("Baixando")};
    base.syncFailed = true;
    const AppState copy = base.copyWith({});
    EXPECT_EQ(copy.encode(), base.encode());
    EXPECT_EQ(copy.syncStatus, base.syncStatus);
    EXPECT_TRUE(copy.syncFailed);
    EXPECT_TRUE(copy.games.isSharedWith(base.games));
    EXPECT_TRUE(copy.pendingSaves.isSharedWith(base.pendingSaves));
    EXPECT_EQ(copy.events.chunks().first().constData(), base.events.chunks().first().constData());
}

// The debug text is "SyncPhase." followed by the phase name. The idle status carries no message.
TEST(SyncStatusText, NamesThePhase) {
    EXPECT_EQ(syncPhaseDebugText(SyncPhase::fetchingData),
              QStringLiteral("SyncPhase.fetchingData"));
    EXPECT_EQ(syncPhaseDebugText(SyncPhase::idle), QStringLiteral("SyncPhase.idle"));
    EXPECT_EQ(SyncStatus::idle().message, std::nullopt);
}

// Accepted inputs: integers, numbers cut toward zero, and text that is decimal digits with one
// optional sign and surrounding spaces. Inner spaces, hex, empty text, a sign alone, booleans,
// null and arrays give nothing. Text limits are the exact qint64 range: the maximum is accepted,
// the maximum plus one is rejected, and the minimum is accepted.
TEST(TolerantInt, ReadsIntegersNumbersAndDecimalTexts) {
    struct Case {
        const char *json;
        std::optional<qint64> expected;
    };
    const std::vector<Case> cases = {
        {"12", 12},
        {"-12.9", -12},
        {R"("  +42 ")", 42},
        {R"("-0")", 0},
        {R"("4 2")", {}},
        {R"("0x1A")", {}},
        {R"("")", {}},
        {R"("-")", {}},
        {"true", {}},
        {"null", {}},
        {"[1]", {}},
        {R"("9223372036854775807")", 9223372036854775807LL},
        {R"("9223372036854775808")", {}},
        {R"("-9223372036854775808")", std::numeric_limits<qint64>::min()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(tolerantInt(Json::parse(c.json)), c.expected);
    }
}
