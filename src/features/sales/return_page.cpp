/*
 * Shows the return form of one sale and sends the return. The widgets hold no decisions: each
 * handler writes the choice to the flow and renders at once, and render_ reads the sale, the
 * flow's state and the session and writes them back to the widgets. submit_ asks the flow again
 * whether the return can go, then runs flow->submit as an action with a callback that fetches an
 * approval. The refund shown and the return sent both take their tax rule from addTax_, so they
 * must keep sharing it.
 */
#include "features/sales/return_page.h"

#include "core/money/money.h"
#include "core/state/customers/credit.h"
#include "core/state/sales/after_sale_rules.h"
#include "core/state/sales_list/sale_detail.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/pay_method_rules.h"
#include "features/approval/approval.h"
#include "features/sales/sales_flow.h"
#include "features/sales/sales_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/async_section.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/lists/keyed_section.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace ovra {

using namespace Qt::StringLiterals;
namespace texts = sales_texts;

namespace {

constexpr int kReturnColumn = 640;
constexpr int kLineTile = 44;  // the initial's tile of a line

QStringList returnPresets(const AppLocalizations &l10n) {
    return {l10n.tr(texts::defective), l10n.tr(texts::changedMind), l10n.tr(texts::mistakeSelling)};
}

// The first letter of a name on the category colour its letters add up to.
class LineTile final : public QWidget {
public:
    explicit LineTile(const QString &name) : name_(name) { setFixedSize(kLineTile, kLineTile); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The sum of the UTF-16 codes picks the colour, so a name keeps its colour wherever it is
        // drawn. "Ab" gives 65 + 98 = 163, and 163 % 8 = 3, the fourth colour. An empty name sums
        // to 0 and takes the first.
        int sum = 0;
        for (const QChar c : name_) sum += c.unicode();
        const QColor colour = AppColors::categoryPalette[static_cast<std::size_t>(sum % 8)];
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::categoryTint(colour));
        p.drawRoundedRect(rect(), 12, 12);
        const QString letter = name_.isEmpty() ? u"?"_s : name_.left(1).toUpper();
        paintText(p, rect(), letter, PosType::title(TypeSize::section, 700), colour, {.alignment = Qt::AlignCenter});
    }

private:
    QString name_;
};

}  // namespace

ReturnPage::ReturnPage(ScreenContext context, QString saleId, std::optional<QString> approvalToken, QWidget *parent)
    : QWidget(parent), context_(context), saleId_(std::move(saleId)), flow_(context.openFlow(returnFlowProvider)) {
    setObjectName(u"return-page"_s);
    // The flow is started before the watcher at the end of the constructor renders for the first
    // time, so render_ reads a flow that already has its token.
    flow_.notifier()->start(std::move(approvalToken));
    const AppLocalizations &l10n = context_.texts();

    auto *close = new CloseCircleButton([this] { context_.back(u"/sales"_s); });
    close->setObjectName(u"return-close"_s);
    title_ = new AppText(QString(), TextRole::heading);
    auto *header = rowWidget(Space::m, {close, grow(title_)}, {.margins = Space::all(Space::l)});

    // Shown carries what buildLines_ draws from: the sale, the quantities and the language.
    // Anything new that changes the look of the rows belongs in it too, since two Shown values are
    // compared as a whole.
    lines_ = new KeyedSection<Shown>([this](const Shown &shown) { return buildLines_(shown); });
    restockTitle_ = new AppText(QString(), TextRole::itemTitle);
    restockHint_ = new AppText(QString(), TextRole::secondary);
    restock_ = new PosSwitch;
    restock_->setObjectName(u"return-restock"_s);
    connect(restock_, &PosSwitch::toggleRequested, this, [this](bool on) {
        flow_.notifier()->setRestock(on);
        // screen_ is assigned only at the end of the constructor. That is early enough here,
        // because the handlers run on a user's tap and not while the page is being built.
        screen_->renderNow();
    });
    auto *restockRow = rowWidget(Space::m, {grow(colWidget(Space::xxs, {restockTitle_, restockHint_})), restock_});
    methodLabel_ = new AppText(QString(), TextRole::caps);
    method_ = new PosSegmented<PayMethod>;
    method_->setObjectName(u"return-method"_s);
    // The flow gets the tapped method, but the control is set again by render_ from
    // effectiveMethod, so what stays selected is the flow's answer for this sale.
    method_->onChanged = [this](const PayMethod &m) {
        flow_.notifier()->setMethod(m);
        screen_->renderNow();
    };
    creditNote_ = new AppText(QString(), TextRole::label);
    creditNote_->setObjectName(u"credit-return-note"_s);
    creditNote_->setMaxLines(0);
    reasonLabel_ = new AppText(QString(), TextRole::caps);
    reasons_ = new ReasonPicker(l10n, returnPresets(l10n));
    reasons_->setObjectName(u"return-reasons"_s);
    connect(reasons_, &ReasonPicker::presetTapped, this, [this](const QString &reason) {
        flow_.notifier()->pick(reason);
        screen_->renderNow();
    });
    connect(reasons_, &ReasonPicker::otherTapped, this, [this] {
        flow_.notifier()->pickOther();
        // The render comes before the focus, so the picker has taken over the "other" choice by
        // the time its text field gets the keyboard.
        screen_->renderNow();
        reasons_->otherField()->lineEdit()->setFocus();
    });
    connect(reasons_, &ReasonPicker::otherChanged, this, [this] {
        flow_.notifier()->type(reasons_->otherText());
        screen_->renderNow();
    });
    auto *form = colWidget(Space::l, {lines_, new AppCard(restockRow, Space::all(Space::l)), methodLabel_, method_,
                                      creditNote_, reasonLabel_, reasons_});
    form->setMaximumWidth(kReturnColumn);
    auto *inner = new QWidget;
    // The form takes nearly all the width through its large grow factor until it reaches
    // kReturnColumn; beyond that the two stretches share the rest and keep it centred. The footer
    // is built the same way so that both columns line up.
    inner->setLayout(row(Space::none, {stretch(), grow(form, 1000), stretch()}, {.margins = Space::all(Space::l)}));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    applyKitScrollBars(scroll);
    scroll->setWidget(inner);
    section_ = new AsyncSectionView(scroll, AsyncSectionOptions{.skeletonRows = 3, .skeletonRowHeight = 84});
    // Retry only drops the provider's answer. The page watches that provider, so the new loading
    // state and the new answer arrive through render_.
    connect(section_, &AsyncSectionView::retryRequested, this,
            [this] { context_.scope().invalidate(saleDetailProvider(saleId_)); });

    unknown_ = new AppText(QString(), TextRole::label);
    unknown_->setObjectName(u"return-unknown"_s);
    unknown_->setMaxLines(0);
    unknown_->setColorRole(&AppColors::danger);
    unknown_->setVisible(false);
    summary_ = new AppText(QString(), TextRole::secondary);
    summary_->setObjectName(u"return-summary"_s);
    amount_ = new AppText(QString(), textRoleStyle(TextRole::money));
    amount_->setObjectName(u"return-amount"_s);
    submitButton_ = new AppButton(QString(), kFilledButton);
    submitButton_->setObjectName(u"return-submit"_s);
    connect(submitButton_, &QAbstractButton::clicked, this, [this] { submit_(); });
    auto *footerColumn = colWidget(Space::s, {unknown_, rowWidget(Space::m, {grow(summary_), amount_}), submitButton_});
    footerColumn->setMaximumWidth(kReturnColumn);
    footer_ =
        rowWidget(Space::none, {stretch(), grow(footerColumn, 1000), stretch()}, {.margins = Space::all(Space::l)});

    setLayout(col(Space::none, {header, grow(section_), footer_}));
    // The watcher is made last because render_ uses the widgets above without checking their
    // pointers.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(saleDetailProvider(saleId_));
    screen_->watch(flow_.cell());
    screen_->watch(posContextProvider);
    screen_->start();
}

void ReturnPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

bool ReturnPage::addTax_(const Sale &sale) const {
    const PosContextValue session = context_.read(posContextProvider);
    // While the session has no value yet, prices are taken to include tax. The final word is with
    // returnAddsTax, which also looks at the sale itself.
    const bool includes =
        !(session.value() && *session.value()) || (*session.value())->bootstrap.settings.pricesIncludeTax;
    return returnAddsTax(sale, includes);
}

void ReturnPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    title_->setText(l10n.tr(texts::returnTitle));
    const AsyncValue<SaleDetail> value = context_.read(saleDetailProvider(saleId_));
    // Only the server's answer of now: a sale still being read again (after a return whose answer was lost) may
    // offer units already returned.
    if (!value.value() || value.isLoading() || value.hasError()) {
        // The footer goes away together with the lines, so the submit button cannot be clicked for
        // a sale that is still being read.
        footer_->setVisible(false);
        // An error is shown even when the value is loading at the same time.
        if (value.hasError())
            section_->showError(value.error());
        else
            section_->showLoading();
        return;
    }
    const Sale &sale = value.value()->sale;
    auto flow = flow_.notifier();
    const ReturnState state = flow->state();
    // One entry per sale line, in the order of the lines, with 0 or more units chosen. buildLines_
    // indexes this list by line number without a bounds check, so both must have the same length.
    std::vector<std::int64_t> quantities;
    for (std::size_t i = 0; i < sale.lines.size(); ++i)
        quantities.push_back(state.quantityOf(static_cast<std::int64_t>(i)));
    lines_->show(Shown{sale, quantities, l10n.localeName()});
    restockTitle_->setText(l10n.tr(texts::restock));
    restockHint_->setText(l10n.tr(texts::restockHint));
    restock_->setValue(state.restock);
    restock_->setAccessibleName(l10n.tr(texts::restock));
    methodLabel_->setText(l10n.tr(texts::refundWith).toUpper());
    std::vector<PosSegment<PayMethod>> segments;
    for (const PayMethod m : {PayMethod::cash, PayMethod::card, PayMethod::transfer})
        segments.push_back({.value = m, .label = payMethodLabel(m, l10n), .icon = payMethodIcon(m)});
    // Credit is offered only for a sale that was itself sold on credit.
    if (sale.credit)
        segments.push_back({.value = PayMethod::credit,
                            .label = payMethodLabel(PayMethod::credit, l10n),
                            .icon = payMethodIcon(PayMethod::credit)});
    method_->setSegments(segments);
    // This is the method after the flow has matched it to the sale, not the raw choice. The
    // selected segment and the credit note both use it, so they cannot disagree.
    const PayMethod effective = flow->effectiveMethod(sale);
    method_->setValue(effective);
    const bool addTax = addTax_(sale);
    const std::int64_t refund = flow->refundMinor(sale, addTax);
    creditNote_->setVisible(effective == PayMethod::credit);
    if (effective == PayMethod::credit) {
        // On a credit sale the refund first lowers what is still owed, and only the excess goes
        // back as cash. With a refund of 50000 and 30000 pending, 20000 is cash; with 80000
        // pending the difference is -30000, which the clamp turns into 0.
        std::int64_t cashBack = 0;
        if (sale.customerId) {
            // The customer is known only once the sale has loaded, so this watch cannot be set up
            // in the constructor. render_ runs again and again, and the flag keeps the account
            // from being watched more than once.
            if (!watchingCredit_) {
                watchingCredit_ = true;
                screen_->watch(creditAccountProvider(*sale.customerId));
            }
            const auto account = context_.read(creditAccountProvider(*sale.customerId));
            // Until the account has loaded, or when this sale is not among its open ones, cashBack
            // stays 0 and the note says that the return reduces the credit.
            if (account.value() && *account.value()) {
                for (const CreditOpenSale &open : (*account.value())->openSales)
                    if (open.orderId == sale.id)
                        cashBack = std::clamp<std::int64_t>(refund - open.pendingMinor, 0, refund);
            }
        }
        creditNote_->setText(cashBack >= 1
                                 ? l10n.tr(texts::creditCashBack).arg(formatMoney(cashBack, sale.currencyCode))
                                 : l10n.tr(texts::creditReduces));
        creditNote_->setColorRole(cashBack >= 1 ? ColorRole(&AppColors::money) : ColorRole(&AppColors::muted));
    }
    reasonLabel_->setText(l10n.tr(texts::reason).toUpper());
    reasons_->setChoice(state.reason.picked, state.reason.custom);

    const std::int64_t items = state.itemCount();
    QString summary = items == 0 ? l10n.tr(texts::chooseWhat) : l10n.tr(texts::returning, items);
    // A sale without tax gets no tax remark at all. Otherwise the remark says whether tax is added
    // on top of the line prices or is already in them, following the same flag as the refund.
    if (sale.taxMinor != 0) summary += u" · "_s + l10n.tr(addTax ? texts::plusItbis : texts::itbisIncluded);
    summary_->setText(summary);
    amount_->setText(formatMoney(refund, sale.currencyCode));
    // A refund of 0 shows the prompt to choose something instead of an amount of zero.
    submitButton_->setText(refund != 0 ? l10n.tr(texts::returnAmount).arg(formatMoney(refund, sale.currencyCode))
                                       : l10n.tr(texts::chooseWhat));
    // While the outcome is unknown the return sent is the only one that can go: the choices are locked.
    const bool locked = state.unknown() || state.submitting;
    lines_->setEnabled(!locked);
    restock_->setEnabled(!locked);
    method_->setEnabled(!locked);
    reasons_->setEnabled(!locked);
    unknown_->setVisible(state.unknown());
    unknown_->setText(l10n.tr(texts::returnMayBeRecorded));
    // This replaces the amount set on the button above, so it has to come after it.
    if (state.unknown()) submitButton_->setText(l10n.tr(texts::tryAgain));
    // The button does not follow the lock on the choices. canSubmit alone decides, which leaves
    // the flow free to allow the same return to be sent again while its outcome is unknown.
    submitButton_->setEnabled(flow->canSubmit(sale, addTax));
    // Undoes the hiding done while the sale was loading or had failed.
    footer_->setVisible(true);
    section_->showData();
}

// The position of a line in the sale ties everything together here: it selects the chosen
// quantity, names the stepper and the row, and is the index under which the flow stores a change.
QWidget *ReturnPage::buildLines_(const Shown &shown) {
    const AppLocalizations &l10n = context_.texts();
    auto *rows = new QWidget;
    auto *v = new QVBoxLayout(rows);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::s);
    for (std::size_t i = 0; i < shown.sale.lines.size(); ++i) {
        const SaleLine &line = shown.sale.lines[i];
        const std::int64_t remaining = line.returnableQuantity();
        const std::int64_t chosen = shown.quantities[i];
        if (i > 0) v->addWidget(new Hairline);
        auto *name = new AppText(line.name, TextRole::itemTitle);
        name->setMaxLines(2);
        auto *sub = new AppText(l10n.tr(texts::soldCanReturn).arg(line.quantity).arg(remaining), TextRole::secondary);
        // A line with nothing left to return keeps its row and its text but gets no stepper; the
        // row is then built with a null pointer in that place.
        QWidget *stepper = nullptr;
        if (remaining > 0) {
            auto *s = new Stepper2;
            s->setObjectName(u"return-stepper-%1"_s.arg(i));
            s->setMin(0);
            s->setValue(static_cast<int>(chosen));
            const auto index = static_cast<std::int64_t>(i);
            // The line is copied into the handler because the Shown passed in may be gone when the
            // stepper is used.
            connect(s, &Stepper2::changeRequested, this, [this, line, index](int value) {
                flow_.notifier()->setQuantity(line, index, value);
                screen_->renderNow();
            });
            stepper = s;
        }
        auto *lineRow =
            rowWidget(Space::m, {new LineTile(line.name), grow(colWidget(Space::xxs, {name, sub})), stepper},
                      {.margins = Space::all(Space::s)});
        lineRow->setObjectName(u"return-line-%1"_s.arg(i));
        if (chosen > 0) {
            // A plain widget paints its palette's window colour only with this switched on;
            // without it the tint of a chosen line would not appear.
            lineRow->setAutoFillBackground(true);
            QPalette palette = lineRow->palette();
            palette.setColor(QPalette::Window, AppColors::accentSoft());
            lineRow->setPalette(palette);
        }
        v->addWidget(lineRow);
    }
    return new AppCard(rows, Space::all(Space::s));
}

void ReturnPage::submit_() {
    const AsyncValue<SaleDetail> value = context_.read(saleDetailProvider(saleId_));
    if (!value.value()) return;
    // A copy, because the action and the approval callback go on using the sale after this method
    // has returned, when the provider may hold a newer one.
    const Sale sale = value.value()->sale;
    // The lambdas below each hold their own shared pointer, so the flow outlives the page if the
    // request does.
    auto flow = flow_.notifier();
    const bool addTax = addTax_(sale);
    // The same test that enables the button, made again with the values of this moment.
    if (!flow->canSubmit(sale, addTax)) return;
    const ScreenContext context = context_;
    // One supervisor for a return the server asks approval for; none when the sheet is dismissed or the page went
    // away before the server asked.
    AskReturnApproval ask = whileThere(
        this, [this, context, sale](std::int64_t refundMinor) -> QCoro::Task<std::optional<std::optional<QString>>> {
            const AppLocalizations &l10n = context.texts();
            const ApprovalContext info =
                ApprovalDetails::sale(l10n, ApprovalAction::refund, sale.currencyCode, saleNumberOf(sale), refundMinor);
            const Json extra = {{"sale_id", sale.id.toStdString()}};
            QCoro::Task<Authorization> asking =
                authorize(this, context, ApprovalAction::refund, info, QString(), extra);
            const Authorization auth = co_await std::move(asking);
            // The two levels of optional say different things. An empty outer one means that
            // approval was refused or dismissed; a filled outer one around an empty inner one
            // means that it was granted without a token.
            if (!auth.granted) co_return std::nullopt;
            co_return auth.approval ? std::optional<QString>(auth.approval->approvalToken) : std::nullopt;
        });
    const QString recorded = context_.texts().tr(texts::returnRecorded);
    // The busy callback writes to the flow, and the page watches the flow's cell, so render_ locks
    // the choices for as long as the request runs.
    startAction(
        this, [flow, sale, addTax, ask] { return flow->submit(sale, addTax, ask); },
        {.busy = [flow](bool on) { flow->setSubmitting(on); },
         .busyButton = submitButton_,
         .onFailure =
             [this](const ActionFailure &f) {
                 const auto *api = f.as<ApiException>();
                 // An unknown outcome is said on the page itself, above the button.
                 if (!api || api->code() != QLatin1String(kWriteOutcomeUnknown))
                     detail::showActionFailure(this, f.message);
             }},
        [this, recorded](const std::optional<Sale> &done) {
            // An action may end without a sale and without a failure. The page then stays open
            // with its choices, and nothing is reported as recorded.
            if (!done) return;
            AppToast::of(this).success(recorded);
            context_.back(u"/sales"_s);
        });
}

}  // namespace ovra
