#pragma once

// Variant attributes (size, colour, flavour) with their values, the name of a variant made from its values, and the
// replies of the catalog management endpoints that save an attribute, a product or a category.

#include "core/models/catalog.h"
#include "core/models/json_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace ovra {

// One value of an attribute.
struct VariantValue {
    QString id{};
    QString value{};                 // the value's name, such as a size
    std::optional<QString> color{};  // a swatch for colour attributes

    static VariantValue fromJson(const Json &j);
    bool operator==(const VariantValue &) const = default;
};

// One attribute with its values.
struct VariantAttribute {
    QString id{};
    QString name{};
    std::vector<VariantValue> values{};

    static VariantAttribute fromJson(const Json &j);
    [[nodiscard]] std::optional<VariantValue> valueById(const QString &id) const;
    bool operator==(const VariantAttribute &) const = default;
};

// The reply of creating or updating an attribute; a reply without an attribute object fails to read.
struct SavedAttribute {
    VariantAttribute attribute{};

    static SavedAttribute fromJson(const Json &j);
    bool operator==(const SavedAttribute &) const = default;
};

// The reply of creating a product, updating it, or saving its variants.
struct SavedProduct {
    CatalogProduct product{};

    static SavedProduct fromJson(const Json &j);
    bool operator==(const SavedProduct &) const = default;
};

// The reply of creating a category.
struct SavedCategory {
    CatalogCategory category{};

    static SavedCategory fromJson(const Json &j);
    bool operator==(const SavedCategory &) const = default;
};

// A variant's name from its selections: the values joined with " · " in selection order, or `fallback` when there
// is no selection or any selection's attribute or value is not found.
[[nodiscard]] QString selectionText(const std::vector<VariantSelection> &selections,
                                    const std::vector<VariantAttribute> &attributes, const QString &fallback = {});

}  // namespace ovra
