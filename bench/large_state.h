/*
 * Builds the shared large history once, on the first call to largeState, and hands every caller
 * the same constant copy; the generator seeded with 42 fixes the random players, event types,
 * periods and statistics, so every run of every benchmark sees identical data. The helper at turns
 * milliseconds into a DateTime, and liveGame supplies an in-progress game to append to a copy of
 * the history.
 */
#pragma once

// The large history the benchmarks measure against: 40 teams, 600 players, 400 finished
// games, 150 000 events and 5 000 statistics lines.
#include "core/app_state/app_state.h"

#include <random>

namespace tessaly::bench {

// The value is read as microseconds, with 123 added to the scaled milliseconds: at(1000) gives
// 1000123.
inline DateTime at(qint64 millis) {
    return DateTime::fromMicrosSinceEpoch(millis * 1000 + 123, false);
}

// A game being scouted, dated after every game of the large history.
inline Game liveGame(qint64 id, qint64 teamId, const QString &opponent) {
    Game game;
    game.id = id;
    game.teamId = teamId;
    game.date = at(1800000000000);
    game.opponent = opponent;
    game.status = QStringLiteral("in_progress");
    return game;
}

inline const AppState &largeState() {
    // A function-local static is initialised once, on first use, so the cost of building the
    // history falls outside any timed loop that calls largeState again.
    static const AppState state = [] {
        std::mt19937_64 rng(42);
        AppState s;
        s.loggedIn = true;
        s.accountEmail = QStringLiteral("treinador@example.com");
        for (qint64 t = 1; t <= 40; ++t) {
            s.teams.append(Team{t, QStringLiteral("Time %1").arg(t), std::nullopt});
            s.teamLogos.insert(t, QStringLiteral("/home/treinador/logos/time_%1.png").arg(t));
        }
        for (qint64 p = 1; p <= 600; ++p)
            s.players.append(Player{1000 + p, (p - 1) / 15 + 1, QStringLiteral("Jogador %1").arg(p),
                                    p % 15, QStringLiteral("Ala")});
        const qint64 base = 1700000000000;
        for (qint64 g = 1; g <= 400; ++g) {
            Game game;
            // The game ids sit far above the small ids the benchmarks give their live game, such
            // as 42, so they cannot collide.
            game.id = base * 1000 + g;
            // Ten games per team in order: g = 1..10 go to team 1 and g = 400 goes to team 40.
            game.teamId = (g - 1) / 10 + 1;
            game.date = at(base + g * 86400000);
            game.opponent = QStringLiteral("Adversário %1").arg(g % 37);
            game.competition = QStringLiteral("Liga Estadual");
            game.status = QStringLiteral("finished");
            game.ourScore = 70;
            game.opponentScore = 65;
            s.games.append(game);
            const qint64 firstPlayer = 1000 + (game.teamId - 1) * 15 + 1;
            s.gameStarters.insert(game.id, {firstPlayer, firstPlayer + 1, firstPlayer + 2,
                                            firstPlayer + 3, firstPlayer + 4});
            s.gameQuarterDurations.insert(game.id,
                                          PeriodMap{{1, 600}, {2, 600}, {3, 600}, {4, 600}});
            s.gameCurrentPeriod.insert(game.id, 4);
        }
        for (qint64 e = 1; e <= 150000; ++e) {
            // There are 375 events per game, since 150 000 / 375 = 400: e = 375 is still game
            // index 0, and e = 376 starts index 1.
            const Game &game = s.games.at((e - 1) / 375);
            // The player is one of the first twelve of the game's team, picked by rng() % 12.
            const qint64 player = 1000 + (game.teamId - 1) * 15 + 1 + qint64(rng() % 12);
            s.events.append(GameEvent{e, game.id, player, allEventTypes()[rng() % kEventTypeCount],
                                      qint64(rng() % 4) + 1, at(base + e * 1000)});
        }
        for (qint64 l = 0; l < 5000; ++l) {
            PlayerGameStats line;
            // Twelve lines per game, wrapping at 400 games: l = 4800 gives 400 % 400 = 0, so the
            // lines from 4800 to 4999 give games 0 to 16 a second set.
            const Game &game = s.games.at(l / 12 % 400);
            line.gameId = game.id;
            // The offset l % 12 walks through the same twelve players of the team as the events
            // do.
            line.playerId = 1000 + (game.teamId - 1) * 15 + 1 + l % 12;
            line.nicknameSnapshot = QStringLiteral("Jogador %1").arg(line.playerId);
            line.fg2Made = qint64(rng() % 8);
            line.fg3Made = qint64(rng() % 4);
            line.ftMade = qint64(rng() % 6);
            line.ast = qint64(rng() % 5);
            s.cachedStats.append(line);
        }
        return s;
    }();
    return state;
}

} // namespace tessaly::bench
