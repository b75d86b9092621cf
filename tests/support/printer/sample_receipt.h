#pragma once

// A sale that exercises most of a receipt (a repeated line, a weighed line, a service with its professional and
// a discount, a tip, cash with change, a card with a reference, an NCF, a receipt link, accents and a dash that
// printers cannot print), its business, and a small drawn logo. Shared by the golden receipt tests and the
// receipt_preview tool.

#include "core/hardware/printer/receipt_data.h"

#include <QByteArray>
#include <QImage>

namespace ovra::test {

[[nodiscard]] BusinessInfo sampleBusiness();
[[nodiscard]] Sale sampleSale();
// A PNG of a round badge with the business's initials, with a transparent background.
[[nodiscard]] QByteArray sampleLogoPng(int width = 320, int height = 160);
[[nodiscard]] ReceiptData sampleReceiptData(const ReceiptLabels &labels, std::optional<QImage> logo = std::nullopt);

}  // namespace ovra::test
