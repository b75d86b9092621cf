// The keychain module: QtKeychain. Opened by the App library the first time a secret is read or written
// (core/platform/keychain_module.h).
#include "core/platform/keychain_module.h"

#include <qt6keychain/keychain.h>

namespace ovra::platform {

namespace {

// Keeps no state between calls: each start() makes its own QtKeychain job, and the job carries the
// callback until it finishes.
class QtKeychainModule final : public KeychainModule {
public:
    void start(KeychainJob kind, const QString &service, const QString &key, const QString &value,
               std::function<void(const KeychainAnswer &)> finished) override {
        QKeychain::Job *job = nullptr;
        switch (kind) {
            case KeychainJob::read:
                job = new QKeychain::ReadPasswordJob(service);
                break;
            case KeychainJob::write: {
                auto *write = new QKeychain::WritePasswordJob(service);
                write->setTextData(value);
                job = write;
                break;
            }
            case KeychainJob::remove:
                job = new QKeychain::DeletePasswordJob(service);
                break;
        }
        // The job deletes itself after finished is emitted, so nothing here keeps or frees the
        // pointer.
        job->setAutoDelete(true);
        job->setInsecureFallback(false);  // the keychain or nothing
        job->setKey(key);
        // The job is also the connection's context, so the lambda, with the moved callback inside
        // it, goes away together with the job.
        QObject::connect(job, &QKeychain::Job::finished, job, [job, kind, finished = std::move(finished)] {
            KeychainAnswer answer;
            if (job->error() == QKeychain::NoError) {
                answer.outcome = KeychainAnswer::Outcome::done;
                // The cast holds because a read kind always made a ReadPasswordJob above.
                if (kind == KeychainJob::read) answer.text = static_cast<QKeychain::ReadPasswordJob *>(job)->textData();
            } else if (job->error() == QKeychain::EntryNotFound) {
                answer.outcome = KeychainAnswer::Outcome::notFound;
            } else {
                // The outcome stays at its default, failed.
                answer.error = job->errorString();
            }
            finished(answer);
        });
        // Started last, once the key, the flags and the connection are in place.
        job->start();
    }
};

}  // namespace

}  // namespace ovra::platform

// Returns null when the caller's abi number differs from the one built in here, which openModule()
// reports as a module built for another version.
OVRA_PLATFORM_MODULE_ENTRY(keychain) {
    static ovra::platform::QtKeychainModule keychain;
    return abi == ovra::platform::kModuleAbi ? &keychain : nullptr;
}
