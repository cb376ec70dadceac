#pragma once

// What the benchmark programs share: their main and the context they measure a screen in.
#include "core/app_context.h"
#include "core/platform/memory_credential_store.h"
#include "core/platform/settings_preferences.h"

#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace tessaly::bench {

// A context over `dir` with no reachable server, an in-memory credential store and a
// settings file of its own.
inline std::unique_ptr<AppContext> offlineContext(const QTemporaryDir &dir) {
    AppContext::Options options;
    options.serverUrl = QStringLiteral("http://127.0.0.1:9");
    options.dataFolder = dir.filePath(QStringLiteral("data"));
    options.credentials = std::make_unique<MemoryCredentialStore>();
    options.preferences =
        std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("settings.ini")));
    return std::make_unique<AppContext>(std::move(options));
}

// Runs the benchmarks the command line names inside an application of type App;
// `prepare` runs once the application exists.
template <typename App, typename Prepare>
int runBenchmarks(int argc, char **argv, Prepare prepare) {
    App app(argc, argv);
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

template <typename App>
int runBenchmarks(int argc, char **argv) {
    return runBenchmarks<App>(argc, argv, [] {});
}

} // namespace tessaly::bench
