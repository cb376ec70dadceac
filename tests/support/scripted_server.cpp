/*
 * Runs an httplib server on a free loopback port in its own thread and sends every GET, POST, PUT
 * and DELETE to one dispatcher. The dispatcher records each request and picks the route's scripted
 * handler under one mutex. Handlers come from on() and from factories that build canned, hanging,
 * trickling or cut-off answers. The slow ones sleep through pause(), a condition-variable wait, so
 * the destructor's stop flag wakes them all at once instead of letting them sleep out their
 * delays. Tests read back what arrived through requests(), count() and last().
 */
#include "support/scripted_server.h"

#include <httplib.h>

#include <stdexcept>

namespace tessaly::test {

namespace {
// Goes through unsigned char so bytes above 127 never reach std::tolower as negative values;
// recorded header names are stored this way, which is why lookups must pass lower-case names.
std::string lower(std::string s) {
    for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

// Gives one value stored under the name, or an empty string when there is none; with repeated
// headers, hasHeader is the way to tell absence from an empty value.
std::string ScriptedServer::Recorded::header(const std::string &lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

bool ScriptedServer::Recorded::hasHeader(const std::string &lowerName) const {
    return headers.count(lowerName) > 0;
}

ScriptedServer::ScriptedServer() : m_server(std::make_unique<httplib::Server>()) {
    const auto handler = [this](const httplib::Request &req, httplib::Response &res) {
        dispatch(req, res);
    };
    // The pattern matches every path, so routing by method and path happens in dispatch, and an
    // unscripted route gets its 404 and is still recorded.
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
    // Hanging answers hold their worker until the server stops; leave room for many.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(64); };
    // The library gives up reading a request or writing an answer after a few seconds; on a busy
    // machine that can come before the application's own limit, which is what a test judges.
    // Longer than any limit the application gives one exchange.
    constexpr std::chrono::minutes kPatience{2};
    m_server->set_read_timeout(kPatience);
    m_server->set_write_timeout(kPatience);
    // A result of zero or less means no port could be bound; otherwise the system chose a free
    // port, which baseUrl and port() report.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("scripted server could not bind");
    // Connections made before the accept loop runs wait in the listen backlog.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() is a no-op until the accept loop has started, so a test that ends before then
    // would leave the destructor joining a server that never stops.
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: setting the flag and notifying wakes every handler sleeping in pause() so its
// worker can return, then stop() ends the accept loop, and join waits for listen_after_bind to
// come back.
ScriptedServer::~ScriptedServer() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopping.notify_all();
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

QString ScriptedServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void ScriptedServer::on(const std::string &method, const std::string &path, Handler handler) {
    on(method, path, std::vector<Handler>{std::move(handler)});
}

void ScriptedServer::on(const std::string &method, const std::string &path,
                        std::vector<Handler> handlers) {
    std::lock_guard lock(m_mutex);
    // The key is method and path joined by a space; scripting the same pair again replaces its
    // handlers and resets served to zero, so the sequence starts over.
    m_routes[method + " " + path] = Route{std::move(handlers), 0};
}

// Records and chooses under the lock but runs the handler after releasing it, since handlers that
// call pause() lock the same non-recursive mutex and would deadlock, and a slow handler would hold
// up every other request.
void ScriptedServer::dispatch(const httplib::Request &req, httplib::Response &res) {
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        Recorded r;
        r.method = req.method;
        r.path = req.path;
        // The target holds the path and any query; everything after the first '?' is kept raw, and
        // a target without one leaves query empty.
        const auto q = req.target.find('?');
        if (q != std::string::npos) r.query = req.target.substr(q + 1);
        for (const auto &[name, value] : req.headers) r.headers.emplace(lower(name), value);
        r.body = req.body;
        m_requests.push_back(std::move(r));
        const auto it = m_routes.find(req.method + " " + req.path);
        if (it != m_routes.end() && !it->second.handlers.empty()) {
            Route &route = it->second;
            // served counts every request to the route and min clamps the index to the last
            // handler: with handlers {a, b}, requests one, two and three get a, b and b.
            handler = route.handlers[std::min(route.served, route.handlers.size() - 1)];
            ++route.served;
        }
    }
    // An empty std::function means no route matched or its list was empty.
    if (!handler) {
        res.status = 404;
        res.set_content(R"({"error":"rota desconhecida"})", "application/json");
        return;
    }
    handler(req, res);
}

bool ScriptedServer::pause(std::chrono::milliseconds d) {
    std::unique_lock lock(m_mutex);
    // The predicate makes wait_for return true as soon as m_stop is set, so this yields false on
    // stop and true after the full delay; a flag already set returns at once.
    return !m_stopping.wait_for(lock, d, [this] { return m_stop; });
}

ScriptedServer::Handler ScriptedServer::json(int status, const std::string &body) {
    return raw(status, body, "application/json");
}

ScriptedServer::Handler ScriptedServer::raw(int status, const std::string &body,
                                            const std::string &contentType) {
    return [status, body, contentType](const httplib::Request &, httplib::Response &res) {
        res.status = status;
        res.set_content(body, contentType.c_str());
    };
}

// Sleeps as long as the read and write timeouts set in the constructor, and still writes a small
// JSON answer when the destructor cuts the sleep short.
ScriptedServer::Handler ScriptedServer::hang() {
    return [this](const httplib::Request &, httplib::Response &res) {
        pause(std::chrono::minutes(2));
        res.status = 200;
        res.set_content("{}", "application/json");
    };
}

// The chunked provider is called again with offset equal to the bytes written so far; a 5-byte
// body with pieceSize 2 goes out as 2, 2 and 1 bytes, each after a pause, and the call at offset 5
// ends the stream.
ScriptedServer::Handler ScriptedServer::trickle(const std::string &body,
                                                std::chrono::milliseconds pauseEach,
                                                size_t pieceSize) {
    return [this, body, pauseEach, pieceSize](const httplib::Request &, httplib::Response &res) {
        res.status = 200;
        res.set_chunked_content_provider(
            "application/json",
            [this, body, pauseEach, pieceSize](size_t offset, httplib::DataSink &sink) {
                if (offset >= body.size()) {
                    sink.done();
                    return true;
                }
                // Returning false when the server stops aborts the stream instead of sending the
                // rest.
                if (!pause(pauseEach)) return false;
                const size_t n = std::min(pieceSize, body.size() - offset);
                return sink.write(body.data() + offset, n);
            });
    };
}

// The provider announces 200 bytes but writes only 9 and returns false, so the client gets a
// Content-Length it never receives.
ScriptedServer::Handler ScriptedServer::closeMidAnswer() {
    return [](const httplib::Request &, httplib::Response &res) {
        res.status = 200;
        res.set_content_provider(200, "application/json",
                                 [](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset == 0) sink.write("{\"ok\": tr", 9);
                                     return false; // drops the connection with the body unfinished
                                 });
    };
}

// The parameter named pause hides the member function, hence this->pause below; the sleep between
// the partial write and the false return ends early when the server stops.
ScriptedServer::Handler ScriptedServer::closeAfterAPart(std::chrono::milliseconds pause) {
    return [this, pause](const httplib::Request &, httplib::Response &res) {
        res.status = 200;
        res.set_content_provider(200, "application/json",
                                 [this, pause](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset == 0) sink.write("{\"ok\": tr", 9);
                                     this->pause(pause);
                                     return false;
                                 });
    };
}

// A copy taken under the lock, so a test can read it while worker threads keep appending.
std::vector<ScriptedServer::Recorded> ScriptedServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int ScriptedServer::count(const std::string &method, const std::string &path) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto &r : m_requests)
        if (r.method == method && r.path == path) ++n;
    return n;
}

// Scans from the newest; when nothing matches, a default Recorded with empty fields comes back,
// which count() can tell apart from an empty request.
ScriptedServer::Recorded ScriptedServer::last(const std::string &method,
                                              const std::string &path) const {
    std::lock_guard lock(m_mutex);
    for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it)
        if (it->method == method && it->path == path) return *it;
    return {};
}

} // namespace tessaly::test
