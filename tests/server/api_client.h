#pragma once

#include "domain/json.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>

#include <string>

namespace tessaly::test {

struct ApiReply {
    int status = 0; // 0 when no HTTP answer arrived
    QByteArray body;
    QByteArray contentType;

    // The body as JSON (a discarded value when it is not JSON).
    Json json() const { return Json::parse(body.toStdString(), nullptr, false); }
    // The "error" text of the body, or empty.
    std::string error() const {
        const Json j = json();
        return j.is_object() && j.contains("error") && j["error"].is_string()
                   ? j["error"].get<std::string>()
                   : std::string();
    }
};

// A small synchronous HTTP client for the server tests (waits on a local event loop).
class ApiClient {
public:
    explicit ApiClient(QString baseUrl) : m_baseUrl(std::move(baseUrl)) {}

    ApiReply get(const QString &path, const QString &token = {});
    ApiReply post(const QString &path, const Json &body, const QString &token = {});
    ApiReply postRaw(const QString &path, const QByteArray &body, const QString &token = {});
    ApiReply del(const QString &path, const QString &token = {});
    ApiReply send(const QByteArray &method, const QString &path, const QByteArray &body,
                  const QString &token);

private:
    QString m_baseUrl;
    QNetworkAccessManager m_manager;
};

} // namespace tessaly::test
