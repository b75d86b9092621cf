/*
 * Reads customer-credit replies into structs and writes back the client, the account row and the
 * credit part of a sale. A CreditPaymentResult holds a payment and a full account, and the account
 * in turn holds a row, its aging, open sales and payments. Enums pass through one table each for
 * both directions, and the FromWire functions decide what an unknown text becomes. Some missing
 * times are replaced by the current time, so reading the same reply twice can give records that
 * compare unequal.
 */
#include "core/models/credit.h"

#include "core/models/json.h"

namespace ovra {

using namespace rules;

namespace {

// Used only when the reply gives no expiry; it is counted from the clock of this device.
constexpr std::int64_t kChargeLifetimeSecs = 600;

// Finds the enum value for a text by exact, case-sensitive comparison: "cash" matches and "Cash"
// does not. Missing and unknown text both give nothing, which leaves the fallback to the caller.
template <typename Enum, std::size_t N>
std::optional<Enum> fromTable(const std::optional<QString> &text, const std::pair<Enum, const char *> (&table)[N]) {
    if (!text) return std::nullopt;
    for (const auto &[value, name] : table) {
        if (*text == QLatin1String(name)) return value;
    }
    return std::nullopt;
}

// The reverse lookup. A value without a row in the table gives an empty text and no compile error,
// so a new enumerator needs its row as well.
template <typename Enum, std::size_t N>
QString toWire(Enum value, const std::pair<Enum, const char *> (&table)[N]) {
    for (const auto &[v, name] : table) {
        if (v == value) return QString::fromLatin1(name);
    }
    return {};
}

constexpr std::pair<CreditBlockReason, const char *> kBlockReasons[] = {
    {CreditBlockReason::manual, "manual"},
    {CreditBlockReason::overdue, "overdue"},
};

// The enumerator is called returned because return is a C++ keyword; the wire text is still
// "return".
constexpr std::pair<CreditPayMethod, const char *> kPayMethods[] = {
    {CreditPayMethod::cash, "cash"},         {CreditPayMethod::card, "card"},
    {CreditPayMethod::transfer, "transfer"}, {CreditPayMethod::ovraPay, "ovra_pay"},
    {CreditPayMethod::returned, "return"},
};

constexpr std::pair<CreditPayStatus, const char *> kPayStatuses[] = {
    {CreditPayStatus::pending, "pending"},
    {CreditPayStatus::captured, "captured"},
    {CreditPayStatus::cancelled, "cancelled"},
};

}  // namespace

QString wire(CreditBlockReason reason) {
    return toWire(reason, kBlockReasons);
}
std::optional<CreditBlockReason> creditBlockReasonFromWire(const std::optional<QString> &text) {
    return fromTable(text, kBlockReasons);
}

QString wire(CreditPayMethod method) {
    return toWire(method, kPayMethods);
}
// An unknown method is not kept anywhere: "cheque" reads as cash and would be written back as
// "cash".
CreditPayMethod creditPayMethodFromWire(const std::optional<QString> &text) {
    return fromTable(text, kPayMethods).value_or(CreditPayMethod::cash);
}

QString wire(CreditPayStatus status) {
    return toWire(status, kPayStatuses);
}
CreditPayStatus creditPayStatusFromWire(const std::optional<QString> &text) {
    return fromTable(text, kPayStatuses).value_or(CreditPayStatus::captured);
}

CreditClient CreditClient::fromJson(const Json &j) {
    CreditClient c;
    c.id = textOrEmpty(j, "id");
    c.name = textOrEmpty(j, "name");
    c.phone = optionalText(j, "phone");
    c.taxId = optionalText(j, "tax_id");
    return c;
}

Json CreditClient::toJson() const {
    Json j = Json::object();
    j["id"] = ovra::toJson(id);
    j["name"] = ovra::toJson(name);
    j["phone"] = ovra::toJson(phone);
    j["tax_id"] = ovra::toJson(taxId);
    return j;
}

CreditAccountRow CreditAccountRow::fromJson(const Json &j, const std::optional<CreditClient> &client) {
    CreditAccountRow r;
    // The "client" key is looked up only when the caller gives no client. Rows that
    // CustomerRow::toJson writes have no such key and depend on the client passed in.
    r.client = client ? *client : nested<CreditClient>(j, "client");
    r.limitMinor = integer(j, "limit_minor", 0);
    r.balanceMinor = integer(j, "balance_minor", 0);
    r.availableMinor = integer(j, "available_minor", 0);
    r.overdueMinor = integer(j, "overdue_minor", 0);
    r.oldestOverdueDays = integer(j, "oldest_overdue_days", 0);
    r.blocked = flagFalseUnlessTrue(j, "blocked");
    // An unknown reason gives nothing, so a row can be blocked without a blockReason.
    r.blockReason = creditBlockReasonFromWire(optionalText(j, "block_reason"));
    r.lastPurchaseAt = timeOrNothing(j, "last_purchase_at");
    r.lastPaymentAt = timeOrNothing(j, "last_payment_at");
    return r;
}

Json CreditAccountRow::toJson() const {
    Json j = Json::object();
    j["client"] = client.toJson();
    j["limit_minor"] = limitMinor;
    j["balance_minor"] = balanceMinor;
    j["available_minor"] = availableMinor;
    j["overdue_minor"] = overdueMinor;
    j["oldest_overdue_days"] = oldestOverdueDays;
    j["blocked"] = blocked;
    // wire takes a plain enum value, so an unset reason has to be caught first; it is written as
    // null.
    j["block_reason"] = blockReason ? ovra::toJson(wire(*blockReason)) : Json();
    j["last_purchase_at"] = timeToJson(lastPurchaseAt);
    j["last_payment_at"] = timeToJson(lastPaymentAt);
    return j;
}

// Both parameters have the same type and the available amount comes first, so swapped arguments
// would compile. The limit, the overdue amount and the blocked flag are copied as they are, not
// worked out again from the new amounts.
CreditAccountRow CreditAccountRow::copyWith(std::int64_t availableMinor, std::int64_t balanceMinor) const {
    CreditAccountRow r = *this;
    r.availableMinor = availableMinor;
    r.balanceMinor = balanceMinor;
    return r;
}

CreditAging CreditAging::fromJson(const Json &j) {
    CreditAging a;
    // The four amounts are taken as sent; their sum is not compared with the balance of the
    // account.
    a.d0_30 = integer(j, "d0_30", 0);
    a.d31_60 = integer(j, "d31_60", 0);
    a.d61_90 = integer(j, "d61_90", 0);
    a.d90Plus = integer(j, "d90_plus", 0);
    return a;
}

CreditOpenSale CreditOpenSale::fromJson(const Json &j) {
    CreditOpenSale s;
    s.orderId = textOrEmpty(j, "order_id");
    s.code = textOrEmpty(j, "code");
    // soldAt is not optional, so a missing time needs some value. A missing due date stays unset
    // instead.
    s.soldAt = timeOrNothing(j, "sold_at").value_or(QDateTime::currentDateTime());
    s.pendingMinor = integer(j, "pending_minor", 0);
    s.dueDate = timeOrNothing(j, "due_date");
    s.daysOverdue = integer(j, "days_overdue", 0);
    return s;
}

CreditPayment CreditPayment::fromJson(const Json &j) {
    CreditPayment p;
    p.id = textOrEmpty(j, "id");
    p.clientId = textOrEmpty(j, "client_id");
    p.method = creditPayMethodFromWire(optionalText(j, "method"));
    p.amountMinor = integer(j, "amount_minor", 0);
    p.cashReceivedMinor = integerOrNothing(j, "cash_received_minor");
    p.changeMinor = integer(j, "change_minor", 0);
    p.statusText = optionalText(j, "status");
    // Derived from statusText, which must therefore be set first. A status of "refunded" is kept
    // there as written while status becomes captured.
    p.status = creditPayStatusFromWire(p.statusText);
    p.createdAt = timeOrNothing(j, "created_at").value_or(QDateTime::currentDateTime());
    p.employeeName = optionalText(field(j, "employee"), "name");
    // The allocations are not kept, but their strict fields still decide whether the payment reads.
    (void)readList(field(j, "allocations"), [](const Json &allocation) {
        (void)strictOptionalText(allocation, "invoice_id");
        (void)strictOptionalText(allocation, "order_id");
        // readList collects what the callback returns, so it must return something; the resulting
        // list is thrown away.
        return 0;
    });
    return p;
}

CreditAccount CreditAccount::fromJson(const Json &j, const std::optional<CreditClient> &client) {
    CreditAccount a;
    // The row is read from the same object as the account, since the summary keys sit at the same
    // level as "terms_days" and "aging".
    a.row = CreditAccountRow::fromJson(j, client);
    // The fallback of 15 days repeats the default of the member; change both together.
    a.termsDays = integer(j, "terms_days", 15);
    a.note = optionalText(j, "note");
    a.aging = nested<CreditAging>(j, "aging");
    a.nearLimit = flagFalseUnlessTrue(j, "near_limit");
    a.statementUrl = optionalText(j, "statement_url");
    a.whatsappText = optionalText(j, "whatsapp_text");
    a.openSales = recordList<CreditOpenSale>(j, "open_sales");
    a.payments = recordList<CreditPayment>(j, "payments");
    return a;
}

// The charge token is read only so that its strict check still applies; its value is not stored.
CreditOvraPay CreditOvraPay::fromJson(const Json &j) {
    CreditOvraPay o;
    o.paymentUrl = textOrEmpty(j, "payment_url");
    o.expiresAt = timeOrNothing(j, "expires_at").value_or(QDateTime::currentDateTime().addSecs(kChargeLifetimeSecs));
    (void)strictOptionalText(j, "charge_token");
    return o;
}

CreditPaymentResult CreditPaymentResult::fromJson(const Json &j) {
    CreditPaymentResult r;
    r.payment = nested<CreditPayment>(j, "payment");
    // No client is passed, so it comes from the "client" key of the account. Without an "account"
    // object the result holds an account of defaults, with zero amounts and 15 days of terms.
    r.account = CreditAccount::fromJson(objectOrEmpty(j, "account"));
    r.ovraPay = optionalNested<CreditOvraPay>(j, "ovra_pay");
    return r;
}

CreditTotals CreditTotals::fromJson(const Json &j) {
    CreditTotals t;
    t.balanceMinor = integer(j, "balance_minor", 0);
    t.overdueMinor = integer(j, "overdue_minor", 0);
    t.accounts = integer(j, "accounts", 0);
    return t;
}

CreditAccountsPage CreditAccountsPage::fromJson(const Json &j) {
    CreditAccountsPage p;
    // Called with one argument, so each row takes its client from its own "client" key.
    p.items = readList(field(j, "items"), [](const Json &item) { return CreditAccountRow::fromJson(item); });
    p.totals = nested<CreditTotals>(j, "totals");
    return p;
}

SaleCredit SaleCredit::fromJson(const Json &j) {
    SaleCredit c;
    c.amountMinor = integer(j, "amount_minor", 0);
    c.invoiceId = optionalText(j, "invoice_id");
    c.dueDate = timeOrNothing(j, "due_date");
    c.balanceAfterMinor = integerOrNothing(j, "balance_after_minor");
    return c;
}

Json SaleCredit::toJson() const {
    Json j = Json::object();
    j["amount_minor"] = amountMinor;
    j["invoice_id"] = ovra::toJson(invoiceId);
    // The change to local time comes before the date is taken, because the day can differ: 02:00
    // UTC on the 2nd is written as the 1st on a device four hours behind UTC. The time of day is
    // lost, and an unset or invalid date is written as null.
    j["due_date"] =
        dueDate && dueDate->isValid() ? ovra::toJson(dueDate->toLocalTime().date().toString(Qt::ISODate)) : Json();
    // Both branches must have the type Json, hence the explicit wrapping of the number.
    j["balance_after_minor"] = balanceAfterMinor ? Json(*balanceAfterMinor) : Json();
    return j;
}

CreditShiftTotals CreditShiftTotals::fromJson(const Json &j) {
    // Naming the members keeps the two integers from being swapped unnoticed; C++ requires them in
    // declaration order.
    return CreditShiftTotals{.salesCount = integer(j, "sales_count", 0), .soldMinor = integer(j, "sold_minor", 0)};
}

CreditPaymentsTotals CreditPaymentsTotals::fromJson(const Json &j) {
    return CreditPaymentsTotals{.count = integer(j, "count", 0), .totalMinor = integer(j, "total_minor", 0)};
}

CreditDayTotals CreditDayTotals::fromJson(const Json &j) {
    return CreditDayTotals{.soldMinor = integer(j, "sold_minor", 0),
                           .collectedMinor = integer(j, "collected_minor", 0)};
}

}  // namespace ovra
