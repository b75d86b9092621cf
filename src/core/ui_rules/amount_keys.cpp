/*
 * Turns keypad presses into amount text and lays out the keypad's cells. Special keys are handled
 * first; a digit key is then appended to a candidate text, which replaces the current one only if
 * it keeps within the digit limits. Nothing is stored here, so the caller passes each result back
 * as the next current text.
 */
#include "core/ui_rules/amount_keys.h"

namespace ovra {

namespace {

constexpr int kMaxIntegerDigits = 9;

}  // namespace

bool isDigitKey(const QString &key) {
    // Without this test the loop would accept an empty key.
    if (key.isEmpty()) return false;
    for (const QChar c : key) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

QString applyAmountKey(const QString &current, const QString &key, int maxDecimals) {
    if (key == kKeyBack) return current.isEmpty() ? QString() : current.left(current.size() - 1);
    if (key == kKeyClear) return QString();
    if (key == kKeyPoint) {
        if (maxDecimals <= 0 || current.contains(u'.')) return current;
        return current.isEmpty() ? QStringLiteral("0.") : current + u'.';
    }
    if (!isDigitKey(key)) return current;

    const QString next = current + key;
    const qsizetype point = next.indexOf(u'.');
    if (point >= 0) {
        // A key that would go past the allowed decimals is refused whole: "00" is never half applied.
        return next.size() - point - 1 <= maxDecimals ? next : current;
    }
    // The last character always stays: "0" then "5" gives "5", and "00" on empty text gives "0".
    qsizetype zeros = 0;
    while (zeros + 1 < next.size() && next.at(zeros) == u'0') ++zeros;
    const QString stripped = next.mid(zeros);
    // Counted after stripping; "00" on eight digits would make ten, so it is refused whole.
    return stripped.size() <= kMaxIntegerDigits ? stripped : current;
}

std::array<QString, 12> amountKeypadCells(const AmountKeypadOptions &options) {
    std::array<QString, 12> cells;
    for (int i = 0; i < 9; ++i) cells[static_cast<std::size_t>(i)] = QString::number(i + 1);
    const QString back = QString::fromUtf16(kKeyBack);
    const QString zero = QStringLiteral("0");
    if (!options.digitsOnly) {
        cells[9] = options.allowDecimal ? QString::fromUtf16(kKeyPoint) : QString::fromUtf16(kKeyDoubleZero);
        cells[10] = zero;
        cells[11] = back;
    } else if (options.backOnLeft) {
        cells[9] = back;
        cells[10] = zero;
    } else {
        cells[10] = zero;
        cells[11] = back;
    }
    return cells;
}

}  // namespace ovra
