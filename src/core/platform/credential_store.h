#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace tessaly {

enum class CredentialStatus {
    Ok,
    NotFound,
    // No credential store on this machine (no keyring): nothing can be kept across restarts.
    Unavailable,
    Error,
};

struct CredentialRead {
    CredentialStatus status = CredentialStatus::NotFound;
    QString secret;
};

// The operating system's protected store for secrets. There is deliberately no plain-text
// fallback anywhere behind this interface: a machine without one simply keeps nothing.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual QCoro::Task<CredentialRead> read(QString key) = 0;
    virtual QCoro::Task<CredentialStatus> write(QString key, QString secret) = 0;
    virtual QCoro::Task<CredentialStatus> remove(QString key) = 0;
};

} // namespace tessaly
