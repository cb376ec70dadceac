/*
 * Talks to the server on behalf of one account. fetch downloads and reads all of its data, three
 * password calls send account requests, and sessionStillValid asks whether the token still works.
 * Authenticated calls first get the token through token(), which turns an empty token into none,
 * then build an HttpRequest and send it through m_http. fetch raises its failures, while the
 * password calls catch them and turn each outcome into a PasswordResult. When the answer to a
 * password change is lost, uncertainChangeMessage uses sessionStillValid to choose the wording.
 */
#include "core/server/server_data_service.h"

#include "core/auth/auth_service.h"
#include "core/net/errors.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <variant>

namespace tessaly {
namespace {

// Thrown when an answer is not JSON or a text member has the wrong kind; the password calls catch
// it and report the server as unavailable.
struct BadDataAnswer {};

// A coach's whole history: years of games with every statistics line come to a few tens of
// megabytes, so this only stops an answer that could never be one.
constexpr qint64 kDataAnswerBytes = qint64(256) << 20;

// Missing or null gives none; a non-string value throws BadDataAnswer, which the callers turn into
// the unavailable message instead of the default text.
std::optional<QString> optionalAnswerText(const Json &obj, const char *key) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw BadDataAnswer{};
    return fromStd(it->get<std::string>());
}

} // namespace

ServerDataService::ServerDataService(ServerConfig config, QNetworkAccessManager *network,
                                     AuthService *auth)
    : m_http(std::move(config), network), m_network(network), m_auth(auth) {}

QCoro::Task<std::optional<QString>> ServerDataService::token() {
    QCoro::Task<std::optional<QString>> reading = m_auth->getToken();
    std::optional<QString> t = co_await reading;
    // An empty token is treated exactly like no token, so callers only need to check for none.
    if (t && t->isEmpty()) t.reset();
    co_return t;
}

// ---- Data download ----

QCoro::Task<ServerDataState> ServerDataService::fetch() {
    QCoro::Task<std::optional<QString>> tokenReading = token();
    const std::optional<QString> bearer = co_await tokenReading;
    // No request is sent without a token.
    if (!bearer) throw UnauthenticatedException();

    HttpRequest request;
    request.path = QStringLiteral("/api/data");
    request.bearerToken = bearer;
    request.timeLimit = m_http.config().limits().dataTry;
    request.maxAnswerBytes = kDataAnswerBytes;
    // Nothing of this service is touched from here on: the retry loop keeps its own copies.
    QCoro::Task<HttpResponse> downloading =
        httpWithRetry(m_http, request, m_http.config().limits().dataTotal);
    const HttpResponse answer = co_await downloading;

    // 401 is tested before the general status check, so the caller gets UnauthenticatedException
    // rather than GeneralFailure.
    if (answer.status == 401) throw UnauthenticatedException();
    if (!isSuccess(answer.status))
        throw GeneralFailure(QStringLiteral("Servidor retornou %1").arg(answer.status));
    // A long history is megabytes of JSON: parsed and read on a worker, so the window keeps
    // answering. Its failure comes back unchanged and is raised here.
    QFuture<std::variant<ServerDataState, std::exception_ptr>> reading =
        QtConcurrent::run([answer]() -> std::variant<ServerDataState, std::exception_ptr> {
            try {
                const std::optional<Json> body = answer.jsonObject();
                if (!body) throw GeneralFailure(QStringLiteral("Resposta do servidor inválida"));
                return readServerData(*body);
            } catch (...) {
                return std::current_exception();
            }
        });
    auto read = co_await reading;
    // Rethrowing here raises the worker's exception in this coroutine, so fetch's callers see the
    // same types a direct read would raise.
    if (auto *failure = std::get_if<std::exception_ptr>(&read)) std::rethrow_exception(*failure);
    co_return std::move(std::get<ServerDataState>(read));
}

// ---- Password reset ----

QCoro::Task<PasswordResult> ServerDataService::resetCall(QString path, Json body,
                                                         QString failureText, QString successText) {
    // No bearer token is set: the reset calls are made without a session.
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.body = std::move(body);
    request.timeLimit = m_http.config().limits().account;
    try {
        QCoro::Task<HttpResponse> sending = m_http.send(request);
        const HttpResponse answer = co_await sending;
        // The body is parsed before the status is checked, so an answer that is not JSON reports
        // the server as unavailable even when its status is an error.
        const std::optional<Json> obj = answer.jsonObject();
        if (!obj) throw BadDataAnswer{};
        // A failed status shows the server's error text when one is given, else failureText; a 400
        // with {"error": null} shows failureText.
        if (!isSuccess(answer.status))
            co_return PasswordResult{false,
                                     optionalAnswerText(*obj, "error").value_or(failureText)};
        co_return PasswordResult{true, optionalAnswerText(*obj, "message").value_or(successText)};
    } catch (const BadDataAnswer &) {
    } catch (const std::exception &) {}
    // Reached when a BadDataAnswer or a std::exception is caught during sending or reading.
    co_return PasswordResult{false, QStringLiteral("Servidor indisponível.")};
}

QCoro::Task<PasswordResult> ServerDataService::requestPasswordReset(QString email) {
    Json body = Json::object();
    // Accounts are keyed by the normalised e-mail, so the reset must use that form too.
    body["email"] = toStd(AuthService::normalizeEmail(email));
    QCoro::Task<PasswordResult> calling =
        resetCall(QStringLiteral("/auth/forgot-password"), std::move(body),
                  QStringLiteral("Erro ao enviar código."), QStringLiteral("Código enviado."));
    PasswordResult result = co_await calling;
    co_return result;
}

QCoro::Task<PasswordResult> ServerDataService::confirmPasswordReset(QString email, QString code,
                                                                    QString password) {
    Json body = Json::object();
    body["email"] = toStd(AuthService::normalizeEmail(email));
    // Only the code is trimmed; the password is sent exactly as typed.
    body["code"] = toStd(code.trimmed());
    body["password"] = toStd(password);
    QCoro::Task<PasswordResult> calling =
        resetCall(QStringLiteral("/auth/reset-password"), std::move(body),
                  QStringLiteral("Erro ao redefinir senha."), QStringLiteral("Senha atualizada."));
    PasswordResult result = co_await calling;
    co_return result;
}

// ---- Password change ----

QCoro::Task<PasswordResult> ServerDataService::changePassword(QString currentPassword,
                                                              QString newPassword) {
    QCoro::Task<std::optional<QString>> reading = token();
    const std::optional<QString> bearer = co_await reading;
    // With no token the result is marked sessionExpired without contacting the server.
    if (!bearer)
        co_return PasswordResult{false, QStringLiteral("Sessão expirada. Entre de novo."), true};

    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/api/account/password");
    request.bearerToken = bearer;
    request.body = Json::object();
    (*request.body)["currentPassword"] = toStd(currentPassword);
    (*request.body)["newPassword"] = toStd(newPassword);
    request.timeLimit = m_http.config().limits().write;

    // Set only when the request itself failed, because the server may or may not have applied the
    // change and a follow-up check is needed.
    bool answerLost = false;
    try {
        QCoro::Task<HttpResponse> sending = m_http.send(request);
        const HttpResponse answer = co_await sending;
        const std::optional<Json> obj = answer.jsonObject();
        // 401 is handled before the JSON check, so a lost session is reported even when the body
        // is not JSON.
        if (answer.status == 401) {
            // Whatever the body, the session is gone; its text is only the wording.
            std::optional<QString> text;
            // A wrong-kind error member only loses the wording; the result still carries
            // sessionExpired.
            try {
                if (obj) text = optionalAnswerText(*obj, "error");
            } catch (const BadDataAnswer &) {}
            co_return PasswordResult{
                false, text.value_or(QStringLiteral("Sessão expirada. Entre de novo.")), true};
        }
        if (!obj) throw BadDataAnswer{};
        // Success needs both a success status and an ok member that isTrue accepts; a 200 without
        // ok reports failure with the server's error text or the default.
        if (isSuccess(answer.status) && isTrue(*obj, "ok")) {
            const std::optional<QString> newToken = optionalAnswerText(*obj, "token");
            const QString message =
                optionalAnswerText(*obj, "message").value_or(QStringLiteral("Senha atualizada."));
            // The new token is stored before returning so later calls use it; a missing or empty
            // token leaves the current one in place.
            if (newToken && !newToken->isEmpty()) {
                QCoro::Task<> keeping = m_auth->replaceToken(*newToken);
                co_await keeping;
            }
            co_return PasswordResult{true, message};
        }
        co_return PasswordResult{false,
                                 optionalAnswerText(*obj, "error")
                                     .value_or(QStringLiteral("Não foi possível trocar a senha."))};
    } catch (const RequestException &) {
        // The change may or may not have happened on the server.
        answerLost = true;
    } catch (const BadDataAnswer &) {
    } catch (const std::exception &) {}
    if (answerLost) {
        // Named: an object braced around co_await is destroyed twice by GCC 12.
        QCoro::Task<QString> checking = uncertainChangeMessage();
        const QString message = co_await checking;
        co_return PasswordResult{false, message};
    }
    co_return PasswordResult{false,
                             QStringLiteral("Servidor indisponível. Tente de novo em instantes.")};
}

QCoro::Task<QString> ServerDataService::uncertainChangeMessage() {
    QCoro::Task<std::optional<bool>> asking = sessionStillValid();
    const std::optional<bool> valid = co_await asking;
    // Only a definite false selects the text that asks for the new password; true and none both
    // give the cautious message.
    if (valid == false) {
        co_return QStringLiteral(
            "A resposta se perdeu, mas a senha PODE já ter sido alterada e esta sessão caiu. "
            "Entre de novo usando a senha NOVA.");
    }
    co_return QStringLiteral(
        "Servidor indisponível. Confira se a senha já foi alterada antes de tentar de novo.");
}

QCoro::Task<std::optional<bool>> ServerDataService::sessionStillValid() {
    QCoro::Task<std::optional<QString>> reading = token();
    const std::optional<QString> bearer = co_await reading;
    // No token counts as an invalid session, not an unknown one.
    if (!bearer) co_return false;
    HttpRequest request;
    request.path = QStringLiteral("/status");
    request.bearerToken = bearer;
    request.timeLimit = m_http.config().limits().status;
    try {
        QCoro::Task<HttpResponse> sending = m_http.send(request);
        const HttpResponse answer = co_await sending;
        if (answer.status == 401) co_return false;
        // Other failed statuses, unreadable bodies, a missing or non-boolean valid member and
        // std::exception errors while sending all give none.
        if (!isSuccess(answer.status)) co_return std::nullopt;
        const std::optional<Json> obj = answer.jsonObject();
        if (!obj) co_return std::nullopt;
        const auto valid = obj->find("valid");
        if (valid != obj->end() && valid->is_boolean()) co_return valid->get<bool>();
    } catch (const std::exception &) {}
    co_return std::nullopt;
}

} // namespace tessaly
