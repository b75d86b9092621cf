#include "features/catalog/stock_flow.h"

#include "core/state/admin/catalog_admin.h"
#include "core/ticket/catalog_cells.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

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
        return loadStockRows(ref.future(catalogProvider));
    },
    Life::AutoDispose};

void StockSheetFlow::start(std::int64_t stock) {
    setState(StockSheetState{.value = stock});
}

void StockSheetFlow::plus() {
    StockSheetState next = state();
    ++next.value;
    setState(next);
}

void StockSheetFlow::minus() {
    if (!canMinus()) return;
    StockSheetState next = state();
    --next.value;
    setState(next);
}

QCoro::Task<> StockSheetFlow::save(QString productId, std::optional<QString> variantId) {
    if (state().saving) co_return;
    auto self = shared_from_this();
    const auto service = ref().read(productServiceProvider);
    const std::int64_t value = state().value;
    setState(StockSheetState{.value = value, .saving = true});
    try {
        QCoro::Task<> saving = service->adjustStock(std::move(productId), std::move(variantId), value);
        co_await std::move(saving);
    } catch (...) {
        if (mounted()) setState(StockSheetState{.value = state().value, .saving = false});
        throw;
    }
    if (mounted()) setState(StockSheetState{.value = state().value, .saving = false});
}

const Family<QString, NotifierCell<StockSheetFlow>> stockSheetFlowProvider{
    QStringLiteral("stockSheetFlowProvider"), [](Ref &, const QString &) { return std::make_shared<StockSheetFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
