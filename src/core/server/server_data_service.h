#pragma once

#include "core/net/http.h"
#include "core/server/server_data_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

namespace tessaly {

class AuthService;

// The answer of a password call: whether it worked and the sentence to show.
struct PasswordResult {
    bool ok = false;
    QString message;
    // The server no longer accepts the session (or there is none): the caller sends the user
    // back to the login rather than offering another try.
    bool sessionExpired = false;
};

// The account's data download and the password, session and version calls.
class ServerDataService {
public:
    ServerDataService(ServerConfig config, QNetworkAccessManager *network, AuthService *auth);

    // Everything the signed-in account holds. Raises UnauthenticatedException (no token, 401),
    // GeneralFailure ("Servidor retornou <status>", "Resposta do servidor inválida", or an
    // answer of a shape that cannot be read) or the TimeoutException/ConnectionException of
    // the last try.
    QCoro::Task<ServerDataState> fetch();

    // These never raise.
    QCoro::Task<PasswordResult> requestPasswordReset(QString email);
    QCoro::Task<PasswordResult> confirmPasswordReset(QString email, QString code, QString password);
    QCoro::Task<PasswordResult> changePassword(QString currentPassword, QString newPassword);
    // Whether the server still accepts the session token: true, false, or none when it
    // cannot tell.
    QCoro::Task<std::optional<bool>> sessionStillValid();

private:
    QCoro::Task<std::optional<QString>> token();
    QCoro::Task<QString> uncertainChangeMessage();
    QCoro::Task<PasswordResult> resetCall(QString path, Json body, QString failureText,
                                          QString successText);

    HttpClient m_http;
    QNetworkAccessManager *m_network;
    AuthService *m_auth;
};

} // namespace tessaly
