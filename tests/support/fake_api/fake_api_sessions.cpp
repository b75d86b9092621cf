// The fake server's sign-in routes: the roster of a paired device, staff sessions by PIN, manager approvals.

#include "fake_api/fake_api_internal.h"

namespace ovra::test {

using namespace fake;

// Lists the active employees for a paired device, opens and ends staff sessions, and grants
// approvals. Signing in and approving both pass the body through employeeAuth, which either
// returns the refusal to send or sets the employee. A sign-in then stores a session through
// addSession, while an approval goes on to check that employee's rights and answers with a token
// of its own, leaving the current session as it is.
void FakeApi::installSessionRoutes() {
    addRoute("GET", "/roster", Guard::Device, [this](Call &) {
        Json staff = Json::array();
        for (const auto &e : data_.employees) {
            if (!e.active) continue;
            // Only the length of the PIN is sent, not the PIN. A lock whose time has passed goes
            // out as null, so it needs no clearing first.
            staff.push_back({{"id", js(e.id)},
                             {"name", js(e.name)},
                             {"photo_url", nullptr},
                             {"role", {{"name", js(e.roleName)}, {"color", js(e.roleColor)}}},
                             {"pin_length", e.pin.size()},
                             {"locked_until", e.lockedUntil && *e.lockedUntil > QDateTime::currentDateTimeUtc()
                                                  ? js(e.lockedUntil->toString(Qt::ISODateWithMs))
                                                  : Json(nullptr)},
                             {"permissions", permissionsOf(e)}});
        }
        return ok({{"staff", staff}});
    });
    addRoute("POST", "/sessions", Guard::Device, [this](Call &c) {
        FakeEmployee *who = nullptr;
        // who stays null until employeeAuth accepts the body, so it must not be read before this
        // return.
        if (auto refused = employeeAuth(c.body(), who)) return *refused;
        const QString token = addSession(who->id);
        Json me = {
            {"is_owner", who->owner},
            {"employee", {{"id", js(who->id)}, {"name", js(who->name)}, {"is_owner", who->owner}}},
            {"business",
             {{"name", member(data_.business, "name")}, {"currency_code", member(data_.business, "currency_code")}}},
            {"role", {{"name", js(who->roleName)}, {"color", js(who->roleColor)}}},
            {"permissions", permissionsOf(*who)},
            {"device", {{"name", kDeviceName}, {"idle_timeout_min", 15}}}};
        return ok({{"token", js(token)}, {"me", me}});
    });
    addRoute("DELETE", "/sessions/current", Guard::Staff, [this](Call &c) {
        // The session key is what follows the first six characters of the header, so the scheme
        // and its space must fill exactly those six.
        data_.sessions.erase(QString::fromUtf8(c.request.header("Authorization").mid(6)));
        return ok(nullptr);
    });
    addRoute("POST", "/pos/approvals", Guard::Pos, [this](Call &c) {
        FakeEmployee *who = nullptr;
        if (auto refused = employeeAuth(c.body(), who)) return *refused;
        // A single "action" is wrapped in an array, so the check and the reply handle one shape.
        Json actions = member(c.body(), "actions").is_array() ? member(c.body(), "actions")
                                                              : Json::array({member(c.body(), "action")});
        // The supervisor needs the right of every action asked for.
        static const std::map<QString, QString> rights{{"discount", "pos.discount.unlimited"},
                                                       {"price_override", "pos.price.override"},
                                                       {"void", "pos.void"},
                                                       {"refund", "pos.refund"},
                                                       {"invoice", "pos.invoice"},
                                                       {"credit_over_limit", "pos.credit.override"},
                                                       {"credit_manage", "pos.credit.manage"},
                                                       {"pos.staff.self_assign", "pos.staff"}};
        for (const Json &action : actions) {
            const auto right = rights.find(str(action));
            // An action not in the table needs pos.void: "refund" asks for pos.refund, but an
            // unlisted "reprint" falls back to pos.void.
            const QString needed = right == rights.end() ? QStringLiteral("pos.void") : right->second;
            // Owners pass without the permission. For others one missing right refuses the whole
            // request, so "void" with "refund" gives no token to someone holding only pos.void.
            if (!who->owner && !who->permissions.contains(needed)) return fail(403, "FORBIDDEN");
        }
        // The expiry is 600 seconds, ten minutes, from now in UTC.
        return ok({{"approval_token", js(data_.nextId("approval"))},
                   {"approved_by", {{"id", js(who->id)}, {"name", js(who->name)}}},
                   {"expires_at", js(QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODateWithMs))},
                   {"actions", actions}},
                  201);
    });
}

}  // namespace ovra::test
