/*
 * Calls the training endpoints: fetching a team's sessions and measures, posting a session in
 * chunks, and deleting a measure. Every call goes through authed, which sets the time limit and
 * JSON content type and sends via sendWithToken. There the token is read from AuthService and
 * checked by the optional guard. A 401 gets one pause and one resend with a freshly read token,
 * and error statuses become TrainingRequestError through failWith.
 */
#include "core/training/training_api.h"

#include "core/auth/auth_service.h"
#include "domain/saturating.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace tessaly {
namespace {

const QString kSessionsPath = QStringLiteral("/api/training/sessions");

// Callers below treat any result that is not an object as a body without the member they look for.
Json parseUtf8(const QByteArray &body) {
    return parseJsonOrDiscarded(std::string_view(body.constData(), size_t(body.size())));
}

std::optional<QString> errorText(const QByteArray &body) {
    const Json j = parseUtf8(body);
    if (!j.is_object()) return std::nullopt;
    const auto it = j.find("error");
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return fromStd(it->get<std::string>());
}

// Missing, non-numeric, non-positive, NaN or infinite values count as 0. Values are capped at 1e9
// before the conversion so the int cannot overflow; 3.7 gives 3.
int discardedOf(const QByteArray &body) {
    const Json j = parseUtf8(body);
    if (!j.is_object()) return 0;
    const auto it = j.find("discarded");
    if (it == j.end() || !it->is_number()) return 0;
    const double d = it->get<double>();
    if (!(d > 0) || !std::isfinite(d)) return 0;
    return int(std::min(d, 1e9));
}

// Without an "error" text the message is the fallback plus the status, e.g. "Erro ao buscar
// treinos (500)"; the status is kept in either case.
[[noreturn]] void failWith(const HttpResponse &response, const QString &fallback) {
    const auto text = errorText(response.body);
    throw TrainingRequestError(
        text ? *text : fallback + u'(' + QString::number(response.status) + u')', response.status);
}

// An absent or empty token throws before any request is built.
QCoro::Task<QString> requireToken(AuthService *auth) {
    QCoro::Task<std::optional<QString>> reading = auth->getToken();
    const std::optional<QString> token = co_await reading;
    if (!token || token->isEmpty()) throw UnauthenticatedException();
    co_return *token;
}

} // namespace

TrainingAccessDeniedException::TrainingAccessDeniedException()
    : AppException(QStringLiteral("O servidor recusou o acesso aos treinos.")) {}

TrainingApi::TrainingApi(ServerConfig config, QNetworkAccessManager *network, AuthService *auth)
    : m_http(std::move(config), network), m_auth(auth) {}

TrainingOwnerChangedException::TrainingOwnerChangedException()
    : AppException(QStringLiteral("A conta mudou durante o envio dos treinos.")) {}

// The guard sees the exact token that will be sent, so a change of account between chunks stops
// the call before anything goes out under that token.
QCoro::Task<HttpResponse> TrainingApi::sendWithToken(HttpRequest request,
                                                     RequestGuard guard) const {
    QCoro::Task<QString> reading = requireToken(m_auth);
    request.bearerToken = co_await reading;
    if (guard && !guard(*request.bearerToken)) throw TrainingOwnerChangedException();
    QCoro::Task<HttpResponse> sending = m_http.send(request);
    HttpResponse response = co_await sending;
    co_return response;
}

// Only 401 leads to the retry; any other status, errors included, goes back to the caller to
// judge. The pause is m_retryDelay, set through setRetryDelay.
QCoro::Task<HttpResponse> TrainingApi::authed(HttpRequest request, RequestGuard guard) const {
    request.timeLimit = kTimeLimit;
    request.jsonContentType = true;
    QCoro::Task<HttpResponse> sending = sendWithToken(request, guard);
    HttpResponse response = co_await sending;
    if (response.status != 401) co_return response;

    // Never ends when this object goes meanwhile (its store goes with the application).
    QCoro::Task<> pause = m_lifetime.sleepFor(m_retryDelay);
    co_await pause;
    QCoro::Task<HttpResponse> again = sendWithToken(request, guard);
    HttpResponse retried = co_await again;
    if (retried.status != 401) co_return retried;
    throw TrainingAccessDeniedException();
}

// Uses the throwing parser, so a malformed body throws, and fetch turns that into GeneralFailure.
// Entries that do not decode are skipped one by one, an absent list stays empty, and truncated is
// true only for a JSON true.
TrainingFetchResult TrainingApi::decodeFetch(const QByteArray &body) {
    const Json j = parseJson(std::string_view(body.constData(), size_t(body.size())));
    TrainingFetchResult out;
    if (!j.is_object()) return out;
    if (const auto it = j.find("sessions"); it != j.end() && it->is_array()) {
        out.sessions.reserve(qsizetype(it->size()));
        for (const Json &raw : *it)
            if (auto s = TrainingSession::tryFromJson(raw)) out.sessions.append(std::move(*s));
    }
    if (const auto it = j.find("measures"); it != j.end() && it->is_array()) {
        out.measures.reserve(qsizetype(it->size()));
        for (const Json &raw : *it)
            if (auto m = TrainingMeasure::tryFromJson(raw)) out.measures.append(std::move(*m));
    }
    const auto it = j.find("truncated");
    out.truncated = it != j.end() && it->is_boolean() && it->get<bool>();
    return out;
}

QCoro::Task<TrainingFetchResult> TrainingApi::fetch(qint64 teamId) const {
    HttpRequest request;
    request.method = "GET";
    request.path = kSessionsPath + QStringLiteral("?teamId=") + QString::number(teamId);
    request.maxAnswerBytes = kMaxFetchBytes;
    QCoro::Task<HttpResponse> sending = authed(request);
    const HttpResponse response = co_await sending;
    if (!isSuccess(response.status)) failWith(response, QStringLiteral("Erro ao buscar treinos "));
    // A team's history may be tens of thousands of measures: decoded on a worker.
    QFuture<std::variant<TrainingFetchResult, std::string>> decoding = QtConcurrent::run(
        [body = response.body]() -> std::variant<TrainingFetchResult, std::string> {
            // Any std::exception from decoding becomes the string alternative; fetch then throws a
            // fixed GeneralFailure and the exception's own text is dropped.
            try {
                return decodeFetch(body);
            } catch (const std::exception &e) {
                return std::string(e.what());
            }
        });
    auto decoded = co_await decoding;
    if (std::holds_alternative<std::string>(decoded))
        throw GeneralFailure(QStringLiteral("Resposta inválida do servidor de treinos."));
    co_return std::move(std::get<TrainingFetchResult>(decoded));
}

// Each request carries the whole session and up to kChunkSize measures. The do-while sends at
// least one request, so an empty measure list still posts the session. E.g. 1201 measures make
// requests of 500, 500 and 201. A failing chunk throws, and the earlier chunks stay sent.
QCoro::Task<int> TrainingApi::pushSession(TrainingSession session, QList<TrainingMeasure> measures,
                                          RequestGuard guard) const {
    int discarded = 0;
    const Json sessionJson = session.toJson();
    qsizetype start = 0;
    do {
        const qsizetype end = std::min(measures.size(), start + kChunkSize);
        Json chunk = Json::array();
        for (qsizetype i = start; i < end; ++i) chunk.push_back(measures[i].toJson());
        HttpRequest request;
        request.method = "POST";
        request.path = kSessionsPath;
        request.body = Json{{"session", sessionJson}, {"measures", std::move(chunk)}};
        QCoro::Task<HttpResponse> sending = authed(request, guard);
        const HttpResponse response = co_await sending;
        if (!isSuccess(response.status))
            failWith(response, QStringLiteral("Erro ao enviar treino "));
        discarded = saturatingAdd(discarded, discardedOf(response.body));
        start = end;
    } while (start < measures.size());
    co_return discarded;
}

// No guard is passed, so only the 401 retry applies.
QCoro::Task<void> TrainingApi::deleteMeasure(qint64 id) const {
    HttpRequest request;
    request.method = "DELETE";
    request.path = QStringLiteral("/api/training/measures/") + QString::number(id);
    QCoro::Task<HttpResponse> sending = authed(request);
    const HttpResponse response = co_await sending;
    if (!isSuccess(response.status))
        failWith(response, QStringLiteral("Erro ao excluir a medição "));
}

} // namespace tessaly
