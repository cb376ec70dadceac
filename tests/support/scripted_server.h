#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace tessaly::test {

// A small HTTP server on 127.0.0.1 whose answers each test scripts: plain answers, 5xx,
// answers that hang or trickle past a time limit, connections closed half-way, bodies that
// are not JSON. It runs on its own threads, so the test's event loop stays free for the client.
class ScriptedServer {
public:
    struct Recorded {
        std::string method;
        std::string path;
        std::string query;                               // raw, without "?"
        std::multimap<std::string, std::string> headers; // names in lower case
        std::string body;

        std::string header(const std::string &lowerName) const;
        bool hasHeader(const std::string &lowerName) const;
    };
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer &) = delete;
    ScriptedServer &operator=(const ScriptedServer &) = delete;

    QString baseUrl() const;
    int port() const { return m_port; }

    // Answers requests for method and path (query ignored). With several handlers the n-th
    // request gets the n-th handler and the last one repeats.
    void on(const std::string &method, const std::string &path, Handler handler);
    void on(const std::string &method, const std::string &path, std::vector<Handler> handlers);

    // Canned answers.
    static Handler json(int status, const std::string &body);
    static Handler raw(int status, const std::string &body, const std::string &contentType);
    // Never answers (until the server stops).
    Handler hang();
    // Sends body a few bytes at a time, pausing between pieces.
    Handler trickle(const std::string &body, std::chrono::milliseconds pause, size_t pieceSize = 2);
    // Announces a body, sends part of it and closes the connection.
    static Handler closeMidAnswer();
    // The same, with the close `pause` after the part, as on a slow network: the part has
    // reached the client by the time the connection ends.
    Handler closeAfterAPart(std::chrono::milliseconds pause);

    std::vector<Recorded> requests() const;
    int count(const std::string &method, const std::string &path) const;
    // The last request to that path; empty when none.
    Recorded last(const std::string &method, const std::string &path) const;

private:
    void dispatch(const httplib::Request &req, httplib::Response &res);
    // Sleeps up to d; returns false when the server is stopping.
    bool pause(std::chrono::milliseconds d);

    struct Route {
        std::vector<Handler> handlers;
        size_t served = 0;
    };

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stop = false;
    std::map<std::string, Route> m_routes;
    std::vector<Recorded> m_requests;
};

} // namespace tessaly::test
