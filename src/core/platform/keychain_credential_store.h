#pragma once

#include "core/platform/credential_store.h"

#include <memory>

namespace tessaly {

// Secrets in the desktop's credential store through QtKeychain (Credential Manager on
// Windows, Secret Service or KWallet on Linux).
class KeychainCredentialStore final : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Tessaly"));

    QCoro::Task<CredentialRead> read(QString key) override;
    QCoro::Task<CredentialStatus> write(QString key, QString secret) override;
    QCoro::Task<CredentialStatus> remove(QString key) override;

private:
    QString m_service;
};

// The store the application uses outside tests.
std::unique_ptr<CredentialStore> makeSystemCredentialStore();

} // namespace tessaly
