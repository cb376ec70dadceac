// Cost of keeping a large history on disk: what the UI thread pays to queue a save, and
// what the worker pays to encode and write it, and the start-up read and decode.
#include "core/app_state/app_state_notifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

using namespace tessaly;

namespace {

class BenchNotifier : public AppStateNotifier {
public:
    using AppStateNotifier::AppStateNotifier;
    using AppStateNotifier::_enqueueWrite;
};

DateTime at(qint64 millis) { return DateTime::fromMicrosSinceEpoch(millis * 1000 + 123, false); }

// 40 teams, 600 players, 400 finished games, 150 000 events, 5 000 statistics lines.
const AppState &largeState() {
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
            game.id = base * 1000 + g;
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
            s.gameQuarterDurations.insert(game.id, PeriodMap{{1, 600}, {2, 600}, {3, 600}, {4, 600}});
            s.gameCurrentPeriod.insert(game.id, 4);
        }
        for (qint64 e = 1; e <= 150000; ++e) {
            const Game &game = s.games.at((e - 1) / 375);
            const qint64 player = 1000 + (game.teamId - 1) * 15 + 1 + qint64(rng() % 12);
            s.events.append(GameEvent{e, game.id, player, allEventTypes()[rng() % kEventTypeCount],
                                      qint64(rng() % 4) + 1, at(base + e * 1000)});
        }
        for (qint64 l = 0; l < 5000; ++l) {
            PlayerGameStats line;
            const Game &game = s.games.at(l / 12 % 400);
            line.gameId = game.id;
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

QString benchFolder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/state-bench-XXXXXX"));
    return dir.path();
}

void BM_QueueSaveOnUiThread(benchmark::State &st) {
    BenchNotifier notifier(LocalStore(benchFolder(), QStringLiteral("queue.json")));
    const AppState &s = largeState();
    for (auto _ : st) {
        QFuture<bool> written = notifier._enqueueWrite(s); // snapshot + hand-over only
        st.PauseTiming();
        written.waitForFinished();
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

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
