#pragma once

// A secret store held in memory, with a log of operations and an injectable failure, for tests.

#include "core/data/secret_store.h"

#include <QStringList>

#include <map>
#include <optional>

namespace ovra::test {

class MemorySecretStore final : public SecretStore {
public:
    std::map<QString, QString> values;
    QStringList log;                   // "read key", "write key=value", "remove key", in order
    std::optional<QString> failOnKey;  // any operation on this key raises SecretStoreError

    QCoro::Task<std::optional<QString>> read(QString key) override {
        log << "read " + key;
        check(key);
        const auto it = values.find(key);
        co_return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QCoro::Task<> write(QString key, QString value) override {
        log << "write " + key + "=" + value;
        check(key);
        values[key] = value;
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        log << "remove " + key;
        check(key);
        values.erase(key);
        co_return;
    }

private:
    void check(const QString &key) const {
        if (failOnKey == key) throw SecretStoreError("keychain locked");
    }
};

}  // namespace ovra::test
