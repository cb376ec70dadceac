// The statistics lines, scores and payload of a finished game, worked out without a server.
#include "core/app_state/finish_game.h"
#include "sync_samples.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::sync_samples;

namespace {

// Own players 100 and 101 of team 1, player 200 of another team; the opponent "Leões" is
// team 50 with numbers 4 and 5 already made.
AppState scoutedGame() {
    AppState s;
    // Team 50's name differs from the game's opponent text only in blanks and case, so it is the
    // team the opponent snapshot finds.
    s.teams = {team(1, QStringLiteral("Tigres")), team(50, QStringLiteral("Leões"))};
    // Player 200 is on team 2, outside the roster of game 10's team 1: the expected line gives him
    // an empty nickname, and his 2 points stay out of ourScore.
    s.players = {player(100, 1, QStringLiteral("Zé"), 7), player(101, 1, QStringLiteral("Ana"), 9),
                 player(200, 2, QStringLiteral("Outro"), 3),
                 player(500, 50, QStringLiteral("Rival"), 4),
                 player(501, 50, QStringLiteral("Jogador 5"), 5)};
    // The payload keeps this opponent text as typed, blanks and case included.
    Game g = game(10, 1, "in_progress", QStringLiteral(" leões "));
    g.location = QStringLiteral("Ginásio");
    g.competition = QStringLiteral("Copa");
    // Game 20 carries its own event, opponent event, opponent player and substitution, none of
    // which may reach game 10's plan.
    s.games = {g, game(20, 1, "in_progress")};
    // Game 10's own points by period: period 1 gets 3 + 2 = 5, period 2 gets player 200's 2, and
    // period 3 gets the free throw, as the expected periodScores show.
    s.events = {event(1, 10, 101, EventType::fg3Made, 1), event(2, 10, 100, EventType::fg2Made, 1),
                event(3, 20, 100, EventType::fg3Made, 1), event(4, 10, 100, EventType::assist, 1),
                event(5, 10, 101, EventType::fg3Miss, 2), event(6, 10, 200, EventType::fg2Made, 2),
                event(7, 10, 100, EventType::ftMade, 3)};
    s.gameOpponentStatsEnabled.insert(10, true);
    // Opponent players 1 and 2 both wear 4 and are expected under roster player 500; player 3
    // wears 5 and is expected under player 501.
    s.opponentPlayers = {
        OpponentPlayer{1, 10, 4, QStringLiteral("Rival")}, OpponentPlayer{2, 10, 4, std::nullopt},
        OpponentPlayer{3, 10, 5, std::nullopt}, OpponentPlayer{4, 20, 4, std::nullopt}};
    // Opponent event 4 names player 99, who has no record: it makes no line, but its 3 points
    // count in period 4.
    s.opponentEvents = {opponentEvent(1, 10, 2, EventType::fg2Made, 1),
                        opponentEvent(2, 10, 1, EventType::ftMade, 2),
                        opponentEvent(3, 10, 3, EventType::steal, 2),
                        opponentEvent(4, 10, 99, EventType::fg3Made, 4),
                        opponentEvent(5, 20, 4, EventType::fg3Made, 1)};
    s.gameStarters.insert(10, {100, 101});
    s.substitutions = {substitution(1, 10, 2, 100, 101), substitution(2, 20, 1, 101, 100)};
    s.gameQuarterDurations.insert(10, PeriodMap{{1, 600}, {2, 540}});
    return s;
}

// Finds the game by id and hands planFinish the per-game opponent flag and the nicknames of the
// game's own team. An unknown id fails the test and yields a default plan.
FinishPlan planFor(const AppState &s, qint64 gameId) {
    for (const Game &g : s.games)
        if (g.id == gameId)
            return planFinish(s, g, opponentStatsEnabled(s, gameId), rosterNicknames(s, g.teamId));
    ADD_FAILURE() << "no game " << gameId;
    return {};
}

} // namespace

TEST(FinishPlan, BuildsLinesScoresAndPayloadOfAScoutedGame) {
    const AppState s = scoutedGame();
    const FinishPlan plan = planFor(s, 10);

    // Own players in the order of their first event (a player outside the roster too, with an
    // empty nickname), then the snapshot players; two opponents with number 4 share a line.
    const Json expectedStats = parse(R"([
        {"playerId":101,"gameId":10,"nicknameSnapshot":"Ana","didPlay":true,"fg3Made":1,"fg3Miss":1},
        {"playerId":100,"gameId":10,"nicknameSnapshot":"Zé","didPlay":true,"fg2Made":1,"ast":1,"ftMade":1},
        {"playerId":200,"gameId":10,"nicknameSnapshot":"","didPlay":true,"fg2Made":1},
        {"playerId":500,"gameId":10,"nicknameSnapshot":"Jogador 4","didPlay":true,"fg2Made":1,"ftMade":1},
        {"playerId":501,"gameId":10,"nicknameSnapshot":"Jogador 5","didPlay":true,"steal":1}])");
    EXPECT_EQ(plan.statsArray(), expectedStats) << plan.statsArray().dump();

    // Own score from roster players only (3 + 3); the opponent's from all its events, also
    // those of a player who got no line (2 + 1 + 3).
    EXPECT_EQ(plan.ourScore, 6);
    EXPECT_EQ(plan.opponentScore, 6);

    // The competition travels as notes. Periods 1 to 4 sum to 8 own and 6 opponent points from the
    // events traced in scoutedGame.
    Json expectedGame =
        parse(R"({"id":10,"teamId":1,"date":"","opponent":" leões ","location":"Ginásio",
        "notes":"Copa","ourScore":6,"opponentScore":6,"periodScores":{"1":{"our":5,"opp":2},
        "2":{"our":2,"opp":1},"3":{"our":1,"opp":0},"4":{"our":0,"opp":3}}})");
    // The date comes from the sample game helper, so the expected value is read from the state
    // instead of being written out.
    expectedGame["date"] = s.games[0].date.toIso8601String().toStdString();
    EXPECT_EQ(plan.gamePayload, expectedGame) << plan.gamePayload.dump();

    EXPECT_EQ(plan.starters, parse("[100,101]"));
    EXPECT_EQ(plan.substitutions,
              parse(R"([{"id":1,"period":2,"playerOutId":100,"playerInId":101}])"));
    EXPECT_EQ(plan.quarterDurations, parse(R"({"1":600,"2":540})"));

    // lines follows the order of the stats array: index 1 is player 100, whose 3 points are 2 + 1
    // with the assist adding none, and index 4 is player 501 with only a steal.
    ASSERT_EQ(plan.lines.size(), 5);
    EXPECT_EQ(plan.lines[1].playerId, 100);
    EXPECT_EQ(plan.lines[1].gameId, 10);
    EXPECT_EQ(plan.lines[1].ast, 1);
    EXPECT_EQ(plan.lines[1].points(), 3);
    EXPECT_EQ(plan.lines[4].steal, 1);
    EXPECT_EQ(plan.lines[4].fg2Made, 0);
}

TEST(FinishPlan, EveryEventTypeCountsInItsOwnField) {
    const std::pair<EventType, const char *> table[] = {
        {EventType::bandMade, "bandMade"},
        {EventType::bandMiss, "bandMiss"},
        {EventType::fg2Made, "fg2Made"},
        {EventType::fg2Miss, "fg2Miss"},
        {EventType::fg3Made, "fg3Made"},
        {EventType::fg3Miss, "fg3Miss"},
        {EventType::ftMade, "ftMade"},
        {EventType::ftMiss, "ftMiss"},
        {EventType::assist, "ast"},
        {EventType::iso, "isoAtt"},
        {EventType::oreb, "oreb"},
        {EventType::dreb, "dreb"},
        {EventType::steal, "steal"},
        {EventType::block, "blkOrBadRebound"},
        {EventType::turnover, "turnoverLost"},
        {EventType::foulCommitted, "fouls"},
        {EventType::foulDrawn, "foulsDrawn"},
        {EventType::intercept, "intercept"},
        {EventType::recoveredBall, "recoveredBall"},
        {EventType::badPass, "badPass"},
        {EventType::cutAllowed, "cutAllowed"},
        {EventType::defHelp, "defHelp"},
        {EventType::violation, "violation"},
        {EventType::forcedDecision, "forcedDecision"},
        {EventType::badRead, "badRead"},
    };
    // The table must name every event type, so a type added without a key here fails the test.
    ASSERT_EQ(std::size(table), size_t(kEventTypeCount));
    for (const auto &[type, key] : table) {
        SCOPED_TRACE(eventTypeName(type).toStdString());
        AppState s;
        s.players = {player(100, 1, QStringLiteral("Zé"), 7)};
        s.games = {game(10, 1, "in_progress")};
        // Two events of the type make its count 2 and ourScore twice the type's points.
        s.events = {event(1, 10, 100, type), event(2, 10, 100, type)};
        const FinishPlan plan = planFor(s, 10);
        ASSERT_EQ(plan.statsMaps.size(), 1);
        // Only the four identity keys and the one nonzero counter appear: zero counters are left
        // out of the map.
        EXPECT_EQ(keysOf(plan.statsMaps[0]),
                  (QStringList{"playerId", "gameId", "nicknameSnapshot", "didPlay", key}));
        EXPECT_EQ(plan.statsMaps[0][key], 2);
        // The key is the record's field of that name: the line read back carries the count.
        PlayerGameStats read = plan.lines[0];
        EXPECT_EQ(statsCounterFor(read, type), 2);
        EXPECT_EQ(plan.ourScore, 2 * eventTypePoints(type));
    }
}

TEST(FinishPlan, PeriodScoresAndOptionalParts) {
    // Only misses and no opponent points: no period at all, and nothing optional to send.
    AppState misses;
    misses.players = {player(100, 1, QStringLiteral("Zé"), 7)};
    misses.games = {game(10, 1, "in_progress")};
    misses.events = {event(1, 10, 100, EventType::fg2Miss),
                     event(2, 10, 100, EventType::ftMiss, 2)};
    // An empty starters list counts as none: the plan carries no starters.
    misses.gameStarters.insert(10, {});
    const FinishPlan quiet = planFor(misses, 10);
    EXPECT_EQ(quiet.ourScore, 0);
    // With no points in any period, periodScores is null, as are the unset location and notes.
    EXPECT_TRUE(quiet.gamePayload["periodScores"].is_null());
    EXPECT_TRUE(quiet.gamePayload["location"].is_null());
    EXPECT_TRUE(quiet.gamePayload["notes"].is_null());
    EXPECT_FALSE(quiet.starters);
    EXPECT_FALSE(quiet.substitutions);
    EXPECT_FALSE(quiet.quarterDurations);
    // With every optional part absent, the queued entry holds just the game, its stats and the
    // time it was saved.
    const Json entry = pendingSaveEntry(quiet, at(1700000000000));
    EXPECT_EQ(keysOf(entry), (QStringList{"game", "stats", "savedAt"}));

    // Typed opponent points: their periods count even at 0, and they make the opponent score.
    AppState typed = misses;
    typed.events = {event(1, 10, 100, EventType::fg3Made, 3)};
    // The typed opponent scores name periods 1 and 2, so both appear even at 0. Period 3 comes
    // from the own 3-pointer, and opponentScore is 0 + 7.
    typed.opponentManualQuarterScores.insert(10, PeriodMap{{2, 7}, {1, 0}});
    typed.gameQuarterDurations.insert(10, PeriodMap{{1, 600}});
    typed.substitutions = {substitution(1, 10, 1, 100, 101)};
    const FinishPlan plan = planFor(typed, 10);
    EXPECT_EQ(plan.gamePayload["periodScores"],
              parse(R"({"1":{"our":0,"opp":0},"2":{"our":0,"opp":7},"3":{"our":3,"opp":0}})"));
    EXPECT_EQ(plan.opponentScore, 7);
    // Starters stay out because typed inherits the empty starters list; the substitution and the
    // duration make their keys appear.
    EXPECT_EQ(keysOf(pendingSaveEntry(plan, at(1700000000000))),
              (QStringList{"game", "stats", "substitutions", "quarterDurations", "savedAt"}));
}

TEST(FinishPlan, OpponentSnapshotMatchesByNameAndAddsMissingNumbers) {
    AppState s = scoutedGame();
    // Blanks and letter case do not make another team.
    const Team *found = findOpponentTeam(s.teams, QStringLiteral("  LEÕES "));
    // Blanks and case are ignored, but the missing accent in "Leoes" gives no match.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, 50);
    EXPECT_EQ(findOpponentTeam(s.teams, QStringLiteral("Leoes")), nullptr);

    // Numbers 4 and 5 exist; a second number 8 and a blank name give "Jogador 8" once.
    s.opponentPlayers.append(OpponentPlayer{5, 10, 8, QStringLiteral("  ")});
    // Two records share number 8, and only the first, blank-named one yields a player, named after
    // its number.
    s.opponentPlayers.append(OpponentPlayer{6, 10, 8, QStringLiteral("Outro oito")});
    s.opponentPlayers.append(OpponentPlayer{7, 10, 11, QStringLiteral(" Beto ")});
    // Numbers 4 and 5 already have players on team 50, so only 8 and 11 are created, with ids
    // counting up from 9000.
    const QList<Player> created = snapshotPlayersToCreate(s, 10, *found, 9000);
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[0].id, 9000);
    EXPECT_EQ(created[0].nickname, QStringLiteral("Jogador 8"));
    EXPECT_EQ(created[0].jerseyNumber, 8);
    EXPECT_EQ(created[0].teamId, 50);
    EXPECT_EQ(created[1].id, 9001);
    // The name is trimmed, and no position is set.
    EXPECT_EQ(created[1].nickname, QStringLiteral("Beto"));
    EXPECT_FALSE(created[1].position);
}

// A line that takes a cached line's place (a game finished again, a queued save sent at a
// sign-in) keeps the members a later version wrote into either; a member both hold takes the
// newer line's value.
TEST(FinishPlan, ALineThatReplacesACachedLineKeepsTheMembersOfBoth) {
    // Copies the line and adds each member of the JSON object to its unknown members.
    const auto withMembers = [](PlayerGameStats l, const char *members) {
        const Json object = parse(members);
        for (auto it = object.begin(); it != object.end(); ++it)
            l.unknownMembers.add(it.key(), it.value());
        return l;
    };
    const struct {
        const char *name;
        const char *cached;
        const char *newer;
        const char *kept;
    } cases[] = {
        {"on the cached line", R"({"plusMinus":-4,"ritmo":{"alto":true}})", "{}",
         R"({"plusMinus":-4,"ritmo":{"alto":true}})"},
        {"on the new line", "{}", R"({"plusMinus":2})", R"({"plusMinus":2})"},
        {"on both", R"({"plusMinus":-4,"ritmo":"baixo"})", R"({"ritmo":"alto","quadra":"B"})",
         R"({"plusMinus":-4,"ritmo":"alto","quadra":"B"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The replaced line is player 1 of game 10. Player 2's line, with its own member, must
        // come through untouched.
        const QList<PlayerGameStats> cached = {withMembers(line(1, 10, 1), c.cached),
                                               withMembers(line(2, 10, 2), R"({"outro":1})")};
        const QList<PlayerGameStats> merged =
            mergeStatsIntoCache(cached, {withMembers(line(1, 10, 9), c.newer)});
        // The untouched line stays first and the replacing line goes after it, which is why index
        // 1 is checked for the new values.
        ASSERT_EQ(merged.size(), 2);
        EXPECT_EQ(merged[1].fg2Made, 9);
        EXPECT_EQ(merged[1].unknownMembers.object().dump(), parse(c.kept).dump());
        EXPECT_EQ(merged[0].unknownMembers.object().dump(), R"({"outro":1})");
    }
}

TEST(FinishPlan, CacheMergeAndFinishedGame) {
    // A cache key is the game and the player joined by an underscore, as the expected keys show.
    const QList<PlayerGameStats> cached = {line(1, 10, 1), line(2, 10, 2), line(1, 20, 3)};
    const QList<PlayerGameStats> merged =
        mergeStatsIntoCache(cached, {line(1, 10, 9), line(3, 10, 1)});
    ASSERT_EQ(merged.size(), 4);
    // The replaced line moves to the end with its new values.
    EXPECT_EQ(statsCacheKey(merged[0]), QStringLiteral("10_2"));
    EXPECT_EQ(statsCacheKey(merged[1]), QStringLiteral("20_1"));
    EXPECT_EQ(statsCacheKey(merged[2]), QStringLiteral("10_1"));
    EXPECT_EQ(merged[2].fg2Made, 9);
    // Merging no lines leaves the cache as it was.
    EXPECT_EQ(mergeStatsIntoCache(cached, {}).size(), 3);

    AppState s;
    Game wo = game(10, 1, "in_progress");
    wo.woOurPlayers = 5;
    s.games = {game(9, 1, "draft"), wo};
    // Only game 10 is set finished, with scores 61 to 58; the walkover count set on it survives.
    const AppState done = applyGameFinished(s, 10, 61, 58);
    EXPECT_EQ(done.games[0].status, QStringLiteral("draft"));
    EXPECT_EQ(done.games[1].status, QStringLiteral("finished"));
    EXPECT_EQ(done.games[1].ourScore, 61);
    EXPECT_EQ(done.games[1].opponentScore, 58);
    EXPECT_EQ(done.games[1].woOurPlayers, 5);
    // The input state is left unchanged: a new state is returned.
    EXPECT_EQ(s.games[1].status, QStringLiteral("in_progress"));
}
