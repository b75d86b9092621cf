/*
 * Checks the two decisions behind navigation: whether a session phase may stay on a page, and
 * which route a location names. The redirect cases hand the whole state to resolveRedirect as
 * plain arguments, so no session or screen is set up. The matching cases go from text to route and
 * parameters, and the last test runs the path builders back through the matcher, so that a pattern
 * changed without its builder is caught.
 */
#include "core/router/routes.h"

#include <gtest/gtest.h>

#include <set>

namespace ovra {
namespace {

struct RedirectCase {
    const char *name;
    AuthPhase phase;
    const char *location;
    bool needsShift;
    bool celebration;
    const char *expected;  // nullptr: stay
    // Matters when no shift is required: /shift/open then leads on to /sell if a shift is open and
    // stays if none is. The rows that require a shift leave this true, so there needsShift has the
    // last word.
    bool shiftOpen = true;
};

class Redirect : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(Redirect, SendsEachPhaseToThePagesItAllows) {
    const auto &c = GetParam();
    const auto got =
        resolveRedirect(c.celebration, QString::fromLatin1(c.location), c.needsShift, c.phase, c.shiftOpen);
    if (c.expected) {
        // Stops the test here when there is no redirect, since the next line reads the value.
        ASSERT_TRUE(got.has_value()) << "expected a redirect to " << c.expected;
        EXPECT_EQ(*got, QString::fromLatin1(c.expected));
    } else {
        // The message is built when the check fails, which is when got holds a value, so an empty
        // result is not read.
        EXPECT_FALSE(got.has_value()) << "unexpected redirect to " << got->toStdString();
    }
}

using P = AuthPhase;
// Prefixes match by whole path segments: /pair/code belongs to /pair but /pairing does not, and
// /settingsx is not under /settings. Celebration keeps /pair/done in the roster phase, but it does
// not keep /sell there, nor /pair/done in the shift phase. When a shift is needed, /pin/emp_1 and
// /sales lead to /shift/open, while /settings and its printer page stay reachable.
INSTANTIATE_TEST_SUITE_P(
    ByPhase, Redirect,
    ::testing::Values(RedirectCase{"loading_stays_anywhere", P::loading, "/sales", false, false, nullptr},
                      RedirectCase{"loading_stays_on_splash", P::loading, "/", true, false, nullptr},
                      RedirectCase{"unpaired_splash_to_pair", P::unpaired, "/", false, false, "/pair"},
                      RedirectCase{"unpaired_pair_stays", P::unpaired, "/pair", false, false, nullptr},
                      RedirectCase{"unpaired_pair_child_stays", P::unpaired, "/pair/code", false, false, nullptr},
                      RedirectCase{"unpaired_lookalike_goes", P::unpaired, "/pairing", false, false, "/pair"},
                      RedirectCase{"unpaired_roster_to_pair", P::unpaired, "/roster", false, false, "/pair"},
                      RedirectCase{"roster_splash_to_roster", P::roster, "/", false, false, "/roster"},
                      RedirectCase{"roster_roster_stays", P::roster, "/roster", false, false, nullptr},
                      RedirectCase{"roster_pin_stays", P::roster, "/pin/emp_1", false, false, nullptr},
                      RedirectCase{"roster_bare_pin_stays", P::roster, "/pin", false, false, nullptr},
                      RedirectCase{"roster_pair_code_link_to_roster", P::roster, "/pair/code", false, false, "/roster"},
                      RedirectCase{"roster_celebration_keeps_done", P::roster, "/pair/done", false, true, nullptr},
                      RedirectCase{"roster_celebration_not_elsewhere", P::roster, "/sell", false, true, "/roster"},
                      RedirectCase{"roster_sell_to_roster", P::roster, "/sell", false, false, "/roster"},
                      RedirectCase{"shift_pin_to_sell", P::shift, "/pin/emp_1", false, false, "/sell"},
                      RedirectCase{"shift_pin_to_open_when_needed", P::shift, "/pin/emp_1", true, false, "/shift/open"},
                      RedirectCase{"shift_splash_to_sell", P::shift, "/", false, false, "/sell"},
                      RedirectCase{"shift_roster_to_sell", P::shift, "/roster", false, false, "/sell"},
                      RedirectCase{"shift_pair_with_celebration_to_sell", P::shift, "/pair/done", false, true, "/sell"},
                      RedirectCase{"needs_shift_open_stays", P::shift, "/shift/open", true, false, nullptr},
                      RedirectCase{"needs_shift_settings_stays", P::shift, "/settings", true, false, nullptr},
                      RedirectCase{"needs_shift_printer_stays", P::shift, "/settings/printer", true, false, nullptr},
                      RedirectCase{"needs_shift_sales_to_open", P::shift, "/sales", true, false, "/shift/open"},
                      RedirectCase{"needs_shift_settingsx_to_open", P::shift, "/settingsx", true, false, "/shift/open"},
                      RedirectCase{"open_shift_page_leads_to_sell", P::shift, "/shift/open", false, false, "/sell"},
                      // A register that does not require a shift can still open one from the shift screen.
                      RedirectCase{"open_shift_page_stays_when_none_open", P::shift, "/shift/open", false, false,
                                   nullptr, false},
                      RedirectCase{"shift_sales_stays", P::shift, "/sales", false, false, nullptr},
                      RedirectCase{"shift_sale_detail_stays", P::shift, "/sales/s1", false, false, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

struct MatchCase {
    const char *name;
    const char *location;
    RouteId route;
    // Null when the row has no parameter to check; the value is then not compared.
    const char *paramName;
    const char *paramValue;
};

class Match : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Match, FindsTheRouteAndItsParameter) {
    const auto &c = GetParam();
    const auto m = matchLocation(QString::fromLatin1(c.location));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->route->id, c.route);
    if (c.paramName) {
        EXPECT_EQ(m->param(QString::fromLatin1(c.paramName)), QString::fromUtf8(c.paramValue));
    }
}

// The path is split into segments before they are decoded: /sales/s%2F1 has two segments and gives
// the id s/1, whereas decoding first would make three and miss the sale. A closing slash is
// ignored after a fixed path such as /sell/, and a query takes no part in the match.
INSTANTIATE_TEST_SUITE_P(
    Table, Match,
    ::testing::Values(MatchCase{"root", "/", RouteId::splash, nullptr, nullptr},
                      MatchCase{"section", "/sales", RouteId::sales, nullptr, nullptr},
                      MatchCase{"trailing_slash", "/sell/", RouteId::sell, nullptr, nullptr},
                      MatchCase{"sale", "/sales/s%2F1", RouteId::saleDetail, "id", "s/1"},
                      MatchCase{"sale_return", "/sales/9/return", RouteId::saleReturn, "id", "9"},
                      MatchCase{"qr_child", "/charge/pay/abc", RouteId::chargePay, "saleId", "abc"},
                      MatchCase{"credit_qr", "/credit/c7/pay/qr", RouteId::creditPayQr, "clientId", "c7"},
                      MatchCase{"pin", "/pin/emp_owner", RouteId::pin, "employeeId", "emp_owner"},
                      MatchCase{"pair_code_with_query", "/pair/code?code=AB12CD34", RouteId::pairCode, nullptr,
                                nullptr},
                      MatchCase{"scan_card", "/scan/card", RouteId::scanCard, nullptr, nullptr},
                      MatchCase{"staff_report", "/reports/staff/p1", RouteId::staffDetail, "id", "p1"},
                      MatchCase{"shift_open_over_section", "/shift/open", RouteId::shiftOpen, nullptr, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Routes, UnknownOrMalformedLocationsMatchNothing) {
    // A missing leading slash, too many segments and an empty parameter all fail. /pin/ is refused
    // although /sell/ matches, because nothing is left to serve as the employee id.
    for (const char *bad : {"/nowhere", "sales", "/sales/1/2/3", "/pin/", "/pin//x", ""})
        EXPECT_FALSE(matchLocation(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(Routes, QueryIsKeptApartFromThePath) {
    const auto m = matchLocation(QStringLiteral("/pair/code?code=AB12CD34"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->path, "/pair/code");
    EXPECT_EQ(m->query.queryItemValue(QStringLiteral("code")), "AB12CD34");
}

TEST(Routes, CreditLocationsRedirectToTheCustomer) {
    EXPECT_EQ(redirectOnlyTarget(*matchLocation(QStringLiteral("/credit"))), QStringLiteral("/customers"));
    // The id is decoded on the way, so %20 in the location becomes a blank in the target, which is
    // not encoded again.
    EXPECT_EQ(redirectOnlyTarget(*matchLocation(QStringLiteral("/credit/c%2042"))), QStringLiteral("/customers/c 42"));
    // /credit/c1/pay is a page of its own, so there is no target.
    EXPECT_FALSE(redirectOnlyTarget(*matchLocation(QStringLiteral("/credit/c1/pay"))).has_value());
}

TEST(Routes, TableHasEveryLocationOnceAndBuildersMatchIt) {
    std::set<QString> patterns;
    // insert() gives false in second when the pattern is already present, so a duplicate fails
    // with its text.
    for (const RouteDef &def : routeTable())
        EXPECT_TRUE(patterns.insert(def.pattern).second) << def.pattern.toStdString();
    // A route added or removed has to change this number too.
    EXPECT_EQ(routeTable().size(), 49u);  // 38 entries, the 7 shell sections and the children of /charge and /pair

    // The builders all get the same id, so one that returns another's path shows up as a wrong
    // route id.
    const std::vector<std::pair<QString, RouteId>> built = {
        {Routes::saleFor("1"), RouteId::saleDetail},
        {Routes::returnFor("1"), RouteId::saleReturn},
        {Routes::invoiceFor("1"), RouteId::saleInvoice},
        {Routes::doneFor("1"), RouteId::done},
        {Routes::ovraPayFor("1"), RouteId::chargePay},
        {Routes::customerFor("1"), RouteId::customer},
        {Routes::creditPayFor("1"), RouteId::creditPay},
        {Routes::creditPayQrFor("1"), RouteId::creditPayQr},
        {Routes::creditPaidFor("1"), RouteId::creditPaid},
        {Routes::staffReportFor("1"), RouteId::staffDetail},
        {Routes::pinFor("1"), RouteId::pin},
    };
    for (const auto &[path, id] : built) {
        const auto m = matchLocation(path);
        // Without a match there is no route to read, so the test ends at the first path that the
        // table does not know.
        ASSERT_TRUE(m) << path.toStdString();
        EXPECT_EQ(m->route->id, id) << path.toStdString();
    }
}

}  // namespace
}  // namespace ovra
