/*
 * Serves the CredentialStore calls from a hash, with two switches that play an unavailable keyring
 * or failing writes.
 */
#include "core/platform/memory_credential_store.h"

namespace tessaly {

QCoro::Task<CredentialRead> MemoryCredentialStore::read(QString key) {
    if (m_unavailable) co_return CredentialRead{CredentialStatus::Unavailable, {}};
    const auto it = m_secrets.constFind(key);
    if (it == m_secrets.constEnd()) co_return CredentialRead{CredentialStatus::NotFound, {}};
    co_return CredentialRead{CredentialStatus::Ok, *it};
}

QCoro::Task<CredentialStatus> MemoryCredentialStore::write(QString key, QString secret) {
    // Counted before the checks, so unavailable and failing writes are counted too.
    ++m_writes;
    if (m_unavailable) co_return CredentialStatus::Unavailable;
    if (m_writesFail) co_return CredentialStatus::Error;
    m_secrets.insert(key, secret);
    co_return CredentialStatus::Ok;
}

QCoro::Task<CredentialStatus> MemoryCredentialStore::remove(QString key) {
    if (m_unavailable) co_return CredentialStatus::Unavailable;
    // Removing an absent key still answers Ok, as the keychain store does.
    m_secrets.remove(key);
    co_return CredentialStatus::Ok;
}

} // namespace tessaly
