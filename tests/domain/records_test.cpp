/*
 * Checks the JSON readers and writers of the domain records: that each record round-trips with its
 * keys in order, which broken objects the strict readers refuse, and which fields are read
 * leniently. It also covers walkover and display-name rules and the numeric range and nesting
 * limits of JSON input. Last, it checks that the record_reading readers never keep a key they ask
 * for among the unknown members. For that test KeyNotingRef is passed to those readers in place of
 * a plain JSON view, and it notes every key requested so the requested keys can be compared with
 * those kept as unknown.
 */
#include "domain/models.h"
#include "domain/record_reading.h"
#include "domain/scoring.h"
#include "domain/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

using namespace tessaly;

namespace {

Json parse(const char *text) { return Json::parse(text); }

// A finished game whose competition and notes hold the same text; the lenient-reading test edits
// this base.
Json sampleGame() {
    return parse(R"({"id":1700000000000123,"teamId":5,"date":"2024-03-05T14:07:09.123Z",
        "opponent":"Leões","location":null,"competition":"Liga","notes":"Liga","status":"finished",
        "ourScore":71,"opponentScore":64})");
}

} // namespace

TEST(Records, EveryRecordRoundTripsWithItsKeyOrder) {
    // Each text is written exactly as its writer would write it, so comparing dumps checks both
    // the values and the key order.
    const std::vector<std::pair<std::string, std::function<Json(const Json &)>>> cases = {
        {R"({"id":1,"name":"Tigres","description":null})",
         [](const Json &j) { return Team::fromJson(j).toJson(); }},
        {R"({"id":2,"teamId":1,"nickname":"zé","jerseyNumber":7,"position":"Ala"})",
         [](const Json &j) { return Player::fromJson(j).toJson(); }},
        {R"({"id":3,"teamId":1,"date":"2024-03-05T14:07:09.123456Z","opponent":"X","location":"Ginásio","competition":null,"notes":null,"status":"in_progress"})",
         [](const Json &j) { return Game::fromJson(j).toJson(); }},
        {R"({"id":3,"teamId":1,"date":"2024-03-05T14:07:09.000Z","opponent":"X","location":null,"competition":"C","notes":"C","status":"finished","ourScore":0,"opponentScore":20,"woOurPlayers":3,"woOpponentPlayers":5})",
         [](const Json &j) { return Game::fromJson(j).toJson(); }},
        {R"({"id":4,"gameId":3,"playerId":2,"type":"fg3Made","period":5,"timestamp":"2024-03-05T14:07:09.001Z"})",
         [](const Json &j) { return GameEvent::tryFromJson(j)->toJson(); }},
        {R"({"id":5,"gameId":3,"opponentPlayerId":9,"type":"ftMiss","period":1,"timestamp":"2024-03-05T14:07:09.100Z"})",
         [](const Json &j) { return OpponentEvent::tryFromJson(j)->toJson(); }},
        {R"({"id":9,"gameId":3,"jerseyNumber":12,"name":null})",
         [](const Json &j) { return OpponentPlayer::fromJson(j).toJson(); }},
        {R"({"id":6,"gameId":3,"period":2,"playerOutId":2,"playerInId":8,"timestamp":"2024-03-05T14:07:09.999Z"})",
         [](const Json &j) { return Substitution::fromJson(j).toJson(); }},
    };
    for (const auto &[text, roundTrip] : cases) {
        const Json in = Json::parse(text);
        EXPECT_EQ(roundTrip(in).dump(), in.dump()) << text;
    }
}

TEST(Records, StrictReadersRefuseBrokenObjects) {
    // Each object breaks one rule, and each must throw. The faults are a string id, a fractional
    // id, a required key missing or null, a number where text goes, text where a number goes, an
    // unreadable date, a number timestamp, and an array where an object is expected.
    const std::vector<std::pair<std::string, std::function<void(const Json &)>>> cases = {
        {R"({"id":"12","teamId":1,"nickname":"a"})", [](const Json &j) { Player::fromJson(j); }},
        {R"({"id":1.5,"name":"a"})", [](const Json &j) { Team::fromJson(j); }},
        {R"({"id":1})", [](const Json &j) { Team::fromJson(j); }},
        {R"({"id":1,"name":"a","description":3})", [](const Json &j) { Team::fromJson(j); }},
        {R"({"id":1,"teamId":1,"nickname":"a","jerseyNumber":"7"})",
         [](const Json &j) { Player::fromJson(j); }},
        {R"({"id":1,"teamId":1,"date":"ontem","opponent":"x"})",
         [](const Json &j) { Game::fromJson(j); }},
        {R"({"id":1,"teamId":1,"date":"2024-01-01","opponent":"x","ourScore":"3"})",
         [](const Json &j) { Game::fromJson(j); }},
        {R"({"id":1,"gameId":1,"playerId":null,"type":"assist","period":1,"timestamp":"2024-01-01"})",
         [](const Json &j) { GameEvent::tryFromJson(j); }},
        {R"({"id":1,"gameId":1,"jerseyNumber":null})",
         [](const Json &j) { OpponentPlayer::fromJson(j); }},
        {R"({"id":1,"gameId":1,"period":1,"playerOutId":2,"playerInId":3,"timestamp":5})",
         [](const Json &j) { Substitution::fromJson(j); }},
        {R"([1,2])", [](const Json &j) { Team::fromJson(j); }},
    };
    for (const auto &[text, read] : cases)
        EXPECT_THROW(read(Json::parse(text)), JsonFormatError) << text;
}

TEST(Records, PlayerWithNumericIdReadsAndMissingOptionalsAreNull) {
    // A missing jerseyNumber and a missing position read as empty optionals, not as errors.
    const Player p = Player::fromJson(parse(R"({"id":12,"teamId":1,"nickname":"a"})"));
    EXPECT_EQ(p.id, 12);
    EXPECT_FALSE(p.jerseyNumber.has_value());
    EXPECT_FALSE(p.position.has_value());
    // Ids are 64-bit: the shared-id rule makes numbers past 2^53.
    const Team big = Team::fromJson(parse(R"({"id":1734185472123999,"name":"a"})"));
    EXPECT_EQ(big.id, 1734185472123999LL);
}

TEST(Records, GameCompetitionStatusAndScoresAreReadLeniently) {
    Json j = sampleGame();
    // With competition missing, the reader takes notes instead.
    j.erase("competition");
    j["notes"] = "Copa";
    EXPECT_EQ(Game::fromJson(j).competition, QStringLiteral("Copa"));
    // A competition that is not a string falls back to notes as well.
    j["competition"] = 3;
    EXPECT_EQ(Game::fromJson(j).competition, QStringLiteral("Copa"));
    // An empty string is a present value and does not fall back.
    j["competition"] = "";
    EXPECT_EQ(Game::fromJson(j).competition, QString(""));

    j.erase("status");
    // A missing status reads as draft. A fractional score is truncated, 71.9 to 71, although a
    // score written as text is refused.
    j["ourScore"] = 71.9;
    const Game g = Game::fromJson(j);
    EXPECT_EQ(g.status, QStringLiteral("draft"));
    EXPECT_EQ(g.ourScore, 71);
    EXPECT_FALSE(g.isFinished());

    // An unfinished ordinary game writes both competition keys and no score keys.
    Game open;
    open.id = 1;
    open.status = QStringLiteral("in_progress");
    const Json out = open.toJson();
    EXPECT_TRUE(out.at("competition").is_null());
    EXPECT_TRUE(out.at("notes").is_null());
    for (const char *key : {"ourScore", "opponentScore", "woOurPlayers", "woOpponentPlayers"})
        EXPECT_FALSE(out.contains(key)) << key;
}

TEST(Records, UnknownOrMissingEventTypeGivesNone) {
    // A type in the wrong case, an unknown type, a missing type and a null type all give an empty
    // result, not an exception.
    for (const char *text : {
             R"({"id":1,"gameId":1,"playerId":2,"type":"FG2MADE","period":1,"timestamp":"x"})",
             R"({"id":1,"gameId":1,"playerId":2,"type":"slamDunk","period":1,"timestamp":"x"})",
             R"({"id":1,"gameId":1,"playerId":2,"period":1,"timestamp":"x"})",
             R"({"id":1,"gameId":1,"opponentPlayerId":2,"type":null,"period":1})",
         }) {
        const Json j = parse(text);
        // The presence of opponentPlayerId picks the opponent reader.
        if (j.contains("opponentPlayerId"))
            EXPECT_FALSE(OpponentEvent::tryFromJson(j).has_value()) << text;
        else
            EXPECT_FALSE(GameEvent::tryFromJson(j).has_value()) << text;
    }
}

TEST(Records, WalkoverGetters) {
    struct Case {
        std::optional<qint64> ours, theirs;
        bool loss, win, both;
    };
    // As the cases show, a side counted at 4 or at 0 loses. Both at 4 is a double walkover and a
    // loss for neither side, 5 against 3 is a win, and 5 against 5, or no counts, is none of
    // these.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, false, false},
        {4, std::nullopt, true, false, false},
        {4, 4, false, false, true},
        {5, 5, false, false, false},
        {5, 3, false, true, false},
        {0, 5, true, false, false},
    };
    for (const Case &c : cases) {
        Game g;
        g.woOurPlayers = c.ours;
        g.woOpponentPlayers = c.theirs;
        EXPECT_EQ(g.isWalkoverLoss(), c.loss);
        EXPECT_EQ(g.isWalkoverWin(), c.win);
        EXPECT_EQ(g.isDoubleWalkover(), c.both);
    }
}

TEST(Records, DisplayNames) {
    // Words are trimmed and inner runs of blanks collapse to one. Each word gets an upper-case
    // first letter with the rest lowered, accented letters included.
    EXPECT_EQ(capitalizeWords(QStringLiteral("  joÃO   da SILVA ")),
              QStringLiteral("João Da Silva"));
    EXPECT_EQ(capitalizeWords(QStringLiteral("MARIA DE SOUZA")), QStringLiteral("Maria De Souza"));
    EXPECT_EQ(capitalizeWords(QString()), QString());
    // Text of blanks only comes back unchanged, not trimmed.
    EXPECT_EQ(capitalizeWords(QStringLiteral("   ")), QStringLiteral("   "));

    OpponentPlayer op;
    op.jerseyNumber = 12;
    op.name = QStringLiteral("   ");
    // A name of blanks counts as no name, so the jersey number is shown instead.
    EXPECT_EQ(op.displayName(), QStringLiteral("Jogador #12"));
    op.name = QStringLiteral(" Ana ");
    // A real name is shown trimmed.
    EXPECT_EQ(op.displayName(), QStringLiteral("Ana"));
    op.name.reset();
    op.jerseyNumber = 7;
    EXPECT_EQ(op.displayName(), QStringLiteral("Jogador #7"));

    Team t{1, QStringLiteral("Tigres do Sul"), std::nullopt};
    // A team's display name is its name in upper case.
    EXPECT_EQ(t.displayName(), QStringLiteral("TIGRES DO SUL"));
}

TEST(NumberRange, ANumberBeyond64BitsFollowsTheRuleOfItsField) {
    struct Case {
        const char *name;
        std::string text;
        bool reads;
    };
    const auto team = [](const std::string &id) {
        return R"({"id":)" + id + R"(,"name":"A","description":null})";
    };
    const auto game = [](const std::string &score) {
        return R"({"id":1,"teamId":5,"date":"2024-03-05T14:07:09.123Z","opponent":"X",)"
               R"("status":"finished","ourScore":)" +
               score + "}";
    };
    const auto line = [](const std::string &count) {
        return R"({"playerId":1,"gameId":2,"fg2Made":)" + count + "}";
    };
    // Ids must fit qint64 exactly, so one past its top is refused, and so is the largest unsigned
    // 64-bit number. Scores and counts may be written as doubles and are truncated: 9.2e18 fits,
    // while 9.3e18 passes qint64's maximum of about 9.22e18 and is refused.
    const Case cases[] = {
        {"id at the top of the range", team("9223372036854775807"), true},
        {"id at the bottom of the range", team("-9223372036854775808"), true},
        {"id one above the range", team("9223372036854775808"), false},
        {"id far above the range", team("18446744073709551615"), false},
        {"score 1e300", game("1e300"), false},
        {"score -1e300", game("-1e300"), false},
        {"score 9.3e18", game("9.3e18"), false},
        {"score 9.2e18", game("9.2e18"), true},
        {"score 71.9", game("71.9"), true},
        {"count 1e300", line("1e300"), false},
        {"count 18446744073709551615", line("18446744073709551615"), false},
        {"count 2.7", line("2.7"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json j = Json::parse(c.text);
        const auto read = [&] {
            // The reader is picked from the keys: name means a team, opponent means a game, and
            // anything else a statistics line.
            if (j.contains("name")) return Team::fromJson(j).id;
            if (j.contains("opponent")) return *Game::fromJson(j).ourScore;
            return PlayerGameStats::fromJson(j).fg2Made;
        };
        if (c.reads)
            EXPECT_NO_THROW(read());
        else
            EXPECT_THROW(read(), JsonFormatError);
    }
    // 9.2e18 is exactly representable as a double, so it reads back as that integer.
    EXPECT_EQ(*Game::fromJson(Json::parse(game("9.2e18"))).ourScore, 9200000000000000000LL);
    // -2^63 is exactly qint64's minimum, while +2^63 is one past its maximum and NaN has no
    // integer, so both of those give no value.
    EXPECT_EQ(truncatedToInt64(-9223372036854775808.0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(truncatedToInt64(9223372036854775808.0), std::nullopt);
    EXPECT_EQ(truncatedToInt64(std::nan("")), std::nullopt);
    // With qint64's maximum as its second argument and 1 as its third, scoreForMade returns that
    // maximum and does not wrap.
    EXPECT_EQ(scoreForMade(0, std::numeric_limits<qint64>::max(), 1, 0),
              std::numeric_limits<qint64>::max());
}

TEST(NumberRange, NestingIsMeasuredWithoutRecursionAndStringsDoNotCount) {
    const auto nested = [](int depth) {
        return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
    };
    // Exactly kMaxJsonDepth levels are allowed, and one more is not.
    EXPECT_TRUE(jsonNestingWithinLimit(nested(kMaxJsonDepth)));
    EXPECT_FALSE(jsonNestingWithinLimit(nested(kMaxJsonDepth + 1)));
    EXPECT_FALSE(jsonNestingWithinLimit(nested(1000000)));
    // Brackets inside a string do not count. The text is an array holding one string of 1000
    // opening brackets, an escaped quote and one more bracket, so its depth is 1, and the escaped
    // quote must not be taken as the end of the string.
    EXPECT_TRUE(jsonNestingWithinLimit("[\"" + std::string(1000, '[') + "\\\"[\"]"));
    // Past the limit, parseJsonOrDiscarded returns a discarded value, while parseJson throws
    // JsonFormatError.
    EXPECT_TRUE(parseJsonOrDiscarded(nested(1000000)).is_discarded());
    EXPECT_THROW(parseJson(nested(kMaxJsonDepth + 1)), JsonFormatError);
    // At the limit the parse keeps every bracket: kMaxJsonDepth pairs dump back as 2 ×
    // kMaxJsonDepth characters.
    EXPECT_EQ(parseJson(nested(kMaxJsonDepth)).dump().size(), size_t(2 * kMaxJsonDepth));
}

namespace {

// A look at a JSON value that notes every key its reader asks for.
class KeyNotingRef {
public:
    // Neither the value nor the set is owned, so both must outlive this view and every view made
    // from it. All those views share the same set.
    KeyNotingRef(const Json &value, std::set<std::string> *asked)
        : m_value(&value), m_ref(value), m_asked(asked) {}

    bool isNull() const { return m_ref.isNull(); }
    bool isBool() const { return m_ref.isBool(); }
    bool isString() const { return m_ref.isString(); }
    bool isObject() const { return m_ref.isObject(); }
    bool isArray() const { return m_ref.isArray(); }
    bool isNumber() const { return m_ref.isNumber(); }
    bool isInteger() const { return m_ref.isInteger(); }
    bool isFloat() const { return m_ref.isFloat(); }
    bool isUnsigned() const { return m_ref.isUnsigned(); }
    bool boolValue() const { return m_ref.boolValue(); }
    qint64 intValue() const { return m_ref.intValue(); }
    double doubleValue() const { return m_ref.doubleValue(); }
    quint64 unsignedValue() const { return m_ref.unsignedValue(); }
    std::string_view text() const { return m_ref.text(); }

    // The key is noted before the lookup, so a key asked for but absent still counts as asked.
    std::optional<KeyNotingRef> member(std::string_view key) const {
        m_asked->insert(std::string(key));
        const auto it = m_value->find(key);
        if (it == m_value->end()) return std::nullopt;
        return KeyNotingRef(*it, m_asked);
    }
    // Going through every member is not asking for a key, so it notes nothing, but each view it
    // hands out notes what is asked of it.
    template <typename F>
    void forEachMember(F &&f) const {
        for (auto it = m_value->begin(); it != m_value->end(); ++it)
            f(std::string_view(it.key()), KeyNotingRef(it.value(), m_asked));
    }
    // This delegates to the plain reference, so keys seen here are not noted.
    template <typename F>
    bool everyKey(F &&f) const {
        return m_ref.everyKey(f);
    }
    Json toJson() const { return *m_value; }

private:
    const Json *m_value;
    // A plain view over the same value, used for the type checks and scalar reads.
    JsonRef m_ref;
    // Shared by every view made from one root, so one reading fills one set.
    std::set<std::string> *m_asked;
};

} // namespace

// A key that a record's reader asks for, in any reading, is a key of the format: it is never
// kept as a member this version does not know, so a record is not written back with it beside
// the member read in its place (an older name read when the current one is missing).
TEST(Records, NoKeyAReaderAsksForIsKeptAsUnknown) {
    using namespace record_reading;
    // Unknown members are kept, so anything a reader skips shows up in its result.
    constexpr Unknown kept = Unknown::kept;
    using Read = std::function<UnknownMembers(const KeyNotingRef &)>;
    struct Kind {
        const char *name;
        Read read;
        // Every key of the kind, older names alone and beside the current ones, and a member
        // of a later version that must stay.
        std::vector<const char *> samples;
    };
    // The game samples include one with notes but no competition. The statistics samples put
    // turnoverLost before and after tov, so each reading path is taken.
    const Kind kinds[] = {
        {"team",
         [](const KeyNotingRef &j) { return readTeam(j, kept).unknownMembers; },
         {R"({"id":1,"name":"a","description":null,"later":1})"}},
        {"player",
         [](const KeyNotingRef &j) { return readPlayer(j, kept).unknownMembers; },
         {R"({"id":1,"teamId":1,"nickname":"a","jerseyNumber":7,"position":"Ala","later":1})"}},
        {"game",
         [](const KeyNotingRef &j) { return readGame(j, nullptr, kept).unknownMembers; },
         {R"({"id":3,"teamId":1,"date":"2024-03-05T14:07:09.000Z","opponent":"X","location":null,"competition":"C","notes":"D","status":"finished","ourScore":0,"opponentScore":20,"woOurPlayers":3,"woOpponentPlayers":5,"later":1})",
          R"({"id":3,"teamId":1,"date":"2024-03-05T14:07:09.000Z","opponent":"X","notes":"D"})"}},
        {"event",
         [](const KeyNotingRef &j) { return readGameEvent(j, kept)->unknownMembers; },
         {R"({"id":4,"gameId":3,"playerId":2,"type":"fg3Made","period":5,"timestamp":"2024-03-05T14:07:09.001Z","later":1})"}},
        {"opponent event",
         [](const KeyNotingRef &j) { return readOpponentEvent(j, kept)->unknownMembers; },
         {R"({"id":5,"gameId":3,"opponentPlayerId":9,"type":"ftMiss","period":1,"timestamp":"2024-03-05T14:07:09.100Z","later":1})"}},
        {"opponent player",
         [](const KeyNotingRef &j) { return readOpponentPlayer(j, kept).unknownMembers; },
         {R"({"id":9,"gameId":3,"jerseyNumber":12,"name":null,"later":1})"}},
        {"substitution",
         [](const KeyNotingRef &j) { return readSubstitution(j, kept).unknownMembers; },
         {R"({"id":6,"gameId":3,"period":2,"playerOutId":2,"playerInId":8,"timestamp":"2024-03-05T14:07:09.999Z","later":1})"}},
        {"statistics line",
         [](const KeyNotingRef &j) { return readPlayerGameStats(j, nullptr, kept).unknownMembers; },
         {R"({"playerId":1,"gameId":2,"tov":3})",
          R"({"playerId":1,"gameId":2,"tov":3,"turnoverLost":1,"later":1})",
          R"({"playerId":1,"gameId":2,"turnoverLost":1,"tov":3,"later":1})"}},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        // One set per kind gathers the keys asked in all its samples, so a key asked in any
        // reading counts against every sample.
        std::set<std::string> asked;
        std::vector<UnknownMembers> unknown;
        for (const char *text : kind.samples) {
            const Json j = Json::parse(text);
            unknown.push_back(kind.read(KeyNotingRef(j, &asked)));
        }
        for (size_t i = 0; i < unknown.size(); ++i) {
            SCOPED_TRACE(kind.samples[i]);
            const Json &members = unknown[i].object();
            for (auto it = members.begin(); it != members.end(); ++it)
                EXPECT_FALSE(asked.contains(it.key())) << it.key();
            // The later-version key stays in exactly the samples that have it.
            EXPECT_EQ(members.contains("later"), Json::parse(kind.samples[i]).contains("later"));
        }
    }
}
