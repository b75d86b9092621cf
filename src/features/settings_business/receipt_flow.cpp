/*
 * Holds the receipt settings while they are edited, works out what differs from the stored
 * settings, and lays out a sample receipt from them. open() turns a snapshot into a form, the
 * setters edit it, and save() sends the changes and turns the reply into a fresh form with a new
 * baseline. Saving needs a scope, so open() has to come first.
 */
#include "features/settings_business/receipt_flow.h"

#include "core/hardware/printer/receipt_layout.h"
#include "core/state/settings/pos_settings.h"
#include "core/ui_rules/tax_logic.h"
#include "features/settings_business/business_form_kit.h"

namespace ovra {

// Compares the cleaned texts, not the typed ones, so an edit that cleaning undoes is not sent.
// Fields equal to the baseline stay unset in the result.
PosSettingsChanges ReceiptForm::changes() const {
    PosSettingsChanges out;
    const std::optional<QString> h = cleanText(header);
    const std::optional<QString> f = cleanText(footer);
    if (h != baseline.settings.receiptHeader) out.receiptHeader = h;
    if (f != baseline.settings.receiptFooter) out.receiptFooter = f;
    if (showLogo != baseline.settings.showLogoOnReceipt) out.showLogoOnReceipt = showLogo;
    if (autoPrint != baseline.settings.autoPrint) out.autoPrint = autoPrint;
    return out;
}

// Used both on opening and on a save's reply, so the two give the same starting point. A missing
// header or footer becomes an empty text for its field.
ReceiptForm openReceiptForm(const PosSettingsSnapshot &baseline) {
    return ReceiptForm{.baseline = baseline,
                       .header = baseline.settings.receiptHeader.value_or(QString()),
                       .footer = baseline.settings.receiptFooter.value_or(QString()),
                       .showLogo = baseline.settings.showLogoOnReceipt,
                       .autoPrint = baseline.settings.autoPrint};
}

std::vector<ReceiptItem> receiptPreviewItems(const BusinessInfo &business, bool pricesIncludeTax,
                                             const ReceiptForm &form, const ReceiptLabels &labels,
                                             const QString &sampleName, const QDateTime &now, int paperMm) {
    const PosTotals totals = taxPreviewTotals(pricesIncludeTax, business.itbisRate);
    Sale sale;
    sale.code = QStringLiteral("0001");
    sale.soldAt = now;
    sale.currencyCode = business.currencyCode;
    // A single line whose price is also its line total, so the quantity adds nothing to work out.
    // One cash payment of the full total below leaves nothing owed on the sample.
    sale.lines.push_back(SaleLine{.id = QStringLiteral("sample"),
                                  .name = sampleName,
                                  .unitPriceMinor = kTaxPreviewPriceMinor,
                                  .lineTotalMinor = kTaxPreviewPriceMinor,
                                  .taxMinor = totals.taxMinor});
    sale.subtotalMinor = totals.subtotalMinor;
    sale.taxMinor = totals.taxMinor;
    sale.totalMinor = totals.totalMinor;
    sale.payments.push_back(SalePayment{.method = PayMethod::cash, .amountMinor = totals.totalMinor});
    // The logo is left out whatever showLogo says, so that switch does not alter these items.
    const ReceiptData data{.business = business,
                           .sale = std::move(sale),
                           .labels = labels,
                           .header = cleanText(form.header),
                           .footer = cleanText(form.footer),
                           .logo = std::nullopt};
    return saleReceiptItems(data, paperMm);
}

// Keeps a plain pointer: the scope must outlive the flow's use of it.
void ReceiptFlow::open(Scope &scope, const PosSettingsSnapshot &baseline) {
    scope_ = &scope;
    load(openReceiptForm(baseline));
}

// The cut happens before the text enters the form, so typing or pasting cannot exceed the limit. A
// stored text is loaded uncut.
void ReceiptFlow::setHeader(const QString &text) {
    edit([&text](ReceiptForm &s) { s.header = graphemePrefix(text, kReceiptTextMax); });
}

void ReceiptFlow::setFooter(const QString &text) {
    edit([&text](ReceiptForm &s) { s.footer = graphemePrefix(text, kReceiptTextMax); });
}

void ReceiptFlow::setShowLogo(bool on) {
    edit([on](ReceiptForm &s) { s.showLogo = on; });
}

void ReceiptFlow::setAutoPrint(bool on) {
    edit([on](ReceiptForm &s) { s.autoPrint = on; });
}

QCoro::Task<> ReceiptFlow::save() {
    if (!scope_) co_return;
    Scope *scope = scope_;
    // The form is taken by value, so this copy lives in the coroutine across the wait.
    Send send = [scope](ReceiptForm form) -> QCoro::Task<ReceiptForm> {
        QCoro::Task<PosSettingsSnapshot> sending = savePosSettings(*scope, form.changes());
        co_return openReceiptForm(co_await std::move(sending));
    };
    QCoro::Task<> saving = FormNotifier::save(std::move(send));
    co_await std::move(saving);
}

// The factory ignores its key, so each key's flow starts empty and unopened.
const Family<int, NotifierCell<ReceiptFlow>> receiptFlowProvider{
    QStringLiteral("receiptFlowProvider"), [](Ref &, const int &) { return std::make_shared<ReceiptFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
