#pragma once

#include "core/net/errors.h"
#include "core/net/http.h"
#include "core/training/training_records.h"
#include "core/utils/lifetime.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace tessaly {

class AuthService;

// The server refused the token twice, the second time after reading it afresh.
class TrainingAccessDeniedException final : public AppException {
public:
    TrainingAccessDeniedException();
};

// The account a run of sends works for is no longer the one signed in: nothing more is sent.
class TrainingOwnerChangedException final : public AppException {
public:
    TrainingOwnerChangedException();
};

// An error status of a training endpoint; the message is the server's "error" text or a
// fixed sentence with the status.
class TrainingRequestError final : public GeneralFailure {
public:
    TrainingRequestError(QString message, int status)
        : GeneralFailure(std::move(message)), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

struct TrainingFetchResult {
    QList<TrainingSession> sessions;
    QList<TrainingMeasure> measures;
    bool truncated = false;
};

// The server's training endpoints. Every request carries the account's token; a 401 is
// tried once more with the token read afresh, since another screen may just have renewed it.
class TrainingApi {
public:
    static constexpr int kChunkSize = 500;
    static constexpr std::chrono::milliseconds kTimeLimit{20000};
    // The pause before a request refused with 401 is sent again.
    static constexpr std::chrono::milliseconds kRetryDelay{600};
    // A team's whole history is far below this; anything larger is not our server talking.
    static constexpr qint64 kMaxFetchBytes = 64LL * 1024 * 1024;

    TrainingApi(ServerConfig config, QNetworkAccessManager *network, AuthService *auth);

    // Asked with the token about to be sent, before every request (the retry after a 401
    // included); false stops the call with TrainingOwnerChangedException.
    using RequestGuard = std::function<bool(const QString &token)>;

    QCoro::Task<TrainingFetchResult> fetch(qint64 teamId) const;
    // The number of measures the server did not accept.
    QCoro::Task<int> pushSession(TrainingSession session, QList<TrainingMeasure> measures,
                                 RequestGuard guard = {}) const;
    QCoro::Task<void> deleteMeasure(qint64 id) const;

    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }

    // Decodes a fetch answer's bytes (always UTF-8: JSON has no other charset).
    static TrainingFetchResult decodeFetch(const QByteArray &body);

private:
    QCoro::Task<HttpResponse> authed(HttpRequest request, RequestGuard guard = {}) const;
    // The request with the token the account holds now; throws when the guard refuses it.
    QCoro::Task<HttpResponse> sendWithToken(HttpRequest request, RequestGuard guard) const;

    HttpClient m_http;
    AuthService *m_auth;
    std::chrono::milliseconds m_retryDelay{kRetryDelay};
    Lifetime m_lifetime;
};

} // namespace tessaly
