#pragma once

#include <QString>

namespace ovra {

// The search key of a name, code or barcode: lower-cased, the common Spanish and French accented
// letters folded to their base letter, trimmed at both ends. Inner blanks and punctuation stay.
[[nodiscard]] QString normalizeText(const QString &text);

// A name as a form may send it: once trimmed, not empty, at most `maxLength` UTF-16 units, and on one line (no line
// break, line or paragraph separator, or other control character).
[[nodiscard]] bool isOneLineName(const QString &text, qsizetype maxLength);

}  // namespace ovra
