#pragma once

// What the fake server's route files share: the request a handler works on and small JSON helpers.
// Not part of the fake's public face; only its own .cpp files include this.

#include "fake_api/fake_api.h"

#include <QDateTime>

#include <cstdint>
#include <map>
#include <vector>

namespace ovra::test {

struct FakeApi::Call {
    FakeRequest &request;
    FakeData &data;
    std::map<QString, QString> params;
    QString registerId;  // the device's register, for staff routes
    FakeEmployee *employee = nullptr;

    [[nodiscard]] QString param(const char *name) const { return params.at(QString::fromLatin1(name)); }
    // The request's JSON object, or an empty one; a reference, so members read from it stay valid.
    [[nodiscard]] const Json &body() const {
        static const Json kEmpty = Json::object();
        return request.body.is_object() ? request.body : kEmpty;
    }
};

namespace fake {

// What the owner named the computers paired to the business's registers (in the business's own language, as the
// demo business's other names are).
inline constexpr const char *kDeviceName = "Equipo del mostrador";

inline QString str(const Json &v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_null()) return {};
    return QString::fromStdString(v.dump());
}

inline Json js(const QString &s) {
    return s.toStdString();
}

inline const Json &member(const Json &o, const char *key) {
    static const Json kNull;
    if (!o.is_object()) return kNull;
    const auto it = o.find(key);
    return it == o.end() ? kNull : *it;
}

inline std::int64_t num(const Json &v, std::int64_t fallback = 0) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
    if (v.is_string()) {
        bool ok = false;
        const auto n = str(v).trimmed().toLongLong(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

inline QString nowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

inline void mergeInto(Json &target, const Json &changes) {
    if (!changes.is_object()) return;
    for (auto it = changes.begin(); it != changes.end(); ++it) target[it.key()] = it.value();
}

inline Json listOf(const std::vector<Json> &items) {
    Json out = Json::array();
    for (const auto &i : items) out.push_back(i);
    return out;
}

inline Json permissionsOf(const FakeEmployee &e) {
    Json out = Json::array();
    for (const auto &p : e.permissions) out.push_back(js(p));
    return out;
}

// The demo's month of report sales, its payout and its change history (fake_api_reports.cpp); without services, a
// colmado's month: products only, and no professional's tips, payout or history.
void seedReportsDemo(FakeData &data, bool withServices = true);
// The shift the demo's sales history belongs to: a shift of its own, before any the register opens.
inline constexpr const char *kDemoHistoryShift = "shift_demo_history";
// Credit collection (fake_api_credit.cpp): a payment recorded on an account (the reply), a QR payment's status
// request, the account's figures after a change, and the demo's credit customers.
Json recordCreditPayment(FakeData &data, Json &account, const Json &body);
void advanceCreditPayment(FakeData &data, Json &payment);
void settleCreditAccount(Json &account);
// The customer's short credit figures (the list's, the overdue filter's) copied from the account: one source.
void syncCustomerCredit(FakeData &data, const Json &account);
// A sale put on the account for `amountMinor`: an open sale due after the account's terms, and every figure anew.
void addCreditSale(FakeData &data, Json &account, const Json &sale, std::int64_t amountMinor);
void seedCreditDemo(FakeData &data);
// The demo's variant attributes and the variants of its shirt (fake_api_catalog.cpp).
void seedCatalogDemo(FakeData &d);

}  // namespace fake

// The demo's sales history: one sale for each way the sales screens show a sale.
void seedDemoSalesHistory(FakeData &data);
// Puts the demo's history into `shiftId`, for a test that shows it as the open shift's sales.
void moveDemoHistoryTo(FakeData &data, const QString &shiftId);
}  // namespace ovra::test

namespace ovra::test {

// Demo data of the customer book and the team, called from the demo seed.
void seedCustomerBookDemo(FakeData &d);
void seedTeamDemo(FakeData &d);

}  // namespace ovra::test
