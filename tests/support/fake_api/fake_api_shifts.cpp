// The fake server's shift routes: the open shift, opening, cash movements and closing.

#include "fake_api/fake_api_internal.h"

#include <algorithm>

namespace ovra::test {

using namespace fake;

namespace {

// The shift's figures as the server sums them: its sales by pay method, its cash movements and the expected cash.
Json summaryOf(const FakeData &data, const Json &shift) {
    const QString id = str(member(shift, "id"));
    const std::int64_t opening = num(member(shift, "opening_float_minor"));
    std::int64_t orders = 0, total = 0, tax = 0, cashSales = 0, cashIn = 0, cashOut = 0;
    std::int64_t withProof = 0, withoutProof = 0;
    // Both lists gain a row at the first payment that needs it, so a method nobody used has no
    // row, and a shift without sales gives empty arrays.
    Json byMethod = Json::array();
    Json byAccount = Json::array();
    for (const auto &sale : data.sales) {
        // A voided sale is skipped before its payments are read, so its cash leaves the expected
        // cash as well as the totals.
        if (str(member(sale, "shift_id")) != id || str(member(sale, "status")) == QLatin1String("voided")) continue;
        ++orders;
        total += num(member(member(sale, "totals"), "total_minor"));
        tax += num(member(member(sale, "totals"), "tax_minor"));
        for (const auto &p : member(sale, "payments")) {
            const Json method = member(p, "method");
            const std::int64_t amount = num(member(p, "amount_minor"));
            // Cash is summed a second time on its own, because the expected cash below needs it
            // apart from the other methods.
            if (str(method) == QLatin1String("cash")) cashSales += amount;
            // One row per method: cash payments of 500 and 300 give a single row of 800.
            auto it =
                std::find_if(byMethod.begin(), byMethod.end(), [&](const Json &m) { return m["method"] == method; });
            if (it == byMethod.end()) {
                byMethod.push_back({{"method", method}, {"total_minor", amount}});
            } else {
                (*it)["total_minor"] = num((*it)["total_minor"]) + amount;
            }
            // Only transfers go on to the proof counts and the rows by bank.
            if (str(method) != QLatin1String("transfer")) continue;
            (member(p, "proof_url").is_null() ? withoutProof : withProof) += 1;
            // The bank name alone picks the row; last4 stays that of the first payment that opened
            // it. Payments with a null bank share a row too.
            const Json bank = member(p, "bank_name");
            auto acc =
                std::find_if(byAccount.begin(), byAccount.end(), [&](const Json &a) { return a["bank_name"] == bank; });
            if (acc == byAccount.end()) {
                byAccount.push_back(
                    {{"bank_name", bank}, {"last4", member(p, "last4")}, {"count", 1}, {"total_minor", amount}});
            } else {
                (*acc)["count"] = num((*acc)["count"]) + 1;
                (*acc)["total_minor"] = num((*acc)["total_minor"]) + amount;
            }
        }
    }
    // Only "out" takes money away; a movement of another kind, or with none, counts as cash in.
    for (const auto &m : member(shift, "cash_movements"))
        (str(member(m, "kind")) == QLatin1String("out") ? cashOut : cashIn) += num(member(m, "amount_minor"));
    // Expected cash leaves transfers and other methods out: an opening float of 10000, cash sales
    // of 5000, 2000 in and 3000 out give 14000. Discounts and refunds are fixed at 0 here.
    return {{"orders", orders},  // the short form older callers read
            {"total_minor", total},
            {"opening_float_minor", opening},
            {"sales", {{"orders", orders}, {"total_minor", total}, {"tax_minor", tax}, {"discounts_minor", 0}}},
            {"by_method", byMethod},
            {"cash_sales_minor", cashSales},
            {"cash_in_minor", cashIn},
            {"cash_out_minor", cashOut},
            {"cash_refunds_minor", 0},
            {"expected_cash_minor", opening + cashSales + cashIn - cashOut},
            {"transfers", {{"with_proof", withProof}, {"without_proof", withoutProof}, {"by_account", byAccount}}}};
}

}  // namespace

// Takes a shift from open to closed. Movements are kept on the shift itself, while sales point to
// it by shift_id. Reading the current shift and closing it both go through summaryOf, so the
// figures shown before closing are worked out the same way as those stored at the close.
void FakeApi::installShiftRoutes() {
    addRoute("GET", "/pos/shifts/current", Guard::Pos, [this](Call &c) {
        const Json *shift = openShiftOf(c.registerId);
        // Having no open shift is a normal answer, a null body and not an error.
        if (!shift) return ok(Json(nullptr));
        // The summary goes on a copy, so the stored shift stays without one until it closes and
        // each read sums the sales afresh.
        Json answer = *shift;
        answer["summary"] = summaryOf(data_, *shift);
        return ok(answer);
    });
    addRoute("POST", "/pos/shifts", Guard::Pos, [this](Call &c) {
        // Checked before anything is stored: a register has one open shift at a time, though other
        // registers may have theirs.
        if (openShiftOf(c.registerId)) return fail(409, "SHIFT_ALREADY_OPEN");
        const Json body = c.body();
        // An id or opening time sent by the client is kept; otherwise they are made here. The
        // number counts the shifts of all registers before this one is added, so with two stored
        // the new one is number 3.
        Json shift = {{"id", body.contains("id") ? member(body, "id") : js(data_.nextId("shift"))},
                      {"number", static_cast<int>(data_.shifts.size()) + 1},
                      {"status", "open"},
                      {"register_id", js(c.registerId)},
                      {"opened_at", member(body, "opened_at").is_null() ? js(nowText()) : member(body, "opened_at")},
                      {"opened_by", {{"id", js(c.employee->id)}, {"name", js(c.employee->name)}}},
                      {"opening_float_minor", num(member(body, "opening_float_minor"))},
                      {"cash_movements", Json::array()}};
        data_.shifts.push_back(shift);
        return ok(shift, 201);
    });
    addRoute("POST", "/pos/shifts/:id/cash-movements", Guard::Pos, [this](Call &c) {
        Json *shift = data_.find(data_.shifts, c.param("id"));
        if (!shift) return fail(404, "SHIFT_NOT_FOUND");
        Json movement = c.body();
        (*shift)["cash_movements"].push_back(movement);
        return ok({{"movement", movement}}, 201);
    });
    addRoute("POST", "/pos/shifts/:id/close", Guard::Pos, [this](Call &c) {
        Json *shift = data_.find(data_.shifts, c.param("id"));
        if (!shift) return fail(404, "SHIFT_NOT_FOUND");
        // A second close is refused, so the first count and its difference stay as they were.
        if (str(member(*shift, "status")) != QLatin1String("open")) return fail(409, "SHIFT_NOT_OPEN");
        // Summed once and stored with the shift below, so the closed shift keeps the figures of
        // this moment.
        const Json summary = summaryOf(data_, *shift);
        const std::int64_t cash = num(member(summary, "expected_cash_minor"));
        const Json body = c.body();
        // The difference is counted less expected: 13800 counted against 14000 expected gives
        // -200, so a shortage is negative.
        const std::int64_t counted = num(member(body, "counted_cash_minor"));
        (*shift)["status"] = "closed";
        (*shift)["closed_at"] = js(nowText());
        (*shift)["expected_cash_minor"] = cash;
        (*shift)["counted_cash_minor"] = counted;
        (*shift)["difference_minor"] = counted - cash;
        (*shift)["close"] = body;
        (*shift)["summary"] = summary;
        return ok({{"shift", *shift}, {"summary", summary}});
    });
}

}  // namespace ovra::test
