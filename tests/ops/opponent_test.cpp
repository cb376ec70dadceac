// The opponent's side: roster seeding, opponent players, starters, events and typed points.
#include "core/app_state/operation_errors.h"
#include "ops_fixture.h"

using namespace tessaly;
using namespace tessaly::samples;
using namespace tessaly::test;

namespace {

class OpponentOps : public OpsTest {};

// Builds a game of team 1 against the named opponent. Status defaults to finished; the game under
// test passes in_progress.
Game against(qint64 id, const char *opponent, qint64 dateMillis, const char *status = "finished") {
    Game g = game(id, 1, status, dateMillis);
    g.opponent = QString::fromUtf8(opponent);
    return g;
}

// One seat of a game's opponent roster, compared by value so whole rosters can be checked with
// EXPECT_EQ. PrintTo prints number:name, with - for no name.
struct Seat {
    qint64 number;
    std::optional<QString> name;
    bool operator==(const Seat &) const = default;
};

// Keeps the order of opponentPlayers, which is the roster order the cases check.
QList<Seat> rosterOf(const AppState &s, qint64 gameId) {
    QList<Seat> seats;
    for (const OpponentPlayer &op : s.opponentPlayers)
        if (op.gameId == gameId) seats.append(Seat{op.jerseyNumber, op.name});
    return seats;
}

void PrintTo(const Seat &seat, std::ostream *os) {
    *os << seat.number << ":" << seat.name.value_or(QStringLiteral("-")).toStdString();
}

TEST_F(OpponentOps, SwitchingOpponentScoutingOnSeedsAnEmptyRoster) {
    const QString ana = QStringLiteral("Ana");
    // Game 50, opponent "  leões", is switched on in each case, and opponent names match after
    // trimming and ignoring case. The roster of the latest other game against that name by
    // dateMillis is copied, and the later list entry wins a tie. If that game has no roster, older
    // games are not tried; a user team of that name, if any, supplies its numbered players in list
    // order with names untouched. Worked case: game 2 has the largest date, 300, so seats 9 and 11
    // are copied.
    const struct {
        const char *name;
        QList<Game> others;
        QList<OpponentPlayer> rosters;
        bool teamOfThatName;
        QList<Seat> seeded;
    } cases[] = {
        {"most recent game against them",
         {against(1, "Leões", 100), against(2, " LEÕES ", 300), against(3, "leões", 200)},
         {{1, 1, 4, ana},
          {2, 2, 9, std::nullopt},
          {3, 2, 11, QStringLiteral("Bia")},
          {4, 3, 5, ana}},
         false,
         {{9, std::nullopt}, {11, QStringLiteral("Bia")}}},
        {"equal dates: the later in the list",
         {against(1, "Leões", 300), against(2, "Leões", 300)},
         {{1, 1, 4, ana}, {2, 2, 6, ana}},
         false,
         {{6, ana}}},
        {"most recent has no roster: older ones are not consulted",
         {against(1, "Leões", 100), against(2, "Leões", 300)},
         {{1, 1, 4, ana}},
         false,
         {}},
        {"most recent has no roster, own team of that name",
         {against(1, "Leões", 100), against(2, "Leões", 300)},
         {{1, 1, 4, ana}},
         true,
         {{23, QStringLiteral("Rafa")}, {7, QStringLiteral(" Caio ")}}},
        {"first meeting with an own team",
         {against(1, "Tigres", 100)},
         {{1, 1, 4, ana}},
         true,
         {{23, QStringLiteral("Rafa")}, {7, QStringLiteral(" Caio ")}}},
        {"nobody known", {}, {}, false, {}},
    };
    for (const auto &c : cases) {
        AppState s;
        s.games = c.others;
        s.games.append(against(50, "  leões", 200, "in_progress"));
        s.opponentPlayers = c.rosters;
        s.opponentPlayers.append(
            OpponentPlayer{30, 77, 1, std::nullopt}); // another game's, largest id
        s.teams = {team(1, QStringLiteral("Tigres"))};
        if (c.teamOfThatName) {
            s.teams.append(team(2, QStringLiteral("Leões ")));
            s.players = {player(200, 2, QStringLiteral("Rafa"), 23),
                         Player{201, 2, QStringLiteral("Sem"), {}, {}},
                         player(202, 2, QStringLiteral(" Caio "), 7),
                         player(100, 1, QStringLiteral("Zé"), 4)};
        }
        start(s);
        notifier->setGameOpponentStatsEnabled(50, true);
        EXPECT_EQ(state().gameOpponentStatsEnabled.value(50), true) << c.name;
        EXPECT_EQ(rosterOf(state(), 50), c.seeded) << c.name;
        qint64 id = 31;
        for (const OpponentPlayer &op : state().opponentPlayers)
            if (op.gameId == 50) {
                EXPECT_EQ(op.id, id++) << c.name;
            }
        // Switching on and seeding together publish a single state.
        EXPECT_EQ(published, 1) << c.name;
    }
}

TEST_F(OpponentOps, SeedingHappensOnlyWhenSwitchedOnForAnEmptyRoster) {
    AppState s;
    s.games = {against(1, "Leões", 100), against(50, "Leões", 200, "in_progress")};
    s.opponentPlayers = {OpponentPlayer{1, 1, 4, std::nullopt}};
    start(s);

    notifier->setGameOpponentStatsEnabled(50, false);
    EXPECT_TRUE(rosterOf(state(), 50).isEmpty());
    notifier->setGameOpponentStatsEnabled(50, true);
    EXPECT_EQ(rosterOf(state(), 50).size(), 1);
    notifier->setGameOpponentStatsEnabled(50, true);  // already on
    notifier->setGameOpponentStatsEnabled(50, false); // off keeps the roster
    EXPECT_EQ(rosterOf(state(), 50).size(), 1);
    notifier->setGameOpponentStatsEnabled(50, true); // roster not empty
    EXPECT_EQ(rosterOf(state(), 50).size(), 1);
    notifier->setGameOpponentStatsEnabled(999, true); // no such game: only the flag
    EXPECT_TRUE(state().gameOpponentStatsEnabled.value(999));
    // One original plus the one seat seeded for game 50; game 999 added none.
    EXPECT_EQ(state().opponentPlayers.size(), 2);
}

TEST_F(OpponentOps, AddOpponentPlayer) {
    AppState s;
    s.teams = {team(1, QStringLiteral("Tigres")), team(2, QStringLiteral("Leões"))};
    s.players = {player(200, 2, QStringLiteral("Rafa"), 23)};
    s.games = {against(50, " LEÕES ", 200, "in_progress"),
               against(60, "Panteras", 300, "in_progress")};
    s.opponentPlayers = {OpponentPlayer{7, 50, 10, std::nullopt},
                         OpponentPlayer{3, 60, 12, std::nullopt}};
    start(s);

    // A number already used in the same game is refused with DuplicateJerseyNumberException before
    // any change.
    try {
        runTask(notifier->addOpponentPlayer(50, 10, QStringLiteral("Outro")));
        ADD_FAILURE() << "accepted a number used in the game";
    } catch (const DuplicateJerseyNumberException &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Já existe um jogador adversário com o número 10 neste jogo."));
    }
    expectUntouched();

    // The number is free in game 50 though game 60 uses it; the opponent is the user's team
    // "Leões", which lacks number 12, so the team gets the player too.
    runTask(notifier->addOpponentPlayer(50, 12, QStringLiteral("   ")));
    const OpponentPlayer added = state().opponentPlayers.last();
    // The largest opponent-player id, 7, plus one. The blank name is stored as no name, and the
    // new team player gets a nickname built from the number.
    EXPECT_EQ(added.id, 8);
    EXPECT_EQ(added.gameId, 50);
    EXPECT_EQ(added.jerseyNumber, 12);
    EXPECT_FALSE(added.name.has_value());
    ASSERT_EQ(state().players.size(), 2);
    EXPECT_EQ(state().players.last().teamId, 2);
    EXPECT_EQ(state().players.last().nickname, QStringLiteral("Jogador 12"));
    EXPECT_EQ(state().players.last().jerseyNumber, 12);

    // The team already has number 23: only the opponent player.
    runTask(notifier->addOpponentPlayer(50, 23, QStringLiteral(" Rafa ")));
    // The name is stored trimmed.
    EXPECT_EQ(state().opponentPlayers.last().name, QStringLiteral("Rafa"));
    EXPECT_EQ(state().players.size(), 2);

    // An opponent that is none of the user's teams.
    runTask(notifier->addOpponentPlayer(60, 5, QStringLiteral("Dudu")));
    // Ids 8 and 9 are taken, so 10.
    EXPECT_EQ(state().opponentPlayers.last().id, 10);
    EXPECT_EQ(state().players.size(), 2);
}

TEST_F(OpponentOps, StartersLeadTheGameRoster) {
    // Exactly five ids are needed: with four, the order and flag stay as they were. With five, ids
    // of other games and repeats are dropped, and the rest lead game 50's roster in the given
    // order. The game's other players follow in their old order, and the game is marked even when
    // fewer than five remain. Player 2 of game 60 ends up ahead of game 50's roster.
    const struct {
        const char *name;
        QList<qint64> ids;
        QList<qint64> order; // ids of opponentPlayers afterwards
        bool marked;
    } cases[] = {
        {"five of the game", {7, 3, 9, 4, 1}, {2, 7, 3, 9, 4, 1, 5, 6}, true},
        {"four ids", {7, 3, 9, 4}, {1, 2, 3, 4, 5, 6, 7, 9}, false},
        {"one names another game's player", {7, 3, 2, 4, 1}, {2, 7, 3, 4, 1, 5, 6, 9}, true},
        {"a repeated id", {7, 7, 3, 4, 1}, {2, 7, 3, 4, 1, 5, 6, 9}, true},
    };
    for (const auto &c : cases) {
        AppState s;
        s.opponentPlayers = {OpponentPlayer{1, 50, 1, {}}, OpponentPlayer{2, 60, 2, {}},
                             OpponentPlayer{3, 50, 3, {}}, OpponentPlayer{4, 50, 4, {}},
                             OpponentPlayer{5, 50, 5, {}}, OpponentPlayer{6, 50, 6, {}},
                             OpponentPlayer{7, 50, 7, {}}, OpponentPlayer{9, 50, 9, {}}};
        start(s);
        notifier->setOpponentStarters(50, c.ids);
        EXPECT_EQ(idsOf(state().opponentPlayers), c.order) << c.name;
        EXPECT_EQ(state().gameOpponentStartersDefined.value(50, false), c.marked) << c.name;
    }
}

TEST_F(OpponentOps, EventsAndTypedPointsKeepTheOpponentScore) {
    AppState s;
    s.games = {against(50, "Leões", 200, "in_progress"), against(60, "Leões", 100)};
    s.opponentPlayers = {OpponentPlayer{1, 50, 4, {}}, OpponentPlayer{2, 50, 5, {}},
                         OpponentPlayer{3, 60, 4, {}}};
    s.opponentEvents = {opponentEvent(1, 50, 1, EventType::fg3Made),
                        opponentEvent(2, 60, 3, EventType::fg3Made)};
    s.selectedGameId = 50;
    s.currentPeriod = 2;
    s.opponentScore = 99; // out of step
    start(s);

    // A negative count is ignored. Zero for a player with no such events changes nothing, so
    // neither call publishes.
    notifier->setOpponentEventCount(EventType::fg2Made, -1, 1);
    notifier->setOpponentEventCount(EventType::fg2Made, 0, 1);
    expectUntouched();
    notifier->setOpponentEventCount(EventType::fg2Made, 2, 1);
    // 99 was stale; the score is recomputed as 3 + 2 + 2 from game 50's events, ignoring game 60's
    // three.
    EXPECT_EQ(state().opponentScore, 7); // recounted from all of game 50's events
    // New events take ids after the largest, 2, and carry the current period.
    EXPECT_EQ(idsOf(state().opponentEvents), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(state().opponentEvents.at(3).period, 2);
    notifier->setOpponentEventCount(EventType::fg2Made, 1, 1);
    // Lowering the count to one removes one of the two, here the newest, id 4.
    EXPECT_EQ(idsOf(state().opponentEvents), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(state().opponentScore, 5);
    notifier->setOpponentEventCount(EventType::ftMade, 1, 2);
    notifier->resetOpponentPlayer(1); // period 2 only: the period-1 three stays
    // The free throw took id 4 again, since the largest id was 3 after the removal.
    EXPECT_EQ(idsOf(state().opponentEvents), (QList<qint64>{1, 2, 4}));
    EXPECT_EQ(state().opponentScore, 4);

    // Typed points per period.
    notifier->incrementOpponentScore(-1);
    EXPECT_EQ(state().opponentManualQuarterScores.value(50), (PeriodMap{{2, 0}}));
    // Typing -1 starts period 2 at 0, not below. The score becomes 0 although events still give 4,
    // so once typed points exist the score follows them alone.
    EXPECT_EQ(state().opponentScore, 0);
    notifier->incrementOpponentScore(3);
    notifier->setPeriod(1);
    notifier->incrementOpponentScore(2);
    EXPECT_EQ(state().opponentManualQuarterScores.value(50), (PeriodMap{{2, 3}, {1, 2}}));
    // Typed points go to the current period: 3 in period 2 plus 2 in period 1.
    EXPECT_EQ(state().opponentScore, 5);
}

TEST_F(OpponentOps, SubstitutionSwapsPlacesInTheGameRoster) {
    const struct {
        // The incoming bench player and the outgoing one swap places. An identical pair, another
        // game's player or an unknown id leaves the order as is, and events stay credited to the
        // player who made them.
        const char *name;
        qint64 in, out;
        QList<qint64> order;
    } cases[] = {
        {"bench player comes in", 6, 2, {1, 6, 3, 4, 5, 2, 9}},
        {"same id", 2, 2, {1, 2, 3, 4, 5, 6, 9}},
        {"another game's player", 9, 2, {1, 2, 3, 4, 5, 6, 9}},
        {"unknown id", 77, 2, {1, 2, 3, 4, 5, 6, 9}},
    };
    for (const auto &c : cases) {
        AppState s;
        s.games = {against(50, "Leões", 200, "in_progress")};
        s.selectedGameId = 50;
        for (qint64 id : {1, 2, 3, 4, 5, 6})
            s.opponentPlayers.append(OpponentPlayer{id, 50, id, {}});
        s.opponentPlayers.append(OpponentPlayer{9, 60, 9, {}});
        s.opponentEvents = {opponentEvent(1, 50, 2, EventType::fg2Made)};
        start(s);
        notifier->substituteOpponentPlayer(c.in, c.out);
        EXPECT_EQ(idsOf(state().opponentPlayers), c.order) << c.name;
        EXPECT_EQ(state().opponentEvents.at(0).opponentPlayerId, 2) << c.name;
    }
}

} // namespace
