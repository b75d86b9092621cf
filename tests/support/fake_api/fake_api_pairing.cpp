// The fake server's configuration and device routes: pairing by code or with the owner's account, unpairing.

#include "fake_api/fake_api_internal.h"

namespace ovra::test {

using namespace fake;

void FakeApi::installPairingRoutes() {
    // Builds the reply shared by both ways of pairing. It reads data_ when called, not when the
    // routes are installed. The handlers capture it by value because this local is gone by the
    // time a request arrives.
    auto pairResult = [this](const QString &secret, const QString &registerId) {
        Json out = Json::object();
        out["device_secret"] = js(secret);
        out["business"] = {{"id", member(data_.business, "id")},
                           {"name", member(data_.business, "name")},
                           {"currency_code", member(data_.business, "currency_code")}};
        out["register"] = registerId.isEmpty() ? Json(nullptr) : registerJson(registerId);
        out["device"] = {{"name", kDeviceName}, {"idle_timeout_min", 15}};
        return out;
    };
    addRoute("GET", "/config", Guard::Open, [](Call &) { return ok({{"min_supported_version_pos", "0.0.0"}}); });

    addRoute("POST", "/devices/pair", Guard::Open, [this, pairResult](Call &c) {
        // Trimming and upper-casing let a typed " ab12 " match a stored "AB12", so stored codes
        // must be in capitals.
        const QString code = str(member(c.body(), "code")).trimmed().toUpper();
        const auto it = data_.pairingCodes.find(code);
        if (it == data_.pairingCodes.end()) return fail(400, "PAIRING_CODE_INVALID");
        // Copied before the erase, which makes the iterator invalid. Erasing makes the code good
        // for one pairing: a second try gets PAIRING_CODE_INVALID.
        const QString registerId = it->second;
        data_.pairingCodes.erase(it);
        const QString secret = addDevice(registerId);
        return ok(pairResult(secret, registerId));
    });
    addRoute("GET", "/devices/pair-with-account/businesses", Guard::Bearer, [this](Call &) {
        Json registers = Json::array();
        for (const auto &r : data_.registers) {
            // The device fields are null for each register, even one that a device has been paired
            // to.
            Json entry = {
                {"id", member(r, "id")}, {"name", member(r, "name")}, {"device_id", nullptr}, {"device_name", nullptr}};
            registers.push_back(entry);
        }
        Json business = {{"id", member(data_.business, "id")},
                         {"name", member(data_.business, "name")},
                         {"logo_url", member(data_.business, "logo_url")},
                         {"registers", registers}};
        return ok({{"businesses", Json::array({business})}});
    });
    addRoute("POST", "/devices/pair-with-account", Guard::Bearer, [this, pairResult](Call &c) {
        const Json body = c.body();
        if (str(member(body, "business_id")) != str(member(data_.business, "id"))) return fail(404, "NOT_FOUND");
        QString registerId = str(member(body, "register_id"));
        // An id wins over a name and must exist. With only a name, a register is created first;
        // with two registers present, its code is C3. With neither, the device is paired without a
        // register and the reply's register is null.
        if (registerId.isEmpty()) {
            const QString name = str(member(body, "register_name"));
            if (!name.isEmpty()) {
                registerId = data_.nextId(QStringLiteral("reg"));
                data_.registers.push_back({{"id", js(registerId)},
                                           {"name", js(name)},
                                           {"code", js(QStringLiteral("C%1").arg(data_.registers.size() + 1))},
                                           {"active", true}});
            }
        } else if (!data_.find(data_.registers, registerId)) {
            return fail(404, "REGISTER_NOT_FOUND");
        }
        return ok(pairResult(addDevice(registerId), registerId));
    });
    addRoute("POST", "/devices/current/unpair", Guard::Device, [this](Call &c) {
        FakeEmployee *who = nullptr;
        // A refused employee ends the request here, before the erase, so the device stays paired.
        if (auto refused = employeeAuth(c.body(), who)) return *refused;
        // The device is found by the request's own header, so a caller unpairs only the device it
        // speaks for.
        data_.devices.erase(QString::fromUtf8(c.request.header("X-Staff-Device")));
        return ok({{"unpaired", true}});
    });
}

}  // namespace ovra::test
