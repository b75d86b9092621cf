/*
 * Reads, writes and removes secrets by turning the keychain module's callback into something a
 * coroutine can await. Each operation goes through run, which waits for the first paint, starts
 * the job and returns its answer, and then decides which outcomes count as errors. Failures
 * surface as SecretStoreError.
 */
#include "core/data/secret_store.h"

#include "core/platform/first_paint.h"
#include "core/platform/keychain_module.h"

#include <QFutureWatcher>
#include <QPromise>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace ovra {
namespace {

using platform::KeychainAnswer;
using platform::KeychainJob;

// Runs one keychain job and waits for it, at most `timeout`. The keychain (and the module that reaches it) is not
// asked before the first window has painted.
QCoro::Task<KeychainAnswer> run(KeychainJob job, QString service, QString key, QString value,
                                std::chrono::milliseconds timeout) {
    co_await first_paint::done();
    QString why;
    auto *keychain = platform::module<platform::KeychainModule>(platform::kKeychainModule, &why);
    if (!keychain) throw SecretStoreError("The system keychain cannot be reached: " + why.toStdString());
    // Shared with the callback, so an answer that comes after the timeout still finds a live
    // promise when this coroutine is gone.
    auto promise = std::make_shared<QPromise<KeychainAnswer>>();
    promise->start();
    QFutureWatcher<KeychainAnswer> watcher;
    watcher.setFuture(promise->future());
    keychain->start(job, service, key, value, [promise](const KeychainAnswer &answer) {
        promise->addResult(answer);
        promise->finish();
    });
    // An answer may already have arrived inside start; waiting for the signal is then needless.
    if (!watcher.isFinished()) {
        const auto finished = co_await qCoro(&watcher, &QFutureWatcherBase::finished, timeout);
        // Only the waiting ends here. The job is not cancelled, so a write reported as late may
        // still take effect.
        if (!finished) throw SecretStoreError("The system keychain did not answer in time.");
    }
    // A job dropped without an answer (the process ending) answers nothing.
    if (watcher.future().resultCount() == 0) throw SecretStoreError("The system keychain gave no answer.");
    co_return watcher.result();
}

[[noreturn]] void fail(const KeychainAnswer &answer, const char *what) {
    throw SecretStoreError(std::string("Could not ") + what + " the system keychain: " + answer.error.toStdString());
}

}  // namespace

SecureSecretStore::SecureSecretStore(QString serviceName, std::chrono::milliseconds timeout)
    : service_(std::move(serviceName)), timeout_(timeout) {}

QCoro::Task<std::optional<QString>> SecureSecretStore::read(QString key) {
    const QString none;
    const KeychainAnswer answer = co_await run(KeychainJob::read, service_, key, none, timeout_);
    // An absent key is a normal result for a read.
    if (answer.outcome == KeychainAnswer::Outcome::notFound) co_return std::nullopt;
    if (answer.outcome != KeychainAnswer::Outcome::done) fail(answer, "read from");
    co_return answer.text;
}

QCoro::Task<> SecureSecretStore::write(QString key, QString value) {
    const KeychainAnswer answer = co_await run(KeychainJob::write, service_, key, value, timeout_);
    // Anything but done is an error here, notFound included.
    if (answer.outcome != KeychainAnswer::Outcome::done) fail(answer, "write to");
}

QCoro::Task<> SecureSecretStore::remove(QString key) {
    const QString none;
    const KeychainAnswer answer = co_await run(KeychainJob::remove, service_, key, none, timeout_);
    // Only failed raises, so notFound passes as success.
    if (answer.outcome == KeychainAnswer::Outcome::failed) fail(answer, "delete from");
}

}  // namespace ovra
