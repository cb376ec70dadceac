#pragma once

#include <QString>

#include <exception>
#include <string>

namespace tessaly {

// Base of every failure a server call raises. message() is the sentence it carries; text()
// is its text form, which the error display relies on ("Exception: " marks a general failure).
class AppException : public std::exception {
public:
    explicit AppException(QString message);
    const QString &message() const { return m_message; }
    virtual QString text() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// No session token, or the server no longer accepts it (401).
class UnauthenticatedException final : public AppException {
public:
    UnauthenticatedException();
};

// The finished-game save could not reach the server (or it answered 5xx): the save is queued.
class NetworkUnavailableException final : public AppException {
public:
    NetworkUnavailableException();
};

// An ordinary failure carrying one message: the server's "error" text or a fixed sentence.
class GeneralFailure : public AppException {
public:
    using AppException::AppException;
    QString text() const override { return QStringLiteral("Exception: ") + message(); }
};

// What the call needed is gone with its owner (the network manager, the service): the
// application or its context is shutting down. Nothing more was done and nothing is retried.
class CancelledException final : public AppException {
public:
    CancelledException();
};

// The exchange itself failed: nothing usable came back. The retry loop retries only these.
class RequestException : public AppException {
public:
    using AppException::AppException;
};

// The time limit of the call ran out before the complete answer arrived.
class TimeoutException final : public RequestException {
public:
    using RequestException::RequestException;
};

// No connection, a lost connection, a TLS failure or an answer the HTTP client could not read.
class ConnectionException final : public RequestException {
public:
    using RequestException::RequestException;
};

} // namespace tessaly
