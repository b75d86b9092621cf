/*
 * Turns sales, returns, account payments and shift totals into flat lists of items, and the order
 * in which items are appended is the order on paper. Each public builder first gets the column
 * count for the paper, then adds its sections from top to bottom through the small helpers.
 * twoColumns and wrap fold text with asciiSafe before measuring it, so one character counts as one
 * column; a text pushed directly as RText gets no wrapping. Amounts arrive in minor units and are
 * only formatted here, apart from adding up the discounts and adding the tips to the total.
 */
#include "core/hardware/printer/receipt_layout.h"

#include "core/models/json.h"
#include "core/money/money.h"

#include <QRegularExpression>

#include <algorithm>

namespace ovra {

namespace {

// Gives 16 characters, so a date row fits even the 32 columns of narrow paper; these rows are
// pushed without wrapping.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");

// What folded() gives for a character that is left out of the printed text.
constexpr char32_t kDroppedCodePoint = 0;

// Gives at most one character for each code point, so a width counted after folding holds. That is
// why the euro sign becomes a single E and not a longer code. kDroppedCodePoint is a signal, not
// text: the caller has to test for it before adding the result to a string.
char32_t folded(char32_t c) {
    switch (c) {
        case 0xE1:
        case 0xE0:
        case 0xE4:
        case 0xE2:
        case 0xE3:
            return U'a';
        case 0xC1:
        case 0xC0:
        case 0xC4:
        case 0xC2:
        case 0xC3:
            return U'A';
        case 0xE9:
        case 0xE8:
        case 0xEB:
        case 0xEA:
            return U'e';
        case 0xC9:
        case 0xC8:
        case 0xCB:
        case 0xCA:
            return U'E';
        case 0xED:
        case 0xEC:
        case 0xEF:
        case 0xEE:
            return U'i';
        case 0xCD:
        case 0xCC:
        case 0xCF:
        case 0xCE:
            return U'I';
        case 0xF3:
        case 0xF2:
        case 0xF6:
        case 0xF4:
        case 0xF5:
            return U'o';
        case 0xD3:
        case 0xD2:
        case 0xD6:
        case 0xD4:
        case 0xD5:
            return U'O';
        case 0xFA:
        case 0xF9:
        case 0xFC:
        case 0xFB:
            return U'u';
        case 0xDA:
        case 0xD9:
        case 0xDC:
        case 0xDB:
            return U'U';
        case 0xF1:
            return U'n';
        case 0xD1:
            return U'N';
        case 0xE7:
            return U'c';
        case 0xC7:
            return U'C';
        // The inverted marks that open a Spanish question or exclamation: plain ASCII, which is all a receipt is
        // sent in, has none, and a "!" or "?" in front of the sentence reads wrong. They are left out; the
        // closing mark stays.
        case 0xBF:
        case 0xA1:
            return kDroppedCodePoint;
        case 0xB7:
            return U'-';
        case 0xD7:
            return U'x';
        case 0x20AC:
            return U'E';
        case 0x2212:
        case 0x2013:
        case 0x2014:
            return U'-';
        case 0x201C:
        case 0x201D:
            return U'"';
        case 0x2018:
        case 0x2019:
            return U'\'';
        case 0xAB:
        case 0xBB:
            return U'"';
        default:
            break;
    }
    // Line breaks and tabs end up here too. Text that may hold them has to be split at white space
    // first, as wrap does, or each one becomes a question mark.
    if (c < 32 || c > 126) return U'?';
    return c;
}

// Text that is already as wide as the column comes back whole, so a long amount loses no digits
// but can exceed the width.
QString padLeft(const QString &text, int width) {
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

// One left-aligned text item per line.
void addRows(std::vector<ReceiptItem> &items, const QStringList &lines, bool bold = false, bool big = false) {
    // The lines must already be folded and wrapped. For big text the caller has to wrap at half
    // the columns, because the flag only marks the item and changes no width here.
    for (const QString &line : lines) items.push_back(RText{.text = line, .bold = bold, .big = big});
}

// The text wrapped at the full width, one centred line each.
void addCentred(std::vector<ReceiptItem> &items, const QString &text, int columns) {
    for (const QString &line : wrap(text, columns)) items.push_back(RText{.text = line, .align = ReceiptAlign::center});
}

// The business name: big bold centred lines at half the columns.
void addBusinessName(std::vector<ReceiptItem> &items, const BusinessInfo &business, int columns) {
    // A big character covers two columns, so a name line holds 16 characters on 32 columns and 24
    // on 48.
    for (const QString &line : wrap(business.name, columns / 2))
        items.push_back(RText{.text = line, .bold = true, .align = ReceiptAlign::center, .big = true});
}

// A row indented by two columns under the row above it, its right text still ending at the last column.
void addIndentedRow(std::vector<ReceiptItem> &items, const QString &left, const QString &right, int columns) {
    // The indent is added after wrapping, because wrap discards leading white space. On 32 columns
    // the row is built 30 wide, and the two spaces bring it back to 32.
    for (const QString &line : twoColumns(left, right, columns - 2))
        items.push_back(RText{.text = QStringLiteral("  ") + line});
}

QString localText(const QDateTime &time) {
    return time.toLocalTime().toString(kDateTimeFormat);
}

QString unitSymbol(const QString &unit) {
    if (unit == QLatin1String("pound")) return QStringLiteral("lb");
    if (unit == QLatin1String("kilo")) return QStringLiteral("kg");
    if (unit == QLatin1String("liter")) return QStringLiteral("L");
    if (unit == QLatin1String("gallon")) return QStringLiteral("gal");
    // A unit without a symbol above prints under its own name, which may hold accents; addSaleLine
    // folds the finished row for that reason.
    return unit;
}

// The local code wins when a sale has both. Sale and return receipts both take the code from here,
// so they name a sale by the same rule.
QString saleCode(const Sale &sale) {
    return sale.localCode.value_or(sale.code);
}

bool isBlank(const QString &text) {
    return text.trimmed().isEmpty();
}

// Builds a main row with the line total at the right, then detail rows indented by two. A quantity
// of 3 gives "3 x Coffee" with the total, and below it "3 x" with the unit price; a quantity of 1
// gives the main row alone. A measured line ignores the quantity and shows its measure instead.
void addSaleLine(std::vector<ReceiptItem> &items, const ReceiptData &data, const SaleLine &line, int columns) {
    const bool measured = line.measure.has_value();
    QString left;
    if (!measured && line.quantity >= 2) left += QString::number(line.quantity) + QStringLiteral(" x ");
    left += line.name;
    if (line.variantLabel) left += QLatin1Char(' ') + *line.variantLabel;
    addRows(items, twoColumns(left, data.money(line.lineTotalMinor), columns));

    if (!measured && line.quantity > 1) {
        items.push_back(RText{.text = QStringLiteral("  ") + QString::number(line.quantity) + QStringLiteral(" x ") +
                                      data.money(line.unitPriceMinor)});
    }
    // The amount has three decimals whatever its value: 1.5 pounds print as "1.500 lb x" and the
    // price per unit.
    if (measured) {
        const SaleMeasure &m = *line.measure;
        items.push_back(
            RText{.text = asciiSafe(QStringLiteral("  ") + QString::number(m.amount, 'f', 3) + QLatin1Char(' ') +
                                    unitSymbol(m.unit) + QStringLiteral(" x ") + data.money(m.unitPriceMinor))});
    }
    if (line.staffName) {
        items.push_back(
            RText{.text = asciiSafe(QStringLiteral("  ") + data.labels.by + QLatin1Char(' ') + *line.staffName)});
    }
}

void addPayment(std::vector<ReceiptItem> &items, const ReceiptData &data, const SalePayment &payment, int columns) {
    const ReceiptLabels &labels = data.labels;
    // A deposit is shown as a deduction, with a minus, and returns early: its method, bank account
    // and cash received are not printed.
    if (payment.isDeposit) {
        const QString left =
            asciiSafe(labels.apptDeposit + QLatin1Char(' ') + payment.appointmentNumber.value_or(QString())).trimmed();
        addRows(items, twoColumns(left, QStringLiteral("-") + data.money(payment.amountMinor), columns));
        return;
    }
    QString text = methodLabel(payment.method, labels);
    // The bank account goes before the reference: a payment that has both shows the bank's name
    // and last digits, and the reference is left out.
    if (payment.bankAccount) {
        text +=
            QStringLiteral(" - ") + payment.bankAccount->bankName + QStringLiteral(" ...") + payment.bankAccount->last4;
    } else if (payment.reference) {
        text += QStringLiteral(" ...") + *payment.reference;
    }
    addRows(items, twoColumns(text, data.money(payment.amountMinor), columns));
    // Printed only when more was handed over than this payment takes: 500.00 for 450.00 adds the
    // row, the exact sum does not. The change is not worked out here; saleReceiptItems prints it
    // once for the whole sale.
    if (payment.cashReceivedMinor && payment.amountMinor < *payment.cashReceivedMinor) {
        addIndentedRow(items, labels.received, data.money(*payment.cashReceivedMinor), columns);
    }
}

}  // namespace

int receiptColumns(int paperMm) {
    return paperMm < 80 ? 32 : 48;
}

QString asciiSafe(const QString &text) {
    QString out;
    // Whole code points are folded, not UTF-16 units: an emoji stored as two units becomes one
    // question mark instead of two.
    const auto codePoints = text.toUcs4();
    out.reserve(codePoints.size());
    for (const char32_t c : codePoints) {
        const char32_t plain = folded(c);
        // folded() returns nothing above 126, so the cast to char16_t loses nothing.
        if (plain != kDroppedCodePoint) out += QChar(char16_t(plain));
    }
    return out;
}

// Fills lines greedily; `current` is the line being filled and never exceeds the width. At width
// 8, "Total a pagar" gives "Total a" (7 characters) and then "pagar", because adding it would need
// 13.
QStringList wrap(const QString &text, int width) {
    // With a width of zero the cutting loop below would take nothing off the word and never end.
    width = std::max(width, 1);
    QStringList lines;
    QString current;
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    const auto pieces = text.split(kSpace, Qt::SkipEmptyParts);
    for (const QString &raw : pieces) {
        // Folding comes after the split, since it would turn line breaks into question marks, and
        // before any measuring, since it can shorten a word.
        QString piece = asciiSafe(raw);
        // A word made only of dropped marks leaves nothing; going on with it would add a stray
        // space to the line.
        if (piece.isEmpty()) continue;
        // The line in hand is closed first, so the text keeps its order. At width 5, "ab abcdefgh"
        // gives "ab" and "abcde", while "fgh" stays in hand and can share its line with the next
        // words.
        while (piece.size() > width) {
            if (!current.isEmpty()) {
                lines << current;
                current.clear();
            }
            lines << piece.left(width);
            piece = piece.mid(width);
        }
        if (!current.isEmpty()) {
            if (current.size() + 1 + piece.size() <= width) {
                current += QLatin1Char(' ') + piece;
                continue;
            }
            lines << current;
        }
        current = piece;
    }
    // Blank text gives an empty list, not one empty line, and twoColumns tests for exactly that.
    if (!current.isEmpty()) lines << current;
    return lines;
}

QStringList twoColumns(const QString &left, const QString &right, int width) {
    const QString r = asciiSafe(right);
    // The left text gives up the right text's columns and one blank, provided that 8 or more
    // remain. At width 32 an amount of 8 characters leaves 23. One of 24 would leave 7, so the
    // left text is wrapped at the full 32 instead.
    const int leftWidth = width - int(r.size()) - 1 >= 8 ? width - int(r.size()) - 1 : width;
    QStringList lines = wrap(left, leftWidth);
    if (lines.isEmpty()) return {padLeft(r, width)};
    // This refers into the list, and appending may move the list's storage, so `last` must not be
    // used after the append below.
    QString &last = lines.last();
    // Cannot happen after the narrowed wrap, where 23 + 1 + 8 is just 32. It is for the full-width
    // wrap, whose last line may leave too little room.
    if (last.size() + 1 + r.size() > width) {
        lines << padLeft(r, width);
    } else {
        last += QString(width - int(r.size()) - int(last.size()), QLatin1Char(' ')) + r;
    }
    return lines;
}

// Sections are parted by rules: head, sale details, lines, totals, payments, then the tax receipt,
// QR code and closing text where they apply. An optional value that is not set adds no row.
std::vector<ReceiptItem> saleReceiptItems(const ReceiptData &data, int paperMm) {
    const int columns = receiptColumns(paperMm);
    const int half = columns / 2;
    const Sale &sale = data.sale;
    const BusinessInfo &business = data.business;
    const ReceiptLabels &labels = data.labels;
    std::vector<ReceiptItem> items;

    if (data.logo) items.push_back(RLogo{*data.logo});
    addBusinessName(items, business, columns);
    // Every line of the head wraps at the paper's width, so that a long value never runs past the edge and is
    // broken by the printer out of alignment.
    if (business.rnc) addCentred(items, QStringLiteral("RNC ") + *business.rnc, columns);
    if (business.address) addCentred(items, *business.address, columns);
    if (business.phone) addCentred(items, *business.phone, columns);
    if (data.header && !isBlank(*data.header)) addCentred(items, *data.header, columns);
    items.push_back(RHr{});

    // The empty right text makes this a wrap at one column less than the paper, with the last line
    // filled up with blanks.
    addRows(items, twoColumns(labels.sale + QLatin1Char(' ') + saleCode(sale), QString(), columns));
    items.push_back(RText{.text = localText(sale.soldAt)});
    if (sale.employeeName) addRows(items, wrap(labels.cashier + QStringLiteral(": ") + *sale.employeeName, columns));
    if (sale.customerName) {
        QString customer = labels.customer + QStringLiteral(": ") + *sale.customerName;
        if (sale.customerTaxId) customer += QStringLiteral(" (") + *sale.customerTaxId + QLatin1Char(')');
        addRows(items, wrap(customer, columns));
    }
    items.push_back(RHr{});

    for (const SaleLine &line : sale.lines) addSaleLine(items, data, line, columns);
    items.push_back(RHr{});

    addRows(items, twoColumns(labels.subtotal, data.money(sale.subtotalMinor), columns));
    // Both kinds of discount share one row: 50.00 off the lines and 20.00 off the ticket print as
    // -70.00. A sum of zero prints no row.
    const std::int64_t discounts = sale.lineDiscountsMinor + sale.ticketDiscountMinor;
    if (discounts > 0)
        addRows(items, twoColumns(labels.discounts, QStringLiteral("-") + data.money(discounts), columns));
    if (sale.taxMinor > 0) addRows(items, twoColumns(labels.itbis, data.money(sale.taxMinor), columns));
    // Wrapped at half the columns because the row is big; at the full width it would take twice
    // the paper.
    addRows(items, twoColumns(labels.total, data.money(sale.totalMinor), half), true, true);
    for (const TipEntry &tip : sale.tips) {
        QString left = labels.tip;
        if (tip.staffName) left += QLatin1Char(' ') + *tip.staffName;
        addRows(items, twoColumns(asciiSafe(left), data.money(tip.amountMinor), columns));
    }
    // The total above leaves the tips out, so this row adds them: 1000.00 with 100.00 in tips
    // gives 1100.00. Without tips it would only repeat the total.
    if (!sale.tips.empty()) {
        addRows(items, twoColumns(labels.totalPaid, data.money(sale.totalMinor + sale.tipsMinor()), columns), true);
    }
    items.push_back(RHr{});

    for (const SalePayment &payment : sale.payments) addPayment(items, data, payment, columns);
    if (sale.changeMinor > 0) addRows(items, twoColumns(labels.change, data.money(sale.changeMinor), columns), true);
    if (sale.credit) {
        // Balance and due date are tested separately, and an unknown balance is left out instead
        // of being shown as zero.
        if (sale.credit->balanceAfterMinor) {
            addRows(items, twoColumns(labels.newBalance, data.money(*sale.credit->balanceAfterMinor), columns), true);
        }
        if (sale.credit->dueDate) {
            const QString due = sale.credit->dueDate->toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
            addRows(items, twoColumns(labels.due, due, columns));
        }
    }

    if (sale.ncf) {
        items.push_back(RHr{});
        const QString type = sale.ncfType == NcfType::b01   ? QStringLiteral("B01")
                             : sale.ncfType == NcfType::b02 ? QStringLiteral("B02")
                                                            : QString();
        items.push_back(RText{.text = labels.taxReceipt + QLatin1Char(' ') + type, .align = ReceiptAlign::center});
        items.push_back(RText{.text = *sale.ncf, .bold = true, .align = ReceiptAlign::center});
    } else if (sale.ncfType != NcfType::none) {
        items.push_back(RHr{});
        // The pending text needs both conditions: no local code and at least one review flag. A
        // sale that has a local code gets the text about syncing even when it is flagged.
        const bool pending = !sale.localCode && !sale.reviewFlags.empty();
        addCentred(items, pending ? labels.taxReceiptPending : labels.taxReceiptOnSync, columns);
    }

    // A copy kept before the receipt pages' address was set may hold a bare path: no phone opens it, so no QR.
    if (sale.receiptUrl && isOpenableReceiptLink(*sale.receiptUrl)) {
        items.push_back(RFeed{1});
        addCentred(items, labels.scanReceipt, columns);
        // The link is neither folded nor wrapped, since a changed or cut link would no longer lead
        // to the receipt.
        items.push_back(RQr{*sale.receiptUrl});
    }

    // An unset footer and a blank one differ: unset falls back to the thanks text, while a footer
    // of only spaces prints no closing at all.
    const QString closing = data.footer.value_or(labels.thanks);
    if (!isBlank(closing)) {
        items.push_back(RFeed{1});
        for (const QString &line : wrap(closing, columns))
            items.push_back(RText{.text = line, .bold = true, .align = ReceiptAlign::center});
    }
    items.push_back(RFeed{3});
    return items;
}

// The refunded amount comes from the caller and is not checked against the sale, which supplies
// only its code and payment method here.
std::vector<ReceiptItem> refundReceiptItems(const ReceiptData &data, std::int64_t refundedMinor, int paperMm,
                                            const QDateTime &now) {
    const int columns = receiptColumns(paperMm);
    const ReceiptLabels &labels = data.labels;
    std::vector<ReceiptItem> items;
    addBusinessName(items, data.business, columns);
    items.push_back(RHr{});
    items.push_back(RText{.text = labels.returnReceipt, .bold = true, .align = ReceiptAlign::center});
    addRows(items, twoColumns(labels.sale + QLatin1Char(' ') + saleCode(data.sale), QString(), columns));
    // A default QDateTime is invalid, and that is what selects the clock; passing a valid time
    // makes the result repeatable.
    items.push_back(RText{.text = localText(now.isValid() ? now : QDateTime::currentDateTime())});
    items.push_back(RHr{});
    addRows(items, twoColumns(labels.refunded, data.money(refundedMinor), columns / 2), true, true);
    // Only the first payment is named, so a sale paid by card and then cash shows the card. A sale
    // without payments has no such row.
    if (!data.sale.payments.empty()) {
        addRows(items,
                twoColumns(labels.refundMethod, methodLabel(data.sale.payments.front().method, labels), columns));
    }
    items.push_back(RFeed{3});
    return items;
}

// Works without a Sale: all values come as arguments, and methodText is already the name to print,
// so it does not go through methodLabel.
std::vector<ReceiptItem> creditPaymentItems(std::int64_t amountMinor, const QDateTime &paidAt,
                                            std::optional<std::int64_t> newBalanceMinor, const BusinessInfo &business,
                                            std::optional<std::int64_t> receivedMinor, std::int64_t changeMinor,
                                            const QString &customerName, const ReceiptLabels &labels,
                                            const QString &methodText, int paperMm) {
    const int columns = receiptColumns(paperMm);
    const auto money = [&](std::int64_t minor) { return formatMoney(minor, business.currencyCode); };
    std::vector<ReceiptItem> items;
    addBusinessName(items, business, columns);
    items.push_back(RHr{});
    items.push_back(RText{.text = labels.payment, .bold = true, .align = ReceiptAlign::center});
    // Printed in local time, like every other date on a receipt.
    items.push_back(RText{.text = localText(paidAt)});
    addRows(items, wrap(labels.customer + QStringLiteral(": ") + asciiSafe(customerName), columns));
    items.push_back(RHr{});
    addRows(items, twoColumns(labels.total, money(amountMinor), columns / 2), true, true);
    addRows(items, twoColumns(labels.paymentMethod, methodText, columns));
    // As on a sale receipt, the received sum is shown only when it exceeds the amount paid.
    if (receivedMinor && amountMinor < *receivedMinor) {
        addRows(items, twoColumns(labels.received, money(*receivedMinor), columns));
    }
    if (changeMinor > 0) addRows(items, twoColumns(labels.change, money(changeMinor), columns), true);
    // Without a known balance the rule is left out along with the row, so no empty section is
    // printed.
    if (newBalanceMinor) {
        items.push_back(RHr{});
        addRows(items, twoColumns(labels.newBalance, money(*newBalanceMinor), columns), true);
    }
    items.push_back(RFeed{3});
    return items;
}

// X and Z reports share this layout; `closing` changes the title and allows the counted cash rows.
// The figures are taken from the summary as they are, so expected cash is not recalculated from
// the rows printed above it.
std::vector<ReceiptItem> shiftReportItems(const BusinessInfo &business, const QString &staffName,
                                          const ReceiptLabels &labels, int paperMm, const Shift &shift,
                                          const ShiftSummary &summary, bool closing) {
    const int columns = receiptColumns(paperMm);
    const auto money = [&](std::int64_t minor) { return formatMoney(minor, business.currencyCode); };
    const auto row = [&](std::vector<ReceiptItem> &items, const QString &left, const QString &right,
                         bool bold = false) { addRows(items, twoColumns(left, right, columns), bold); };
    std::vector<ReceiptItem> items;
    addBusinessName(items, business, columns);
    items.push_back(RHr{});
    items.push_back(
        RText{.text = closing ? labels.zReport : labels.xReport, .bold = true, .align = ReceiptAlign::center});
    items.push_back(RText{.text = labels.shift + QStringLiteral(" #") + QString::number(shift.number)});
    items.push_back(RText{.text = localText(shift.openedAt)});
    addRows(items, wrap(labels.cashier + QStringLiteral(": ") + staffName, columns));
    items.push_back(RHr{});

    row(items, labels.openingFloat, money(summary.openingFloatMinor));
    row(items, labels.cashSales, money(summary.cashSalesMinor));
    row(items, labels.cashIn, money(summary.cashInMinor));
    // A zero is never shown with a minus.
    const auto minus = [&](std::int64_t minor) { return minor == 0 ? money(0) : QStringLiteral("-") + money(minor); };
    // Cash out, refunds and discounts must come as positive amounts, because minus() puts its sign
    // in front of whatever money() returns.
    row(items, labels.cashOut, minus(summary.cashOutMinor));
    row(items, labels.cashRefunds, minus(summary.cashRefundsMinor));
    row(items, labels.expectedCash, money(summary.expectedCashMinor), true);
    // An X report leaves the count out even if the shift has one, and a Z report leaves it out
    // when no count was recorded. A count without a stored difference shows a difference of zero.
    if (closing && shift.countedCashMinor) {
        row(items, labels.countedCash, money(*shift.countedCashMinor));
        row(items, labels.difference, money(shift.differenceMinor.value_or(0)), true);
    }
    items.push_back(RHr{});

    row(items, labels.sales, money(summary.salesTotalMinor), true);
    for (const MethodTotal &total : summary.byMethod)
        row(items, methodLabel(total.method, labels), money(total.totalMinor));
    if (summary.salesTaxMinor > 0) row(items, labels.itbis, money(summary.salesTaxMinor));
    // Printed even at zero, unlike the tax row above and the discounts row of a sale receipt.
    row(items, labels.discounts, minus(summary.salesDiscountsMinor));
    items.push_back(RFeed{3});
    return items;
}

}  // namespace ovra
