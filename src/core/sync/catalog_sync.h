#pragma once

// The two catalog refreshes that keep the local cache fresh: the catalog itself (products, variants, categories
// and the settings that travel with them), asked for by version, and the stock levels, asked for since the last
// successful call.

#include "core/async/clock.h"
#include "core/data/pos_repository.h"
#include "core/db/pos_database.h"
#include "core/models/bootstrap.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace ovra {

// Runs with the settings a catalog answer carried, before anything of that answer is stored.
using SettingsHandler = std::function<QCoro::Task<>(PosSettingsSnapshot)>;

class CatalogSync final {
public:
    CatalogSync(PosApi &api, PosDatabase &db, SettingsHandler onSettings);

    // Asks for the changes since the stored version (everything with `force` or without one), hands on the
    // settings, stores the changes and gives the version now held. An answer that changes nothing writes nothing.
    QCoro::Task<std::int64_t> sync(bool force);

private:
    PosApi &api_;
    PosDatabase &db_;
    SettingsHandler onSettings_;
};

class StockSync final {
public:
    StockSync(PosApi &api, PosDatabase &db, Clock &clock);

    // Asks for the stock levels changed since the last successful call (all of them the first time), stores
    // them and gives how many products now hold another level. A failure keeps the point to ask from.
    QCoro::Task<std::int64_t> sync();

    [[nodiscard]] const std::optional<QDateTime> &since() const { return since_; }

private:
    PosApi &api_;
    PosDatabase &db_;
    Clock &clock_;
    std::optional<QDateTime> since_;  // in memory only: every start of the app asks for everything once
};

}  // namespace ovra
