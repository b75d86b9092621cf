#pragma once

#include "core/theme/spacing.h"

#include <QMargins>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace ovra {

// A page's frame: the paper fill, a scroll area with the kit's scroll bars, and in it a column that grows with
// the page up to `maxWidth` and stays centred beyond it. Esc calls `onBack` (when there is one) unless a child
// took the key; such a frame takes the keyboard when shown if nothing in it has it. The page adds its parts to
// column().
//   ┌──────────────── page ────────────────┐
//   │      ┌──── column ≤ maxWidth ───┐   ┃│  margins inside the column, parts `spacing` apart
//   │      │ part                     │   ┃│
//   │      │ part                     │    │
//   └──────┴──────────────────────────┴────┘
struct PageFrameOptions {
    int maxWidth = 720;
    QMargins margins = Space::all(Space::xxl);
    int spacing = Space::l;
    std::function<void()> onBack{};
};

class PageFrame final : public QWidget {
    Q_OBJECT
public:
    explicit PageFrame(PageFrameOptions options, QWidget *parent = nullptr);

    [[nodiscard]] QVBoxLayout *column() const { return column_; }
    [[nodiscard]] QWidget *columnWidget() const { return columnWidget_; }
    [[nodiscard]] QScrollArea *scrollArea() const { return scroll_; }
    void setOnBack(std::function<void()> onBack) { options_.onBack = std::move(onBack); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    PageFrameOptions options_;
    QScrollArea *scroll_ = nullptr;
    QWidget *columnWidget_ = nullptr;
    QVBoxLayout *column_ = nullptr;
};

}  // namespace ovra
