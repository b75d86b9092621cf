#pragma once

// Reads barcodes and QR codes from one picture (ZXing-C++, in the media module, opened on the first picture).

#include <QImage>
#include <QString>

#include <vector>

namespace ovra {

enum class BarcodeKind { qrCode, ean13, ean8, upcA, upcE, code128, code39 };

struct DetectedCode {
    BarcodeKind kind = BarcodeKind::qrCode;
    QString rawValue;

    bool operator==(const DetectedCode &) const = default;
};

// Every code of the given kinds found in the picture, in reading order; none for an empty picture (and none, said
// once on the console, without the media module). Safe from any thread.
[[nodiscard]] std::vector<DetectedCode> decodeBarcodes(const QImage &image, const std::vector<BarcodeKind> &kinds);

}  // namespace ovra
