#include "core/auth/auth_service.h"

#include "core/net/errors.h"
#include "core/platform/credential_store.h"
#include "core/platform/preferences.h"

#include <QDebug>
#include <QPointer>

namespace tessaly {
namespace {

const QString kTokenKeyQ = QString::fromLatin1(AuthService::kTokenKey);
const QString kLastEmailKeyQ = QString::fromLatin1(AuthService::kLastEmailKey);
const QString kRememberMeKeyQ = QString::fromLatin1(AuthService::kRememberMeKey);

// An answer whose keys have unexpected types.
struct ShapeError {};

std::optional<QString> optText(const Json &obj, const char *key) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw ShapeError{};
    return fromStd(it->get<std::string>());
}

AuthResult failure(const QString &message) {
    AuthResult r;
    r.error = message;
    return r;
}

AuthResult succeeded(std::optional<QString> email) {
    AuthResult r;
    r.success = true;
    r.email = std::move(email);
    return r;
}

const QString kServerUnavailable = QStringLiteral("Servidor indisponível");
const QString kConnectionError = QStringLiteral("Erro de conexão");

} // namespace

AuthService::AuthService(ServerConfig config, QNetworkAccessManager *network,
                         CredentialStore *credentials, Preferences *preferences)
    : m_http(std::move(config), network), m_credentials(credentials), m_preferences(preferences) {}

QString AuthService::normalizeEmail(const QString &email) { return email.trimmed().toLower(); }

Preferences *AuthService::prefs() const {
    return (m_preferences != nullptr && m_preferences->isOpen()) ? m_preferences : nullptr;
}

void AuthService::noteCredentialStatus(int status) {
    const auto s = CredentialStatus(status);
    if (s == CredentialStatus::Ok || s == CredentialStatus::NotFound || m_keyringWarned) return;
    // A desktop without a keyring fails every call the same way: say it once.
    m_keyringWarned = true;
    qWarning().noquote() << QStringLiteral(
        "Cofre de credenciais indisponível: a sessão fica só na memória e será preciso entrar "
        "de novo na próxima abertura.");
}

// ---- Token and remember-me storage ----

QCoro::Task<std::optional<QString>> AuthService::getToken() {
    // An explicit copy: GCC 12 moves out of a member named in co_return.
    if (m_memoryToken && !m_memoryToken->isEmpty()) co_return std::optional<QString>(m_memoryToken);
    // The system's credential store answers from a job of its own, which may end after this
    // service has gone; what awaits the token then must not go on either.
    const QPointer<const QObject> alive = m_lifetime.watch();
    if (m_credentials != nullptr) {
        QCoro::Task<CredentialRead> reading = m_credentials->read(kTokenKeyQ);
        const CredentialRead stored = co_await reading;
        if (!alive) co_await neverResume;
        if (stored.status == CredentialStatus::Ok && !stored.secret.isEmpty())
            co_return stored.secret;
        noteCredentialStatus(int(stored.status));
    }
    // An earlier version kept the token in the preferences, in the clear.
    Preferences *p = prefs();
    if (p == nullptr) co_return std::nullopt;
    const QVariant legacy = p->value(kTokenKeyQ);
    if (!legacy.isValid()) co_return std::nullopt;
    const QString token = legacy.toString();
    // Gone from the preferences whatever happens next: never a plain-text copy again.
    p->remove(kTokenKeyQ);
    if (token.isEmpty()) co_return std::nullopt;
    // Named and awaited outside a conditional: GCC 12 destroys a task built inside a
    // conditional around co_await twice.
    CredentialStatus written = CredentialStatus::Unavailable;
    if (m_credentials != nullptr) {
        QCoro::Task<CredentialStatus> writing = m_credentials->write(kTokenKeyQ, token);
        written = co_await writing;
        if (!alive) co_await neverResume;
    }
    if (written != CredentialStatus::Ok) {
        noteCredentialStatus(int(written));
        // Without a credential store the moved token lasts as long as this process.
        m_memoryToken = token;
    }
    co_return token;
}

QCoro::Task<void> AuthService::removeStoredToken() {
    if (m_credentials != nullptr) {
        const QPointer<const QObject> alive = m_lifetime.watch();
        QCoro::Task<CredentialStatus> removing = m_credentials->remove(kTokenKeyQ);
        const CredentialStatus removed = co_await removing;
        if (!alive) co_await neverResume;
        noteCredentialStatus(int(removed));
    }
    if (Preferences *p = prefs()) p->remove(kTokenKeyQ);
}

std::optional<QString> AuthService::tokenOwner(const QString &token) const {
    if (m_memoryToken && *m_memoryToken == token && m_memoryOwner) return m_memoryOwner;
    // Any other token came from the credential store (or an earlier version's preferences),
    // where it was put together with the remembered e-mail.
    const RememberMeChoice choice = loadRememberMe();
    if (!choice.rememberMe || !choice.lastEmail) return std::nullopt;
    const QString owner = normalizeEmail(*choice.lastEmail);
    if (owner.isEmpty()) return std::nullopt;
    return owner;
}

QCoro::Task<void> AuthService::saveToken(QString token, QString email, bool rememberMe) {
    m_memoryToken = token;
    const QString owner = normalizeEmail(email);
    m_memoryOwner = owner.isEmpty() ? std::nullopt : std::optional<QString>(owner);
    Preferences *p = prefs();
    if (p != nullptr) p->setValue(kRememberMeKeyQ, rememberMe);
    if (rememberMe) {
        if (p != nullptr) p->setValue(kLastEmailKeyQ, email);
        CredentialStatus written = CredentialStatus::Unavailable;
        if (m_credentials != nullptr) {
            const QPointer<const QObject> alive = m_lifetime.watch();
            QCoro::Task<CredentialStatus> writing = m_credentials->write(kTokenKeyQ, token);
            written = co_await writing;
            if (!alive) co_await neverResume;
        }
        noteCredentialStatus(int(written));
    } else {
        if (p != nullptr) p->remove(kLastEmailKeyQ);
        QCoro::Task<> removing = removeStoredToken();
        co_await removing;
    }
}

QCoro::Task<void> AuthService::replaceToken(QString token) {
    const RememberMeChoice choice = loadRememberMe();
    // The new token is the same account's: without a remembered e-mail, the one it had.
    const QString email = choice.lastEmail.value_or(m_memoryOwner.value_or(QString()));
    QCoro::Task<> saving = saveToken(std::move(token), email, choice.rememberMe);
    co_await saving;
}

QCoro::Task<void> AuthService::clearSession() {
    m_memoryToken.reset();
    m_memoryOwner.reset();
    const QPointer<const QObject> alive = m_lifetime.watch();
    QCoro::Task<> removing = removeStoredToken();
    co_await removing;
    if (!alive) co_await neverResume;
    if (Preferences *p = prefs()) p->remove(kLastEmailKeyQ);
}

RememberMeChoice AuthService::loadRememberMe() const {
    Preferences *p = prefs();
    if (p == nullptr) return {};
    RememberMeChoice choice;
    const QVariant flag = p->value(kRememberMeKeyQ);
    if (flag.isValid()) {
        if (flag.typeId() == QMetaType::Bool) {
            choice.rememberMe = flag.toBool();
        } else {
            // Settings files hand booleans back as text.
            const QString text = flag.toString().trimmed().toLower();
            if (text == u"true")
                choice.rememberMe = true;
            else if (text == u"false")
                choice.rememberMe = false;
            else
                return {};
        }
    }
    const QVariant email = p->value(kLastEmailKeyQ);
    if (email.isValid()) choice.lastEmail = email.toString();
    return choice;
}

void AuthService::rememberMePreference(bool rememberMe) {
    if (Preferences *p = prefs()) p->setValue(kRememberMeKeyQ, rememberMe);
}

// ---- Account calls ----

namespace {

// The body of an account call: the e-mail, and `field` with `value` when one is given.
Json accountBody(const QString &normalizedEmail, const char *field = nullptr,
                 const QString &value = QString()) {
    Json body = Json::object();
    body["email"] = toStd(normalizedEmail);
    if (field != nullptr) body[field] = toStd(value);
    return body;
}

Json credentialsBody(const QString &normalizedEmail, const QString &password) {
    return accountBody(normalizedEmail, "password", password);
}

// The server's answer to an account call, or the result that says why none came. Touches
// nothing of the service: the retry loop keeps its own copies of the client and the request.
QCoro::Task<std::variant<HttpResponse, AuthResult>> sendAccount(HttpClient http, QString path,
                                                                Json body, bool retry) {
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.body = std::move(body);
    request.timeLimit = retry ? http.config().limits().loginTry : http.config().limits().account;
    request.oneOffConnection = true;

    std::optional<QString> sendFailure;
    std::optional<HttpResponse> answer;
    try {
        QCoro::Task<HttpResponse> sending =
            retry ? httpWithRetry(http, request) : http.send(request);
        answer = co_await sending;
    } catch (const TimeoutException &) {
        sendFailure = kServerUnavailable;
    } catch (const std::exception &) {
        sendFailure = kConnectionError;
    }
    if (sendFailure) co_return failure(*sendFailure);
    co_return std::move(*answer);
}

} // namespace

QCoro::Task<std::variant<Json, AuthResult>> AuthService::postAccount(QString path, Json body,
                                                                     bool retry) {
    QCoro::Task<std::variant<HttpResponse, AuthResult>> sending =
        sendAccount(m_http, std::move(path), std::move(body), retry);
    const auto answer = co_await sending;
    if (const auto *result = std::get_if<AuthResult>(&answer)) co_return *result;
    std::optional<Json> object = std::get<HttpResponse>(answer).jsonObject();
    if (!object) co_return failure(kConnectionError);
    co_return std::move(*object);
}

QCoro::Task<AuthResult> AuthService::login(QString email, QString password, bool rememberMe) {
    const QString normalized = normalizeEmail(email);
    QCoro::Task<std::variant<Json, AuthResult>> posting =
        postAccount(QStringLiteral("/auth/login"), credentialsBody(normalized, password), true);
    auto answer = co_await posting;
    if (auto *result = std::get_if<AuthResult>(&answer)) co_return *result;
    const Json &obj = std::get<Json>(answer);
    try {
        const std::optional<QString> token =
            isTrue(obj, "ok") ? optText(obj, "token") : std::nullopt;
        if (token) {
            const AuthResult r = succeeded(optText(obj, "email"));
            QCoro::Task<> saving = saveToken(*token, normalized, rememberMe);
            co_await saving;
            co_return r;
        }
        if (isTrue(obj, "requiresVerification")) {
            AuthResult r;
            r.error = optText(obj, "error");
            r.email = optText(obj, "email").value_or(normalized);
            r.requiresVerification = true;
            // The choice must survive the detour through the code screen.
            rememberMePreference(rememberMe);
            co_return r;
        }
        co_return failure(optText(obj, "error").value_or(QStringLiteral("Falha no login")));
    } catch (const ShapeError &) {}
    co_return failure(kConnectionError);
}

QCoro::Task<AuthResult> AuthService::registerAccount(QString email, QString password) {
    const QString normalized = normalizeEmail(email);
    QCoro::Task<std::variant<HttpResponse, AuthResult>> posting = sendAccount(
        m_http, QStringLiteral("/auth/register"), credentialsBody(normalized, password), true);
    const auto answer = co_await posting;
    if (const auto *result = std::get_if<AuthResult>(&answer)) co_return *result;
    const HttpResponse &response = std::get<HttpResponse>(answer);
    const std::optional<Json> object = response.jsonObject();
    if (!object) co_return failure(kConnectionError);
    const Json &obj = *object;
    if (response.status == 409 && response.earlierTryUnanswered) {
        // The try whose answer was lost may have made the account that this one found taken.
        // A sign-in with the same password tells: an account that still awaits its code is this
        // sign-up's, and the sign-in has sent it a fresh code. Asked only then, since a wrong
        // password counts against the account's sign-ins.
        QCoro::Task<std::variant<Json, AuthResult>> checking =
            postAccount(QStringLiteral("/auth/login"), credentialsBody(normalized, password), true);
        const auto check = co_await checking;
        const Json *signIn = std::get_if<Json>(&check);
        try {
            if (signIn != nullptr && isTrue(*signIn, "requiresVerification")) {
                AuthResult r = succeeded(optText(*signIn, "email").value_or(normalized));
                r.requiresVerification = true;
                co_return r;
            }
        } catch (const ShapeError &) {}
    }
    try {
        const bool ok = isTrue(obj, "ok");
        if (ok && isTrue(obj, "requiresVerification")) {
            AuthResult r = succeeded(optText(obj, "email").value_or(normalized));
            r.requiresVerification = true;
            co_return r;
        }
        const std::optional<QString> token = ok ? optText(obj, "token") : std::nullopt;
        if (token) {
            const AuthResult r = succeeded(optText(obj, "email"));
            QCoro::Task<> saving = saveToken(*token, normalized, true);
            co_await saving;
            co_return r;
        }
        const std::optional<QString> error = optText(obj, "error");
        co_return failure(error && !error->isEmpty() ? *error
                                                     : QStringLiteral("Falha no cadastro"));
    } catch (const ShapeError &) {}
    co_return failure(kConnectionError);
}

QCoro::Task<AuthResult> AuthService::verifyEmail(QString email, QString code) {
    const QString normalized = normalizeEmail(email);
    QCoro::Task<std::variant<Json, AuthResult>> posting =
        postAccount(QStringLiteral("/auth/verify-email"),
                    accountBody(normalized, "code", code.trimmed()), false);
    auto answer = co_await posting;
    if (auto *result = std::get_if<AuthResult>(&answer)) co_return *result;
    const Json &obj = std::get<Json>(answer);
    try {
        const std::optional<QString> token =
            isTrue(obj, "ok") ? optText(obj, "token") : std::nullopt;
        if (token) {
            const AuthResult r = succeeded(optText(obj, "email").value_or(normalized));
            QCoro::Task<> saving = saveToken(*token, normalized, loadRememberMe().rememberMe);
            co_await saving;
            co_return r;
        }
        const std::optional<QString> error = optText(obj, "error");
        AuthResult r;
        r.error = error.value_or(QStringLiteral("Código inválido ou expirado"));
        r.email = normalized;
        r.alreadyVerified = error && error->toLower().contains(QStringLiteral("já foi confirmado"));
        co_return r;
    } catch (const ShapeError &) {}
    co_return failure(kConnectionError);
}

QCoro::Task<AuthResult> AuthService::resendVerification(QString email) {
    const QString normalized = normalizeEmail(email);
    QCoro::Task<std::variant<Json, AuthResult>> posting =
        postAccount(QStringLiteral("/auth/resend-verification"), accountBody(normalized), false);
    auto answer = co_await posting;
    if (auto *result = std::get_if<AuthResult>(&answer)) co_return *result;
    const Json &obj = std::get<Json>(answer);
    try {
        if (isTrue(obj, "ok")) {
            co_return succeeded(normalized);
        }
        co_return failure(
            optText(obj, "error").value_or(QStringLiteral("Não foi possível reenviar")));
    } catch (const ShapeError &) {}
    co_return failure(kConnectionError);
}

} // namespace tessaly
