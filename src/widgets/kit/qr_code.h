#pragma once

// A text drawn as a QR code (libqrencode), the one way the register shows one: the registers' pairing code, the
// charge page's Ovra Pay code and the customer display's. Square modules in one colour; optionally the quiet zone
// a camera needs around them, whole-pixel modules for the sharpest edges, and the brand badge in the middle, which
// the high error-correction level leaves readable.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

class QPainter;

namespace ovra {

enum class QrLevel { medium, high };

struct QrPaint {
    QColor dark = Qt::black;
    int quietModules = 0;      // light modules left around the code, inside the box
    bool wholePixels = false;  // modules of whole pixels, the code centred in the box
    bool badge = false;        // the brand badge on a light square in the middle (with QrLevel::high)
    QColor light = Qt::white;  // the badge's square
};

class QrCode {
public:
    // The code of `text`; an empty code for an empty text or one too long for any QR version.
    [[nodiscard]] static QrCode encode(const QString &text, QrLevel level = QrLevel::medium);

    [[nodiscard]] bool isEmpty() const { return width_ == 0; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] bool dark(int x, int y) const {
        return modules_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    }

    // Draws the code filling the largest square inside `box`.
    void paint(QPainter &p, const QRectF &box, const QrPaint &how = {}) const;
    // The code as a picture `side` pixels square on `background`; a null image for an empty code.
    [[nodiscard]] QImage image(int side, QColor background, const QrPaint &how = {}) const;

private:
    int width_ = 0;
    std::vector<bool> modules_;
};

// The code as a fixed-size widget in the text colour, with its quiet zone; faded while it is no longer valid.
class QrCodeView final : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(int size, QWidget *parent = nullptr);
    void setText(const QString &text);
    void setFaded(bool faded);  // drawn at 25 % while the code is no longer valid
    [[nodiscard]] const QString &text() const { return text_; }
    [[nodiscard]] bool faded() const { return faded_; }
    [[nodiscard]] QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int size_;
    QString text_;
    QrCode code_;
    bool faded_ = false;
};

}  // namespace ovra
