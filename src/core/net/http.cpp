#include "core/net/http.h"

#include "core/net/errors.h"
#include "core/utils/delete_later.h"
#include "core/utils/lifetime.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tessaly {

// ---- HttpResponse ----

QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

namespace {

// Splits "type/subtype; name=value; ..." into the lower-cased media type and the charset.
std::pair<QByteArray, QByteArray> parseContentType(const QByteArray &contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray media = parts.value(0).trimmed().toLower();
    QByteArray charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset") continue;
        charset = param.mid(eq + 1).trimmed();
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
    }
    return {media, charset};
}

} // namespace

QString HttpResponse::text() const {
    const auto [media, charset] = parseContentType(header("Content-Type"));
    if (charset.isEmpty()) {
        if (media == "application/json") return QString::fromUtf8(body);
        return QString::fromLatin1(body);
    }
    QStringDecoder decoder(charset.constData());
    // A charset we cannot decode is read the way an answer without one would be.
    if (!decoder.isValid()) return QString::fromLatin1(body);
    return decoder.decode(body);
}

std::optional<Json> HttpResponse::jsonObject() const {
    const Json parsed = parseJsonOrDiscarded(text().toStdString());
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
}

// ---- HttpClient ----

namespace {

// Errors that mean no complete answer came back. Qt reports HTTP statuses as errors too
// (404 as ContentNotFoundError, 400 as ProtocolInvalidOperationError...); those are answers.
bool isTransportError(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return false;
    }
}

// Whether the answer's body is shorter than the length its head announced. An answer to HEAD,
// a 1xx, 204 or 304 has no body whatever its head says, and a body Qt decompressed is longer
// than the length sent.
bool answerWasCut(const QNetworkReply &reply, const QByteArray &method, int status,
                  qint64 received) {
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid() || method == "HEAD" || status < 200 || status == 204 || status == 304)
        return false;
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") return false;
    return received < announced.toLongLong();
}

} // namespace

HttpClient::HttpClient(ServerConfig config, QNetworkAccessManager *network)
    : m_config(std::move(config)), m_network(network) {}

QNetworkAccessManager *HttpClient::network() const { return m_network.data(); }

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) const {
    if (!m_network) throw CancelledException();
    QNetworkRequest req(m_config.endpoint(request.path));
    QByteArray payload;
    if (request.body) payload = QByteArray::fromStdString(request.body->dump());
    if (request.body || request.jsonContentType)
        req.setRawHeader("Content-Type", "application/json; charset=utf-8");
    if (request.bearerToken)
        req.setRawHeader("Authorization",
                         QByteArrayLiteral("Bearer ") + request.bearerToken->toUtf8());
    if (request.oneOffConnection) req.setRawHeader("Connection", "close");

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        request.body ? m_network->sendCustomRequest(req, request.method, payload)
                     : m_network->sendCustomRequest(req, request.method));

    bool timedOut = false;
    bool tooLarge = false;
    QNetworkReply *const r = reply.get();
    QTimer deadline;
    deadline.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which would cut a try short of its limit.
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, r, [&timedOut, r] {
        timedOut = true;
        r->abort();
    });
    QByteArray body;
    // Aborting inside the reply's own signal is not safe; it is queued, and what arrives
    // meanwhile is thrown away.
    const auto refuse = [&tooLarge, &body, r] {
        if (tooLarge) return;
        tooLarge = true;
        body.clear();
        QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const qint64 cap = request.maxAnswerBytes;
    const QMetaObject::Connection onHead =
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&refuse, r, cap] {
            if (r->header(QNetworkRequest::ContentLengthHeader).toLongLong() > cap) refuse();
        });
    const QMetaObject::Connection onData =
        QObject::connect(r, &QIODevice::readyRead, r, [&refuse, &tooLarge, &body, r, cap] {
            if (tooLarge) {
                r->skip(r->bytesAvailable());
                return;
            }
            body += r->read(std::min(r->bytesAvailable(), cap + 1 - body.size()));
            if (body.size() > cap) refuse();
        });
    deadline.start(request.timeLimit);
    co_await r;
    deadline.stop();
    // The handlers refer to this frame, which ends before the reply is deleted.
    QObject::disconnect(onHead);
    QObject::disconnect(onData);

    if (timedOut) {
        throw TimeoutException(QStringLiteral("O servidor não respondeu em %1 s.")
                                   .arg(double(request.timeLimit.count()) / 1000.0));
    }
    if (!tooLarge && r->bytesAvailable() > 0) {
        body += r->read(std::min(r->bytesAvailable(), cap + 1 - body.size()));
        if (body.size() > cap) tooLarge = true;
    }
    if (tooLarge) throw GeneralFailure(QStringLiteral("A resposta do servidor é grande demais."));
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(r->error()) || !status.isValid()) {
        throw ConnectionException(QStringLiteral("Falha de conexão com o servidor (") +
                                  r->errorString() + u')');
    }
    // Qt may finish a reply whose connection closed mid-body as if it were whole, without an
    // error: it does when it sees the close only after reading the last bytes that came, and
    // timing decides which it sees first. The length the head announced tells them apart.
    if (answerWasCut(*r, request.method, status.toInt(), body.size()))
        throw ConnectionException(
            QStringLiteral("Falha de conexão com o servidor (a resposta veio incompleta: %1 de "
                           "%2 bytes)")
                .arg(body.size())
                .arg(r->header(QNetworkRequest::ContentLengthHeader).toLongLong()));
    HttpResponse response;
    response.status = status.toInt();
    response.headers = r->rawHeaderPairs();
    response.body = std::move(body);
    co_return response;
}

// ---- Retry loop ----

namespace detail {

std::chrono::milliseconds backoffFor(int attempt, double r) {
    return std::chrono::milliseconds(std::llround(600.0 * std::pow(2.0, attempt) * (0.5 + r)));
}

std::chrono::milliseconds backoffDelay(int attempt) {
    return backoffFor(attempt, QRandomGenerator::global()->generateDouble());
}

} // namespace detail

namespace {

// The retry loop. With a timer owner, the back-off waits run on timers it holds: once it is
// gone, the loop is never resumed, like a try whose reply went with the network manager.
QCoro::Task<HttpResponse> retryLoop(RequestFunction request,
                                    std::optional<std::chrono::milliseconds> totalDeadline,
                                    QObject *timerOwner) {
    constexpr int kAttempts = 3;
    const bool held = timerOwner != nullptr;
    const QPointer<QObject> owner(timerOwner);
    QElapsedTimer stopwatch;
    stopwatch.start();
    const auto deadlineReached = [&] {
        return totalDeadline && stopwatch.elapsed() >= totalDeadline->count();
    };
    std::exception_ptr lastFailure;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const bool isLast = attempt == kAttempts - 1 || deadlineReached();
        std::optional<HttpResponse> answer;
        try {
            QCoro::Task<HttpResponse> trying = request();
            answer = co_await trying;
        } catch (const RequestException &) {
            lastFailure = std::current_exception();
        }
        if (answer) {
            if (answer->status < 500 || answer->status > 599 || isLast) {
                answer->earlierTryUnanswered = lastFailure != nullptr;
                co_return std::move(*answer);
            }
        } else if (isLast || deadlineReached()) {
            std::rethrow_exception(lastFailure);
        }
        if (held && !owner) co_await neverResume;
        const std::chrono::milliseconds pause = detail::backoffDelay(attempt);
        QCoro::Task<> backoff = held ? sleepHeldBy(*owner, pause) : QCoro::sleepFor(pause);
        co_await backoff;
    }
    if (lastFailure) std::rethrow_exception(lastFailure);
    throw TimeoutException(QStringLiteral("Falha de conexão após 3 tentativas."));
}

} // namespace

QCoro::Task<HttpResponse> httpWithRetry(RequestFunction request,
                                        std::optional<std::chrono::milliseconds> totalDeadline) {
    return retryLoop(std::move(request), totalDeadline, nullptr);
}

QCoro::Task<HttpResponse> httpWithRetry(HttpClient http, HttpRequest request,
                                        std::optional<std::chrono::milliseconds> totalDeadline) {
    // Refers only to this frame, which lasts as long as the loop.
    const RequestFunction attempt = [&http, &request] { return http.send(request); };
    QCoro::Task<HttpResponse> retrying = retryLoop(attempt, totalDeadline, http.network());
    HttpResponse answer = co_await retrying;
    co_return answer;
}

} // namespace tessaly
