// Cost of the team report's derivations, which run again on every state change: one team
// with 400 finished games and 5 000 statistics lines, every statistic chosen.
#include "large_state.h"
#include "presentation/reports/logic/team_ranking.h"
#include "presentation/reports/logic/team_report_model.h"

#include <benchmark/benchmark.h>

using namespace tessaly;

namespace {

// All 400 games are moved to team 1 and every line's player folds onto 1001..1015, such as 1016 to
// 1001. The result is built once and shared by the benchmarks below.
const ServerDataState &oneTeamHistory() {
    static const ServerDataState data = [] {
        const AppState &s = bench::largeState();
        ServerDataState d;
        d.teams = s.teams;
        d.players = s.players;
        for (Game g : s.games) {
            g.teamId = 1;
            d.games.append(g);
        }
        for (PlayerGameStats line : s.cachedStats) {
            line.playerId = 1001 + (line.playerId - 1001) % 15;
            d.stats.append(line);
        }
        return d;
    }();
    return data;
}

QList<StatKey> everyStatistic() {
    return QList<StatKey>(allStatKeys().begin(), allStatKeys().end());
}

void BM_TeamReportWhole(benchmark::State &st) {
    const ServerDataState &data = oneTeamHistory();
    const QList<StatKey> metrics = everyStatistic();
    for (auto _ : st) {
        // An empty filter covers every game. The squad place of player 1001 is then taken for each
        // statistic, counting a default TeamRanking's rank when none exists.
        const TeamReportModel m = computeTeamReport(data, 1, {}, metrics);
        // The player report's squad places, one per card.
        int places = 0;
        for (StatKey key : metrics)
            places += teamRankingFor(m.lines, key, 1001).value_or(TeamRanking{}).rank;
        benchmark::DoNotOptimize(places);
        benchmark::DoNotOptimize(m.summary);
    }
    // The game count comes from one more call after the timed loop, outside the timing.
    st.counters["games"] = double(computeTeamReport(data, 1, {}, metrics).games.size());
}
BENCHMARK(BM_TeamReportWhole)->Unit(benchmark::kMillisecond);

void BM_TeamReportFiltered(benchmark::State &st) {
    const ServerDataState &data = oneTeamHistory();
    const QList<StatKey> metrics = everyStatistic();
    const ReportsFilterState filter{.competition = QStringLiteral("liga estadual"),
                                    .lastGames = 20};
    for (auto _ : st) benchmark::DoNotOptimize(computeTeamReport(data, 1, filter, metrics));
}
BENCHMARK(BM_TeamReportFiltered)->Unit(benchmark::kMillisecond);

void BM_TeamReportUnchangedInputs(benchmark::State &st) {
    // A state change that leaves the report's lists alone: the packed record shares them.
    const ServerDataState &data = oneTeamHistory();
    const QList<StatKey> metrics = everyStatistic();
    TeamReportCache cache;
    // Priming the cache before the loop means each timed get sees inputs equal to the previous
    // call's; copying data stays inside the timed region.
    cache.get(data, 1, {}, metrics);
    for (auto _ : st) {
        ServerDataState repacked = data;
        benchmark::DoNotOptimize(cache.get(repacked, 1, {}, metrics).summary);
    }
}
BENCHMARK(BM_TeamReportUnchangedInputs)->Unit(benchmark::kMicrosecond);

} // namespace

// No Qt application object is created here, unlike the programs that go through runBenchmarks.
BENCHMARK_MAIN();
