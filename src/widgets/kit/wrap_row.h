#pragma once

// Children in rows, wrapping onto a further row when the width runs out: the bank cards of a transfer, the tip
// choices and the change's bills on the sale done page. Each child takes its size hint, kept within its own
// minimum and maximum size.

#include <QWidget>

#include <vector>

namespace ovra {

class WrapRow final : public QWidget {
    Q_OBJECT
public:
    WrapRow(int gap, int lineGap, Qt::Alignment alignment, QWidget *parent = nullptr);

    void add(QWidget *item);
    // Deletes every child (later, as deleteLater does).
    void clear();
    [[nodiscard]] const std::vector<QWidget *> &items() const { return items_; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] static QSize sizeOf(const QWidget *item);
    int place_(int width, bool move) const;

    int gap_;
    int lineGap_;
    Qt::Alignment alignment_;
    std::vector<QWidget *> items_;
};

}  // namespace ovra
