#pragma once

#include "core/auth/auth_result.h"
#include "core/net/http.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

class QNetworkAccessManager;

namespace tessaly {

class CredentialStore;
class Preferences;

// Signs users in and up and keeps the session token. One instance is shared by everything in
// the process that needs the token (the application context owns it); the token in memory
// is that instance's. None of the calls raise: failures become results or are ignored.
class AuthService {
public:
    static constexpr const char *kTokenKey = "quorvel_auth_token";
    static constexpr const char *kLastEmailKey = "quorvel_last_email";
    static constexpr const char *kRememberMeKey = "quorvel_remember_me";

    AuthService(ServerConfig config, QNetworkAccessManager *network, CredentialStore *credentials,
                Preferences *preferences);

    // The token in memory, else the one in the credential store (moving a token left in the
    // preferences by an earlier version into the credential store first); none otherwise.
    QCoro::Task<std::optional<QString>> getToken();
    const std::optional<QString> &memoryToken() const { return m_memoryToken; }
    // The account (normalised e-mail) that `token`, as getToken gave it, was handed out to;
    // none when that is not known.
    std::optional<QString> tokenOwner(const QString &token) const;

    QCoro::Task<void> saveToken(QString token, QString email, bool rememberMe);
    // Keeps the session under a token handed out after a password change.
    QCoro::Task<void> replaceToken(QString token);
    QCoro::Task<void> clearSession();
    RememberMeChoice loadRememberMe() const;

    QCoro::Task<AuthResult> login(QString email, QString password, bool rememberMe);
    QCoro::Task<AuthResult> registerAccount(QString email, QString password);
    QCoro::Task<AuthResult> verifyEmail(QString email, QString code);
    QCoro::Task<AuthResult> resendVerification(QString email);

    const ServerConfig &config() const { return m_http.config(); }

    // Trimmed and lower-cased: how accounts are keyed.
    static QString normalizeEmail(const QString &email);

private:
    Preferences *prefs() const;
    void rememberMePreference(bool rememberMe);
    QCoro::Task<void> removeStoredToken();
    void noteCredentialStatus(int status);
    // The answer object, or the failure result when no JSON object came back.
    QCoro::Task<std::variant<Json, AuthResult>> postAccount(QString path, Json body, bool retry);

    HttpClient m_http;
    CredentialStore *m_credentials;
    Preferences *m_preferences;
    std::optional<QString> m_memoryToken;
    // The account of m_memoryToken.
    std::optional<QString> m_memoryOwner;
    bool m_keyringWarned = false;
};

} // namespace tessaly
