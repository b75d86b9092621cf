/*
 * Shows the stock list and the sheet that adjusts one stock. The search field and the switch write
 * to cells, and the screen watcher answers a change in those, the rows, the connection or the
 * session by running render_, which filters the rows and hands them to the list. Rows are painted
 * rather than built from widgets, so their buttons are plain rectangles that the painting and the
 * mouse handling both compute. The list holds pointers into the loaded rows, so the page keeps
 * those rows alive while they are shown. The sheet has its own flow, watcher and keyboard
 * handling.
 */
#include "features/catalog/stock_page.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/ticket/catalog_cells.h"
#include "core/platform/online_state.h"
#include "core/router/router_nav.h"
#include "core/state/session_context.h"
#include "core/theme/app_fonts.h"
#include "core/theme/spacing.h"
#include "features/catalog/catalog_texts.h"
#include "features/catalog/product_actions.h"
#include "features/catalog/product_form.h"
#include "features/catalog/stock_flow.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/text_paint.h"
#include "widgets/base/typing_target.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/lists/list_section.h"
#include "widgets/lists/virtual_view.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/pos_menu.h"
#include "widgets/overlay/run_action.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <utility>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = catalog_texts;

namespace {

constexpr int kStockRowHeight = 84;          // a row card: the icon tile and two lines of name
constexpr int kStockRowGap = 10;             // between row cards
constexpr int kStockIconTile = 40;           // the icon tile of a row
constexpr int kStockIconSize = 22;           // the icon in it
constexpr int kStockMoreSide = 44;           // the "more" button of a row
constexpr int kStockWideWidth = 700;         // a wider window shows the header's buttons beside the title
constexpr int kStockPillHeight = 28;         // the sold-out and low pills
constexpr int kStockSheetButton = 72;        // the minus and plus circles of the adjust sheet
constexpr int kStockSheetIcon = 34;          // their icons
constexpr int kStockValueBox = 120;          // the value between them
constexpr double kStockValueRadius = 12;     // the value box's corners, as a text field's
constexpr double kStockValueActiveEdge = 2;  // its edge while the sheet has the keyboard, as a focused field's
constexpr int kStockLongPressMs = 500;       // a press held this long opens the row's menu
const QString kCategoriesRoute = u"/settings/categories"_s;

enum class StockMenuAction { edit, stock, remove };

QColor stockRankColour(StockRank rank) {
    switch (rank) {
        case StockRank::soldOut:
            return AppColors::danger();
        case StockRank::low:
            return AppColors::warning();
        case StockRank::rest:
            return AppColors::muted();
    }
    return AppColors::muted();
}

QString stockRankIcon(StockRank rank) {
    switch (rank) {
        case StockRank::soldOut:
            return u"block"_s;
        case StockRank::low:
            return u"warning"_s;
        case StockRank::rest:
            return u"inventory_2"_s;
    }
    return u"inventory_2"_s;
}

}  // namespace

StockPage::StockPage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"stock-page"_s);
    headerHolder_ = new QWidget;
    // The field only writes to the cell; filtering happens in render_, once the watcher reports
    // the change.
    search_ = new PosTextField(PosTextFieldOptions{
        .prefixIcon = u"search"_s,
        .onChanged = [this](const QString &text) { context_.scope().set(stockSearchProvider, text); },
        .autocorrect = false});
    search_->setObjectName(u"stock-search"_s);
    onlyLowLabel_ = new AppText(QString(), TextRole::label);
    onlyLow_ = new PosSwitch;
    onlyLow_->setObjectName(u"stock-only-low"_s);
    connect(onlyLow_, &PosSwitch::toggleRequested, this,
            [this](bool on) { context_.scope().set(onlyLowProvider, on); });
    // The first empty face ("no products yet") offers to create one; the button shows only there.
    createFirst_ = new AppButton(u"add"_s, QString(), kFilledButton.withExpand(false));
    createFirst_->setObjectName(u"product-empty-create"_s);
    connect(createFirst_, &QAbstractButton::clicked, this, [this] { newProduct_(); });
    // The rows are pointers into rows_, not copies. Activating a row opens the adjust sheet, and a
    // retry reloads the catalog that the rows are built from.
    section_ = new ListSection<const StockRow *>(
        {.paint = [this](QPainter &p, const StockRow *const &row, const QRectF &box,
                         const ItemState &state) { paintRow_(p, *row, box, state); },
         .onActivated = [this](const StockRow *const &row) { adjust(*row); },
         .onRetry = [this] { context_.scope().invalidate(catalogProvider); }},
        {.faces = {.skeletonRows = 5,
                   .skeletonRowHeight = kStockRowHeight,
                   .emptyIcon = u"inventory_2"_s,
                   .emptyAction = createFirst_},
         .metrics = {.rowHeight = kStockRowHeight, .spacing = kStockRowGap, .padding = QMargins(0, 0, 0, Space::x4)}});
    list_ = section_->listView();
    list_->setObjectName(u"stock-list"_s);
    // Mouse events of a scrolling view arrive at its viewport, so that is where the filter must
    // sit to see a press before the list does.
    list_->viewport()->installEventFilter(this);
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kStockLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        // Takes the row and clears it in one step. The index is checked again below, since the
        // list or the permission may have changed during the 500 ms of the hold.
        const int index = std::exchange(pressedRow_, -1);
        // Set whether or not a menu opens, so the release that ends a long hold does not also
        // activate the row.
        longPressFired_ = true;
        const SharedRows<const StockRow *> &shown = section_->rows();
        if (index >= 0 && index < static_cast<int>(shown.size()) && canManage_())
            openMenu(*shown[static_cast<std::size_t>(index)], list_->viewport());
    });
    auto *searchRow = rowWidget(Space::l, {grow(search_), onlyLowLabel_, onlyLow_});
    setLayout(col(Space::l, {headerHolder_, searchRow, grow(section_)}, {.margins = Space::all(Space::xxl)}));
    // Comes after all the widgets above, because render_ touches them. The cells are named first
    // and `start` comes last.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(stockRowsProvider);
    screen_->watch(stockSearchProvider);
    screen_->watch(onlyLowProvider);
    screen_->watch(onlineProvider);
    screen_->watch(posContextProvider);
    screen_->start();
}

// Managing products takes both the permission and a connection. Painting and mouse handling both
// ask this, so a button that is not drawn cannot be pressed either.
bool StockPage::canManage_() const {
    return canDo(context_.read(posContextProvider), u"pos.products"_s) && context_.read(onlineProvider);
}

void StockPage::buildHeader_() {
    const AppLocalizations &l10n = context_.texts();
    const bool products = canDo(context_.read(posContextProvider), u"pos.products"_s);
    const bool online = context_.read(onlineProvider);
    const bool wide = width() >= kStockWideWidth;
    // Holds everything the header depends on: language, permission, connection and width class.
    // While it stays the same the header is kept, so typing in the search field does not rebuild
    // the buttons.
    const QString key = u"%1/%2/%3/%4"_s.arg(l10n.localeName()).arg(products).arg(online).arg(wide);
    if (key == headerKey_) return;
    headerKey_ = key;
    // A widget accepts a new layout only once the old one is gone, and deleting a layout leaves
    // its widgets in place, so they are removed separately. deleteLater lets a button that is
    // still handling its own click finish first.
    delete headerHolder_->layout();
    for (QWidget *child : headerHolder_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->deleteLater();
    QList<QWidget *> actions;
    QWidget *below = nullptr;
    std::vector<LayoutItem> under;
    if (products) {
        auto *create = new AppButton(u"add"_s, l10n.tr(texts::newProduct), kFilledButton.withExpand(!wide));
        create->setObjectName(u"product-new-button"_s);
        create->setEnabled(online);
        connect(create, &QAbstractButton::clicked, this, [this] { newProduct_(); });
        auto *categories = new AppButton(u"category"_s, l10n.tr(texts::categories), kSecondaryButton.withExpand(!wide));
        categories->setObjectName(u"stock-categories-button"_s);
        connect(categories, &QAbstractButton::clicked, this, [this] { context_.nav().push(kCategoriesRoute); });
        if (!online) {
            below = rowWidget(Space::xs, {new AppIcon(u"wifi_off"_s, kStockIconSize, &AppColors::muted),
                                          new AppText(l10n.tr(texts::offlineCreate), TextRole::caption)});
        }
        // A wide header puts "create" last, beside the title; a narrow one stacks the buttons
        // under it with "create" on top, each at full width.
        if (wide) {
            actions = {categories, create};
        } else {
            under = {create, categories};
        }
    }
    auto *header = new PremiumHeader(l10n.tr(texts::stockTitle),
                                     {.subtitle = l10n.tr(texts::stockSubtitle), .below = below, .actions = actions});
    std::vector<LayoutItem> items{header};
    for (const LayoutItem &item : under) items.push_back(item);
    headerHolder_->setLayout(col(Space::s, items));
}

void StockPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    buildHeader_();
    search_->setObjectName(u"stock-search"_s);
    if (search_->lineEdit()->placeholderText() != l10n.tr(texts::searchOrScan))
        search_->lineEdit()->setPlaceholderText(l10n.tr(texts::searchOrScan));
    onlyLowLabel_->setText(l10n.tr(texts::onlyLow));
    onlyLow_->setAccessibleName(l10n.tr(texts::onlyLow));
    const QString searchText = context_.read(stockSearchProvider);
    const bool onlyLow = context_.read(onlyLowProvider);
    // The switch shows what the cell holds: a toggle request sets the cell, and the new position
    // comes back through here.
    onlyLow_->setValue(onlyLow);
    const auto value = context_.read(stockRowsProvider);

    // The list section shows the skeleton, the failure, an empty face, or the rows.
    if (value.hasError() && !value.hasValue()) return section_->showError(value.error());
    if (!value.hasValue()) return section_->showLoading();
    const auto rows = *value.value();
    // Compares the pointer, not the contents: a new load brings a new object. A render caused by
    // the connection or the language alone skips the filtering.
    if (rows != rows_ || searchText != shownSearch_ || onlyLow != shownOnlyLow_) {
        // The pointers in shown_ lead into these rows, so both are replaced together. The section
        // keeps its previous pointers until setRows below, so nothing between here and there may
        // paint or read the section's rows.
        rows_ = rows;
        shownSearch_ = searchText;
        shownOnlyLow_ = onlyLow;
        shown_.clear();
        for (int i : filterStockRows(*rows_, searchText, onlyLow))
            shown_.push_back(&rows_->rows[static_cast<std::size_t>(i)]);
    }
    const bool products = canDo(context_.read(posContextProvider), u"pos.products"_s);
    // Tells an empty catalog from a filter that matches nothing. Someone who may not manage
    // products gets the "nothing to review" text in both cases, without the create button.
    const bool none = rows_->products.empty() && products;
    if (EmptyState *empty = section_->emptyView()) {
        empty->titleText()->setText(l10n.tr(none ? texts::noProductsYet : texts::nothingToReview));
        empty->messageText()->setText(l10n.tr(none ? texts::noProductsYetHint : texts::nothingToReviewHint));
    }
    createFirst_->setText(l10n.tr(texts::createFirst));
    createFirst_->setVisible(none);
    createFirst_->setEnabled(context_.read(onlineProvider));
    section_->setRows(AsyncValue<std::vector<const StockRow *>>::data(none ? std::vector<const StockRow *>{} : shown_));
    list_->viewport()->update();  // a row's look follows the connection and the permission
}

std::vector<const StockRow *> StockPage::shownRows() const {
    return section_->rows().toVector();
}

// Empty on a narrow window. An empty rectangle contains no point, so the press test in eventFilter
// needs no width check of its own. On a wide window the box ends just left of the "more" button
// and grows with the translated label.
QRectF StockPage::editBox_(const QRectF &box) const {
    if (width() < kStockWideWidth) return {};
    const QRectF more = moreBox_(box);
    const double labelWidth = textWidth(context_.texts().tr(texts::edit), textRoleStyle(TextRole::label));
    const double boxWidth = labelWidth + 2 * Space::l;
    return QRectF(more.left() - Space::s - boxWidth, box.center().y() - kStockMoreSide / 2.0, boxWidth, kStockMoreSide);
}

// Shared by the painting and the press test, so the place that reacts is the place that is drawn.
QRectF StockPage::moreBox_(const QRectF &box) const {
    return QRectF(box.right() - Space::m - kStockMoreSide, box.center().y() - kStockMoreSide / 2.0, kStockMoreSide,
                  kStockMoreSide);
}

// The row is laid out from its right edge inwards: `right` moves left past each part drawn, and
// the name gets what remains between the tile and that point. A new trailing part must move
// `right` too, or the name runs under it.
void StockPage::paintRow_(QPainter &p, const StockRow &row, const QRectF &box, const ItemState &state) const {
    const AppLocalizations &l10n = context_.texts();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The card.
    QPainterPath card;
    // Half a pixel inwards puts the middle of a one pixel line on a pixel's centre, which keeps
    // the edge sharp and inside the box.
    card.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), Space::l, Space::l);
    p.fillPath(card, state.hovered || state.current ? AppColors::sunken() : AppColors::surfaceRaised());
    p.setPen(QPen(state.focusRing ? AppColors::accent() : AppColors::line(), state.focusRing ? 2 : 1));
    p.drawPath(card);
    // The icon tile.
    const QColor tone = stockRankColour(row.rank);
    const QRectF tile(box.left() + Space::l, box.center().y() - kStockIconTile / 2.0, kStockIconTile, kStockIconTile);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, Space::m, Space::m);
    QColor tint = tone;
    // The same pale shade of the rank's colour fills the tile here and the pill further down.
    tint.setAlphaF(0.14);
    p.fillPath(tilePath, tint);
    paintIcon(p, tile, stockRankIcon(row.rank), tone, kStockIconSize);
    // The trailing part: the pill or the number, then the "more" button.
    double right = box.right() - Space::l;
    // When managing is not possible the buttons are left out and the stock moves to the right edge
    // in their place.
    if (canManage_()) {
        const QRectF more = moreBox_(box);
        paintIcon(p, more, u"more_vert"_s, AppColors::muted(), kStockIconSize);
        right = more.left() - Space::s;
        // On a wide window an outlined "Edit" beside it.
        if (const QRectF edit = editBox_(box); !edit.isEmpty()) {
            QPainterPath editPath;
            editPath.addRoundedRect(edit.adjusted(0.5, 0.5, -0.5, -0.5), Space::m, Space::m);
            p.setPen(QPen(AppColors::line(), 1));
            p.setBrush(Qt::NoBrush);
            p.drawPath(editPath);
            paintText(p, edit, l10n.tr(texts::edit), textRoleStyle(TextRole::label), AppColors::ink(),
                      {.alignment = Qt::AlignCenter});
            right = edit.left() - Space::l;
        }
    }
    QString trailing;
    switch (row.rank) {
        case StockRank::soldOut:
            trailing = l10n.tr(texts::soldOut).toUpper();
            break;
        case StockRank::low:
            trailing = l10n.tr(texts::left).arg(row.stock).toUpper();
            break;
        case StockRank::rest:
            trailing = QString::number(row.stock);
            break;
    }
    const TextStyle trailingStyle =
        row.rank == StockRank::rest ? textRoleStyle(TextRole::money) : textRoleStyle(TextRole::caps);
    const double trailingWidth = textWidth(trailing, trailingStyle);
    // An ordinary stock is a plain number; the sold-out and low ranks get a pill as wide as their
    // text plus the padding on both sides. Half its height as the radius makes the ends round.
    if (row.rank == StockRank::rest) {
        paintText(p, QRectF(right - trailingWidth, box.top(), trailingWidth, box.height()), trailing, trailingStyle,
                  AppColors::ink(), {.alignment = Qt::AlignRight | Qt::AlignVCenter});
        right -= trailingWidth + Space::l;
    } else {
        const double pillWidth = trailingWidth + 2 * Space::m;
        const QRectF pill(right - pillWidth, box.center().y() - kStockPillHeight / 2.0, pillWidth, kStockPillHeight);
        QPainterPath pillPath;
        pillPath.addRoundedRect(pill, kStockPillHeight / 2.0, kStockPillHeight / 2.0);
        p.fillPath(pillPath, tint);
        paintText(p, pill, trailing, trailingStyle, tone, {.alignment = Qt::AlignCenter});
        right = pill.left() - Space::l;
    }
    // The name, at most two lines.
    const double left = tile.right() + Space::m;
    // Buttons, a pill and a long translation can use up a narrow row; the width then stops at 0
    // instead of turning negative.
    paintText(p, QRectF(left, box.top(), std::max(0.0, right - left), box.height()), row.name,
              textRoleStyle(TextRole::itemTitle), AppColors::ink(),
              {.maxLines = 2, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    p.restore();
}

bool StockPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A release before the time is up cancels the long press and goes on to the list as an
        // ordinary click.
        longPress_->stop();
        pressedRow_ = -1;
        // The release that ends a long press opens nothing more: the menu is already open.
        if (std::exchange(longPressFired_, false)) return true;
    }
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        const int index = list_->indexAt(press->position().toPoint());
        const SharedRows<const StockRow *> &shown = section_->rows();
        // Without the permission or the connection the press goes straight to the list, so a row
        // can still be opened for adjusting but has no menu.
        if (index >= 0 && index < static_cast<int>(shown.size()) && canManage_()) {
            const StockRow &row = *shown[static_cast<std::size_t>(index)];
            const QRectF box = list_->itemRectInViewport(index);
            const bool onMore = moreBox_(box).contains(press->position());
            // A right press works anywhere on the row, a left press only on the "more" button.
            // Returning true keeps the press from the list, which would otherwise treat it as a
            // press on the row.
            if (press->button() == Qt::RightButton || (press->button() == Qt::LeftButton && onMore)) {
                openMenu(row, list_->viewport());
                return true;
            }
            if (press->button() == Qt::LeftButton && editBox_(box).contains(press->position())) {
                detach(openProductFormFor(this, context_, row.product->toProduct()), u"Product form"_s);
                return true;
            }
            // A long press opens the menu as a right click does.
            if (press->button() == Qt::LeftButton) {
                // The press is only noted, not consumed: it still reaches the list, so a short
                // press opens the adjust sheet as usual.
                pressedRow_ = index;
                longPress_->start();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StockPage::adjust(const StockRow &row) {
    detach(showStockSheet(this, context_, row), u"Stock sheet"_s);
}

void StockPage::openMenu(const StockRow &row, QWidget *anchor) {
    const AppLocalizations &l10n = context_.texts();
    std::vector<PosMenuItem<StockMenuAction>> items{{StockMenuAction::edit, l10n.tr(texts::editProduct), u"edit"_s}};
    // The menu can be reached with the products permission alone, while adjusting stock has a
    // permission of its own.
    if (canDo(context_.read(posContextProvider), u"pos.stock"_s))
        items.push_back({StockMenuAction::stock, l10n.tr(texts::adjustStock), u"inventory_2"_s});
    items.push_back({.value = StockMenuAction::remove,
                     .label = l10n.tr(texts::deleteProduct),
                     .icon = u"delete"_s,
                     .destructive = true});
    // `row` refers into the page's loaded rows, which a catalog change can replace while the menu
    // is open. The choice arrives later, so the handler works on these copies.
    const CatalogProduct product = row.product->toProduct();
    const StockRow copy = row;
    afterSheet(this, showPosMenu<StockMenuAction>(anchor, std::move(items)),
               [this, product, copy](const std::optional<StockMenuAction> &action) {
                   // No choice means the menu was closed without picking anything.
                   if (!action) return;
                   switch (*action) {
                       case StockMenuAction::edit:
                           detach(openProductFormFor(this, context_, product), u"Product form"_s);
                           break;
                       case StockMenuAction::stock:
                           adjust(copy);
                           break;
                       case StockMenuAction::remove:
                           detach(deleteProductFlow(this, context_, product), u"Delete product"_s);
                           break;
                   }
               });
}

void StockPage::newProduct_() {
    detach(openProductFormForCode(this, context_, QString()), u"Product form"_s);
}

// ---- The adjust sheet ----

namespace {

// The value between the steppers: the number, in a field's box whose edge turns to the accent while the sheet
// has the keyboard, since the number can be typed.
class StockValueBox final : public QWidget {
public:
    explicit StockValueBox(AppText *value) {
        setFixedWidth(kStockValueBox);
        setLayout(col(Space::none, {value}, {.margins = Space::hv(Space::s, Space::s)}));
    }
    void setActive(bool active) {
        if (active_ == active) return;
        active_ = active;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double edge = active_ ? kStockValueActiveEdge : 1;
        // The line is drawn centred on the rectangle, so it is moved in by half its width: 1 pixel
        // for the active edge of 2, half a pixel for the plain one. Otherwise the widget's border
        // would cut off the outer half.
        const QRectF box = QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
        p.setPen(QPen(active_ ? AppColors::accent() : AppColors::line(), edge));
        p.setBrush(AppColors::surfaceRaised());
        p.drawRoundedRect(box, kStockValueRadius, kStockValueRadius);
    }

private:
    bool active_ = false;
};

// The content of the adjust sheet. Buttons and keys both go to the flow, and render_ copies the
// flow's state back into the widgets. The save button is created and driven here but is not in
// this layout: showStockSheet hands it to the sheet's action row.
class StockSheetBody final : public QWidget {
public:
    StockSheetBody(ScreenContext context, QString productId, std::optional<QString> variantId, std::int64_t stock)
        : context_(context),
          productId_(std::move(productId)),
          variantId_(std::move(variantId)),
          flow_(context.openFlow(stockSheetFlowProvider)) {
        // Must come before the watcher starts, so that the first render already shows the
        // product's stock and not 0.
        flow_.notifier()->start(stock);
        // The sheet reads the typed number itself: it has the keyboard from the moment it shows.
        setFocusPolicy(Qt::StrongFocus);
        markTakesTyping(this);
        minus_ = new AppButton(u"remove"_s, QString(), kSecondaryButton.withSquare(kStockSheetButton));
        minus_->setObjectName(u"stock-minus"_s);
        plus_ = new AppButton(u"add"_s, QString(), kSecondaryButton.withSquare(kStockSheetButton));
        plus_->setObjectName(u"stock-plus"_s);
        connect(minus_, &QAbstractButton::clicked, this, [this] { flow_.notifier()->minus(); });
        connect(plus_, &QAbstractButton::clicked, this, [this] { flow_.notifier()->plus(); });
        value_ = new AppText(QString(), TextRole::moneyLarge);
        value_->setObjectName(u"stock-value"_s);
        value_->setAlignment(Qt::AlignCenter);
        box_ = new StockValueBox(value_);
        box_->setObjectName(u"stock-value-box"_s);
        save_ = new AppButton(QString(), kFilledButton);
        save_->setObjectName(u"stock-save"_s);
        connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
        setLayout(col(Space::none, {rowWidget(Space::xxl, {stretch(), minus_, box_, plus_, stretch()})},
                      {.margins = Space::hv(Space::xxl, Space::xxl)}));
        screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
        screen_->watch(flow_.cell());
        screen_->watch(onlineProvider);
        screen_->start();
    }
    [[nodiscard]] AppButton *saveButton() const { return save_; }

protected:
    void showEvent(QShowEvent *event) override {
        QWidget::showEvent(event);
        // Takes the focus without a click, so digits reach keyPressEvent at once; the focus also
        // lights the edge of the value box.
        setFocus(Qt::OtherFocusReason);
    }
    void focusInEvent(QFocusEvent *event) override {
        QWidget::focusInEvent(event);
        box_->setActive(true);
    }
    void focusOutEvent(QFocusEvent *event) override {
        QWidget::focusOutEvent(event);
        box_->setActive(false);
    }
    // Digits type the new stock, Backspace drops the last one, Delete makes it 0, "+" and "-" step, and Enter
    // saves.
    void keyPressEvent(QKeyEvent *event) override {
        const int key = event->key();
        const QString text = event->text();
        // Shortcuts with Ctrl, Alt or Meta are left to others. Shift is allowed because many
        // layouts need it for "+", and so is the keypad modifier, which comes with digits of the
        // number pad.
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        std::optional<QString> token;
        if (plain && key >= Qt::Key_0 && key <= Qt::Key_9 && !text.isEmpty() && text.front().isDigit())
            token = text.left(1);
        else if (plain && key == Qt::Key_Backspace)
            token = u"back"_s;
        else if (plain && key == Qt::Key_Delete)
            token = u"clear"_s;
        if (token) {
            flow_.notifier()->typeKey(*token);
            // Updates the buttons right away, because the next key depends on them. After typing 1
            // over a stock of 0, a "-" would click a minus button that is still disabled and do
            // nothing.
            screen_->renderNow();
            return;
        }
        if (plain && (text == u"+"_s || text == u"-"_s)) {
            (text == u"+"_s ? plus_ : minus_)->click();
            screen_->renderNow();
            return;
        }
        // Repeats from a held Enter are left out, so holding the key does not start one save after
        // another.
        if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
            if (save_->isEnabled()) save();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void render_() {
        const StockSheetState state = flow_.state();
        const bool online = context_.read(onlineProvider);
        value_->setText(QString::number(state.value));
        // A stock of 0 or below cannot be lowered, and neither step is offered during a save, so
        // the number on screen stays the one being sent.
        minus_->setEnabled(flow_.notifier()->canMinus() && !state.saving);
        plus_->setEnabled(!state.saving);
        save_->setText(context_.texts().tr(texts::saveStock).arg(state.value));
        save_->setEnabled(online && !state.saving);
    }
    void save() {
        auto flow = flow_.notifier();
        // Checked again here, as the buttons show the state of the last render and the connection
        // or the flow may have moved on since.
        if (flow->state().saving || !context_.read(onlineProvider)) return;
        const QString saved = context_.texts().tr(texts::stockSaved);
        // The action captures the flow and copies of the ids rather than the widget, so the
        // request does not depend on the sheet staying open.
        startAction(this, [flow, id = productId_, variant = variantId_] { return flow->save(id, variant); },
                    {.busyButton = save_, .onSuccess = [this, saved] {
                         // Shown through the navigator, not the sheet, because the sheet is
                         // dismissed right after. A failed save does not come this way, so the
                         // sheet stays open with its number.
                         AppToast::of(&context_.navigator()).success(saved);
                         dismissSheet(this);
                     }});
    }

    ScreenContext context_;
    QString productId_;
    std::optional<QString> variantId_;
    PageFlow<StockSheetFlow> flow_;
    ScreenWatcher *screen_ = nullptr;
    AppButton *minus_ = nullptr;
    AppButton *plus_ = nullptr;
    AppText *value_ = nullptr;
    StockValueBox *box_ = nullptr;
    AppButton *save_ = nullptr;
};

}  // namespace

// The row is taken by value because this coroutine waits while the sheet is open, and the caller's
// row may be gone by then.
QCoro::Task<> showStockSheet(QWidget *over, ScreenContext context, StockRow row) {
    const QString productId = row.product->id().toString();
    // None means the stock belongs to the product itself; otherwise the variant's id goes along
    // with the product's.
    const std::optional<QString> variantId =
        row.variant ? std::optional<QString>(row.variant->id().toString()) : std::nullopt;
    const QString title = row.name;
    const std::int64_t stock = row.stock;
    // Read once, as the sheet opens: the subtitle does not follow later changes of the connection,
    // while the save button does.
    const QString offline = context.read(onlineProvider) ? QString() : context.texts().tr(texts::stockNeedsConnection);
    // Captures values only, so the builder needs nothing from the page or the list when it runs.
    std::function<QWidget *()> build = [context, productId, variantId, title, stock, offline]() -> QWidget * {
        auto *body = new StockSheetBody(context, productId, variantId, stock);
        return new AppSheet({.icon = u"inventory_2"_s,
                             .title = title,
                             .titleKey = u"stock-sheet-title"_s,
                             .subtitle = offline,
                             .child = body,
                             .actions = {body->saveButton()}});
    };
    QCoro::Task<std::optional<bool>> sheet = showAppSheet<bool>(over, std::move(build));
    (void)co_await std::move(sheet);
}

}  // namespace ovra
