#pragma once

#include "core/net/http.h"
#include "domain/models.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

namespace tessaly {

class AuthService;

// The server's answer to a finished-game save: ok, or the refusal text to show.
struct SaveGameResult {
    bool ok = false;
    QString error;
};

// Sends each local edit to the server as it happens. Nothing is retried here.
class RealtimeSync {
public:
    RealtimeSync(ServerConfig config, QNetworkAccessManager *network, AuthService *auth);

    // Each raises UnauthenticatedException (no token: nothing is sent; or a 401),
    // GeneralFailure (the server's "error" text, else "Erro ao <action> (<status>)"), or the
    // TimeoutException/ConnectionException of the request.
    QCoro::Task<void> pushTeam(Team team);
    QCoro::Task<void> pushPlayer(Player player);
    QCoro::Task<void> pushGame(Game game);
    QCoro::Task<void> deleteTeam(qint64 id);
    QCoro::Task<void> deletePlayer(qint64 id);
    QCoro::Task<void> deleteAccount();

    // One finished game with its statistics lines (a JSON array of objects), starters (an
    // array of player ids), substitutions (an array of objects) and period durations (an
    // object), the last three left out of the body when none. Returns the server's verdict;
    // raises only UnauthenticatedException (no token, 401) and NetworkUnavailableException
    // (5xx, or no answer at all), on which the caller queues the save.
    QCoro::Task<SaveGameResult> saveGameWithStats(Json game, Json stats,
                                                  std::optional<Json> starters,
                                                  std::optional<Json> substitutions,
                                                  std::optional<Json> quarterDurations);

private:
    QCoro::Task<QString> requireToken();
    QCoro::Task<void> sendChecked(QByteArray method, QString path, std::optional<Json> body,
                                  QString action);

    HttpClient m_http;
    AuthService *m_auth;
};

// The "error" text of a body that is a JSON object with one, else none. Never raises.
std::optional<QString> errorMessageOf(const HttpResponse &answer);

} // namespace tessaly
