#pragma once

// The keychain module (libovra_module_keychain.so): the system keychain through QtKeychain (the Secret Service over
// D-Bus, libsecret and GLib), opened the first time a secret is read or written.

#include "core/platform/platform_module.h"

#include <QString>

#include <functional>

namespace ovra::platform {

enum class KeychainJob { read, write, remove };

struct KeychainAnswer {
    enum class Outcome { done, notFound, failed };
    Outcome outcome = Outcome::failed;
    QString text;   // read: the stored text
    QString error;  // failed: the keychain's own words
};

class KeychainModule {
public:
    // Starts one job on the item `key` of `service` (`value` is written by a write) with no plain-file fallback.
    // `finished` is called once, later, on the calling thread, unless the job never ends.
    virtual void start(KeychainJob job, const QString &service, const QString &key, const QString &value,
                       std::function<void(const KeychainAnswer &)> finished) = 0;

protected:
    ~KeychainModule() = default;
};

inline constexpr const char *kKeychainModule = "keychain";

}  // namespace ovra::platform
