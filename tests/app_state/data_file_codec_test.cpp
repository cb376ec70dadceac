// The data file's reader and writer against the JSON document they replaced: the writer must
// give nlohmann's dump of AppState::toJson byte for byte, and the batched reader must read
// (and refuse) every text as nlohmann's parse followed by AppState::fromJson does.
#include "../../bench/large_state.h"
#include "core/app_state/app_state.h"
#include "support/state_samples.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessaly;
using namespace tessaly::samples;

namespace {

QByteArray documentDump(const AppState &s) {
    const std::string text = s.toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The reading of the file before the batched reader: nlohmann's document, then fromJson.
struct Outcome {
    std::optional<QByteArray> encoded;
    std::string error;
};

Outcome throughDocument(const std::string &text) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::exception &e) {
        return {std::nullopt, e.what()};
    }
    try {
        return {AppState::fromJson(j).encode(), {}};
    } catch (const AppStateFormatError &e) {
        return {std::nullopt, e.what()};
    }
}

Outcome throughDecode(const std::string &text) {
    try {
        return {AppState::decode(QByteArray(text.data(), qsizetype(text.size()))).encode(), {}};
    } catch (const AppStateFormatError &e) {
        return {std::nullopt, e.what()};
    }
}

AppState awkwardState() {
    AppState s = twoGameState();
    s.teams.append(team(3, QStringLiteral("Crianças \"do\" Sul\n\t/\\\u00e7\u4e2d\U0001F3C0")));
    s.teams.append(Team{4, QString::fromUtf16(u"ctl\u0001\u001f\u007f\u0008\u000c\r end"),
                        QStringLiteral("")});
    s.players.append(Player{500, 3, QStringLiteral("Zé"), std::nullopt, std::nullopt});
    Game walkover = s.games.first();
    walkover.id = 99;
    walkover.location.reset();
    walkover.competition.reset();
    walkover.ourScore.reset();
    walkover.opponentScore = 20;
    walkover.woOurPlayers = 3;
    walkover.woOpponentPlayers = 5;
    s.games.append(walkover);
    s.opponentPlayers.append(OpponentPlayer{7, 10, 12, QStringLiteral("Ñandú")});
    s.teamLogos.insert(3, QStringLiteral("b64:kept-in-memory"));
    s.playerAvatars.insert(500, QStringLiteral("/fotos/zé \"1\".png"));
    s.enabledPlayerStats = {QStringLiteral("pts"), QStringLiteral("ast")};
    s.enabledReportTeamMetrics = {QStringLiteral("Ação")};
    s.pendingSaves.append(Json::parse(
        R"({"game":{"id":1,"notes":"ç\n"},"x":1.5,"y":1e300,"z":-0.0,"w":"\u0001","v":0.1,)"
        R"("u":-7,"t":18446744073709551615,"s":[true,null,{}]})"));
    s.pendingGamePushes.append(Json::parse(R"({"id":99,"status":"finished","extra":"kept"})"));
    s.themePreset = QStringLiteral("noite");
    s.localeCode.reset();
    s.scoutTimerSeconds = -5;
    PlayerGameStats manual;
    manual.playerId = 500;
    manual.gameId = 99;
    manual.allowManualPts = true;
    manual.didPlay = false;
    manual.ptsManual = 17;
    manual.shotAttTotalManual = 9;
    s.cachedStats.append(manual);
    return s;
}

// Every kind of record with members this version does not read, as a later version might
// have written them: nested values, texts to escape, numbers of every kind.
AppState withUnknownMembers() {
    AppState s = awkwardState();
    const auto add = [](UnknownMembers &to, const char *json) {
        const Json members = Json::parse(json);
        for (auto it = members.begin(); it != members.end(); ++it) to.add(it.key(), it.value());
    };
    add(s.teams.first().unknownMembers, R"({"crestColor":{"primary":"#123","alt":[1,2.5,null]}})");
    add(s.players.first().unknownMembers, R"({"apelido":"Zé \"rápido\"\n","altura":1.93})");
    add(s.games.first().unknownMembers, R"({"arena":{"lugares":1e3},"ç":true})");
    GameEvent event = s.events.first();
    add(event.unknownMembers, R"({"x":-0.0,"y":18446744073709551615})");
    s.events.replace(0, event);
    add(s.substitutions.first().unknownMembers, R"({"motivo":"\u0001"})");
    add(s.opponentPlayers.first().unknownMembers, R"({"camisa":"12A"})");
    OpponentEvent theirs = s.opponentEvents.first();
    add(theirs.unknownMembers, R"({"zona":[[1],[2]]})");
    s.opponentEvents.replace(0, theirs);
    add(s.cachedStats.first().unknownMembers, R"({"plusMinus":-3,"minutos":[12,"30"]})");
    return s;
}

} // namespace

TEST(DataFileCodec, WritesWhatTheDocumentDumpWrote) {
    AppState withEmail = twoGameState();
    AppState withoutEmail = twoGameState();
    withoutEmail.accountEmail.reset();
    const std::vector<std::pair<const char *, AppState>> cases = {
        {"empty", AppState()},
        {"two games", withEmail},
        {"no e-mail", withoutEmail},
        {"texts, numbers and missing fields", awkwardState()},
        {"members of a later version", withUnknownMembers()},
        {"large history", bench::largeState()},
    };
    for (const auto &[name, state] : cases) {
        SCOPED_TRACE(name);
        const QByteArray written = state.encode();
        EXPECT_EQ(written, documentDump(state));
        // Read back by the batched reader and written again: the same bytes.
        EXPECT_EQ(AppState::decode(written).encode(), written);
    }
    // Members of a later version survive nlohmann's reading as well, and are in the text.
    const QByteArray later = withUnknownMembers().encode();
    EXPECT_EQ(AppState::fromJson(Json::parse(later.toStdString())).encode(), later);
    EXPECT_TRUE(later.contains(R"("crestColor":{"primary":"#123","alt":[1,2.5,null]})"));
}

TEST(DataFileCodec, TheLargeHistoryReadsAsTheDocumentReadsIt) {
    const QByteArray written = bench::largeState().encode();
    const std::string text = written.toStdString();
    const Outcome document = throughDocument(text);
    const AppState decoded = AppState::decode(written);
    ASSERT_TRUE(document.encoded.has_value());
    EXPECT_EQ(decoded.encode(), *document.encoded);
    EXPECT_EQ(decoded.events.size(), bench::largeState().events.size());
    EXPECT_EQ(decoded.cachedStats.size(), bench::largeState().cachedStats.size());
}

TEST(DataFileCodec, ReadsAndRefusesEveryTextAsTheDocumentDid) {
    const std::string event =
        R"({"id":1,"gameId":2,"playerId":3,"type":"fg2Made","period":1,"timestamp":"2024-05-01T10:00:00.000"})";
    // A list long enough to be read in several batches, with one damaged record in it.
    std::string longList = "[";
    for (int i = 0; i < 6000; ++i) {
        if (i > 0) longList += ",\n ";
        longList += i == 4321 ? R"({"id":"x"})" : event;
    }
    longList += "]";
    const std::vector<std::string> texts = {
        "{}",
        " \n\t{ } \r\n",
        R"({"events":)" + longList + "}",
        R"({"events":)" + longList + R"(,"teams":[{"id":1,"name":"a"}]})",
        // Repeated keys: the last value counts, at the first place.
        R"({"teams":[{"id":1,"name":"a"}],"loggedIn":true,"teams":[{"id":2,"name":"b","name":"c"}]})",
        R"({"gameCurrentPeriod":{"5":1,"6":2,"5":"3"},"favoriteTeamIds":[1],"favoriteTeamIds":[2]})",
        R"({"gameQuarterDurations":{"5":{"1":60,"1":90}},"gameStarters":{"7":[1],"7":[2,3]}})",
        // Keys and texts with escapes, numbers of every kind.
        R"({"\u0074eams":[{"id":1,"name":"a"}],"localeCode":"\u00e7\ud83c\udfc0\/"})",
        R"({"selectedTeamId":-0,"selectedGameId":18446744073709551615,"ourScore":1E2,"opponentScore":-2.9})",
        R"({"selectedTeamId":18446744073709551616,"currentPeriod":1e400})",
        R"({"pendingSaves":[{"game":{"id":-0,"n":[[[[[[1.25e-3]]]]]]},"big":123456789012345678901234567890}]})",
        R"({"enabledPlayerStats":["a",1.50,-0,true,{"k":[1,2]},null,"\u0000"]})",
        R"({"unknown":{"nested":[1,2,{"deep":"yes"}]},"loggedIn":true})",
        // Members of records that this version does not read are kept as they are: nested,
        // repeated (the last value, at the first place), escaped; an older name beside the
        // current one ("tov" beside "turnoverLost") is not one of them.
        R"({"teams":[{"id":1,"crest":{"c":[1,{"d":null}]},"name":"a","crest":2,"\u00e7":"\ud83c\udfc0"}]})",
        R"({"events":[)" + event +
            R"(,{"id":9,"gameId":2,"playerId":3,"type":"fg2Made","period":1,"timestamp":"2024-05-01T10:00:00.000","x":1.5e-7}]})",
        R"({"cachedStats":[{"playerId":1,"gameId":2,"turnoverLost":3,"tov":4},{"playerId":1,"gameId":3,"tov":5}]})",
        "\xEF\xBB\xBF{\"loggedIn\":true}",
        // Broken texts: the same typed error with the same words.
        "",
        "null",
        "[1,2]",
        "not json",
        R"({"loggedIn":true,})",
        R"({"loggedIn":true} x)",
        R"({"events":[1,]})",
        R"({"events":[,1]})",
        R"({"events":[1 2]})",
        R"({"events":[1,2})",
        R"({"unknown":[1,}],"loggedIn":true})",
        R"({"unknown":{"a":tru},"loggedIn":true})",
        R"({"teams":[{"id":1,"name":"a\u0001"},{"id":2,"name":"b)"
        "\x01"
        R"("}]})",
        R"({"localeCode":"\ud800"})",
        R"({"loggedIn" true})",
        R"({"events":)" + longList + R"(,"gameQuarterDurations":{"5":600}})",
        R"({"gameQuarterDurations":{"5":600},"unknown":[1,}]})",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text.substr(0, 160));
        const Outcome expected = throughDocument(text);
        const Outcome got = throughDecode(text);
        EXPECT_EQ(got.encoded, expected.encoded);
        EXPECT_EQ(got.error, expected.error);
    }
}

// A key the format reads is never written back as a member this version does not know: an
// older name is read in place of the current one when that is missing, is ignored beside it,
// and only the current name is written ("notes" is written too, for older readers, with the
// competition's value).
TEST(DataFileCodec, OlderNamesAreReadOrIgnoredAndOnlyTheCurrentOnesWritten) {
    const std::string game = R"("id":1,"teamId":1,"date":"2024-05-01T10:00:00.000","opponent":"a")";
    struct Case {
        std::string text;
        std::string written; // in the record as written back
        const char *older;
        int times; // how often the older name is written
    };
    const Case cases[] = {
        {R"({"cachedStats":[{"playerId":1,"gameId":2,"tov":3,"turnoverLost":1}]})",
         R"("turnoverLost":1,)", "tov", 0},
        {R"({"cachedStats":[{"playerId":1,"gameId":2,"turnoverLost":1,"tov":3}]})",
         R"("turnoverLost":1,)", "tov", 0},
        {R"({"cachedStats":[{"playerId":1,"gameId":2,"tov":3}]})", R"("turnoverLost":3,)", "tov",
         0},
        {R"({"cachedStats":[{"playerId":1,"gameId":2,"tov":3,"turnoverLost":null}]})",
         R"("turnoverLost":3,)", "tov", 0},
        {R"({"games":[{)" + game + R"(,"competition":"Liga","notes":"Copa"}]})",
         R"("competition":"Liga","notes":"Liga",)", "notes", 1},
        {R"({"games":[{)" + game + R"(,"notes":"Copa"}]})",
         R"("competition":"Copa","notes":"Copa",)", "notes", 1},
    };
    const auto count = [](const std::string &text, const std::string &what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string decoded = throughDecode(c.text).encoded.value_or("").toStdString();
        EXPECT_NE(decoded.find(c.written), std::string::npos) << decoded;
        EXPECT_EQ(count(decoded, '"' + std::string(c.older) + '"'), c.times) << decoded;
        EXPECT_EQ(throughDocument(c.text).encoded.value_or("").toStdString(), decoded);
    }
}
