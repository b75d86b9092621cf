/*
 * Turns the JSON of sales, payments, lines, list rows and approvals into plain records and sums
 * the amounts they hold. Sale::fromJson drives the nested readers: it opens the employee,
 * customer, totals and fiscal objects and hands lines and payments to SaleLine and SalePayment.
 * The readers of status, payment method and unit search with the same wire functions that give the
 * spelling, so each text is written down once. A sale from the local store goes through
 * Sale::fromLocalCopy to regain its proof_local paths, and serverSaleCopy must strip those from an
 * answer before it is stored.
 */
#include "core/models/sale.h"

#include "core/models/json.h"
#include "core/money/pos_totals.h"

#include <QUrl>

#include <algorithm>
#include <array>

namespace ovra {

using namespace rules;

namespace {

// Seconds, shared by payment charges and approvals that arrive without an expiry.
constexpr qint64 kDefaultExpirySecs = 600;

// The default counts from this device's clock at the moment of reading, so reading the same JSON
// twice without the key gives two different times, and the two records compare as unequal.
QDateTime expiryOrDefault(const Json &j, const char *key) {
    return timeOrNothing(j, key).value_or(QDateTime::currentDateTime().addSecs(kDefaultExpirySecs));
}

// Linear search for the value whose wire text equals the given one exactly, case included. A value
// left out of the list is not reported: its text quietly reads as the fallback. With the statuses
// below, "voided" gives voided, but "Voided" gives completed.
template <typename E, std::size_t N>
E fromWireIn(const std::array<E, N> &values, const std::optional<QString> &text, E fallback) {
    if (!text) return fallback;
    for (const E v : values) {
        if (wire(v) == *text) return v;
    }
    return fallback;
}

}  // namespace

// Completed leaves the switch and shares the last return, which also gives a text to a number
// outside the enumeration.
QString wire(SaleStatus status) {
    switch (status) {
        case SaleStatus::awaitingPayment:
            return QStringLiteral("awaiting_payment");
        case SaleStatus::voided:
            return QStringLiteral("voided");
        case SaleStatus::partiallyRefunded:
            return QStringLiteral("partially_refunded");
        case SaleStatus::refunded:
            return QStringLiteral("refunded");
        case SaleStatus::cancelled:
            return QStringLiteral("cancelled");
        case SaleStatus::completed:
            break;
    }
    return QStringLiteral("completed");
}

// Completed is not in the list because the fallback already yields it. A new status has to be
// added here as well as in wire, or sales in that status read as completed.
SaleStatus saleStatusFromWire(const std::optional<QString> &text) {
    return fromWireIn(std::array{SaleStatus::awaitingPayment, SaleStatus::voided, SaleStatus::partiallyRefunded,
                                 SaleStatus::refunded, SaleStatus::cancelled},
                      text, SaleStatus::completed);
}

// A deposit is written as "other" too, since its own wire text lives on only as
// SalePayment::isDeposit.
QString wire(PayMethod method) {
    switch (method) {
        case PayMethod::cash:
            return QStringLiteral("cash");
        case PayMethod::card:
            return QStringLiteral("card");
        case PayMethod::transfer:
            return QStringLiteral("transfer");
        case PayMethod::ovraPay:
            return QStringLiteral("ovra_pay");
        case PayMethod::credit:
            return QStringLiteral("credit");
        case PayMethod::other:
            break;
    }
    return QStringLiteral("other");
}

PayMethod payMethodFromWire(const std::optional<QString> &text) {
    return fromWireIn(std::array{PayMethod::cash, PayMethod::card, PayMethod::transfer, PayMethod::ovraPay,
                                 PayMethod::credit, PayMethod::other},
                      text, PayMethod::other);
}

// An empty optional equals no text, so a missing type falls through both tests to none.
NcfType ncfTypeFromWire(const std::optional<QString> &text) {
    if (text == QLatin1String("B02")) return NcfType::b02;
    if (text == QLatin1String("B01")) return NcfType::b01;
    return NcfType::none;
}

// None becomes JSON null, not a text.
Json ncfTypeToJson(NcfType type) {
    switch (type) {
        case NcfType::b01:
            return "B01";
        case NcfType::b02:
            return "B02";
        case NcfType::none:
            break;
    }
    return Json();
}

QString wire(SaleUnit unit) {
    switch (unit) {
        case SaleUnit::unit:
            return QStringLiteral("unit");
        case SaleUnit::pound:
            return QStringLiteral("pound");
        case SaleUnit::kilo:
            return QStringLiteral("kilo");
        case SaleUnit::liter:
            return QStringLiteral("liter");
        case SaleUnit::gallon:
            return QStringLiteral("gallon");
        case SaleUnit::dozen:
            return QStringLiteral("dozen");
        case SaleUnit::box:
            return QStringLiteral("box");
        case SaleUnit::bag:
            return QStringLiteral("bag");
        case SaleUnit::carton:
            return QStringLiteral("carton");
        case SaleUnit::tray:
            return QStringLiteral("tray");
    }
    return QStringLiteral("unit");
}

// The list must name each unit: one missing here would still be written by wire but read back as a
// single piece.
SaleUnit saleUnitFromWire(const std::optional<QString> &text) {
    return fromWireIn(std::array{SaleUnit::unit, SaleUnit::pound, SaleUnit::kilo, SaleUnit::liter, SaleUnit::gallon,
                                 SaleUnit::dozen, SaleUnit::box, SaleUnit::bag, SaleUnit::carton, SaleUnit::tray},
                      text, SaleUnit::unit);
}

// An unknown unit text has already become SaleUnit::unit by the time it gets here, so it counts as
// whole pieces.
bool isMeasured(SaleUnit unit) {
    return unit == SaleUnit::pound || unit == SaleUnit::kilo || unit == SaleUnit::liter || unit == SaleUnit::gallon;
}

// The value of charge_token is read and dropped; the record has no field for it.
OvraPayCharge OvraPayCharge::fromJson(const Json &j) {
    (void)strictOptionalText(j, "charge_token");
    OvraPayCharge c;
    c.paymentUrl = textOrEmpty(j, "payment_url");
    c.expiresAt = expiryOrDefault(j, "expires_at");
    return c;
}

SalePayment SalePayment::fromJson(const Json &j) {
    SalePayment p;
    // The text is kept because two fields depend on it: "appointment_deposit" matches no PayMethod
    // and gives other, so only the text can tell a deposit from any other unknown method.
    const auto method = strictOptionalText(j, "method");
    p.method = payMethodFromWire(method);
    p.amountMinor = integer(j, "amount_minor");
    // Stays empty when not given, so that "no cash amount recorded" differs from 0 received.
    p.cashReceivedMinor = integerOrNothing(j, "cash_received_minor");
    p.changeMinor = integer(j, "change_minor");
    p.reference = optionalText(j, "reference");
    p.id = optionalText(j, "id");
    p.isDeposit = method == QLatin1String("appointment_deposit");
    p.appointmentNumber = optionalText(j, "appointment_number");
    p.bankAccount = optionalNested<BankAccountRef>(j, "bank_account");
    p.proof = optionalNested<PaymentProof>(j, "proof");
    // A proof that was sent wins over the flag. With the flag alone, a proof built from an empty
    // object stands for the pending one, which makes hasProof true for this payment.
    if (!p.proof && flagFalseUnlessTrue(j, "proof_pending")) p.proof = PaymentProof::fromJson(Json::object());
    return p;
}

std::int64_t SaleLine::returnableQuantity() const {
    // Both counts held at 0 or above, so the difference cannot leave the 64-bit range.
    if (quantity <= 0) return 0;
    // Sold 5 and returned 2 leaves 3; sold 5 and returned 7 gives -2, held at 0; a returned count
    // of -1 is taken as 0 and leaves 5.
    return std::max<std::int64_t>(0, quantity - std::max<std::int64_t>(0, refundedQuantity));
}

// All other fields come from fromJson, which leaves proofLocal empty, so a new payment field needs
// reading only there.
SalePayment SalePayment::fromLocalCopy(const Json &j) {
    SalePayment p = fromJson(j);
    p.proofLocal = optionalText(j, "proof_local");
    return p;
}

std::optional<SaleMeasure> SaleMeasure::fromJson(const Json &j) {
    if (!j.is_object()) return std::nullopt;
    SaleMeasure m;
    // The text is kept as it came, not mapped through saleUnitFromWire, so toJson writes an
    // unknown unit back unchanged.
    if (const Json &unit = field(j, "unit"); unit.is_string()) m.unit = toQString(unit);
    // Whole and fractional JSON numbers both pass; a number sent as text does not, and leaves 0.
    if (const Json &amount = field(j, "amount"); amount.is_number()) m.amount = amount.get<double>();
    m.unitPriceMinor = readIntOrNull(field(j, "unit_price_minor")).value_or(0);
    return m;
}

Json SaleMeasure::toJson() const {
    Json j = Json::object();
    // The ovra:: is needed: inside this member the name toJson finds the member itself, which
    // hides the free function.
    j["unit"] = ovra::toJson(unit);
    j["amount"] = amount;
    j["unit_price_minor"] = unitPriceMinor;
    return j;
}

SaleLine SaleLine::fromJson(const Json &j) {
    SaleLine l;
    l.id = textOrEmpty(j, "id");
    l.productId = strictOptionalText(j, "product_id");
    l.name = textOrEmpty(j, "name");
    l.variantLabel = optionalText(j, "variant_label");
    // A line without a quantity counts as one piece, so returnableQuantity can still offer it.
    l.quantity = integer(j, "quantity", 1);
    l.unitPriceMinor = integer(j, "unit_price_minor");
    l.lineTotalMinor = integer(j, "line_total_minor");
    l.taxMinor = integer(j, "tax_minor");
    l.measure = SaleMeasure::fromJson(field(j, "measure"));
    l.refundedQuantity = integer(j, "refunded_quantity");
    l.serviceId = optionalText(j, "service_id");
    l.staffId = optionalText(j, "staff_id");
    l.staffName = optionalText(j, "staff_name");
    l.extras = recordList<ServiceExtra>(j, "extras");
    return l;
}

Sale Sale::fromJson(const Json &j) {
    // A missing nested object reads as an empty one, so the readers below need no test of their
    // own and their fields come out empty.
    const Json &employee = objectOrEmpty(j, "employee");
    const Json &customer = objectOrEmpty(j, "customer");
    const Json &totals = objectOrEmpty(j, "totals");
    const Json &fiscal = objectOrEmpty(j, "fiscal");
    Sale s;
    s.id = requiredText(j, "id");
    s.code = strictOptionalText(j, "code").value_or(QString());
    s.localCode = optionalText(j, "local_code");
    s.status = saleStatusFromWire(strictOptionalText(j, "status"));
    s.soldAt = timeOrNow(j, "sold_at");
    s.employeeName = optionalText(employee, "name");
    s.customerName = optionalText(customer, "name");
    s.customerTaxId = optionalText(customer, "tax_id");
    s.customerId = optionalText(customer, "id");
    s.lines = recordList<SaleLine>(j, "lines");
    s.payments = recordList<SalePayment>(j, "payments");
    // The totals are taken as sent, not summed from the lines.
    s.lineDiscountsMinor = integer(totals, "line_discounts_minor");
    s.ticketDiscountMinor = integer(totals, "ticket_discount_minor");
    s.subtotalMinor = integer(totals, "subtotal_minor");
    s.taxMinor = integer(totals, "tax_minor");
    s.totalMinor = integer(totals, "total_minor");
    s.refundedMinor = integer(totals, "refunded_minor");
    s.changeMinor = integer(j, "change_minor");
    s.ncfType = ncfTypeFromWire(strictOptionalText(fiscal, "ncf_type"));
    s.ncf = optionalText(fiscal, "ncf");
    s.ovraPay = optionalNested<OvraPayCharge>(j, "ovra_pay");
    s.receiptUrl = optionalText(j, "receipt_url");
    s.reviewFlags = textList(j, "review_flags");
    s.warnings = textList(j, "warnings");
    s.currencyCode = strictOptionalText(j, "currency_code").value_or(QStringLiteral("DOP"));
    s.credit = optionalNested<SaleCredit>(j, "credit");
    s.tips = recordList<TipEntry>(j, "tips");
    return s;
}

Sale Sale::fromLocalCopy(const Json &j) {
    Sale s = fromJson(j);
    // Replaces the payments fromJson has just read, since that pass leaves out proof_local; the
    // rest of the sale stays as it was read.
    s.payments = readList(field(j, "payments"), [](const Json &item) { return SalePayment::fromLocalCopy(item); });
    return s;
}

Json serverSaleCopy(const Json &sale) {
    // Works on a copy, so the caller's JSON keeps its keys.
    Json copy = sale.is_object() ? sale : Json::object();
    // Looked up with find because operator[] would add a null "payments" to a sale that has none.
    if (auto payments = copy.find("payments"); payments != copy.end() && payments->is_array()) {
        for (Json &payment : *payments)
            if (payment.is_object()) payment.erase("proof_local");
    }
    // Overwrites any value the answer carried, and is set on the empty object too.
    copy["pending_sync"] = false;
    return copy;
}

// Looks at proof only; a proofLocal path by itself does not count.
bool Sale::hasProof() const {
    return std::any_of(payments.begin(), payments.end(), [](const SalePayment &p) { return p.proof.has_value(); });
}

bool Sale::hasCash() const {
    return std::any_of(payments.begin(), payments.end(),
                       [](const SalePayment &p) { return p.method == PayMethod::cash; });
}

// No tips give 0. Each step is checked, so a running sum that leaves 64 bits is refused even if a
// later negative amount would bring it back.
std::int64_t Sale::tipsMinor() const {
    std::int64_t sum = 0;
    for (const auto &t : tips) sum = checkedAdd(sum, t.amountMinor);
    return sum;
}

std::int64_t Sale::paidTotalMinor() const {
    return checkedAdd(totalMinor, tipsMinor());
}

// Goes by the flag, not by the method, since other covers more than deposits.
std::int64_t Sale::depositsMinor() const {
    std::int64_t sum = 0;
    for (const auto &p : payments) {
        if (p.isDeposit) sum = checkedAdd(sum, p.amountMinor);
    }
    return sum;
}

// Total 10000, tips 1000 and deposits 3000 give 8000. Deposits of 12000 would give -1000, which is
// held at 0.
std::int64_t Sale::voidRefundMinor() const {
    return std::max<std::int64_t>(0, checkedSub(paidTotalMinor(), depositsMinor()));
}

SaleSummary SaleSummary::fromJson(const Json &j) {
    // Read once, for both the proof test and the methods below.
    const auto payments = recordList<SalePayment>(j, "payments");
    SaleSummary s;
    // A row may carry the flag, the payments or both; either one is enough.
    s.hasProof = flagFalseUnlessTrue(j, "has_proof") ||
                 std::any_of(payments.begin(), payments.end(), [](const auto &p) { return p.proof.has_value(); });
    const auto flags = textList(j, "review_flags");
    s.tipsReview = std::find(flags.begin(), flags.end(), QStringLiteral("tips_review")) != flags.end();
    s.id = requiredText(j, "id");
    s.code = optionalText(j, "local_code").value_or(QString());
    // An empty local code counts as none and gives way to the server's code.
    if (s.code.isEmpty()) s.code = strictOptionalText(j, "code").value_or(QString());
    s.status = saleStatusFromWire(strictOptionalText(j, "status"));
    s.soldAt = timeOrNow(j, "sold_at");
    const Json &totalsTotal = field(objectOrEmpty(j, "totals"), "total_minor");
    // Only a null nested total gives way to the flat one: a nested 0 beside a flat 500 stays 0.
    s.totalMinor = readInt(totalsTotal.is_null() ? field(j, "total_minor") : totalsTotal);
    s.employeeName = optionalText(objectOrEmpty(j, "employee"), "name");
    for (const auto &p : payments) s.methods.push_back(p.method);
    const Json &methods = field(j, "methods");
    if (methods.is_array()) {
        // An unknown text is added as other, not skipped.
        for (const auto &text : readStrings(methods)) s.methods.push_back(payMethodFromWire(text));
    }
    return s;
}

Approval Approval::fromJson(const Json &j) {
    const Json &by = objectOrEmpty(j, "approved_by");
    Approval a;
    a.approvalToken = requiredText(j, "approval_token");
    a.approvedById = textOrEmpty(by, "id");
    a.approvedByName = textOrEmpty(by, "name");
    a.expiresAt = expiryOrDefault(j, "expires_at");
    a.actions = textList(j, "actions");
    return a;
}

// This approval stays unchanged; the copy keeps its token, approver and expiry, so narrowing the
// actions does not extend the time.
Approval Approval::withActions(std::vector<QString> newActions) const {
    Approval a = *this;
    a.actions = std::move(newActions);
    return a;
}

bool isOpenableReceiptLink(const QString &link) {
    // Spaces around the link are dropped first. Strict mode makes a malformed link invalid, where
    // the default mode would try to repair it.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A bare path is a valid relative URL, so validity alone is not enough: its empty scheme is
    // what refuses it, and the host test refuses a scheme with nothing to reach.
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
           !url.host().isEmpty();
}

}  // namespace ovra
