// The fake server's start-up and business set-up routes: bootstrap, settings, business, bank accounts, cash
// and credit settings, fiscal sequences.

#include "fake_api/fake_api_internal.h"

#include <algorithm>

namespace ovra::test {

using namespace fake;

// Answers requests from the shared data_ store and writes changes straight back to it, so a change
// made through one route shows in the next read of another. The bootstrap reply gathers the
// business, settings, bank accounts and open shift in one object. The cash and credit routes are
// narrow views of the same settings object that the general settings route changes. Each handler
// runs later, on a request, and the ones that touch data_ do so through the captured this pointer.
void FakeApi::installSetupRoutes() {
    addRoute("GET", "/pos/bootstrap", Guard::Pos, [this](Call &c) {
        Json out = Json::object();
        out["is_owner"] = c.employee->owner;
        // Services have no switch of their own here: they count as enabled as soon as the list
        // holds one.
        out["services"] = {{"enabled", !data_.services.empty()}, {"version", js(data_.servicesVersion)}};
        out["bank_accounts"] = listOf(data_.bankAccounts);
        out["business"] = data_.business;
        out["register"] = registerJson(c.registerId);
        out["settings"] = data_.settings;
        // A register without an open shift gives a null pointer, which goes out as an explicit
        // JSON null, so the key is present either way.
        const Json *shift = openShiftOf(c.registerId);
        out["open_shift"] = shift ? *shift : Json(nullptr);
        out["catalog_version"] = data_.catalogVersion;
        out["ovra_pay_available"] = data_.ovraPayAvailable;
        out["ncf_types_available"] = Json::array({"B02", "B01"});
        out["permissions"] = permissionsOf(*c.employee);
        out["employee"] = {{"id", js(c.employee->id)}, {"name", js(c.employee->name)}};
        out["server_time"] = js(nowText());
        return ok(out);
    });
    addRoute("GET", "/pos/settings", Guard::Pos, [this](Call &) { return ok(settingsSnapshot()); });
    addRoute("PATCH", "/pos/settings", Guard::Pos, [this](Call &c) {
        // Taken as a copy because the rate is removed from it below. Without that removal the
        // merge would also leave a rate in data_.settings, a second value beside the business's
        // own.
        Json changes = c.body();
        // The rate is the business's: kept there, where the start-up data and the settings reply read it.
        if (changes.contains("itbis_rate")) {
            data_.business["itbis_rate"] = changes["itbis_rate"];
            changes.erase("itbis_rate");
        }
        mergeInto(data_.settings, changes);
        return ok(settingsSnapshot());
    });
    addRoute("GET", "/pos/business", Guard::Pos, [this](Call &) { return ok({{"business", data_.business}}); });
    addRoute("PATCH", "/pos/business", Guard::Pos, [this](Call &c) {
        mergeInto(data_.business, c.body());
        return ok({{"business", data_.business}});
    });
    addRoute("POST", "/pos/business/logo", Guard::Pos, [this](Call &c) {
        // Kept and served back, so that the pictures and receipts of the demo show the logo.
        const QString name = data_.nextId("logo") + ".jpg";
        // The key includes the ".jpg" ending, since the file route looks up the last part of the
        // URL exactly as it stands.
        data_.logoFiles[name] = QByteArray::fromBase64(str(member(c.body(), "data_base64")).toLatin1());
        const QString url = baseAddress() + QStringLiteral("/files/logos/") + name;
        data_.business["logo_url"] = js(url);
        return ok({{"url", js(url)}}, 201);
    });
    addRoute("GET", "/pos/bank-accounts", Guard::Pos, [this](Call &) {
        return ok({{"accounts", listOf(data_.bankAccounts)}});
    });
    addRoute("GET", "/pos/bank-accounts/adoptable", Guard::Pos, [](Call &) {
        return ok({{"accounts", Json::array()}});
    });
    addRoute("POST", "/pos/bank-accounts", Guard::Pos, [this](Call &c) {
        Json account = c.body();
        account["id"] = js(data_.nextId("bank"));
        data_.bankAccounts.push_back(account);
        return ok({{"account", account}}, 201);
    });
    addRoute("PATCH", "/pos/bank-accounts/:id", Guard::Pos, [this](Call &c) {
        Json *account = data_.find(data_.bankAccounts, c.param("id"));
        if (!account) return fail(404, "NOT_FOUND");
        mergeInto(*account, c.body());
        return ok({{"account", *account}});
    });
    addRoute("PUT", "/pos/bank-accounts/order", Guard::Pos, [this](Call &c) {
        // Built apart from the stored list, because find still looks the ids up in the old one. An
        // id that matches no account is skipped.
        std::vector<Json> ordered;
        for (const auto &id : member(c.body(), "ids"))
            if (const Json *account = data_.find(data_.bankAccounts, str(id))) ordered.push_back(*account);
        // Accounts the request did not name keep their relative order at the end: with A, B, C
        // stored and ids C, A sent, the result is C, A, B.
        for (const auto &a : data_.bankAccounts)
            if (std::find(ordered.begin(), ordered.end(), a) == ordered.end()) ordered.push_back(a);
        data_.bankAccounts = ordered;
        return ok({{"accounts", listOf(data_.bankAccounts)}});
    });
    addRoute("GET", "/pos/settings/cash", Guard::Pos, [this](Call &) {
        return ok({{"denominations", member(data_.settings, "denominations")}});
    });
    addRoute("PATCH", "/pos/settings/cash", Guard::Pos, [this](Call &c) {
        // The sent list replaces the stored one whole, so a denomination left out of it is gone.
        data_.settings["denominations"] = member(c.body(), "denominations");
        return ok({{"denominations", member(data_.settings, "denominations")}});
    });
    // Shared by the read and the change below, so both answer with the same four fields. Both
    // handlers hold a copy, as this local ends with the method.
    auto creditSettings = [this] {
        Json out = Json::object();
        for (const char *key :
             {"credit_enabled", "credit_default_limit_minor", "credit_default_terms_days", "credit_overdue_block_days"})
            out[key] = member(data_.settings, key);
        return out;
    };
    addRoute("GET", "/pos/settings/credit", Guard::Pos, [creditSettings](Call &) { return ok(creditSettings()); });
    addRoute("PATCH", "/pos/settings/credit", Guard::Pos, [this, creditSettings](Call &c) {
        // The body goes into the general settings object, while the reply is cut down to the
        // credit fields.
        mergeInto(data_.settings, c.body());
        return ok(creditSettings());
    });
}

}  // namespace ovra::test
