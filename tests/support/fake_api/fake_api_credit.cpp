// The fake server's credit collection: recording a payment on an account (a QR payment waits for its status
// requests before it is captured), the account's figures after a change, and the demo business's credit
// customers. The credit routes themselves are in fake_api_customers.cpp and call these.

#include "fake_api/fake_api_internal.h"

namespace ovra::test::fake {

namespace {

// Keeps credit accounts consistent as sales are added and payments come in. A cash or similar
// payment is applied to its account at once, while an ovra_pay payment is stored as pending and
// applied by advanceCreditPayment after enough status requests. Every change follows one order:
// first the balance and the open sales, then the figures derived from them, then the short copy of
// those figures on the customer. The demo accounts pass through the same steps, so their derived
// figures come from the same arithmetic.
constexpr const char *kCreditQrHost = "https://pay.ovra.invalid/credit/";

// Every figure of an account from its balance, limit and open sales, as the server keeps them: available is
// what the limit leaves, and what is overdue (and for how long) is what its open sales past their due date hold.
void settleCreditFigures(Json &account) {
    // The balance, limit and open sales must already be up to date when this runs, as everything
    // below is worked out from them. Running it twice gives the same result.
    const std::int64_t limit = num(member(account, "limit_minor"));
    const std::int64_t balance = num(member(account, "balance_minor"));
    // A balance above the limit leaves 0 available, never a negative amount.
    account["available_minor"] = std::max<std::int64_t>(limit - balance, 0);
    // Whole-number arithmetic for 80 percent or more of the limit. A balance of 915050 on a limit
    // of 1000000 compares 9150500 with 8000000 and is near; 361850 on 500000 compares 3618500 with
    // 4000000 and is not. An account without a limit, or already past it, does not count as near.
    account["near_limit"] = limit > 0 && balance * 10 >= limit * 8 && balance <= limit;
    // An account with no list of open sales keeps whatever overdue figures it was given.
    if (member(account, "open_sales").is_array()) {
        std::int64_t overdue = 0;
        std::int64_t oldest = 0;
        for (const auto &sale : account["open_sales"]) {
            // The stored day count decides, not the due date, so whoever writes a sale has to keep
            // the two in agreement.
            const std::int64_t days = num(member(sale, "days_overdue"));
            if (days <= 0) continue;
            overdue += num(member(sale, "pending_minor"));
            oldest = std::max(oldest, days);
        }
        account["overdue_minor"] = overdue;
        account["oldest_overdue_days"] = oldest;
    }
}

// Returns a pointer into data.creditAccounts, so that changes reach the stored account, or null
// when the client has none.
Json *creditAccountOfClient(FakeData &data, const QString &clientId) {
    for (auto &a : data.creditAccounts)
        if (str(member(a, "customer_id")) == clientId) return &a;
    return nullptr;
}

// The captured payment goes on the account: the balance down, the payment at the top of its list.
void applyCreditPayment(FakeData &data, Json &account, const Json &payment) {
    const std::int64_t balance = num(member(account, "balance_minor"));
    account["balance_minor"] = std::max<std::int64_t>(balance - num(member(payment, "amount_minor")), 0);
    account["last_payment_at"] = js(nowText());
    // The payment settles the oldest open sales first; a sale paid in full is no longer owed.
    if (member(account, "open_sales").is_array()) {
        // Paying 150000 against open sales of 120000 and 241850 clears the first, leaves 30000 for
        // the second and keeps it open with 211850 pending. The walk takes the list as it stands,
        // so it relies on the oldest sale being first.
        std::int64_t left = num(member(payment, "amount_minor"));
        Json open = Json::array();
        for (Json sale : account["open_sales"]) {
            const std::int64_t pending = num(member(sale, "pending_minor"));
            const std::int64_t paid = std::min(left, pending);
            left -= paid;
            // A sale with nothing pending is left out of the new list. Once the money runs out,
            // paid is 0 and the remaining sales pass through unchanged.
            if (pending - paid <= 0) continue;
            sale["pending_minor"] = pending - paid;
            open.push_back(sale);
        }
        account["open_sales"] = open;
    }
    Json payments = member(account, "payments").is_array() ? member(account, "payments") : Json::array();
    payments.insert(payments.begin(), payment);
    account["payments"] = payments;
    // The figures can be derived only now that the balance and open sales are both new, and the
    // customer's copy can be taken only after that.
    settleCreditFigures(account);
    syncCustomerCredit(data, account);
}

}  // namespace

Json recordCreditPayment(FakeData &data, Json &account, const Json &body) {
    // The record starts as a copy of the request, so extra fields the caller sent stay on it; only
    // the offline mark is dropped.
    Json payment = body;
    payment.erase("offline");
    if (!payment.contains("id")) payment["id"] = js(data.nextId("cpay"));
    // A time sent with the payment is kept, so one recorded later still shows when it was made.
    if (!member(payment, "created_at").is_string()) payment["created_at"] = js(nowText());
    const QString id = str(member(payment, "id"));
    // This branch leaves the account untouched: the balance goes down only when
    // advanceCreditPayment captures the payment.
    if (str(member(body, "method")) == QLatin1String("ovra_pay")) {
        // A small enough amount selects a payment that stays unpaid and has the short expiry,
        // which lets a test reach that case just by choosing the amount.
        const bool neverPaid = num(member(body, "amount_minor")) < data.qrNeverPaidBelowMinor;
        const int seconds = neverPaid ? data.qrShortExpirySeconds : data.qrExpirySeconds;
        payment["status"] = "pending";
        // The counter holds the status requests still to come before capture; -1 marks a payment
        // that no number of requests will capture.
        data.qrPollsLeft[id] = neverPaid ? -1 : data.qrPollsToPay;
        data.creditPayments.push_back(payment);
        const Json charge = {
            {"payment_url", js(QString::fromLatin1(kCreditQrHost) + id)},
            {"expires_at", js(QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs))}};
        return {{"payment", payment}, {"account", account}, {"ovra_pay", charge}};
    }
    payment["status"] = "captured";
    // The fallback of -1 tells "no cash figure sent" apart from a real 0, so change_minor appears
    // only when cash was given. Receiving 100000 for 80000 gives 20000 in change, and receiving
    // less than the amount gives 0.
    const std::int64_t cash = num(member(body, "cash_received_minor"), -1);
    if (cash >= 0) payment["change_minor"] = std::max<std::int64_t>(cash - num(member(body, "amount_minor")), 0);
    // The status and change are set before this point because the list and the account each take
    // their own copy of the payment.
    data.creditPayments.push_back(payment);
    applyCreditPayment(data, account, payment);
    return {{"payment", payment}, {"account", account}};
}

void advanceCreditPayment(FakeData &data, Json &payment) {
    // A captured payment stops here, which keeps further status requests from applying it to the
    // account a second time.
    if (str(member(payment, "status")) != QLatin1String("pending")) return;
    const QString id = str(member(payment, "id"));
    auto left = data.qrPollsLeft.find(id);
    if (left == data.qrPollsLeft.end() || left->second < 0) return;
    // With the counter at 3, the first two requests leave 2 and 1 and the third reaches 0 and
    // captures. A counter starting at 0 or 1 captures on the first request. Only requests are
    // counted; the expiry time plays no part.
    if (--left->second > 0) return;
    // The status changes before the payment is applied, so the copy in the account's own list also
    // says captured.
    payment["status"] = "captured";
    if (Json *account = creditAccountOfClient(data, str(member(payment, "client_id"))))
        applyCreditPayment(data, *account, payment);
}

// Gives the route and seed code in other files access to the calculation, which is private to this
// one.
void settleCreditAccount(Json &account) {
    settleCreditFigures(account);
}

void syncCustomerCredit(FakeData &data, const Json &account) {
    for (auto &customer : data.customers) {
        if (str(member(customer, "id")) != str(member(account, "customer_id"))) continue;
        Json figures = {{"balance_minor", member(account, "balance_minor")},
                        {"limit_minor", member(account, "limit_minor")},
                        {"available_minor", member(account, "available_minor")}};
        // The overdue figures are copied only when the account has them. The customer's credit
        // object is then replaced whole, so older overdue figures do not linger there.
        if (member(account, "overdue_minor").is_number()) {
            figures["overdue_minor"] = account["overdue_minor"];
            figures["oldest_overdue_days"] = member(account, "oldest_overdue_days");
        }
        customer["credit"] = figures;
    }
}

void addCreditSale(FakeData &data, Json &account, const Json &sale, std::int64_t amountMinor) {
    const std::int64_t terms = num(member(account, "terms_days"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Json open = member(account, "open_sales").is_array() ? member(account, "open_sales") : Json::array();
    // The new sale goes at the end, which keeps the list oldest first as applyCreditPayment needs.
    // An account with no terms, or with 0 days, gets 30 days to pay.
    open.push_back({{"order_id", member(sale, "id")},
                    {"code", member(sale, "code")},
                    {"sold_at", js(now.toString(Qt::ISODateWithMs))},
                    {"pending_minor", amountMinor},
                    {"due_date", js(now.addDays(terms > 0 ? terms : 30).toString(Qt::ISODateWithMs))},
                    {"days_overdue", 0}});
    account["open_sales"] = open;
    // The balance rises by the same amount that is pending on the new sale, so the two stay in
    // step.
    account["balance_minor"] = num(member(account, "balance_minor")) + amountMinor;
    settleCreditFigures(account);
    syncCustomerCredit(data, account);
}

void seedCreditDemo(FakeData &data) {
    // Three more states to collect from: Carmen owes and is overdue, Miguel is blocked by hand, the hardware
    // store is near its limit. José (who owes a little) keeps his account as the demo gave it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Negative offsets lie in the past. All dates come from one instant, so the gaps between them
    // are exact: sold 27 days ago on 15-day terms is due 12 days ago.
    auto day = [&now](int offset) { return js(now.addDays(offset).toString(Qt::ISODateWithMs)); };
    // Copies a customer by position without a bounds check, so at least five customers must be
    // seeded first, in the order that the cust_ ids below expect.
    auto client = [&data](int index) { return data.customers[static_cast<std::size_t>(index)]; };
    // The numbers are made to agree: the open sales of 120000 and 241850 add up to the balance of
    // 361850, the aging buckets do too, and the overdue amount is the sale that is 12 days late.
    Json carmen = {{"customer_id", "cust_2"},
                   {"client", client(1)},
                   {"balance_minor", 361850},
                   {"limit_minor", 500000},
                   {"overdue_minor", 120000},
                   {"oldest_overdue_days", 12},
                   {"terms_days", 15},
                   {"blocked", false},
                   {"note", nullptr},
                   {"statement_url", "https://ovra.invalid/estado/cust_2"},
                   {"aging", {{"d0_30", 241850}, {"d31_60", 120000}, {"d61_90", 0}, {"d90_plus", 0}}},
                   {"open_sales", Json::array({{{"order_id", "sale_c1"},
                                                {"code", "V-0412"},
                                                {"sold_at", day(-27)},
                                                {"pending_minor", 120000},
                                                {"due_date", day(-12)},
                                                {"days_overdue", 12}},
                                               {{"order_id", "sale_c2"},
                                                {"code", "V-0455"},
                                                {"sold_at", day(-6)},
                                                {"pending_minor", 241850},
                                                {"due_date", day(9)},
                                                {"days_overdue", 0}}})},
                   {"payments", Json::array({{{"id", "cpay_demo_1"},
                                              {"client_id", "cust_2"},
                                              {"method", "cash"},
                                              {"amount_minor", 50000},
                                              {"status", "captured"},
                                              {"created_at", day(-20)},
                                              {"employee", {{"name", "Ana Martínez"}}}}})}};
    // The single sale equals the balance and is not yet due, so this account is blocked without
    // anything overdue.
    Json miguel = {{"customer_id", "cust_5"},
                   {"client", client(4)},
                   {"balance_minor", 80000},
                   {"limit_minor", 300000},
                   {"terms_days", 30},
                   {"blocked", true},
                   {"block_reason", "manual"},
                   {"note", "No fiar hasta que pague"},
                   {"open_sales", Json::array({{{"order_id", "sale_m1"},
                                                {"code", "V-0390"},
                                                {"sold_at", day(-15)},
                                                {"pending_minor", 80000},
                                                {"due_date", day(15)},
                                                {"days_overdue", 0}}})},
                   {"payments", Json::array()}};
    // At 915050 of 1000000 the account is past the 80 percent mark and under its limit, so
    // near_limit comes out true with 84950 available.
    Json store = {{"customer_id", "cust_3"},
                  {"client", client(2)},
                  {"balance_minor", 915050},
                  {"limit_minor", 1000000},
                  {"terms_days", 30},
                  {"blocked", false},
                  {"note", nullptr},
                  {"aging", {{"d0_30", 915050}, {"d31_60", 0}, {"d61_90", 0}, {"d90_plus", 0}}},
                  {"open_sales", Json::array({{{"order_id", "sale_s1"},
                                               {"code", "V-0461"},
                                               {"sold_at", day(-3)},
                                               {"pending_minor", 915050},
                                               {"due_date", day(27)},
                                               {"days_overdue", 0}}})},
                  {"payments", Json::array()}};
    // The loop goes through pointers so that the figures are written to the accounts themselves
    // before they are copied into data.
    for (Json *account : {&carmen, &miguel, &store}) {
        settleCreditFigures(*account);
        data.creditAccounts.push_back(*account);
    }
    // This pass also covers accounts that were there before, and it brings every customer's short
    // figures into line with the account.
    for (auto &account : data.creditAccounts) {
        settleCreditFigures(account);
        syncCustomerCredit(data, account);
    }
}

}  // namespace ovra::test::fake
