/*
 * Builds the page of one professional's pay and keeps it in step with the providers it watches. A
 * watched change, or a width that crosses the wide threshold, leads to render_(), which gathers
 * what the body depends on into a Shown value and rebuilds the body only when that value differs
 * from the last one. build_() then composes the receipt and the sections, reading currency, width
 * and rights from shown_, so shown_ has to be set before it runs. The actions (more lines, pay,
 * void, share) start from the detail on screen and work through the flow provider's notifier,
 * whose state render_() reads for the extended detail and the busy flags.
 */
#include "features/reports/staff_detail_page.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/money/money.h"
#include "core/money/pos_totals.h"
#include "core/router/router_nav.h"
#include "core/state/reports/report_cells.h"
#include "core/state/services_state.h"
#include "core/state/settings/staff_pay.h"
#include "core/theme/type_scale.h"
#include "core/ticket/tips.h"
#include "core/ui_rules/calendar_rules.h"
#include "core/ui_rules/pay_plan_rules.h"
#include "features/reports/payout_page.h"
#include "features/reports/reports_flow.h"
#include "features/reports/reports_rules.h"
#include "features/reports/reports_texts.h"
#include "features/reports/reports_widgets.h"
#include "features/reports/staff_audit_page.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "l10n/app_localizations.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/async_section.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/pos_menu.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = reports_texts;

namespace {

// From this page width on, the receipt moves beside the sections and the pay button moves from the
// pinned bar to under the receipt: 899 is still narrow, 900 is wide.
constexpr int kWideFrom = 900;
// Given to centredColumn for the scrolled content only; the top bar and the pinned pay bar are
// laid out outside it.
constexpr int kDetailColumn = 1180;
constexpr int kHeaderAvatar = 64;
constexpr int kDetailIconBox = 36;
constexpr int kCountBox = 40;
constexpr int kPanelRadius = 14;
constexpr int kDetailFailedHeight = 360;  // the area that holds the failure
constexpr int kPanelAmount = 40;
constexpr double kVoidedOpacity = 0.55;

// A label and an amount on one line of the receipt.
QWidget *receiptLine(const QString &label, const QString &amount, bool strong, ColorRole colour, const QString &key) {
    // An ordinary line sets the amount at 600 against the label's 500, so the figures stand out; a
    // strong line uses 800 for both.
    const int weight = strong ? 800 : 500;
    auto *left = new AppText(label, PosType::text(TypeSize::label, weight), colour);
    auto *right = new AppText(amount, PosType::money(TypeSize::label, strong ? 800 : 600), colour);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The amount's name is derived from the row's: "summary-total" holds "summary-total-amount".
    right->setObjectName(key + u"-amount"_s);
    QWidget *row = rowWidget(Space::m, {grow(left), right});
    row->setObjectName(key);
    return row;
}

// The pending (amber) or debt (red) panel under the receipt's rules.
class PendingPanel final : public QWidget {
public:
    // debt is fixed here and chooses the object name, the text colours and the fill together. A
    // balance that changes sign gets a new panel, since the whole body is rebuilt with the detail.
    PendingPanel(const QString &label, const QString &amount, bool debt) : debt_(debt) {
        setObjectName(debt ? u"staff-debt"_s : u"staff-pending-panel"_s);
        auto *caption = new AppText(label.toUpper(), PosType::caps(), debt ? &AppColors::danger : &AppColors::money);
        auto *value =
            new AppText(amount, PosType::money(kPanelAmount, 800), debt ? &AppColors::danger : &AppColors::money);
        // The amount is set at 40, so a long sum may be wider than the receipt's column; it is to
        // shrink there rather than be cut.
        value->setFit(TextFit::shrink);
        value->setObjectName(u"staff-panel-amount"_s);
        setLayout(col(Space::xs, {caption, value}, {.margins = Space::all(Space::l)}));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // The corners outside the rounded rectangle stay unpainted, so the receipt shows through
        // them.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(debt_ ? AppColors::dangerSoft() : AppColors::warningSoft());
        p.drawRoundedRect(QRectF(rect()), kPanelRadius, kPanelRadius);
    }

private:
    bool debt_;
};

// The title is used as given: callers pass it in capitals already.
QWidget *sectionOf(const QString &title, QWidget *content) {
    return colWidget(Space::none, {new SectionLabel(title), content});
}

// Puts a hairline between rows and none before the first, so three rows become five items. Callers
// check that there is at least one row and otherwise use emptyCard() or leave the section out.
QWidget *cardOfRows(const std::vector<QWidget *> &rows, const QString &key) {
    std::vector<LayoutItem> items;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) items.emplace_back(new Hairline);
        items.emplace_back(rows[i]);
    }
    auto *card = new AppCard(colWidget(Space::m, items), Space::all(Space::l));
    card->setObjectName(key);
    return card;
}

// Takes the place of cardOfRows() in the sections that stay on the page without rows: the sale
// lines and the payouts. Totals by service and tips have no such card and disappear when empty.
QWidget *emptyCard(const QString &text, const QString &key) {
    auto *line = new AppText(text, TextRole::secondary);
    line->setMaxLines(2);
    auto *card = new AppCard(line, Space::all(Space::l));
    card->setObjectName(key);
    return card;
}

AppText *rightText(const QString &text, TextRole role) {
    auto *t = new AppText(text, role);
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return t;
}

}  // namespace

// True only when the professional is linked to the employee who is signed in. It is false without
// a session, for an owner even on their own page, and for a professional who is unknown or has no
// linked employee. render_() combines it with canManageStaff(): a manager whose employee id is the
// professional's still sees the history but gets no pay or void controls.
bool staffPayIsOwn(const std::optional<PosContext> &context, const StaffDefaults &defaults, const QString &staffId) {
    if (!context || context->isOwner) return false;
    const std::optional<Professional> pro = defaults.byId(staffId);
    // The link may be absent or blank. Without the empty check, a blank link would equal a blank
    // id in the session and count as one's own pay.
    return pro && pro->employeeId && !pro->employeeId->isEmpty() && *pro->employeeId == context->employeeId;
}

// Creates the frame that lasts as long as the page: top bar, scrolled section and pinned pay bar.
// The body is left empty and the pay button without text, because both depend on data that
// render_() reads later. The parameter staffId has been moved from, so the code here uses
// staffId_.
StaffDetailPage::StaffDetailPage(ScreenContext context, QString staffId, QWidget *parent)
    : QWidget(parent), context_(context), staffId_(std::move(staffId)) {
    setObjectName(u"staff-detail"_s);
    const AppLocalizations &l10n = context_.texts();
    auto *back = new CloseCircleButton([this] { context_.back(u"/reports"_s); }, 48, l10n.tr(common_texts::close));
    back->setObjectName(u"staff-back"_s);
    history_ = new AppButton(u"history"_s, QString(), kSecondaryButton.withSquare(ButtonHeight::regular));
    history_->setObjectName(u"staff-history"_s);
    history_->setToolTip(l10n.tr(texts::changeHistory));
    // The task completes only when the history is closed; detaching it lets the click handler
    // return meanwhile. Passing staffId_ limits the history to this professional instead of the
    // whole business.
    connect(history_, &QAbstractButton::clicked, this, [this] {
        QCoro::Task<> opening = showStaffAudit(this, context_, staffId_);
        detach(std::move(opening), u"Change history"_s);
    });
    share_ = new AppButton(u"share"_s, l10n.tr(texts::sharePdf),
                           kSecondaryButton.withHeight(ButtonHeight::regular).withExpand(false));
    share_->setObjectName(u"staff-share-pdf"_s);
    connect(share_, &QAbstractButton::clicked, this, [this] { sharePdf_(); });
    auto *top = rowWidget(Space::s, {back, stretch(), history_, share_});

    // The detail's faces: the placeholder while it loads, the failure with "Try again", the detail.
    auto *detailView = new QWidget;
    // Only the contents of this layout are replaced: render_() clears it and build_() fills it
    // again, while detailView and the layout itself stay in the section.
    body_ = col(Space::none, {});
    detailView->setLayout(body_);
    auto *skeleton =
        colWidget(Space::m, {new Skeleton(std::nullopt, 80, kPanelRadius), new Skeleton(std::nullopt, 96, kPanelRadius),
                             new Skeleton(std::nullopt, 220, kPanelRadius)});
    skeleton->setObjectName(u"staff-detail-skeleton"_s);
    section_ = new AsyncSectionView(detailView, {.skeleton = skeleton});
    section_->errorView()->setObjectName(u"staff-detail-error"_s);
    section_->errorView()->setMinimumHeight(kDetailFailedHeight);
    // Trying again only invalidates the detail's provider. Because that provider is watched, its
    // new state reaches the page through render_() like any other change.
    connect(section_, &AsyncSectionView::retryRequested, this,
            [this] { context_.scope().invalidate(staffDetailProvider(staffId_)); });
    auto *content = new QWidget;
    content->setLayout(col(Space::none, {section_, stretch()}, {.margins = Space::hv(Space::xl, Space::s)}));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centredColumn(content, kDetailColumn));
    scroll->viewport()->setAutoFillBackground(false);

    // The narrow layout's pay button sits outside the scroll area, so it stays in view while the
    // lines scroll. The wide layout gets a button of its own in build_() with the same object
    // name; pinned_ is hidden then.
    pinnedPay_ = new AppButton(u"price_check"_s, QString(), kFilledButton.withHeight(ButtonHeight::primary));
    pinnedPay_->setObjectName(u"staff-pay"_s);
    connect(pinnedPay_, &QAbstractButton::clicked, this, [this] { pay_(); });
    pinned_ = colWidget(Space::m, {new Hairline, pinnedPay_}, {.margins = Space::hv(Space::xl, Space::m)});
    setLayout(col(Space::none,
                  {colWidget(Space::none, {top}, {.margins = Space::hv(Space::l, Space::m)}), grow(scroll), pinned_}));

    // Created after all the widgets, because render_() touches the buttons, the section and the
    // pinned bar. resizeEvent() uses screen_ too, so it has to be set before the page is first
    // shown.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    // These five providers are the ones render_() reads. A provider that is read there but not
    // watched here would leave old data on screen until something else changed, so keep both lists
    // in step.
    screen_->watch(staffDetailProvider(staffId_));
    screen_->watch(staffDetailFlowProvider(staffId_));
    screen_->watch(reportRangeProvider);
    screen_->watch(posContextProvider);
    screen_->watch(staffDefaultsProvider);
    screen_->start();
}

void StaffDetailPage::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), AppColors::paper());
}

// Only crossing the threshold matters: going from 850 to 899 does nothing, while 899 to 900 flips
// wide_ and asks the watcher for a render. wide_ starts false, so a page that opens at 900 or more
// flips once on its first resize. The body is not rebuilt inside the resize event itself.
void StaffDetailPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideFrom;
    if (wide != wide_) {
        wide_ = wide;
        screen_->schedule();
    }
}

// The flow's extended detail, when there is one, wins over the provider's own value. The page's
// actions read the detail through here as render_() does, so they act on what the user sees. Empty
// when neither source has a value.
std::optional<StaffReportDetail> StaffDetailPage::shownDetail_() const {
    const StaffDetailState flow = context_.read(staffDetailFlowProvider(staffId_));
    if (flow.extended) return flow.extended;
    return context_.read(staffDetailProvider(staffId_)).value();
}

// Works in two steps. The top bar and the pinned bar are updated on each call; the body is torn
// down and rebuilt only when the Shown value has changed.
void StaffDetailPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const AsyncValue<StaffReportDetail> cell = context_.read(staffDetailProvider(staffId_));
    const StaffDetailState flow = context_.read(staffDetailFlowProvider(staffId_));
    const PosContextValue pos = context_.read(posContextProvider);
    const std::optional<PosContext> session = reportsSession(pos);
    const bool mayManage = canManageStaff(session);
    const bool own = staffPayIsOwn(session, context_.read(staffDefaultsProvider), staffId_);
    const ReportRange range = context_.read(reportRangeProvider);
    const std::optional<StaffReportDetail> detail = shownDetail_();

    // The history needs only the right to manage staff. Paying and voiding also need the pay not
    // to be one's own, which is what canManage adds below.
    history_->setVisible(mayManage);
    history_->setToolTip(l10n.tr(texts::changeHistory));
    share_->setVisible(detail.has_value());
    share_->setText(l10n.tr(texts::sharePdf));
    share_->setBusy(flow.sharing);

    // A detail at hand wins over an error, so a failed reload keeps the detail on screen if the
    // provider still holds its value; the failure takes the page only when there is nothing to
    // show. The language is part of the value because the body's texts are fixed when it is built,
    // so a change of language has to rebuild it.
    Shown now{.phase = detail            ? 2
                       : cell.hasError() ? 1
                                         : 0,
              .detail = detail,
              .wide = wide_,
              .canManage = mayManage && !own,
              .loadingMore = flow.loadingMore,
              .currency = reportsCurrency(pos),
              .rangeText = reportRangeText(l10n, range.from, range.to, range.preset == ReportPreset::yesterday,
                                           context_.clock().now().date()),
              .language = l10n.localeName()};
    // Strictly above zero: with a pending amount of 0 there is nothing to pay, and a negative one
    // is money the professional owes. The wide layout's button in build_() tests the same things,
    // so the two must change together.
    const bool payShown = now.canManage && detail && detail->summary.pendingMinor > 0;
    pinned_->setVisible(payShown && !wide_);
    if (payShown)
        pinnedPay_->setText(
            l10n.tr(texts::markAsPaidAmount).arg(formatMoney(detail->summary.pendingMinor, now.currency)));
    // Whatever the body draws has to be part of Shown, or its change stops here and never reaches
    // the screen. The sharing flag is left out on purpose of this comparison: it only affects the
    // share button, which was already updated above.
    if (shown_ == now) return;
    // Set before build_(), because build_(), receipt_() and sections_() all dereference shown_.
    shown_ = now;
    if (now.phase == 0) return section_->showLoading();
    if (now.phase == 1) return section_->showError(cell.error());  // its sentence follows the language
    // build_() only appends, so the old widgets go first; the section switches to its data face
    // once the new ones are in place.
    clearLayout(body_);
    build_(*detail);
    section_->showData();
}

// Header and overlap notice come first in both layouts. Wide puts the sections on the left and the
// receipt on the right, sharing the width 6 to 4; narrow stacks the receipt above the sections.
void StaffDetailPage::build_(const StaffReportDetail &detail) {
    const AppLocalizations &l10n = context_.texts();
    const Shown &s = *shown_;
    auto *pill = makePendingPill(l10n, detail.summary.pendingMinor, s.currency);
    pill->setObjectName(u"staff-detail-pending"_s);
    auto *header = new PremiumHeader(detail.summary.name,
                                     {.subtitle = s.rangeText,
                                      .avatar = new PersonAvatar(detail.summary.name, kHeaderAvatar, std::nullopt,
                                                                 detail.summary.photoUrl.value_or(QString())),
                                      .actions = {pill}});
    header->setObjectName(u"staff-detail-header"_s);
    addTo(body_, {header, gap(Space::l)});
    if (!detail.overlappingPayouts.empty())
        addTo(body_, {makeOverlapNotice(l10n, detail.overlappingPayouts, s.currency), gap(Space::l)});
    QWidget *receipt = receipt_(detail);
    QWidget *sections = sections_(detail);
    if (s.wide) {
        std::vector<LayoutItem> right{receipt};
        if (s.canManage && detail.summary.pendingMinor > 0) {
            auto *pay = new AppButton(
                u"price_check"_s,
                l10n.tr(texts::markAsPaidAmount).arg(formatMoney(detail.summary.pendingMinor, s.currency)),
                kFilledButton.withHeight(ButtonHeight::primary));
            pay->setObjectName(u"staff-pay"_s);
            connect(pay, &QAbstractButton::clicked, this, [this] { pay_(); });
            right.emplace_back(pay);
        }
        // Takes up the height left under the receipt and the button, so they stay at the top
        // beside a longer column of sections.
        right.emplace_back(stretch());
        addTo(body_, {row(Space::xxl, {grow(sections, 6), grow(colWidget(Space::m, right), 4)})});
    } else {
        addTo(body_, {receipt, gap(Space::xl), sections});
    }
}

// summaryRows() decides which rows there are and in what order; the loop here only chooses weight,
// colour and name by kind. The PDF prints the same rows, so a change to the figures belongs in
// summaryRows().
QWidget *StaffDetailPage::receipt_(const StaffReportDetail &detail) {
    const AppLocalizations &l10n = context_.texts();
    const QString &currency = shown_->currency;
    const StaffReportRow &s = detail.summary;
    std::vector<LayoutItem> items{new AppText(l10n.tr(texts::summary).toUpper(), PosType::caps(), &AppColors::muted)};
    auto *plan = new AppText(planLabel(l10n, detail.plan), TextRole::secondary);
    plan->setMaxLines(2);
    plan->setObjectName(u"staff-plan"_s);
    items.emplace_back(plan);
    items.emplace_back(new DashedDivider);
    for (const SummaryRow &row : summaryRows(l10n, detail)) {
        const bool strong = row.kind == SummaryRowKind::commission || row.kind == SummaryRowKind::total;
        ColorRole colour = &AppColors::ink;
        if (row.kind == SummaryRowKind::returns || row.kind == SummaryRowKind::paid) colour = &AppColors::muted;
        if (row.kind == SummaryRowKind::rent) colour = &AppColors::danger;
        // Added before the row itself, so the dashed rule lies above the total and not below it.
        if (row.kind == SummaryRowKind::total) items.emplace_back(new DashedDivider);
        // Indexed by the numeric value of SummaryRowKind, so the names must stand in the enum's
        // order and its values stay within 0 to 8. A new kind needs its name here at the same
        // position.
        static const char *const keys[] = {"services", "products", "commission", "returns", "tips",
                                           "rent",     "salary",   "total",      "paid"};
        items.emplace_back(receiptLine(row.label, formatMoney(row.amountMinor, currency), strong, colour,
                                       u"summary-"_s + QString::fromLatin1(keys[static_cast<int>(row.kind)])));
    }
    // Zero is not a debt: it shows as pending in amber. Below zero the label and the red colour
    // say who owes whom, which is why the amount is written without its sign.
    const bool debt = s.pendingMinor < 0;
    items.emplace_back(new PendingPanel(l10n.tr(debt ? texts::owesTheBusiness : texts::pendingToPay),
                                        moneyWithoutSign(s.pendingMinor, currency), debt));
    if (showsProrationNote(detail.plan)) {
        auto *note = new AppText(l10n.tr(texts::prorationNote), TextRole::caption);
        note->setMaxLines(3);
        note->setObjectName(u"staff-proration"_s);
        items.emplace_back(note);
    }
    auto *paper = new ReceiptPaper(colWidget(Space::s, items));
    paper->setObjectName(u"staff-summary"_s);
    return paper;
}

// The statistics, the sale lines and the payouts are on the page in every case, the latter two
// with a note when empty. Totals by service and tips appear only when they have rows.
QWidget *StaffDetailPage::sections_(const StaffReportDetail &detail) {
    const AppLocalizations &l10n = context_.texts();
    const QString &currency = shown_->currency;
    const StaffReportRow &s = detail.summary;
    std::vector<LayoutItem> parts;
    // Services and products are added with saturatingAdd, so an extreme sum stops at the limit
    // instead of overflowing; 120000 and 30000 minor units simply give 150000. The cards use
    // compactMoney, while the rows below write amounts with formatMoney.
    parts.emplace_back(new StatGrid({{u"content_cut"_s, l10n.tr(texts::statServices), QString::number(s.servicesCount),
                                      nullptr, u"stat-services"_s},
                                     {u"trending_up"_s, l10n.tr(texts::generated),
                                      compactMoney(saturatingAdd(s.servicesGrossMinor, s.productsGrossMinor), currency),
                                      nullptr, u"stat-generated"_s},
                                     {u"payments"_s, l10n.tr(texts::statCommission),
                                      compactMoney(s.shareMinor, currency), nullptr, u"stat-share"_s},
                                     {u"volunteer_activism"_s, l10n.tr(texts::tips),
                                      compactMoney(s.tipsMinor, currency), nullptr, u"stat-tips"_s}}));

    if (!detail.byService.empty()) {
        std::vector<QWidget *> rows;
        for (const StaffServiceTotal &t : detail.byService) {
            auto *count = new AppText(QString::number(t.count), TextRole::bodyStrong);
            count->setAlignment(Qt::AlignCenter);
            auto *box = new AppCard(count, Space::all(Space::none), {.radius = 10, .color = &AppColors::sunken});
            // A fixed square keeps the names beside it aligned whether the count has one digit or
            // three.
            box->setFixedSize(kCountBox, kCountBox);
            rows.push_back(rowWidget(
                Space::m,
                {box,
                 grow(colWidget(Space::xxs, {new AppText(t.name, TextRole::bodyStrong),
                                             new AppText(formatMoney(t.grossMinor, currency), TextRole::small)})),
                 rightText(formatMoney(t.shareMinor, currency), TextRole::moneySmall)}));
        }
        parts.emplace_back(sectionOf(l10n.tr(texts::byService).toUpper(), cardOfRows(rows, u"staff-by-service"_s)));
    }

    // What they did
    if (detail.lines.empty()) {
        parts.emplace_back(
            sectionOf(l10n.tr(texts::whatTheyDid).toUpper(), emptyCard(l10n.tr(texts::noLines), u"staff-no-lines"_s)));
    } else {
        std::vector<QWidget *> rows;
        for (const StaffLine &line : detail.lines) {
            QStringList sub{dayAndTime(l10n, line.soldAt), l10n.tr(texts::saleNumber).arg(line.orderNumber)};
            // A missing and an empty name are both left out; joined in, an empty one would leave a
            // separator with nothing after it.
            if (line.customerName && !line.customerName->isEmpty()) sub << *line.customerName;
            std::vector<LayoutItem> middle{new AppText(staffLineTitle(line), TextRole::bodyStrong),
                                           new AppText(sub.join(u" · "_s), TextRole::small)};
            std::vector<LayoutItem> pills;
            // "auto" gets no pill and "corrected" has its own label. Any other value reads as
            // changed by hand, including one added later.
            if (line.attribution != u"auto"_s)
                pills.emplace_back(new StatusPill(
                    l10n.tr(line.attribution == u"corrected"_s ? texts::corrected : texts::changedByHand),
                    StatusTone::info, u"swap_horiz"_s));
            if (line.refundedMinor > 0)
                pills.emplace_back(
                    new StatusPill(l10n.tr(texts::refunded).arg(formatMoney(line.refundedMinor, currency)),
                                   StatusTone::warning, u"undo"_s));
            // The row is added only when it has a pill, so ordinary lines get no extra gap. The
            // stretch goes last and keeps the pills to the left at their own width.
            if (!pills.empty()) {
                pills.emplace_back(stretch());
                middle.emplace_back(rowWidget(Space::xs, pills));
            }
            // The icon is aligned to the top, so it stays level with the title when pills make the
            // row taller. The trailing underscore only keeps this local apart from the function
            // rowWidget().
            auto *rowWidget_ = rowWidget(
                Space::m,
                {aligned(new IconBox(line.kind == StaffLineKind::service ? u"content_cut"_s : u"shopping_bag"_s,
                                     kDetailIconBox),
                         Qt::AlignTop),
                 grow(colWidget(Space::xxs, middle)),
                 colWidget(
                     Space::xxs,
                     {rightText(formatMoney(line.shareMinor, currency), TextRole::moneySmall),
                      rightText(
                          l10n.tr(texts::shareOf).arg(formatBp(line.shareBp), formatMoney(line.grossMinor, currency)),
                          TextRole::small)})});
            rowWidget_->setObjectName(u"staff-line"_s);
            rows.push_back(rowWidget_);
        }
        // A cursor means the server has more lines, and the button becomes the last row of the
        // card. loadingMore is part of Shown, so the body is rebuilt when loading starts and again
        // when it ends, which disables the button and then enables it.
        if (detail.nextCursor) {
            auto *more = new AppButton(l10n.tr(texts::seeMore), kTextButton);
            more->setObjectName(u"staff-see-more"_s);
            more->setEnabled(!shown_->loadingMore);
            connect(more, &QAbstractButton::clicked, this, [this] { loadMore_(); });
            rows.push_back(more);
        }
        parts.emplace_back(sectionOf(l10n.tr(texts::whatTheyDid).toUpper(), cardOfRows(rows, u"staff-lines"_s)));
    }

    if (!detail.tips.empty()) {
        std::vector<QWidget *> rows;
        for (const StaffTip &tip : detail.tips)
            rows.push_back(
                rowWidget(Space::m, {new IconBox(u"volunteer_activism"_s, kDetailIconBox),
                                     grow(new AppText(dayAndTime(l10n, tip.soldAt) + u" · "_s +
                                                          l10n.tr(texts::saleNumber).arg(tip.orderNumber),
                                                      TextRole::label)),
                                     rightText(formatMoney(tip.amountMinor, currency), TextRole::moneySmall)}));
        parts.emplace_back(sectionOf(l10n.tr(texts::tips).toUpper(), cardOfRows(rows, u"staff-tips"_s)));
    }

    if (detail.payouts.empty()) {
        parts.emplace_back(
            sectionOf(l10n.tr(texts::payments).toUpper(), emptyCard(l10n.tr(texts::noPayouts), u"staff-no-payouts"_s)));
    } else {
        std::vector<QWidget *> rows;
        for (const StaffPayout &payout : detail.payouts) {
            // A voided payout stays in the list with its pill and faded texts, but gets no options
            // menu, so it can't be voided twice from here.
            const bool isVoided = payout.voidedAt.has_value();
            QStringList sub{dayMonthYearOf(l10n, payout.createdAt)};
            if (payout.note && !payout.note->isEmpty()) sub << *payout.note;
            if (payout.createdByName && !payout.createdByName->isEmpty())
                sub << l10n.tr(texts::recordedBy).arg(*payout.createdByName);
            auto *subtitle = new AppText(sub.join(u" · "_s), TextRole::small);
            subtitle->setMaxLines(2);
            std::vector<LayoutItem> middle{new AppText(payoutMethodLabel(l10n, payout.method), TextRole::bodyStrong),
                                           subtitle};
            if (isVoided)
                middle.emplace_back(
                    aligned(new StatusPill(l10n.tr(texts::voided), StatusTone::neutral), Qt::AlignLeft));
            std::vector<LayoutItem> items{new IconBox(u"price_check"_s, kDetailIconBox),
                                          grow(colWidget(Space::xxs, middle)),
                                          rightText(formatMoney(payout.amountMinor, currency), TextRole::moneySmall)};
            if (shown_->canManage && !isVoided) {
                auto *options = new AppButton(u"more_vert"_s, QString(), kTextButton.withSquare(ButtonHeight::small));
                options->setToolTip(l10n.tr(texts::paymentOptions));
                options->setObjectName(u"payout-options-"_s + payout.id);
                // Copied because the menu answers long after this loop has ended, when the detail
                // that payout refers to is gone.
                const StaffPayout chosen = payout;
                bindPosMenu<int>(
                    options,
                    {{.value = 0, .label = l10n.tr(texts::voidPayment), .icon = u"undo"_s, .destructive = true}},
                    [this, chosen](int) { void_(chosen); });
                items.emplace_back(options);
            }
            auto *payoutRow = rowWidget(Space::m, items);
            payoutRow->setObjectName(u"payout-"_s + payout.id);
            if (isVoided) {
                // Runs after the row is assembled, because findChildren() sees only widgets that
                // are already its descendants; it reaches them at any depth.
                for (AppText *text : payoutRow->findChildren<AppText *>()) text->setOpacity(kVoidedOpacity);
            }
            rows.push_back(payoutRow);
        }
        parts.emplace_back(sectionOf(l10n.tr(texts::payments).toUpper(), cardOfRows(rows, u"staff-payouts"_s)));
    }
    return colWidget(Space::xxl, parts);
}

// Hands the flow a copy of the detail on screen, cursor included, so the action does not depend on
// the page's state while it runs.
void StaffDetailPage::loadMore_() {
    const std::optional<StaffReportDetail> shown = shownDetail_();
    if (!shown) return;
    auto flow = context_.read(staffDetailFlowProvider(staffId_).notifier());
    startAction(this, [flow, detail = *shown] { return flow->loadMore(detail); });
    // Renders at once instead of waiting for the watcher, so a loading flag set by the flow
    // disables the button before a second click.
    screen_->renderNow();
}

// Both pay buttons end here. A click without a detail, or during a reload, is dropped and not kept
// for later. Otherwise the form gets the report range as it is now and the summary on screen.
void StaffDetailPage::pay_() {
    const std::optional<StaffReportDetail> shown = shownDetail_();
    // The form opens on the pending pay the server gave last: not while it is being read again (after a payout
    // whose answer was lost, say).
    if (!shown || context_.read(staffDetailProvider(staffId_)).isLoading()) return;
    auto flow = context_.read(staffDetailFlowProvider(staffId_).notifier());
    QCoro::Task<bool> paying = showPayoutPage(this, context_, context_.read(reportRangeProvider), shown->summary);
    // Recorded, or perhaps recorded: the detail is shown from the server's first page again.
    afterSheet(this, std::move(paying), [flow](bool) { flow->dropExtended(); });
}

// Asks for confirmation first, then voids through the flow, then reports the result in a toast.
// The confirmation names the amount in the currency the page shows; the fallback currency applies
// only while nothing has been rendered, and the menu that leads here is built after that.
void StaffDetailPage::void_(const StaffPayout &payout) {
    const AppLocalizations &l10n = context_.texts();
    const QString amount = formatMoney(payout.amountMinor, shown_ ? shown_->currency : u"DOP"_s);
    QList<ConfirmPoint> points{{u"undo"_s, l10n.tr(texts::voidPointPending)}};
    // A payout from the cash register adds a second point to the confirmation, about the register;
    // other methods show only the one about the pending pay.
    if (payout.method == PayoutMethod::cashRegister)
        points.append({u"point_of_sale"_s, l10n.tr(texts::voidPointRegister)});
    auto flow = context_.read(staffDetailFlowProvider(staffId_).notifier());
    // The action runs after the confirmation, when payout may no longer exist, so it takes a copy
    // of the id. The scope is held by pointer and has to outlive the action.
    Scope *scope = &context_.scope();
    const QString id = payout.id;
    startAction(
        this, [flow, scope, id] { return flow->voidPayout(*scope, id); },
        {.confirm =
             ConfirmFirst{
                 .title = l10n.tr(texts::voidTitle),
                 .confirmLabel = l10n.tr(texts::voidPayment),
                 .cancelLabel = l10n.tr(texts::keepPayment),
                 .icon = u"undo"_s,
                 .sheet = {.body = l10n.tr(texts::voidBody).arg(amount), .destructive = true, .points = points}}},
        [this](const std::optional<std::vector<QString>> &warnings) {
            // No value means there is no answer to report, so no toast appears. An empty list is
            // an answer too: voided without warnings.
            if (!warnings) return;
            const AppLocalizations &words = context_.texts();
            // Only this warning changes the message, from success to information; any other
            // warning in the list still ends in the plain success toast.
            const bool cash = std::find(warnings->begin(), warnings->end(), u"cash_not_returned"_s) != warnings->end();
            if (cash)
                AppToast::of(this).info(words.tr(texts::voidedCashNotReturned));
            else
                AppToast::of(this).success(words.tr(texts::payoutVoided));
        });
}

// A click while a share is under way is ignored. The flow receives the detail on screen, including
// lines added by "See more", and whatever exception comes back is described with the one sentence
// about the PDF.
void StaffDetailPage::sharePdf_() {
    const std::optional<StaffReportDetail> shown = shownDetail_();
    if (!shown || context_.read(staffDetailFlowProvider(staffId_)).sharing) return;
    auto flow = context_.read(staffDetailFlowProvider(staffId_).notifier());
    const AppLocalizations *l10n = &context_.texts();
    startAction(
        this, [this, flow, detail = *shown, l10n] { return flow->share(this, detail, *l10n); },
        {.describe = [](const std::exception_ptr &, const AppLocalizations &words) -> std::optional<QString> {
            return words.tr(texts::pdfFailed);
        }},
        [this](const std::optional<std::optional<QString>> &saved) {
            // Two levels: the outer optional is empty when the action gave no result, the inner
            // one when it finished without a text to show. The toast needs both, since it writes
            // the inner value into its message.
            if (saved && *saved) AppToast::of(this).success(context_.texts().tr(texts::pdfSaved).arg(**saved));
        });
    // Shows the share button as busy right away. sharing is not part of Shown, so this does not
    // rebuild the body.
    screen_->renderNow();
}

}  // namespace ovra
