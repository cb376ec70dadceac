// Cost of keeping a large history on disk: what the UI thread pays to queue a save, and
// what the worker pays to encode and write it, and the start-up read and decode.
#include "bench_support.h"
#include "core/app_state/app_state_notifier.h"
#include "large_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tessaly;
using tessaly::bench::at;
using tessaly::bench::largeState;

namespace {

class BenchNotifier : public AppStateNotifier {
public:
    using AppStateNotifier::_enqueueWrite;
    using AppStateNotifier::AppStateNotifier;
};

QString benchFolder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/state-bench-XXXXXX"));
    return dir.path();
}

void BM_QueueSaveOnUiThread(benchmark::State &st) {
    BenchNotifier notifier(LocalStore(benchFolder(), QStringLiteral("queue.json")));
    const AppState &s = largeState();
    for (auto _ : st) {
        QFuture<SaveOutcome> written = notifier._enqueueWrite(s); // snapshot + hand-over only
        st.PauseTiming();
        // The write is settled by a continuation on the notifier's thread: run its events.
        while (!written.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_QueueSaveOnUiThread)->Iterations(20)->Unit(benchmark::kMicrosecond);

void BM_PublishCopy(benchmark::State &st) {
    // Publishing replaces the state: a copy plus one appended event, as a click does.
    BenchNotifier notifier(LocalStore(benchFolder(), QStringLiteral("publish.json")));
    AppState s = largeState();
    qint64 id = 150001;
    for (auto _ : st) {
        AppState next = s;
        next.events.append(GameEvent{id++, s.games.last().id, 1001, EventType::fg2Made, 4, at(0)});
        notifier.publish(std::move(next));
        benchmark::DoNotOptimize(notifier.state());
    }
}
BENCHMARK(BM_PublishCopy)->Unit(benchmark::kMicrosecond);

void BM_Encode(benchmark::State &st) {
    const AppState &s = largeState();
    qint64 bytes = 0;
    for (auto _ : st) {
        const QByteArray text = s.encode();
        bytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    st.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Encode)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_WriteFile(benchmark::State &st) {
    const LocalStore store(benchFolder(), QStringLiteral("write.json"));
    const QByteArray text = largeState().encode();
    for (auto _ : st) store.writeBlocking(text);
    st.counters["file_MB"] = double(QFileInfo(store.filePath()).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WriteFile)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ReadAndDecode(benchmark::State &st) {
    const LocalStore store(benchFolder(), QStringLiteral("read.json"));
    store.writeBlocking(largeState().encode());
    qsizetype events = 0;
    for (auto _ : st) {
        const AppState s = AppState::decode(*store.readBlocking());
        events = s.events.size();
    }
    st.counters["events"] = double(events);
}
BENCHMARK(BM_ReadAndDecode)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return bench::runBenchmarks<QCoreApplication>(argc, argv); }
