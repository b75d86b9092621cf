#include "core/hardware/scanner/hid_scan_detector.h"

namespace ovra {

std::optional<QString> HidScanDetector::onKey(const QString &character, bool inOtherTextField, bool isEnter,
                                              std::int64_t timeMs) {
    if (inOtherTextField) {
        reset();
        return std::nullopt;
    }
    if (isEnter) {
        QString code = buffer_;
        reset();
        if (code.size() >= options_.minLength) return code;
        return std::nullopt;
    }
    // Shift, arrows and control characters carry no text worth keeping: they neither add nor break a code.
    if (character.isEmpty() || character.front().unicode() < 32) return std::nullopt;
    if (lastKeyMs_ && timeMs - *lastKeyMs_ > options_.gapMs) buffer_.clear();
    buffer_ += character;
    lastKeyMs_ = timeMs;
    return std::nullopt;
}

void HidScanDetector::reset() {
    buffer_.clear();
    lastKeyMs_.reset();
}

}  // namespace ovra
