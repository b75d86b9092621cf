#pragma once

// The sell grid: the fixed tiles (free amount, tickets on hold, favourites) and then one painted tile per
// product, on the kit's virtual grid, so a catalog of 100,000 products costs what the tiles on screen cost.
//
//   +-----------------------------+   a product tile (square, at most 190 wide, 12 apart, 16 of margin)
//   | [3 left]               (2)  |   stock badge top-left, quantity bubble 4 px outside the top-right corner
//   |            🥤               |   emoji of the category (or the name's initial) on the category's tint
//   | Coca-Cola 2 L               |   name, at most 2 lines
//   | RD$125.00                   |   price, "/lb" after it for other units
//   +-----------------------------+   grey all over when sold out; a 3-px accent ring when highlighted

#include "core/models/catalog.h"
#include "core/models/product_list.h"
#include "widgets/navigation/screen_context.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

class QTimer;

namespace ovra {

class VirtualGridView;

enum class FixedTileKind { freeAmount, onHold, favorites };

struct GridFixedTile {
    FixedTileKind kind = FixedTileKind::freeAmount;
    QString icon;
    QString label;
    std::int64_t count = 0;  // a badge from 1 on
    bool selected = false;
    bool operator==(const GridFixedTile &) const = default;
};

struct ProductGridData {
    std::vector<GridFixedTile> fixed{};
    ProductList products{};
    std::map<QString, std::int64_t> quantities{};
    std::vector<CatalogCategory> categories{};
    std::optional<int> highlight{};  // a product's position in `products`
    QString currency = QStringLiteral("DOP");
    QString language{};
    int bottomInset = 16;
    bool operator==(const ProductGridData &) const = default;
};

class ProductGrid final : public QWidget {
    Q_OBJECT
public:
    explicit ProductGrid(ScreenContext context, QWidget *parent = nullptr);

    void setData(ProductGridData data);
    [[nodiscard]] const ProductGridData &data() const { return data_; }
    [[nodiscard]] VirtualGridView *view() const { return view_; }
    [[nodiscard]] int columns() const;
    // Where a product's tile and a fixed tile lie, in the grid's viewport (for tests and scrolling).
    [[nodiscard]] QRectF productRect(int index) const;
    [[nodiscard]] QRectF fixedRect(int index) const;
    // The height the fixed tiles take alone (the "nothing found" block goes under them).
    [[nodiscard]] int fixedRowsHeight() const;
    // The accessible label of a product tile: "<name>, <price>[, Sold out][, <n> over]".
    [[nodiscard]] QString productLabel(int index) const;

    std::function<void(FixedTileKind)> onFixedTap;
    std::function<void(int index)> onProductTap;
    std::function<void(int index)> onProductLongPress;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct CategoryLook {
        QColor tint;
        QString emoji;
    };
    void relayout_();
    void activated_(int index);
    void paintItem_(QPainter &p, int index, const QRectF &box, bool hovered, bool pressed);
    void paintFixed_(QPainter &p, const GridFixedTile &tile, const QRectF &box, bool hovered, bool pressed);
    void paintProduct_(QPainter &p, const ProductRecord &product, const QRectF &box, bool hovered, bool pressed,
                       bool highlighted);
    void paintProductBody_(QPainter &p, const ProductRecord &product, const QRectF &box, std::int64_t inTicket,
                           bool highlighted);
    [[nodiscard]] std::int64_t quantityOf_(const ProductRecord &product) const;
    [[nodiscard]] QString priceText_(const ProductRecord &product) const;

    ScreenContext context_;
    VirtualGridView *view_;
    ProductGridData data_;
    std::unordered_map<QString, CategoryLook> looks_;
    QTimer *longPress_;
    int pressIndex_ = -1;
    QPoint pressAt_;
    bool swallowNextActivation_ = false;
    int columns_ = 0;
    int tileSide_ = 0;
};

}  // namespace ovra
