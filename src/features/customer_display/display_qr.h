#pragma once

// A payment address as a QR code (error correction H, square modules and eyes, black on white) with the brand
// badge in its middle, which level H leaves readable.

#include <QString>

#include <vector>

class QPainter;
class QRectF;

namespace ovra {

class DisplayQrCode {
public:
    // The code of `text`; an empty code for an empty text or one too long for any QR version.
    [[nodiscard]] static DisplayQrCode encode(const QString &text);

    [[nodiscard]] bool isEmpty() const { return width_ == 0; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] bool dark(int x, int y) const {
        return modules_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    }

    // Draws the code filling the largest square inside `box` (whole-pixel modules, centred), with the badge.
    void paint(QPainter &p, const QRectF &box) const;

private:
    int width_ = 0;
    std::vector<bool> modules_;
};

}  // namespace ovra
