// A sending pass of many waiting training sessions (3,000 unless given: a training file of about
// 1.4 MB) to a local tessaly-server, beside the same number of requests sent alone by the same
// client (which keeps its connection alive), with no training file, and the same requests from a
// plain client on a new connection each, in the same run. Prints the three times, the pass's
// ratio to the application's requests and theirs to the plain client's, how many times the pass
// wrote the training file, and the longest the interface thread went without turning its event
// loop during the pass, beside the most processor time it spent between two turns. First, the
// plain client asks GET /health 100 times on one kept-alive connection and 100 times on a new
// connection each: an answer that waits for the client's acknowledgement shows there.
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
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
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

// HTTP/1.1 over a plain socket to the local server: the cheapest honest peer, with nothing of the
// application's client in the way. Each request goes out in one write.
class PlainConnection {
public:
    explicit PlainConnection(quint16 port)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 ||
            ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            if (m_fd >= 0) ::close(m_fd);
            throw std::runtime_error("cannot connect to the server");
        }
    }
    ~PlainConnection() { ::close(m_fd); }
    PlainConnection(const PlainConnection &) = delete;
    PlainConnection &operator=(const PlainConnection &) = delete;

    // Sends the request and reads its whole answer (by its Content-Length); the status.
    int exchange(const std::string &request) {
        for (size_t sent = 0; sent < request.size();) {
            const ssize_t n = ::send(m_fd, request.data() + sent, request.size() - sent, 0);
            if (n <= 0) throw std::runtime_error("the server stopped taking the request");
            sent += size_t(n);
        }
        std::string answer;
        size_t headEnd = std::string::npos;
        while ((headEnd = answer.find("\r\n\r\n")) == std::string::npos) readMore(answer);
        std::string head = answer.substr(0, headEnd);
        std::transform(head.begin(), head.end(), head.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        size_t length = 0;
        if (const size_t at = head.find("\r\ncontent-length:"); at != std::string::npos)
            length = std::stoul(head.substr(at + 17));
        while (answer.size() < headEnd + 4 + length) readMore(answer);
        m_closing = head.find("\r\nconnection: close") != std::string::npos;
        return head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
    }

    // The server said it closes the connection after this answer (it does after a few).
    bool closing() const { return m_closing; }

private:
    void readMore(std::string &answer) {
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) throw std::runtime_error("the server closed before its answer ended");
        answer.append(buffer, size_t(n));
    }

    int m_fd;
    bool m_closing = false;
};

std::string plainRequest(const char *method, const char *path, const std::string &token,
                         const std::string &body, bool close) {
    std::string request = std::string(method) + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
    if (!body.empty())
        request +=
            "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n";
    if (close) request += "Connection: close\r\n";
    return request + "\r\n" + body;
}

// Milliseconds a GET /health costs the plain client, on a connection kept alive (a new one only
// when the server closes it) or on a new connection each time.
double healthMs(quint16 port, bool keptAlive, int times) {
    const std::string request = plainRequest("GET", "/health", {}, {}, !keptAlive);
    std::optional<PlainConnection> kept;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < times; ++i) {
        if (keptAlive && !kept) kept.emplace(port);
        const int status =
            keptAlive ? kept->exchange(request) : PlainConnection(port).exchange(request);
        if (status != 200) throw std::runtime_error("GET /health failed");
        if (keptAlive && kept->closing()) kept.reset();
    }
    return double(clock.nsecsElapsed()) / 1e6 / times;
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

    const auto port = quint16(QUrl(server.url()).port());
    const std::optional<QString> token = wait(context.auth().getToken());
    if (!token) {
        std::fprintf(stderr, "no token after signing up\n");
        return 1;
    }
    const double healthKept = healthMs(port, true, 100);
    const double healthFresh = healthMs(port, false, 100);
    std::printf(
        "GET /health, plain client: %.2f ms a request on one kept-alive connection, %.2f ms "
        "on a new connection each (ratio %.2f)\n",
        healthKept, healthFresh, healthKept / healthFresh);

    std::printf("%d waiting sessions, one measure each; %d rounds\n", sessions, rounds);
    std::vector<double> alone, plain, pass, gaps, busy, writeCounts;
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

        // The same requests from the plain client, each on a new connection.
        clock.restart();
        for (int i = 0; i < sessions; ++i) {
            const qint64 id = nextId++;
            Json measures = Json::array();
            for (const TrainingMeasure &m : measuresOf(id)) measures.push_back(m.toJson());
            const std::string body =
                Json{{"session", sessionOf(id).toJson()}, {"measures", std::move(measures)}}.dump();
            const int status = PlainConnection(port).exchange(
                plainRequest("POST", "/api/training/sessions", token->toStdString(), body, true));
            if (status < 200 || status > 299) {
                std::fprintf(stderr, "the plain client's request failed (%d)\n", status);
                return 1;
            }
        }
        plain.push_back(double(clock.elapsed()) / 1000.0);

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
        std::printf("round %d: requests alone %.2f s (plain client, new connection each: %.2f s; "
                    "ratio %.2f), sending pass %.2f s (ratio to the requests alone %.2f), %d "
                    "writes of the training file, longest interface gap %.1f ms (its own work at "
                    "most %.1f ms)\n",
                    round + 1, alone.back(), plain.back(), alone.back() / plain.back(), pass.back(),
                    pass.back() / alone.back(), writes, gaps.back(), busy.back());
        std::fflush(stdout);
    }
    std::printf("median: requests alone %.2f s, plain client on new connections %.2f s (ratio "
                "%.2f), sending pass %.2f s (ratio to the requests alone %.2f); writes %.0f; "
                "longest interface gap %.1f ms, its own work at most %.1f ms\n",
                median(alone), median(plain), median(alone) / median(plain), median(pass),
                median(pass) / median(alone), median(writeCounts), median(gaps), median(busy));
    return 0;
}
