// The fake server's report routes: the sales summary and the staff pay reports.

#include "fake_api/fake_api_internal.h"

namespace ovra::test {

using namespace fake;

void FakeApi::installReportRoutes() {
    addRoute("GET", "/pos/reports", Guard::Pos, [this](Call &) {
        std::int64_t total = 0;
        for (const auto &sale : data_.sales) total += num(member(member(sale, "totals"), "total_minor"));
        return ok({{"total_minor", total},
                   {"orders", data_.sales.size()},
                   {"by_method", Json::array()},
                   {"by_day", Json::array()},
                   {"by_hour", Json::array()},
                   {"top_products", Json::array()}});
    });
    addRoute("GET", "/pos/reports/staff", Guard::Pos, [this](Call &) {
        Json rows = Json::array();
        for (const auto &p : data_.professionals)
            rows.push_back({{"staff_id", member(p, "id")},
                            {"name", member(p, "name")},
                            {"services_minor", 0},
                            {"earned_minor", 0},
                            {"paid_minor", 0},
                            {"pending_minor", 0}});
        return ok({{"staff", rows}});
    });
    addRoute("GET", "/pos/reports/staff/:id", Guard::Pos, [](Call &c) {
        return ok({{"staff_id", js(c.param("id"))},
                   {"lines", Json::array()},
                   {"payouts", Json::array()},
                   {"next_cursor", nullptr}});
    });
}

}  // namespace ovra::test
