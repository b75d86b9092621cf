#include "core/data/secret_store.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace ovra {
namespace {

template <typename JobT>
std::unique_ptr<JobT> makeJob(const QString &service, const QString &key) {
    auto job = std::make_unique<JobT>(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);  // the keychain or nothing
    job->setKey(key);
    return job;
}

// Starts the job and waits for it, at most `timeout`; afterwards the job holds its error.
QCoro::Task<> run(QKeychain::Job &job, std::chrono::milliseconds timeout) {
    QKeychain::Job *raw = &job;
    job.start();
    const auto done = co_await qCoro(raw, &QKeychain::Job::finished, timeout);
    if (!done) throw SecretStoreError("The system keychain did not answer in time.");
}

[[noreturn]] void fail(const QKeychain::Job &job, const char *what) {
    throw SecretStoreError(std::string("Could not ") + what +
                           " the system keychain: " + job.errorString().toStdString());
}

}  // namespace

SecureSecretStore::SecureSecretStore(QString serviceName, std::chrono::milliseconds timeout)
    : service_(std::move(serviceName)), timeout_(timeout) {}

QCoro::Task<std::optional<QString>> SecureSecretStore::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
    co_await run(*job, timeout_);
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) fail(*job, "read from");
    co_return job->textData();
}

QCoro::Task<> SecureSecretStore::write(QString key, QString value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
    job->setTextData(value);
    co_await run(*job, timeout_);
    if (job->error() != QKeychain::NoError) fail(*job, "write to");
}

QCoro::Task<> SecureSecretStore::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
    co_await run(*job, timeout_);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) fail(*job, "delete from");
}

}  // namespace ovra
