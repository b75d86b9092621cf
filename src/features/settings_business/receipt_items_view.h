#pragma once

// A receipt drawn on screen from the same items the printer gets (the real receipt layout), in a fixed-width
// font fitted to the paper's columns: what is printed is what is shown, header and footer included.

#include "core/hardware/printer/receipt_data.h"

#include <QWidget>

#include <vector>

namespace ovra {

class ReceiptItemsView final : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptItemsView(QWidget *parent = nullptr);
    // The items and the paper's columns (48 on 80 mm, 32 on 58 mm). A logo item is left out: the page shows
    // the business's logo itself.
    void setItems(std::vector<ReceiptItem> items, int columns);
    // The text lines as drawn, in order (a rule as dashes, a feed as empty lines, a QR code as "[QR]").
    [[nodiscard]] QStringList lines() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Line {
        QString text;
        bool bold = false;
        bool big = false;
        ReceiptAlign align = ReceiptAlign::left;
    };
    [[nodiscard]] QFont fontFor_(int width, const Line &line) const;

    std::vector<Line> lines_;
    int columns_ = 48;
};

}  // namespace ovra
