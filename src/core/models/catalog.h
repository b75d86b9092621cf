#pragma once

// The product catalog as the register sells from it (categories, products, their variants and the attribute values
// that make each variant, stock levels, the reply of a catalog refresh) and the customer attached to a ticket.
// The catalog records are written into the local catalog cache and read back unchanged.

#include "core/models/bootstrap.h"
#include "core/models/credit.h"
#include "core/models/json_fwd.h"
#include "core/models/sale.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

struct CatalogCategory {
    QString id;
    QString name;
    std::int64_t position = 0;
    std::optional<QString> color{};

    static CatalogCategory fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const CatalogCategory &) const = default;
};

// One attribute value that a variant stands for. Read from "attributeId"/"valueId" or their snake_case forms,
// always written in camelCase.
struct VariantSelection {
    QString attributeId;
    QString valueId;

    static VariantSelection fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const VariantSelection &) const = default;
};
[[nodiscard]] std::size_t qHash(const VariantSelection &selection, std::size_t seed = 0) noexcept;

struct CatalogVariant {
    QString id;
    QString label;  // such as a colour and a size
    std::int64_t priceMinor = 0;
    std::optional<std::int64_t> stock;
    std::optional<QString> barcode;
    std::optional<QString> sku;
    bool isActive = true;  // an inactive variant is not offered
    std::vector<VariantSelection> selections;

    static CatalogVariant fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const CatalogVariant &) const = default;
};

struct CatalogProduct {
    QString id;
    QString name;
    std::optional<QString> categoryId;
    std::optional<QString> photoUrl;
    std::int64_t priceMinor = 0;
    std::optional<std::int64_t> offerPriceMinor;  // a promotional price
    SaleUnit saleUnit = SaleUnit::unit;
    std::optional<QString> barcode;
    std::optional<QString> sku;
    bool taxExempt = false;  // carries no ITBIS
    std::optional<std::int64_t> stock;
    bool trackStock = false;
    bool isActive = true;
    bool is86 = false;  // marked sold out; still sold after a confirmation
    std::vector<CatalogVariant> variants;

    static CatalogProduct fromJson(const Json &j);
    // The row form of the local catalog cache: all fifteen keys.
    [[nodiscard]] Json toJson() const;
    // At least one variant is active; a product whose variants are all inactive is sold as a plain product.
    [[nodiscard]] bool hasVariants() const;
    // Tracks stock, is not sold out, and holds 1 to 5 units (nothing counts as 0).
    [[nodiscard]] bool lowStock() const;
    bool operator==(const CatalogProduct &) const = default;
};

// The reply of a catalog refresh.
struct CatalogDelta {
    // Present only when the reply holds "settings" and "business" objects and the business's "itbis_rate" is a
    // number; otherwise the caller keeps its current settings.
    std::optional<PosSettingsSnapshot> settings;
    std::int64_t version = 0;
    bool full = true;  // the whole catalog, not only changes
    std::vector<CatalogCategory> categories;
    std::vector<CatalogProduct> products;
    std::vector<QString> removedProductIds;

    static CatalogDelta fromJson(const Json &j);
    bool operator==(const CatalogDelta &) const = default;
};

// One stock level from the stock refresh.
struct StockItem {
    QString productId;
    std::optional<QString> variantId;
    std::int64_t stock = 0;

    static StockItem fromJson(const Json &j);
    bool operator==(const StockItem &) const = default;
};

struct LoyaltyCard {
    QString cardToken;
    std::int64_t balance = 0;
    std::optional<QString> programName;

    static LoyaltyCard fromJson(const Json &j);
    bool operator==(const LoyaltyCard &) const = default;
};

// The customer attached to a ticket.
struct PosCustomer {
    QString id;
    QString name;
    std::optional<QString> phone{};
    std::optional<QString> taxId{};  // RNC or cédula: allows a tax-credit (B01) receipt
    std::optional<LoyaltyCard> loyalty{};
    std::optional<CreditAccountRow> credit{};  // its client is this customer

    static PosCustomer fromJson(const Json &j);
    // "id", "name", "phone", "tax_id" only: a parked customer comes back without loyalty card or credit.
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] bool hasRnc() const;
    bool operator==(const PosCustomer &) const = default;
};

}  // namespace ovra
