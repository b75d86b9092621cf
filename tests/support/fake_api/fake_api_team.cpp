// The fake server's team routes: team members, their PINs and roles, registers and their pairing codes.

#include "fake_api/fake_api_internal.h"

#include <algorithm>

namespace ovra::test {

using namespace fake;

void FakeApi::installTeamRoutes() {
    auto memberJson = [](const FakeEmployee &e) {
        return Json{{"id", js(e.id)},
                    {"name", js(e.name)},
                    {"active", e.active},
                    {"is_owner", e.owner},
                    {"role", {{"name", js(e.roleName)}, {"color", js(e.roleColor)}}},
                    {"permissions", permissionsOf(e)},
                    {"has_pin", !e.pin.isEmpty()}};
    };
    addRoute("GET", "/pos/team", Guard::Pos, [this, memberJson](Call &) {
        Json members = Json::array();
        for (const auto &e : data_.employees) members.push_back(memberJson(e));
        return ok({{"members", members}, {"roles", Json::array()}});
    });
    addRoute("POST", "/pos/team", Guard::Pos, [this, memberJson](Call &c) {
        FakeEmployee e;
        e.id = data_.nextId(QStringLiteral("emp"));
        e.name = str(member(c.body(), "name"));
        for (const auto &p : member(c.body(), "permissions")) e.permissions << str(p);
        data_.employees.push_back(e);
        return ok({{"member", memberJson(e)}}, 201);
    });
    addRoute("PATCH", "/pos/team/:id", Guard::Pos, [this, memberJson](Call &c) {
        FakeEmployee *e = data_.employee(c.param("id"));
        if (!e) return fail(404, "TEAM_MEMBER_NOT_FOUND");
        if (e->owner) return fail(403, "TEAM_OWNER_PROTECTED");
        const Json body = c.body();
        if (body.contains("name")) e->name = str(body["name"]);
        if (body.contains("active")) e->active = body["active"] == Json(true);
        return ok({{"member", memberJson(*e)}});
    });
    addRoute("POST", "/pos/team/:id/pin", Guard::Pos, [this, memberJson](Call &c) {
        FakeEmployee *e = data_.employee(c.param("id"));
        if (!e) return fail(404, "TEAM_MEMBER_NOT_FOUND");
        const QString pin = str(member(c.body(), "pin"));
        if (pin == QLatin1String("1234") || pin == QLatin1String("0000")) return fail(400, "PIN_TOO_EASY");
        e->pin = pin;
        bool signedOut = false;
        for (auto it = data_.sessions.begin(); it != data_.sessions.end();) {
            if (it->second == e->id) {
                it = data_.sessions.erase(it);
                signedOut = true;
            } else {
                ++it;
            }
        }
        return ok({{"member", memberJson(*e)}, {"signed_out", signedOut}});
    });
    addRoute("POST", "/pos/team/roles/:id/upgrade", Guard::Pos, [](Call &c) {
        return ok({{"role_id", js(c.param("id"))}, {"upgraded", true}});
    });
    addRoute("GET", "/pos/registers", Guard::Pos, [this](Call &c) {
        // Each register as the list shows it: the device paired to it, whether it is the asking device's own, and
        // its open shift (unless the test wrote them itself).
        Json registers = Json::array();
        for (const Json &r : data_.registers) {
            Json entry = r;
            const QString id = str(member(r, "id"));
            const bool paired = std::any_of(data_.devices.begin(), data_.devices.end(),
                                            [&](const auto &device) { return device.second == id; });
            if (!entry.contains("device")) entry["device"] = paired ? Json{{"name", kDeviceName}} : Json(nullptr);
            if (!entry.contains("is_current")) entry["is_current"] = id == c.registerId;
            const Json *shift = openShiftOf(id);
            if (!entry.contains("open_shift"))
                entry["open_shift"] = shift ? Json{{"number", member(*shift, "number")}} : Json(nullptr);
            registers.push_back(std::move(entry));
        }
        return ok({{"registers", registers}});
    });
    addRoute("POST", "/pos/registers", Guard::Pos, [this](Call &c) {
        Json reg = {{"id", js(data_.nextId("reg"))},
                    {"name", member(c.body(), "name")},
                    {"code", js(QStringLiteral("C%1").arg(data_.registers.size() + 1))},
                    {"active", true}};
        data_.registers.push_back(reg);
        return ok({{"register", reg}}, 201);
    });
    addRoute("PATCH", "/pos/registers/:id", Guard::Pos, [this](Call &c) {
        Json *reg = data_.find(data_.registers, c.param("id"));
        if (!reg) return fail(404, "REGISTER_NOT_FOUND");
        if (c.param("id") == c.registerId && member(c.body(), "active") == Json(false))
            return fail(409, "REGISTER_IS_CURRENT");
        mergeInto(*reg, c.body());
        return ok({{"register", *reg}});
    });
    addRoute("POST", "/pos/registers/:id/unpair", Guard::Pos, [this](Call &c) {
        Json *reg = data_.find(data_.registers, c.param("id"));
        if (!reg) return fail(404, "REGISTER_NOT_FOUND");
        if (c.param("id") == c.registerId) return fail(409, "REGISTER_IS_CURRENT");
        for (auto it = data_.devices.begin(); it != data_.devices.end();)
            it = it->second == c.param("id") ? data_.devices.erase(it) : std::next(it);
        return ok({{"register", *reg}});
    });
    addRoute("POST", "/pos/registers/:id/pairing", Guard::Pos, [this](Call &c) {
        if (!data_.find(data_.registers, c.param("id"))) return fail(404, "REGISTER_NOT_FOUND");
        const QString code = addPairingCode(c.param("id"));
        return ok({{"code", js(code)},
                   {"expires_at", js(QDateTime::currentDateTimeUtc().addSecs(900).toString(Qt::ISODateWithMs))}});
    });
}

}  // namespace ovra::test
