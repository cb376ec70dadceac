/*
 * Each call builds one QtKeychain job for this store's service and the given key, starts it,
 * awaits its finished signal and maps the job's error to a CredentialStatus. The job is held by a
 * unique_ptr with the DeleteLater deleter, and its insecure fallback is switched off before it
 * starts. Reads hand back the text only on success, and removals count a missing entry as done.
 */
#include "core/platform/keychain_credential_store.h"

#include "core/utils/delete_later.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace tessaly {
namespace {

template <typename JobT>
std::unique_ptr<JobT, DeleteLater> makeJob(const QString &service, const QString &key) {
    std::unique_ptr<JobT, DeleteLater> job(new JobT(service));
    // With auto-delete off, the job stays alive after finished, so its error and data can still be
    // read, and only the unique_ptr frees it.
    job->setAutoDelete(false);
    // QtKeychain can fall back to an unencrypted file; a session token must never land there.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// A missing back-end and an unimplemented call both read as Unavailable; every other error code
// becomes Error.
CredentialStatus statusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return CredentialStatus::Ok;
    case QKeychain::EntryNotFound:
        return CredentialStatus::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return CredentialStatus::Unavailable;
    default:
        return CredentialStatus::Error;
    }
}

template <typename JobT>
QCoro::Task<void> run(JobT *job) {
    // Connect before starting: some back-ends finish synchronously.
    auto finished = qCoro(static_cast<QKeychain::Job *>(job), &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<CredentialRead> KeychainCredentialStore::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    QCoro::Task<void> running = run(job.get());
    co_await running;
    const CredentialStatus status = statusOf(job->error());
    // A failed read returns an empty string, never whatever the job held.
    co_return CredentialRead{status, status == CredentialStatus::Ok ? job->textData() : QString()};
}

QCoro::Task<CredentialStatus> KeychainCredentialStore::write(QString key, QString secret) {
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(secret);
    QCoro::Task<void> running = run(job.get());
    co_await running;
    co_return statusOf(job->error());
}

QCoro::Task<CredentialStatus> KeychainCredentialStore::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    QCoro::Task<void> running = run(job.get());
    co_await running;
    const CredentialStatus status = statusOf(job->error());
    // Removing what was never there is not a failure.
    co_return status == CredentialStatus::NotFound ? CredentialStatus::Ok : status;
}

// Uses the default service name, Tessaly.
std::unique_ptr<CredentialStore> makeSystemCredentialStore() {
    return std::make_unique<KeychainCredentialStore>();
}

} // namespace tessaly
