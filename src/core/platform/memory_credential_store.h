#pragma once

#include "core/platform/credential_store.h"

#include <QHash>

namespace tessaly {

// A credential store that lives in memory only, for tests and for machines whose keyring
// cannot be used. It can play a machine without a keyring or one whose writes fail.
class MemoryCredentialStore final : public CredentialStore {
public:
    QCoro::Task<CredentialRead> read(QString key) override;
    QCoro::Task<CredentialStatus> write(QString key, QString secret) override;
    QCoro::Task<CredentialStatus> remove(QString key) override;

    // Every call answers Unavailable, as on a desktop without a keyring.
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    // Writes answer Error and store nothing; reads and removals still work.
    void setWritesFail(bool fail) { m_writesFail = fail; }

    bool contains(const QString &key) const { return m_secrets.contains(key); }
    QString secret(const QString &key) const { return m_secrets.value(key); }
    void put(const QString &key, const QString &secret) { m_secrets.insert(key, secret); }
    int writeCount() const { return m_writes; }

private:
    QHash<QString, QString> m_secrets;
    bool m_unavailable = false;
    bool m_writesFail = false;
    int m_writes = 0;
};

} // namespace tessaly
