/*
 * Builds the cards, notes and painted charts for report figures, and keeps the sales chart's
 * marked bar in step with shared state. The chart's constructor picks the form: one day gives a
 * plain hour chart, a longer range gives bars that can be tapped, with a readout above them. A
 * click or arrow key on those bars becomes a signal, the signal changes the state in the provider,
 * and the render pass reads that state back to set the marked bar and the readout. The canvases
 * decide nothing about the selection: they paint what they are given and report input.
 */
#include "features/reports/reports_widgets.h"

#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/reports/reports_flow.h"
#include "features/reports/reports_rules.h"
#include "features/reports/reports_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/navigation/screen_watcher.h"

#include <QDate>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = reports_texts;

namespace {

constexpr int kStatIcon = 22;       // the icon at the top of a stat card
constexpr int kNoteIcon = 20;       // the icon of a sunken note
constexpr int kLabelBelowBase = 4;  // the axis labels start this far under the base line
constexpr double kAxisLabelSize = 11;
constexpr int kStatValueSize = 24;

// The returned card has no parent yet, so the caller must put it in a layout or otherwise own it.
QWidget *statCard(const StatCardSpec &spec) {
    auto *value =
        new AppText(spec.value, PosType::money(kStatValueSize, 800), spec.colour ? spec.colour : &AppColors::ink);
    // Columns can be narrow, so a long amount gives up type size to fit.
    value->setFit(TextFit::shrink);
    // Without a key the value stays unnamed too; otherwise every such card would hold a child
    // called just "-value".
    value->setObjectName(spec.key.isEmpty() ? QString() : spec.key + u"-value"_s);
    auto *body = colWidget(Space::s, {new AppIcon(spec.icon, kStatIcon, spec.colour ? spec.colour : &AppColors::accent),
                                      new AppText(spec.label, TextRole::small), value});
    auto *card = new AppCard(body, Space::all(Space::l));
    card->setObjectName(spec.key);
    return card;
}

// Draws one label with its left edge at x, moved sideways where needed so that it stays between 0
// and width.
void paintAxisLabel(QPainter &p, const QString &text, double x, double top, double width) {
    QFont font = PosType::text(kAxisLabelSize, 700).font();
    p.setFont(font);
    p.setPen(AppColors::muted());
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    // With width 300 and a label 20 wide, x = 290 becomes 280. The inner max keeps the upper bound
    // at 0 or more when the label is wider than the canvas, because std::clamp needs its bounds in
    // order.
    const double left = std::clamp(x, 0.0, std::max(0.0, width - w));
    // drawText places the baseline, not the top, hence the added ascent.
    p.drawText(QPointF(left, top + QFontMetricsF(font).ascent()), text);
}

}  // namespace

// ---- The stat grid

StatGrid::StatGrid(std::vector<StatCardSpec> cards, QWidget *parent) : QWidget(parent) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(kStatGap);
    grid_->setVerticalSpacing(kStatGap);
    // The cards have no parent until place_ adds them to the grid, which makes them children of
    // this widget.
    for (const auto &spec : cards) cards_.push_back(statCard(spec));
    // The width is only provisional before the first layout; resizeEvent corrects the column count
    // once the real one is known.
    place_(statColumns(width()));
}

void StatGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int columns = statColumns(width());
    // Most resizes keep the same column count, and the grid stretches the cards by itself then.
    if (columns != columns_) place_(columns);
}

// Lays the existing cards out again in the given number of columns. The count is a divisor below,
// so it must be at least 1, and the stretch loop covers no more than 4.
void StatGrid::place_(int columns) {
    columns_ = columns;
    // removeWidget only takes a card out of the layout; the widget lives on and is added again
    // below.
    for (QWidget *card : cards_) grid_->removeWidget(card);
    // Columns no longer used go back to stretch 0. After a change from 4 to 2, columns 2 and 3
    // would otherwise still claim a share of the width.
    for (int c = 0; c < 4; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
    // Fills row by row: card 5 lands in row 1, column 1 with 4 columns, and in row 2, column 1
    // with 2.
    for (std::size_t i = 0; i < cards_.size(); ++i)
        grid_->addWidget(cards_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
}

// Label, tone and icon come from one pendingLook result, so they agree with each other.
StatusPill *makePendingPill(const AppLocalizations &l10n, std::int64_t pendingMinor, const QString &currency) {
    const PendingLook look = pendingLook(l10n, pendingMinor, currency);
    return new StatusPill(look.label, look.tone, look.icon);
}

// Lists every payout it is given without filtering, so the caller chooses which ones belong here.
// An empty list still gives a card, with the heading alone.
QWidget *makeOverlapNotice(const AppLocalizations &l10n, const std::vector<StaffPayout> &payouts,
                           const QString &currency) {
    std::vector<LayoutItem> lines{new AppText(l10n.tr(texts::overlapNotice), PosType::text(TypeSize::label, 600))};
    for (const auto &payout : payouts) {
        auto *line = new AppText(overlapLine(payout, currency), TextRole::caption);
        line->setMaxLines(2);
        lines.emplace_back(line);
    }
    // The text column grows with each payout, so the icon is held at the top beside the heading.
    auto *body = rowWidget(Space::m, {aligned(new AppIcon(u"info"_s, kNoteIcon, &AppColors::warning), Qt::AlignTop),
                                      grow(colWidget(Space::xs, lines))});
    auto *card = new AppCard(body, Space::all(Space::l), {.color = &AppColors::sunken});
    card->setObjectName(u"staff-overlap"_s);
    return card;
}

QWidget *makeSunkenNote(const QString &icon, const QString &text, const QString &key) {
    auto *label = new AppText(text, TextRole::label);
    label->setMaxLines(2);
    label->setObjectName(key + u"-text"_s);
    auto *body = rowWidget(Space::m, {new AppIcon(icon, kNoteIcon, &AppColors::warning), grow(label)});
    auto *card = new AppCard(body, Space::all(Space::l), {.color = &AppColors::sunken});
    card->setObjectName(key);
    return card;
}

// ---- The canvases

HourBarsCanvas::HourBarsCanvas(std::array<std::int64_t, 24> values, int markedHour, QWidget *parent)
    : QWidget(parent), values_(values), marked_(markedHour) {
    setObjectName(u"chart-hours"_s);
    setFixedHeight(kHourChartHeight);
}

void HourBarsCanvas::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const double base = h - kChartLabelRoom;
    p.fillRect(QRectF(0, base, w, 1), AppColors::line());
    // Computed on each paint from the current size, so a resize leaves no old geometry behind.
    const auto rects = hourBarRects(values_, w, h);
    p.setPen(Qt::NoPen);
    for (int j = 0; j < 24; ++j) {
        if (rects[static_cast<std::size_t>(j)].height() <= 0) continue;
        // A marked hour of -1 matches no bar, which leaves them all in the quieter colour.
        p.setBrush(j == marked_ ? AppColors::accent() : AppColors::accentBorder());
        p.drawRoundedRect(rects[static_cast<std::size_t>(j)], 3, 3);
    }
    // Each number starts at the left edge of its slot: at width 480, hour 6 is drawn from x = 120.
    for (int j : {0, 6, 12, 18}) paintAxisLabel(p, QString::number(j), j * w / 24, base + kLabelBelowBase, w);
}

DayBarsCanvas::DayBarsCanvas(std::vector<std::int64_t> totals, std::map<int, QString> labels, int marked,
                             QWidget *parent)
    : QWidget(parent), totals_(std::move(totals)), labels_(std::move(labels)), marked_(marked) {
    setObjectName(u"chart-bars"_s);
    setFixedHeight(kDayChartHeight);
    // Reads the member, as the parameter has already been moved from. Without bars the canvas
    // takes no focus, so the arrow keys do not stop here.
    setFocusPolicy(totals_.empty() ? Qt::NoFocus : Qt::StrongFocus);
    setCursor(totals_.empty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

// Emits no signal, so the render pass can call it freely without starting another round. -1 marks
// nothing.
void DayBarsCanvas::setMarked(int marked) {
    if (marked == marked_) return;
    marked_ = marked;
    update();
}

void DayBarsCanvas::paintEvent(QPaintEvent *) {
    // Also protects the slot width below from a division by zero.
    if (totals_.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const double base = h - kChartLabelRoom;
    p.fillRect(QRectF(0, base, w, 1), AppColors::line());
    const auto rects = dayBarRects(totals_, w, h);
    p.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].height() <= 0) continue;
        const double r = dayBarRadius(rects[i].width());
        p.setBrush(static_cast<int>(i) == marked_ ? AppColors::accent() : AppColors::accentBorder());
        p.drawRoundedRect(rects[i], r, r);
    }
    // Centres each label under its bar: 7 bars in width 350 give slots of 50, so a label 20 wide
    // for index 2 starts at 100 + 25 - 10 = 115. The font must match the one in paintAxisLabel, or
    // the measured width would be off.
    const double slot = w / static_cast<double>(totals_.size());
    QFont font = PosType::text(kAxisLabelSize, 700).font();
    for (const auto &[index, text] : labels_) {
        const double tw = QFontMetricsF(font).horizontalAdvance(text);
        paintAxisLabel(p, text, index * slot + slot / 2 - tw / 2, base + kLabelBelowBase, w);
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(AppColors::accent(), 2));
        // A pen 2 wide reaches 1 to each side of its path, so the inset of 1 keeps the focus ring
        // from being cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void DayBarsCanvas::mouseReleaseEvent(QMouseEvent *event) {
    if (totals_.empty() || event->button() != Qt::LeftButton) return;
    // Only x counts, so a click above a short bar or on its label picks that bar too.
    emit barTapped(barIndexAt(event->position().x(), width(), count()));
}

void DayBarsCanvas::keyPressEvent(QKeyEvent *event) {
    if (!totals_.empty() && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        emit stepped(event->key() == Qt::Key_Left ? -1 : 1);
        return;
    }
    // Other keys go to the base class, which passes them on to the parent widget.
    QWidget::keyPressEvent(event);
}

// ---- The chart

SalesChart::SalesChart(ScreenContext context, TodayReport report, ReportRange range, QString currency, QWidget *parent)
    : QWidget(parent), context_(context), report_(std::move(report)), range_(range), currency_(std::move(currency)) {
    setObjectName(u"sales-chart"_s);
    const AppLocalizations &l10n = context_.texts();
    auto *v = col(Space::none, {});
    setLayout(v);
    if (range_.singleDay()) {
        const QDate today = context_.clock().now().date();
        // The current hour is marked only when the day shown is today by the context's clock; a
        // past day gets -1.
        const int marked = range_.from == today ? context_.clock().now().time().hour() : -1;
        auto *canvas = new HourBarsCanvas(hourValues(report_.byHour), marked);
        addTo(v, {new SectionLabel(l10n.tr(texts::salesByHour)), new AppCard(canvas, Space::all(Space::l))});
        // The hour chart has no selection, so days_ and screen_ stay null and no watcher is made.
        return;
    }
    bars_ = buildRangeBars(report_.byDay);
    // A bar count that differs from the day count means days were grouped: 70 days in 10 bars
    // would be labelled as weeks.
    const bool weekly = bars_.size() != report_.byDay.size();
    std::vector<std::int64_t> totals;
    for (const auto &bar : bars_) totals.push_back(bar.totalMinor);
    days_ = new DayBarsCanvas(totals, chartLabels(bars_, l10n), -1);
    auto *inner = col(Space::m, {});
    // Without bars there is nothing to read out; the three text pointers stay null and render_
    // stops before using them.
    if (!bars_.empty()) {
        caption_ = new AppText(QString(), PosType::caps(), &AppColors::muted);
        title_ = new AppText(QString(), PosType::text(TypeSize::caption, 600));
        amount_ = new AppText(QString(), PosType::money(TypeSize::section, 800), &AppColors::money);
        amount_->setObjectName(u"chart-readout-amount"_s);
        caption_->setObjectName(u"chart-readout-caption"_s);
        title_->setObjectName(u"chart-readout-title"_s);
        auto *readout = rowWidget(Space::m, {grow(colWidget(Space::xxs, {caption_, title_})), amount_});
        readout->setObjectName(u"chart-readout"_s);
        addTo(inner, {readout});
    }
    addTo(inner, {days_});
    auto *body = new QWidget;
    body->setLayout(inner);
    addTo(v, {new SectionLabel(l10n.tr(weekly ? texts::salesByWeek : texts::salesByDay)),
              new AppCard(body, Space::all(Space::l))});
    // screen_ is still null here. The handlers reach it through this when a signal arrives, by
    // which time it has been set below.
    connect(days_, &DayBarsCanvas::barTapped, this, [this](int index) {
        context_.read(salesChartProvider.notifier())->tap(index);
        screen_->renderNow();
    });
    connect(days_, &DayBarsCanvas::stepped, this, [this](int step) {
        const int best = bestBarIndex(bars_).value_or(0);
        context_.read(salesChartProvider.notifier())->move(step, best, static_cast<int>(bars_.size()));
        screen_->renderNow();
    });
    // Must come before the watcher starts, so that the first render reads state that already
    // follows this range.
    context_.read(salesChartProvider.notifier())->follow(range_);
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(salesChartProvider);
    screen_->start();
}

void SalesChart::render_() {
    if (!days_) return;
    const AppLocalizations &l10n = context_.texts();
    const ChartState state = context_.read(salesChartProvider);
    const std::optional<int> best = bestBarIndex(bars_);
    // The index comes from shared state, not from these bars, so it is checked before use: 9 with
    // only 7 bars would read past the end, and the best bar is marked instead.
    std::optional<int> marked =
        state.selected && *state.selected < static_cast<int>(bars_.size()) ? state.selected : best;
    days_->setMarked(marked.value_or(-1));
    if (!marked || !caption_) return;
    const RangeBar &bar = bars_[static_cast<std::size_t>(*marked)];
    // The same test as in the constructor, so the caption and the section label agree on days or
    // weeks.
    const bool weekly = bars_.size() != report_.byDay.size();
    const QString sales = l10n.tr(texts::sales, bar.orders);
    if (state.selected) {
        caption_->setText(sales.toUpper());
        title_->setText(barTitle(bar, l10n));
    } else {
        // The caption is taken by the "best" wording here, so the sales count moves into the title
        // line.
        caption_->setText(l10n.tr(weekly ? texts::bestWeek : texts::bestDay).toUpper());
        title_->setText(barTitle(bar, l10n) + u" · "_s + sales);
    }
    amount_->setText(compactMoney(bar.totalMinor, currency_));
}

}  // namespace ovra
