#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace ovra {

// Initials of a person: the first letter of the first and of the last word, upper-cased; "?" without words.
// Letters are user-perceived characters, so a letter with a combining mark or an emoji is kept whole.
[[nodiscard]] QString initialsOf(const QString &name);

// Initials of a business: a single word gives its first two letters; several words as initialsOf.
[[nodiscard]] QString businessInitials(const QString &name);

// The first grapheme of a name (a category's, a product's) when it is an emoji (no letter or digit, first code point
// above U+218F).
[[nodiscard]] std::optional<QString> leadingEmoji(const QString &name);
[[nodiscard]] QString withoutLeadingEmoji(const QString &name);

// A role's colour from "#RRGGBB" (the "#" optional, any letter case); the fallback for anything else.
[[nodiscard]] QColor roleColor(const QString &hex, const QColor &fallback);

}  // namespace ovra
