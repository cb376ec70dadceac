// Teams and players without a server: ids, selection rules, refusals and what deleting a
// team takes with it.
#include "core/app_state/operation_errors.h"
#include "ops_fixture.h"

using namespace tessaly;
using namespace tessaly::samples;
using namespace tessaly::test;

namespace {

class TeamOps : public OpsTest {};

// createTeam trims the name, selects the new team and returns its id. It leaves player and game
// selection alone and a save pending.
TEST_F(TeamOps, CreateTeamTrimsSelectsAndReturnsTheId) {
    AppState s;
    s.teams = {team(1, QStringLiteral("Tigres"))};
    s.selectedPlayerId = 5;
    s.selectedGameId = 9;
    start(s);
    const qint64 id = runTask(notifier->createTeam(QStringLiteral("  Leões do Norte ")));
    ASSERT_EQ(state().teams.size(), 2);
    // The new team is appended at the end.
    const Team &created = state().teams.last();
    EXPECT_EQ(created.id, id);
    EXPECT_EQ(created.name, QStringLiteral("Leões do Norte"));
    EXPECT_FALSE(created.description.has_value());
    EXPECT_EQ(state().selectedTeamId, id);
    EXPECT_EQ(state().selectedPlayerId, 5);
    EXPECT_EQ(state().selectedGameId, 9);
    EXPECT_TRUE(notifier->isSavePending());
}

TEST_F(TeamOps, UpdateTeamRenamesInPlaceRefusesUnknownAndIgnoresBlank) {
    AppState s;
    s.teams = {team(1, QStringLiteral("Tigres")),
               Team{2, QStringLiteral("Águias"), QStringLiteral("sub-17")}};
    start(s);

    // A blank name is ignored without publishing. An unknown id throws NoSuchElementException,
    // also without change.
    runTask(notifier->updateTeam(2, QStringLiteral("   ")));
    expectUntouched();
    EXPECT_THROW(runTask(notifier->updateTeam(3, QStringLiteral("Outro"))), NoSuchElementException);
    expectUntouched();

    runTask(notifier->updateTeam(2, QStringLiteral(" Águias Douradas ")));
    // Renaming keeps the team's position and its description.
    ASSERT_EQ(idsOf(state().teams), (QList<qint64>{1, 2}));
    EXPECT_EQ(state().teams[1].name, QStringLiteral("Águias Douradas"));
    EXPECT_EQ(state().teams[1].description, QStringLiteral("sub-17"));
}

TEST_F(TeamOps, DeleteTeamSelectionRules) {
    // Team 2 is deleted in every case. A selected deleted team passes to the first remaining one,
    // or to none if none remain. The selected player is cleared only when it belongs to the
    // deleted team. Worked case: team 2 and player 11 selected gives team 1 and keeps 11.
    const struct {
        const char *name;
        QList<qint64> teams;
        std::optional<qint64> selectedTeam;
        std::optional<qint64> selectedPlayer; // player 10+t belongs to team t
        std::optional<qint64> expectedTeam;
        std::optional<qint64> expectedPlayer;
    } cases[] = {
        {"selected deleted, others remain", {1, 2, 3}, 2, std::nullopt, 1, std::nullopt},
        {"other team selected", {1, 2, 3}, 3, 13, 3, 13},
        {"none selected", {1, 2}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"last team", {2}, 2, 12, std::nullopt, std::nullopt},
        {"player of the deleted team", {1, 2}, 1, 12, 1, std::nullopt},
        {"player of another team", {1, 2}, 2, 11, 1, 11},
    };
    for (const auto &c : cases) {
        AppState s;
        // Each team t gets one player, 10 + t, so deleting team 2 also removes player 12.
        for (qint64 t : c.teams) {
            s.teams.append(team(t, QStringLiteral("Time %1").arg(t)));
            s.players.append(player(10 + t, t, QStringLiteral("J%1").arg(t), 4));
        }
        s.selectedTeamId = c.selectedTeam;
        s.selectedPlayerId = c.selectedPlayer;
        start(s);
        runTask(notifier->deleteTeam(2));
        EXPECT_FALSE(idsOf(state().teams).contains(2)) << c.name;
        EXPECT_FALSE(idsOf(state().players).contains(12)) << c.name;
        EXPECT_EQ(state().selectedTeamId, c.expectedTeam) << c.name;
        EXPECT_EQ(state().selectedPlayerId, c.expectedPlayer) << c.name;
    }
}

TEST_F(TeamOps, DeleteTeamTakesItsGamesAndTheirDataAndLeavesOtherTeamsWhole) {
    AppState s = twoGameState();
    // Team 2 with a finished game (30) of its own, which must survive deleting team 1.
    s.players.append(player(200, 2, QStringLiteral("Bia"), 7));
    s.games.append(game(30, 2, "finished", 1700200000000));
    s.events.append(event(4, 30, 200, EventType::fg3Made));
    s.gameStarters.insert(30, {200});
    s.cachedStats.append(statsLine(200, 30, 2));
    s.favoriteTeamIds = {1, 2};
    s.playerAvatars.insert(200, QStringLiteral("/fotos/bia.png"));
    s.selectedGameId = 10; // finished game of team 1, not the in-progress one
    start(s);

    // Team 1 goes with its players, games and the per-game records of those games. Team 2's own
    // game 30 keeps its event, starters and cached stats.
    runTask(notifier->deleteTeam(1));
    const AppState &after = state();
    EXPECT_EQ(idsOf(after.teams), (QList<qint64>{2}));
    EXPECT_EQ(idsOf(after.players), (QList<qint64>{200}));
    EXPECT_EQ(idsOf(after.games), (QList<qint64>{30}));
    EXPECT_EQ(idsOf(after.events), (QList<qint64>{4}));
    EXPECT_TRUE(after.substitutions.isEmpty());
    EXPECT_TRUE(after.opponentPlayers.isEmpty());
    EXPECT_TRUE(after.opponentEvents.isEmpty());
    EXPECT_EQ(after.gameStarters.keys(), (QList<qint64>{30}));
    EXPECT_TRUE(after.gameOpponentStatsEnabled.isEmpty());
    EXPECT_TRUE(after.gameOpponentStartersDefined.isEmpty());
    EXPECT_TRUE(after.opponentManualQuarterScores.isEmpty());
    EXPECT_TRUE(after.gameCurrentPeriod.isEmpty());
    EXPECT_TRUE(after.gameQuarterDurations.isEmpty());
    ASSERT_EQ(after.cachedStats.size(), 1);
    EXPECT_EQ(after.cachedStats[0].gameId, 30);
    // Queue entries of the removed games go; entries without a readable game id stay.
    EXPECT_EQ(after.pendingSaves.size(), 1);
    EXPECT_EQ(after.pendingGamePushes.size(), 1);
    EXPECT_FALSE(after.teamLogos.contains(1));
    EXPECT_EQ(after.playerAvatars.keys(), (QList<qint64>{200}));
    // Favourites lose the deleted team only.
    EXPECT_EQ(after.favoriteTeamIds.values(), (QList<qint64>{2}));
    // The selection ends on the only remaining team.
    EXPECT_EQ(after.selectedTeamId, 2);
    // Kept as they were: removed-picture marks.
    EXPECT_EQ(after.removedTeamLogoIds.values(), (QList<qint64>{2}));
    EXPECT_EQ(after.removedPlayerAvatarIds.values(), (QList<qint64>{101}));
}

// A selection naming a game of the deleted team would let later clicks record into a game
// that no longer exists: the live game is cleared, as pruning does.
TEST_F(TeamOps, DeleteTeamClearsALiveGameItRemoved) {
    const struct {
        const char *name;
        qint64 deletedTeam;
        bool liveGameGoes;
    } cases[] = {
        {"team of the live game", 1, true},
        {"another team", 2, false},
    };
    // Deleting the live game's team clears game and player selection, resets the period to 1 and
    // sets both scores and the timer to 0. Deleting another team leaves the live game as it was.
    for (const auto &c : cases) {
        AppState s = twoGameState(); // live game 20 of team 1, period 2, 3 to 2, clock 125
        start(s);
        runTask(notifier->deleteTeam(c.deletedTeam));
        const AppState &after = state();
        if (c.liveGameGoes) {
            EXPECT_FALSE(after.selectedGameId.has_value()) << c.name;
            EXPECT_FALSE(after.selectedPlayerId.has_value()) << c.name;
            EXPECT_EQ(after.currentPeriod, 1) << c.name;
            EXPECT_EQ(after.ourScore, 0) << c.name;
            EXPECT_EQ(after.opponentScore, 0) << c.name;
            EXPECT_EQ(after.scoutTimerSeconds, 0) << c.name;
            // A click now records nothing instead of feeding a removed game.
            notifier->addEvent(EventType::fg2Made, 200);
            EXPECT_TRUE(state().events.isEmpty()) << c.name;
        } else {
            EXPECT_EQ(after.selectedGameId, 20) << c.name;
            EXPECT_EQ(after.currentPeriod, 2) << c.name;
            EXPECT_EQ(after.ourScore, 3) << c.name;
            EXPECT_EQ(after.scoutTimerSeconds, 125) << c.name;
        }
    }
}

TEST_F(TeamOps, PicturesFavouritesAndSelection) {
    AppState s;
    s.teams = {team(1, QStringLiteral("Tigres"))};
    s.players = {player(100, 1, QStringLiteral("Zé"), 7)};
    s.selectedPlayerId = 100;
    s.selectedGameId = 20;
    start(s);

    // Logo paths are stored trimmed. A blank path removes the logo and marks the team as removed,
    // and setting a logo again drops the mark.
    runTask(notifier->setTeamLogo(1, QStringLiteral("  /fotos/t.png ")));
    EXPECT_EQ(state().teamLogos.value(1), QStringLiteral("/fotos/t.png"));
    runTask(notifier->setTeamLogo(1, QStringLiteral("   ")));
    EXPECT_FALSE(state().teamLogos.contains(1));
    EXPECT_TRUE(state().removedTeamLogoIds.contains(1));
    runTask(notifier->setTeamLogo(1, QStringLiteral("/fotos/u.png")));
    EXPECT_FALSE(state().removedTeamLogoIds.contains(1));
    // The team's existence is not tested.
    runTask(notifier->setTeamLogo(77, std::nullopt));
    // A null logo marks even an unknown team id.
    EXPECT_TRUE(state().removedTeamLogoIds.contains(77));

    runTask(notifier->setPlayerAvatar(100, QStringLiteral("/fotos/zé.png")));
    EXPECT_EQ(state().playerAvatars.value(100), QStringLiteral("/fotos/zé.png"));
    runTask(notifier->setPlayerAvatar(100, std::nullopt));
    EXPECT_FALSE(state().playerAvatars.contains(100));
    // Clearing an avatar removes it and marks the player as removed, as for logos.
    EXPECT_TRUE(state().removedPlayerAvatarIds.contains(100));

    // Toggles accept ids with no team.
    notifier->toggleFavoriteTeam(3);
    notifier->toggleFavoriteTeam(1);
    EXPECT_EQ(state().favoriteTeamIds.values(), (QList<qint64>{3, 1}));
    notifier->toggleFavoriteTeam(3);
    notifier->toggleFavoriteTeam(3);
    // Toggling 3 off and on again moves it behind 1, since values keep insertion order.
    EXPECT_EQ(state().favoriteTeamIds.values(), (QList<qint64>{1, 3}));

    notifier->selectTeam(1);
    EXPECT_EQ(state().selectedTeamId, 1);
    // Selecting a team clears the selected player and game.
    EXPECT_FALSE(state().selectedPlayerId.has_value());
    EXPECT_FALSE(state().selectedGameId.has_value());
    notifier->selectTeam(std::nullopt);
    EXPECT_FALSE(state().selectedTeamId.has_value());
}

TEST_F(TeamOps, JerseyNumbersAreUniqueWithinATeam) {
    const QString duplicate7 = QStringLiteral("Já existe um jogador com o número 7 neste time.");
    struct Case {
        const char *name;
        // Returns the operation's task, so a refusal surfaces from runTask.
        std::function<QCoro::Task<>(AppStateNotifier &)> call;
        std::optional<QString> refusal;
    };
    // Every case starts from players 100 (number 7) and 101 (number 9) of team 1 and 200 (number
    // 9) of team 2. A number clashes only with another player of the target team. A player may
    // keep its own number, a move is checked against the new team, and a missing number never
    // clashes.
    const Case cases[] = {
        {"create with a number of the same team",
         [](auto &n) { return n.createPlayer(7, QStringLiteral("Novo"), std::nullopt, 1); },
         duplicate7},
        {"create with a number of another team",
         [](auto &n) { return n.createPlayer(7, QStringLiteral("Novo"), std::nullopt, 2); },
         std::nullopt},
        {"update keeping the own number",
         [](auto &n) { return n.updatePlayer(100, 7, QStringLiteral("Zé"), std::nullopt, 1); },
         std::nullopt},
        {"update to a teammate's number",
         [](auto &n) { return n.updatePlayer(101, 7, QStringLiteral("Ana"), std::nullopt, 1); },
         duplicate7},
        {"update without a number",
         [](auto &n) {
             return n.updatePlayer(101, std::nullopt, QStringLiteral("Ana"), std::nullopt, 1);
         },
         std::nullopt},
        {"move to a team where the number is taken",
         [](auto &n) { return n.updatePlayer(200, 9, QStringLiteral("Bia"), std::nullopt, 1); },
         QStringLiteral("Já existe um jogador com o número 9 neste time.")},
        {"move to a team where the number is free",
         [](auto &n) { return n.updatePlayer(200, 8, QStringLiteral("Bia"), std::nullopt, 1); },
         std::nullopt},
    };
    for (const Case &c : cases) {
        AppState s;
        s.teams = {team(1, QStringLiteral("Tigres")), team(2, QStringLiteral("Águias"))};
        s.players = {player(100, 1, QStringLiteral("Zé"), 7),
                     player(101, 1, QStringLiteral("Ana"), 9),
                     player(200, 2, QStringLiteral("Bia"), 9)};
        start(s);
        if (c.refusal) {
            try {
                runTask(c.call(*notifier));
                ADD_FAILURE() << c.name << ": accepted";
            } catch (const DuplicateJerseyNumberException &e) {
                EXPECT_EQ(e.message(), *c.refusal) << c.name;
                // text() is the message with an "Exception: " prefix.
                EXPECT_EQ(e.text(), QStringLiteral("Exception: ") + *c.refusal) << c.name;
            }
            // A refusal publishes nothing and asks for no save.
            expectUntouched();
        } else {
            EXPECT_NO_THROW(runTask(c.call(*notifier))) << c.name;
            // Each accepted edit publishes exactly one state.
            EXPECT_EQ(published, 1) << c.name;
        }
    }
}

TEST_F(TeamOps, PlayerEdits) {
    AppState s;
    s.teams = {team(1, QStringLiteral("Tigres")), team(2, QStringLiteral("Águias"))};
    s.players = {player(100, 1, QStringLiteral("Zé"), 7), player(101, 1, QStringLiteral("Ana"), 9)};
    s.playerAvatars.insert(101, QStringLiteral("/fotos/ana.png"));
    // Player 101 starts with both an avatar and a removed-avatar mark. Deletion is expected to
    // drop the first and keep the second.
    s.removedPlayerAvatarIds = {101};
    s.events = {event(1, 10, 101, EventType::fg2Made)};
    s.selectedPlayerId = 101;
    start(s);

    runTask(notifier->createPlayer(12, QStringLiteral("  Léo  "), QStringLiteral(" Pivô "), 1));
    const Player created = state().players.last();
    // Only the nickname is trimmed.
    EXPECT_EQ(created.nickname, QStringLiteral("Léo"));
    EXPECT_EQ(created.jerseyNumber, 12);
    EXPECT_EQ(created.position, QStringLiteral(" Pivô ")); // as given
    EXPECT_EQ(created.teamId, 1);

    runTask(notifier->updatePlayer(100, 7, QStringLiteral("  "), std::nullopt, 2));
    EXPECT_EQ(state().players[0].teamId, 1); // blank nickname: nothing
    // An unknown player id throws NoSuchElementException.
    EXPECT_THROW(runTask(notifier->updatePlayer(555, 3, QStringLiteral("X"), std::nullopt, 1)),
                 NoSuchElementException);

    runTask(notifier->updatePlayer(100, std::nullopt, QStringLiteral(" Zezinho "),
                                   QStringLiteral("Ala"), 2));
    // The moved player keeps its place in the list, and a null number clears the old one.
    EXPECT_EQ(idsOf(state().players), (QList<qint64>{100, 101, created.id}));
    const Player &moved = state().players[0];
    EXPECT_EQ(moved.teamId, 2);
    EXPECT_EQ(moved.nickname, QStringLiteral("Zezinho"));
    EXPECT_FALSE(moved.jerseyNumber.has_value());
    EXPECT_EQ(moved.position, QStringLiteral("Ala"));

    runTask(notifier->deletePlayer(101));
    EXPECT_EQ(idsOf(state().players), (QList<qint64>{100, created.id}));
    // The avatar goes, and the selection naming the player is cleared.
    EXPECT_FALSE(state().playerAvatars.contains(101));
    EXPECT_FALSE(state().selectedPlayerId.has_value());
    // The player's history stays.
    EXPECT_EQ(state().events.size(), 1);
    EXPECT_TRUE(state().removedPlayerAvatarIds.contains(101));
}

// The user's team can be the opponent in other games: a new player of it joins the
// opponent roster of those games that scout the opponent, once per number.
TEST_F(TeamOps, NewPlayerJoinsOpponentRostersOfGamesAgainstTheTeam) {
    AppState s;
    // Team 2's name matches the opponents of games 10, 11 and 14 after trimming and ignoring case,
    // but not "Leões FC". Game 12 has opponent scouting off and game 11 already has number 23, so
    // only games 10 and 14 gain a seat.
    s.teams = {team(1, QStringLiteral("Tigres")), team(2, QStringLiteral("  LEÕES "))};
    auto against = [](qint64 id, const char *opponent) {
        Game g = game(id, 1, "in_progress", 1700000000000 + id);
        g.opponent = QString::fromUtf8(opponent);
        return g;
    };
    s.games = {against(10, "leões"), against(11, " Leões  "), against(12, "Leões"),
               against(13, "Leões FC"), against(14, "LEÕES")};
    s.gameOpponentStatsEnabled.insert(10, true);
    s.gameOpponentStatsEnabled.insert(11, true);
    s.gameOpponentStatsEnabled.insert(12, false); // opponent not scouted
    s.gameOpponentStatsEnabled.insert(13, true);  // another opponent
    s.gameOpponentStatsEnabled.insert(14, true);
    s.opponentPlayers = {OpponentPlayer{5, 11, 23, QStringLiteral("Já está")},
                         OpponentPlayer{8, 99, 1, std::nullopt}};
    start(s);

    runTask(notifier->createPlayer(23, QStringLiteral(" Rafa "), std::nullopt, 2));
    const QList<OpponentPlayer> &roster = state().opponentPlayers;
    ASSERT_EQ(roster.size(), 4);
    // Seats are added in games order, with the nickname stored trimmed.
    EXPECT_EQ(roster[2].id, 9);
    EXPECT_EQ(roster[2].gameId, 10);
    EXPECT_EQ(roster[2].jerseyNumber, 23);
    EXPECT_EQ(roster[2].name, QStringLiteral("Rafa"));
    EXPECT_EQ(roster[3].id, 10);
    EXPECT_EQ(roster[3].gameId, 14);

    // A blank nickname gives an opponent player without a name; a team of another name
    // joins nothing.
    runTask(notifier->createPlayer(4, QStringLiteral("   "), std::nullopt, 2));
    EXPECT_FALSE(state().opponentPlayers.last().name.has_value());
    const qsizetype before = state().opponentPlayers.size();
    runTask(notifier->createPlayer(4, QStringLiteral("Caio"), std::nullopt, 1));
    EXPECT_EQ(state().opponentPlayers.size(), before);
}

} // namespace
