/*
 * Reduces typed, linked or scanned text to the characters A-Z and 0-9 and takes it for a code only
 * when exactly 8 remain. Scanned text with a scheme goes through pairingCodeFromUri; other scanned
 * text goes straight to the same two steps.
 */
#include "features/pairing/pairing_code.h"

#include <QUrl>
#include <QUrlQuery>

namespace ovra {

namespace {
bool isCodeChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}
}  // namespace

QString normalizePairingCode(const QString &text) {
    // Upper-casing first keeps lower-case a-z; letters outside A-Z (ß, accented ones) are dropped after it.
    const QString upper = text.toUpper();
    QString out;
    out.reserve(upper.size());
    for (const QChar c : upper)
        if (isCodeChar(c)) out.append(c);
    return out;
}

// "ab12-cd34-e" becomes "AB12CD34E", whose ninth character makes isPairingCode refuse it.
QString sanitizePairingInput(const QString &text) {
    return normalizePairingCode(text).left(kPairingCodeLength + 1);
}

bool isOverlongPairingInput(const QString &text) {
    return text.size() > kPairingCodeLength;
}

bool isPairingCode(const QString &text) {
    if (text.size() != kPairingCodeLength) return false;
    for (const QChar c : text)
        if (!isCodeChar(c)) return false;
    return true;
}

std::optional<QString> pairingCodeFromUri(const QUrl &uri) {
    const QUrlQuery query(uri);
    if (!query.hasQueryItem(QStringLiteral("code"))) return std::nullopt;
    // Decoded before normalising: "AB12%20CD34" gives "AB12CD34", whereas left encoded the 2 and 0
    // of "%20" would count as code characters.
    const QString code = normalizePairingCode(query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded));
    if (!isPairingCode(code)) return std::nullopt;
    return code;
}

std::optional<QString> pairingCodeFromScan(const QString &text) {
    const QString trimmed = text.trimmed();
    const QUrl uri(trimmed, QUrl::StrictMode);
    // A bare "AB12CD34" parses as a relative URL without a scheme, so validity alone would not
    // tell it from a link.
    if (uri.isValid() && !uri.scheme().isEmpty()) return pairingCodeFromUri(uri);
    const QString code = normalizePairingCode(trimmed);
    if (!isPairingCode(code)) return std::nullopt;
    return code;
}

// Acceptable even for an empty or short text, so a complete code has to be checked for separately.
QValidator::State PairingCodeFormatter::validate(QString &input, int &pos) const {
    input = sanitizePairingInput(input);
    pos = int(input.size());
    return Acceptable;
}

void PairingCodeFormatter::fixup(QString &input) const {
    input = sanitizePairingInput(input);
}

}  // namespace ovra
