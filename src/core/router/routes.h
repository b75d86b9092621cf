#pragma once

// The register's locations: the route table, the path builders, and the one redirect rule that keeps each
// sign-in phase on the pages it allows. Plain functions, so the rules are tested without any window.

#include "core/auth/auth_phase.h"

#include <QString>
#include <QUrlQuery>

#include <map>
#include <optional>
#include <vector>

namespace ovra {

// Path builders of the locations other screens open with an id.
struct Routes final {
    Routes() = delete;
    [[nodiscard]] static QString saleFor(const QString &id) { return QStringLiteral("/sales/") + id; }
    [[nodiscard]] static QString returnFor(const QString &id) { return saleFor(id) + QStringLiteral("/return"); }
    [[nodiscard]] static QString invoiceFor(const QString &id) { return saleFor(id) + QStringLiteral("/invoice"); }
    [[nodiscard]] static QString doneFor(const QString &saleId) { return QStringLiteral("/done/") + saleId; }
    [[nodiscard]] static QString ovraPayFor(const QString &saleId) { return QStringLiteral("/charge/pay/") + saleId; }
    [[nodiscard]] static QString customerFor(const QString &id) { return QStringLiteral("/customers/") + id; }
    [[nodiscard]] static QString creditPayFor(const QString &clientId) {
        return QStringLiteral("/credit/") + clientId + QStringLiteral("/pay");
    }
    [[nodiscard]] static QString creditPayQrFor(const QString &clientId) {
        return creditPayFor(clientId) + QStringLiteral("/qr");
    }
    [[nodiscard]] static QString creditPaidFor(const QString &clientId) {
        return QStringLiteral("/credit/") + clientId + QStringLiteral("/paid");
    }
    [[nodiscard]] static QString staffReportFor(const QString &id) { return QStringLiteral("/reports/staff/") + id; }
    [[nodiscard]] static QString pinFor(const QString &employeeId) { return QStringLiteral("/pin/") + employeeId; }
};

// How a route's page is shown.
enum class RouteKind {
    plain,             // an ordinary page
    fullScreenDialog,  // covers the app as a full-screen dialog
    shellSection,      // a section inside the main shell
    redirectOnly,      // no page: the location is sent elsewhere
};

// Every route of the table, in its order.
enum class RouteId {
    splash,
    sell,
    shift,
    sales,
    customers,
    reports,
    stock,
    settings,
    charge,
    chargePay,
    saleDetail,
    saleReturn,
    customer,
    credit,
    creditClient,
    creditPay,
    creditPayQr,
    creditPaid,
    saleInvoice,
    scan,
    scanCard,
    settingsPrinter,
    settingsScanner,
    settingsTaxes,
    settingsReceipt,
    settingsRegister,
    settingsBusiness,
    settingsNcf,
    settingsCash,
    settingsBankAccounts,
    settingsCredit,
    settingsTeam,
    settingsRegisters,
    settingsCategories,
    settingsStaff,
    settingsTips,
    settingsServices,
    settingsStaffForm,
    staffDetail,
    shiftOpen,
    shiftCount,
    done,
    pair,
    pairScan,
    pairCode,
    pairDone,
    pairAccount,
    roster,
    pin,
};

struct RouteDef {
    RouteId id;
    QString pattern;  // slash path; ":name" marks a parameter
    RouteKind kind;
    QString pageName;  // the page this route shows (the view's type name)
};

// The whole table in its order (shell sections first after the splash, then the pages above the shell).
[[nodiscard]] const std::vector<RouteDef> &routeTable();
[[nodiscard]] const RouteDef &routeDef(RouteId id);

// A location matched against the table.
struct RouteMatch {
    const RouteDef *route = nullptr;
    QString path;  // the location without its query
    std::map<QString, QString> params;
    QUrlQuery query;

    [[nodiscard]] QString param(const QString &name) const {
        const auto it = params.find(name);
        return it == params.end() ? QString() : it->second;
    }
};

// The route a location (path with an optional query) names; none for an unknown path. Parameters are
// percent-decoded; an empty segment never matches a parameter.
[[nodiscard]] std::optional<RouteMatch> matchLocation(const QString &location);

// Where a redirect-only route sends its location ("/credit" to "/customers", "/credit/<id>" to
// "/customers/<id>"); none for every other route.
[[nodiscard]] std::optional<QString> redirectOnlyTarget(const RouteMatch &match);

// The location the sign-in phase allows instead of `location` (its path, without the query), or none to
// let the navigation go ahead. `shiftOpen`: a shift is open on this register; the open-shift page is left for
// the sell screen only then, so a register that does not require a shift can still open one.
[[nodiscard]] std::optional<QString> resolveRedirect(bool celebrationPending, const QString &location, bool needsShift,
                                                     AuthPhase phase, bool shiftOpen);

}  // namespace ovra
