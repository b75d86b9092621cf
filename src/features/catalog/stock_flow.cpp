/*
 * Feeds the stock list and drives the adjust sheet. The rows follow the catalog: a change reruns
 * the load, which waits for the catalog and then sorts on a worker thread. The sheet's flow starts
 * from the current stock, takes steps and typed keys, and sends the number with `save`; its
 * `typing` flag decides whether a digit extends the number or starts a new one.
 */
#include "features/catalog/stock_flow.h"

#include "core/state/admin/catalog_admin.h"
#include "core/ticket/catalog_cells.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace ovra {

const StateCell<QString> stockSearchProvider{QStringLiteral("stockSearchProvider"), QString(), Life::AutoDispose};
const StateCell<bool> onlyLowProvider{QStringLiteral("onlyLowProvider"), false, Life::AutoDispose};

namespace {
// The rows are sorted on a worker thread (the packed products may be read from any thread): a catalog of 100,000
// products takes a good part of a second to fold and sort, which the screen must not wait for.
QCoro::Task<std::shared_ptr<const StockRows>> loadStockRows(QCoro::Task<CatalogData> catalog) {
    const CatalogData data = co_await std::move(catalog);
    QFuture<std::shared_ptr<const StockRows>> sorting = QtConcurrent::run(stockRows, data.products);
    co_return co_await sorting;
}
}  // namespace

const AsyncCell<std::shared_ptr<const StockRows>> stockRowsProvider{
    QStringLiteral("stockRowsProvider"),
    [](Ref &ref) {
        (void)ref.watch(catalogChangesProvider);
        // The watch above is there to rerun this load when the catalog changes; its value is not
        // used.
        return loadStockRows(ref.future(catalogProvider));
    },
    Life::AutoDispose};

void StockSheetFlow::start(std::int64_t stock) {
    setState(StockSheetState{.value = stock});
}

void StockSheetFlow::plus() {
    StockSheetState next = state();
    ++next.value;
    // Ends the typed number: after 12 and a step to 13, the digit 5 gives 5, not 135.
    next.typing = false;
    setState(next);
}

void StockSheetFlow::minus() {
    if (!canMinus()) return;
    StockSheetState next = state();
    --next.value;
    next.typing = false;
    setState(next);
}

void StockSheetFlow::typeKey(const QString &key) {
    StockSheetState next = state();
    if (next.saving) return;
    if (key == QLatin1String("clear")) {
        next.value = 0;
    } else if (key == QLatin1String("back")) {
        // A negative stock counts as 0 here, so -25 becomes 0 and not -2.
        next.value = std::max<std::int64_t>(next.value, 0) / 10;
    } else if (key.size() == 1 && key.front().isDigit()) {
        const std::int64_t digit = key.front().digitValue();
        const std::int64_t base = next.typing ? std::max<std::int64_t>(next.value, 0) : 0;
        // Tested before multiplying. With a limit of 9999999 a base up to 999999 may take one more
        // digit; a base of 1000000 ignores the key.
        if (base > (kStockTypedMax - digit) / 10) return;  // one digit more than the largest typed stock
        next.value = base * 10 + digit;
    } else {
        return;
    }
    next.typing = true;
    setState(next);
}

QCoro::Task<> StockSheetFlow::save(QString productId, std::optional<QString> variantId) {
    if (state().saving) co_return;
    // Keeps the flow alive across the wait, as the sheet may close before the answer comes.
    auto self = shared_from_this();
    const auto service = ref().read(productServiceProvider);
    const std::int64_t value = state().value;
    setState(StockSheetState{.value = value, .saving = true});
    try {
        QCoro::Task<> saving = service->adjustStock(std::move(productId), std::move(variantId), value);
        co_await std::move(saving);
    } catch (...) {
        // Clears `saving` before passing the failure on, so another try is possible. A flow that
        // is no longer mounted must not have its state set.
        if (mounted()) setState(StockSheetState{.value = state().value, .saving = false});
        throw;
    }
    if (mounted()) setState(StockSheetState{.value = state().value, .saving = false});
}

const Family<QString, NotifierCell<StockSheetFlow>> stockSheetFlowProvider{
    QStringLiteral("stockSheetFlowProvider"), [](Ref &, const QString &) { return std::make_shared<StockSheetFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
