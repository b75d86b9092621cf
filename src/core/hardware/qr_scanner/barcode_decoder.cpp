#include "core/hardware/qr_scanner/barcode_decoder.h"

// Text comes out as UTF-8 (std::string), the form the reader moves to in its next release.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace ovra {

namespace {

ZXing::BarcodeFormat formatOf(BarcodeKind kind) {
    switch (kind) {
        case BarcodeKind::qrCode:
            return ZXing::BarcodeFormat::QRCode;
        case BarcodeKind::ean13:
            return ZXing::BarcodeFormat::EAN13;
        case BarcodeKind::ean8:
            return ZXing::BarcodeFormat::EAN8;
        case BarcodeKind::upcA:
            return ZXing::BarcodeFormat::UPCA;
        case BarcodeKind::upcE:
            return ZXing::BarcodeFormat::UPCE;
        case BarcodeKind::code128:
            return ZXing::BarcodeFormat::Code128;
        case BarcodeKind::code39:
            return ZXing::BarcodeFormat::Code39;
    }
    return ZXing::BarcodeFormat::None;
}

std::optional<BarcodeKind> kindOf(ZXing::BarcodeFormat format) {
    switch (format) {
        case ZXing::BarcodeFormat::QRCode:
            return BarcodeKind::qrCode;
        case ZXing::BarcodeFormat::EAN13:
            return BarcodeKind::ean13;
        case ZXing::BarcodeFormat::EAN8:
            return BarcodeKind::ean8;
        case ZXing::BarcodeFormat::UPCA:
            return BarcodeKind::upcA;
        case ZXing::BarcodeFormat::UPCE:
            return BarcodeKind::upcE;
        case ZXing::BarcodeFormat::Code128:
            return BarcodeKind::code128;
        case ZXing::BarcodeFormat::Code39:
            return BarcodeKind::code39;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::vector<DetectedCode> decodeBarcodes(const QImage &image, const std::vector<BarcodeKind> &kinds) {
    std::vector<DetectedCode> out;
    if (image.isNull() || kinds.empty()) return out;
    // One grey channel is all the reader needs; converting once also fixes the row layout it is given.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::BarcodeFormats formats;
    for (BarcodeKind kind : kinds) formats |= formatOf(kind);
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) continue;
        const auto kind = kindOf(result.format());
        if (!kind) continue;
        out.push_back({*kind, QString::fromStdString(result.text())});
    }
    return out;
}

}  // namespace ovra
