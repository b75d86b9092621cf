#include "core/hardware/scanner/hid_scan_detector.h"

namespace ovra {

QString printableScanText(const QString &text) {
    QString out;
    for (const char32_t c : text.toUcs4()) {
        // QChar::isPrint refuses controls (C0, DEL, C1), unassigned code points and surrogates; the keyboard's
        // function keys arrive in the private-use range and carry nothing a barcode holds.
        if (!QChar::isPrint(c) || (c >= 0xE000 && c <= 0xF8FF)) continue;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

std::optional<QString> HidScanDetector::onKey(const QString &character, bool inOtherTextField, bool isEnter,
                                              std::int64_t timeMs) {
    if (inOtherTextField) {
        reset();
        return std::nullopt;
    }
    if (isEnter) {
        QString code = buffer_;
        const bool tooLong = tooLong_;
        reset();
        if (!tooLong && code.size() >= options_.minLength) return code;
        return std::nullopt;
    }
    // Shift, arrows and control characters carry no text worth keeping: they neither add nor break a code.
    const QString text = printableScanText(character);
    if (text.isEmpty()) return std::nullopt;
    if (lastKeyMs_) {
        const std::int64_t pause = timeMs - *lastKeyMs_;
        if (pause <= options_.gapMs) {
            ++runKeys_;
        } else {
            // A stall right after a machine's run of keys splits one scan; anything else starts a new code.
            const bool stalledBurst = runKeys_ >= options_.burstKeys && pause <= options_.joinMs;
            if (!stalledBurst) {
                buffer_.clear();
                tooLong_ = false;
            }
            runKeys_ = 1;
        }
    } else {
        runKeys_ = 1;
    }
    if (buffer_.size() + text.size() > options_.maxLength)
        tooLong_ = true;  // what is kept stays bounded; Enter gives nothing for this burst
    else
        buffer_ += text;
    lastKeyMs_ = timeMs;
    return std::nullopt;
}

void HidScanDetector::reset() {
    buffer_.clear();
    lastKeyMs_.reset();
    runKeys_ = 0;
    tooLong_ = false;
}

}  // namespace ovra
