#pragma once

#include "core/data/secret_store.h"

#include <map>

namespace ovra {

// Pairing secrets held in this process's memory only, never written anywhere: the demo run pairs afresh with
// the demo backend on every start, so nothing has to outlive the process.
class ProcessSecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        const auto it = values_.find(key);
        co_return it == values_.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QCoro::Task<> write(QString key, QString value) override {
        values_[key] = value;
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        values_.erase(key);
        co_return;
    }

private:
    std::map<QString, QString> values_;
};

}  // namespace ovra
