/*
 * Draws the reports screen from shared cells. ReportsPage holds the tabs, the period pills and the
 * range line, with one section below for the body. A tap writes to the tab or range cell, and the
 * watcher's callback then runs render_, which refreshes the header, sums the body up as a Shown
 * value and rebuilds it when that differs from the stored one. The sales body is built from the
 * report kept in that value; the staff body is a StaffReportView, which watches its own cell and
 * has its own loading, error and empty faces. Both classes set section_ and body_ before starting
 * their watcher, because rendering uses them.
 */
#include "features/reports/reports_page.h"

#include "core/api/api_error.h"
#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/parked_tickets.h"
#include "core/state/reports/report_cells.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/state/settings/staff_pay.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/calendar_rules.h"
#include "core/ui_rules/pay_method_rules.h"
#include "features/reports/reports_rules.h"
#include "features/reports/reports_texts.h"
#include "features/reports/reports_widgets.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/page_frame.h"
#include "widgets/cards/async_section.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/kit/navigation_bars.h"
#include "widgets/kit/pill_row.h"
#include "widgets/kit/pos_photo.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = reports_texts;

namespace {

constexpr int kReportsColumn = 1040;
constexpr int kBlockHeight = 360;   // the empty and error blocks
constexpr int kRowPicture = 48;     // a best seller's picture
constexpr int kRowIconBox = 40;     // the icon box of a method or cashier row
constexpr int kAmountColumn = 120;  // the amount at the right of a row
constexpr int kAvatar = 52;         // a professional's avatar on their tile
constexpr int kChevron = 22;
constexpr double kRangeIcon = 18;  // before the range line
constexpr int kSkeletonRadius = 14;
constexpr int kReportsWideFrom = 900;  // from this width the page takes the wide side margins

// One placeholder block per height, stacked in order: {96, 96, 180} gives two blocks of 96 and a
// taller one of 180, roughly the outline of the report to come.
QWidget *skeletonColumn(std::initializer_list<int> heights, const QString &key) {
    std::vector<LayoutItem> items;
    for (const int h : heights) items.emplace_back(new Skeleton(std::nullopt, h, kSkeletonRadius));
    QWidget *column = colWidget(Space::m, items);
    column->setObjectName(key);
    return column;
}

// The loading, error and empty faces of a report: the kit's async section, its faces named for tests and as tall as a
// block of the report. The data view is a column the caller fills.
AsyncSectionView *reportSection(QVBoxLayout *&data, std::initializer_list<int> skeleton, const QString &prefix,
                                const QString &emptyIcon, Text emptyTitle, Text emptyMessage) {
    // `data` is a reference to the caller's own pointer, so body_ is set here, before the section
    // itself is returned. The holder widget carries that layout and is what the section shows as
    // its data view.
    auto *holder = new QWidget;
    data = col(Space::none, {});
    holder->setLayout(data);
    auto *section =
        new AsyncSectionView(holder, {.skeleton = skeletonColumn(skeleton, prefix + u"-skeleton"_s),
                                      .emptyIcon = emptyIcon,
                                      .emptyTexts = [emptyTitle, emptyMessage](const AppLocalizations &l10n) {
                                          // The two texts are captured by value and translated
                                          // inside the callback, so the words come from the
                                          // localizations passed at that moment and not from those
                                          // in force when the section was built.
                                          return EmptyTexts{l10n.tr(emptyTitle), l10n.tr(emptyMessage)};
                                      }});
    // The prefix keeps the faces of the two sections apart: "reports" gives "reports-error" and
    // "reports-empty", while "staff-report" gives "staff-report-error" and "staff-report-empty".
    section->errorView()->setObjectName(prefix + u"-error"_s);
    section->errorView()->setMinimumHeight(kBlockHeight);
    section->emptyFace()->setObjectName(prefix + u"-empty"_s);
    section->emptyFace()->setMinimumHeight(kBlockHeight);
    return section;
}

// The width cap works together with the shrinking fit of rightAmount: a long amount gets smaller
// inside its 120 instead of taking room from the name beside it.
QWidget *amountColumn(const std::vector<LayoutItem> &items) {
    QWidget *column = colWidget(Space::xxs, items);
    column->setMaximumWidth(kAmountColumn);
    return column;
}

// Shrinks to fit rather than being cut, since an amount with digits missing would read as another
// amount.
AppText *rightAmount(const QString &text) {
    auto *amount = new AppText(text, TextRole::moneySmall);
    amount->setFit(TextFit::shrink);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return amount;
}

// One card of rows separated by hairlines.
QWidget *rowsCard(const std::vector<QWidget *> &rows, const QString &key) {
    // A hairline goes before each row except the first, so three rows give five items: row, line,
    // row, line, row. An empty list would still give a card, which is why the callers test their
    // lists first.
    std::vector<LayoutItem> items;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) items.emplace_back(new Hairline);
        items.emplace_back(rows[i]);
    }
    auto *card = new AppCard(colWidget(Space::m, items), Space::all(Space::l));
    card->setObjectName(key);
    return card;
}

// The picture has three cases that keep the same 48 box: a photo, the bag icon when the address is
// null or empty, and the same icon through errorView when the photo fails. The names of the rows
// therefore stay in line whichever case applies.
QWidget *productRow(const TopProduct &product, double fraction, const AppLocalizations &l10n, const QString &currency) {
    QWidget *picture = nullptr;
    if (product.photoUrl && !product.photoUrl->isEmpty()) {
        auto *photo = new PosPhoto({.url = *product.photoUrl,
                                    .errorView = [](QWidget *parent) -> QWidget * {
                                        return new IconBox(u"shopping_bag"_s, kRowPicture, {}, parent);
                                    },
                                    .radius = 12});
        photo->setFixedSize(kRowPicture, kRowPicture);
        picture = photo;
    } else {
        picture = new IconBox(u"shopping_bag"_s, kRowPicture);
    }
    auto *name = new AppText(product.name, TextRole::bodyStrong);
    // The quantity and the translated text are joined with nothing between them, so any space has
    // to be part of the text itself.
    auto *units = new AppText(QString::number(product.quantity) + l10n.tr(texts::units), TextRole::small);
    units->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *row = rowWidget(Space::m, {picture, grow(colWidget(Space::s, {name, new ShareBar(fraction)})),
                                     amountColumn({rightAmount(compactMoney(product.totalMinor, currency)), units})});
    row->setObjectName(u"top-product"_s);
    return row;
}

// Here the share bar lies under the whole line, amount included, unlike productRow, where it sits
// under the name in the growing middle column.
QWidget *methodRow(const MethodTotal &method, double fraction, const AppLocalizations &l10n, const QString &currency) {
    auto *line = rowWidget(Space::m, {new IconBox(payMethodIcon(method.method), kRowIconBox),
                                      grow(new AppText(payMethodLabel(method.method, l10n), TextRole::bodyStrong)),
                                      amountColumn({rightAmount(compactMoney(method.totalMinor, currency))})});
    auto *row = colWidget(Space::s, {line, new ShareBar(fraction)});
    row->setObjectName(u"method-row"_s);
    return row;
}

// Takes no fraction and draws no share bar; the order count goes into the translation as its
// argument, so its place in the sentence is up to the language.
QWidget *cashierRow(const CashierTotal &cashier, const AppLocalizations &l10n, const QString &currency) {
    auto *sales = new AppText(l10n.tr(texts::sales, cashier.orders), TextRole::small);
    sales->setObjectName(u"cashier-sales"_s);
    auto *row =
        rowWidget(Space::m, {new IconBox(u"person"_s, kRowIconBox),
                             grow(colWidget(Space::xxs, {new AppText(cashier.name, TextRole::bodyStrong), sales})),
                             amountColumn({rightAmount(compactMoney(cashier.totalMinor, currency))})});
    row->setObjectName(u"cashier-row"_s);
    return row;
}

// The professional's share is written with formatMoney, while the summary cards above the tiles
// use compactMoney, so the tile is where the fuller figure is read.
QWidget *staffTile(ScreenContext context, const StaffReportRow &row, const QString &currency) {
    const AppLocalizations &l10n = context.texts();
    auto *name = new AppText(row.name, TextRole::itemTitle);
    auto *meta = new AppText(staffMetaLine(l10n, row), TextRole::caption);
    meta->setMaxLines(2);
    meta->setObjectName(u"staff-meta"_s);
    StatusPill *pill = makePendingPill(l10n, row.pendingMinor, currency);
    pill->setObjectName(u"staff-pending"_s);
    auto *share = new AppText(formatMoney(row.payoutMinor, currency), PosType::money(TypeSize::item, 800));
    share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *caption = new AppText(l10n.tr(texts::theirShare), TextRole::small);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *body =
        rowWidget(Space::m, {new PersonAvatar(row.name, kAvatar, std::nullopt, row.photoUrl.value_or(QString())),
                             grow(colWidget(Space::xs, {name, meta, gap(Space::xs), aligned(pill, Qt::AlignLeft)})),
                             colWidget(Space::xxs, {caption, share}),
                             new AppIcon(u"chevron_right"_s, kChevron, &AppColors::muted)});
    // The tap runs long after this function returns, and `row` refers into a report that a later
    // render replaces. The handler therefore keeps its own copy of the id.
    const QString id = row.id;
    auto *card = new AppCard(body, Space::all(Space::l),
                             {.onTap = [context, id] { context.nav().push(Routes::staffReportFor(id)); }});
    card->setObjectName(u"staff-row-"_s + row.id);
    return card;
}

}  // namespace

// ---- The professionals report

StaffReportView::StaffReportView(ScreenContext context, QString currency, QWidget *parent)
    : QWidget(parent), context_(context), currency_(std::move(currency)) {
    // Fills both section_ and body_. The watcher's callback writes to the two of them, so this has
    // to come before the watcher starts.
    section_ = reportSection(body_, {96, 84, 84, 84}, u"staff-report"_s, u"content_cut"_s, texts::noStaff,
                             texts::noStaffMessage);
    // Retry does not render or fetch by itself: it invalidates the cell, and the watcher brings
    // the cell's new states to render_.
    connect(section_, &AsyncSectionView::retryRequested, this,
            [this] { context_.scope().invalidate(staffReportProvider); });
    setLayout(col(Space::none, {section_}));
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(staffReportProvider);
    screen_->start();
}

// Picks one face per run, in a fixed order: failure, loading, empty, data. Unlike the page's
// render_, it compares nothing with the previous run, so a run that reaches the data builds the
// whole column anew.
void StaffReportView::render_() {
    const AppLocalizations &l10n = context_.texts();
    const AsyncValue<StaffReport> value = context_.read(staffReportProvider);
    // The section says a failure in the language in force, and again after a switch.
    if (value.hasError()) return section_->showError(value.error());
    // A reload that still carries the earlier report counts as loading too, so figures of the
    // previous period are not shown as if they belonged to the new one.
    if (!value.hasValue() || value.isLoading()) return section_->showLoading();
    const StaffReport &report = *value.value();
    if (report.staff.empty()) return section_->showEmpty();
    // Without this the new column would be added below the one from the previous run.
    clearLayout(body_);
    section_->showData();
    const StaffReportTotals &t = report.totals;
    // The last card takes the warning colour when the pending total is above zero: 1 minor unit is
    // enough, while 0 or a negative total leaves the colour role null.
    std::vector<StatCardSpec> cards{
        {u"content_cut"_s, l10n.tr(texts::generated), compactMoney(t.grossMinor, currency_), {}, u"staff-gross"_s},
        {u"payments"_s, l10n.tr(texts::theirShareTotal), compactMoney(t.payoutMinor, currency_), {}, u"staff-share"_s},
        {u"volunteer_activism"_s, l10n.tr(texts::tips), compactMoney(t.tipsMinor, currency_), {}, u"staff-tips"_s},
        {u"hourglass_empty"_s, l10n.tr(texts::toPay), compactMoney(t.pendingMinor, currency_),
         t.pendingMinor > 0 ? ColorRole(&AppColors::warning) : ColorRole(nullptr), u"staff-to-pay"_s}};
    // The report hangs from a single widget, so body_ holds one item to clear on the next run.
    auto *column = new QWidget;
    column->setObjectName(u"staff-report"_s);
    auto *v = col(Space::none, {new StatGrid(std::move(cards))});
    column->setLayout(v);
    if (!report.overlappingPayouts.empty())
        addTo(v, {gap(Space::m), makeOverlapNotice(l10n, report.overlappingPayouts, currency_)});
    addTo(v, {gap(Space::l), new SectionLabel(l10n.tr(texts::eachProfessional))});
    auto *tiles = col(kStatGap, {});
    // The order on screen comes from sortedStaffRows, not from the order in which the report lists
    // the rows.
    for (const StaffReportRow &row : sortedStaffRows(report.staff)) addTo(tiles, {staffTile(context_, row, currency_)});
    addTo(v, {tiles});
    // Services without a professional are in none of the tiles, so the note gives their count and
    // gross; with a count of 0 it is left out.
    if (report.unassignedServicesCount > 0)
        addTo(v, {gap(Space::m), makeSunkenNote(u"help"_s,
                                                unassignedText(l10n, report.unassignedServicesCount,
                                                               report.unassignedServicesGrossMinor, currency_),
                                                u"staff-unassigned"_s)});
    addTo(body_, {column});
}

// ---- The page

ReportsPage::ReportsPage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"reports-page"_s);
    frame_ = new PageFrame({.maxWidth = kReportsColumn, .spacing = Space::l});
    auto *outer = col(Space::none, {frame_});
    setLayout(outer);
    title_ = new AppText(QString(), TextRole::pageTitle);
    title_->setObjectName(u"reports-title"_s);
    subtitle_ = new AppText(QString(), TextRole::secondary);
    subtitle_->setMaxLines(2);
    tabs_ = new PosSegmented<ReportsTab>;
    tabs_->setObjectName(u"reports-tab"_s);
    // The tap just stores the tab. The page watches that cell, so the body changes in the render
    // that follows.
    tabs_->onChanged = [this](const ReportsTab &tab) { context_.scope().set(reportsTabProvider, tab); };
    pills_ = new PosPillRow<ReportPreset>;
    pills_->setObjectName(u"range-pills"_s);
    pills_->onChanged = [this](const ReportPreset &preset) {
        // "Pick dates" leaves the stored range alone until two dates are chosen in the calendar;
        // the other presets go straight to the range's notifier.
        if (preset == ReportPreset::custom) return pickDates_();
        auto range = context_.read(reportRangeProvider.notifier());
        startAction(this, [range, preset] { return range->pick(preset); });
    };
    // The chosen dates under the pills, with their icon.
    rangeText_ = new AppText(QString(), TextRole::secondary);
    rangeText_->setObjectName(u"range-text"_s);
    auto *rangeLine =
        rowWidget(Space::xs, {new AppIcon(u"date_range"_s, kRangeIcon, &AppColors::muted), grow(rangeText_)});
    // The skeleton heights stand for two blocks of figures and the taller chart. The section also
    // sets body_, so it is made before the watcher below.
    section_ = reportSection(body_, {96, 96, 180}, u"reports"_s, u"insights"_s, texts::noSales, texts::noSalesMessage);
    connect(section_, &AsyncSectionView::retryRequested, this, [this] { context_.scope().invalidate(reportProvider); });
    addTo(frame_->column(), {colWidget(Space::xs, {title_, subtitle_}), tabs_, pills_, rangeLine, section_, stretch()});

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    // These are the five cells render_ reads; a cell newly read there needs its watch here as
    // well. The staff report is missing on purpose, as StaffReportView watches it.
    screen_->watch(reportRangeProvider);
    screen_->watch(reportProvider);
    screen_->watch(reportsTabProvider);
    screen_->watch(servicesOnProvider);
    screen_->watch(posContextProvider);
    screen_->start();
}

void ReportsPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The bottom margin adds the navigation capsule's inset to a small gap, so the end of the page
    // can scroll clear of the bar. The side margins switch exactly at the limit: a width of 900
    // takes x3, 899 takes xl.
    const int bottom = static_cast<int>(CapsuleBottomNav::scrollBottomInset(0)) + Space::s;
    const int side = width() >= kReportsWideFrom ? Space::x3 : Space::xl;
    frame_->column()->setContentsMargins(side, Space::xxl, side, bottom);
}

// Opens the calendar on the range in force, with today taken from the context's clock, the same
// clock the range line uses. The range changes only through pickCustom, after both dates come
// back.
void ReportsPage::pickDates_() {
    const ReportRange range = context_.read(reportRangeProvider);
    auto controller = context_.read(reportRangeProvider.notifier());
    const QDate today = context_.clock().now().date();
    QCoro::Task<std::optional<std::pair<QDate, QDate>>> asking =
        showRangeCalendar(this, context_, {.from = range.from, .to = range.to, .today = today});
    afterSheet(this, std::move(asking), [this, controller](const std::optional<std::pair<QDate, QDate>> &picked) {
        if (!picked) return;  // dismissed: nothing changes
        // Copies the dates out of `picked`, a reference that belongs to the sheet's callback, so
        // the action started below holds its own values.
        const auto [first, last] = *picked;
        startAction(this, [controller, first, last] { return controller->pickCustom(first, last); });
    });
}

// Runs on changes of the watched cells. The title, tabs, pills and range line are set again on
// each run; the body, with its chart and rows, is rebuilt only when the Shown value says that
// something in it differs.
void ReportsPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const bool servicesOn = context_.read(servicesOnProvider);
    // The stored tab can still be `staff` after services are switched off. It is then treated as
    // sales without being overwritten, so switching services on again brings the staff tab back.
    const bool staff = servicesOn && context_.read(reportsTabProvider) == ReportsTab::staff;
    const ReportRange range = context_.read(reportRangeProvider);
    const PosContextValue pos = context_.read(posContextProvider);
    // There are two levels of "none" here: the context may have no value yet, or have a value that
    // holds no session. Both end as an empty `session`.
    const std::optional<PosContext> session = pos.value() ? *pos.value() : std::nullopt;

    title_->setText(l10n.tr(texts::title));
    subtitle_->setText(l10n.tr(staff ? texts::staffSubtitle : texts::salesSubtitle));
    tabs_->setVisible(servicesOn);
    tabs_->setSegments({{ReportsTab::sales, l10n.tr(texts::tabSales)}, {ReportsTab::staff, l10n.tr(texts::tabStaff)}});
    tabs_->setValue(staff ? ReportsTab::staff : ReportsTab::sales);
    pills_->setPills({{ReportPreset::today, l10n.tr(texts::today)},
                      {ReportPreset::yesterday, l10n.tr(texts::yesterday)},
                      {ReportPreset::thisWeek, l10n.tr(texts::thisWeek)},
                      {ReportPreset::thisMonth, l10n.tr(texts::thisMonth)},
                      {ReportPreset::lastMonth, l10n.tr(texts::lastMonth)},
                      {ReportPreset::custom, l10n.tr(texts::pickDates), u"calendar_month"_s}});
    // The selected pill comes from the stored range, so after a dismissed calendar it is set from
    // the period still in force at the next render.
    pills_->setValue(range.preset);
    rangeText_->setText(reportRangeText(l10n, range.from, range.to, range.preset == ReportPreset::yesterday,
                                        context_.clock().now().date()));

    const AsyncValue<TodayReport> report = context_.read(reportProvider);
    // Holds what the built widgets depend on. Currency and language are included because their
    // texts are fixed at build time, and the range because the chart is built with it even if two
    // periods give equal figures.
    Shown now{.staff = staff,
              .range = range,
              .currency = currencyOf(session),
              .credit = session && session->bootstrap.settings.creditEnabled,
              .language = l10n.localeName()};
    if (!staff) {
        // Keeps the error face during a retry. After a failure for one period, a reload of that
        // same period with no value stays in phase 1; choosing another period makes the ranges
        // differ, so phase 0 shows the skeleton instead.
        const bool keepError = shown_ && !shown_->staff && shown_->phase == 1 && shown_->range == range &&
                               report.isLoading() && !report.hasValue();
        if (report.hasError() || keepError) {
            now.phase = 1;
        } else if (report.hasValue() && !report.isLoading()) {
            // The report is copied into the value, so a refresh that brings equal figures compares
            // equal below and leaves the chart and rows standing. Zero orders means phase 2, the
            // empty face, whatever else the report holds.
            now.report = report.value();
            now.phase = report.value()->orders == 0 ? 2 : 3;
        }
    }
    // On the first run shown_ is empty and so differs from `now`, which lets the first body
    // through.
    if (shown_ == now) return;
    // A new range or credit setting alone does not replace the staff view. Currency and language
    // do: the view receives its currency once, in the constructor.
    const bool sameStaffView =
        shown_ && shown_->staff && staff && shown_->currency == now.currency && shown_->language == now.language;
    // Stored before any building, since buildSales_ reads the report, range, currency and credit
    // from shown_.
    shown_ = now;
    if (sameStaffView) return;  // the view follows its own report
    if (staff) {
        clearLayout(body_);
        addTo(body_, {new StaffReportView(context_, now.currency)});
        // The page's own section goes to its data face at once, whatever the state of the staff
        // report, because the view inside shows its own loading, error and empty faces.
        return section_->showData();
    }
    if (now.phase == 1) {
        // A reload after a failure keeps the failure said until it answers.
        if (const std::exception_ptr failure = report.error()) section_->showError(failure);
        return;
    }
    // Loading, error and empty leave body_ untouched; it is cleared on the way to new sales data
    // or a new staff view.
    if (now.phase == 0) return section_->showLoading();
    if (now.phase == 2) return section_->showEmpty();
    clearLayout(body_);
    buildSales_();
    section_->showData();
}

// Requires shown_ to hold both a report and a range, which are read here unchecked; render_ calls
// it in phase 3 alone, where both are set. It adds to body_ without clearing it, so the caller
// does that first.
void ReportsPage::buildSales_() {
    const AppLocalizations &l10n = context_.texts();
    const TodayReport &report = *shown_->report;
    const QString &currency = shown_->currency;
    std::vector<StatCardSpec> cards;
    // The credit cards depend on the report as well as on the setting, a choice left to
    // showCreditCards.
    for (const FigureCard &card : figureCards(report, showCreditCards(report, shown_->credit), currency))
        cards.push_back({card.icon, l10n.tr(card.label), card.value, nullptr, card.key});
    auto *column = new QWidget;
    column->setObjectName(u"reports-sales"_s);
    auto *v =
        col(Space::l, {new StatGrid(std::move(cards)), new SalesChart(context_, report, *shown_->range, currency)});
    column->setLayout(v);
    // Each of the three lists below is skipped when empty, so no heading stands over an empty
    // card.
    if (!report.topProducts.empty()) {
        std::vector<QWidget *> rows;
        // Read by the same index as the products, so productFractions has to give one fraction per
        // product, in the same order. methodFractions has the same duty towards the methods below.
        const std::vector<double> fractions = productFractions(report.topProducts);
        for (std::size_t i = 0; i < report.topProducts.size(); ++i)
            rows.push_back(productRow(report.topProducts[i], fractions[i], l10n, currency));
        addTo(v, {colWidget(Space::none,
                            {new SectionLabel(l10n.tr(texts::topProducts)), rowsCard(rows, u"top-products"_s)})});
    }
    if (!report.methods.empty()) {
        std::vector<QWidget *> rows;
        const std::vector<double> fractions = methodFractions(report.methods);
        for (std::size_t i = 0; i < report.methods.size(); ++i)
            rows.push_back(methodRow(report.methods[i], fractions[i], l10n, currency));
        addTo(v, {colWidget(Space::none, {new SectionLabel(l10n.tr(texts::byMethod)), rowsCard(rows, u"methods"_s)})});
    }
    if (!report.cashiers.empty()) {
        std::vector<QWidget *> rows;
        for (const CashierTotal &cashier : report.cashiers) rows.push_back(cashierRow(cashier, l10n, currency));
        addTo(v, {colWidget(Space::none, {new SectionLabel(l10n.tr(texts::cashiers)), rowsCard(rows, u"cashiers"_s)})});
    }
    // The finished column goes in as one widget, and render_ turns the section to its data face
    // afterwards.
    addTo(body_, {column});
}

}  // namespace ovra
