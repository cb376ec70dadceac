// Game set-up, the active-game rule, selection, period and clock.
#include "ops_fixture.h"

#include "core/net/errors.h"

using namespace tessaly;
using namespace tessaly::samples;
using namespace tessaly::test;

namespace {

// Runs the game operations on a notifier started from a given AppState and checks the state it
// publishes.
class GameOps : public OpsTest {};

TEST_F(GameOps, ActiveGameRule) {
    const struct {
        const char *name;
        // A selected id wins even if it names no game or a finished one. Otherwise the single
        // unfinished game, in progress or draft, becomes active and is written as the selection.
        // Two or more unfinished games, or none, give no active game.
        QList<const char *> statuses; // games 1, 2, ... in list order
        std::optional<qint64> selected;
        std::optional<qint64> active;
        bool selects;
    } cases[] = {
        {"selected game wins", {"in_progress", "in_progress"}, 2, 2, false},
        {"selected id of no game", {"finished"}, 99, 99, false},
        {"selected finished game", {"finished", "in_progress"}, 1, 1, false},
        {"only unfinished among finished",
         {"finished", "in_progress", "finished"},
         std::nullopt,
         2,
         true},
        {"a draft counts as unfinished", {"draft", "finished"}, std::nullopt, 1, true},
        {"two unfinished", {"in_progress", "finished", "draft"}, std::nullopt, std::nullopt, false},
        {"none unfinished", {"finished", "finished"}, std::nullopt, std::nullopt, false},
        {"no games", {}, std::nullopt, std::nullopt, false},
    };
    for (const auto &c : cases) {
        AppState s;
        qint64 id = 0;
        for (const char *status : c.statuses) {
            ++id;
            s.games.append(game(id, 1, status, 1700000000000 + id));
        }
        s.selectedGameId = c.selected;
        s.currentPeriod = 3;
        s.ourScore = 11;
        start(s);
        // Resolving calls the notifier directly. Picking a game publishes once; keeping the stored
        // selection publishes nothing.
        EXPECT_EQ(notifier->_resolveActiveGameId(), c.active) << c.name;
        EXPECT_EQ(state().selectedGameId, c.selects ? c.active : c.selected) << c.name;
        EXPECT_EQ(published, c.selects ? 1 : 0) << c.name;
        // The selection restores neither period nor score, and asks for no save.
        EXPECT_EQ(state().currentPeriod, 3) << c.name;
        EXPECT_EQ(state().ourScore, 11) << c.name;
        // Only when no save was pending at start can the absence of a new save be checked.
        if (!savePendingAtStart) {
            EXPECT_FALSE(notifier->isSavePending()) << c.name;
        }
    }
}

TEST_F(GameOps, CreateGameReplacesTheGameInProgressAndBecomesLive) {
    AppState s = twoGameState(); // game 20 in progress, with data everywhere
    // Adds a draft game 30 of team 2 beside the in-progress game 20.
    s.games.append(game(30, 2, "draft", 1600000000000));
    start(s);
    const DateTime date = at(1800000000000);
    // The arguments are competition, date, location, opponent and team id. The blank competition
    // becomes absent and the others are trimmed.
    notifier->createGame(QStringLiteral("  "), date, QStringLiteral("  Ginásio  "),
                         QStringLiteral(" Leões "), 1);

    const AppState &after = state();
    // Only game 10 and the new game remain, so both game 20 and the draft game 30 are gone.
    ASSERT_EQ(after.games.size(), 2);
    EXPECT_EQ(after.games[0].id, 10);
    const Game &g = after.games[1];
    EXPECT_EQ(g.teamId, 1);
    EXPECT_EQ(g.date, date);
    EXPECT_EQ(g.opponent, QStringLiteral("Leões"));
    EXPECT_EQ(g.location, QStringLiteral("Ginásio"));
    EXPECT_FALSE(g.competition.has_value());
    EXPECT_EQ(g.status, QStringLiteral("in_progress"));
    EXPECT_FALSE(g.ourScore.has_value());
    EXPECT_FALSE(g.woOurPlayers.has_value());
    EXPECT_EQ(after.selectedGameId, g.id);
    // The new game starts at period 1 with both scores and the clock at zero, both per game and in
    // the live fields.
    EXPECT_EQ(after.gameCurrentPeriod.value(g.id), 1);
    EXPECT_EQ(after.currentPeriod, 1);
    EXPECT_EQ(after.ourScore, 0);
    EXPECT_EQ(after.opponentScore, 0);
    EXPECT_EQ(after.scoutTimerSeconds, 0);
    // Nothing of the replaced game 20 is left.
    for (const GameEvent &e : after.events) EXPECT_NE(e.gameId, 20);
    for (const Substitution &sub : after.substitutions) EXPECT_NE(sub.gameId, 20);
    for (const OpponentPlayer &op : after.opponentPlayers) EXPECT_NE(op.gameId, 20);
    for (const PlayerGameStats &line : after.cachedStats) EXPECT_NE(line.gameId, 20);
    EXPECT_FALSE(after.gameStarters.contains(20));
    EXPECT_FALSE(after.opponentManualQuarterScores.contains(20));
    EXPECT_FALSE(after.gameQuarterDurations.contains(20));
    EXPECT_EQ(after.pendingSaves.size(), 2); // game 10's and the broken one
    EXPECT_TRUE(notifier->isSavePending());
}

TEST_F(GameOps, WalkoverScoresAndRefusal) {
    const struct {
        qint64 our, opp;
        std::optional<qint64> score;
        bool stored;
        qint64 ourScore, oppScore;
    } cases[] = {
        {5, 3, std::nullopt, true, 20, 0}, {7, 0, 12, true, 12, 0},
        {3, 5, 15, true, 0, 15},           {4, 4, 30, true, 0, 0},
        {5, 5, std::nullopt, false, 0, 0}, {6, 9, 10, false, 0, 0},
    };
    for (const auto &c : cases) {
        AppState s = twoGameState();
        start(s);
        // The player counts are passed opponent first, then ours. The task returns whether the
        // game was stored together with a message for the user.
        const auto [ok, message] = runTask(notifier->createWalkoverGame(
            QStringLiteral(" Liga "), at(1800000000000), QStringLiteral(" "),
            QStringLiteral(" Leões "), c.opp, c.our, c.score, 1));
        if (!c.stored) {
            EXPECT_FALSE(ok);
            // Cases (5,3) and (7,0) show a side with five or more players wins. The score defaults
            // to 20 when none is given. When both sides are short, the result is 0–0 whatever
            // score is given. When both have five or more, the call is refused with this message
            // and nothing changes.
            EXPECT_EQ(message, QStringLiteral("Os dois times completaram 5 atletas. Não é W.O."));
            expectUntouched();
            EXPECT_EQ(state().games.size(), 2);
            continue;
        }
        // No server here: stored, written and queued.
        EXPECT_TRUE(ok);
        EXPECT_EQ(message, QStringLiteral(
                               "W.O. registrado. Será enviado ao servidor quando houver conexão."));
        ASSERT_EQ(state().games.size(), 3);
        const Game &g = state().games.last();
        EXPECT_EQ(g.status, QStringLiteral("finished"));
        EXPECT_EQ(g.ourScore, c.ourScore);
        EXPECT_EQ(g.opponentScore, c.oppScore);
        EXPECT_EQ(g.woOurPlayers, c.our);
        EXPECT_EQ(g.woOpponentPlayers, c.opp);
        EXPECT_EQ(g.opponent, QStringLiteral("Leões"));
        EXPECT_EQ(g.competition, QStringLiteral("Liga"));
        EXPECT_FALSE(g.location.has_value());
        // The live game is untouched and nothing was pruned.
        EXPECT_EQ(state().selectedGameId, 20);
        EXPECT_EQ(state().currentPeriod, 2);
        EXPECT_EQ(state().ourScore, 3);
        EXPECT_EQ(state().scoutTimerSeconds, 125);
        // The stored game's JSON goes to the end of the push queue, behind the two entries
        // twoGameState brings.
        ASSERT_EQ(state().pendingGamePushes.size(), 3);
        EXPECT_EQ(state().pendingGamePushes.last(), g.toJson());
        // On disk at once, queue included.
        const AppState onDisk = AppState::decode(*store().readBlocking());
        EXPECT_EQ(onDisk.games.size(), 3);
        EXPECT_EQ(onDisk.pendingGamePushes.size(), 3);
    }
}

TEST_F(GameOps, SelectGameRestoresPeriodAndScore) {
    const struct {
        const char *name;
        qint64 gameId;
        bool opponentScouted;
        qint64 period, our, opp;
    } cases[] = {
        {"typed opponent points", 20, false, 2, 5, 22},
        {"scouted opponent events", 20, true, 2, 5, 3},
        {"no such game", 77, false, 1, 0, 0},
    };
    for (const auto &c : cases) {
        AppState s;
        s.games = {game(10, 1, "finished", 1), game(20, 1, "in_progress", 2)};
        s.events = {event(1, 20, 100, EventType::fg3Made, 1), event(2, 10, 100, EventType::fg2Made),
                    event(3, 20, 101, EventType::fg2Made, 2),
                    event(4, 20, 101, EventType::fg2Miss, 2)};
        s.opponentEvents = {opponentEvent(1, 20, 5, EventType::fg2Made),
                            opponentEvent(2, 20, 5, EventType::ftMade),
                            opponentEvent(3, 10, 5, EventType::fg3Made)};
        s.opponentManualQuarterScores.insert(20, PeriodMap{{1, 10}, {2, 12}});
        s.gameOpponentStatsEnabled.insert(20, c.opponentScouted);
        s.gameCurrentPeriod.insert(20, 2);
        s.selectedGameId = 10;
        s.selectedPlayerId = 100;
        s.scoutTimerSeconds = 42;
        start(s);
        notifier->selectGame(c.gameId);
        EXPECT_EQ(state().selectedGameId, c.gameId) << c.name;
        // Choosing a game clears the selected player but leaves the clock at 42.
        EXPECT_FALSE(state().selectedPlayerId.has_value()) << c.name;
        EXPECT_EQ(state().currentPeriod, c.period) << c.name;
        EXPECT_EQ(state().ourScore, c.our) << c.name;
        EXPECT_EQ(state().opponentScore, c.opp) << c.name;
        EXPECT_EQ(state().scoutTimerSeconds, 42) << c.name;
    }
}

TEST_F(GameOps, PeriodDurationAndClock) {
    AppState s;
    s.games = {game(10, 1, "finished", 1), game(20, 1, "in_progress", 2)};
    start(s);

    notifier->setPeriod(0);
    // Period 0 is refused.
    expectUntouched();
    // The per-game period is stored as well as the live one.
    notifier->setPeriod(3); // the only unfinished game becomes the live one
    EXPECT_EQ(state().selectedGameId, 20);
    EXPECT_EQ(state().currentPeriod, 3);
    EXPECT_EQ(state().gameCurrentPeriod.value(20), 3);

    AppState none;
    none.games = {game(10, 1, "finished", 1)};
    start(none);
    // With no active game, only the live period changes.
    notifier->setPeriod(5);
    EXPECT_EQ(state().currentPeriod, 5);
    EXPECT_TRUE(state().gameCurrentPeriod.isEmpty());

    notifier->setQuarterDuration(10, 1, 0);
    notifier->setQuarterDuration(10, 1, -3);
    // Zero and negative durations are ignored.
    EXPECT_TRUE(state().gameQuarterDurations.isEmpty());
    notifier->setQuarterDuration(10, 2, 480);
    notifier->setQuarterDuration(10, 1, 600);
    notifier->setQuarterDuration(10, 2, 510);
    notifier->setQuarterDuration(99, 1, 30); // the game is not tested
    // A later duration for the same period replaces the earlier one.
    EXPECT_EQ(state().gameQuarterDurations.value(10), (PeriodMap{{2, 510}, {1, 600}}));
    // Durations are stored even for an id that no game has.
    EXPECT_EQ(state().gameQuarterDurations.value(99), (PeriodMap{{1, 30}}));

    notifier->setScoutTimerState(-7);
    // The clock value is stored as given, negative included.
    EXPECT_EQ(state().scoutTimerSeconds, -7);
}

} // namespace
