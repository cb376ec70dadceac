/*
 * Works out where requests go: a configured http address becomes https unless its host is
 * loopback, which isLocalHost decides. ServerConfig keeps the configured text and applies that
 * rule on each baseUrl call, so endpoint appends its path to the rewritten base.
 */
#include "core/net/server_config.h"

#include "core/build_config.h"

#include <QStringList>

namespace tessaly {

namespace detail {

bool isLocalHost(const QString &rawHost) {
    QString host = rawHost.toLower();
    // Brackets are stripped so "[::1]" compares as "::1".
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    if (host == u"localhost" || host == u"::1") return true;
    if (host.endsWith(u".localhost")) return true;
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4) return false;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok || parts[i].isEmpty() || numbers[i] < 0 || numbers[i] > 255) return false;
        // toInt alone would accept a part such as "+127"; only plain digits pass.
        for (const QChar c : parts[i])
            if (!c.isDigit()) return false;
    }
    return numbers[0] == 127;
}

} // namespace detail

QString serverUrlFor(const QString &configured) {
    const QUrl url(configured, QUrl::StrictMode);
    // Text that QUrl rejects in strict mode, or that lacks a scheme or host, is returned as it
    // was.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return configured;
    if (url.scheme().compare(u"http", Qt::CaseInsensitive) == 0 &&
        !detail::isLocalHost(url.host())) {
        const qsizetype colon = configured.indexOf(u':');
        return QStringLiteral("https") + configured.mid(colon);
    }
    return configured;
}

QString serverUrl() { return serverUrlFor(QString::fromUtf8(build::kServerUrl)); }

ServerConfig::ServerConfig(QString configuredUrl, TimeLimits limits)
    : m_configured(std::move(configuredUrl)), m_limits(limits) {}

ServerConfig ServerConfig::fromBuild() {
    return ServerConfig(QString::fromUtf8(build::kServerUrl));
}

QUrl ServerConfig::endpoint(const QString &path) const { return QUrl(baseUrl() + path); }

} // namespace tessaly
