// The fake server's customer routes: customers, credit accounts and credit payments.

#include "fake_api/fake_api_internal.h"

#include <QRegularExpression>

namespace ovra::test {

using namespace fake;

// Registers the handlers for customers, their credit accounts and the payments on those accounts,
// all working on the lists in data_. An account is a record of its own, tied to a customer by
// customer_id, and the customer carries a short copy of its figures. Handlers that change an
// account leave the arithmetic to the shared credit functions, which also refresh that copy. A QR
// payment moves forward only when its status is requested.
void FakeApi::installCustomerRoutes() {
    addRoute("GET", "/pos/customers", Guard::Pos, [this](Call &c) {
        const QString q = c.request.queryValue(QStringLiteral("q")).value_or(QString()).trimmed().toLower();
        const QString filter = c.request.queryValue(QStringLiteral("filter")).value_or(QStringLiteral("all"));
        // A missing limit means 30. Text that is not a number reads as 0, which the paging loop
        // below also turns into 30.
        const int limit = int(c.request.queryValue(QStringLiteral("limit")).value_or(QStringLiteral("30")).toInt());
        // The cursor is a position in the filtered matches, so it fits only requests with the same
        // search and filter.
        const int start = c.request.queryValue(QStringLiteral("cursor")).value_or(QStringLiteral("0")).toInt();
        Json matches = Json::array();
        for (const auto &customer : data_.customers) {
            // Name, phone and tax id are searched as one lower-case text, and the spaces between
            // them keep the end of one field from running straight into the next.
            const QString hay = (str(member(customer, "name")) + QLatin1Char(' ') + str(member(customer, "phone")) +
                                 QLatin1Char(' ') + str(member(customer, "tax_id")))
                                    .toLower();
            if (!q.isEmpty() && !hay.contains(q)) continue;
            const std::int64_t balance = num(member(member(customer, "credit"), "balance_minor"));
            // Any filter other than "owing" and "overdue" lets every customer through.
            if (filter == QLatin1String("owing") && balance <= 0) continue;
            if (filter == QLatin1String("overdue") && num(member(member(customer, "credit"), "overdue_minor")) <= 0)
                continue;
            matches.push_back(customer);
        }
        Json items = Json::array();
        for (int i = start; i < int(matches.size()) && int(items.size()) < (limit > 0 ? limit : 30); ++i)
            items.push_back(matches[i]);
        // With 65 matches and a limit of 30, cursor 30 returns matches 30 to 59 and "60" as the
        // next cursor; cursor 60 returns the last 5 and null, which ends the paging.
        const int next = start + int(items.size());
        return ok({{"items", items},
                   {"next_cursor", next < int(matches.size()) ? js(QString::number(next)) : Json(nullptr)}});
    });
    addRoute("GET", "/pos/customers/:id", Guard::Pos, [this](Call &c) {
        const Json *customer = data_.find(data_.customers, c.param("id"));
        if (!customer) return fail(404, "CUSTOMER_NOT_FOUND");
        // One customer carries the whole credit account (its block, open sales and payments), as the server does;
        // the list's short figures fill what the account lacks.
        Json detail = *customer;
        for (const auto &account : data_.creditAccounts) {
            if (str(member(account, "customer_id")) != c.param("id")) continue;
            Json credit = account;
            const Json &figures = member(*customer, "credit");
            if (figures.is_object())
                for (auto it = figures.begin(); it != figures.end(); ++it)
                    if (!credit.contains(it.key())) credit[it.key()] = it.value();
            // This changes the copy being answered, so the stored customer keeps its short figures
            // for the list.
            detail["credit"] = credit;
        }
        return ok(detail);
    });
    addRoute("GET", "/pos/customers/:id/sales", Guard::Pos, [this](Call &c) {
        // A customer without sales, or an unknown id, gets an empty list here and not an error.
        Json items = Json::array();
        for (const auto &sale : data_.sales)
            if (str(member(member(sale, "customer"), "id")) == c.param("id")) items.push_back(sale);
        return ok({{"items", items}, {"next_cursor", nullptr}});
    });
    addRoute("POST", "/pos/customers", Guard::Pos, [this](Call &c) {
        Json customer = c.body();
        // A retry of a create already made answers the customer made.
        if (const Json *made = data_.find(data_.customers, str(member(customer, "id")))) return ok(*made, 201);
        const QString phone = str(member(customer, "phone"));
        const QString taxId = str(member(customer, "tax_id"));
        // An empty phone is accepted; any other must be written like 809-555-0123, dashes
        // included.
        if (!phone.isEmpty() && !QRegularExpression(QStringLiteral("^\\d{3}-\\d{3}-\\d{4}$")).match(phone).hasMatch())
            return fail(400, "INVALID_REQUEST", {{"field", "phone"}});
        // Only the length is checked here: 9 or 11 characters, or none.
        if (!taxId.isEmpty() && taxId.size() != 9 && taxId.size() != 11)
            return fail(400, "INVALID_REQUEST", {{"field", "tax_id"}});
        // Empty values are left out of the comparison, otherwise two customers without a phone
        // would count as the same one. The answer carries the customer that already exists, so the
        // caller can use it.
        for (const auto &other : data_.customers) {
            if ((!phone.isEmpty() && str(member(other, "phone")) == phone) ||
                (!taxId.isEmpty() && str(member(other, "tax_id")) == taxId))
                return fail(409, "CUSTOMER_EXISTS", {{"customer", other}});
        }
        // An id sent by the caller is kept, and that is what lets the check at the top recognise a
        // retry.
        if (!customer.contains("id")) customer["id"] = js(data_.nextId("cust"));
        data_.customers.push_back(customer);
        return ok(customer, 201);
    });
    addRoute("PATCH", "/pos/customers/:id", Guard::Pos, [this](Call &c) {
        Json *customer = data_.find(data_.customers, c.param("id"));
        if (!customer) return fail(404, "CUSTOMER_NOT_FOUND");
        mergeInto(*customer, c.body());
        return ok(*customer);
    });
    // The pointer leads into data_.creditAccounts and may stop being valid when an account is
    // added to that list.
    auto creditAccountOf = [this](const QString &customerId) -> Json * {
        for (auto &a : data_.creditAccounts)
            if (str(member(a, "customer_id")) == customerId) return &a;
        return nullptr;
    };
    addRoute("GET", "/pos/credit/accounts", Guard::Pos, [this](Call &c) {
        const QString filter = c.request.queryValue(QStringLiteral("filter")).value_or(QStringLiteral("all"));
        Json items = Json::array();
        std::int64_t owed = 0;
        std::int64_t overdue = 0;
        for (const auto &a : data_.creditAccounts) {
            const std::int64_t balance = num(member(a, "balance_minor"));
            if (filter == QLatin1String("owing") && balance <= 0) continue;
            // Only accounts that pass the filter are added up, so the totals match the items
            // listed with them.
            owed += balance;
            overdue += num(member(a, "overdue_minor"));
            items.push_back(a);
        }
        return ok({{"items", items},
                   {"totals",
                    {{"owed_minor", owed},
                     {"balance_minor", owed},
                     {"overdue_minor", overdue},
                     {"accounts", items.size()}}}});
    });
    addRoute("GET", "/pos/credit/accounts/:customerId", Guard::Pos, [this, creditAccountOf](Call &c) {
        const Json *account = creditAccountOf(c.param("customerId"));
        return account ? ok(*account) : fail(404, "CREDIT_NO_ACCOUNT");
    });
    addRoute("PUT", "/pos/credit/accounts/:customerId", Guard::Pos, [this, creditAccountOf](Call &c) {
        const Json *customer = data_.find(data_.customers, c.param("customerId"));
        if (!customer) return fail(404, "CUSTOMER_NOT_FOUND");
        Json *account = creditAccountOf(c.param("customerId"));
        // The first change to a customer without an account opens one with a balance of 0. The
        // pointer is then taken from the end of the list, where the new account was put.
        if (!account) {
            data_.creditAccounts.push_back(
                {{"customer_id", js(c.param("customerId"))}, {"client", *customer}, {"balance_minor", 0}});
            account = &data_.creditAccounts.back();
        }
        Json changes = c.body();
        // The token belongs to the request, so it is removed before the merge and never becomes
        // part of the account.
        changes.erase("approval_token");
        mergeInto(*account, changes);
        // A new limit changes what is available: a limit of 200000 on a balance of 50000 gives
        // 150000. The customer's copy is taken after that, or it would show the old figure.
        settleCreditAccount(*account);
        syncCustomerCredit(data_, *account);
        return ok(*account);
    });
    addRoute("POST", "/pos/credit/payments", Guard::Pos, [this, creditAccountOf](Call &c) {
        const Json body = c.body();
        // The register names the account holder "client_id"; "customer_id" is still read for older callers.
        const QString holder = str(member(body, "client_id"));
        Json *account = creditAccountOf(holder.isEmpty() ? str(member(body, "customer_id")) : holder);
        if (!account) return fail(409, "CREDIT_NO_ACCOUNT");
        const std::int64_t amount = num(member(body, "amount_minor"));
        const std::int64_t balance = num(member(*account, "balance_minor"));
        // Paying exactly the balance is allowed; one unit more is refused before anything is
        // recorded.
        if (amount > balance) return fail(409, "CREDIT_OVERPAY");
        return ok(recordCreditPayment(data_, *account, body), 201);
    });
    addRoute("GET", "/pos/credit/payments/:id", Guard::Pos, [this](Call &c) {
        Json *payment = data_.find(data_.creditPayments, c.param("id"));
        // The payment advances before it is answered, so the request that completes the count
        // already reports it as captured.
        if (payment) advanceCreditPayment(data_, *payment);
        return payment ? ok(*payment) : fail(404, "CREDIT_PAYMENT_NOT_FOUND");
    });
    addRoute("POST", "/pos/credit/payments/:id/cancel", Guard::Pos, [this](Call &c) {
        Json *payment = data_.find(data_.creditPayments, c.param("id"));
        if (!payment) return fail(404, "CREDIT_PAYMENT_NOT_FOUND");
        // A payment the customer already made is on the account: it is not cancelled, as a real server keeps it.
        if (str(member(*payment, "status")) == QLatin1String("captured")) return fail(409, "PAYMENT_ALREADY_CAPTURED");
        (*payment)["status"] = "cancelled";
        // The payment no longer needs its counter, and with its status no longer pending a later
        // status request leaves it cancelled. The account needs no correction, because a pending
        // payment was never applied to it.
        data_.qrPollsLeft.erase(c.param("id"));
        return ok(*payment);
    });
}

}  // namespace ovra::test
