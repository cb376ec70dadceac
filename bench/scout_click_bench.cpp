// What one scouting click costs the UI thread on a large history, seen from the live
// scouting screen: the notifier's operation, the publish, and the screen's render of what
// changed (the view of its game derived from per-game data, the card and scoreboard
// numbers updated). The debounced file write runs on the notifier's worker.
#include "bench_support.h"
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "large_state.h"
#include "presentation/home/report_training.h"
#include "presentation/kit/app_animations.h"
#include "presentation/kit/app_style.h"
#include "presentation/reports/reports_screen.h"
#include "presentation/scout/scout_screen.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace tessaly;

namespace {

constexpr qint64 kLiveGameId = 42;
constexpr qint64 kTeamId = 1;

struct Scouting {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/scout-click-bench-XXXXXX")};
    std::unique_ptr<AppContext> context;
    std::unique_ptr<ScoutScreen> screen;
    QList<qint64> starters;

    Scouting() {
        context = bench::offlineContext(dir);
        AppStateNotifier &n = context->state();
        n.build();
        while (!n.isLoaded()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);

        AppState s = bench::largeState();
        s.games.append(bench::liveGame(kLiveGameId, kTeamId, QStringLiteral("Time 2")));
        s.selectedGameId = kLiveGameId;
        s.currentPeriod = 2;
        s.gameCurrentPeriod.insert(kLiveGameId, 2);
        for (const Player &p : s.players)
            if (p.teamId == kTeamId && starters.size() < 5) starters.append(p.id);
        s.gameStarters.insert(kLiveGameId, starters);
        s.gameOpponentStatsEnabled.insert(kLiveGameId, true);
        for (qint64 i = 1; i <= 8; ++i)
            s.opponentPlayers.append(OpponentPlayer{900000 + i, kLiveGameId, i, std::nullopt});
        n.publish(std::move(s));
        screen = std::make_unique<ScoutScreen>(*context, kLiveGameId);
        screen->resize(1280, 800);
        screen->show();
        QApplication::processEvents();
    }
};

void BM_ClickRecord(benchmark::State &st) {
    Scouting scouting;
    const int before = scouting.screen->renderCount();
    for (auto _ : st)
        scouting.context->state().addEvent(EventType::fg2Made, scouting.starters.first());
    st.counters["renders_per_click"] =
        double(scouting.screen->renderCount() - before) / double(st.iterations());
    st.counters["events"] = double(scouting.context->state().state().events.size());
}
BENCHMARK(BM_ClickRecord)->Unit(benchmark::kMicrosecond);

// The same click while a player report of the scouting team stays open under the scouting
// screen: it hears every change of the state too.
void BM_ClickRecordWithReportOpen(benchmark::State &st) {
    Scouting scouting;
    ReportsScreen report(*scouting.context, reportTrainingFactory(), kTeamId,
                         scouting.starters.first());
    QApplication::processEvents();
    for (auto _ : st)
        scouting.context->state().addEvent(EventType::fg2Made, scouting.starters.first());
    st.counters["events"] = double(scouting.context->state().state().events.size());
}
BENCHMARK(BM_ClickRecordWithReportOpen)->Unit(benchmark::kMicrosecond);

// A right click: one event of the player's type taken back.
void BM_RightClickRemove(benchmark::State &st) {
    Scouting scouting;
    AppStateNotifier &n = scouting.context->state();
    for (int i = 0; i < 2000; ++i) n.addEvent(EventType::ftMade, scouting.starters.at(1));
    qint64 count = 2000;
    for (auto _ : st) n.setEventCount(EventType::ftMade, --count, scouting.starters.at(1));
}
BENCHMARK(BM_RightClickRemove)->Unit(benchmark::kMicrosecond)->Iterations(1500);

// A click on an opponent player's counter.
void BM_OpponentClick(benchmark::State &st) {
    Scouting scouting;
    AppStateNotifier &n = scouting.context->state();
    qint64 count = 0;
    for (auto _ : st) n.setOpponentEventCount(EventType::fg3Made, ++count, 900001);
}
BENCHMARK(BM_OpponentClick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runBenchmarks<QApplication>(argc, argv, [] { setAppAnimationsEnabled(false); });
}
