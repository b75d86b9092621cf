/*
 * Turns the server's JSON for register shifts and sales reports into plain records, and writes a
 * shift back to JSON. A Shift may carry a ShiftSummary; that summary and the TodayReport share
 * MethodTotal and CashierTotal as list items. Totals are copied as sent, so a summary's parts are
 * not checked against each other, and otherMethodsMinor is the one place that adds amounts up. The
 * readers share no state and can be called in any order.
 */
#include "core/models/shift.h"

#include "core/models/json.h"

namespace ovra {

using namespace rules;

MethodTotal MethodTotal::fromJson(const Json &j) {
    MethodTotal m;
    m.method = payMethodFromWire(strictOptionalText(j, "method"));
    m.totalMinor = integer(j, "total_minor");
    return m;
}

// The employee id is read but not kept, so two cashiers with the same name can be told apart only
// by their figures.
CashierTotal CashierTotal::fromJson(const Json &j) {
    (void)strictOptionalText(j, "employee_id");
    CashierTotal c;
    c.name = textOrEmpty(j, "name");
    c.orders = integer(j, "orders");
    c.totalMinor = integer(j, "total_minor");
    return c;
}

ShiftSummary ShiftSummary::fromJson(const Json &j) {
    const Json &sales = objectOrEmpty(j, "sales");
    const Json &refunds = objectOrEmpty(j, "refunds");
    const Json &voids = objectOrEmpty(j, "voids");
    ShiftSummary s;
    s.openingFloatMinor = integer(j, "opening_float_minor");
    s.salesOrders = integer(sales, "orders");
    s.salesTotalMinor = integer(sales, "total_minor");
    s.salesTaxMinor = integer(sales, "tax_minor");
    s.salesDiscountsMinor = integer(sales, "discounts_minor");
    s.byMethod = recordList<MethodTotal>(j, "by_method");
    s.cashSalesMinor = integer(j, "cash_sales_minor");
    s.cashInMinor = integer(j, "cash_in_minor");
    s.cashOutMinor = integer(j, "cash_out_minor");
    s.cashRefundsMinor = integer(j, "cash_refunds_minor");
    // Taken as sent, not worked out from the float, cash sales, movements and refunds read beside
    // it.
    s.expectedCashMinor = integer(j, "expected_cash_minor");
    s.refundsCount = integer(refunds, "count");
    s.refundsTotalMinor = integer(refunds, "total_minor");
    s.voidsCount = integer(voids, "count");
    s.voidsTotalMinor = integer(voids, "total_minor");
    s.cashiers = recordList<CashierTotal>(j, "cashiers");
    s.pendingPayment = integer(j, "pending_payment");
    s.review = integer(j, "review");
    s.credit = nested<CreditShiftTotals>(j, "credit");
    s.creditPayments = nested<CreditPaymentsTotals>(j, "credit_payments");
    s.transfers = nested<TransferTotals>(j, "transfers");
    s.tipsMinor = integer(j, "tips_minor");
    s.tipsCashMinor = integer(j, "tips_cash_minor");
    s.depositsAppliedMinor = integer(j, "deposits_applied_minor");
    return s;
}

// Adds up the byMethod entries that are not cash: cash 5000, card 3000 and transfer 1200 give
// 4200. It relies on that list alone, not on salesTotalMinor minus cashSalesMinor; repeated
// methods all count, and an empty list gives 0.
std::int64_t ShiftSummary::otherMethodsMinor() const {
    std::int64_t sum = 0;
    for (const auto &m : byMethod) {
        if (m.method != PayMethod::cash) sum += m.totalMinor;
    }
    return sum;
}

Shift Shift::fromJson(const Json &j) {
    Shift s;
    s.id = requiredText(j, "id");
    s.number = integer(j, "number");
    const Json &status = field(j, "status");
    // A missing or null status counts as open. Any other value must be exactly "open", so "closed"
    // and an unknown text both give a closed shift.
    s.isOpen = status.is_null() || status == "open";
    // The fallback reads the clock, so reading the same JSON twice without this time can give two
    // shifts that compare unequal.
    s.openedAt = timeOrNothing(j, "opened_at").value_or(QDateTime::currentDateTime());
    s.openedByName = optionalText(objectOrEmpty(j, "opened_by"), "name");
    // The flat key is the form toJson writes; without this second look a shift that was written
    // and read back would lose the name.
    if (!s.openedByName) s.openedByName = optionalText(j, "opened_by_name");
    s.openingFloatMinor = integer(j, "opening_float_minor");
    s.closedAt = timeOrNothing(j, "closed_at");
    // These three stay optional so that a drawer not yet counted differs from one counted at 0.
    s.expectedCashMinor = integerOrNothing(j, "expected_cash_minor");
    s.countedCashMinor = integerOrNothing(j, "counted_cash_minor");
    s.differenceMinor = integerOrNothing(j, "difference_minor");
    s.summary = optionalNested<ShiftSummary>(j, "summary");
    return s;
}

Json Shift::toJson() const {
    Json j = Json::object();
    // The namespace is spelled out because inside this method a plain toJson would find the
    // member, which takes no argument.
    j["id"] = ovra::toJson(id);
    j["number"] = number;
    j["status"] = isOpen ? "open" : "closed";
    j["opened_at"] = timeToJson(openedAt);
    j["opened_by_name"] = ovra::toJson(openedByName);
    j["opening_float_minor"] = openingFloatMinor;
    j["closed_at"] = timeToJson(closedAt);
    j["expected_cash_minor"] = ovra::toJson(expectedCashMinor);
    j["counted_cash_minor"] = ovra::toJson(countedCashMinor);
    j["difference_minor"] = ovra::toJson(differenceMinor);
    return j;
}

std::optional<DayBar> DayBar::fromJson(const Json &j) {
    const Json &date = field(j, "date");
    // A date that is not a string is first wrapped as a JSON string of its text form, so
    // readCalendarDay gets a Json value either way.
    const auto day = readCalendarDay(date.is_string() ? date : Json(jsonTextForm(date).toStdString()));
    if (!day) return std::nullopt;
    // The values follow the member order of DayBar. The total and the orders have the same type,
    // so swapping them would still compile.
    return DayBar{*day, integer(j, "total_minor"), integer(j, "orders")};
}

HourBar HourBar::fromJson(const Json &j) {
    return HourBar{integer(j, "hour"), integer(j, "total_minor")};
}

TopProduct TopProduct::fromJson(const Json &j) {
    (void)strictOptionalText(j, "product_id");
    TopProduct p;
    p.name = textOrEmpty(j, "name");
    p.photoUrl = optionalText(j, "photo_url");
    p.quantity = integer(j, "quantity");
    p.totalMinor = integer(j, "total_minor");
    return p;
}

TodayReport TodayReport::fromJson(const Json &j) {
    // "from" is read only when "date" gives nothing, and neither is kept in the report.
    if (!strictOptionalText(j, "date")) (void)strictOptionalText(j, "from");
    const Json &totals = objectOrEmpty(j, "totals");
    TodayReport r;
    const Json &byDay = field(j, "by_day");
    // Read by hand because DayBar::fromJson can return nothing. Items that are not objects or have
    // no readable date are skipped, so a number, an undated object and a good item give one bar.
    if (byDay.is_array()) {
        for (const auto &item : byDay) {
            if (!item.is_object()) continue;
            if (auto bar = DayBar::fromJson(item)) r.byDay.push_back(*bar);
        }
    }
    // The key has no "_minor" ending here, unlike the average and the tax below.
    r.salesMinor = integer(totals, "sales");
    r.orders = integer(totals, "orders");
    r.averageMinor = integer(totals, "average_minor");
    r.taxMinor = integer(totals, "tax_minor");
    r.byHour = recordList<HourBar>(j, "by_hour");
    r.topProducts = recordList<TopProduct>(j, "top_products");
    r.methods = recordList<MethodTotal>(j, "methods");
    r.cashiers = recordList<CashierTotal>(j, "cashiers");
    r.credit = nested<CreditDayTotals>(j, "credit");
    return r;
}

}  // namespace ovra
