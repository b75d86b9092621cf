#pragma once

// Products and variants with tracked stock that the open ticket holds in larger quantities than the local catalog
// shows. Selling more is allowed; the charge gate warns first.

#include "core/models/catalog.h"
#include "core/state/cells/cells.h"
#include "core/ticket/catalog_cells.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_state.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ovra {

// One warning.
struct Overstock {
    QString productId;
    std::optional<QString> variantId;
    QString name;  // the line's name, and " · " with its variant label when it has one
    std::int64_t quantity = 0;
    std::int64_t stock = 0;

    bool operator==(const Overstock &) const = default;
};

// The stock that counts for the product or variant, or none when stock is not watched for it (not tracked, sold
// by weight or volume, a product with active variants asked without one, an unknown variant). Nothing stored
// counts as 0.
[[nodiscard]] std::optional<std::int64_t> trackedStock(const CatalogProduct &product,
                                                       const std::optional<QString> &variantId);
[[nodiscard]] std::optional<std::int64_t> trackedStock(const ProductRecord &product,
                                                       const std::optional<QString> &variantId);
// Units of that product and variant on lines that are not weighed (no variant matches no variant).
[[nodiscard]] std::int64_t quantityInTicket(const TicketLines &lines, const QString &productId,
                                            const std::optional<QString> &variantId);

// Finds a catalog product by id; null when there is none.
using ProductLookup = std::function<const CatalogProduct *(const QString &productId)>;
using RecordLookup = std::function<const ProductRecord *(const QString &productId)>;

// One warning per product and variant whose tracked stock is below its quantity, in the order of its first line.
[[nodiscard]] std::vector<Overstock> overstockOf(const TicketLines &lines, const ProductLookup &lookup);
[[nodiscard]] std::vector<Overstock> overstockOf(const TicketLines &lines, const RecordLookup &lookup);

// The open ticket's warnings; empty while the catalog has not loaded (or failed to).
[[nodiscard]] std::vector<Overstock> overstockFor(const TicketState &ticket, const AsyncValue<CatalogData> &catalog);

inline const Cell<std::vector<Overstock>> overstockProvider{QStringLiteral("overstockProvider"), [](Ref &ref) {
                                                                const auto catalog = ref.watch(catalogProvider);
                                                                return overstockFor(ref.watch(ticketProvider), catalog);
                                                            }};

}  // namespace ovra
