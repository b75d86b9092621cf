#include "features/sales/invoice_b01_page.h"

#include "core/state/sales/after_sale_rules.h"
#include "core/theme/spacing.h"
#include "features/customers_sheet/customer_sheet.h"
#include "features/sales/sales_flow.h"
#include "features/sales/sales_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QPainter>

namespace ovra {

using namespace Qt::StringLiterals;
namespace texts = sales_texts;

namespace {

constexpr int kInvoiceColumn = 600;
constexpr double kChevron = 22;
constexpr int kCustomerIcon = 44;

}  // namespace

InvoiceB01Page::InvoiceB01Page(ScreenContext context, QString saleId, std::optional<QString> approvalToken,
                               QWidget *parent)
    : QWidget(parent),
      context_(context),
      saleId_(std::move(saleId)),
      token_(std::move(approvalToken)),
      flow_(context.openFlow(invoiceFlowProvider)) {
    setObjectName(u"invoice-page"_s);
    auto *close = new CloseCircleButton([this] { context_.back(u"/sales"_s); });
    close->setObjectName(u"invoice-close"_s);
    title_ = new AppText(QString(), TextRole::heading);
    auto *header = rowWidget(Space::m, {close, grow(title_)}, {.margins = Space::all(Space::l)});
    heading_ = new AppText(QString(), TextRole::sectionTitle);
    text_ = new AppText(QString(), TextRole::secondary);
    text_->setMaxLines(0);
    customer_ = new AppText(QString(), TextRole::itemTitle);
    customer_->setObjectName(u"invoice-customer"_s);
    customerLine_ = new AppText(QString(), TextRole::secondary);
    customerLine_->setObjectName(u"invoice-customer-line"_s);
    customerLine_->setMaxLines(0);
    auto *cardRow = rowWidget(Space::m, {new IconBox(u"person_search"_s, kCustomerIcon, &AppColors::accent),
                                         grow(colWidget(Space::xxs, {customer_, customerLine_})),
                                         new AppIcon(u"chevron_right"_s, kChevron, &AppColors::muted)});
    auto *card = new AppCard(cardRow, Space::all(Space::l), AppCardOptions{.onTap = [this] { pick_(); }});
    card->setObjectName(u"invoice-customer-card"_s);
    card->setCursor(Qt::PointingHandCursor);
    issueButton_ = new AppButton(QString(), kFilledButton);
    issueButton_->setObjectName(u"invoice-issue"_s);
    connect(issueButton_, &QAbstractButton::clicked, this, [this] { submit_(); });
    unknown_ = new AppText(QString(), TextRole::label);
    unknown_->setObjectName(u"invoice-unknown"_s);
    unknown_->setMaxLines(0);
    unknown_->setColorRole(&AppColors::danger);
    unknown_->setVisible(false);
    auto *column = colWidget(Space::l, {heading_, text_, card, stretch(), unknown_, issueButton_});
    column->setMaximumWidth(kInvoiceColumn);
    auto *body =
        rowWidget(Space::none, {stretch(), grow(column, 1000), stretch()}, {.margins = Space::all(Space::xxl)});
    setLayout(col(Space::none, {header, grow(body)}));
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(flow_.cell());
    screen_->start();
}

void InvoiceB01Page::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void InvoiceB01Page::render_() {
    const AppLocalizations &l10n = context_.texts();
    const InvoiceState state = flow_.state();
    title_->setText(l10n.tr(texts::invoiceTitle));
    heading_->setText(l10n.tr(texts::invoiceHeading));
    text_->setText(l10n.tr(texts::invoiceText));
    issueButton_->setText(l10n.tr(texts::issueB01));
    customer_->setText(state.customer ? state.customer->name : l10n.tr(texts::chooseCustomer));
    customerLine_->setVisible(state.customer.has_value());
    if (state.customer) {
        if (!state.customer->hasRnc()) {
            customerLine_->setText(l10n.tr(texts::needsRnc));
            customerLine_->setColorRole(&AppColors::danger);
        } else if (!taxIdCheckDigitOk(*state.customer->taxId)) {
            customerLine_->setText(state.customer->taxId->trimmed() + u" · "_s + l10n.tr(texts::rncCheckFails));
            customerLine_->setColorRole(&AppColors::warning);
        } else {
            customerLine_->setText(state.customer->taxId->trimmed());
            customerLine_->setColorRole(&AppColors::muted);
        }
    }
    issueButton_->setEnabled(flow_.notifier()->canSubmit());
    // The B01 may already be issued: the same customer goes again, nothing else.
    unknown_->setVisible(state.unknown);
    unknown_->setText(l10n.tr(texts::invoiceMayBeRecorded));
    if (state.unknown) issueButton_->setText(l10n.tr(texts::tryAgain));
}

void InvoiceB01Page::pick_() {
    auto flow = flow_.notifier();
    if (flow->state().submitting) return;
    afterSheet(this, showCustomerSheet(this, context_), [this, flow](const std::optional<CustomerChoice> &choice) {
        if (!choice || !choice->customer) return;
        flow->setCustomer(*choice->customer);
        // A customer without a tax id cannot have the invoice: the card says so, and no toast says otherwise.
        if (choice->customer->hasRnc())
            AppToast::of(this).success(context_.texts().tr(texts::invoiceFor).arg(choice->customer->name));
    });
}

void InvoiceB01Page::submit_() {
    auto flow = flow_.notifier();
    if (!flow->canSubmit()) return;
    const QString saleId = saleId_;
    const std::optional<QString> token = token_;
    startAction(
        this, [flow, saleId, token] { return flow->submit(saleId, token); },
        {.busy = [flow](bool on) { flow->setSubmitting(on); },
         .busyButton = issueButton_,
         .onFailure =
             [this](const ActionFailure &f) {
                 const auto *api = f.as<ApiException>();
                 // An unknown outcome is said on the page itself, above the button.
                 if (!api || api->code() != QLatin1String(kWriteOutcomeUnknown))
                     detail::showActionFailure(this, f.message);
             }},
        [this](const std::optional<Sale> &issued) {
            if (!issued) return;
            const AppLocalizations &l10n = context_.texts();
            const QString said = issued->ncf && !issued->ncf->isEmpty()
                                     ? l10n.tr(texts::invoiceIssuedNumber).arg(*issued->ncf)
                                     : l10n.tr(texts::invoiceIssued);
            AppToast::of(this).success(said);
            context_.back(u"/sales"_s);
        });
}

}  // namespace ovra
