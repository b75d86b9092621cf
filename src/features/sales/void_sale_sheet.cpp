/*
 * Builds the sheet that confirms a void, from the list of consequences to the request itself.
 * showVoidSaleSheet opens an AppSheet around a VoidSaleBody and waits for the bool that closeSheet
 * passes on. Inside the body, taps and typing go to the flow's notifier, and render_ copies the
 * flow's state back into the widgets, so the reason and the busy and unknown marks live in the
 * flow alone. submit_ sends the request through startAction and closes with true on success, while
 * the keep button closes with false.
 */
#include "features/sales/void_sale_sheet.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/money/money.h"
#include "core/state/sales/after_sale_rules.h"
#include "core/theme/spacing.h"
#include "core/ui_rules/pay_method_rules.h"
#include "features/sales/sales_flow.h"
#include "features/sales/sales_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>

#include <algorithm>
#include <limits>

namespace ovra {

using namespace Qt::StringLiterals;
namespace texts = sales_texts;

namespace {

constexpr double kConsequenceIcon = 22;

// Sale::voidRefundMinor as the sheet says it: a sale whose figures add up beyond 64 bits (which that refuses by
// throwing) is worked out in 128 bits and shown held at the ends, so the sheet still opens.
std::int64_t shownVoidRefund(const Sale &sale) {
    // A deposit counts against the refund: a total of 10000 with a 1000 tip and a 3000 deposit
    // gives 8000. Payments that are not deposits leave the sum alone. A deposit larger than total
    // and tips makes the sum negative, and the clamp turns that into 0.
    __int128 sum = sale.totalMinor;
    for (const TipEntry &tip : sale.tips) sum += tip.amountMinor;
    for (const SalePayment &payment : sale.payments)
        if (payment.isDeposit) sum -= payment.amountMinor;
    return static_cast<std::int64_t>(std::clamp<__int128>(sum, 0, std::numeric_limits<std::int64_t>::max()));
}

QStringList voidPresets(const AppLocalizations &l10n) {
    return {l10n.tr(texts::mistakeSelling), l10n.tr(texts::changedMind), l10n.tr(texts::wrongPrice)};
}

}  // namespace

// The order is part of the result: stock first, then exactly one money line, then the receipt line
// if there is one. VoidSaleBody colours the lines by position, so a new entry must not go in front
// of the stock line.
std::vector<VoidConsequence> voidConsequences(const AppLocalizations &l10n, const Sale &sale) {
    std::vector<VoidConsequence> out;
    out.push_back({u"inventory_2"_s, l10n.tr(texts::stockBack)});
    const QString refund = formatMoney(shownVoidRefund(sale), sale.currencyCode);
    // With no method here, the last branch names only the amount and says it goes back as paid.
    // The money line is added even when the refund is 0.
    const std::optional<PayMethod> method = voidRefundMethod(sale);
    // Only money that came into the drawer leaves it.
    if (method == PayMethod::cash)
        out.push_back({u"payments"_s, l10n.tr(texts::cashOut).arg(refund)});
    else if (method)
        out.push_back({payMethodIcon(*method), l10n.tr(texts::refundBy).arg(refund, payMethodLabel(*method, l10n))});
    else
        out.push_back({u"call_split"_s, l10n.tr(texts::refundAsPaid).arg(refund)});
    // An absent number and an empty one both mean there is no fiscal receipt to mention.
    if (sale.ncf && !sale.ncf->isEmpty()) out.push_back({u"receipt"_s, l10n.tr(texts::ncfVoided)});
    return out;
}

// Builds the widgets from top to bottom and connects them to the flow. The watcher comes last
// because render_ uses reasons_, unknown_ and voidButton_ without checking them.
VoidSaleBody::VoidSaleBody(ScreenContext context, Sale sale, std::optional<QString> approvalToken, QWidget *parent)
    : QWidget(parent),
      context_(context),
      sale_(std::move(sale)),
      token_(std::move(approvalToken)),
      flow_(context.openFlow(voidFlowProvider)) {
    setObjectName(u"void-sheet"_s);
    const AppLocalizations &l10n = context_.texts();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(Space::hv(Space::xxl, Space::m));
    v->setSpacing(Space::m);
    int n = 0;
    for (const VoidConsequence &c : voidConsequences(l10n, sale_)) {
        // True for the first line only, which is the stock coming back; the money and receipt
        // lines get the danger colour.
        const bool good = n == 0;
        auto *text = new AppText(c.text, TextRole::body);
        text->setMaxLines(0);
        auto *line = rowWidget(
            Space::m,
            {new AppIcon(c.icon, kConsequenceIcon, good ? &AppColors::success : &AppColors::danger), grow(text)});
        line->setObjectName(u"void-consequence"_s);
        v->addWidget(line);
        ++n;
    }
    v->addWidget(new SectionLabel(l10n.tr(texts::reason)));
    reasons_ = new ReasonPicker(l10n, voidPresets(l10n));
    reasons_->setObjectName(u"void-reasons"_s);
    // The choice is stored in the flow first and then drawn by renderNow, so the picker and the
    // void button change together.
    connect(reasons_, &ReasonPicker::presetTapped, this, [this](const QString &reason) {
        flow_.notifier()->pick(reason);
        screen_->renderNow();
    });
    connect(reasons_, &ReasonPicker::otherTapped, this, [this] {
        flow_.notifier()->pickOther();
        screen_->renderNow();
        // Focus comes after the render, so the picker already shows the "other" choice when its
        // field is given the keyboard.
        reasons_->otherField()->lineEdit()->setFocus();
    });
    connect(reasons_, &ReasonPicker::otherChanged, this, [this] {
        // Typed text makes a round trip: it is stored in the flow, and render_ hands it back
        // through setChoice. The same render checks enough() again, so the void button follows the
        // typing.
        flow_.notifier()->type(reasons_->otherText());
        screen_->renderNow();
    });
    v->addWidget(reasons_);
    unknown_ = new AppText(l10n.tr(texts::voidMayBeRecorded), TextRole::label);
    unknown_->setObjectName(u"void-unknown"_s);
    unknown_->setMaxLines(0);
    unknown_->setColorRole(&AppColors::danger);
    unknown_->setVisible(false);
    v->addWidget(unknown_);
    v->addStretch(1);
    voidButton_ = new AppButton(u"block"_s, l10n.tr(texts::voidSale), kDangerFilledButton);
    voidButton_->setObjectName(u"void-submit"_s);
    connect(voidButton_, &QAbstractButton::clicked, this, [this] { submit_(); });
    keepButton_ = new AppButton(l10n.tr(texts::keepSale), kTextButton);
    keepButton_->setObjectName(u"void-keep"_s);
    keepButton_->setExpand(true);
    connect(keepButton_, &QAbstractButton::clicked, this, [this] { closeSheet(this, false); });
    // The handlers above use screen_, which is still unset when they are connected; that holds
    // because they run on later input, after this assignment.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(flow_.cell());
    screen_->start();
}

// Draws everything from one copy of the flow's state, so all widgets agree on the same moment. It
// keeps nothing itself and can run any number of times.
void VoidSaleBody::render_() {
    const VoidState state = flow_.state();
    const AppLocalizations &l10n = context_.texts();
    reasons_->setChoice(state.reason.picked, state.reason.custom);
    // While the outcome is unknown the reason sent is the one that goes again.
    reasons_->setEnabled(!state.unknown && !state.submitting);
    unknown_->setVisible(state.unknown);
    unknown_->setText(l10n.tr(texts::voidMayBeRecorded));
    // One button serves the first try and the repeat. While the outcome is unknown the picker is
    // locked but this button stays usable, provided the reason is enough and no request is
    // running.
    voidButton_->setText(l10n.tr(state.unknown ? texts::tryAgain : texts::voidSale));
    voidButton_->setEnabled(!state.submitting && state.reason.enough());
}

void VoidSaleBody::submit_() {
    auto flow = flow_.notifier();
    // Asks the flow itself and not the button's look, so a click that arrives when submitting is
    // not allowed does nothing.
    if (!flow->canSubmit()) return;
    // The request works on copies of the sale and token, so its lambda does not capture this.
    const Sale sale = sale_;
    const std::optional<QString> token = token_;
    const QString done = context_.texts().tr(texts::saleVoided);
    startAction(
        this, [flow, sale, token] { return flow->submit(sale, token); },
        {.busy = [flow](bool on) { flow->setSubmitting(on); },
         .busyButton = voidButton_,
         .describe = [](const std::exception_ptr &error, const AppLocalizations &l10n) -> std::optional<QString> {
             // Only a sale that is already voided gets wording of its own here; every other error
             // returns nullopt.
             const auto *api = failureAs<ApiException>(error);
             if (api && api->code() == u"SALE_ALREADY_VOIDED"_s) return l10n.tr(texts::alreadyVoided);
             return std::nullopt;
         },
         .onFailure =
             [this](const ActionFailure &f) {
                 // Null for a failure that is not an ApiException, such as another kind of
                 // exception; those are shown like any other message.
                 const auto *api = f.as<ApiException>();
                 // An unknown outcome is said on the sheet itself, under the reason.
                 if (!api || api->code() != QLatin1String(kWriteOutcomeUnknown))
                     detail::showActionFailure(this, f.message);
             },
         .onSuccess =
             [this, done] {
                 // The toast is raised before the sheet closes, while this body is still there to
                 // find its host.
                 AppToast::of(this).success(done);
                 closeSheet(this, true);
             }});
}

QCoro::Task<bool> showVoidSaleSheet(QWidget *over, ScreenContext context, Sale sale,
                                    std::optional<QString> approvalToken) {
    const AppLocalizations &l10n = context.texts();
    const QString title = l10n.tr(texts::voidTitle);
    const QString subtitle = l10n.tr(texts::voidSubtitle).arg(saleNumberOf(sale));
    // The builder holds its own copies, so it does not depend on this function's locals when
    // showAppSheet calls it. The body must be built before the sheet's options, because actions()
    // returns buttons that its constructor creates.
    auto build = [context, sale, approvalToken, title, subtitle]() -> QWidget * {
        auto *body = new VoidSaleBody(context, sale, approvalToken);
        return new AppSheet({.icon = u"block"_s,
                             .title = title,
                             .titleKey = u"void-title"_s,
                             .subtitle = subtitle,
                             .child = body,
                             .actions = body->actions(),
                             .iconColor = &AppColors::danger,
                             .iconBackground = &AppColors::dangerSoft});
    };
    // A bottom sheet at most 640 wide, as the others: a few lines and a reason do not fill a desktop window.
    QCoro::Task<std::optional<bool>> sheet = showAppSheet<bool>(over, std::move(build));
    const std::optional<bool> voided = co_await std::move(sheet);
    // A sheet that ends without a result gives an empty optional, which counts as not voided.
    co_return voided.value_or(false);
}

}  // namespace ovra
