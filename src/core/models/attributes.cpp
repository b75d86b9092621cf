/*
 * Reads variant attributes and the replies of the save calls from JSON, and builds a variant's
 * name from its selections. Reading goes from the outside in: a saved reply reads its attribute,
 * and the attribute reads its values. selectionText later looks up selection ids among attributes
 * that were already read.
 */
#include "core/models/attributes.h"

#include "core/models/json.h"

#include <QStringList>

#include <algorithm>

namespace ovra {

using namespace rules;

VariantValue VariantValue::fromJson(const Json &j) {
    VariantValue v;
    v.id = requiredText(j, "id");
    v.value = textOrEmpty(j, "value");
    v.color = optionalText(j, "color");
    return v;
}

VariantAttribute VariantAttribute::fromJson(const Json &j) {
    VariantAttribute a;
    a.id = requiredText(j, "id");
    a.name = textOrEmpty(j, "name");
    a.values = recordList<VariantValue>(j, "values");
    return a;
}

// Gives a copy of the first value with this id, so the result does not depend on the attribute
// staying alive.
std::optional<VariantValue> VariantAttribute::valueById(const QString &valueId) const {
    const auto it = std::find_if(values.begin(), values.end(), [&valueId](const auto &v) { return v.id == valueId; });
    if (it == values.end()) return std::nullopt;
    return *it;
}

SavedAttribute SavedAttribute::fromJson(const Json &j) {
    return SavedAttribute{nested<VariantAttribute>(j, "attribute")};
}

SavedProduct SavedProduct::fromJson(const Json &j) {
    return SavedProduct{nested<CatalogProduct>(j, "product")};
}

SavedCategory SavedCategory::fromJson(const Json &j) {
    return SavedCategory{nested<CatalogCategory>(j, "category")};
}

QString selectionText(const std::vector<VariantSelection> &selections, const std::vector<VariantAttribute> &attributes,
                      const QString &fallback) {
    if (selections.empty()) return fallback;
    QStringList texts;
    for (const VariantSelection &selection : selections) {
        const auto attribute = std::find_if(attributes.begin(), attributes.end(),
                                            [&selection](const auto &a) { return a.id == selection.attributeId; });
        // One unresolved selection discards the texts gathered so far: a known "M" followed by an
        // unknown colour gives the fallback, not "M" alone.
        if (attribute == attributes.end()) return fallback;
        const auto value = attribute->valueById(selection.valueId);
        if (!value) return fallback;
        texts << value->value;
    }
    // "M" and "Rojo" give "M · Rojo"; a single selection gets no separator.
    return texts.join(QStringLiteral(" · "));
}

}  // namespace ovra
