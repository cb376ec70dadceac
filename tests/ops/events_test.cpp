// Recording the user's own team: events, counts, starters and substitutions.
#include "ops_fixture.h"

using namespace tessaly;
using namespace tessaly::samples;
using namespace tessaly::test;

namespace {

// Runs the recording operations on a notifier started from a given AppState and checks the state
// it publishes.
class EventOps : public OpsTest {
protected:
    // Game 20 live in period 2; game 10 finished. Player 100 has made free throws in
    // period 1 and 2 of game 20 and a three in game 10.
    static AppState liveGame() {
        AppState s;
        s.games = {game(10, 1, "finished", 1), game(20, 1, "in_progress", 2)};
        // Events 1, 2 and 4 are player 100's free throws in game 20 in periods 1, 2 and 2. Event 3
        // belongs to game 10 and event 5 to player 101. Game 20's events add up to 1+1+1+2 = 5,
        // matching ourScore.
        s.events = {
            event(1, 20, 100, EventType::ftMade, 1), event(2, 20, 100, EventType::ftMade, 2),
            event(3, 10, 100, EventType::fg3Made, 2), event(4, 20, 100, EventType::ftMade, 2),
            event(5, 20, 101, EventType::fg2Made, 2)};
        s.selectedGameId = 20;
        s.currentPeriod = 2;
        s.ourScore = 5;
        return s;
    }
    // Ids of player 100's free throws in game 20 for one period, in list order.
    QList<qint64> ftOf100InPeriod(qint64 period) const {
        QList<qint64> ids;
        for (const GameEvent &e : state().events)
            if (e.gameId == 20 && e.playerId == 100 && e.type == EventType::ftMade &&
                e.period == period)
                ids.append(e.id);
        return ids;
    }
};

TEST_F(EventOps, AddEventUsesTheActiveGame) {
    const struct {
        const char *name;
        QList<const char *> statuses;
        std::optional<qint64> selected;
        EventType type;
        std::optional<qint64> recordedIn;
        qint64 scoreAfter;
    } cases[] = {
        {"selected game", {"in_progress", "in_progress"}, 2, EventType::fg3Made, 2, 13},
        {"only game in progress gets selected",
         {"finished", "in_progress"},
         std::nullopt,
         EventType::fg3Made,
         2,
         13},
        {"a miss adds no points", {"in_progress"}, 1, EventType::fg2Miss, 1, 10},
        {"two in progress and none selected",
         {"in_progress", "in_progress"},
         std::nullopt,
         EventType::fg3Made,
         std::nullopt,
         10},
        {"nothing unfinished", {"finished"}, std::nullopt, EventType::ftMade, std::nullopt, 10},
    };
    for (const auto &c : cases) {
        AppState s;
        qint64 id = 0;
        // Games get ids 1, 2, ... in table order, so recordedIn names a position in the statuses
        // list.
        for (const char *status : c.statuses) {
            ++id;
            s.games.append(game(id, 1, status, id));
        }
        s.selectedGameId = c.selected;
        // The existing ids 41 and 7 are out of order, so an expected 42 shows the new id is one
        // past the largest, not the count or the last.
        s.events = {event(41, 1, 100, EventType::assist), event(7, 1, 100, EventType::assist)};
        s.currentPeriod = 3;
        s.ourScore = 10;
        start(s);
        const DateTime before = DateTime::now();
        // A made three adds 3 to the stored 10, giving 13, and a miss adds nothing.
        notifier->addEvent(c.type, 100);
        EXPECT_EQ(state().ourScore, c.scoreAfter) << c.name;
        // With no active game, the event is not stored and the score stays 10.
        if (!c.recordedIn) {
            EXPECT_EQ(state().events.size(), 2) << c.name;
            expectUntouched();
            continue;
        }
        ASSERT_EQ(state().events.size(), 3) << c.name;
        const GameEvent &e = state().events.last();
        EXPECT_EQ(e.id, 42) << c.name;
        EXPECT_EQ(e.gameId, *c.recordedIn) << c.name;
        EXPECT_EQ(e.playerId, 100) << c.name;
        EXPECT_EQ(e.type, c.type) << c.name;
        // The event takes the state's currentPeriod of 3.
        EXPECT_EQ(e.period, 3) << c.name;
        // The timestamp is taken at the call in local time.
        EXPECT_FALSE(e.timestamp.isBefore(before)) << c.name;
        EXPECT_FALSE(e.timestamp.isUtc()) << c.name;
        // The game the event went to becomes the selection, which covers the case where none was
        // selected.
        EXPECT_EQ(state().selectedGameId, c.recordedIn) << c.name;
        EXPECT_TRUE(notifier->isSavePending()) << c.name;
    }
}

TEST_F(EventOps, SetEventCountUpAndDownInTheCurrentPeriod) {
    const struct {
        const char *name;
        qint64 count;
        QList<qint64> period2Ids; // player 100's free throws in period 2 afterwards
        qint64 score;
        bool changes;
    } cases[] = {
        {"from 2 to 5", 5, {2, 4, 6, 7, 8}, 8, true},
        {"from 2 to 1 drops the latest", 1, {2}, 4, true},
        {"from 2 to 0", 0, {}, 3, true},
        {"same count", 2, {2, 4}, 5, false},
        {"below zero", -1, {2, 4}, 5, false},
    };
    for (const auto &c : cases) {
        start(liveGame());
        notifier->setEventCount(EventType::ftMade, c.count, 100);
        EXPECT_EQ(ftOf100InPeriod(2), c.period2Ids) << c.name;
        EXPECT_EQ(ftOf100InPeriod(1), (QList<qint64>{1})) << c.name; // other periods untouched
        EXPECT_EQ(state().ourScore, c.score) << c.name;
        // Each real change publishes exactly once, and a rejected or unchanged count publishes
        // nothing.
        EXPECT_EQ(published, c.changes ? 1 : 0) << c.name;
    }
}

TEST_F(EventOps, LoweringACountRecomputesAScoreThatWasOutOfStep) {
    // The stored 40 disagrees with game 20's events, which total 5.
    AppState s = liveGame();
    s.ourScore = 40;
    start(s);
    notifier->setEventCount(EventType::ftMade, 3, 100);
    EXPECT_EQ(state().ourScore, 41); // raised: previous value plus the new points
    notifier->setEventCount(EventType::ftMade, 1, 100);
    EXPECT_EQ(state().ourScore, 4); // lowered: all remaining events of game 20
}

TEST_F(EventOps, ResetPlayerClearsOnlyTheCurrentPeriod) {
    start(liveGame());
    // Only player 100's events in the current period 2 of game 20 go, ids 2 and 4. The score is
    // recomputed from what remains: 1+2 = 3.
    notifier->resetPlayer(100);
    EXPECT_EQ(idsOf(state().events), (QList<qint64>{1, 3, 5}));
    EXPECT_EQ(state().ourScore, 3);
}

TEST_F(EventOps, StartersNeedFiveDifferentPlayers) {
    const struct {
        QList<qint64> ids;
        bool stored;
    } cases[] = {
        {{1, 2, 3, 4}, false},
        {{1, 2, 3, 4, 5, 6}, false},
        {{1, 2, 3, 4, 1}, false},
        {{5, 3, 1, 2, 4}, true},
    };
    for (const auto &c : cases) {
        AppState s;
        s.gameStarters.insert(20, {9, 8, 7, 6, 5});
        start(s);
        notifier->setGameStarters(20, c.ids);
        EXPECT_EQ(state().gameStarters.value(20),
                  c.stored ? c.ids : (QList<qint64>{9, 8, 7, 6, 5}));
        EXPECT_EQ(published, c.stored ? 1 : 0);
    }
}

TEST_F(EventOps, SubstitutionsAndTheirUndo) {
    AppState s = liveGame();
    // Game 20 already has a substitution, id 3, in period 1.
    s.substitutions = {substitution(3, 20, 1, 101, 100)};
    start(s);

    // The same player in and out is refused with no change.
    notifier->addSubstitution(100, 100);
    expectUntouched();
    notifier->addSubstitution(102, 101); // 102 comes in for 101 in period 2
    ASSERT_EQ(state().substitutions.size(), 2);
    const Substitution sub = state().substitutions.last();
    // The new substitution takes id 4, one past the largest existing id. It is placed in the
    // current period 2 of game 20, and the score is not touched.
    EXPECT_EQ(sub.id, 4);
    EXPECT_EQ(sub.gameId, 20);
    EXPECT_EQ(sub.period, 2);
    EXPECT_EQ(sub.playerInId, 102);
    EXPECT_EQ(sub.playerOutId, 101);
    EXPECT_EQ(state().ourScore, 5);

    // What 102 did from then on in period 2 goes back to 101; his earlier period-2 event
    // (before the substitution) and his period-3 event stay his.
    AppState after = state();
    // Events 10 to 15 are placed around the substitution's timestamp t, in microseconds. start
    // then restarts the notifier from this edited state.
    const qint64 t = sub.timestamp.microsSinceEpoch();
    auto at102 = [&](qint64 id, qint64 period, qint64 deltaMicros, EventType type) {
        return GameEvent{id,   20,     102,
                         type, period, DateTime::fromMicrosSinceEpoch(t + deltaMicros, false)};
    };
    after.events.append(at102(10, 2, -1, EventType::assist));
    after.events.append(at102(11, 2, 0, EventType::fg3Made));
    after.events.append(at102(12, 2, 5, EventType::steal));
    after.events.append(at102(13, 3, 9, EventType::dreb));
    after.events.append(
        GameEvent{14, 10, 102, EventType::dreb, 2, DateTime::fromMicrosSinceEpoch(t + 9, false)});
    after.events.append(at102(15, 2, 7, EventType::ftMade));
    start(after);

    EXPECT_EQ(notifier->removeLastSubstitution(), 3);
    QList<qint64> of101, of102;
    for (const GameEvent &e : state().events) {
        if (e.playerId == 101) of101.append(e.id);
        if (e.playerId == 102) of102.append(e.id);
    }
    // Player 102's period-2 events in game 20 at or after t go back to 101: 11 at exactly t, 12
    // and 15. Event 10 at t−1, event 13 in period 3 and event 14 in game 10 stay with 102.
    EXPECT_EQ(of101, (QList<qint64>{5, 11, 12, 15}));
    EXPECT_EQ(of102, (QList<qint64>{10, 13, 14}));
    EXPECT_EQ(idsOf(state().substitutions), (QList<qint64>{3}));
    EXPECT_EQ(state().ourScore, 5); // the points stay with the team
    // The last event is still free throw 15, so reassigned events keep their place in the list.
    EXPECT_EQ(state().events.at(state().events.size() - 1).type, EventType::ftMade);

    // Period 2 has no substitution left: nothing, although period 1 has one.
    published = 0;
    // Only a substitution in the current period is removed, so the period-1 one stays and nothing
    // is published.
    EXPECT_EQ(notifier->removeLastSubstitution(), 0);
    EXPECT_EQ(published, 0);
    EXPECT_EQ(state().substitutions.size(), 1);
}

TEST_F(EventOps, NothingWithoutAnActiveGame) {
    AppState s = liveGame();
    s.selectedGameId.reset();
    // With no selection, game 20 and draft 30 are both unfinished, so no game is active and every
    // call below is ignored.
    s.games.append(game(30, 1, "draft", 3)); // two unfinished: no active game
    start(s);
    notifier->setEventCount(EventType::ftMade, 4, 100);
    notifier->resetPlayer(100);
    notifier->addSubstitution(1, 2);
    EXPECT_EQ(notifier->removeLastSubstitution(), 0);
    expectUntouched();
    EXPECT_EQ(state().events.size(), 5);
}

} // namespace
