/*
 * Compares what the ticket holds with the catalog's stock and lists the products and variants that
 * fall short. Both product forms are first reduced to a StockView, so one set of rules serves
 * them, and the templates behind the public overloads do the work. overstockFor supplies the
 * lookup from the loaded catalog.
 */
#include "core/ticket/stock_check.h"

#include <set>
#include <type_traits>
#include <utility>

namespace ovra {

namespace {

// What the rules read of a product, the same for a CatalogProduct and a packed record.
struct StockView {
    bool tracked;
    SaleUnit unit;
    bool hasVariants;
    // Empty when no figure is stored, which stockOf reads as 0 for a tracked product.
    std::optional<std::int64_t> stock;
};

StockView viewOf(const CatalogProduct &p) {
    return {p.trackStock, p.saleUnit, p.hasVariants(), p.stock};
}

StockView viewOf(const ProductRecord &p) {
    return {p.trackStock(), p.saleUnit(), p.hasVariants(), p.stock()};
}

template <typename Product>
std::optional<std::int64_t> stockOf(const Product &product, const std::optional<QString> &variantId) {
    const StockView view = viewOf(product);
    if (!view.tracked) return std::nullopt;
    if (isMeasured(view.unit)) return std::nullopt;
    if (!variantId) {
        if (view.hasVariants) return std::nullopt;
        return view.stock.value_or(0);
    }
    // Must be decided at compile time: variants is a field in one type and a method in the other,
    // so neither branch would compile for both.
    if constexpr (std::is_same_v<Product, CatalogProduct>) {
        for (const auto &variant : product.variants) {
            if (variant.id == *variantId) return variant.stock.value_or(0);
        }
    } else {
        for (const auto &variant : product.variants()) {
            if (variant.id() == *variantId) return variant.stock().value_or(0);
        }
    }
    return std::nullopt;
}

template <typename Lookup>
std::vector<Overstock> overstock(const TicketLines &lines, const Lookup &lookup) {
    std::vector<Overstock> out;
    std::set<QString> handled;
    for (const auto &line : lines) {
        if (!line.productId || line.isWeighed()) continue;
        const QString pair = *line.productId + QLatin1Char('/') + line.variantId.value_or(QString());
        // The pair is marked at its first line, and the quantity below is summed over the whole
        // ticket. Two lines of 3 against a stock of 5 give one warning with quantity 6.
        if (!handled.insert(pair).second) continue;
        const auto *product = lookup(*line.productId);
        if (!product) continue;
        const auto stock = trackedStock(*product, line.variantId);
        if (!stock) continue;
        const std::int64_t quantity = quantityInTicket(lines, *line.productId, line.variantId);
        // Selling exactly what is left gives no warning.
        if (*stock >= quantity) continue;
        QString name = line.name;
        if (line.variantLabel) name += QStringLiteral(" · ") + *line.variantLabel;
        out.push_back(Overstock{*line.productId, line.variantId, std::move(name), quantity, *stock});
    }
    return out;
}

}  // namespace

std::optional<std::int64_t> trackedStock(const CatalogProduct &product, const std::optional<QString> &variantId) {
    return stockOf(product, variantId);
}

std::optional<std::int64_t> trackedStock(const ProductRecord &product, const std::optional<QString> &variantId) {
    return stockOf(product, variantId);
}

std::int64_t quantityInTicket(const TicketLines &lines, const QString &productId,
                              const std::optional<QString> &variantId) {
    std::int64_t sum = 0;
    for (const auto &line : lines) {
        // A line without a product has an empty productId, which never equals the id asked for.
        if (!line.isWeighed() && line.productId == productId && line.variantId == variantId)
            sum = checkedAdd(sum, line.quantity, "INVALID_QUANTITY");
    }
    return sum;
}

std::vector<Overstock> overstockOf(const TicketLines &lines, const ProductLookup &lookup) {
    return overstock(lines, lookup);
}

std::vector<Overstock> overstockOf(const TicketLines &lines, const RecordLookup &lookup) {
    return overstock(lines, lookup);
}

std::vector<Overstock> overstockFor(const TicketState &ticket, const AsyncValue<CatalogData> &catalog) {
    // An error takes precedence, even if a value is present as well.
    if (catalog.hasError() || !catalog.hasValue()) return {};
    const CatalogData &data = *catalog.value();
    // The lookup keeps a reference to data, so it must not outlive this call.
    return overstockOf(ticket.lines, RecordLookup([&data](const QString &id) { return data.find(id); }));
}

}  // namespace ovra
