#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

namespace tessaly {

// How long each kind of server call may take, each covering the whole exchange from sending
// the request to the last byte of the answer.
struct TimeLimits {
    using ms = std::chrono::milliseconds;
    ms loginTry{10000};  // login and register, per try
    ms account{15000};   // verify e-mail, resend code, forgot and reset password
    ms dataTry{15000};   // the data download, per try
    ms dataTotal{30000}; // the data download, all tries together
    ms write{15000};     // write-through, save-stats, account deletion, password change
    ms status{5000};     // session check
    ms healthTry{8000};  // health check, per try
    ms version{5000};    // update check
};

// The server address with the rule that keeps bearer tokens and passwords off plain http:
// only a loopback host may be spoken to over http; any other http address becomes https.
QString serverUrlFor(const QString &configured);
// The build-time address (TESSALY_SERVER_URL) after that rule.
QString serverUrl();

namespace detail {
// localhost, *.localhost, 127.0.0.0/8 and ::1.
bool isLocalHost(const QString &host);
} // namespace detail

// Where the services send their requests. The application builds one from the build
// setting; tests point it at a server of their own.
class ServerConfig {
public:
    explicit ServerConfig(QString configuredUrl, TimeLimits limits = {});
    static ServerConfig fromBuild();

    QString baseUrl() const { return serverUrlFor(m_configured); }
    // The base address followed directly by path (which begins with "/", and may carry a query).
    QUrl endpoint(const QString &path) const;
    const TimeLimits &limits() const { return m_limits; }

private:
    QString m_configured;
    TimeLimits m_limits;
};

} // namespace tessaly
