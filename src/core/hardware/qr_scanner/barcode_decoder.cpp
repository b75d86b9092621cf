/*
 * Passes a picture to the media module's decoder, and gives an empty list when there is nothing to
 * read or the module cannot be had.
 */
#include "core/hardware/qr_scanner/barcode_decoder.h"

#include "core/platform/media_module.h"

#include <QDebug>

namespace ovra {

std::vector<DetectedCode> decodeBarcodes(const QImage &image, const std::vector<BarcodeKind> &kinds) {
    // Tested before the module is asked for, so an empty request never causes it to be opened.
    if (image.isNull() || kinds.empty()) return {};
    QString why;
    auto *media = platform::module<platform::MediaModule>(platform::kMediaModule, &why);
    if (!media) {
        // Said once: every later picture meets the same missing module.
        static const bool told = [&why] {
            qWarning().noquote() << "Code reading unavailable:" << why;
            return true;
        }();
        (void)told;
        return {};
    }
    return media->decodeBarcodes(image, kinds);
}

}  // namespace ovra
