// The fake server's shift routes: the open shift, opening, cash movements and closing.

#include "fake_api/fake_api_internal.h"

namespace ovra::test {

using namespace fake;

void FakeApi::installShiftRoutes() {
    addRoute("GET", "/pos/shifts/current", Guard::Pos, [this](Call &c) {
        const Json *shift = openShiftOf(c.registerId);
        return ok(shift ? *shift : Json(nullptr));
    });
    addRoute("POST", "/pos/shifts", Guard::Pos, [this](Call &c) {
        if (openShiftOf(c.registerId)) return fail(409, "SHIFT_ALREADY_OPEN");
        const Json body = c.body();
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
        if (str(member(*shift, "status")) != QLatin1String("open")) return fail(409, "SHIFT_NOT_OPEN");
        std::int64_t cash = num(member(*shift, "opening_float_minor"));
        std::int64_t total = 0;
        int orders = 0;
        for (const auto &sale : data_.sales) {
            if (str(member(sale, "shift_id")) != c.param("id")) continue;
            ++orders;
            total += num(member(member(sale, "totals"), "total_minor"));
            for (const auto &p : member(sale, "payments"))
                if (str(member(p, "method")) == QLatin1String("cash")) cash += num(member(p, "amount_minor"));
        }
        const Json body = c.body();
        const std::int64_t counted = num(member(body, "counted_cash_minor"));
        (*shift)["status"] = "closed";
        (*shift)["closed_at"] = js(nowText());
        (*shift)["expected_cash_minor"] = cash;
        (*shift)["counted_cash_minor"] = counted;
        (*shift)["difference_minor"] = counted - cash;
        Json summary = {{"orders", orders}, {"total_minor", total}, {"cash_expected_minor", cash}};
        (*shift)["summary"] = summary;
        return ok({{"shift", *shift}, {"summary", summary}});
    });
}

}  // namespace ovra::test
