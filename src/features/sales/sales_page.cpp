/*
 * Shows the list of sales with a search box, one painted row per sale, and opens the sale that is
 * activated. Typing writes the query to a provider, and changes of the list, the session or the
 * shift bring the page back through render_(), which hands the rows and the currency to the list.
 * Rows are painted rather than built from widgets, so the geometry of the small marks in a row is
 * computed by one function, used both to paint them and to find the one under the pointer for its
 * tooltip. Both uses must pass the same row box and currency, or tooltips drift away from what is
 * drawn.
 */
#include "features/sales/sales_page.h"

#include "core/async/detach.h"
#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/parked_tickets.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/theme/app_fonts.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/pay_method_rules.h"
#include "features/sales/failed_sale_sheet.h"
#include "features/sales/sales_rules.h"
#include "features/sales/sales_texts.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/text_paint.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/states.h"
#include "widgets/lists/list_section.h"
#include "widgets/navigation/screen_watcher.h"

#include <QBoxLayout>
#include <QHelpEvent>
#include <QToolTip>
#include <QPainter>
#include <QPainterPath>

namespace ovra {

using namespace Qt::StringLiterals;
namespace texts = sales_texts;

namespace {

constexpr int kSalesColumn = 860;   // the list's column on a wide window
constexpr double kRowIconBox = 40;  // the receipt tile at the left of a row
constexpr double kMarkIcon = 18;    // a payment method's icon on the marks line
constexpr double kPillHeight = 22;  // the status pill on the marks line
constexpr double kPillIcon = 14;

// A status pill painted in place: the tone's tint, its icon and the upper-cased label. Gives its width.
double paintRowPill(QPainter &p, double x, double centreY, const QString &icon, const QString &label, StatusTone tone) {
    const TextStyle style = textRoleStyle(TextRole::caps);
    // Upper-cased before it is measured, because capitals are usually wider than the label as
    // given; rowPillWidth() does the same.
    const QString text = label.toUpper();
    const double textW = textWidth(text, style);
    const double w = Space::s + kPillIcon + Space::xs + textW + Space::s;
    const QRectF pill(x, centreY - kPillHeight / 2, w, kPillHeight);
    QColor fill = StatusToneColors::color(tone);
    // Only the fill is made translucent (14 %); the icon and the text take the tone's colour
    // afresh below, at its own opacity.
    fill.setAlphaF(0.14);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(pill, kPillHeight / 2, kPillHeight / 2);
    const QColor ink = StatusToneColors::color(tone);
    paintIcon(p, QRectF(pill.left() + Space::s, pill.top(), kPillIcon, kPillHeight), icon, ink, kPillIcon);
    paintText(p, QRectF(pill.left() + Space::s + kPillIcon + Space::xs, pill.top(), textW + 1, kPillHeight), text,
              style, ink);
    return w;
}

// Measures a pill without a painter. It must stay the same sum as the width in paintRowPill(): a
// label 60 wide gives 60 + 14 for the icon, plus two Space::s and one Space::xs. If one changes
// alone, the mark's box no longer covers the pill drawn from it.
double rowPillWidth(const QString &label) {
    return Space::s + kPillIcon + Space::xs + textWidth(label.toUpper(), textRoleStyle(TextRole::caps)) + Space::s;
}

}  // namespace

// Lays out the marks line from left to right in the coordinates of the given box: method icons,
// proof clip, status pill, then the tip pill. It paints nothing, so it can be called with a
// painting box or a viewport box alike. What a mark leaves unset matters to the callers: no tone
// means a bare icon, no key means muted ink, and no label means no tooltip, as for the method
// icons.
std::vector<SaleRowMark> saleRowMarks(const SaleRow &row, const QRectF &box, const AppLocalizations &l10n,
                                      const QString &currency) {
    std::vector<SaleRowMark> marks;
    // The same left edge as the title column in paintSaleRow(), past the tile and its gap, so the
    // marks line up under the text.
    const double left = box.left() + Space::l + kRowIconBox + Space::m;
    const QString total = formatMoney(row.totalMinor, currency);
    // Where the text column stops, one gap before the total. It depends on the formatted amount,
    // which is why a function about marks needs the currency.
    const double end = box.right() - Space::l - Space::m - textWidth(total, textRoleStyle(TextRole::moneySmall));
    // The centre line shared by icons and pills. Half a pill is 11, so a pill's lower edge lies
    // exactly Space::m above the row's bottom, and an 18-high icon starts 9 above the line.
    const double marksY = box.bottom() - Space::m - kPillHeight / 2;
    const QRectF iconBox(0, marksY - kMarkIcon / 2, kMarkIcon, kMarkIcon);
    double at = left;
    for (const PayMethod method : distinctMethods(row.methods)) {
        marks.push_back({.box = iconBox.translated(at, 0), .icon = payMethodIcon(method)});
        at += kMarkIcon + Space::xs;
    }
    if (row.hasProof) {
        marks.push_back({.box = iconBox.translated(at, 0),
                         .icon = u"attach_file"_s,
                         .label = l10n.tr(texts::hasProof),
                         .key = u"sale-proof-"_s + row.id});
        at += kMarkIcon + Space::xs;
    }
    // Widens the gap before the pill only when an icon precedes it. Two methods and a proof put
    // the pill at left + 3 × (18 + Space::xs) + Space::xs; with no icons it starts at left itself.
    if (at > left) at += Space::xs;
    const SaleStatusStyle status = saleStatusStyle(l10n, row);
    const double statusW = rowPillWidth(status.label);
    marks.push_back({.box = QRectF(at, marksY - kPillHeight / 2, statusW, kPillHeight),
                     .icon = status.icon,
                     .label = status.label,
                     .tone = status.tone});
    at += statusW + Space::s;
    // The tip pill comes last and is left out, along with its tooltip, when its left edge would
    // already reach the total's column.
    if (row.tipsReview && at < end) {
        const QString label = l10n.tr(texts::tipToReview);
        marks.push_back({.box = QRectF(at, marksY - kPillHeight / 2, rowPillWidth(label), kPillHeight),
                         .icon = u"volunteer_activism"_s,
                         .label = label,
                         .key = u"sale-tips-review-"_s + row.id,
                         .tone = StatusTone::warning});
    }
    return marks;
}

// Paints one row inside its box and restores the painter afterwards, since it changes the pen, the
// brush and the render hint. A row with a sync error counts as refused: it gets the danger tile
// and a fixed title in place of the sale's code.
void paintSaleRow(QPainter &p, const SaleRow &row, const QRectF &box, const ItemState &state,
                  const AppLocalizations &l10n, const QString &currency) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Stops one pixel short of the bottom, which is kept for the hairline painted last.
    paintItemFeedback(p, box.adjusted(0, 0, 0, -1), 0, state);
    const bool refused = row.syncError.has_value();
    const double left = box.left() + Space::l;
    const double right = box.right() - Space::l;

    // The tile.
    const QRectF tile(left, box.center().y() - kRowIconBox / 2, kRowIconBox, kRowIconBox);
    p.setPen(Qt::NoPen);
    p.setBrush(refused ? AppColors::dangerSoft() : AppColors::sunken());
    p.drawRoundedRect(tile, 10, 10);
    paintIcon(p, tile, refused ? u"error"_s : u"receipt_long"_s, refused ? AppColors::danger() : AppColors::ink(),
              kRowIconBox / 2);

    // The total at the right, then the column between.
    const TextStyle money = textRoleStyle(TextRole::moneySmall);
    const QString total = formatMoney(row.totalMinor, currency);
    const double totalW = textWidth(total, money);
    paintText(p, QRectF(right - totalW, box.top(), totalW + 1, box.height()), total, money,
              row.discarded || row.status == SaleStatus::voided ? AppColors::muted() : AppColors::ink());
    const double x = tile.right() + Space::m;
    // What remains between the tile and the total; held at 0 so that a narrow row or a long amount
    // does not give the texts a negative width.
    const double w = std::max(0.0, right - totalW - Space::m - x);

    const TextStyle titleStyle = textRoleStyle(TextRole::itemTitle);
    const QString title = refused ? l10n.tr(texts::couldNotRegister) : row.code;
    paintText(p, QRectF(x, box.top() + Space::m, w, lineHeight(titleStyle)), title, titleStyle,
              refused ? AppColors::danger() : AppColors::ink());
    QString when = saleTimeText(l10n, row.soldAt);
    if (row.employeeName && !row.employeeName->isEmpty()) when += u" · "_s + *row.employeeName;
    // A refused row's title no longer shows the code, so the code moves to the front of this line:
    // code · time · employee. An empty code or employee is left out together with its separator.
    if (refused && !row.code.isEmpty()) when = row.code + u" · "_s + when;
    const TextStyle small = textRoleStyle(TextRole::small);
    const double whenTop = box.top() + Space::m + lineHeight(titleStyle);
    paintText(p, QRectF(x, whenTop, w, lineHeight(small)), when, small, AppColors::muted());

    // The marks: methods, the proof clip, the status pill, the tip to review.
    for (const SaleRowMark &mark : saleRowMarks(row, box, l10n, currency)) {
        // A tone marks a pill, which is painted from its left edge and centre line; its width
        // comes out equal to the mark's box because both use the same sum. Otherwise a key tells
        // the proof clip, in accent ink, from the muted method icons.
        if (mark.tone) {
            paintRowPill(p, mark.box.left(), mark.box.center().y(), mark.icon, mark.label, *mark.tone);
        } else {
            paintIcon(p, mark.box, mark.icon, mark.key.isEmpty() ? AppColors::muted() : AppColors::accent(), kMarkIcon);
        }
    }

    // The hairline under the row.
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::line());
    p.drawRect(QRectF(box.left(), box.bottom() - 1, box.width(), 1));
    p.restore();
}

SalesPage::SalesPage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"page-SalesPage"_s);  // the route's page name, as the shell finds its sections
    title_ = new AppText(QString(), TextRole::pageTitle);
    title_->setObjectName(u"sales-title"_s);
    subtitle_ = new AppText(QString(), TextRole::secondary);
    subtitle_->setObjectName(u"sales-subtitle"_s);
    subtitle_->setMaxLines(0);
    search_ = new PosTextField(PosTextFieldOptions{
        .hint = context_.texts().tr(texts::searchHint),
        .prefixIcon = u"search"_s,
        .onChanged = [this](const QString &text) { context_.scope().set(salesSearchProvider, text); },
        .autofocus = true});
    search_->setObjectName(u"sales-search"_s);
    // The query lives in the provider, not in the field, so a page built again starts with the
    // text that still filters its empty message.
    search_->setText(context_.read(salesSearchProvider));
    list_ = new ListSection<SaleRow>(
        {.paint = [this](QPainter &p, const SaleRow &row, const QRectF &box,
                         const ItemState &state) { paintSaleRow(p, row, box, state, context_.texts(), currency_); },
         .onActivated = [this](const SaleRow &row) { open_(row); },
         .onRetry = [this] { context_.scope().invalidate(salesListProvider); }},
        ListSectionOptions{.faces = {.skeletonRows = 5,
                                     .skeletonRowHeight = kSaleRowHeight,
                                     .emptyIcon = u"receipt_long"_s,
                                     .emptyTexts = [this](const AppLocalizations &l10n) { return emptyTexts_(l10n); }},
                           .metrics = {.rowHeight = kSaleRowHeight}});
    list_->setObjectName(u"sales-list"_s);
    if (list_->listView()) {
        list_->listView()->setObjectName(u"sales-rows"_s);
        // Qt sends tooltip events to the widget under the pointer, here the list's viewport, so
        // the page has to filter them there.
        list_->listView()->viewport()->installEventFilter(this);  // the marks' tooltips
    }

    auto *column = colWidget(Space::m, {title_, subtitle_, gap(Space::xs), search_, grow(list_)});
    column->setMaximumWidth(kSalesColumn);
    // The large stretch factor gives the column nearly all the width until its maximum of 860;
    // beyond that the two stretches share the rest, so 1260 inside the margins leaves 200 on each
    // side.
    setLayout(row(Space::none, {stretch(), grow(column, 1000), stretch()}, {.margins = Space::all(Space::xxl)}));

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(salesListProvider);
    screen_->watch(posContextProvider);
    screen_->watch(shiftProvider);
    screen_->start();
}

// Finds the mark under a point given in viewport coordinates by laying out the marks of that row
// again, with the row's current rectangle and the currency it is painted in. Gives none outside
// the rows, between marks, and over a mark without a label.
std::optional<SaleRowMark> SalesPage::markAt(QPoint viewportPoint) const {
    const VirtualListView *view = list_->listView();
    if (!view) return std::nullopt;
    const int index = view->indexAt(viewportPoint);
    if (index < 0 || index >= static_cast<int>(list_->rows().size())) return std::nullopt;
    const SaleRow &row = list_->rows()[static_cast<std::size_t>(index)];
    for (const SaleRowMark &mark : saleRowMarks(row, view->itemRectInViewport(index), context_.texts(), currency_))
        if (!mark.label.isEmpty() && mark.box.contains(viewportPoint)) return mark;
    return std::nullopt;
}

bool SalesPage::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ToolTip && list_->listView() && watched == list_->listView()->viewport()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (const std::optional<SaleRowMark> mark = markAt(help->pos()))
            QToolTip::showText(help->globalPos(), mark->label, list_->listView()->viewport());
        else
            QToolTip::hideText();
        // Consumed even when no mark was hit, so the event goes no further once the old tooltip is
        // hidden. Other events pass through.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

EmptyTexts SalesPage::emptyTexts_(const AppLocalizations &l10n) const {
    // Trimmed, so a query of spaces alone counts as no search and gets the general message; "  ana
    // " is quoted as "ana".
    const QString query = context_.read(salesSearchProvider).trimmed();
    if (!query.isEmpty()) return EmptyTexts{l10n.tr(texts::noMatchTitle).arg(query), l10n.tr(texts::noMatchMessage)};
    return EmptyTexts{l10n.tr(texts::emptyTitle), l10n.tr(texts::emptyMessage)};
}

void SalesPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

// Brings the widgets in line with the providers' current values. It keeps no record of what
// changed, so it can run any number of times; currency_ is settled before the rows are handed
// over, because painting and markAt() both read it.
void SalesPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    title_->setText(l10n.tr(texts::title));
    // The list holds the open shift's sales, or every sale kept here when no shift is open: the line says which.
    subtitle_->setText(l10n.tr(context_.read(shiftProvider) ? texts::subtitle : texts::subtitleNoShift));
    const PosContextValue session = context_.read(posContextProvider);
    // While the session has no value yet, currencyOf() is given an empty context and decides what
    // to use.
    const QString currency = currencyOf(session.value() ? *session.value() : std::optional<PosContext>());
    if (currency != currency_) {
        currency_ = currency;
        if (list_->listView()) list_->listView()->updateItems();
    }
    list_->setRows(context_.read(salesListProvider));
    // An empty view already on screen keeps the texts it was given, so they are set again here:
    // the query can change from one without matches to another while the list stays empty.
    if (EmptyState *empty = list_->emptyView()) {
        const EmptyTexts shown = emptyTexts_(l10n);
        empty->titleText()->setText(shown.title);
        empty->messageText()->setText(shown.message);
    }
    if (list_->listView()) list_->listView()->updateItems();  // the language may have changed
}

// A refused sale opens the sheet to retry or discard it instead of the detail route. The sheet's
// task is detached, so this handler returns at once and does not wait for it to close.
void SalesPage::open_(const SaleRow &row) {
    if (row.syncError) {
        detach(showFailedSaleSheet(this, context_, row), u"Refused sale sheet"_s);
        return;
    }
    context_.nav().push(Routes::saleFor(row.id));
}

}  // namespace ovra
