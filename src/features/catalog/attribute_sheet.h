#pragma once

// The sheet that creates a variant attribute with its first values, or adds values to one: it completes with the
// attribute as the server stored it, or none when it was dismissed.

#include "core/models/attributes.h"
#include "widgets/navigation/screen_context.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QWidget;

namespace ovra {

// The pending values of the sheet and what adding the typed one does to them.
struct AttributeValues {
    std::vector<QString> pending{};
    std::optional<QString> error{};  // "That value is already there."; the caller says it
    bool operator==(const AttributeValues &) const = default;
};
// Adds the trimmed `typed` to the pending values: true for nothing to add or an added value, false for a value
// too long or one already there (then `error` is set for a repeat).
bool commitAttributeValue(AttributeValues &values, const QString &typed,
                          const std::optional<VariantAttribute> &extending);

QCoro::Task<std::optional<VariantAttribute>> showAttributeSheet(QWidget *over, ScreenContext context,
                                                                std::optional<VariantAttribute> attribute);

}  // namespace ovra
