// Cost of one re-render of the evolution report with 20,000 measures of a team: the available
// exercises, the most measured one and the series of the focus exercise, all on the UI thread.
#include "presentation/training/logic/training_report_logic.h"
#include "presentation/training/logic/training_series.h"

#include <benchmark/benchmark.h>

using namespace tessaly;

namespace {

struct History {
    QList<TrainingSession> sessions;
    QList<TrainingMeasure> measures;
    QList<Player> players;
};

const History &history() {
    static const History h = [] {
        History out;
        for (int p = 0; p < 25; ++p)
            out.players.append(Player{p, 7, QStringLiteral("atleta %1").arg(p), p, std::nullopt});
        qint64 id = 1;
        const QList<TrainingExercise> &catalogue = trainingCatalogue();
        for (int s = 0; s < 400; ++s) {
            const TrainingExercise &e = catalogue[s % catalogue.size()];
            out.sessions.append(TrainingSession{1000 + s, 7, QDate(2023, 1, 1).addDays(s), e.kind,
                                                std::nullopt, std::nullopt});
            for (int m = 0; m < 50; ++m)
                out.measures.append(
                    TrainingMeasure{id++, 1000 + s, m % 25, e.id, double(m % 10),
                                    e.isHits() ? std::optional<double>(10) : std::nullopt,
                                    e.hasCuts() ? e.cuts.first() : QString(), std::nullopt});
        }
        return out;
    }();
    return h;
}

void BM_ReportRerender(benchmark::State &st) {
    const History &h = history();
    namespace ts = trainingseries;
    for (auto _ : st) {
        const auto available = ts::availableExercises(7, h.sessions, h.measures);
        const auto focus = ts::mostMeasured(available, 7, h.sessions, h.measures, std::nullopt);
        const auto roster = ts::reportRoster(h.players, 7);
        const auto series =
            ts::buildSeries(roster, std::nullopt, ts::sessionDates(7, h.sessions, std::nullopt),
                            ts::sessionNotes(h.sessions), h.measures, focus,
                            focus.hasCuts() ? focus.cuts.first() : QString());
        benchmark::DoNotOptimize(series);
    }
    st.counters["measures"] = double(h.measures.size());
}
BENCHMARK(BM_ReportRerender)->Unit(benchmark::kMillisecond);

// The same re-render through the report's index while the lists are the same ones: the
// available exercises, most-measured, series and latest-by-exercise come from the memo, and
// only the figures drawn from the series (tiles, chart plot, table) are computed again.
void BM_ReportRerenderMemoised(benchmark::State &st) {
    const History &h = history();
    TrainingReportIndex index;
    const auto roster = trainingseries::reportRoster(h.players, 7);
    for (auto _ : st) {
        index.reset(7, h.sessions, h.measures);
        const auto &available = index.available();
        const auto focus = index.mostMeasured(available, std::nullopt);
        const QString cut = focus.hasCuts() ? focus.cuts.first() : QString();
        const auto series = index.series(roster, std::nullopt, std::nullopt, focus, cut, {});
        const auto &latest = index.latest(3, std::nullopt);
        const auto tiles = trainingreport::teamTiles(
            focus, series, trainingreport::volumeTile(7, h.sessions, std::nullopt));
        const auto plot = trainingreport::TrainingChartPlot::build(
            focus, series, trainingreport::dateAxis(series));
        const auto table = trainingreport::teamTable(focus, series, true);
        benchmark::DoNotOptimize(latest);
        benchmark::DoNotOptimize(tiles);
        benchmark::DoNotOptimize(plot);
        benchmark::DoNotOptimize(table);
    }
    st.counters["measures"] = double(h.measures.size());
}
BENCHMARK(BM_ReportRerenderMemoised)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
