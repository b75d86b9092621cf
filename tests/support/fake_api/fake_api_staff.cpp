// The fake server's staff routes: the professionals who do services, their payouts and the audit trail.

#include "fake_api/fake_api_internal.h"

namespace ovra::test {

using namespace fake;

// Keeps the professionals, their payouts and an audit trail in data_, each as a list of JSON
// records. Making or voiding a payout changes the payout and also appends an entry to the trail,
// which the audit route reads back from the end. A voided payout stays in its list with a new
// status. Names are copied into payouts and audit entries when they are written, so a later rename
// of the professional does not reach them.
void FakeApi::installStaffRoutes() {
    addRoute("GET", "/pos/staff", Guard::Pos, [this](Call &) {
        Json employees = Json::array();
        // Only the id and name go out; the rest of the employee record, the PIN among it, stays
        // here.
        for (const auto &e : data_.employees) employees.push_back({{"id", js(e.id)}, {"name", js(e.name)}});
        return ok({{"staff", listOf(data_.professionals)}, {"employees", employees}});
    });
    addRoute("POST", "/pos/staff", Guard::Pos, [this](Call &c) {
        Json member_ = c.body();
        // Set after the body is copied, so an id sent by the client is overwritten.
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
    addRoute("GET", "/pos/staff/audit", Guard::Pos, [this](Call &c) {
        // Newest first, 20 a page; the cursor is where the next page starts.
        const std::optional<QString> staffId = c.request.queryValue(QStringLiteral("staff_id"));
        // Filtered before it is cut into pages, so a cursor counts matching entries only and has
        // to be used with the same staff_id.
        std::vector<Json> entries;
        for (auto it = data_.audit.rbegin(); it != data_.audit.rend(); ++it)
            if (!staffId || str(member(*it, "staff_id")) == *staffId) entries.push_back(*it);
        bool okCursor = false;
        const int start = c.request.queryValue(QStringLiteral("cursor")).value_or(QStringLiteral("0")).toInt(&okCursor);
        // A cursor that is missing, negative or not a number starts at the first page.
        const std::size_t from = okCursor && start > 0 ? static_cast<std::size_t>(start) : 0;
        constexpr std::size_t kAuditPage = 20;
        Json items = Json::array();
        for (std::size_t i = from; i < entries.size() && i < from + kAuditPage; ++i) items.push_back(entries[i]);
        // With 45 entries the cursors are 20, then 40, then null after the last five. Exactly 40
        // entries end at the second page, because 40 < 40 is false. A start past the end gives an
        // empty page and no cursor.
        const bool more = from + kAuditPage < entries.size();
        return ok({{"items", items}, {"next_cursor", more ? js(QString::number(from + kAuditPage)) : Json(nullptr)}});
    });
    addRoute("POST", "/pos/staff/:id/payouts", Guard::Pos, [this](Call &c) {
        Json payout = c.body();
        // Unlike a new professional, a payout keeps the id the client sent.
        if (!payout.contains("id")) payout["id"] = js(data_.nextId("payout"));
        // The path decides whose payout it is, whatever staff_id the body holds.
        payout["staff_id"] = js(c.param("id"));
        payout["status"] = "paid";
        if (const Json *pro = data_.find(data_.professionals, c.param("id")))
            payout["staff_name"] = member(*pro, "name");
        payout["created_at"] = js(nowText());
        payout["created_by_name"] = c.employee ? js(c.employee->name) : Json(nullptr);
        payout["voided_at"] = nullptr;
        data_.payouts.push_back(payout);
        // Written last, since it copies the names already filled in on the payout. The amount
        // stands under "after" here and under "before" when the payout is voided.
        data_.audit.push_back({{"id", js(data_.nextId("aud"))},
                               {"action", "payout_created"},
                               {"created_at", js(nowText())},
                               {"staff_id", js(c.param("id"))},
                               {"staff_name", member(payout, "staff_name")},
                               {"actor_name", member(payout, "created_by_name")},
                               {"reason", member(payout, "note")},
                               {"after", {{"amount_minor", member(payout, "amount_minor")}}}});
        return ok({{"payout", payout}}, 201);
    });
    addRoute("POST", "/pos/staff/payouts/:id/void", Guard::Pos, [this](Call &c) {
        Json *payout = data_.find(data_.payouts, c.param("id"));
        if (!payout) return fail(404, "NOT_FOUND");
        (*payout)["status"] = "voided";
        (*payout)["voided_at"] = js(nowText());
        // Cash taken from the register goes back only while a shift is open.
        Json warnings = Json::array();
        // A shift open on any register is enough, and one without a status counts as open.
        bool shiftOpen = false;
        for (const auto &shift : data_.shifts)
            if (member(shift, "status").is_null() || member(shift, "status") == "open") shiftOpen = true;
        // The warning only informs: the payout is voided either way.
        if (member(*payout, "method") == "cash_register" && !shiftOpen) warnings.push_back("cash_not_returned");
        data_.audit.push_back({{"id", js(data_.nextId("aud"))},
                               {"action", "payout_voided"},
                               {"created_at", js(nowText())},
                               {"staff_id", member(*payout, "staff_id")},
                               {"staff_name", member(*payout, "staff_name")},
                               {"actor_name", c.employee ? js(c.employee->name) : Json(nullptr)},
                               {"before", {{"amount_minor", member(*payout, "amount_minor")}}}});
        return ok({{"payout", *payout}, {"warnings", warnings}});
    });
}

}  // namespace ovra::test
