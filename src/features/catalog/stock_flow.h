#pragma once

// The stock screen's state: its search text and "Only low" switch (cleared when the screen goes), the sorted rows
// of the local catalog, and the adjust sheet's value and save.

#include "core/state/cells/cells.h"
#include "features/catalog/stock_rows.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace ovra {

extern const StateCell<QString> stockSearchProvider;  // Life::AutoDispose
extern const StateCell<bool> onlyLowProvider;         // Life::AutoDispose
// The sorted rows of the catalog as it is now; loading and failing with the catalog.
extern const AsyncCell<std::shared_ptr<const StockRows>> stockRowsProvider;

// What the adjust sheet holds while it is open.
struct StockSheetState {
    std::int64_t value = 0;
    bool saving = false;
    bool typing = false;  // digits typed since the sheet opened or the last step add to the value
    bool operator==(const StockSheetState &) const = default;
};

class StockSheetFlow final : public Notifier<StockSheetState> {
public:
    StockSheetFlow() : Notifier<StockSheetState>(StockSheetState{}) {}
    void start(std::int64_t stock);
    void plus();
    void minus();  // never below 0; a value already below 0 can only be raised
    // A key typed on the keyboard: "0".."9", "back" (drops the last digit) or "clear" (0). The first digit after
    // the sheet opened or after a step starts a new number; the next ones add to it, up to kStockTypedMax.
    void typeKey(const QString &key);
    static constexpr std::int64_t kStockTypedMax = 9'999'999;
    [[nodiscard]] bool canMinus() const { return state().value >= 1; }
    // PATCH the product's or variant's stock; the local stock follows. Throws the server's refusal.
    QCoro::Task<> save(QString productId, std::optional<QString> variantId);
};
// One per opening of the sheet.
extern const Family<QString, NotifierCell<StockSheetFlow>> stockSheetFlowProvider;

}  // namespace ovra
