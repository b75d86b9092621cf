#pragma once

// Draws a decoded ESC/POS stream the way a thermal printer would print it: 12 x 24 dot characters (24 x 48 when
// big), 384 dots across on 58 mm paper and 576 on 80 mm, the raster logo dot for dot and the QR code with
// 6-dot modules. For people to look at; tests read the picture's QR code with an outside reader.

#include "printer/escpos_decoder.h"

#include <QImage>

namespace ovra::test {

[[nodiscard]] QImage receiptPicture(const DecodedReceipt &receipt, int paperMm);

}  // namespace ovra::test
