#include "core/ticket/stock_check.h"

#include <set>
#include <utility>

namespace ovra {

std::optional<std::int64_t> trackedStock(const CatalogProduct &product, const std::optional<QString> &variantId) {
    if (!product.trackStock) return std::nullopt;
    if (isMeasured(product.saleUnit)) return std::nullopt;
    if (!variantId) {
        if (product.hasVariants()) return std::nullopt;
        return product.stock.value_or(0);
    }
    for (const auto &variant : product.variants) {
        if (variant.id == *variantId) return variant.stock.value_or(0);
    }
    return std::nullopt;
}

std::int64_t quantityInTicket(const TicketLines &lines, const QString &productId,
                              const std::optional<QString> &variantId) {
    std::int64_t sum = 0;
    for (const auto &line : lines) {
        if (!line.isWeighed() && line.productId == productId && line.variantId == variantId)
            sum = checkedAdd(sum, line.quantity, "INVALID_QUANTITY");
    }
    return sum;
}

std::vector<Overstock> overstockOf(const TicketLines &lines, const ProductLookup &lookup) {
    std::vector<Overstock> out;
    std::set<QString> handled;
    for (const auto &line : lines) {
        if (!line.productId || line.isWeighed()) continue;
        const QString pair = *line.productId + QLatin1Char('/') + line.variantId.value_or(QString());
        if (!handled.insert(pair).second) continue;
        const CatalogProduct *product = lookup(*line.productId);
        if (!product) continue;
        const auto stock = trackedStock(*product, line.variantId);
        if (!stock) continue;
        const std::int64_t quantity = quantityInTicket(lines, *line.productId, line.variantId);
        if (*stock >= quantity) continue;
        QString name = line.name;
        if (line.variantLabel) name += QStringLiteral(" · ") + *line.variantLabel;
        out.push_back(Overstock{*line.productId, line.variantId, std::move(name), quantity, *stock});
    }
    return out;
}

std::vector<Overstock> overstockFor(const TicketState &ticket, const AsyncValue<CatalogData> &catalog) {
    if (catalog.hasError() || !catalog.hasValue()) return {};
    const CatalogData &data = *catalog.value();
    return overstockOf(ticket.lines, [&data](const QString &id) { return data.find(id); });
}

}  // namespace ovra
