// The fake server's team routes: team members, their PINs and roles, registers and their pairing codes.

#include "fake_api/fake_api_internal.h"

#include <algorithm>
#include <set>

namespace ovra::test {

using namespace fake;

namespace {

// The role templates the server offers. The saved supervisor role lacks "pos.staff", added to its template later,
// until the team page upgrades it.
struct FakeRoleTemplate {
    // Matched against the role_key of a request and the roleKey of an employee, so it has to stay
    // the same text as in the records.
    const char *key;
    const char *name;
    const char *color;
    QStringList permissions;
};

// Built at the first call and never changed afterwards, so the pointers fakeRoleTemplate hands out
// stay valid for the rest of the run.
const std::vector<FakeRoleTemplate> &fakeRoleTemplates() {
    static const std::vector<FakeRoleTemplate> templates{
        {"pos_cashier",
         "Cajero",
         "#4F7CAC",
         {"pos.sell", "pos.discount", "pos.cash.manage", "pos.credit.sell", "pos.customers.view"}},
        {"pos_supervisor",
         "Supervisor",
         "#2E8B57",
         {"pos.sell", "pos.discount", "pos.discount.unlimited", "pos.price.override", "pos.cash.manage", "pos.void",
          "pos.refund", "pos.invoice", "pos.reports", "pos.stock", "pos.products", "pos.credit.sell",
          "pos.credit.collect", "pos.credit.manage", "pos.customers.view", "pos.customers.manage", "pos.settings",
          "pos.team", "pos.staff"}}};
    return templates;
}

// Gives null for a key without a template, "custom" among them; applyRole then takes the role as a
// custom one.
const FakeRoleTemplate *fakeRoleTemplate(const QString &key) {
    for (const auto &t : fakeRoleTemplates())
        if (key == QLatin1String(t.key)) return &t;
    return nullptr;
}

// What the team page may offer for a custom role. It holds everything the two templates grant and
// three more that neither has: "pos.credit.override", "loyalty.view" and "device.manage".
const QStringList kFakeAssignable{"pos.sell",
                                  "pos.discount",
                                  "pos.discount.unlimited",
                                  "pos.price.override",
                                  "pos.cash.manage",
                                  "pos.void",
                                  "pos.refund",
                                  "pos.invoice",
                                  "pos.reports",
                                  "pos.stock",
                                  "pos.products",
                                  "pos.credit.sell",
                                  "pos.credit.collect",
                                  "pos.credit.manage",
                                  "pos.credit.override",
                                  "pos.customers.view",
                                  "pos.customers.manage",
                                  "loyalty.view",
                                  "pos.settings",
                                  "pos.team",
                                  "pos.staff",
                                  "device.manage"};

// Roles have no records of their own; the id is worked out from the employee. Everyone on a
// template shares one, such as role_pos_cashier, while a custom role belongs to one person, so
// emp_7 would have role_emp_7. The member counts, the role list and upgradedRoles all compare
// these ids, so they depend on this one form.
QString fakeRoleId(const FakeEmployee &e) {
    return e.roleKey == QLatin1String("custom") ? QStringLiteral("role_") + e.id : QStringLiteral("role_") + e.roleKey;
}

// The permissions a template role's saved copy misses (none once upgraded).
QStringList fakeMissing(const FakeData &d, const FakeEmployee &e) {
    // Only the supervisor role can be behind its template, and only until its id is in
    // upgradedRoles.
    if (e.roleKey != QLatin1String("pos_supervisor") || d.upgradedRoles.count(fakeRoleId(e))) return {};
    return e.permissions.contains(QStringLiteral("pos.staff")) ? QStringList{}
                                                               : QStringList{QStringLiteral("pos.staff")};
}

// An empty list becomes an empty JSON array, not null.
Json fakeList(const QStringList &items) {
    Json out = Json::array();
    for (const auto &i : items) out.push_back(js(i));
    return out;
}

// Someone switched off does not count as a manager, even with the permission.
bool fakeManagesTeam(const FakeEmployee &e) {
    return e.active && e.permissions.contains(QStringLiteral("pos.team"));
}

}  // namespace

// Sets up small helpers first and then the routes that share them. The helpers are locals, so the
// handlers capture them by value: they run long after this method has returned. Members and roles
// are both read from data_.employees, and a role is described through a person who holds it.
void FakeApi::installTeamRoutes() {
    auto roleJson = [this](const FakeEmployee &e) {
        // Counts everyone with the same role id, this person and inactive ones included, at each
        // call. A reply therefore shows the right number only if the list is changed before it is
        // built.
        std::int64_t members = 0;
        for (const auto &other : data_.employees)
            if (fakeRoleId(other) == fakeRoleId(e)) ++members;
        return Json{{"id", js(fakeRoleId(e))},
                    {"key", js(e.roleKey)},
                    {"name", js(e.roleName)},
                    {"color", js(e.roleColor)},
                    {"permissions", permissionsOf(e)},
                    {"members", members},
                    {"missing_permissions", fakeList(fakeMissing(data_, e))}};
    };
    // The PIN itself is never sent, only whether there is one and how long it is. The caller comes
    // in as an id and not as a pointer into the employee list, which can move when the list grows.
    auto memberJson = [roleJson](const FakeEmployee &e, const QString &you) {
        return Json{{"id", js(e.id)},
                    {"name", js(e.name)},
                    {"active", e.active},
                    {"is_owner", e.owner},
                    {"is_you", e.id == you},
                    {"role", roleJson(e)},
                    {"permissions", permissionsOf(e)},
                    {"has_pin", !e.pin.isEmpty()},
                    {"pin_length", e.pin.isEmpty() ? Json(nullptr) : Json(e.pin.size())},
                    {"locked_until", e.lockedUntil ? js(e.lockedUntil->toString(Qt::ISODateWithMs)) : Json(nullptr)}};
    };
    // Without a signed-in employee this is an empty id.
    auto youOf = [](const Call &c) { return c.employee ? c.employee->id : QString(); };
    // Gives the person a role: a template's permissions, or the custom ones sent.
    auto applyRole = [](FakeEmployee &e, const Json &body) {
        // Without a role_key the role stays as it is, and permissions sent alone are ignored.
        if (!body.contains("role_key")) return;
        e.roleKey = str(body["role_key"]);
        // A template brings its own permissions, so any list in the body is left unread.
        if (const FakeRoleTemplate *t = fakeRoleTemplate(e.roleKey)) {
            e.roleName = QString::fromUtf8(t->name);
            e.roleColor = QString::fromUtf8(t->color);
            e.permissions = t->permissions;
        } else {
            e.roleName = QStringLiteral("Personalizado");
            // Emptied first, so the sent list replaces the old permissions and does not add to
            // them.
            e.permissions.clear();
            for (const auto &p : member(body, "permissions")) e.permissions << str(p);
        }
    };
    addRoute("GET", "/pos/team", Guard::Pos, [this, memberJson, roleJson, youOf](Call &c) {
        Json members = Json::array();
        Json roles = Json::array();
        std::set<QString> seen;
        for (const auto &e : data_.employees) {
            members.push_back(memberJson(e, youOf(c)));
            // The insert succeeds only for an id not seen yet, so each role is listed once,
            // described from its first holder. A template nobody holds appears under templates
            // alone.
            if (seen.insert(fakeRoleId(e)).second) roles.push_back(roleJson(e));
        }
        Json templates = Json::array();
        for (const auto &t : fakeRoleTemplates())
            templates.push_back(
                {{"key", t.key}, {"name", t.name}, {"color", t.color}, {"permissions", fakeList(t.permissions)}});
        return ok({{"members", members},
                   {"roles", roles},
                   {"templates", templates},
                   {"assignable_permissions", fakeList(kFakeAssignable)}});
    });
    addRoute("POST", "/pos/team", Guard::Pos, [this, memberJson, applyRole, youOf](Call &c) {
        const QString pin = str(member(c.body(), "pin"));
        // Lengths 4 to 6 pass. It is checked before an id is taken or a record made, so a refused
        // request leaves nothing behind.
        if (pin.size() < 4 || pin.size() > 6) return fail(400, "INVALID_REQUEST", {{"field", "pin"}});
        const QString you = youOf(c);  // before the list grows: the caller's record may move
        FakeEmployee e;
        e.id = data_.nextId(QStringLiteral("emp"));
        e.name = str(member(c.body(), "name"));
        e.pin = pin;
        applyRole(e, c.body());
        data_.employees.push_back(e);
        // Built after the new person is in the list, so the role's member count includes them.
        return ok({{"member", memberJson(e, you)}}, 201);
    });
    addRoute("PATCH", "/pos/team/:id", Guard::Pos, [this, memberJson, applyRole, youOf](Call &c) {
        FakeEmployee *e = data_.employee(c.param("id"));
        if (!e) return fail(404, "TEAM_MEMBER_NOT_FOUND");
        const Json body = c.body();
        // The mere presence of either field is refused for the owner, even with an unchanged
        // value; a new name still goes through.
        if (e->owner && (body.contains("role_key") || body.contains("active")))
            return fail(403, "TEAM_OWNER_PROTECTED");
        // Edited on a copy, so a refusal further down leaves the stored person untouched.
        FakeEmployee changed = *e;
        if (body.contains("name")) changed.name = str(body["name"]);
        // Only a JSON true keeps the person active; any other value switches them off.
        if (body.contains("active")) changed.active = body["active"] == Json(true);
        applyRole(changed, body);
        // Someone must still be able to manage the team afterwards.
        const bool left = std::any_of(data_.employees.begin(), data_.employees.end(), [&](const FakeEmployee &o) {
            return fakeManagesTeam(o.id == e->id ? changed : o);
        });
        if (!left) return fail(409, "TEAM_LAST_MANAGER");
        *e = changed;
        return ok({{"member", memberJson(*e, youOf(c))}});
    });
    addRoute("POST", "/pos/team/:id/pin", Guard::Pos, [this, memberJson, youOf](Call &c) {
        FakeEmployee *e = data_.employee(c.param("id"));
        if (!e) return fail(404, "TEAM_MEMBER_NOT_FOUND");
        const QString pin = str(member(c.body(), "pin"));
        if (pin == QLatin1String("1234") || pin == QLatin1String("0000")) return fail(400, "PIN_TOO_EASY");
        e->pin = pin;
        // A new PIN also clears the failed tries and the lock, so the person need not wait out an
        // old lock.
        e->failedPins = 0;
        e->lockedUntil.reset();
        bool signedOut = false;
        // The sessions map leads to employee ids, and every session of this person ends, the
        // caller's own too when they change their own PIN. Erasing returns the next entry, so the
        // iterator steps forward only in the other branch.
        for (auto it = data_.sessions.begin(); it != data_.sessions.end();) {
            if (it->second == e->id) {
                it = data_.sessions.erase(it);
                signedOut = true;
            } else {
                ++it;
            }
        }
        return ok({{"member", memberJson(*e, youOf(c))}, {"signed_out", signedOut}});
    });
    addRoute("POST", "/pos/team/roles/:id/upgrade", Guard::Pos, [this](Call &c) {
        const QString id = c.param("id");
        // From now on fakeMissing reports nothing for this role. The loop below gives each holder
        // the template's full list; a custom role has no template, so its permissions stay.
        data_.upgradedRoles.insert(id);
        for (auto &e : data_.employees)
            if (fakeRoleId(e) == id)
                if (const FakeRoleTemplate *t = fakeRoleTemplate(e.roleKey)) e.permissions = t->permissions;
        return ok({{"role", {{"id", js(id)}}}, {"added", fakeList({QStringLiteral("pos.staff")})}});
    });
    addRoute("GET", "/pos/registers", Guard::Pos, [this](Call &c) {
        // Each register as the list shows it: the device paired to it, whether it is the asking device's own, and
        // its open shift (unless the test wrote them itself).
        Json registers = Json::array();
        for (const Json &r : data_.registers) {
            // A copy, so the fields worked out below are not stored. If they were, the next
            // request would find them present and keep the old values.
            Json entry = r;
            const QString id = str(member(r, "id"));
            // The devices map leads to register ids, so a register is paired when at least one
            // device points to it.
            const bool paired = std::any_of(data_.devices.begin(), data_.devices.end(),
                                            [&](const auto &device) { return device.second == id; });
            // Tested by presence and not by value, so a null the test wrote itself is kept.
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
        // The code comes from the count before the new one is added: with two registers stored,
        // the third gets C3.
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
        // Only switching off the caller's own register is refused; it can still be renamed, and
        // other registers can be switched off.
        if (c.param("id") == c.registerId && member(c.body(), "active") == Json(false))
            return fail(409, "REGISTER_IS_CURRENT");
        mergeInto(*reg, c.body());
        return ok({{"register", *reg}});
    });
    addRoute("POST", "/pos/registers/:id/unpair", Guard::Pos, [this](Call &c) {
        Json *reg = data_.find(data_.registers, c.param("id"));
        if (!reg) return fail(404, "REGISTER_NOT_FOUND");
        // A device cannot cut its own pairing this way. An unknown id has already been answered
        // with 404.
        if (c.param("id") == c.registerId) return fail(409, "REGISTER_IS_CURRENT");
        // Removes every device paired to the register. Both branches yield the next entry, which
        // is why the loop header has no step. A register without devices passes through unchanged
        // and still succeeds.
        for (auto it = data_.devices.begin(); it != data_.devices.end();)
            it = it->second == c.param("id") ? data_.devices.erase(it) : std::next(it);
        return ok({{"register", *reg}});
    });
    addRoute("POST", "/pos/registers/:id/pairing", Guard::Pos, [this](Call &c) {
        // Checked first, so that no code is made for a register that does not exist.
        if (!data_.find(data_.registers, c.param("id"))) return fail(404, "REGISTER_NOT_FOUND");
        const QString code = addPairingCode(c.param("id"));
        // The expiry sent is 900 seconds, a quarter of an hour, from now in UTC.
        return ok({{"code", js(code)},
                   {"expires_at", js(QDateTime::currentDateTimeUtc().addSecs(900).toString(Qt::ISODateWithMs))}});
    });
}

}  // namespace ovra::test

namespace ovra::test {

// Sets role keys on employees already in the list, so it has to run after they are added. Only the
// key changes: names and permissions stay as they were, which lets a supervisor without
// "pos.staff" show up as behind the template.
void seedTeamDemo(FakeData &d) {
    for (auto &e : d.employees) {
        if (e.id == QLatin1String("emp_manager")) e.roleKey = QStringLiteral("pos_supervisor");
        if (e.id == QLatin1String("emp_cashier")) e.roleKey = QStringLiteral("pos_cashier");
    }
}

}  // namespace ovra::test
