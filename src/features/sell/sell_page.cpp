/*
 * Builds the selling screen: a search field, category chips and a grid area, with the ticket in a
 * side column on wide windows or behind a floating bar on narrow ones. Input handlers mostly write
 * to shared state through the context; the watcher then calls render_, which reads that state
 * again and brings the widgets in line with it. The page itself keeps only view state, such as the
 * favorites switch, the last chips shown and the bar's progress. The constructor creates the
 * widgets first, then attaches the keyboard handler, and starts the watcher last, because render_
 * uses nearly all of them. Taps and the keyboard handler both take their products from
 * gridProducts, so they act on the same list.
 */
#include "features/sell/sell_page.h"

#include "core/async/detach.h"
#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/state/scan_cells.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/state/sync_controller.h"
#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ticket/catalog_cells.h"
#include "core/ticket/ticket_totals.h"
#include "core/ui_rules/capsule_rules.h"
#include "features/checkout/go_to_charge.h"
#include "features/sell/sell_actions.h"
#include "features/sell/sell_cells.h"
#include "features/sell/sell_keyboard.h"
#include "core/ui_rules/initials.h"
#include "features/sell/sell_rules.h"
#include "features/sell/sell_texts.h"
#include "features/shortcuts/shortcuts_sheet.h"
#include "features/services/services_grid.h"
#include "features/ticket/ticket_panel.h"
#include "features/ticket/ticket_sheets.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/interaction.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/key_chips.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/kit/navigation_bars.h"
#include "widgets/lists/virtual_view.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = sell_texts;

namespace {

// Stored in selectedCategoryProvider in place of a category id to mean the services grid. It
// shares that value space with real ids, so no category may have this text as its id.
const QString kServices = u"__services__"_s;
constexpr int kTicketWidth = 400;
constexpr int kPageSide = Space::l;
constexpr int kTicketLine = 1;         // the line between the grid and the ticket
constexpr int kChipsStripHeight = 52;  // a chip and its focus ring
constexpr int kSkeletonTile = 160;     // a product tile's placeholder
constexpr double kSkeletonRadius = 14;
constexpr int kRetryWidth = 220;  // "Try again" with its icon, in either language

// A category chip: a stadium at least 48 high with the emoji (or a dot in the category's colour) and the label.
class CategoryChip final : public QAbstractButton {
public:
    // The selected look is fixed at construction: there is no setter, and renderChips_ builds new
    // chips when the selection changes. The emoji and colour are moved into the fields, so the
    // body must not use those parameters. With TabFocus a click does not take keyboard focus, so
    // the search field can keep it.
    CategoryChip(QString label, QString emoji, QColor colour, bool selected, QWidget *parent = nullptr)
        : QAbstractButton(parent), emoji_(std::move(emoji)), colour_(std::move(colour)), selected_(selected) {
        setText(label);
        setAccessibleName(label);
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        trackInteraction(this);
    }
    // Must agree with the offsets in paintEvent. A 60-wide label with a dot gives 16 + 10 + 8 + 60
    // + 18 = 112; painting then starts the text at 35 and leaves it 111 - 35 - 12 = 64, so it fits
    // with 4 to spare. An emoji adds 12 to both sides of that sum.
    [[nodiscard]] QSize sizeHint() const override {
        const double lead = emoji_.isEmpty() ? 10 : 22;
        return {int(std::ceil(16 + lead + 8 + textWidth(text(), style_()) + 18)), 48};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by 1 because the selected outline is 2 wide and centred on the edge; without it
        // the outer half would be clipped.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double r = box.height() / 2;
        p.setBrush(selected_ ? AppColors::accentSoft() : AppColors::surfaceRaised());
        p.setPen(selected_ ? QPen(AppColors::accent(), 2) : QPen(AppColors::line(), 1));
        p.drawRoundedRect(box, r, r);
        double x = box.left() + 16;
        // Without an emoji the category's colour is the only mark, drawn as a 10-wide dot. Both
        // branches move x past the mark and an 8 gap, so the label starts right after either one.
        if (emoji_.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour_);
            p.drawEllipse(QRectF(x, box.center().y() - 5, 10, 10));
            x += 10 + 8;
        } else {
            paintText(p, QRectF(x, box.top(), 22, box.height()), emoji_, PosType::text(TypeSize::item, 400),
                      AppColors::ink(), {.alignment = Qt::AlignCenter});
            x += 22 + 8;
        }
        paintText(p, QRectF(x, box.top(), box.right() - x - 12, box.height()), text(), style_(),
                  selected_ ? AppColors::accent() : AppColors::ink());
        paintInteraction(p, box, r, this, isDown());
    }

private:
    [[nodiscard]] static TextStyle style_() { return PosType::text(TypeSize::label, 600); }
    QString emoji_;
    QColor colour_;
    bool selected_;
};

// The narrow layout's floating ticket bar: a 56-high stadium in the brand green with a receipt icon and the label.
class TicketBar final : public QAbstractButton {
public:
    // Fades by repainting: paintEvent gives the value to the painter, so background, icon and
    // label fade together. placeTicketBar_ calls this at each step of the slide.
    void setOpacity(double opacity) {
        opacity_ = opacity;
        update();
    }
    explicit TicketBar(QWidget *parent) : QAbstractButton(parent) {
        setObjectName(u"sell-ticket-bar"_s);
        setCursor(Qt::PointingHandCursor);
        // placeTicketBar_ repeats this 56 in its geometry and slide distance, and the grid's
        // bottom inset in render_ leaves room for it; change them together.
        setFixedHeight(56);
        trackInteraction(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity_);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::brand());
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        paintIcon(p, QRectF(box.left() + 18, box.top(), 26, box.height()), u"receipt_long"_s, AppColors::white(), 24);
        // The label starts 54 in, past the icon, and the 72 taken off the width is that 54 plus 18
        // on the right. A long total shrinks to fit instead of being cut.
        paintText(p, QRectF(box.left() + 54, box.top(), box.width() - 72, box.height()), text(),
                  PosType::money(TypeSize::item, 700), AppColors::white(), {.fit = TextFit::shrink});
        paintInteraction(p, box, box.height() / 2, this, isDown());
    }

private:
    double opacity_ = 1;
};

// Created without a parent; the layout that receives the button gives it one, and with it an
// owner.
KitIconButton *iconButton(const QString &icon, const QString &name) {
    auto *b = new KitIconButton(icon, 22, QString());
    b->setTargetSize(QSize(40, 40));
    b->setObjectName(name);
    return b;
}

}  // namespace

SellPage::SellPage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"sell-page"_s);
    // The paint fills the whole page (paper, the ticket column): nothing beneath it is painted again.
    setAttribute(Qt::WA_OpaquePaintEvent);
    centre_ = new QWidget;

    // The search field, with its trailing controls inside it.
    search_ = new PosTextField(PosTextFieldOptions{.prefixIcon = u"search"_s,
                                                   .onChanged =
                                                       [this](const QString &text) {
                                                           // The keyboard handler is created near the end of
                                                           // the constructor, so callbacks from the field check
                                                           // for it first.
                                                           if (keyboard_) keyboard_->onSearchChanged(text);
                                                           screen_->schedule();
                                                       },
                                                   .onSubmitted =
                                                       [this](const QString &text) {
                                                           if (keyboard_)
                                                               ovra::detach(keyboard_->submit(text.trimmed()),
                                                                            u"Search submit"_s);
                                                       },
                                                   .autocorrect = false});
    search_->setObjectName(u"sell-search"_s);
    search_->lineEdit()->setObjectName(u"sell-search-input"_s);
    // The scanner listener lets keys typed into this field count as a scan.
    context_.read(searchFocusProvider)->field = search_->lineEdit();
    // A child of the field but outside any layout of it, so nothing positions it automatically.
    // placeTrailing_ does that, driven by render_ and by the event filter installed below.
    trailing_ = new QWidget(search_);
    quantityPill_ = new StatusPill(QString(), StatusTone::accent);
    quantityPill_->setObjectName(u"sell-quantity-pill"_s);
    auto *clear = iconButton(u"backspace"_s, u"sell-search-clear"_s);
    connect(clear, &QAbstractButton::clicked, this, [this] {
        search_->setText(QString());
        if (keyboard_) keyboard_->onSearchChanged(QString());
    });
    clear_ = clear;
    auto *camera = iconButton(u"qr_code_scanner"_s, u"sell-camera"_s);
    connect(camera, &QAbstractButton::clicked, this, [this] { context_.nav().push(u"/scan"_s); });
    camera_ = camera;
    auto *help = iconButton(u"keyboard"_s, u"sell-shortcuts"_s);
    connect(help, &QAbstractButton::clicked, this, [this] { help_(); });
    helpButton_ = help;
    trailing_->setLayout(row(Space::xs, {quantityPill_, clear, camera, new KeyChip(u"F3"_s), help}));
    // The field's own resize and show events are the moments when the trailing controls need a new
    // place without a render; eventFilter catches them.
    search_->installEventFilter(this);

    // The category chips.
    chipsScroll_ = new QScrollArea;
    chipsScroll_->setObjectName(u"sell-chips"_s);
    chipsScroll_->setFrameShape(QFrame::NoFrame);
    chipsScroll_->setFixedHeight(kChipsStripHeight);
    chipsScroll_->setWidgetResizable(true);
    chipsScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll_->viewport()->setAutoFillBackground(false);
    chipsScroll_->setAutoFillBackground(false);
    chipsStrip_ = new QWidget;
    chipsStrip_->setAutoFillBackground(false);
    chipsLayout_ = row(Space::s, {}, {.margins = Space::hv(kPageSide, Space::xxs)});
    chipsStrip_->setLayout(chipsLayout_);
    chipsScroll_->setWidget(chipsStrip_);
    chipsStrip_->setAutoFillBackground(false);

    // The grid area.
    area_ = new QStackedWidget;
    grid_ = new ProductGrid(context_);
    grid_->onFixedTap = [this](FixedTileKind kind) { onFixedTap_(kind); };
    // The index counts products only, not the fixed tiles, since the handlers use it directly on
    // gridProducts().
    grid_->onProductTap = [this](int index) { onProductTap_(index); };
    grid_->onProductLongPress = [this](int index) { onProductLongPress_(index); };
    nothingFound_ = new EmptyState(u"search_off"_s, QString(), QString());
    nothingFound_->setObjectName(u"sell-nothing-found"_s);
    // Grid and message share one page rather than being separate pages of the stack, so the fixed
    // tiles can stay above "nothing found"; render_ then caps the grid's height to make room.
    gridPage_ = colWidget(Space::none, {grow(grid_), grow(nothingFound_)});
    area_->addWidget(gridPage_);

    skeleton_ = new QWidget;
    skeleton_->setObjectName(u"sell-loading"_s);
    auto *sk = new QGridLayout(skeleton_);
    sk->setContentsMargins(kPageSide, Space::xs, kPageSide, 0);
    sk->setSpacing(Space::m);
    // Two rows of three: i = 4 lands in row 1, column 1. The stretch on the empty row 2 takes the
    // spare height, so the placeholders stay at the top.
    for (int i = 0; i < 6; ++i) sk->addWidget(new Skeleton(std::nullopt, kSkeletonTile, kSkeletonRadius), i / 3, i % 3);
    sk->setRowStretch(2, 1);
    area_->addWidget(skeleton_);

    retry_ = new AppButton(u"refresh"_s, QString(), kFilledButton);
    retry_->setObjectName(u"sell-catalog-retry"_s);
    retry_->setMinimumButtonWidth(kRetryWidth);
    retry_->setExpand(false);
    connect(retry_, &QAbstractButton::clicked, this, [this] {
        auto sync = context_.read(syncControllerProvider.notifier());
        startAction(this, [sync] { return sync->refreshCatalog(true); }, {.busyButton = retry_});
    });
    catalogEmpty_ = new EmptyState(u"cloud_download"_s, QString(), QString(), retry_);
    catalogEmpty_->setObjectName(u"sell-catalog-empty"_s);
    area_->addWidget(catalogEmpty_);
    services_ = new ServicesGrid(context_);
    noServices_ = new EmptyState(u"content_cut"_s, QString(), QString());
    noServices_->setObjectName(u"sell-no-services"_s);
    servicesPage_ = colWidget(Space::none, {grow(services_), grow(noServices_)},
                              {.margins = QMargins(kPageSide, Space::xs, kPageSide, 0)});  // the product grid's margins
    area_->addWidget(servicesPage_);
    catalogLoading_ = new AppText(QString(), TextRole::caption);
    catalogLoading_->setObjectName(u"sell-catalog-loading"_s);
    catalogLoading_->setVisible(false);
    centre_->setLayout(
        col(Space::none,
            {row(Space::none, {search_}, {.margins = QMargins(kPageSide, 0, kPageSide, 0)}), gap(Space::s),
             chipsScroll_, gap(Space::s),
             row(Space::none, {catalogLoading_}, {.margins = QMargins(kPageSide, 0, kPageSide, 0)}), grow(area_)},
            {.margins = QMargins(0, kPageSide, 0, 0)}));

    ticketColumn_ = new QWidget;
    ticketColumn_->setObjectName(u"sell-ticket-column"_s);
    ticketColumn_->setFixedWidth(kTicketWidth);
    auto *panel = new TicketPanel(context_);
    // In the side column charging starts at once. In the narrow layout the panel sits in a sheet,
    // which openTicket_ closes first.
    panel->setOnCharge(
        [this] { startAction(this, [screen = this, context = context_] { return goToCharge(screen, context); }); });
    // The left margin leaves the first pixel column free of the panel, so the line that paintEvent
    // draws there stays visible.
    ticketColumn_->setLayout(col(Space::none, {panel}, {.margins = QMargins(kTicketLine, 0, 0, 0)}));
    setLayout(row(Space::none, {grow(centre_), ticketColumn_}));

    // Not added to the layout: it floats over the content, and placeTicketBar_ sets its geometry
    // by hand.
    auto *bar = new TicketBar(this);
    connect(bar, &QAbstractButton::clicked, this, [this] { openTicket_(); });
    ticketBar_ = bar;
    ticketBar_->hide();
    // An empty ticket slides the bar down by 1.6 of its height (320 ms) and fades it out (220 ms).
    barMotion_ = new QVariantAnimation(this);
    barMotion_->setStartValue(0.0);
    barMotion_->setEndValue(1.0);
    connect(barMotion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &) { placeTicketBar_(); });
    // The bar may hide only once the slide out has ended. The target is checked because the same
    // animation also runs the slide in, which must leave the bar visible.
    connect(barMotion_, &QVariantAnimation::finished, this, [this] {
        if (!barTarget_) ticketBar_->hide();
    });

    // Coming back to the section shows the search still in force.
    const QString query = context_.read(searchQueryProvider);
    if (!query.isEmpty()) search_->setText(query);
    // Start from the current count and category, so the first render does not take an old scan or
    // the restored category for a change and clear the search or the highlight.
    scanCount_ = context_.read(scanCountProvider);
    category_ = context_.read(selectedCategoryProvider);

    // The hooks read the field and the grid, so both must exist before this. The lists and columns
    // are passed as functions because they change while the page lives.
    keyboard_ = new SellKeyboard(context_,
                                 SellKeyboardHooks{.page = this,
                                                   .search = search_->lineEdit(),
                                                   .gridProducts = [this] { return gridProducts(); },
                                                   .gridColumns = [this] { return grid_->columns(); },
                                                   .help = [this] { help_(); }},
                                 this);
    keyboard_->attach();

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(catalogProvider);
    screen_->watch(visibleProductsProvider);
    screen_->watch(favoritesProvider);
    screen_->watch(ticketQuantitiesProvider);
    screen_->watch(selectedCategoryProvider);
    screen_->watch(searchQueryProvider);
    screen_->watch(gridHighlightProvider);
    screen_->watch(parkedCountProvider);
    screen_->watch(posContextProvider);
    // Narrowed to the three sync fields that render_ uses, so other sync progress is no reason to
    // render.
    screen_->watch(syncControllerProvider, [](const SyncState &s) {
        return std::tuple(s.catalogReady, s.catalogLocalError, s.catalogLoading);
    });
    screen_->watch(servicesOnProvider);
    screen_->watch(servicesCatalogProvider);
    screen_->watch(ticketProvider);
    screen_->watch(ticketTotalsProvider);
    screen_->watch(scanCountProvider);
    screen_->start();
}

// Detaches while the page is still whole. Qt deletes child objects only after this body and the
// page's own fields are gone, and the hooks call back into the page.
SellPage::~SellPage() {
    if (keyboard_) keyboard_->detach();
}

QLineEdit *SellPage::searchLine() const {
    return search_->lineEdit();
}

// Decides by the window, not the page, so navigation beside the page does not affect the choice.
// Both tests must hold: 1280 x 800 is wide, while 899 x 600, 1000 x 1000 and 900 x 1200 are
// narrow.
bool SellPage::wideLayout() const {
    const QSize size = window() ? window()->size() : this->size();
    return size.width() >= 900 && size.width() > size.height();
}

// The list the grid is showing: favorites or the products for the current search and category. A
// list that has no value yet, or failed without one, counts as empty, so callers need no loading
// check but must check their index.
ProductList SellPage::gridProducts() const {
    const AsyncValue<ProductList> list =
        favorites_ ? context_.read(favoritesProvider) : context_.read(visibleProductsProvider);
    return list.value().value_or(ProductList());
}

void SellPage::help_() {
    detach(showShortcutsSheet(this, context_, ShortcutsContext::sell), u"Shortcuts sheet"_s);
}

// The highlight belongs to the list being replaced, so it is cleared first. The switch is a plain
// field that the watcher cannot see, which is why the render is asked for here.
void SellPage::toggleFavorites_() {
    context_.scope().set(gridHighlightProvider, std::optional<int>{});
    favorites_ = !favorites_;
    screen_->renderNow();
}

void SellPage::onFixedTap_(FixedTileKind kind) {
    switch (kind) {
        case FixedTileKind::freeAmount: {
            afterSheet(this, showFreeAmountSheet(this, context_, sellCurrency(context_)), [this](const auto &amount) {
                // A sheet dismissed without an amount gives an empty result: nothing is added and
                // no sound plays.
                if (!amount) return;
                context_.read(ticketProvider.notifier())
                    ->addFree(amount->conceptText, amount->amountMinor, amount->taxExempt);
                playAddedSound();
            });
            break;
        }
        case FixedTileKind::onHold:
            startAction(this, [screen = this, context = context_] { return showParkedSalesSheet(screen, context); });
            break;
        case FixedTileKind::favorites:
            toggleFavorites_();
            break;
    }
}

// Reads the list again at the time of the tap, so the index is checked in case the list has become
// shorter since the grid was filled.
void SellPage::onProductTap_(int index) {
    const ProductList products = gridProducts();
    if (index < 0 || index >= static_cast<int>(products.size())) return;
    detach(addProductToTicket(this, context_, products[static_cast<std::size_t>(index)].toProduct()), u"Add product"_s);
}

void SellPage::onProductLongPress_(int index) {
    const ProductList products = gridProducts();
    if (index < 0 || index >= static_cast<int>(products.size())) return;
    // Copied out of the list, because the list can change while the sheet is open and the callback
    // still needs this product.
    const CatalogProduct product = products[static_cast<std::size_t>(index)].toProduct();
    afterSheet(this, showProductSheet(this, context_, sellCurrency(context_), product, true),
               [this, product](const auto &choice) {
                   if (!choice) return;
                   // Choosing to edit opens the product form and leaves the ticket as it is; only
                   // the other choice goes on to change the ticket and play the sound.
                   if (choice->edit) {
                       const ProductFormEditor edit = context_.read(openProductFormProvider);
                       startAction(this, [edit, screen = this, context = context_, product] {
                           return edit(screen, context, product);
                       });
                       return;
                   }
                   applyChoice(context_, product, *choice);
                   playAddedSound();
               });
}

// Shows the ticket in a sheet 90% of the window's height, for example 720 of 800. Its charge
// button closes the sheet with true, and only that result starts the charge, after the sheet is
// gone. Any other way of closing gives no value, which counts as false.
void SellPage::openTicket_() {
    const ScreenContext context = context_;
    const int height = static_cast<int>(window()->height() * 0.9);
    // The builder holds its own copies of the context and height rather than the page, so it does
    // not depend on this function's locals when the sheet calls it.
    std::function<QWidget *()> builder = [context, height]() -> QWidget * {
        auto *holder = new QWidget;
        holder->setFixedHeight(height);
        auto *panel = new TicketPanel(context);
        panel->setOnCharge([holder] { closeSheet(holder, true); });
        holder->setLayout(col(Space::none, {panel}, {.margins = QMargins(0, Space::m, 0, 0)}));
        return holder;
    };
    QCoro::Task<std::optional<bool>> sheet = showAppSheet<bool>(this, std::move(builder));
    afterSheet(this, std::move(sheet), [this, context](std::optional<bool> go) {
        if (go.value_or(false)) startAction(this, [screen = this, context] { return goToCharge(screen, context); });
    });
}

// Rebuilds the strip only when something it shows has changed. ChipsShown is the full key for that
// comparison: selection, services switch, language, ids and names. Anything new that affects a
// chip's look must be added to it, or the old chips will stay on screen.
void SellPage::renderChips_() {
    const AppLocalizations &l10n = context_.texts();
    const AsyncValue<CatalogData> catalog = context_.read(catalogProvider);
    const std::vector<CatalogCategory> categories =
        catalog.value() ? catalog.value()->categories : std::vector<CatalogCategory>{};
    const bool servicesOn = context_.read(servicesOnProvider);
    ChipsShown now{
        .selected = context_.read(selectedCategoryProvider), .services = servicesOn, .language = l10n.localeName()};
    for (const CatalogCategory &c : categories) {
        now.ids.push_back(c.id);
        now.names.push_back(c.name);
    }
    chipsScroll_->setVisible(!categories.empty() || servicesOn);
    if (chipsShown_ == now) return;
    chipsShown_ = now;
    // Empties the layout from the front, including the final stretch, whose widget is null and
    // harmless to delete. Chips are deleted at once, so a rebuild must not run inside a chip's own
    // click signal.
    while (QLayoutItem *item = chipsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // An empty value means all categories. The value is captured by copy because the handler
    // outlives this call, and the highlight is cleared because it belonged to the previous list.
    auto add = [this](CategoryChip *chip, std::optional<QString> value, const QString &key) {
        chip->setObjectName(key);
        connect(chip, &QAbstractButton::clicked, this, [this, value] {
            context_.scope().set(selectedCategoryProvider, value);
            context_.scope().set(gridHighlightProvider, std::optional<int>{});
        });
        chipsLayout_->addWidget(chip);
    };
    add(new CategoryChip(l10n.tr(texts::all), QString(), AppColors::accent(), !now.selected), std::nullopt,
        u"chip-all"_s);
    if (servicesOn)
        add(new CategoryChip(l10n.tr(texts::services), u"\u2702\uFE0F"_s, AppColors::accent(),
                             now.selected == kServices),
            kServices, u"chip-services"_s);
    // A name that begins with an emoji is split into mark and label; any other name is shown whole
    // beside a dot in the category's colour.
    for (const CatalogCategory &c : categories) {
        const auto emoji = leadingEmoji(c.name);
        const QString label = emoji ? withoutLeadingEmoji(c.name) : c.name;
        add(new CategoryChip(label, emoji.value_or(QString()), categoryColor(c.id, categories), now.selected == c.id),
            c.id, u"chip-"_s + c.id);
    }
    // Takes the spare width, so a few chips stay together at the left instead of spreading out.
    chipsLayout_->addStretch(1);
}

// Brings the page in line with the shared state in one pass. The order matters: taxes are set
// before the totals are read, the trailing controls are placed after their visibility is known,
// and the grid page is chosen before the loading line that depends on it. Texts are set here
// rather than in the constructor, so they follow the current language.
void SellPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const bool wide = wideLayout();
    const QString currency = sellCurrency(context_);

    // The totals follow the business's tax settings.
    if (const auto pos = context_.read(posContextProvider.notifier())->current())
        context_.scope().set(ticketTaxProvider, std::optional(TicketTax{pos->bootstrap.business.itbisRate,
                                                                        pos->bootstrap.settings.pricesIncludeTax}));

    // A keyboard-wedge scan typed its code into the search: the code was handled, the text goes.
    const std::int64_t scans = context_.read(scanCountProvider);
    // Comparing counts handles each change once, even though renders come for many reasons. The
    // entry is cleared only when it contains the scanned code: a scan of 7501 clears a field
    // holding 7501 but leaves one holding a typed product name.
    if (scans != scanCount_) {
        scanCount_ = scans;
        const auto marker = context_.read(scanMarkerProvider);
        if (marker->code && !marker->code->isEmpty() && search_->text().contains(*marker->code))
            keyboard_->clearEntry();
    }
    const auto category = context_.read(selectedCategoryProvider);
    // The chips already clear the highlight on a click; this covers a category changed from
    // anywhere else.
    if (category != category_) {
        category_ = category;
        context_.scope().set(gridHighlightProvider, std::optional<int>{});
    }

    // Search.
    search_->lineEdit()->setPlaceholderText(l10n.tr(texts::searchHint));
    const QuantityEntry entry = parseQuantityEntry(search_->text());
    quantityPill_->setVisible(entry.quantity.has_value());
    if (entry.quantity) quantityPill_->setLabel(u"×"_s + quantityLabel(*entry.quantity));
    clear_->setVisible(!search_->text().isEmpty());
    clear_->setToolTip(l10n.tr(texts::clearSearch));
    clear_->setAccessibleName(l10n.tr(texts::clearSearch));
    camera_->setToolTip(l10n.tr(texts::scanWithCamera));
    camera_->setAccessibleName(l10n.tr(texts::scanWithCamera));
    helpButton_->setToolTip(l10n.tr(texts::shortcutsTooltip));
    helpButton_->setAccessibleName(l10n.tr(texts::shortcutsTooltip));
    // Must follow the visibility changes above: the pill and the clear button take up width only
    // while shown, and the text margin is derived from that width.
    placeTrailing_();

    renderChips_();

    // The grid area.
    const QString query = context_.read(searchQueryProvider);
    const AsyncValue<CatalogData> catalog = context_.read(catalogProvider);
    const AsyncValue<ProductList> visible = context_.read(visibleProductsProvider);
    const SyncState sync = context_.read(syncControllerProvider);
    const bool servicesSelected = context_.read(servicesOnProvider) && category == kServices;
    // The first match wins. Services come first, so they do not wait for the product catalog. The
    // skeleton appears only when there is no earlier value to show: a refresh over 40 loaded
    // products goes on to the grid. The empty state needs both a catalog that is not ready and no
    // products.
    if (servicesSelected) {
        area_->setCurrentWidget(servicesPage_);
        renderNoServices_();
    } else if ((catalog.isLoading() && !catalog.hasValue()) || (visible.isLoading() && !visible.hasValue())) {
        area_->setCurrentWidget(skeleton_);
    } else if (!sync.catalogReady && (!catalog.value() || catalog.value()->products.empty())) {
        area_->setCurrentWidget(catalogEmpty_);
        const bool local = sync.catalogLocalError;
        if (sync.catalogLoading) {
            catalogEmpty_->titleText()->setText(l10n.tr(texts::catalogLoadingTitle));
            catalogEmpty_->messageText()->setText(l10n.tr(texts::catalogLoadingMessage));
        } else {
            catalogEmpty_->titleText()->setText(l10n.tr(local ? texts::notSavedTitle : texts::connectTitle));
            catalogEmpty_->messageText()->setText(l10n.tr(local ? texts::notSavedMessage : texts::connectMessage));
        }
        // Hidden while a load is running, so a second one cannot be started from here.
        retry_->setVisible(!sync.catalogLoading);
        retry_->setText(l10n.tr(texts::tryAgain));
    } else {
        area_->setCurrentWidget(gridPage_);
    }
    // A refresh over the products already there: they stay usable, and a short line says the catalog is loading.
    catalogLoading_->setVisible(sync.catalogLoading && area_->currentWidget() == gridPage_);
    catalogLoading_->setText(l10n.tr(texts::catalogUpdating));

    // While the list for a new search or category is on its way the grid keeps showing the last one whole (its
    // fixed tiles, highlight and "nothing found" with it), and changes once, when the new list is here.
    const bool listComing = !favorites_ && visible.isLoading() && visible.hasValue();
    if (!listComing) {
        const ProductList products = gridProducts();
        ProductGridData data;
        // The fixed tiles appear only without a search. With nothing parked there are two, free
        // amount and favorites; with three sales parked the on-hold tile comes between them.
        if (query.isEmpty()) {
            data.fixed.push_back({FixedTileKind::freeAmount, u"edit_note"_s, l10n.tr(texts::freeAmountTile), 0, false});
            const AsyncValue<std::int64_t> parked = context_.read(parkedCountProvider);
            const std::int64_t onHold = parked.value().value_or(0);
            if (onHold >= 1)
                data.fixed.push_back(
                    {FixedTileKind::onHold, u"pause"_s, l10n.tr(texts::onHold).arg(onHold), onHold, false});
            data.fixed.push_back({FixedTileKind::favorites, u"star"_s, l10n.tr(texts::favorites), 0, favorites_});
        }
        data.products = products;
        data.quantities = context_.read(ticketQuantitiesProvider);
        if (catalog.value()) data.categories = catalog.value()->categories;
        data.highlight = context_.read(gridHighlightProvider);
        data.currency = currency;
        data.language = l10n.localeName();
        // On narrow windows the last row must scroll clear of the floating bar. The bar takes 8 +
        // 56 = 64 above the capsule's inset, so 72 leaves another 8 between them.
        data.bottomInset = wide ? 16 : static_cast<int>(capsuleScrollBottomInset(0)) + 72;
        // An empty list counts as nothing found only for a search or for favorites; a category
        // without products just shows the fixed tiles. It is worked out from products because data
        // is moved away on the next line.
        const bool nothing = products.empty() && (!query.isEmpty() || favorites_);
        grid_->setData(std::move(data));
        nothingFound_->setVisible(nothing);
        nothingFound_->titleText()->setText(l10n.tr(texts::nothingFound));
        nothingFound_->messageText()->setText(l10n.tr(texts::nothingFoundMessage));
        // Read after setData, so the height is that of the tiles now shown. The maximum lifts the
        // cap again once there are products.
        grid_->setMaximumHeight(nothing ? grid_->fixedRowsHeight() : QWIDGETSIZE_MAX);
    }

    // Wide: the ticket column; narrow: the floating bar.
    ticketColumn_->setVisible(wide);
    const TicketState ticket = context_.read(ticketProvider);
    const TicketTotals totals = context_.read(ticketTotalsProvider);
    const QString label = l10n.tr(texts::items, ticket.itemCount()) + l10n.tr(texts::barCharge) +
                          formatMoney(totals.totals.totalMinor, currency);
    static_cast<QAbstractButton *>(ticketBar_)->setText(label);
    ticketBar_->setAccessibleName(label);
    const bool showBar = !wide && !ticket.isEmpty();
    // Resets the bar without animation. Going back to a narrow window with items in the ticket
    // then counts as a change of target, and the bar slides in from the start.
    if (wide) {
        barMotion_->stop();
        barShown_ = 0;
        barTarget_ = false;
        ticketBar_->hide();
    } else if (showBar != barTarget_) {
        barTarget_ = showBar;
        ticketBar_->setAttribute(Qt::WA_TransparentForMouseEvents, !showBar);
        if (showBar) ticketBar_->show();
        barMotion_->stop();
        barMotion_->setStartValue(barShown_);
        barMotion_->setEndValue(showBar ? 1.0 : 0.0);
        barMotion_->setDuration(motionDuration(320));
        barMotion_->start();
    }
    placeTicketBar_();
    // The page paints its own background and the ticket column's: only the layout changes that.
    if (paintedWide_ != wide) {
        paintedWide_ = wide;
        update();
    }
}

// Loading or failed catalogs do not count as empty, so the message waits for a real answer. The
// grid is then cut just below its last item: a bottom edge at 131.4 rounds up to 132, plus the
// page margin. With no items its height is 0, and with active services the cap is lifted.
void SellPage::renderNoServices_() {
    // A loaded services catalog without one active service: the grid keeps its first row (today's
    // appointments) and the empty state says what to do below it.
    const AsyncValue<ServicesCatalog> catalog = context_.read(servicesCatalogProvider);
    const bool none = catalog.hasValue() && !catalog.hasError() && catalog.value()->activeServices().empty();
    noServices_->setVisible(none);
    const AppLocalizations &l10n = context_.texts();
    noServices_->titleText()->setText(l10n.tr(texts::noServicesTitle));
    noServices_->messageText()->setText(l10n.tr(texts::noServicesMessage));
    int rowsHeight = QWIDGETSIZE_MAX;
    if (none) {
        const auto *grid = qobject_cast<const ServicesGrid *>(services_);
        const int count = grid ? grid->view()->count() : 0;
        rowsHeight = count > 0
                         ? static_cast<int>(std::ceil(grid->view()->itemRectInViewport(count - 1).bottom())) + kPageSide
                         : 0;
    }
    services_->setMaximumHeight(rowsHeight);
}

// Puts the controls 12 from the field's right edge, centred vertically, and keeps typed text from
// running under them. In a 600 x 48 field, controls of 180 x 40 go to x = 408, y = 4, and the text
// margin becomes 188.
void SellPage::placeTrailing_() {
    trailing_->adjustSize();
    const QSize size = trailing_->sizeHint();
    trailing_->setGeometry(search_->width() - 12 - size.width(), (search_->height() - size.height()) / 2, size.width(),
                           size.height());
    trailing_->raise();
    // A new margin lays the field out again: only when the trailing controls changed width.
    const QMargins margins(0, 0, size.width() + 8, 0);
    if (search_->lineEdit()->textMargins() != margins) search_->lineEdit()->setTextMargins(margins);
}

// Only reacts to the events and passes them on, so the field still handles its own resize and
// show.
bool SellPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == search_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) placeTrailing_();
    return QWidget::eventFilter(watched, event);
}

// Derives the bar's place and opacity from barShown_, where 0 is hidden and 1 is in place. It runs
// on animation steps, renders and resizes, so it must give the same result when called again. The
// width leaves at least 16 on each side.
void SellPage::placeTicketBar_() {
    if (!ticketBar_ || !barMotion_) return;
    const int barWidth = std::min(width() - 32, static_cast<int>(CapsuleBottomNav::expandedWidth(window())));
    // When no slide is running the bar rests at its target, so a stopped animation's last value is
    // never used.
    if (barMotion_->state() == QAbstractAnimation::Running)
        barShown_ = barMotion_->currentValue().toDouble();
    else
        barShown_ = barTarget_ ? 1.0 : 0.0;
    const int bottom = height() - static_cast<int>(capsuleScrollBottomInset(0)) - 8;
    // A hidden bar sits 1.6 x 56 = 89.6, rounded to 90, below its place. The curve covers most of
    // the way early: at 0.5 only 3 remain. On the way out it runs backwards, so the bar starts
    // slowly.
    const int slide = static_cast<int>(std::lround((1 - curves::easeOutQuint(barShown_)) * 1.6 * 56));
    ticketBar_->setGeometry((width() - barWidth) / 2, bottom - 56 + slide, barWidth, 56);
    // Progress is linear over 320 ms, so the factor 320 / 220 makes the fade take 220 ms of it. A
    // full slide in is opaque at 0.6875; a full slide out is transparent at 0.3125. Past those
    // points the value leaves 0 to 1, hence the clamp.
    const double fade = barTarget_ ? barShown_ * 320.0 / 220.0 : 1 - (1 - barShown_) * 320.0 / 220.0;
    static_cast<TicketBar *>(ticketBar_)->setOpacity(std::clamp(fade, 0.0, 1.0));
    ticketBar_->raise();
}

// The bar moves at once to stay with the edge, while the rest waits for a scheduled render, which
// may switch between wide and narrow. A resize can come before the watcher exists, so it is
// checked.
void SellPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeTicketBar_();
    if (screen_) screen_->schedule();
}

// Must cover the whole rectangle, since the page is marked opaque and Qt does not clear what is
// beneath. The column's background and its line go over the paper, so they are painted after it.
void SellPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
    if (ticketColumn_ && ticketColumn_->isVisible()) {
        const QRect column = ticketColumn_->geometry();
        p.fillRect(column, AppColors::surfaceRaised());
        p.fillRect(QRect(column.left(), 0, 1, height()), AppColors::line());
    }
}

}  // namespace ovra
