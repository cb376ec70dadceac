// The data file of a large history (bench/large_state.h) written, read back into the
// application state and encoded again, each figure printed beside Python's json.loads /
// json.dumps(separators=(',',':'), ensure_ascii=False) on the same file in the same run
// (when python3 is on the PATH), and the peak memory of a fresh process that loads the file
// as the application does and encodes it once.
//
//   data_file_bench [pairs]           the whole comparison (11 pairs unless given)
//   data_file_bench --peak FILE       the child run that reports its peak memory
//   data_file_bench --write FILE      writes the large data file there and ends
#include "core/app_state/app_state_notifier.h"
#include "core/app_state/local_store.h"
#include "core/app_state/state_edits.h"
#include "core/app_state/sync_merge.h"
#include "core/server/server_data_state.h"
#include "large_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tessaly;

namespace {

// The peak resident memory of this process so far, in MiB, from the kernel's own count.
double peakMiB() {
    // Returns -1 when the status file cannot be opened, as off Linux, or when it has no VmHWM
    // line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // For a line "VmHWM:\t  204800 kB", mid(6) drops the label, trimmed() drops the whitespace,
    // and the first space-separated field "204800" is taken in kB, so 204800 / 1024 gives 200.0
    // MiB.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The load of the application's start: read the file, decode, migrate, prune.
AppState loadAsTheApplicationDoes(const LocalStore &store) {
    std::optional<AppState> loaded;
    // If the callback never runs, loaded stays empty and an empty AppState comes back.
    store.readBlocking([&loaded](const QByteArray &text) {
        // Counting what the reading drops or changes, as the application's load does.
        ReadRepairs repairs;
        AppState s = migrateToCurrentSchema(AppState::decode(text, &repairs));
        // The same decode, migrate and prune chain that main times by hand, so the two load
        // figures differ only by the file read.
        loaded = pruneIncompleteGamesKeepingMax(s, 1);
    });
    return loaded.value_or(AppState());
}

// Takes the vector by value, so the sort leaves the caller's figures alone. An even count gives
// the upper middle: {1,2,3,4} gives v[2] = 3. An empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

int peakChild(const QString &path) {
    const QFileInfo info(path);
    const LocalStore store(info.absolutePath(), info.fileName());
    // The peak before the load is the baseline of the process itself, printed first so the parent
    // can show the load's share beside the total.
    const double before = peakMiB();
    const AppState s = loadAsTheApplicationDoes(store);
    const QByteArray text = s.encode();
    // Prints three space-separated fields, the peak before, the peak after and the encoded size,
    // which main's parse expects.
    std::printf("%.1f %.1f %lld\n", before, peakMiB(), static_cast<long long>(text.size()));
    return 0;
}

// Times json.loads and json.dumps separately in milliseconds and prints three fields; ru_maxrss is
// in KiB on Linux, so dividing by 1024 gives MiB.
const char *kPython = R"(
import json, sys, time, resource
with open(sys.argv[1], encoding='utf-8') as f:
    text = f.read()
t0 = time.perf_counter()
data = json.loads(text)
t1 = time.perf_counter()
out = json.dumps(data, separators=(',', ':'), ensure_ascii=False)
t2 = time.perf_counter()
print('%.3f %.3f %.1f' % ((t1 - t0) * 1000, (t2 - t1) * 1000,
      resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0))
)";

struct PythonRun {
    double loadMs = 0;
    double dumpMs = 0;
    double peakMiB = 0;
};

// Returns nothing when the process runs past 120 s, exits with a nonzero code or prints other than
// three fields. That pair's Python figures are then skipped, so the Python vectors can be shorter
// than ours.
std::optional<PythonRun> runPython(const QString &python, const QString &path) {
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(kPython), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return std::nullopt;
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 3) return std::nullopt;
    return PythonRun{f[0].toDouble(), f[1].toDouble(), f[2].toDouble()};
}

// The answer of /api/data for the large history: its teams, players, finished games,
// statistics lines, starters and period durations.
QByteArray downloadAnswer(const AppState &s) {
    // The map keys become strings because JSON object keys are strings: a game's starters come out
    // as "<id>":[1001,…] and its durations as "<id>":{"1":600,…}.
    Json j = Json::object();
    const auto list = [](const auto &records) {
        Json a = Json::array();
        for (const auto &r : records) a.push_back(r.toJson());
        return a;
    };
    j["teams"] = list(s.teams);
    j["players"] = list(s.players);
    j["games"] = list(s.games);
    j["stats"] = list(s.cachedStats);
    j["substitutions"] = Json::array();
    Json starters = Json::object();
    for (const auto &[id, ids] : s.gameStarters) {
        Json a = Json::array();
        for (qint64 p : ids) a.push_back(p);
        starters[std::to_string(id)] = a;
    }
    j["gameStarters"] = starters;
    Json durations = Json::object();
    for (const auto &[id, periods] : s.gameQuarterDurations) {
        Json o = Json::object();
        for (const auto &[period, seconds] : periods) o[std::to_string(period)] = seconds;
        durations[std::to_string(id)] = o;
    }
    j["quarterDurations"] = durations;
    const std::string text = j.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

class PublishingNotifier : public AppStateNotifier {
public:
    using AppStateNotifier::AppStateNotifier;
};

// What a synchronisation of the large history costs on the worker (parse and read the
// answer, merge) and what is left on the UI thread: the copy of the state handed to the
// merge and the publication of its result.
void downloadFigures(const QString &folder, int pairs) {
    const AppState &local = bench::largeState();
    const QByteArray answer = downloadAnswer(local);
    // Every team and player id of the local state is put into the pushed sets handed to the merge.
    PushedRecords pushed;
    for (const Team &t : local.teams) pushed.teams.insert(t.id);
    for (const Player &p : local.players) pushed.players.insert(p.id);
    PublishingNotifier notifier(LocalStore(folder, QStringLiteral("sync.json")));
    // Publishing first means state() returns the large history inside the loop.
    notifier.publish(local);
    std::vector<double> readMs, mergeMs, uiMs;
    for (int i = 0; i < pairs; ++i) {
        QElapsedTimer t;
        t.start();
        const ServerDataState download =
            readServerData(Json::parse(answer.constData(), answer.constData() + answer.size()));
        readMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        // The copy of the state taken from the notifier is counted as UI-thread time, and the
        // publish of the merge result is added to it later; the merge itself is timed apart as
        // worker time.
        const AppState handed = notifier.state();
        double ui = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        AppState merged = mergeServerData(handed, download, pushed, false,
                                          [](const QString &p) { return QFileInfo::exists(p); });
        mergeMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        notifier.publish(std::move(merged));
        ui += double(t.nsecsElapsed()) / 1e6;
        uiMs.push_back(ui);
    }
    // The UI column shows three decimals because its figures are far smaller than the worker ones.
    std::printf("synchronisation download of the large history (%.1f MB answer), medians, ms:\n"
                "  %-44s %9.1f\n  %-44s %9.1f\n  %-44s %9.3f\n",
                double(answer.size()) / 1e6, "parse + read the answer (worker)", median(readMs),
                "merge with the local state (worker)", median(mergeMs),
                "UI thread: hand the state over + publish", median(uiMs));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Only an exact argument count of three selects a child mode; any other count falls through to
    // the full comparison.
    if (args.size() == 3 && args[1] == u"--peak") return peakChild(args[2]);
    if (args.size() == 3 && args[1] == u"--write") {
        const QFileInfo info(args[2]);
        LocalStore(info.absolutePath(), info.fileName())
            .writeBlocking(bench::largeState().encode());
        return 0;
    }
    // A non-numeric or zero argument gives toInt() 0, which is clamped to 1 pair; with no argument
    // the run takes 11 pairs.
    const int pairs = args.size() > 1 ? std::max(1, args[1].toInt()) : 11;

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/data-file-bench-XXXXXX"));
    const LocalStore store(dir.path(), QStringLiteral("data.json"));
    const AppState &large = bench::largeState();
    // The file is written once and its size is read back from disk, so the printed size is that of
    // the real file.
    store.writeBlocking(large.encode());
    const qint64 bytes = QFileInfo(store.filePath()).size();
    std::printf(
        "large data file: %lld teams, %lld players, %lld games, %lld events, %lld "
        "statistics lines, %.1f MB\n",
        static_cast<long long>(large.teams.size()), static_cast<long long>(large.players.size()),
        static_cast<long long>(large.games.size()), static_cast<long long>(large.events.size()),
        static_cast<long long>(large.cachedStats.size()), double(bytes) / 1e6);

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) std::printf("python3 not found: the Python figures are skipped\n");

    std::vector<double> decodeMs, loadMs, encodeMs, pyLoadMs, pyDumpMs, pyPeak;
    for (int i = 0; i < pairs; ++i) {
        // Each pair reads the file again before the timer starts, so the read stays out of the
        // decode figure.
        const QByteArray text = *store.readBlocking();
        QElapsedTimer t;
        t.start();
        {
            ReadRepairs repairs;
            const AppState s = pruneIncompleteGamesKeepingMax(
                migrateToCurrentSchema(AppState::decode(text, &repairs)), 1);
            decodeMs.push_back(double(t.nsecsElapsed()) / 1e6);
            // The file was just encoded from the large state, so any repair means the round trip
            // lost or changed something.
            if (repairs.any()) std::printf("WARNING: the reading repaired the file\n");
            t.restart();
            const QByteArray again = s.encode();
            encodeMs.push_back(double(t.nsecsElapsed()) / 1e6);
            // Compares the bytes exactly, so the encoder must reproduce the written file byte for
            // byte to pass.
            if (again != text) std::printf("WARNING: the encoded text differs from the file\n");
        }
        t.restart();
        // Includes the file read, unlike the figure above, yet both are set beside Python's
        // json.loads time, which excludes the read.
        const AppState loaded = loadAsTheApplicationDoes(store);
        loadMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!python.isEmpty()) {
            if (const auto py = runPython(python, store.filePath())) {
                pyLoadMs.push_back(py->loadMs);
                pyDumpMs.push_back(py->dumpMs);
                pyPeak.push_back(py->peakMiB);
            }
        }
    }

    std::printf("medians of %d pairs, ms:\n", pairs);
    // The ratio is ours over Python's median: 120 ms against 80 ms gives 1.50. With no Python
    // figures, only our own is printed.
    const auto line = [](const char *what, double ours, const std::vector<double> &py) {
        if (py.empty()) {
            std::printf("  %-44s %9.1f\n", what, ours);
            return;
        }
        std::printf("  %-44s %9.1f   python %9.1f   ratio %.2f\n", what, ours, median(py),
                    ours / median(py));
    };
    line("decode + migrate + prune (vs json.loads)", median(decodeMs), pyLoadMs);
    line("file read + decode + migrate + prune", median(loadMs), pyLoadMs);
    line("encode for a save (vs json.dumps)", median(encodeMs), pyDumpMs);

    // The synchronisation figures use a separate file, sync.json, in the same temporary folder.
    downloadFigures(dir.path(), pairs);

    QProcess child;
    // The child is this same program run with --peak, so its peak is not inflated by the memory
    // this process has already used.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak"), store.filePath()});
    // The child is given up to 120 s. A reply that is not exactly three fields prints nothing, and
    // only a timeout or a nonzero exit reports a failure.
    if (child.waitForFinished(120000) && child.exitCode() == 0) {
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (f.size() == 3)
            std::printf("peak memory of a fresh process that loads the file and encodes it: "
                        "%.1f MiB (%.1f MiB before the load)%s\n",
                        f[1].toDouble(), f[0].toDouble(),
                        pyPeak.empty() ? ""
                                       : qPrintable(QStringLiteral("; python load + dump: %1 MiB")
                                                        .arg(median(pyPeak), 0, 'f', 1)));
    } else {
        std::printf("the peak-memory run failed\n");
    }
    return 0;
}
