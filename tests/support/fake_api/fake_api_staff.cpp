// The fake server's staff routes: the professionals who do services, their payouts and the audit trail.

#include "fake_api/fake_api_internal.h"

namespace ovra::test {

using namespace fake;

void FakeApi::installStaffRoutes() {
    addRoute("GET", "/pos/staff", Guard::Pos, [this](Call &) {
        Json employees = Json::array();
        for (const auto &e : data_.employees) employees.push_back({{"id", js(e.id)}, {"name", js(e.name)}});
        return ok({{"staff", listOf(data_.professionals)}, {"employees", employees}});
    });
    addRoute("POST", "/pos/staff", Guard::Pos, [this](Call &c) {
        Json member_ = c.body();
        member_["id"] = js(data_.nextId("pro"));
        data_.professionals.push_back(member_);
        return ok({{"member", member_}}, 201);
    });
    addRoute("PATCH", "/pos/staff/:id", Guard::Pos, [this](Call &c) {
        Json *pro = data_.find(data_.professionals, c.param("id"));
        if (!pro) return fail(404, "NOT_FOUND");
        mergeInto(*pro, c.body());
        return ok({{"member", *pro}});
    });
    addRoute("GET", "/pos/staff/audit", Guard::Pos, [this](Call &) {
        return ok({{"items", listOf(data_.audit)}, {"next_cursor", nullptr}});
    });
    addRoute("POST", "/pos/staff/:id/payouts", Guard::Pos, [this](Call &c) {
        Json payout = c.body();
        if (!payout.contains("id")) payout["id"] = js(data_.nextId("payout"));
        payout["staff_id"] = js(c.param("id"));
        payout["status"] = "paid";
        data_.payouts.push_back(payout);
        return ok({{"payout", payout}}, 201);
    });
    addRoute("POST", "/pos/staff/payouts/:id/void", Guard::Pos, [this](Call &c) {
        Json *payout = data_.find(data_.payouts, c.param("id"));
        if (!payout) return fail(404, "NOT_FOUND");
        (*payout)["status"] = "voided";
        return ok({{"payout", *payout}, {"warnings", Json::array()}});
    });
}

}  // namespace ovra::test
