// Cost of the standings view's computations on a long history: 10 000 finished games over
// 40 competitions, 40 teams and 600 players, 30 000 statistics lines.
#include "presentation/standings/logic/standings_engine.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tessaly;

namespace {

struct History {
    QList<Team> teams;
    QList<Player> players;
    QList<Game> games;
    QList<PlayerGameStats> stats;
};

const History &history() {
    static const History h = [] {
        std::mt19937_64 rng(7);
        History h;
        for (qint64 t = 1; t <= 40; ++t)
            h.teams.append({t, QStringLiteral("Time %1").arg(t), std::nullopt});
        for (qint64 p = 1; p <= 600; ++p)
            h.players.append({1000 + p, (p - 1) / 15 + 1, QStringLiteral("Jogador %1").arg(p),
                              p % 15, std::nullopt});
        const qint64 base = 1700000000000;
        for (qint64 g = 1; g <= 10000; ++g) {
            Game game;
            game.id = g;
            game.teamId = qint64(rng() % 40) + 1;
            game.date = DateTime::fromMicrosSinceEpoch((base + g * 3600000) * 1000, false);
            game.opponent = QStringLiteral("Adversário %1").arg(rng() % 60);
            game.competition = QStringLiteral("Liga %1").arg(g % 40);
            game.status = QStringLiteral("finished");
            game.ourScore = qint64(rng() % 40) + 50;
            game.opponentScore = qint64(rng() % 40) + 50;
            h.games.append(game);
            for (int i = 0; i < 3; ++i) {
                PlayerGameStats line;
                line.gameId = g;
                line.playerId = 1000 + (game.teamId - 1) * 15 + 1 + qint64(rng() % 15);
                line.fg2Made = qint64(rng() % 8);
                line.ast = qint64(rng() % 5);
                line.dreb = qint64(rng() % 6);
                h.stats.append(line);
            }
        }
        return h;
    }();
    return h;
}

void BM_OneCompetitionTable(benchmark::State &st) {
    const History &h = history();
    StandingsCache cache;
    cache.competitions(h.games); // the view lists competitions first
    int key = 0;
    for (auto _ : st) {
        // A new period each time, so the table itself is computed, not handed back.
        const DateTime from = DateTime::fromMicrosSinceEpoch(qint64(key++ % 2) * 1000, false);
        benchmark::DoNotOptimize(cache.standings(h.games, h.players, h.stats, h.teams,
                                                 QStringLiteral("liga 7"), from, std::nullopt));
    }
}
BENCHMARK(BM_OneCompetitionTable)->Unit(benchmark::kMillisecond);

void BM_OneCompetitionTableUncached(benchmark::State &st) {
    const History &h = history();
    for (auto _ : st)
        benchmark::DoNotOptimize(
            buildStandings(h.games, h.players, h.stats, h.teams, QStringLiteral("liga 7"), {}, {}));
}
BENCHMARK(BM_OneCompetitionTableUncached)->Unit(benchmark::kMillisecond);

void BM_CompetitionList(benchmark::State &st) {
    const History &h = history();
    for (auto _ : st) benchmark::DoNotOptimize(listCompetitions(h.games));
}
BENCHMARK(BM_CompetitionList)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
