#include "core/platform/memory_credential_store.h"

namespace tessaly {

QCoro::Task<CredentialRead> MemoryCredentialStore::read(QString key) {
    if (_unavailable) co_return CredentialRead{CredentialStatus::Unavailable, {}};
    const auto it = _secrets.constFind(key);
    if (it == _secrets.constEnd()) co_return CredentialRead{CredentialStatus::NotFound, {}};
    co_return CredentialRead{CredentialStatus::Ok, *it};
}

QCoro::Task<CredentialStatus> MemoryCredentialStore::write(QString key, QString secret) {
    ++_writes;
    if (_unavailable) co_return CredentialStatus::Unavailable;
    if (_writesFail) co_return CredentialStatus::Error;
    _secrets.insert(key, secret);
    co_return CredentialStatus::Ok;
}

QCoro::Task<CredentialStatus> MemoryCredentialStore::remove(QString key) {
    if (_unavailable) co_return CredentialStatus::Unavailable;
    _secrets.remove(key);
    co_return CredentialStatus::Ok;
}

} // namespace tessaly
