#pragma once

// Receipt items as the byte stream of an ESC/POS thermal printer, and the cash-drawer pulse.
//
// Every stream starts with ESC @ and ends with five line feeds and a full cut. Text style commands (alignment,
// emphasis, character size) are sent only when the wanted style differs from the printer's current one. Text is
// sent as plain ASCII: the printer's code page never matters, and no character can stop a receipt.

#include "core/hardware/printer/receipt_data.h"
#include "core/models/bootstrap.h"
#include "core/models/shift.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

enum class PaperSize { mm58, mm80 };

// 58 mm only for exactly 58; every other width is 80 mm paper.
[[nodiscard]] PaperSize paperSizeOf(int paperMm);
[[nodiscard]] int paperMmOf(PaperSize paper);

[[nodiscard]] QByteArray receiptBytes(const std::vector<ReceiptItem> &items, PaperSize paper);

// ESC p on connector pin 2 (51 x 2 ms on, 48 x 2 ms off); the same on both papers, without initialise or cut.
[[nodiscard]] QByteArray drawerBytes(PaperSize paper);

// The bytes of a text as the printer gets them: typographic quotes and the like in their plain forms, then
// folded to printable ASCII.
[[nodiscard]] QByteArray escposText(const QString &text);

[[nodiscard]] QByteArray buildReceipt(const ReceiptData &data, PaperSize paper);
[[nodiscard]] QByteArray buildRefundReceipt(const ReceiptData &data, std::int64_t refundedMinor, PaperSize paper);
[[nodiscard]] QByteArray buildCreditPaymentReceipt(std::int64_t amountMinor, const QDateTime &paidAt,
                                                   std::optional<std::int64_t> newBalanceMinor,
                                                   const BusinessInfo &business,
                                                   std::optional<std::int64_t> receivedMinor, std::int64_t changeMinor,
                                                   const QString &customerName, const ReceiptLabels &labels,
                                                   const QString &methodText, PaperSize paper);
[[nodiscard]] QByteArray buildShiftReport(const BusinessInfo &business, const QString &staffName,
                                          const ReceiptLabels &labels, const Shift &shift, PaperSize paper,
                                          const ShiftSummary &summary, bool closing);

}  // namespace ovra
