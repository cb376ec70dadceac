// What a re-render of the training evolution report costs the UI thread with 20,000 measures
// of a team: the section hands the report the same lists again (a redraw after the team or
// players changed, a reload that failed); the report draws its filters, summary, chart and
// table from its memoised series, and the layout runs.
#include "bench_support.h"
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_window.h"
#include "presentation/kit/multi_metric_chart.h"
#include "presentation/training/training_report.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>

using namespace tessaly;

namespace {

TrainingReportInputs history() {
    TrainingReportInputs in;
    in.team = Team{7, QStringLiteral("Leões"), std::nullopt};
    for (int p = 0; p < 25; ++p)
        in.players.append(Player{p, 7, QStringLiteral("atleta %1").arg(p), p, std::nullopt});
    qint64 id = 1;
    const QList<TrainingExercise> &catalogue = trainingCatalogue();
    for (int s = 0; s < 400; ++s) {
        const TrainingExercise &e = catalogue[s % catalogue.size()];
        in.sessions.append(TrainingSession{1000 + s, 7, QDate(2023, 1, 1).addDays(s), e.kind,
                                           std::nullopt, std::nullopt});
        for (int m = 0; m < 50; ++m)
            in.measures.append(
                TrainingMeasure{id++, 1000 + s, m % 25, e.id, double(m % 10 + s % 7),
                                e.isHits() ? std::optional<double>(10) : std::nullopt,
                                e.hasCuts() ? e.cuts.first() : QString(), std::nullopt});
    }
    in.onReload = []() -> QCoro::Task<void> { co_return; };
    return in;
}

struct Shown {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/training-report-bench-XXXXXX")};
    std::unique_ptr<AppContext> context;
    std::unique_ptr<AppWindow> window;
    TrainingReport *report = nullptr;
    TrainingReportInputs inputs = history();

    explicit Shown(std::optional<qint64> athlete) {
        context = bench::offlineContext(dir);
        if (athlete) inputs.player = inputs.players[int(*athlete)];
        window = std::make_unique<AppWindow>();
        window->resize(1280, 800);
        report = new TrainingReport(*context, inputs);
        window->setFirstPage(report);
        window->show();
        QApplication::processEvents();
    }
};

void rerender(benchmark::State &st, std::optional<qint64> athlete) {
    Shown shown(athlete);
    for (auto _ : st) {
        shown.report->setInputs(shown.inputs);
        QApplication::processEvents();
    }
    st.counters["measures"] = double(shown.inputs.measures.size());
    st.counters["table_measured"] = double(shown.report->measuresTable()->measureCount());
}

void BM_TeamRerenderUnchanged(benchmark::State &st) { rerender(st, std::nullopt); }
BENCHMARK(BM_TeamRerenderUnchanged)->Unit(benchmark::kMillisecond);

void BM_AthleteRerenderUnchanged(benchmark::State &st) { rerender(st, 3); }
BENCHMARK(BM_AthleteRerenderUnchanged)->Unit(benchmark::kMillisecond);

// A filter set to the value it already has: nothing the report shows changes, so no part is
// built again.
void redraw(benchmark::State &st, std::optional<qint64> athlete) {
    Shown shown(athlete);
    for (auto _ : st) {
        shown.report->setFocusPlayer(athlete);
        QApplication::processEvents();
    }
    st.counters["table_measured"] = double(shown.report->measuresTable()->measureCount());
}

void BM_TeamRedraw(benchmark::State &st) { redraw(st, std::nullopt); }
BENCHMARK(BM_TeamRedraw)->Unit(benchmark::kMillisecond);

void BM_AthleteRedraw(benchmark::State &st) { redraw(st, 3); }
BENCHMARK(BM_AthleteRedraw)->Unit(benchmark::kMillisecond);

// Filter changes as the coach makes them, each alternating between two values: the parts
// that read the filter are built again, laid out and painted; the others stay.
// The machine is shared: besides the wall time, the time the UI thread itself spent (the
// painter hands large fills to pool threads) is printed as ui_thread_ms.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void change(benchmark::State &st, std::optional<qint64> athlete,
            const std::function<void(TrainingReport &, bool)> &set) {
    Shown shown(athlete);
    bool flip = false;
    double uiMs = 0;
    for (auto _ : st) {
        const double before = threadCpuMs();
        set(*shown.report, flip = !flip);
        QApplication::processEvents();
        uiMs += threadCpuMs() - before;
    }
    st.counters["ui_thread_ms"] = benchmark::Counter(uiMs, benchmark::Counter::kAvgIterations);
}

// The team's report narrowed to one athlete and back to another.
void BM_TeamAthleteChange(benchmark::State &st) {
    change(st, std::nullopt, [](TrainingReport &r, bool flip) { r.setFocusPlayer(flip ? 3 : 4); });
}
BENCHMARK(BM_TeamAthleteChange)->Unit(benchmark::kMillisecond);

// A period set and cleared on the team's report.
void BM_TeamPeriodChange(benchmark::State &st) {
    change(st, std::nullopt, [](TrainingReport &r, bool flip) {
        r.setPeriod(flip ? std::optional<TrainingPeriod>(
                               TrainingPeriod{QDate(2023, 3, 1), QDate(2023, 12, 31)})
                         : std::nullopt);
    });
}
BENCHMARK(BM_TeamPeriodChange)->Unit(benchmark::kMillisecond);

// A period the report has not shown before at every change: nothing drawn can be reused, the
// lines are drawn on a worker.
void BM_TeamNewPeriodChange(benchmark::State &st) {
    int day = 0;
    change(st, std::nullopt, [&day](TrainingReport &r, bool) {
        ++day;
        r.setPeriod(TrainingPeriod{QDate(2023, 1, 1).addDays(day % 60),
                                   QDate(2023, 12, 31).addDays(day / 60)});
    });
}
BENCHMARK(BM_TeamNewPeriodChange)->Unit(benchmark::kMillisecond);

// A kind of exercise hidden and shown again on the team's report.
void BM_TeamKindToggle(benchmark::State &st) {
    change(st, std::nullopt, [](TrainingReport &r, bool) {
        const QString kind = r.availableExercises().last().kind;
        r.alternarKind(kind);
    });
}
BENCHMARK(BM_TeamKindToggle)->Unit(benchmark::kMillisecond);

// The period change's render alone: the parts built again, before layout and painting.
void BM_TeamPeriodRenderOnly(benchmark::State &st) {
    Shown shown(std::nullopt);
    bool flip = false;
    for (auto _ : st) {
        flip = !flip;
        shown.report->setPeriod(flip ? std::optional<TrainingPeriod>(
                                           TrainingPeriod{QDate(2023, 3, 1), QDate(2023, 12, 31)})
                                     : std::nullopt);
        st.PauseTiming();
        QApplication::processEvents();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_TeamPeriodRenderOnly)->Unit(benchmark::kMillisecond);

// One paint of the team's chart, as a repaint after a filter change draws it.
void BM_TeamChartPaint(benchmark::State &st) {
    Shown shown(std::nullopt);
    auto *canvas = shown.report->findChild<MultiMetricChartCanvas *>();
    QImage target(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        target.fill(Qt::transparent);
        canvas->render(&target);
    }
    st.counters["series"] = double(canvas->input().series.size());
    st.counters["dates"] = double(chartPositionCount(canvas->input().series));
}
BENCHMARK(BM_TeamChartPaint)->Unit(benchmark::kMillisecond);

// The widgets alone, without the layout and painting that follow.
void BM_TeamRebuildOnly(benchmark::State &st) {
    Shown shown(std::nullopt);
    for (auto _ : st) shown.report->setFocusPlayer(std::nullopt);
    QApplication::processEvents();
}
BENCHMARK(BM_TeamRebuildOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runBenchmarks<QApplication>(argc, argv, [] { setAppAnimationsEnabled(false); });
}
