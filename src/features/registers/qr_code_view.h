#pragma once

// A text drawn as a QR code (libqrencode): square modules and finder patterns in the text colour on the card's
// surface, with the quiet zone a camera needs around them.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

namespace ovra {

// The modules of `text` as rows of dark (true) and light squares, without the quiet zone; empty when the text
// cannot be encoded.
[[nodiscard]] std::vector<std::vector<bool>> qrModules(const QString &text);

// The code as a picture `size` pixels wide, quiet zone included.
[[nodiscard]] QImage qrImage(const QString &text, int size, QColor dark, QColor light);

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
    std::vector<std::vector<bool>> modules_;
    bool faded_ = false;
};

}  // namespace ovra
