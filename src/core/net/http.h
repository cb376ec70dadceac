#pragma once

#include "core/net/server_config.h"
#include "domain/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tessaly {

struct HttpResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Set by the retry loop: an earlier try of the same request got no answer (it failed on
    // the way or ran out of time), so the server may have carried that try out before this one.
    bool earlierTryUnanswered = false;

    // The header's value (names compared without regard to case), or empty.
    QByteArray header(const QByteArray &name) const;
    // The body as text in the charset the Content-Type names; without one, an
    // application/json answer is UTF-8 and any other answer Latin-1.
    QString text() const;
    // The body decoded as a JSON object, or none when it is not JSON or not an object.
    std::optional<Json> jsonObject() const;
};

// 200 to 299.
inline bool isSuccess(int status) { return status >= 200 && status <= 299; }

struct HttpRequest {
    QByteArray method = "GET";
    QString path;             // appended to the server base address; may carry a query
    std::optional<Json> body; // sent as UTF-8 JSON with Content-Type application/json
    // Content-Type application/json also on a request without a body, for a server that
    // expects the header on every request.
    bool jsonContentType = false;
    std::optional<QString> bearerToken;
    std::chrono::milliseconds timeLimit{15000};
    // The largest answer body read; a longer one fails the call (GeneralFailure) instead of
    // filling the memory. Account, write and check answers are a few hundred bytes.
    qint64 maxAnswerBytes = qint64(1) << 20;
    // Ask for the connection to be closed after this exchange instead of kept for reuse.
    bool oneOffConnection = false;
};

// Sends requests to the configured server through one shared QNetworkAccessManager.
// Every request runs under a timer covering the whole exchange: when it fires the request is
// aborted and the call fails with TimeoutException, however steadily the answer trickles in.
// An answer body over the request's maxAnswerBytes is dropped as it arrives and fails the call.
// An answer with any status is returned; a failed exchange raises ConnectionException, and so
// does an answer whose body is shorter than the length its head announced (a connection cut).
// The client follows its network manager: once the manager is gone a send raises
// CancelledException without sending. A request in flight when the manager goes is deleted
// with it and its send never resumes, so nothing that awaits it goes on after its owner.
class HttpClient {
public:
    HttpClient(ServerConfig config, QNetworkAccessManager *network);

    // Touches nothing of the client once the request is sent: a copy or the client's owner may
    // go meanwhile.
    QCoro::Task<HttpResponse> send(HttpRequest request) const;
    const ServerConfig &config() const { return m_config; }
    // Null once the network manager is gone.
    QNetworkAccessManager *network() const;

private:
    ServerConfig m_config;
    QPointer<QNetworkAccessManager> m_network;
};

using RequestFunction = std::function<QCoro::Task<HttpResponse>()>;

// Up to three tries of `request`: a 5xx answer or a RequestException is retried after a
// jittered back-off unless it was the last try; a 5xx answer of the last try is returned. The
// answer returned tells whether an earlier try got none (HttpResponse::earlierTryUnanswered).
// With totalDeadline, no new try starts once that much time has gone by. Other exceptions
// (program faults, CancelledException) pass through at once.
// The function is called again after each back-off, so it must not refer to anything that may
// go meanwhile.
// Bind the request function to a named variable before co_awaiting this: GCC 12 destroys a
// lambda written inside a co_await expression twice.
QCoro::Task<HttpResponse>
httpWithRetry(RequestFunction request, std::optional<std::chrono::milliseconds> totalDeadline = {});

// The same for one request sent through `http`, the form for server calls. The loop keeps its
// own copies of both and waits on timers the network manager holds: when the manager goes
// (with the objects that own it), the loop is never resumed, whether a try or a back-off was
// under way, and the caller never goes on.
QCoro::Task<HttpResponse>
httpWithRetry(HttpClient http, HttpRequest request,
              std::optional<std::chrono::milliseconds> totalDeadline = {});

namespace detail {
// 600 ms × 2^attempt × (0.5 + r), rounded to whole milliseconds; r in [0, 1).
std::chrono::milliseconds backoffFor(int attempt, double r);
// The same with r drawn from the process-wide generator.
std::chrono::milliseconds backoffDelay(int attempt);
} // namespace detail

} // namespace tessaly
