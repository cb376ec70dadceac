/*
 * Sends each local edit to the server as an authenticated HTTP request and turns the answer into a
 * result or an exception. Each push and delete goes through sendChecked, which first gets a bearer
 * token from requireToken, sends with the configured write time limit and maps the status: success
 * returns, 401 raises UnauthenticatedException, anything else raises GeneralFailure.
 * saveGameWithStats builds its own request, since it must read an "ok" flag from the body and tell
 * a refusal to show from a failure the caller queues.
 */
#include "core/server/realtime_sync.h"

#include "core/auth/auth_service.h"
#include "core/net/errors.h"

namespace tessaly {

// Yields none when the body is not a JSON object, or its "error" is missing or not a string:
// {"error": 3} gives none.
std::optional<QString> errorMessageOf(const HttpResponse &answer) {
    const std::optional<Json> obj = answer.jsonObject();
    if (!obj) return std::nullopt;
    const auto it = obj->find("error");
    if (it == obj->end() || !it->is_string()) return std::nullopt;
    return fromStd(it->get<std::string>());
}

RealtimeSync::RealtimeSync(ServerConfig config, QNetworkAccessManager *network, AuthService *auth)
    : m_http(std::move(config), network), m_auth(auth) {}

QCoro::Task<QString> RealtimeSync::requireToken() {
    QCoro::Task<std::optional<QString>> reading = m_auth->getToken();
    const std::optional<QString> token = co_await reading;
    // An empty token counts as none, so no request goes out without a usable bearer.
    if (!token || token->isEmpty()) throw UnauthenticatedException();
    co_return *token;
}

QCoro::Task<void> RealtimeSync::sendChecked(QByteArray method, QString path,
                                            std::optional<Json> body, QString action) {
    HttpRequest request;
    request.method = method;
    request.path = path;
    request.body = std::move(body);
    request.timeLimit = m_http.config().limits().write;
    QCoro::Task<QString> reading = requireToken();
    // The token is awaited before sending; when it is missing, the exception leaves here and
    // nothing is sent.
    request.bearerToken = co_await reading;
    QCoro::Task<HttpResponse> sending = m_http.send(request);
    const HttpResponse answer = co_await sending;
    if (isSuccess(answer.status)) co_return;
    if (answer.status == 401) throw UnauthenticatedException();
    // When the body has no usable "error", the action and status make the text: "salvar time" with
    // status 409 gives "Erro ao salvar time (409)".
    throw GeneralFailure(errorMessageOf(answer).value_or(
        QStringLiteral("Erro ao %1 (%2)").arg(action).arg(answer.status)));
}

QCoro::Task<void> RealtimeSync::pushTeam(Team team) {
    QCoro::Task<> sending = sendChecked("POST", QStringLiteral("/api/teams"), team.toJson(),
                                        QStringLiteral("salvar time"));
    co_await sending;
}

QCoro::Task<void> RealtimeSync::pushPlayer(Player player) {
    QCoro::Task<> sending = sendChecked("POST", QStringLiteral("/api/players"), player.toJson(),
                                        QStringLiteral("salvar jogador"));
    co_await sending;
}

QCoro::Task<void> RealtimeSync::pushGame(Game game) {
    QCoro::Task<> sending = sendChecked("POST", QStringLiteral("/api/games"), game.toJson(),
                                        QStringLiteral("salvar jogo"));
    co_await sending;
}

QCoro::Task<void> RealtimeSync::deleteTeam(qint64 id) {
    // The id goes into the path, so 42 gives /api/teams/42, and no body is sent.
    QCoro::Task<> sending = sendChecked("DELETE", QStringLiteral("/api/teams/%1").arg(id),
                                        std::nullopt, QStringLiteral("excluir time"));
    co_await sending;
}

QCoro::Task<void> RealtimeSync::deletePlayer(qint64 id) {
    QCoro::Task<> sending = sendChecked("DELETE", QStringLiteral("/api/players/%1").arg(id),
                                        std::nullopt, QStringLiteral("excluir jogador"));
    co_await sending;
}

QCoro::Task<void> RealtimeSync::deleteAccount() {
    QCoro::Task<> sending = sendChecked("DELETE", QStringLiteral("/api/account"), std::nullopt,
                                        QStringLiteral("excluir conta"));
    co_await sending;
}

QCoro::Task<SaveGameResult> RealtimeSync::saveGameWithStats(Json game, Json stats,
                                                            std::optional<Json> starters,
                                                            std::optional<Json> substitutions,
                                                            std::optional<Json> quarterDurations) {
    QCoro::Task<QString> reading = requireToken();
    // Taken outside the try, so a failure to get the token is never turned into
    // NetworkUnavailableException by the handlers below.
    const QString token = co_await reading;
    bool unreachable = false;
    try {
        Json body = Json::object();
        body["game"] = std::move(game);
        body["stats"] = std::move(stats);
        if (starters) body["starters"] = std::move(*starters);
        if (substitutions) body["substitutions"] = std::move(*substitutions);
        if (quarterDurations) body["quarterDurations"] = std::move(*quarterDurations);

        HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/api/games/save-stats");
        request.body = std::move(body);
        request.bearerToken = token;
        request.timeLimit = m_http.config().limits().write;
        QCoro::Task<HttpResponse> sending = m_http.send(request);
        const HttpResponse answer = co_await sending;

        if (answer.status == 401) throw UnauthenticatedException();
        // A 5xx answer counts as the server being unavailable, so the caller queues the save;
        // other 4xx answers fall through to be read as a refusal.
        if (answer.status >= 500) throw NetworkUnavailableException();
        const std::optional<Json> obj = answer.jsonObject();
        // Success needs both a 2xx status and "ok": true; a 2xx body without it is reported as a
        // refusal with the default or the server's text.
        if (isSuccess(answer.status) && obj) {
            const auto ok = obj->find("ok");
            if (ok != obj->end() && ok->is_boolean() && ok->get<bool>())
                co_return SaveGameResult{true, {}};
        }
        QString error = QStringLiteral("Erro ao salvar");
        if (obj) {
            const auto it = obj->find("error");
            // A null "error" keeps the default text; a non-string one is raised as unavailability,
            // so the save is queued rather than shown.
            if (it != obj->end() && !it->is_null()) {
                if (!it->is_string()) throw NetworkUnavailableException();
                error = fromStd(it->get<std::string>());
            }
        }
        co_return SaveGameResult{false, error};
    } catch (const UnauthenticatedException &) {
        throw;
    } catch (const NetworkUnavailableException &) {
        throw;
    } catch (const std::exception &) {
        // Time-outs, lost connections and bodies that cannot be encoded: keep it for later.
        unreachable = true;
    }
    // Every other failure is raised as NetworkUnavailableException, which tells the caller to
    // queue the save.
    if (unreachable) throw NetworkUnavailableException();
    co_return SaveGameResult{};
}

} // namespace tessaly
