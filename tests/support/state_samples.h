/*
 * Inline builders for the records of the app state, plus twoGameState(), which fills a whole
 * AppState with linked sample data. Builders leave the trailing optional fields of teams and
 * players empty and give the event-like records a timestamp derived from their id, so each sample
 * is distinct and the same on every run. twoGameState() ties everything together by id: players
 * 100 and 101 belong to team 1, and games 10 and 20 are what the events, substitutions, opponent
 * records and per-game maps point at.
 */
#pragma once

// Small records and a state with work in every field, for the tests of the state, its
// file and its synchronisation.

#include "core/app_state/app_state.h"

#include <QString>

namespace tessaly::samples {

// Takes milliseconds since the epoch and multiplies by 1000 because DateTime is built from
// microseconds: at(1700000000000) passes 1700000000000000.
inline DateTime at(qint64 millis) { return DateTime::fromMicrosSinceEpoch(millis * 1000, true); }

inline Team team(qint64 id, const QString &name) { return Team{id, name, std::nullopt}; }

inline Player player(qint64 id, qint64 teamId, const QString &nickname,
                     std::optional<qint64> jersey) {
    return Player{id, teamId, nickname, jersey, std::nullopt};
}

// status comes as a Latin-1 C string turned into QString; the opponent is always the same fixed
// name, and fields not set here keep Game's defaults.
inline Game game(qint64 id, qint64 teamId, const char *status, qint64 dateMillis) {
    Game g;
    g.id = id;
    g.teamId = teamId;
    g.date = at(dateMillis);
    g.opponent = QStringLiteral("Leões");
    g.status = QString::fromLatin1(status);
    return g;
}

// A game of `teamId` against `opponent`, undated, in `status`.
inline Game gameAgainst(qint64 id, qint64 teamId, const QString &opponent,
                        const QString &status = QStringLiteral("in_progress")) {
    Game g;
    g.id = id;
    g.teamId = teamId;
    g.opponent = opponent;
    g.status = status;
    return g;
}

inline GameEvent event(qint64 id, qint64 gameId, qint64 playerId, EventType type,
                       qint64 period = 1) {
    // The time is a fixed base plus the id in milliseconds, so event 3 gets at(1700000000003);
    // records sort by time in id order.
    return GameEvent{id, gameId, playerId, type, period, at(1700000000000 + id)};
}

inline OpponentEvent opponentEvent(qint64 id, qint64 gameId, qint64 opponentPlayerId,
                                   EventType type, qint64 period = 1) {
    return OpponentEvent{id, gameId, opponentPlayerId, type, period, at(1700000000000 + id)};
}

inline Substitution substitution(qint64 id, qint64 gameId, qint64 period, qint64 out, qint64 in) {
    return Substitution{id, gameId, period, out, in, at(1700000000000 + id)};
}

// Only the ids, a fixed nickname snapshot and fg2Made are set; every other counter keeps
// PlayerGameStats's default.
inline PlayerGameStats statsLine(qint64 playerId, qint64 gameId, qint64 fg2Made) {
    PlayerGameStats s;
    s.playerId = playerId;
    s.gameId = gameId;
    s.nicknameSnapshot = QStringLiteral("Zé");
    s.fg2Made = fg2Made;
    return s;
}

// Two games with work in every per-game field: game 10 finished, game 20 in progress.
inline AppState twoGameState() {
    AppState s;
    s.loggedIn = true;
    s.accountEmail = QStringLiteral("coach@example.com");
    s.teams = {team(1, QStringLiteral("Tigres")), team(2, QStringLiteral("Águias"))};
    s.players = {player(100, 1, QStringLiteral("Zé"), 7), player(101, 1, QStringLiteral("Ana"), 9)};
    // Game 10 is finished and dated 100000 seconds before game 20, which is still in progress and
    // is the selected game below.
    s.games = {game(10, 1, "finished", 1700000000000), game(20, 1, "in_progress", 1700100000000)};
    s.events = {event(1, 10, 100, EventType::fg2Made), event(2, 20, 101, EventType::fg3Made),
                event(3, 10, 101, EventType::assist)};
    s.substitutions = {substitution(1, 10, 2, 100, 101), substitution(2, 20, 1, 101, 100)};
    // gameStarters maps a game id to its starters' player ids: both players start game 10, and
    // only 101 starts game 20.
    s.gameStarters.insert(10, {100, 101});
    s.gameStarters.insert(20, {101});
    s.gameOpponentStatsEnabled.insert(10, true);
    s.gameOpponentStatsEnabled.insert(20, false);
    s.gameOpponentStartersDefined.insert(20, true);
    s.opponentPlayers = {OpponentPlayer{1, 10, 4, QStringLiteral("Rival")},
                         OpponentPlayer{2, 20, 5, std::nullopt}};
    s.opponentEvents = {opponentEvent(1, 10, 1, EventType::ftMade),
                        opponentEvent(2, 20, 2, EventType::fg2Made)};
    s.selectedTeamId = 1;
    s.selectedGameId = 20;
    s.selectedPlayerId = 101;
    s.currentPeriod = 2;
    s.ourScore = 3;
    s.opponentScore = 2;
    s.localeCode = QStringLiteral("pt");
    s.enabledPlayerStats = {QStringLiteral("pts"), QStringLiteral("ast")};
    s.enabledQuarterStats = {QStringLiteral("fg3")};
    // Each PeriodMap pairs a period with a number, here 10 for period 1 and 12 for period 2 of
    // game 20.
    s.opponentManualQuarterScores.insert(20, PeriodMap{{1, 10}, {2, 12}});
    s.gameCurrentPeriod.insert(10, 4);
    s.gameCurrentPeriod.insert(20, 2);
    s.teamLogos.insert(1, QStringLiteral("/fotos/tigres.png"));
    s.playerAvatars.insert(100, QStringLiteral("/fotos/zé.png"));
    // Team 2 and player 101 get no logo or avatar above and are listed as removed, while team 1
    // and player 100 keep theirs.
    s.removedTeamLogoIds = {2};
    s.removedPlayerAvatarIds = {101};
    // Listed in reverse id order, which shows whether a round trip keeps the order given.
    s.favoriteTeamIds = {2, 1};
    s.enabledReportTeamMetrics = {QStringLiteral("pts")};
    s.enabledReportPlayerMetrics = {QStringLiteral("tsPercent")};
    s.themePreset = QStringLiteral("darkBlue");
    s.scoutHapticsEnabled = false;
    // The queued saves differ in shape: a numeric game id with attempts written as a string, a
    // game id written as a string, and a game that is not an object; one queued push has no id.
    s.pendingSaves = {Json::parse(R"({"game":{"id":10,"teamId":1},"stats":[],"attempts":"2"})"),
                      Json::parse(R"({"game":{"id":"20"},"stats":[]})"),
                      Json::parse(R"({"game":"broken"})")};
    s.pendingGamePushes = {Json::parse(R"({"id":10,"opponent":"Leões"})"),
                           Json::parse(R"({"opponent":"sem id"})")};
    s.gameQuarterDurations.insert(10, PeriodMap{{1, 480}, {2, 600}});
    s.gameQuarterDurations.insert(20, PeriodMap{{1, 300}});
    s.scoutTimerSeconds = 125;
    // One stats line per game, each naming a different player.
    s.cachedStats = {statsLine(100, 10, 3), statsLine(101, 20, 1)};
    return s;
}

} // namespace tessaly::samples
