#pragma once

#include <QString>

namespace ovra {

// The search key of a name, code or barcode: lower-cased, the common Spanish and French accented
// letters folded to their base letter, trimmed at both ends. Inner blanks and punctuation stay.
[[nodiscard]] QString normalizeText(const QString &text);

}  // namespace ovra
