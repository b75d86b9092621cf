#pragma once

// The device's pairing secrets, kept in the system keychain (never in the database, the preferences or a
// plain file). Keys: "pos_device_secret", "pos_register_id", "pos_register_name", "pos_business_name",
// "pos_currency_code".

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace ovra {

// The keychain could not be reached or refused the operation (locked, access denied, no Secret Service).
class SecretStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The stored text, or nothing when the key holds nothing.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Replaces any earlier value.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deleting a key that holds nothing is no error.
    virtual QCoro::Task<> remove(QString key) = 0;
};

// The system keychain (Secret Service on Linux, through the keychain module): one item per key under one service
// name. There is no fallback: when the keychain (or the module) cannot be reached, every operation raises
// SecretStoreError. While the app holds work for its first paint (first_paint.h), an operation waits for that.
class SecureSecretStore final : public SecretStore {
public:
    static constexpr const char *kServiceName = "Ovra POS";

    explicit SecureSecretStore(QString serviceName = QString::fromLatin1(kServiceName),
                               std::chrono::milliseconds timeout = std::chrono::seconds(30));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString service_;
    std::chrono::milliseconds timeout_;
};

}  // namespace ovra
