/*
 * Holds the route table and two sets of rules over it: which route a location names, and where a
 * location must be sent instead. Matching splits location and pattern into segments and compares
 * them one by one, collecting the parameters. The sign-in redirect works on the plain path and the
 * state passed in, without consulting the table. The table is built on first use and never
 * changes, so matches can point into it.
 */
#include "core/router/routes.h"

#include <QStringList>
#include <QUrl>

#include <stdexcept>

namespace ovra {
namespace {

using K = RouteKind;
using R = RouteId;

// matchLocation() takes the first row that fits. No location fits two of the present patterns, but
// a literal such as "/sales/new" would have to stand before "/sales/:id" to be reached. Page names
// are not unique, since both scan routes show the same page, so a route is told apart by its id.
std::vector<RouteDef> buildTable() {
    auto s = [](const char *text) { return QString::fromLatin1(text); };
    return {
        {R::splash, s("/"), K::plain, s("Splash")},
        {R::sell, s("/sell"), K::shellSection, s("SellPage")},
        {R::shift, s("/shift"), K::shellSection, s("ShiftPage")},
        {R::sales, s("/sales"), K::shellSection, s("SalesPage")},
        {R::customers, s("/customers"), K::shellSection, s("CustomersPage")},
        {R::reports, s("/reports"), K::shellSection, s("ReportsPage")},
        {R::stock, s("/stock"), K::shellSection, s("StockPage")},
        {R::settings, s("/settings"), K::shellSection, s("SettingsPage")},
        {R::charge, s("/charge"), K::fullScreenDialog, s("ChargePage")},
        {R::chargePay, s("/charge/pay/:saleId"), K::fullScreenDialog, s("OvraPayQrPage")},
        {R::saleDetail, s("/sales/:id"), K::plain, s("SaleDetailPage")},
        {R::saleReturn, s("/sales/:id/return"), K::fullScreenDialog, s("ReturnPage")},
        {R::customer, s("/customers/:id"), K::fullScreenDialog, s("CustomerPage")},
        {R::credit, s("/credit"), K::redirectOnly, QString()},
        {R::creditClient, s("/credit/:clientId"), K::redirectOnly, QString()},
        {R::creditPay, s("/credit/:clientId/pay"), K::fullScreenDialog, s("CreditPayPage")},
        {R::creditPayQr, s("/credit/:clientId/pay/qr"), K::fullScreenDialog, s("CreditOvraPayPage")},
        {R::creditPaid, s("/credit/:clientId/paid"), K::plain, s("CreditPaidPage")},
        {R::saleInvoice, s("/sales/:id/invoice"), K::fullScreenDialog, s("InvoiceB01Page")},
        {R::scan, s("/scan"), K::fullScreenDialog, s("CameraScannerPage")},
        {R::scanCard, s("/scan/card"), K::fullScreenDialog, s("CameraScannerPage")},
        {R::settingsPrinter, s("/settings/printer"), K::plain, s("PrinterSetupPage")},
        {R::settingsScanner, s("/settings/scanner"), K::plain, s("ScannerTestPage")},
        {R::settingsTaxes, s("/settings/taxes"), K::plain, s("TaxSettingsPage")},
        {R::settingsReceipt, s("/settings/receipt"), K::plain, s("ReceiptSettingsPage")},
        {R::settingsRegister, s("/settings/register"), K::plain, s("RegisterSettingsPage")},
        {R::settingsBusiness, s("/settings/business"), K::plain, s("BusinessSettingsPage")},
        {R::settingsNcf, s("/settings/ncf"), K::plain, s("NcfSettingsPage")},
        {R::settingsCash, s("/settings/cash"), K::plain, s("CashSettingsPage")},
        {R::settingsBankAccounts, s("/settings/bank-accounts"), K::plain, s("BankAccountsSettingsPage")},
        {R::settingsCredit, s("/settings/credit"), K::plain, s("CreditSettingsPage")},
        {R::settingsTeam, s("/settings/team"), K::plain, s("TeamPage")},
        {R::settingsRegisters, s("/settings/registers"), K::plain, s("RegistersPage")},
        {R::settingsCategories, s("/settings/categories"), K::plain, s("CategoriesPage")},
        {R::settingsStaff, s("/settings/staff"), K::plain, s("StaffSettingsPage")},
        {R::settingsTips, s("/settings/tips"), K::plain, s("TipsSettingsPage")},
        {R::settingsServices, s("/settings/services"), K::plain, s("ServicesSettingsPage")},
        {R::settingsStaffForm, s("/settings/staff/form"), K::fullScreenDialog, s("StaffFormPage")},
        {R::staffDetail, s("/reports/staff/:id"), K::plain, s("StaffDetailPage")},
        {R::shiftOpen, s("/shift/open"), K::plain, s("OpenShiftPage")},
        {R::shiftCount, s("/shift/count"), K::fullScreenDialog, s("CountCashPage")},
        {R::done, s("/done/:saleId"), K::plain, s("SaleDonePage")},
        {R::pair, s("/pair"), K::plain, s("PairPage")},
        {R::pairScan, s("/pair/scan"), K::plain, s("PairScanPage")},
        {R::pairCode, s("/pair/code"), K::plain, s("PairCodePage")},
        {R::pairDone, s("/pair/done"), K::plain, s("PairDonePage")},
        {R::pairAccount, s("/pair/account"), K::plain, s("PairWithAccountPage")},
        {R::roster, s("/roster"), K::plain, s("RosterPage")},
        {R::pin, s("/pin/:employeeId"), K::plain, s("PinPage")},
    };
}

// Drops one empty piece at each end, so "/" gives no segments and "/sales/7/" gives "sales" and
// "7". Empty pieces in the middle stay: "/sales//return" has three segments, and the empty one
// then fails to match ":id".
QStringList segmentsOf(const QString &path) {
    QStringList parts = path.split(QLatin1Char('/'));
    if (!parts.isEmpty() && parts.first().isEmpty()) parts.removeFirst();
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();  // "/sell/" is "/sell"
    return parts;
}

// The added slash keeps the test on whole segments: "/pair/code" is under "/pair", "/pairing" is
// not.
bool isOrUnder(const QString &location, const QString &base) {
    return location == base || location.startsWith(base + QLatin1Char('/'));
}

}  // namespace

// The static local is built once, even with several threads calling, and lives for the process.
// RouteMatch::route depends on that, as it points at an element of this vector.
const std::vector<RouteDef> &routeTable() {
    static const std::vector<RouteDef> table = buildTable();
    return table;
}

// A new RouteId needs a row in buildTable(); without one, the lookup throws here.
const RouteDef &routeDef(RouteId id) {
    for (const RouteDef &def : routeTable())
        if (def.id == id) return def;
    throw std::logic_error("route missing from the table");
}

// For example "/customers/12?tab=credit" is cut to "/customers/12", fits the pattern
// "/customers/:id", and yields the parameter id = "12" with the query tab = "credit".
std::optional<RouteMatch> matchLocation(const QString &location) {
    const qsizetype queryAt = location.indexOf(QLatin1Char('?'));
    const QString path = queryAt < 0 ? location : location.left(queryAt);
    if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
    const QStringList parts = segmentsOf(path);
    for (const RouteDef &def : routeTable()) {
        const QStringList pattern = segmentsOf(def.pattern);
        // Equal lengths are also what lets the loop below index both lists with the same i.
        if (pattern.size() != parts.size()) continue;
        // Made afresh for each row, so parameters collected from a row that fails further on do
        // not leak into the next.
        RouteMatch match;
        bool ok = true;
        for (qsizetype i = 0; i < pattern.size() && ok; ++i) {
            if (pattern[i].startsWith(QLatin1Char(':'))) {
                // Decoding comes after the split, so an encoded slash stays inside its segment:
                // "/sales/a%2Fb" gives the id "a/b" instead of a third segment.
                const QString value = QUrl::fromPercentEncoding(parts[i].toUtf8());
                if (value.isEmpty())
                    ok = false;
                else
                    match.params[pattern[i].mid(1)] = value;
            } else {
                // Literal segments are compared as written, case included and without decoding, so
                // "/Sell" names no route.
                ok = pattern[i] == parts[i];
            }
        }
        if (!ok) continue;
        match.route = &def;
        // Rebuilt from the segments, so a trailing slash is gone, while parameters keep their
        // percent-encoding here, unlike in params.
        match.path = parts.isEmpty() ? QStringLiteral("/") : QLatin1Char('/') + parts.join(QLatin1Char('/'));
        if (queryAt >= 0) match.query = QUrlQuery(location.mid(queryAt + 1));
        return match;
    }
    return std::nullopt;
}

std::optional<QString> redirectOnlyTarget(const RouteMatch &match) {
    // A default-made RouteMatch has no route. A new redirect-only row also needs its own branch
    // below, or it would be sent nowhere.
    if (!match.route) return std::nullopt;
    if (match.route->id == RouteId::credit) return QStringLiteral("/customers");
    if (match.route->id == RouteId::creditClient) return Routes::customerFor(match.param(QStringLiteral("clientId")));
    return std::nullopt;
}

// Every location returned here must be allowed by the same state, or the redirect would loop. With
// a shift needed, "/sales" goes to "/shift/open", which then passes; without that need, "/" goes
// to "/sell", which passes too.
std::optional<QString> resolveRedirect(bool celebrationPending, const QString &location, bool needsShift,
                                       AuthPhase phase, bool shiftOpen) {
    const bool pairing = isOrUnder(location, QStringLiteral("/pair"));
    // The PIN page carries the employee in its path, as in "/pin/4", so it is matched with what
    // lies under it; the roster is a single page.
    const bool signIn = location == QLatin1String("/roster") || isOrUnder(location, QStringLiteral("/pin"));
    switch (phase) {
        case AuthPhase::loading:
            return std::nullopt;
        case AuthPhase::unpaired:
            if (pairing) return std::nullopt;
            return QStringLiteral("/pair");
        case AuthPhase::roster:
            // The phase can already be roster while the pairing pages still have something to
            // show; the flag keeps them open until it is cleared.
            if (pairing && celebrationPending) return std::nullopt;
            if (signIn) return std::nullopt;
            return QStringLiteral("/roster");
        case AuthPhase::shift: {
            const QString home = needsShift ? QStringLiteral("/shift/open") : QStringLiteral("/sell");
            // Pages of the earlier phases are left first, whether or not a shift is needed; only
            // the destination differs.
            if (location == QLatin1String("/") || pairing || signIn) return home;
            if (needsShift) {
                // Settings stay reachable without a shift, and "/shift/open" must pass because it
                // is home itself in this branch.
                if (location == QLatin1String("/shift/open") || isOrUnder(location, QStringLiteral("/settings")))
                    return std::nullopt;
                return home;
            }
            if (location == QLatin1String("/shift/open") && shiftOpen) return home;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace ovra
