// What one scouting click costs the UI thread on a large history: the next event id, the
// new state with the event appended, publishing it to a watcher that keeps its own copy,
// and the save request (the write itself runs on the worker after the debounce).
#include "bench_support.h"
#include "core/app_state/app_state_notifier.h"
#include "large_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace tessaly;

namespace {

class BenchNotifier : public AppStateNotifier {
public:
    using AppStateNotifier::AppStateNotifier;
    using AppStateNotifier::setState;
};

constexpr qint64 kLiveGameId = 42;
constexpr qint64 kScoutedPlayer = 1001;

// A loaded notifier holding the large history plus one game being scouted, watched by a
// screen that keeps the latest state.
struct Scouting {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/add-event-bench-XXXXXX")};
    std::unique_ptr<BenchNotifier> notifier;
    AppState watched;

    Scouting() {
        notifier =
            std::make_unique<BenchNotifier>(LocalStore(dir.path(), QStringLiteral("data.json")));
        notifier->build();
        while (!notifier->isLoaded())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        AppState s = bench::largeState();
        s.games.append(bench::liveGame(kLiveGameId, 1, QStringLiteral("Adversário")));
        s.selectedGameId = kLiveGameId;
        s.currentPeriod = 2;
        notifier->setState(std::move(s));
        QObject::connect(notifier.get(), &AppStateNotifier::stateChanged,
                         [this](const AppState &state) { watched = state; });
    }
};

void BM_AddEvent(benchmark::State &st) {
    Scouting scouting;
    for (auto _ : st) scouting.notifier->addEvent(EventType::fg2Made, kScoutedPlayer);
    st.counters["events"] = double(scouting.notifier->state().events.size());
}
BENCHMARK(BM_AddEvent)->Unit(benchmark::kMicrosecond);

// The count cells step a player's count up by one: a scan of the history for the present
// count, then the same append.
void BM_SetEventCountUp(benchmark::State &st) {
    Scouting scouting;
    qint64 count = 0;
    for (auto _ : st) scouting.notifier->setEventCount(EventType::ftMade, ++count, kScoutedPlayer);
    st.counters["events"] = double(scouting.notifier->state().events.size());
}
BENCHMARK(BM_SetEventCountUp)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return bench::runBenchmarks<QCoreApplication>(argc, argv); }
