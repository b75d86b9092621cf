#pragma once

// The grammar of pairing codes: 8 characters, each an upper-case letter A-Z or a digit 0-9. The owner's
// dashboard shows the code beside a QR that carries it, bare or as the "code" query parameter of a link.

#include <QString>
#include <QValidator>

#include <optional>

class QUrl;

namespace ovra {

inline constexpr int kPairingCodeLength = 8;

// Upper-cased, with every character that is not A-Z or 0-9 removed (spaces, dashes, accented letters, marks).
[[nodiscard]] QString normalizePairingCode(const QString &text);
// normalizePairingCode, cut to its first 9 characters. What typing and pasting keep: a text longer than a code
// stays one character too long, so that it is refused ("Type the 8 characters of the code.") instead of being
// cut into another code and sent.
[[nodiscard]] QString sanitizePairingInput(const QString &text);
// More characters than a code has.
[[nodiscard]] bool isOverlongPairingInput(const QString &text);
// Exactly 8 characters, each A-Z or 0-9.
[[nodiscard]] bool isPairingCode(const QString &text);
// The code a scanned QR text holds. A URI with a scheme gives its "code" query parameter (normalised) when that
// is a code, and nothing otherwise; any other text is normalised as a whole.
[[nodiscard]] std::optional<QString> pairingCodeFromScan(const QString &text);
// The "code" query parameter of a link, normalised, when it is a pairing code.
[[nodiscard]] std::optional<QString> pairingCodeFromUri(const QUrl &uri);

// The input formatter of the code field: every edit is replaced by sanitizePairingInput of the new text and the
// caret goes to its end (the old value is not looked at).
class PairingCodeFormatter final : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};

}  // namespace ovra
