// A team's training history of 20,000 measures: decoding the server's answer and merging it
// with this machine's entries. Both run on workers; these figures are what the worker pays.
#include "core/training/training_api.h"
#include "core/training/training_store.h"

#include <benchmark/benchmark.h>

using namespace tessaly;

namespace {

// 400 sessions of 50 measures each give the 20,000 measures the counters report.
constexpr int kSessions = 400;
constexpr int kMeasuresPerSession = 50;

// Every session is followed by its 50 measures, and measure ids run on from 1, so session s holds
// the measures at positions s * 50 to s * 50 + 49.
QByteArray serverAnswer() {
    Json sessions = Json::array(), measures = Json::array();
    qint64 measureId = 1;
    for (int s = 0; s < kSessions; ++s) {
        // Ids run from 1000 to 1399, all for team 7, one day apart from 2024-01-01.
        const TrainingSession session{1000 + s,
                                      7,
                                      QDate(2024, 1, 1).addDays(s),
                                      QStringLiteral("fisico"),
                                      std::nullopt,
                                      QStringLiteral("Treino da manhã")};
        sessions.push_back(session.toJson());
        for (int m = 0; m < kMeasuresPerSession; ++m) {
            // Values cycle 0 to 9 against 10.0, with position m in the session.
            TrainingMeasure measure{measureId++,
                                    session.id,
                                    m,
                                    QStringLiteral("qdr_5_cantos_3pt"),
                                    double(m % 10),
                                    10.0,
                                    QStringLiteral("frente"),
                                    std::nullopt};
            measures.push_back(measure.toJson());
        }
    }
    return QByteArray::fromStdString(
        Json{{"sessions", sessions}, {"measures", measures}, {"truncated", false}}.dump());
}

void BM_DecodeFetchAnswer(benchmark::State &st) {
    const QByteArray body = serverAnswer();
    for (auto _ : st) benchmark::DoNotOptimize(TrainingApi::decodeFetch(body));
    st.counters["measures"] = kSessions * kMeasuresPerSession;
}
BENCHMARK(BM_DecodeFetchAnswer)->Unit(benchmark::kMillisecond);

void BM_MergeWithLocal(benchmark::State &st) {
    // The merge gets the same decoded answer every iteration, so only merge is timed.
    const TrainingFetchResult server = TrainingApi::decodeFetch(serverAnswer());
    TrainingLocal local;
    // The first 20 sessions, with their 1,000 measures, are kept locally and marked pending. Index
    // i * 50 + m, for example 2 * 50 + 0 = 100, picks the measure with id 101 of session 1002,
    // while decodeFetch keeps the written order.
    for (int i = 0; i < 20; ++i) {
        local.sessions.append(server.sessions[i]);
        local.pendingIds.insert(server.sessions[i].id);
        for (int m = 0; m < kMeasuresPerSession; ++m)
            local.measures.append(server.measures[i * kMeasuresPerSession + m]);
    }
    for (auto _ : st)
        benchmark::DoNotOptimize(TrainingStore::merge(local, 7, server, std::nullopt));
}
BENCHMARK(BM_MergeWithLocal)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
