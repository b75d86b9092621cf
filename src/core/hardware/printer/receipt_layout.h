#pragma once

// Receipt layouts: a sale, a return, a payment on a credit account and a shift's X or Z report, each as a list of
// receipt items fitted to the paper's columns (32 on 58 mm paper, 48 on 80 mm; big text takes two columns per
// character). Printed text is folded to plain ASCII first, since thermal printers differ in their code pages.
// The layouts are pure: they read their arguments and, for the return receipt's date, the clock.

#include "core/hardware/printer/receipt_data.h"
#include "core/models/bootstrap.h"
#include "core/models/shift.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// 32 columns below 80 mm, 48 otherwise.
[[nodiscard]] int receiptColumns(int paperMm);

// The text in printable ASCII (code points 32 to 126): accented letters lose their accents, typographic dashes
// and quotes become their plain forms, and anything else outside that range becomes "?".
[[nodiscard]] QString asciiSafe(const QString &text);

// The words of `text` (split at any white space, line breaks included), folded with asciiSafe and filled into
// lines of at most `width` characters; a word longer than the width is cut into pieces of the width.
[[nodiscard]] QStringList wrap(const QString &text, int width);

// `left` wrapped into the columns that `right` leaves, with `right` flush right on the last line (or on a line of
// its own when it does not fit there). Every line that carries the right text is exactly `width` long.
[[nodiscard]] QStringList twoColumns(const QString &left, const QString &right, int width);

[[nodiscard]] std::vector<ReceiptItem> saleReceiptItems(const ReceiptData &data, int paperMm);

// `now` is the date printed on the return receipt (the current time unless given).
[[nodiscard]] std::vector<ReceiptItem> refundReceiptItems(const ReceiptData &data, std::int64_t refundedMinor,
                                                          int paperMm, const QDateTime &now = QDateTime());

// Amounts in the business's currency.
[[nodiscard]] std::vector<ReceiptItem> creditPaymentItems(
    std::int64_t amountMinor, const QDateTime &paidAt, std::optional<std::int64_t> newBalanceMinor,
    const BusinessInfo &business, std::optional<std::int64_t> receivedMinor, std::int64_t changeMinor,
    const QString &customerName, const ReceiptLabels &labels, const QString &methodText, int paperMm);

// The Z report when `closing`, the X report otherwise; amounts in the business's currency.
[[nodiscard]] std::vector<ReceiptItem> shiftReportItems(const BusinessInfo &business, const QString &staffName,
                                                        const ReceiptLabels &labels, int paperMm, const Shift &shift,
                                                        const ShiftSummary &summary, bool closing);

}  // namespace ovra
