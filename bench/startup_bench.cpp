// How long the application takes from the start of its process to the home screen showing
// the data of a large history (bench/large_state.h, a data file of about 26 MB), beside
// Python's json.loads of the same file in the same run (when python3 is on the PATH).
//
// Each run starts this program again as a fresh process that builds the application as
// main does (the window, the update gate, the account flow with a remembered session) over
// a data folder holding the file, and prints when each step was reached, in milliseconds
// from the moment its parent started it:
//
//   startup_bench [runs]               the whole comparison (7 runs unless given)
//   startup_bench --child START FOLDER one start of the application, timed from START
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "core/platform/memory_credential_store.h"
#include "core/platform/settings_preferences.h"
#include "large_state.h"
#include "presentation/app/tessaly_app.h"
#include "presentation/home/home_screen.h"
#include "presentation/kit/app_translations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

using namespace tessaly;

namespace {

// Monotonic nanoseconds, comparable between this process and its children.
qint64 monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

const QString kDataFile = QString::fromLatin1(AppStateNotifier::kDataFileName);

// The steps of one start, in the order they are printed.
const char *const kSteps[] = {"main",      "reading started", "window shown",
                              "data read", "home with data",  "first save on disk"};

int child(qint64 startNs, const QString &folder, int argc, char **argv) {
    std::map<QString, double> reached;
    const auto mark = [&](const char *step) {
        if (!reached.count(QString::fromLatin1(step)))
            reached[QString::fromLatin1(step)] = double(monotonicNs() - startNs) / 1e6;
    };
    mark("main");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installStandardTexts(app);

    AppContext::Options options;
    options.serverUrl = QStringLiteral("http://127.0.0.1:9");
    options.dataFolder = folder;
    auto credentials = std::make_unique<MemoryCredentialStore>();
    credentials->put(QString::fromLatin1(AuthService::kTokenKey), QStringLiteral("sessao"));
    options.credentials = std::move(credentials);
    options.preferences =
        std::make_unique<SettingsPreferences>(folder + QStringLiteral("/settings.ini"));
    options.preferences->setValue(QString::fromLatin1(AuthService::kRememberMeKey), true);
    AppContext context(std::move(options));
    AppStateNotifier &notifier = context.state();
    notifier.build();
    mark("reading started");
    QObject::connect(&notifier, &AppStateNotifier::loaded, [&] { mark("data read"); });
    QObject::connect(&notifier, &AppStateNotifier::saveStatusChanged, [&](bool onDisk) {
        if (onDisk && notifier.isLoaded()) mark("first save on disk");
    });

    TessalyApp root(context);
    root.window().resize(1280, 800);
    root.window().show();
    mark("window shown");

    // Looked at every millisecond: the home screen is up, shown, and the state it renders is
    // the one read from the file. A probe after every pass of the event loop would keep a
    // core busy and slow the reading it waits for.
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto *home = root.window().findChild<HomeScreen *>();
        if (!reached.count(QStringLiteral("home with data")) && home && home->isVisible() &&
            notifier.isLoaded() && !home->state().games.isEmpty())
            mark("home with data");
        if (reached.count(QStringLiteral("home with data")) &&
            reached.count(QStringLiteral("first save on disk")))
            QApplication::quit();
    });
    probe.start();
    // A start that never gets there prints what it reached.
    QTimer::singleShot(60000, &app, &QApplication::quit);
    QApplication::exec();
    for (const char *step : kSteps)
        std::printf("%s=%.1f\n", step, reached[QString::fromLatin1(step)]);
    return 0;
}

const char *kPython = R"(
import json, sys, time
with open(sys.argv[1], encoding='utf-8') as f:
    text = f.read()
t0 = time.perf_counter()
json.loads(text)
print('%.3f' % ((time.perf_counter() - t0) * 1000))
)";

// Writes the data file of the large history.
int writeData(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bench::largeState().encode()) < 0) {
        std::printf("cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return child(QByteArray(argv[2]).toLongLong(), QString::fromLocal8Bit(argv[3]), argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--write")
        return writeData(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/startup-bench-XXXXXX"));
    const QString dataPath = dir.filePath(kDataFile);
    {
        // Written by a process of its own: a parent holding the large history in memory would
        // make every start it times pay for copying its page tables.
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--write"), dataPath});
        if (!writer.waitForFinished(120000) || writer.exitCode() != 0) {
            std::printf("cannot write %s\n", qPrintable(dataPath));
            return 1;
        }
    }
    std::printf("data file %.1f MB; %d starts, medians, ms from the start of the process:\n",
                double(QFileInfo(dataPath).size()) / 1e6, runs);
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));

    std::map<QString, std::vector<double>> steps;
    std::vector<double> pythonMs;
    for (int i = 0; i < runs; ++i) {
        // Each start finds the file as the last one left it, as a real start would.
        QProcess p;
        const qint64 start = monotonicNs();
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::number(start), dir.path()});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::printf("start %d failed: %s\n", i, p.readAllStandardError().constData());
            return 1;
        }
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                steps[QString::fromUtf8(line.left(eq))].push_back(line.mid(eq + 1).toDouble());
        }
        if (!python.isEmpty()) {
            QProcess py;
            py.start(python, {QStringLiteral("-c"), QString::fromUtf8(kPython), dataPath});
            if (py.waitForFinished(120000) && py.exitCode() == 0)
                pythonMs.push_back(py.readAllStandardOutput().trimmed().toDouble());
        }
    }
    for (const char *step : kSteps)
        std::printf("  %-24s %8.1f\n", step, median(steps[QString::fromLatin1(step)]));
    if (pythonMs.empty())
        std::printf("python3 not found or failed: no Python figure\n");
    else
        std::printf("  %-24s %8.1f\n", "python json.loads", median(pythonMs));
    return 0;
}
