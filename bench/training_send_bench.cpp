// A sending pass of many waiting training sessions (3,000 unless given: a training file of about
// 1.4 MB) to a local tessaly-server, beside the same number of requests sent alone by the same
// client, with no training file, in the same run. Prints both times and their ratio, how many
// times the pass wrote the training file, and the longest the interface thread went without
// turning its event loop during the pass, beside the most processor time it spent between two
// turns.
//
//   training_send_bench [sessions] [rounds]
#include "core/app_context.h"
#include "core/app_state/app_state_notifier.h"
#include "core/auth/auth_service.h"
#include "core/platform/memory_credential_store.h"
#include "core/platform/settings_preferences.h"
#include "core/training/training_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace tessaly;

namespace {

template <typename T>
T wait(QCoro::Task<T> task) {
    std::optional<T> result;
    std::exception_ptr error;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        loop.quit();
    };
    auto running = run();
    if (!result && !error) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

void wait(QCoro::Task<void> task) {
    wait([](QCoro::Task<void> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(task)));
}

// The local server over a database of its own, and what it prints.
class Server {
public:
    explicit Server(const QString &folder) {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(TESSALY_SERVER_BINARY),
                        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                         folder + QStringLiteral("/server.sqlite"),
                         QStringLiteral("--hash-iterations"), QStringLiteral("1000")});
        static const QRegularExpression ready(
            QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            m_process.waitForReadyRead(200);
            m_log += QString::fromUtf8(m_process.readAll());
            if (const auto m = ready.match(m_log); m.hasMatch()) {
                m_url = QStringLiteral("http://127.0.0.1:") + m.captured(1);
                return;
            }
        }
        throw std::runtime_error("tessaly-server did not start");
    }
    ~Server() {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString url() const { return m_url; }
    QString code(const QString &email) {
        m_process.waitForReadyRead(200);
        m_log += QString::fromUtf8(m_process.readAll());
        const QRegularExpression re(
            QRegularExpression::escape(QStringLiteral("verification code for ") + email) +
            QStringLiteral(": (\\S+)"));
        QString found;
        for (auto it = re.globalMatch(m_log); it.hasNext();) found = it.next().captured(1);
        return found;
    }

private:
    QProcess m_process;
    QString m_log;
    QString m_url;
};

// This thread's processor time, in nanoseconds.
qint64 threadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The longest time the event loop of this thread went without handling a timer's tick, and the
// most processor time the thread spent between two ticks: on a loaded machine a gap can be the
// scheduler's, while the thread's own time is what its work costs.
class GapWatch {
public:
    GapWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 cpu = threadCpuNs();
            m_longest = std::max(m_longest, m_clock.nsecsElapsed());
            m_busiest = std::max(m_busiest, cpu - m_cpu);
            m_cpu = cpu;
            m_clock.restart();
        });
    }
    void start() {
        m_longest = 0;
        m_busiest = 0;
        m_cpu = threadCpuNs();
        m_clock.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longestMs() const { return double(m_longest) / 1e6; }
    double busiestMs() const { return double(m_busiest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    qint64 m_busiest = 0;
    qint64 m_cpu = 0;
};

TrainingSession sessionOf(qint64 id) {
    return TrainingSession{id,
                           7,
                           QDate(2024, 3, 10).addDays(id % 200),
                           QStringLiteral("fisico"),
                           std::nullopt,
                           QStringLiteral("Treino da manhã")};
}

QList<TrainingMeasure> measuresOf(qint64 id) {
    return {TrainingMeasure{id * 10, id, id % 15, QStringLiteral("fis_peso"),
                            60.0 + double(id % 40), std::nullopt, QString(), std::nullopt}};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int sessions = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    Server server(dir.path());

    AppContext::Options options;
    options.serverUrl = server.url();
    options.dataFolder = dir.filePath(QStringLiteral("data"));
    options.credentials = std::make_unique<MemoryCredentialStore>();
    options.preferences =
        std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("settings.ini")));
    AppContext context(std::move(options));
    const QString email = QStringLiteral("envio@exemplo.com");
    if (!wait(context.auth().registerAccount(email, QStringLiteral("senha123"))).success ||
        !wait(context.auth().verifyEmail(email, server.code(email))).success) {
        std::fprintf(stderr, "could not sign up\n");
        return 1;
    }
    context.state().onLoggedIn(email);
    TrainingStore &store = context.training();

    int writes = 0;
    store.fileStore().setRenameFunction(
        [&writes](const QString &from, const QString &to, LocalStore::Placement placement) {
            ++writes;
            LocalStore::moveIntoPlace(from, to, placement);
        });

    std::printf("%d waiting sessions, one measure each; %d rounds\n", sessions, rounds);
    std::vector<double> alone, pass, gaps, busy, writeCounts;
    qint64 nextId = 1'000'000;
    for (int round = 0; round < rounds; ++round) {
        // The same requests from the same client, with no training file.
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < sessions; ++i) {
            const qint64 id = nextId++;
            wait(store.api().pushSession(sessionOf(id), measuresOf(id)));
        }
        alone.push_back(double(clock.elapsed()) / 1000.0);

        // The sessions of the round before expire first, so every round starts from a file of
        // the same size.
        const QDateTime now = QDateTime::currentDateTime().addDays(2 * round);
        store.setClock([now] { return now; });
        wait(store.podarExpiradas());
        Json entries = Json::array();
        for (int i = 0; i < sessions; ++i) {
            const qint64 id = nextId++;
            entries.push_back(store.newEntry(sessionOf(id), measuresOf(id), email));
        }
        wait(store.appendSaved(std::move(entries), Json::object()));
        writes = 0;
        GapWatch gap;
        gap.start();
        clock.restart();
        const TrainingDrainResult result = wait(store.drainPending(email));
        pass.push_back(double(clock.elapsed()) / 1000.0);
        gap.stop();
        gaps.push_back(gap.longestMs());
        busy.push_back(gap.busiestMs());
        writeCounts.push_back(writes);
        if (result.failure || result.stillPending != 0 || result.waiting != sessions) {
            std::fprintf(stderr, "the pass did not send everything (%d still waiting)\n",
                         result.stillPending);
            return 1;
        }
        std::printf("round %d: requests alone %.2f s, sending pass %.2f s (ratio %.2f), %d writes "
                    "of the training file, longest interface gap %.1f ms (its own work at most "
                    "%.1f ms)\n",
                    round + 1, alone.back(), pass.back(), pass.back() / alone.back(), writes,
                    gaps.back(), busy.back());
        std::fflush(stdout);
    }
    std::printf("median: requests alone %.2f s, sending pass %.2f s, ratio %.2f; writes %.0f; "
                "longest interface gap %.1f ms, its own work at most %.1f ms\n",
                median(alone), median(pass), median(pass) / median(alone), median(writeCounts),
                median(gaps), median(busy));
    return 0;
}
