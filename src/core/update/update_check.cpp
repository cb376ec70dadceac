/*
 * Asks the server whether it is healthy and whether it offers a newer version for a platform key.
 * checkForUpdate reads the platform's object from the JSON answer into UpdateInfo and keeps it
 * only when isNewerVersion says it beats the installed version. The helpers throw BadAnswer on a
 * key of the wrong type, and checkForUpdate catches it with the other errors and hands one line to
 * the reporter or to the debug log.
 */
#include "core/update/update_check.h"

#include "core/build_config.h"
#include "core/net/errors.h"
#include "core/net/http.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>

namespace tessaly {

QString loadAppVersion() { return QString::fromUtf8(build::kAppVersion).trimmed(); }

// Every exception from the request counts as an unhealthy server and gives false.
QCoro::Task<bool> checkServerHealth(ServerConfig config, QNetworkAccessManager *network) {
    const HttpClient http(config, network);
    HttpRequest request;
    request.path = QStringLiteral("/health");
    request.timeLimit = config.limits().healthTry;
    try {
        QCoro::Task<HttpResponse> checking = httpWithRetry(http, request);
        const HttpResponse answer = co_await checking;
        co_return isSuccess(answer.status);
    } catch (const std::exception &) {}
    co_return false;
}

namespace {

// Reading the version answer found a key of the wrong type.
struct BadAnswer {
    QString what;
};

// A missing or null key gives an empty text; any other non-string value throws BadAnswer and ends
// the whole check with a report.
QString textOrEmpty(const Json &obj, const char *key) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return {};
    if (!it->is_string())
        throw BadAnswer{QStringLiteral("\"%1\" não é um texto").arg(QLatin1String(key))};
    return fromStd(it->get<std::string>());
}

// The package size is a check of our own on top of the digest: a value we cannot read
// counts as not given rather than failing the whole check.
qint64 sizeOrZero(const Json &obj) {
    const auto it = obj.find("size");
    if (it == obj.end()) return 0;
    if (it->is_number_unsigned())
        return qint64(std::min<std::uint64_t>(it->get<std::uint64_t>(), INT64_MAX));
    // Negative integers count as not given; e.g. -5 gives 0, and a string "12345" gives 12345
    // while "abc" gives 0.
    if (it->is_number_integer()) return std::max<qint64>(0, it->get<std::int64_t>());
    if (it->is_string()) {
        bool ok = false;
        const qint64 n = fromStd(it->get<std::string>()).trimmed().toLongLong(&ok);
        return ok && n > 0 ? n : 0;
    }
    return 0;
}

// The whole part must parse as a number; "3-beta" or "3rc" gives 0, not 3.
qint64 leadingNumber(const QString &part) {
    bool ok = false;
    const qint64 n = part.toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

// Examples: "1.10" against "1.9.5" gives true, since 10 > 9; "2.0" against "2.0.0" gives false,
// since missing parts count 0; a fourth part is never compared.
bool isNewerVersion(const QString &remote, const QString &current) {
    const QStringList r = remote.split(u'.');
    const QStringList c = current.split(u'.');
    for (int i = 0; i < 3; ++i) {
        const qint64 a = i < r.size() ? leadingNumber(r[i]) : 0;
        const qint64 b = i < c.size() ? leadingNumber(c[i]) : 0;
        if (a != b) return a > b;
    }
    return false;
}

QStringList parseUpdateNotes(const Json &value) {
    QStringList notes;
    if (value.is_array()) {
        for (const Json &element : value) {
            const QString text =
                element.is_string() ? fromStd(element.get<std::string>()) : fromStd(element.dump());
            if (!text.trimmed().isEmpty()) notes.append(text.trimmed());
        }
    } else if (value.is_string()) {
        // Runs of CR and LF split as one break, so CRLF line ends produce no empty notes.
        static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
        for (const QString &line : fromStd(value.get<std::string>()).split(lineBreaks)) {
            if (!line.trimmed().isEmpty()) notes.append(line.trimmed());
        }
    }
    return notes;
}

QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(ServerConfig config,
                                                      QNetworkAccessManager *network,
                                                      QString currentVersion, QString platformKey,
                                                      FailureReporter reportFailure) {
    const HttpClient http(config, network);
    HttpRequest request;
    // The current time in milliseconds makes every request URL distinct, so no cached answer is
    // reused.
    request.path =
        QStringLiteral("/app/version?t=%1&updater=zip").arg(QDateTime::currentMSecsSinceEpoch());
    request.timeLimit = config.limits().version;

    QString failure;
    try {
        QCoro::Task<HttpResponse> asking = http.send(request);
        const HttpResponse answer = co_await asking;
        // A non-success status ends the check without a report.
        if (!isSuccess(answer.status)) co_return std::nullopt;
        const Json body = parseJsonOrDiscarded(answer.text().toStdString());
        if (!body.is_object()) throw BadAnswer{QStringLiteral("resposta não é um objeto JSON")};
        const auto entry = body.find(toStd(platformKey));
        // A missing or null platform key means no update for this platform, not a failure.
        if (entry == body.end() || entry->is_null()) co_return std::nullopt;
        if (!entry->is_object())
            throw BadAnswer{QStringLiteral("\"%1\" não é um objeto").arg(platformKey)};

        UpdateInfo info;
        info.version = textOrEmpty(*entry, "version").trimmed();
        info.url = textOrEmpty(*entry, "url");
        info.sha256 = textOrEmpty(*entry, "sha256").trimmed().toLower();
        info.size = sizeOrZero(*entry);
        // Without a version or a URL there is nothing to offer, and nothing is reported.
        if (info.version.isEmpty() || info.url.isEmpty()) co_return std::nullopt;
        if (!isNewerVersion(info.version, currentVersion.trimmed())) co_return std::nullopt;
        const auto notes = entry->find("notes");
        if (notes != entry->end()) info.notes = parseUpdateNotes(*notes);
        co_return info;
    } catch (const CancelledException &) {
        // Its owner has gone, and the reporter may have gone with it.
        co_return std::nullopt;
    } catch (const BadAnswer &bad) {
        failure = bad.what;
    } catch (const AppException &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Only BadAnswer, AppException and other std::exception cases reach this point; returns and
    // cancellation leave earlier.
    const QString line = QStringLiteral("ERRO ao verificar atualização: ") + failure;
    if (reportFailure)
        reportFailure(line);
    else
        qWarning().noquote() << line;
    co_return std::nullopt;
}

} // namespace tessaly
