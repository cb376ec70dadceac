/*
 * Synchronous HTTP for the server tests. The verb helpers all go through send, which builds the
 * request, blocks on a local event loop until the reply finishes, and copies the status, body and
 * content type into an ApiReply.
 */
#include "api_client.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace tessaly::test {

ApiReply ApiClient::get(const QString &path, const QString &token) {
    return send("GET", path, {}, token);
}

ApiReply ApiClient::post(const QString &path, const Json &body, const QString &token) {
    return send("POST", path, QByteArray::fromStdString(body.dump()), token);
}

// Sends the bytes as given, so tests can post bodies that are not valid JSON.
ApiReply ApiClient::postRaw(const QString &path, const QByteArray &body, const QString &token) {
    return send("POST", path, body, token);
}

ApiReply ApiClient::del(const QString &path, const QString &token) {
    return send("DELETE", path, {}, token);
}

ApiReply ApiClient::send(const QByteArray &method, const QString &path, const QByteArray &body,
                         const QString &token) {
    QNetworkRequest request(QUrl(m_baseUrl + path));
    if (method == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json; charset=utf-8"));
    // An empty token sends no Authorization header at all.
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply finished before the connection was made, finished was already emitted and exec
    // would never return, so the loop runs only while the reply is still open.
    if (!reply->isFinished()) loop.exec();
    ApiReply out;
    // A reply with no HTTP answer has no status attribute, and toInt turns that into 0.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    reply->deleteLater();
    return out;
}

} // namespace tessaly::test
