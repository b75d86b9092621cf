/*
 * Paints and runs a grid of fixed tiles followed by products, all items of one VirtualGridView.
 * setData brings in new content and starts the bubble animations, relayout_ derives columns and
 * tile size from the width, and the event filter turns mouse events into the pressed look and long
 * presses. Item indices count from the first fixed tile, product indices from lead_(), so crossing
 * between them adds or subtracts the lead. Painting goes from paintItem_ down to the tile body and
 * its bubble, reading running animations for scale and opacity. Finished pictures are kept in
 * tiles_, frames_ and backdrops_ and found by key.
 */
#include "widgets/kit/product_grid.h"

#include "core/money/money.h"
#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/initials.h"
#include "core/ui_rules/product_tile_rules.h"
#include "core/ui_rules/initials.h"
#include "l10n/app_localizations.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/text_paint.h"
#include "widgets/kit/image_cache.h"
#include "widgets/kit/kit_texts.h"
#include "widgets/lists/virtual_view.h"

#include <QBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>
#include <set>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = kit_texts;

namespace {

constexpr int kMargin = Space::l;
constexpr int kGap = Space::m;
constexpr int kTop = Space::xs;
constexpr double kPillText = 11;  // fits the 22-high status pill on a tile
constexpr double kTileArt = 44;   // the emoji or initial that fills a tile without a photo
constexpr double kRadius = 14;
constexpr int kLongPressMs = 500;
constexpr double kPressedScale = 0.96;
constexpr int kPressMs = 120;
constexpr int kBubbleMs = 180;
constexpr double kBubbleHiddenScale = 0.85;
constexpr double kBubbleOutside = 4;  // the bubble sits this far outside the tile's top-right corner

// A box scaled about its centre.
QRectF scaledAbout(const QRectF &box, double scale) {
    // A 100x100 box at 0.96 becomes 96x96, moved in by 2 on each side. At exactly 1 the box is
    // returned untouched, so no rounding creeps into the size that restingSize_ compares.
    if (scale == 1.0) return box;
    const QSizeF size = box.size() * scale;
    return {box.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

// The ink under white text on a photo: the light theme's, so it stays dark in both themes.
QColor photoInk() {
    return AppColors::of(AppColors::Token::ink, Brightness::light);
}

// A tinted pill with an upper-cased label, at (x, y); returns its width.
double paintPill(QPainter &p, QPointF at, const QString &label, const QColor &fill, const QColor &ink) {
    const TextStyle style = PosType::text(kPillText, 700).withHeight(1.2);
    const QString text = label.toUpper();
    const double w = textWidth(text, style) + 16;
    const double h = 22;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(at, QSizeF(w, h)), h / 2, h / 2);
    paintText(p, QRectF(at.x() + 8, at.y(), w - 16, h), text, style, ink);
    return w;
}

}  // namespace

ProductGrid::ProductGrid(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"sell-grid"_s);
    view_ = new VirtualGridView(GridMetrics{.minTileWidth = 1, .tileHeight = 160, .spacing = kGap}, this);
    view_->setObjectName(u"sell-grid-view"_s);
    view_->setSelectionMode(VirtualView::SelectionMode::none);
    view_->setItemPainter([this](QPainter &p, int index, const QRectF &box, const ItemState &state) {
        paintItem_(p, index, box, state.hovered, state.pressed);
    });
    connect(view_, &VirtualView::itemActivated, this, [this](int index) { activated_(index); });
    setLayout(col(Space::none, {view_}));
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    connect(&ImageCache::instance(), &ImageCache::finished, this, [this](const QString &url) { photoArrived_(url); });
    connect(longPress_, &QTimer::timeout, this, [this] {
        const int lead = lead_();
        // Covers a press on no tile (-1) as well as the fixed tiles, which have no long press.
        if (pressIndex_ < lead) return;
        // The button is still down here, and letting it go may still activate the item; activated_
        // drops that one activation. The next left press clears the flag, so an unused one cannot
        // swallow a later tap.
        swallowNextActivation_ = true;
        if (onProductLongPress) onProductLongPress(pressIndex_ - lead);
    });
}

// Whatever depends on the difference between old and new data is worked out before data_ is
// replaced; the steps after it then read the new data. Equal data returns early, without a repaint
// or a scroll.
void ProductGrid::setData(ProductGridData data) {
    if (data == data_) return;
    const bool categoriesChanged = data.categories != data_.categories;
    const bool countChanged = data.fixed.size() + data.products.size() != data_.fixed.size() + data_.products.size() ||
                              data.bottomInset != data_.bottomInset;
    const std::optional<int> highlightBefore = data_.highlight;
    std::optional<std::map<QString, std::int64_t>> quantitiesBefore;
    if (data.quantities != data_.quantities) quantitiesBefore = data_.quantities;
    data_ = std::move(data);
    if (quantitiesBefore) bubblesFollow_(*quantitiesBefore);
    if (categoriesChanged) {
        looks_.clear();
        for (const CatalogCategory &c : data_.categories) {
            // With a repeated id the first category in the list wins.
            if (looks_.contains(c.id)) continue;
            looks_[c.id] = {categoryColor(c.id, data_.categories), leadingEmoji(c.name).value_or(QString())};
        }
    }
    if (countChanged) relayout_();
    view_->setCount(lead_() + static_cast<int>(data_.products.size()));
    view_->updateItems();
    // Scrolls only when the highlight moves to another product, so an update of quantities or
    // prices leaves the scroll position alone. It comes after setCount, when the highlighted item
    // is part of the view.
    if (data_.highlight && data_.highlight != highlightBefore) view_->scrollToItem(lead_() + *data_.highlight);
}

int ProductGrid::columns() const {
    return view_->columns();
}

QRectF ProductGrid::productRect(int index) const {
    return view_->itemRectInViewport(lead_() + index);
}

int ProductGrid::lead_() const {
    // The fixed tiles fill whole rows and the products start on the next one, so a tile that comes or goes
    // ("On hold (1)") never moves a product under the cashier's finger.
    const int fixed = static_cast<int>(data_.fixed.size());
    if (fixed == 0) return 0;
    const int cols = std::max(1, columns_);
    // Rounds up to whole rows: 5 fixed tiles in 4 columns give (5 + 3) / 4 * 4 = 8, leaving items
    // 5 to 7 blank; exactly 4 give 4 and no blanks.
    return (fixed + cols - 1) / cols * cols;
}

QRectF ProductGrid::fixedRect(int index) const {
    return view_->itemRectInViewport(index);
}

// Five tiles in four columns take two rows, so two tile sides and the one gap between them, plus
// the top padding and 8 more. Without fixed tiles only the top padding is left.
int ProductGrid::fixedRowsHeight() const {
    const int fixed = static_cast<int>(data_.fixed.size());
    if (fixed == 0) return kTop;
    const int cols = std::max(1, columns_);
    const int rows = (fixed + cols - 1) / cols;
    return kTop + rows * tileSide_ + (rows - 1) * kGap + 8;
}

// The one place where column count and tile size are set, run on a resize and when setData sees a
// new item total or inset. lead_() and fixedRowsHeight() read columns_ and tileSide_, so these
// must match what the view was given.
void ProductGrid::relayout_() {
    const int width = view_->viewport()->width();
    columns_ = gridColumnsFor(width);
    // Tiles are square. With 4 columns, two margins and three gaps come off the width before it is
    // divided, and the division drops a remainder of up to 3 pixels. The lower bound of 1 covers a
    // width too small for that.
    tileSide_ = std::max(1, (width - 2 * kMargin - (columns_ - 1) * kGap) / columns_);
    view_->setMetrics(GridMetrics{.minTileWidth = 1,
                                  .tileHeight = tileSide_,
                                  .spacing = kGap,
                                  .padding = QMargins(kMargin, kTop, kMargin, data_.bottomInset),
                                  .maxColumns = columns_});
    view_->setCount(lead_() + static_cast<int>(data_.products.size()));  // the lead follows the column count
}

// Watches without taking over: events go on to the view, which reports hover and activation
// itself, except a right press, which ends here.
bool ProductGrid::eventFilter(QObject *watched, QEvent *event) {
    if (watched == view_ && event->type() == QEvent::Resize) {
        relayout_();
    } else if (watched == view_->viewport()) {
        switch (event->type()) {
            case QEvent::Resize:
                relayout_();
                break;
            case QEvent::MouseButtonPress: {
                auto *e = static_cast<QMouseEvent *>(event);
                if (e->button() == Qt::LeftButton) {
                    pressIndex_ = view_->indexAt(e->position().toPoint());
                    // Cells between the last fixed tile and the lead show nothing, so pressing one
                    // counts as pressing no tile and starts no timer.
                    if (pressIndex_ >= static_cast<int>(data_.fixed.size()) && pressIndex_ < lead_())
                        pressIndex_ = -1;  // a blank cell beside the fixed tiles
                    pressAt_ = e->position().toPoint();
                    swallowNextActivation_ = false;
                    setPressed_(pressIndex_);
                    if (pressIndex_ >= 0) longPress_->start();
                } else if (e->button() == Qt::RightButton) {
                    // A right press does at once what a long press does after its delay, for
                    // products only.
                    const int at = view_->indexAt(e->position().toPoint());
                    const int lead = lead_();
                    if (at >= lead && onProductLongPress) onProductLongPress(at - lead);
                    return true;
                }
                break;
            }
            case QEvent::MouseMove: {
                auto *e = static_cast<QMouseEvent *>(event);
                // Drift is horizontal plus vertical distance: 6 across and 4 down keeps the timer,
                // 6 and 5 stops it, so a drag does not end as a long press.
                if (longPress_->isActive() && (e->position().toPoint() - pressAt_).manhattanLength() > 10)
                    longPress_->stop();
                break;
            }
            case QEvent::MouseButtonRelease:
                longPress_->stop();
                if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) setPressed_(-1);
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProductGrid::activated_(int index) {
    if (std::exchange(swallowNextActivation_, false)) return;
    const int fixed = static_cast<int>(data_.fixed.size());
    if (index < fixed) {
        if (onFixedTap) onFixedTap(data_.fixed[static_cast<std::size_t>(index)].kind);
    } else if (index >= lead_() && onProductTap) {
        onProductTap(index - lead_());
    }
}

std::int64_t ProductGrid::quantityOf_(const ProductRecord &product) const {
    const auto it = data_.quantities.find(product.id().toString());
    return it == data_.quantities.end() ? 0 : it->second;
}

QString ProductGrid::priceText_(const ProductRecord &product) const {
    QString text = formatMoney(tilePriceMinor(product), data_.currency);
    if (product.saleUnit() != SaleUnit::unit) text += u'/' + unitLabel(context_.texts(), product.saleUnit());
    return text;
}

QString ProductGrid::productLabel(int index) const {
    if (index < 0 || index >= static_cast<int>(data_.products.size())) return {};
    const ProductRecord &product = data_.products[static_cast<std::size_t>(index)];
    const AppLocalizations &l10n = context_.texts();
    QString label = product.name().toString() + u", "_s + priceText_(product);
    const TileStock stock = tileStock(product, quantityOf_(product));
    if (stock.mark == TileStock::Mark::soldOut) label += u", "_s + l10n.tr(texts::soldOut);
    if (stock.mark == TileStock::Mark::over) label += u", "_s + l10n.tr(texts::stockOver).arg(stock.count);
    return label;
}

void ProductGrid::paintItem_(QPainter &p, int index, const QRectF &box, bool hovered, bool pressed) {
    const int fixed = static_cast<int>(data_.fixed.size());
    const QRectF shown = scaledAbout(box, tileScale(index));
    // The unscaled size is stored before any painting, because restingSize_ and paintPhoto_
    // measure the shrunken box against it.
    restingTile_ = box.size();
    if (index < fixed) {
        paintFixed_(p, data_.fixed[static_cast<std::size_t>(index)], shown, hovered, pressed);
        return;
    }
    const int product = index - lead_();
    if (product < 0) return;  // the blank rest of the fixed tiles' row
    if (product >= static_cast<int>(data_.products.size())) return;
    paintProduct_(p, data_.products[static_cast<std::size_t>(product)], shown, hovered, pressed,
                  data_.highlight == product);
}

void ProductGrid::paintFixed_(QPainter &p, const GridFixedTile &tile, const QRectF &box, bool hovered, bool pressed) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = tile.selected ? AppColors::accentSoft() : AppColors::surfaceRaised();
    p.setBrush(fill);
    p.setPen(tile.selected ? QPen(AppColors::accent(), 2) : QPen(AppColors::line(), 1));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    const QColor iconColour = tile.selected ? AppColors::accent() : AppColors::ink();
    const TextStyle labelStyle = PosType::text(TypeSize::label, 600);
    // Two lines are reserved even for a one-line label, so icons stand at the same height across
    // tiles.
    const double labelHeight = lineHeight(labelStyle) * 2;
    const double block = 32 + 10 + labelHeight;
    const double top = box.center().y() - block / 2;
    const QRectF iconBox(box.center().x() - 16, top, 32, 32);
    paintIcon(p, iconBox, tile.icon, iconColour, 32);
    if (tile.count >= 1) {
        const QString count = QString::number(tile.count);
        const TextStyle badgeStyle = PosType::money(TypeSize::caps, 800);
        const double w = std::max(22.0, textWidth(count, badgeStyle) + 12);
        const QRectF badge(iconBox.right() - 6, iconBox.top() - 8, w, 22);
        p.setPen(QPen(AppColors::surfaceRaised(), 2));
        p.setBrush(AppColors::accent());
        p.drawRoundedRect(badge, 11, 11);
        paintText(p, badge, count, badgeStyle, AppColors::onAccent(), {.alignment = Qt::AlignCenter});
    }
    paintText(p, QRectF(box.left() + 10, iconBox.bottom() + 10, box.width() - 20, labelHeight), tile.label, labelStyle,
              tile.selected ? AppColors::accent() : AppColors::ink(),
              {.maxLines = 2, .alignment = Qt::AlignHCenter | Qt::AlignTop});
    p.restore();
    ItemState state;
    state.hovered = hovered;
    state.pressed = pressed;
    paintItemFeedback(p, box, kRadius, state);
}

void ProductGrid::paintProduct_(QPainter &p, const ProductRecord &product, const QRectF &box, bool hovered,
                                bool pressed, bool highlighted) {
    const std::int64_t inTicket = quantityOf_(product);
    const bool soldOut = tileStock(product, inTicket).mark == TileStock::Mark::soldOut;
    const bool bubbled = bubbleLookOf_(product, inTicket).opacity > 0;
    // A sold-out tile is painted aside and turned grey as a whole, emoji and bubble included. A tile at rest is
    // painted aside once per look and copied on every later paint (the sell page is painted again after each
    // sale, and scrolling brings the same tiles back): its text, emoji and badges cost far more than the copy.
    const bool keep = restingSize_(box) && !(soldOut && bubbled) && p.transform().type() <= QTransform::TxTranslate;
    // Three cases are not kept: a tile scaled by a press, a sold-out tile with its bubble, and a
    // painter that is itself scaled or rotated. The bubble matters because its count and fade are
    // not part of tileKey_, and a sold-out picture contains it. Such tiles are drawn straight onto
    // the painter unless sold out, since greying needs an image to work on.
    if (!keep && !soldOut) {
        paintProductBody_(p, product, box, inTicket, highlighted);
        paintBubble_(p, product, inTicket, box);
    } else {
        // Painted at the tile's own fraction of a pixel, so the copy lands where the tile would have been drawn.
        const QPointF origin = p.transform().map(box.topLeft());
        // A tile that lands at x = 20.25 gets the offset 0.25: the image is drawn at 20 and the
        // tile begins 0.25 inside it. Pictures that are not kept serve one position and use no
        // offset.
        const QPointF offset =
            keep ? QPointF(origin.x() - std::floor(origin.x()), origin.y() - std::floor(origin.y())) : QPointF();
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QString key = keep ? tileKey_(product, box.size(), offset, dpr, inTicket, highlighted) : QString();
        const QImage *kept = keep ? tiles_.object(key) : nullptr;
        if (kept) {
            p.drawImage(box.topLeft() - offset, *kept);
        } else {
            QImage image = paintAside_(product, box.size(), offset, dpr, inTicket, highlighted, soldOut);
            // Drawn before it is stored: the cache takes ownership and may delete a picture at
            // once if it costs too much to hold.
            p.drawImage(box.topLeft() - offset, image);
            if (keep) {
                // The cost is in KiB: a 160x160 tile at ratio 1 and no offset makes a 162x162
                // image of 104976 bytes, so 102. The lower bound keeps a tiny image from counting
                // as free.
                const auto cost = static_cast<int>(std::max<qint64>(1, image.sizeInBytes() / 1024));
                tiles_.insert(key, new QImage(std::move(image)), cost);
            }
        }
        // Laid over the stored picture, so a step of the fade reuses it; sold-out tiles already
        // had it painted in before greying.
        if (!soldOut) paintBubble_(p, product, inTicket, box);
    }
    ItemState state;
    state.hovered = hovered;
    state.pressed = pressed;
    paintItemFeedback(p, box, kRadius, state);
}

QImage ProductGrid::paintAside_(const ProductRecord &product, const QSizeF &size, const QPointF &offset, double dpr,
                                std::int64_t inTicket, bool highlighted, bool soldOut) {
    // The offset widens the image, and the 2 spare pixels take up rounding, so no edge of the tile
    // is cut off.
    QImage image(((size + QSizeF(offset.x(), offset.y())) * dpr).toSize() + QSize(2, 2),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter ip(&image);
        const QRectF at(offset, size);
        paintProductBody_(ip, product, at, inTicket, highlighted);
        if (soldOut) paintBubble_(ip, product, inTicket, at);
    }
    if (!soldOut) return image;
    // Luma weights 0.2126, 0.7152 and 0.0722 in 16-bit fixed point (they sum to 65536): whole numbers on every
    // pixel.
    constexpr std::uint32_t kRed = 13933;
    constexpr std::uint32_t kGreen = 46871;
    constexpr std::uint32_t kBlue = 4732;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // The 32768 rounds to the nearest whole: pure red gives (13933 * 255 + 32768) >> 16 =
            // 54. The pixels are premultiplied, and a weighted mean of channels no larger than
            // alpha stays no larger than alpha, so each grey pixel is still valid with its old
            // alpha.
            const auto g = static_cast<int>((kRed * static_cast<std::uint32_t>(qRed(c)) +
                                             kGreen * static_cast<std::uint32_t>(qGreen(c)) +
                                             kBlue * static_cast<std::uint32_t>(qBlue(c)) + 32768) >>
                                            16);
            line[x] = qRgba(g, g, g, qAlpha(c));
        }
    }
    return image;
}

QString ProductGrid::tileKey_(const ProductRecord &product, const QSizeF &size, const QPointF &offset, double dpr,
                              std::int64_t inTicket, bool highlighted) const {
    // Everything the tile's picture shows or is drawn with: the product's name, price, category look, photo and
    // whether it is here yet, its stock mark, the highlight, the size and place within a pixel, the brightness and
    // the language of the marks.
    const CategoryLook look = lookOf_(product);
    const QString photo = photoOf_(product);
    const TileStock stock = tileStock(product, inTicket);
    // When the picture arrives the status changes and with it the key, so the tile painted earlier
    // with a plain box is not found again.
    const int photoState = photo.isEmpty() ? -1 : static_cast<int>(ImageCache::instance().status(photo));
    // Text parts go with their lengths: no name or price can read as another's.
    QString key;
    key.reserve(128);
    // Name "A1" with price "2" gives "2:A11:2", while "A" with "12" gives "1:A2:12".
    const auto text = [&key](const QString &part) { key += QString::number(part.size()) + u':' + part; };
    const auto whole = [&key](qint64 value) { key += QString::number(value) + u' '; };
    const auto number = [&key](double value) { key += QString::number(value, 'g', 17) + u' '; };
    text(product.id().toString());
    text(product.name().toString());
    text(priceText_(product));
    text(look.emoji);
    text(photo);
    text(context_.texts().localeName());
    whole(look.tint.rgba());
    whole(photoState);
    whole(static_cast<int>(stock.mark));
    whole(stock.count);
    whole(highlighted ? 1 : 0);
    number(size.width());
    number(size.height());
    number(dpr);
    number(offset.x());
    number(offset.y());
    whole(static_cast<int>(AppColors::brightness()));
    return key;
}

// Lays the tile out from the bottom up: price, then name, then art in what is left. With top 0,
// height 160, a price line of 20 and a name of 34, the price starts at 160 - 12 - 20 = 128, the
// name at 128 - 2 - 34 = 92, and the art gets 92 - 8 = 84 from y = 8.
void ProductGrid::paintProductBody_(QPainter &p, const ProductRecord &product, const QRectF &box, std::int64_t inTicket,
                                    bool highlighted) {
    const AppLocalizations &l10n = context_.texts();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const CategoryLook look = lookOf_(product);
    const QString photo = photoOf_(product);
    const QColor textColour = photo.isEmpty() ? AppColors::ink() : AppColors::white();
    if (photo.isEmpty()) {
        paintFrame_(p, box, AppColors::categoryTint(look.tint));
    } else {
        paintPhoto_(p, photo, box);
    }

    const double pad = 12;
    const TextStyle nameStyle = PosType::text(TypeSize::label, 600).withHeight(1.2);
    const TextStyle priceStyle = PosType::money(TypeSize::label, 700);
    const double priceHeight = lineHeight(priceStyle);
    const double nameWidth = box.width() - 2 * pad;
    const QString name = product.name().toString();
    const double nameHeight = measureText(name, nameStyle, nameWidth, {.maxLines = 2}).height();
    const double priceTop = box.bottom() - pad - priceHeight;
    const double nameTop = priceTop - 2 - nameHeight;

    // The emoji or the initial, in the space above the name, when there is no photo.
    const QRectF art(box.left(), box.top() + 8, box.width(), std::max(20.0, nameTop - box.top() - 8));
    if (!photo.isEmpty()) {
        // The photo is the picture.
    } else if (!look.emoji.isEmpty()) {
        paintText(p, art, look.emoji, PosType::text(kTileArt, 400).withHeight(1.1), AppColors::ink(),
                  {.alignment = Qt::AlignCenter});
    } else {
        const QString trimmed = name.trimmed();
        // An initial outside the basic plane takes two UTF-16 units; cutting after one would leave
        // half a character. A blank name shows a question mark.
        const QString initial =
            trimmed.isEmpty() ? u"?"_s : trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1).toUpper();
        paintText(p, art, initial, PosType::title(kTileArt, 800), withOpacity(AppColors::ink(), 0.85),
                  {.alignment = Qt::AlignCenter});
    }
    paintText(p, QRectF(box.left() + pad, nameTop, nameWidth, nameHeight), name, nameStyle, textColour,
              {.maxLines = 2, .alignment = Qt::AlignLeft | Qt::AlignTop});
    paintText(p, QRectF(box.left() + pad, priceTop, nameWidth, priceHeight), priceText_(product), priceStyle,
              textColour, {.fit = TextFit::shrink});

    // Badges, top left.
    const TileStock stock = tileStock(product, inTicket);
    const QPointF badgeAt(box.left() + 10, box.top() + 10);
    switch (stock.mark) {
        case TileStock::Mark::low: {
            const TextStyle style = PosType::text(TypeSize::caps, 600).withHeight(1.2);
            const QString text = l10n.tr(texts::stockLeft).arg(stock.count);
            const double w = 8 + 9 + 5 + textWidth(text, style) + 8;
            const double h = 4 + lineHeight(style) + 4;
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(AppColors::of(AppColors::Token::ink, Brightness::light), 0.78));
            p.drawRoundedRect(QRectF(badgeAt, QSizeF(w, h)), std::min(14.0, h / 2), std::min(14.0, h / 2));
            p.setBrush(AppColors::warning());
            p.drawEllipse(QRectF(badgeAt.x() + 8, badgeAt.y() + (h - 9) / 2, 9, 9));
            paintText(p, QRectF(badgeAt.x() + 22, badgeAt.y(), w - 30, h), text, style, AppColors::white());
            break;
        }
        case TileStock::Mark::over:
            paintPill(p, badgeAt, l10n.tr(texts::stockOver).arg(stock.count), AppColors::warningSoft(),
                      AppColors::warning());
            break;
        case TileStock::Mark::soldOut:
            paintPill(p, badgeAt, l10n.tr(texts::soldOut), AppColors::dangerSoft(), AppColors::danger());
            break;
        case TileStock::Mark::none:
            break;
    }

    if (highlighted) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(AppColors::accent(), 3));
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), kRadius, kRadius);
    }

    p.restore();
}

ProductGrid::CategoryLook ProductGrid::lookOf_(const ProductRecord &product) const {
    if (const auto category = product.categoryId()) {
        const auto it = looks_.find(category->toString());
        if (it != looks_.end()) return it->second;
    }
    return {AppColors::categoryPalette[0], QString()};
}

}  // namespace ovra

namespace ovra {

// Empty for a missing, blank or failed address. An address still loading is returned, so the tile
// already takes its photo layout, with a plain box in place of the picture.
QString ProductGrid::photoOf_(const ProductRecord &product) const {
    const auto url = product.photoUrl();
    if (!url) return {};
    const QString address = url->trimmed().toString();
    if (address.isEmpty()) return {};
    // Asked for here, as the tile is painted: tiles off screen never ask. A photo that cannot be loaded leaves
    // the tile as it is without one.
    return ImageCache::instance().request(address) == ImageCache::Status::failed ? QString() : address;
}

// The frame is the same for tiles of one size, fill and edge colour, so one kept pixmap serves
// them. Tiles shrunk by a press bypass the store, since each step of the animation has another
// size and would add its own entry.
void ProductGrid::paintFrame_(QPainter &p, const QRectF &box, const QColor &fill) {
    const QColor edge = AppColors::line();
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const auto draw = [&](QPainter &on, const QRectF &at) {
        on.setRenderHint(QPainter::Antialiasing);
        on.setBrush(fill);
        on.setPen(QPen(edge, 1));
        on.drawRoundedRect(at.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    };
    if (!restingSize_(box)) {  // a tile on its way in or out of a press: drawn as it is
        p.save();
        draw(p, box);
        p.restore();
        return;
    }
    const QSize pixels = (box.size() * dpr).toSize();
    const QString key = u"%1x%2 %3 %4"_s.arg(pixels.width()).arg(pixels.height()).arg(fill.rgba()).arg(edge.rgba());
    if (const QPixmap *kept = frames_.object(key)) {
        p.drawPixmap(box.topLeft(), *kept);
        return;
    }
    auto *frame = new QPixmap(pixels);
    frame->setDevicePixelRatio(dpr);
    frame->fill(Qt::transparent);
    {
        QPainter fp(frame);
        draw(fp, QRectF(QPointF(0, 0), box.size()));
    }
    p.drawPixmap(box.topLeft(), *frame);
    frames_.insert(key, frame);
}

// Backdrops are keyed by address, device size and edge colour and hold picture, shade and edge
// together, so a repaint at rest is one copy. Name, price and badges are painted on top by
// paintProductBody_ and are not part of it.
void ProductGrid::paintPhoto_(QPainter &p, const QString &url, const QRectF &box) {
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QColor edge = AppColors::line();
    const bool resting = restingSize_(box);
    const QSize pixels = (box.size() * dpr).toSize();
    const QString key = u"%1 %2x%3 %4"_s.arg(url).arg(pixels.width()).arg(pixels.height()).arg(edge.rgba());
    if (resting) {
        if (const QPixmap *kept = backdrops_.object(key)) {
            p.drawPixmap(box.topLeft(), *kept);
            return;
        }
    }
    // The picture scaled once per tile size, cut to the tile's rounded shape, shaded and edged.
    const QSizeF unpressed = restingTile_.isEmpty() ? box.size() : restingTile_;
    const QPixmap picture =
        ImageCache::instance().cover(url, QSize(static_cast<int>(std::ceil(unpressed.width() * dpr)),
                                                static_cast<int>(std::ceil(unpressed.height() * dpr))));
    const auto draw = [&](QPainter &on, const QRectF &at) {
        on.save();
        on.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(at.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        on.setClipPath(shape);
        if (picture.isNull()) {
            on.fillRect(at, AppColors::sunken());  // a plain box until the picture is here
        } else {
            on.setRenderHint(QPainter::SmoothPixmapTransform);
            on.drawPixmap(at, picture, QRectF(picture.rect()));
        }
        // Clear down to 35% of the height, then darkening to 70% ink at the bottom, where name and
        // price stand.
        QLinearGradient shade(at.topLeft(), at.bottomLeft());
        shade.setColorAt(0, Qt::transparent);
        shade.setColorAt(0.35, Qt::transparent);
        shade.setColorAt(1, withOpacity(photoInk(), 0.7));
        on.fillRect(at, shade);
        // The clip ends before the edge is drawn, as the line would otherwise lose its outer half.
        on.restore();
        on.setRenderHint(QPainter::Antialiasing);
        on.setBrush(Qt::NoBrush);
        on.setPen(QPen(edge, 1));
        on.drawRoundedRect(at.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    };
    // A plain box is not stored, so the next paint after the picture's arrival builds the real
    // backdrop.
    if (!resting || picture.isNull()) {
        p.save();
        draw(p, box);
        p.restore();
        return;
    }
    auto *backdrop = new QPixmap(pixels);
    backdrop->setDevicePixelRatio(dpr);
    backdrop->fill(Qt::transparent);
    {
        QPainter bp(backdrop);
        draw(bp, QRectF(QPointF(0, 0), box.size()));
    }
    p.drawPixmap(box.topLeft(), *backdrop);
    backdrops_.insert(key, backdrop,
                      static_cast<int>(std::max<qint64>(1, backdrop->width() * backdrop->height() / 256)));
}

// True when the box has the tile's unscaled size. The tolerance absorbs floating-point noise; a
// 160-wide tile pressed to 0.96 is 153.6 and clearly fails. It relies on paintItem_ having set
// restingTile_ for the same item.
bool ProductGrid::restingSize_(const QRectF &box) const {
    return std::abs(box.width() - restingTile_.width()) < 0.01 && std::abs(box.height() - restingTile_.height()) < 0.01;
}

void ProductGrid::paintBubble_(QPainter &p, const ProductRecord &product, std::int64_t inTicket, const QRectF &box) {
    const BubbleLook look = bubbleLookOf_(product, inTicket);
    if (look.opacity <= 0) return;
    const QString count = QString::number(look.count);
    const TextStyle style = PosType::money(TypeSize::caption, 800);
    const double w = std::max(28.0, textWidth(count, style) + 14);
    const QRectF bubble(box.right() + kBubbleOutside - w, box.top() - kBubbleOutside, w, 28);
    p.save();
    p.setOpacity(look.opacity);
    p.translate(bubble.center());
    p.scale(look.scale, look.scale);
    p.translate(-bubble.center());
    p.setPen(QPen(AppColors::paper(), 2));
    p.setBrush(AppColors::ink());
    p.drawRoundedRect(bubble, 14, 14);  // a circle below 10, a rounded bar from 10
    paintText(p, bubble, count, style, AppColors::paper(), {.alignment = Qt::AlignCenter});
    p.restore();
}

ProductGrid::BubbleLook ProductGrid::bubbleLook(int index) const {
    if (index < 0 || index >= static_cast<int>(data_.products.size())) return {};
    const ProductRecord &product = data_.products[static_cast<std::size_t>(index)];
    return bubbleLookOf_(product, quantityOf_(product));
}

// A running animation decides the look: halfway, at 0.5, opacity is 0.5 and scale 0.85 + 0.15 *
// 0.5 = 0.925. A product that has left the ticket has a quantity of 0, so the count remembered in
// the glide is shown while it fades. Without an animation the bubble is fully there or absent.
ProductGrid::BubbleLook ProductGrid::bubbleLookOf_(const ProductRecord &product, std::int64_t inTicket) const {
    const auto glide = bubbleGlides_.find(product.id().toString());
    if (glide != bubbleGlides_.end() && glide->second.animation) {
        const double shown = glide->second.animation->currentValue().toDouble();
        return {shown, kBubbleHiddenScale + (1 - kBubbleHiddenScale) * shown,
                inTicket >= 1 ? inTicket : glide->second.count};
    }
    return inTicket >= 1 ? BubbleLook{1, 1, inTicket} : BubbleLook{};
}

double ProductGrid::tileScale(int item) const {
    const auto glide = pressGlides_.find(item);
    if (glide != pressGlides_.end()) return glide->second->currentValue().toDouble();
    // The test for item >= 0 matters because pressedItem_ is -1 when nothing is pressed, and an
    // item of -1 would otherwise match it.
    return item >= 0 && item == pressedItem_ ? kPressedScale : 1.0;
}

bool ProductGrid::animating() const {
    return !pressGlides_.empty() || !bubbleGlides_.empty();
}

// Starts an animation, or returns null when there is nothing to show: no duration, no distance, or
// a hidden grid. On null the caller's state is already the final one. An animation that does start
// is the caller's to store, stop and delete; onStep runs on each new value.
QVariantAnimation *ProductGrid::glide_(double from, double to, int durationMs, std::function<void()> onStep) {
    const int duration = motionDuration(durationMs);
    if (duration <= 0 || from == to || !isVisible()) return nullptr;
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(duration);
    animation->setEasingCurve(curves::easeOutQuintCurve());
    connect(animation, &QVariantAnimation::valueChanged, this,
            [step = std::move(onStep)](const QVariant &) { step(); });
    animation->start();
    return animation;
}

void ProductGrid::setPressed_(int item) {
    if (item == pressedItem_) return;
    const int before = pressedItem_;
    // Both scales are read before pressedItem_ changes, because tileScale falls back on it;
    // afterwards the newly pressed tile would already read as 0.96 and have nowhere to move.
    const double beforeFrom = tileScale(before);
    const double itemFrom = tileScale(item);
    pressedItem_ = item;
    const auto follow = [this](int index, double from) {
        if (index < 0) return;
        // A glide under way is replaced and the new one starts from the scale it had reached, so a
        // quick tap does not jump.
        if (const auto old = pressGlides_.find(index); old != pressGlides_.end()) {
            old->second->stop();
            old->second->deleteLater();
            pressGlides_.erase(old);
        }
        const double to = index == pressedItem_ ? kPressedScale : 1.0;
        if (QVariantAnimation *a = glide_(from, to, kPressMs, [this, index] { repaintTile_(index); })) {
            pressGlides_[index] = a;
            connect(a, &QAbstractAnimation::finished, this, [this, index, a] {
                const auto it = pressGlides_.find(index);
                // Erases only its own entry: by now the index may belong to a newer animation.
                if (it != pressGlides_.end() && it->second == a) pressGlides_.erase(it);
                a->deleteLater();
                repaintTile_(index);
            });
        }
        repaintTile_(index);
    };
    follow(before, beforeFrom);
    follow(item, itemFrom);
}

// Animates bubbles that appear or vanish. Ids come from both maps, since a product removed from
// the ticket is only in the old one and a new one only in the current.
void ProductGrid::bubblesFollow_(const std::map<QString, std::int64_t> &before) {
    std::set<QString> ids;
    for (const auto &[id, count] : before) ids.insert(id);
    for (const auto &[id, count] : data_.quantities) ids.insert(id);
    for (const QString &id : ids) {
        const auto was = before.find(id);
        const std::int64_t wasCount = was == before.end() ? 0 : was->second;
        const auto now = data_.quantities.find(id);
        const std::int64_t nowCount = now == data_.quantities.end() ? 0 : now->second;
        // Only a crossing between none and at least one moves the bubble: 0 to 1 and 3 to 0 do, 2
        // to 3 does not and simply shows the new number at the next paint.
        if ((wasCount >= 1) == (nowCount >= 1)) continue;
        double from = wasCount >= 1 ? 1.0 : 0.0;
        if (const auto old = bubbleGlides_.find(id); old != bubbleGlides_.end()) {
            from = old->second.animation->currentValue().toDouble();
            old->second.animation->stop();
            old->second.animation->deleteLater();
            bubbleGlides_.erase(old);
        }
        QVariantAnimation *a = glide_(from, nowCount >= 1 ? 1.0 : 0.0, kBubbleMs, [this, id] { repaintProduct_(id); });
        if (!a) continue;
        // The larger count is the one that is not zero, so 3 to 0 keeps showing 3 on its way out.
        bubbleGlides_[id] = {a, std::max(wasCount, nowCount)};
        connect(a, &QAbstractAnimation::finished, this, [this, id, a] {
            const auto it = bubbleGlides_.find(id);
            if (it != bubbleGlides_.end() && it->second.animation == a) bubbleGlides_.erase(it);
            a->deleteLater();
            repaintProduct_(id);
        });
    }
}

void ProductGrid::stopGlides_() {
    for (auto &[index, animation] : pressGlides_) {
        animation->stop();
        animation->deleteLater();
    }
    pressGlides_.clear();
    for (auto &[id, glide] : bubbleGlides_) {
        glide.animation->stop();
        glide.animation->deleteLater();
    }
    bubbleGlides_.clear();
    pressedItem_ = -1;
}

void ProductGrid::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Out of sight nothing moves: every tile is at rest when it shows again.
    stopGlides_();
}

void ProductGrid::repaintTile_(int item) {
    // Data may have shrunk since the animation started, leaving its item past the end.
    if (item < 0 || item >= view_->count()) return;
    // The bubble reaches 4 outside the tile and its border a little further; updating the bare
    // tile would leave traces of it behind.
    const double margin = kBubbleOutside + 2;
    view_->viewport()->update(
        view_->itemRectInViewport(item).adjusted(-margin, -margin, margin, margin).toAlignedRect());
}

void ProductGrid::repaintProduct_(const QString &id) {
    const int lead = lead_();
    const IndexRange shown = view_->visibleItems();
    // Starting no lower than the lead skips fixed and blank cells and keeps i - lead from going
    // negative before the unsigned cast. Only visible items are searched, and each product with
    // this id is repainted.
    for (int i = std::max(shown.first, lead); i < shown.last; ++i) {
        const std::size_t product = static_cast<std::size_t>(i - lead);
        if (product < data_.products.size() && data_.products[product].id() == id) repaintTile_(i);
    }
}

// Repaints visible tiles showing this address, which several products may share. Tiles out of
// sight need nothing: they ask the cache when they are next painted.
void ProductGrid::photoArrived_(const QString &url) {
    const int lead = lead_();
    const IndexRange shown = view_->visibleItems();
    for (int i = std::max(shown.first, lead); i < shown.last; ++i) {
        const std::size_t product = static_cast<std::size_t>(i - lead);
        if (product >= data_.products.size()) continue;
        const auto photo = data_.products[product].photoUrl();
        if (photo && photo->trimmed() == url) repaintTile_(i);
    }
}

}  // namespace ovra
