/*
 * Builds a receipt once, in the constructor, by adding sections from top to bottom to one vertical
 * layout. The sale is read only during that pass, so showing a changed sale takes a new widget.
 * Small helpers turn amounts, units and labels into rows, and most figures come straight from the
 * record; the joined discounts and the total with tips are added up here, both held within 64
 * bits. The compact option decides which sections appear, while the total, the tips and the fiscal
 * number appear in both forms. Several widgets carry object names, by which they can be found from
 * outside.
 */
#include "features/sales/sale_receipt.h"

#include "core/models/json.h"
#include "core/money/money.h"
#include "core/money/pos_totals.h"
#include "core/state/sales/after_sale_rules.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/bank_rules.h"
#include "core/ui_rules/pay_method_rules.h"
#include "features/sales/sales_rules.h"
#include "features/sales/sales_texts.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/kit/receipt_paper.h"

#include <QBoxLayout>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace ovra {

using namespace Qt::StringLiterals;
namespace texts = sales_texts;

namespace {

// The total plus the tips as the receipt shows them: summed in 128 bits and held at the 64-bit ends, since a
// server's tips may add up beyond them (Sale::paidTotalMinor refuses such a sum).
std::int64_t shownPaidTotal(const Sale &sale) {
    // A total of 10000 with tips of 500 and 300 gives 10800 minor units. Starting from a 128-bit
    // value makes each addition below run in 128 bits too.
    __int128 sum = sale.totalMinor;
    for (const TipEntry &tip : sale.tips) sum += tip.amountMinor;
    // The clamp has to come before the cast: cast first, a sum past the 64-bit range would lose
    // its high bits and could print as a negative total.
    return static_cast<std::int64_t>(
        std::clamp<__int128>(sum, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
}

// The same size serves the hourglass of a pending fiscal number, so it lines up with the summary
// icons.
constexpr double kRowIcon = 18;  // a summary row's leading icon
constexpr int kHeaderMin = 84;   // the heading's least height beside a stamp
// Shared by the sold lines and the summary rows, so both keep the same least width for their
// amounts.
constexpr int kAmountMin = 96;   // the amounts' column at the right of a line

// A unit outside these four comes back as it is, so the line still names the unit the record
// holds.
QString receiptUnitSymbol(const QString &unit) {
    if (unit == u"pound") return u"lb"_s;
    if (unit == u"kilo") return u"kg"_s;
    if (unit == u"liter") return u"L"_s;
    if (unit == u"gallon") return u"gal"_s;
    return unit;
}

// The optional looks of a summary row; the defaults give a plain ink row. An empty icon means no
// icon, and an empty key leaves the amount without an object name. Strong changes both texts: a
// heavier label, and a heavier amount in the item size.
struct RowLook {
    QString icon{};
    ColorRole colour = &AppColors::ink;
    bool strong = false;
    QString key{};
};

// A summary row: the label at the left, the amount at the right (shrunk rather than wrapped).
QWidget *summaryRow(const QString &label, const QString &amount, const RowLook &look = {}) {
    auto *labelText = new AppText(label, PosType::text(TypeSize::body, look.strong ? 600 : 400), look.colour);
    auto *amountText = new AppText(
        amount, look.strong ? PosType::money(TypeSize::item, 700) : PosType::money(TypeSize::body, 500), look.colour);
    // The label takes the spare width, so a long amount is made smaller instead of breaking over
    // two lines; the least width below keeps short amounts from narrowing the column.
    amountText->setFit(TextFit::shrink);
    amountText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amountText->setMinimumWidth(kAmountMin);
    if (!look.key.isEmpty()) amountText->setObjectName(look.key);
    QWidget *icon = look.icon.isEmpty() ? nullptr : new AppIcon(look.icon, kRowIcon, &AppColors::muted);
    return rowWidget(Space::s, {icon, grow(labelText), amountText},
                     {.margins = QMargins(0, Space::xxs, 0, Space::xxs)});
}

}  // namespace

QString saleLineText(const AppLocalizations &l10n, const SaleLine &line, const QString &currency) {
    (void)l10n;
    // A weighed line returns here, so its count and variant label are not part of the text. The
    // price shown is the one per unit; the line's total stands in its own column.
    if (const std::optional<SaleMeasure> &m = line.measure) {
        return line.name + u" · "_s + formatWeight(receiptUnitSymbol(m->unit), m->amount) + u" × "_s +
               formatMoney(m->unitPriceMinor, currency);
    }
    QString text = line.name;
    if (line.variantLabel && !line.variantLabel->isEmpty()) text += u" ("_s + *line.variantLabel + u")"_s;
    // The count goes in front last, once the variant is in place: quantity 3 of "Arroz" with label
    // "5 lb" reads "3 × Arroz (5 lb)", while quantity 1 stays "Arroz (5 lb)".
    if (line.quantity >= 2) text = QString::number(line.quantity) + u" × "_s + text;
    return text;
}

SaleReceipt::SaleReceipt(const AppLocalizations &l10n, const Sale &sale, SaleReceiptOptions options, QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"sale-receipt"_s);
    const QString currency = sale.currencyCode;
    // Holds the currency by reference, which works because the lambda is used only inside this
    // constructor. Kept for a later signal it would point at a local that is gone.
    auto money = [&currency](std::int64_t minor) { return formatMoney(minor, currency); };
    auto *paper = new QWidget;
    auto *v = new QVBoxLayout(paper);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::xs);

    // 1. The heading.
    auto *business = new AppText(options.businessName.toUpper(), PosType::title(TypeSize::item, 700));
    business->setMaxLines(2);
    business->setObjectName(u"receipt-business"_s);
    // The number and the time are always there; the employee joins only when named, so the
    // separator never stands before an empty part.
    QStringList heading{l10n.tr(texts::saleNumber).arg(saleNumberOf(sale)),
                        saleTimeText(l10n, sale.soldAt.toLocalTime())};
    if (sale.employeeName && !sale.employeeName->isEmpty()) heading << *sale.employeeName;
    auto *meta = new AppText(heading.join(u" · "_s), TextRole::secondary);
    meta->setObjectName(u"receipt-heading"_s);
    auto *head = new QWidget;
    auto *hv = new QVBoxLayout(head);
    // The right margin keeps long names out from under the stamp. Its width alone is not enough
    // for a short heading, so the least height is set further down.
    hv->setContentsMargins(0, 0, options.stampSpace ? options.stampWidth : 0, 0);
    hv->setSpacing(Space::xxs);
    hv->addWidget(business);
    hv->addWidget(meta);
    // The tax id is printed only after a name; without a customer name this whole row is left out.
    if (!options.compact && sale.customerName && !sale.customerName->isEmpty()) {
        QString who = *sale.customerName;
        if (sale.customerTaxId && !sale.customerTaxId->isEmpty()) who += u" · "_s + *sale.customerTaxId;
        auto *customer = new AppText(who, TextRole::secondary);
        customer->setObjectName(u"receipt-customer"_s);
        hv->addWidget(customer);
    }
    if (options.stampSpace) head->setMinimumHeight(kHeaderMin);
    v->addWidget(head);
    v->addWidget(new DashedDivider);

    // 2. The lines.
    const int shown = options.compact ? std::min<int>(options.compactLines, static_cast<int>(sale.lines.size()))
                                      : static_cast<int>(sale.lines.size());
    for (int i = 0; i < shown; ++i) {
        const SaleLine &line = sale.lines[static_cast<std::size_t>(i)];
        auto *text = new AppText(saleLineText(l10n, line, currency), PosType::text(TypeSize::body, 500));
        text->setMaxLines(0);
        QList<QWidget *> left{text};
        const QString variant = line.variantLabel.value_or(QString());
        // The variant label is part of the line's main text, so one containing "+ " is taken to
        // name the extras already and no second row repeats them.
        if (!line.extras.empty() && !variant.contains(u"+ "_s)) {
            QStringList extras;
            for (const auto &extra : line.extras) extras << u"+ "_s + extra.name;
            auto *e = new AppText(extras.join(u" · "_s), TextRole::small);
            e->setMaxLines(0);
            left << e;
        }
        if (line.staffName && !line.staffName->isEmpty()) {
            // A line with a service id says who did it, any other line says who sold it.
            left << new AppText(l10n.tr(line.serviceId ? texts::doneBy : texts::soldBy).arg(*line.staffName),
                                TextRole::small);
        }
        auto *column = new QWidget;
        auto *cv = new QVBoxLayout(column);
        cv->setContentsMargins(0, 0, 0, 0);
        cv->setSpacing(Space::xxs);
        for (QWidget *w : left) cv->addWidget(w);
        auto *amount = new AppText(money(line.lineTotalMinor), PosType::money(TypeSize::body, 500));
        amount->setFit(TextFit::shrink);
        amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
        amount->setMinimumWidth(kAmountMin);
        auto *lineRow = rowWidget(Space::m, {grow(column), amount}, {.margins = QMargins(0, Space::xs, 0, Space::xs)});
        lineRow->setObjectName(u"receipt-line"_s);
        v->addWidget(lineRow);
    }
    const int hidden = static_cast<int>(sale.lines.size()) - shown;
    if (hidden > 0) {
        auto *more = new AppText(l10n.tr(texts::andMore).arg(hidden), TextRole::caption);
        more->setObjectName(u"receipt-more"_s);
        v->addWidget(more);
    }
    v->addWidget(new DashedDivider);

    // 3. The summary.
    if (!options.compact) {
        v->addWidget(summaryRow(l10n.tr(texts::subtotal), money(sale.subtotalMinor)));
        // Line and ticket discounts share one row: 500 and 1000 show as minus 1500 minor units.
        // The check below also means that only a positive sum is negated, which cannot overflow.
        const std::int64_t discounts = saturatingAdd(sale.lineDiscountsMinor, sale.ticketDiscountMinor);
        if (discounts >= 1)
            v->addWidget(summaryRow(l10n.tr(texts::discounts), money(-discounts), {.colour = &AppColors::success}));
        if (sale.taxMinor > 0) v->addWidget(summaryRow(l10n.tr(texts::itbis), money(sale.taxMinor)));
    }
    auto *totalLabel = new AppText(l10n.tr(texts::total).toUpper(), PosType::title(TypeSize::section, 800));
    auto *totalAmount = new AppText(money(sale.totalMinor), textRoleStyle(TextRole::money));
    totalAmount->setObjectName(u"receipt-total"_s);
    totalAmount->setFit(TextFit::shrink);
    totalAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(rowWidget(Space::m, {grow(totalLabel), totalAmount}));
    // Without tips the amount paid would only repeat the total, so that row comes with the tips. A
    // tip with no staff name gets the shared label.
    if (!sale.tips.empty()) {
        for (const TipEntry &tip : sale.tips) {
            const QString label = tip.staffName && !tip.staffName->isEmpty() ? l10n.tr(texts::tipOf).arg(*tip.staffName)
                                                                             : l10n.tr(texts::tipShared);
            v->addWidget(summaryRow(label, money(tip.amountMinor), {.icon = u"volunteer_activism"_s}));
        }
        v->addWidget(summaryRow(l10n.tr(texts::totalPaid), money(shownPaidTotal(sale)), {.strong = true}));
    }
    if (!options.compact && sale.refundedMinor > 0)
        v->addWidget(summaryRow(l10n.tr(texts::returnedRow), money(-sale.refundedMinor),
                                {.colour = &AppColors::muted, .key = u"receipt-returned"_s}));
    if (!options.compact && !sale.payments.empty()) {
        v->addWidget(new DashedDivider);
        for (const SalePayment &payment : sale.payments) {
            // A deposit was paid earlier, so it is shown as an amount taken off, with its
            // appointment number in place of the payment method. Nothing here has checked that the
            // amount is positive, and plain negation of the lowest 64-bit value would overflow,
            // hence the saturating form.
            if (payment.isDeposit) {
                v->addWidget(summaryRow(l10n.tr(texts::depositOf).arg(payment.appointmentNumber.value_or(QString())),
                                        money(saturatingNegate(payment.amountMinor)),
                                        {.icon = u"event_available"_s, .colour = &AppColors::success}));
                continue;
            }
            QString label = payMethodLabel(payment.method, l10n);
            // The bank account wins over the reference: a transfer with both shows the bank and
            // the last four digits, and the reference is used only when there is no account.
            if (payment.bankAccount)
                label += u" · "_s + bankDisplayName(l10n, payment.bankAccount->bankName) + u" ···"_s +
                         payment.bankAccount->last4;
            else if (payment.reference && !payment.reference->isEmpty())
                label += u" ···"_s + *payment.reference;
            v->addWidget(summaryRow(label, money(payment.amountMinor), {.icon = payMethodIcon(payment.method)}));
        }
        // Inside the payments block on purpose of layout: a sale without payments shows no change
        // row either.
        if (sale.changeMinor > 0)
            v->addWidget(summaryRow(l10n.tr(texts::change), money(sale.changeMinor), {.colour = &AppColors::warning}));
    }
    if (!options.compact && sale.credit) {
        // The balance and the due date are independent; a credit may show either one, both or
        // none.
        if (sale.credit->balanceAfterMinor)
            v->addWidget(summaryRow(l10n.tr(texts::newBalance), money(*sale.credit->balanceAfterMinor),
                                    {.icon = u"menu_book"_s, .colour = &AppColors::warning, .strong = true}));
        if (sale.credit->dueDate) {
            // The month name follows the application's language and not the system's, and so does
            // the order: "Mar 5" in English, the day first in Spanish.
            const QLocale locale(l10n.isSpanish() ? u"es"_s : u"en"_s);
            const QString day =
                locale.toString(sale.credit->dueDate->toLocalTime().date(), l10n.isSpanish() ? u"d MMM"_s : u"MMM d"_s);
            v->addWidget(new AppText(l10n.tr(texts::dueOn).arg(day), TextRole::caption));
        }
    }

    // 4. The fiscal number.
    if (sale.ncf || sale.ncfType != NcfType::none) {
        v->addWidget(new DashedDivider);
        // A sale that has a fiscal type but no number yet, or an empty one, shows as pending. Both
        // branches use the same object name, so a lookup finds the fiscal row in either state.
        if (!sale.ncf || sale.ncf->isEmpty()) {
            auto *pending =
                new AppText(l10n.tr(texts::receiptPending), PosType::text(TypeSize::label, 600), &AppColors::warning);
            pending->setObjectName(u"receipt-ncf"_s);
            v->addWidget(
                rowWidget(Space::s, {new AppIcon(u"hourglass_top"_s, kRowIcon, &AppColors::warning), grow(pending)}));
        } else {
            const QString type = sale.ncfType == NcfType::b01   ? u"B01"_s
                                 : sale.ncfType == NcfType::b02 ? u"B02"_s
                                                                : QString();
            auto *ncf = new AppText(type + u" · "_s + *sale.ncf, PosType::money(TypeSize::label, 600));
            ncf->setObjectName(u"receipt-ncf"_s);
            v->addWidget(ncf);
        }
    }

    // The widgets above were made without a parent. Adding the paper to this widget's own layout
    // makes it a child of the receipt, which then deletes it.
    auto *receipt = new ReceiptPaper(paper);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(receipt);
}

}  // namespace ovra
