#pragma once

// The sell grid: the fixed tiles (free amount, tickets on hold, favourites) and then one painted tile per
// product, on the kit's virtual grid, so a catalog of 100,000 products costs what the tiles on screen cost.
//
//   +-----------------------------+   a product tile (square, at most 190 wide, 12 apart, 16 of margin)
//   | [3 left]               (2)  |   stock badge top-left, quantity bubble 4 px outside the top-right corner
//   |            🥤               |   emoji of the category (or the name's initial) on the category's tint; or the
//   |                             |   product's photo covering the tile, darkened from 35 % of the height down
//   | Coca-Cola 2 L               |   name, at most 2 lines (white over a photo)
//   | RD$125.00                   |   price, "/lb" after it for other units
//   +-----------------------------+   grey all over when sold out; a 3-px accent ring when highlighted
//
// Photos come from the ImageCache when a tile is painted, so only tiles on screen ask for theirs; a tile repaints
// when its picture arrives. A pressed tile shrinks to 0.96 and the quantity bubble fades and grows in and out, each
// on its own short animation that runs only while it moves.

#include "core/models/catalog.h"
#include "core/models/product_list.h"
#include "widgets/navigation/screen_context.h"

#include <QCache>
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

class QTimer;
class QVariantAnimation;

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
    // The view's item of the first product: the fixed tiles' rows come before it.
    [[nodiscard]] int firstProductItem() const { return lead_(); }
    // Where a product's tile and a fixed tile lie, in the grid's viewport (for tests and scrolling).
    [[nodiscard]] QRectF productRect(int index) const;
    [[nodiscard]] QRectF fixedRect(int index) const;
    // The height the fixed tiles take alone (the "nothing found" block goes under them).
    [[nodiscard]] int fixedRowsHeight() const;
    // The accessible label of a product tile: "<name>, <price>[, Sold out][, <n> over]".
    [[nodiscard]] QString productLabel(int index) const;
    // How a tile is drawn at this moment: its scale (item index, fixed tiles first) and its quantity bubble.
    [[nodiscard]] double tileScale(int item) const;
    struct BubbleLook {
        double opacity = 0;  // 0 hidden, 1 shown
        double scale = 0.85;
        std::int64_t count = 0;  // the number it shows (the last one while it fades out)
        bool operator==(const BubbleLook &) const = default;
    };
    [[nodiscard]] BubbleLook bubbleLook(int index) const;
    // True while a press or a bubble is still moving.
    [[nodiscard]] bool animating() const;

    std::function<void(FixedTileKind)> onFixedTap;
    std::function<void(int index)> onProductTap;
    std::function<void(int index)> onProductLongPress;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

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
    // The tile on a clear image of its own: without its bubble, or, sold out, with it and all turned grey.
    [[nodiscard]] QImage paintAside_(const ProductRecord &product, const QSizeF &size, const QPointF &offset,
                                     double dpr, std::int64_t inTicket, bool highlighted, bool soldOut);
    [[nodiscard]] QString tileKey_(const ProductRecord &product, const QSizeF &size, const QPointF &offset, double dpr,
                                   std::int64_t inTicket, bool highlighted) const;
    // The tile without its bubble.
    void paintProductBody_(QPainter &p, const ProductRecord &product, const QRectF &box, std::int64_t inTicket,
                           bool highlighted);
    [[nodiscard]] CategoryLook lookOf_(const ProductRecord &product) const;
    // The tile's rounded shape, filled and edged, and a photo's backdrop (cut, shaded, edged) are drawn once per
    // size and colours and then copied: stroking and clipping anti-aliased rounded outlines on every tile of every
    // paint cost more than the rest of the tile. A tile in the middle of a press is drawn as it is.
    void paintFrame_(QPainter &p, const QRectF &box, const QColor &fill);
    void paintPhoto_(QPainter &p, const QString &url, const QRectF &box);
    [[nodiscard]] bool restingSize_(const QRectF &box) const;
    void paintBubble_(QPainter &p, const ProductRecord &product, std::int64_t inTicket, const QRectF &box);
    [[nodiscard]] BubbleLook bubbleLookOf_(const ProductRecord &product, std::int64_t inTicket) const;
    [[nodiscard]] std::int64_t quantityOf_(const ProductRecord &product) const;
    [[nodiscard]] QString priceText_(const ProductRecord &product) const;
    // The photo a tile shows: its address when it has one that has not failed to load, else empty.
    [[nodiscard]] QString photoOf_(const ProductRecord &product) const;
    void photoArrived_(const QString &url);
    void setPressed_(int item);
    void bubblesFollow_(const std::map<QString, std::int64_t> &before);
    void repaintTile_(int item);
    void repaintProduct_(const QString &id);
    // One short animation of `from` to `to`; reduced motion or a hidden grid gives none (nullptr).
    QVariantAnimation *glide_(double from, double to, int durationMs, std::function<void()> onStep);
    void stopGlides_();

    ScreenContext context_;
    VirtualGridView *view_;
    ProductGridData data_;
    std::unordered_map<QString, CategoryLook> looks_;
    QTimer *longPress_;
    int pressIndex_ = -1;
    QPoint pressAt_;
    bool swallowNextActivation_ = false;
    [[nodiscard]] int lead_() const;  // cells before the first product: the fixed tiles' whole rows
    int columns_ = 0;
    int tileSide_ = 0;

    // The press: the item held down, and the tiles still moving to or from their pressed size.
    int pressedItem_ = -1;
    std::unordered_map<int, QVariantAnimation *> pressGlides_;
    // The bubbles still fading in or out, by product id, with the count each shows.
    struct BubbleGlide {
        QVariantAnimation *animation = nullptr;
        std::int64_t count = 0;
    };
    std::unordered_map<QString, BubbleGlide> bubbleGlides_;
    QSizeF restingTile_;                             // the size of the tile being painted, unpressed
    QCache<QString, QPixmap> frames_{32};            // by size and colours
    QCache<QString, QPixmap> backdrops_{24 * 1024};  // by picture, size and edge colour; cost in KiB
    // Resting tiles' pictures, by everything they show: about three screens of tiles; cost in KiB.
    QCache<QString, QImage> tiles_{8 * 1024};
};

}  // namespace ovra
