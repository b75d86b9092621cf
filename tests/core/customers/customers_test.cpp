/*
 * Checks the offline customer search, the paged customer list, and one customer's detail and
 * purchases against a fake API. The list tests set the query and filter cells, flush the scope and
 * read what the list settled on. The first page of a blank search is cached under its filter;
 * offline, that page is the list and searches run over it. The detail is fetched online and
 * otherwise looked up in the cached pages. Tests that cut the connection must therefore fill the
 * cache first, through an online read or by saving a page directly.
 */
#include "core/state/customers/customers.h"

#include "core/state/customers/credit.h"
#include "core/state/session_context.h"

#include "signed_in_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ovra {
namespace {

using test::FakeFault;

CustomerRow customerRow(const char *id, const char *name, std::optional<QString> phone,
                        std::optional<QString> taxId = std::nullopt) {
    return CustomerRow{.id = id, .name = name, .phone = std::move(phone), .taxId = std::move(taxId)};
}

// ---- Offline search ----

TEST(CustomerMatches, DigitsSearchPhonesAndTaxIdsOtherTextSearchesNames) {
    // Phone and tax id carry punctuation, so the digit cases pass only if it is ignored in the
    // stored values.
    const auto row = customerRow("c1", "José Martínez", QString("(809) 555-0111"), QString("001-1234567-8"));
    const auto noPhone = customerRow("c2", "Ana 809", std::nullopt);
    struct Case {
        const char *name;
        const CustomerRow *row;
        const char *query;
        bool matches;
    };
    // A query of digits alone looks at phone and tax id; any other character turns it into a name
    // search. So 555-0111 finds nothing although the phone contains it, and 809 misses the name
    // Ana 809, which ana 809 finds. Names are compared without regard to case or outer blanks, but
    // accents count.
    const Case cases[] = {
        {"blank", &row, "   ", true},
        {"name_any_case", &row, "  JOSÉ mar ", true},
        {"accents_compared_as_they_are", &row, "jose", false},
        {"phone_digits_through_punctuation", &row, "8095550111", true},
        {"partial_phone", &row, "5550", true},
        {"tax_id_digits", &row, "12345678", true},
        {"digits_with_dash_look_at_names_only", &row, "555-0111", false},
        {"digits_not_in_phone_or_tax_id", &row, "999", false},
        {"missing_phone_is_empty", &noPhone, "809", false},
        {"digits_in_a_name_need_a_letter", &noPhone, "ana 809", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(customerMatches(*c.row, c.query), c.matches);
    }
}

TEST(CustomersManage, NeedsAContextWithThePermission) {
    EXPECT_FALSE(customersManage(std::nullopt));
    PosContext context;
    EXPECT_FALSE(customersManage(context));
    context.permissions = {"pos.customers.manage"};
    EXPECT_TRUE(customersManage(context));
}

// ---- The list ----

class CustomerListTest : public test::SignedInFixture {
public:
    // The list after the given search text and filter, once it stopped loading.
    CustomerListValue list(const QString &query = {}, CustomerFilter filter = CustomerFilter::all) {
        // The list depends on both cells, so both are set before the flush; otherwise it could
        // settle on the new text with the old filter.
        scope->set(customersQueryProvider, query);
        scope->set(customersFilterProvider, filter);
        scope->flush();
        return settledState(customerListProvider);
    }
    // On an error the expectation fails and an empty list is returned, so the test goes on to its
    // own checks instead of reading a missing value.
    CustomerListState rows(const QString &query = {}, CustomerFilter filter = CustomerFilter::all) {
        const auto value = list(query, filter);
        EXPECT_TRUE(value.hasValue());
        return value.value().value_or(CustomerListState{});
    }
    QStringList ids(const CustomerListState &state) {
        QStringList out;
        for (const auto &row : state.items) out << row.id;
        return out;
    }
    // A missing entry also reads as an empty list here, so an empty result does not prove that a
    // page was cached.
    std::vector<CustomerRow> cached(CustomerFilter filter) {
        return test::waitFor(loadCustomersCache(*db, filter)).value_or(std::vector<CustomerRow>{});
    }
    void loadMore() { test::waitFor(scope->read(customerListProvider.notifier())->loadMore()); }
    // Reads the state as it stands without waiting, so a caller must first have let the list
    // settle or waited for loadMore.
    CustomerListState now() { return scope->read(customerListProvider).value().value_or(CustomerListState{}); }
    // Adds customers cust_a01... so the list has more than one page.
    void addCustomers(int count) {
        for (int i = 1; i <= count; ++i)
            api.data().customers.push_back(
                Json{{"id", QStringLiteral("cust_a%1").arg(i, 2, 10, QLatin1Char('0')).toStdString()},
                     {"name", "Cliente " + std::to_string(i)},
                     {"phone", nullptr},
                     {"tax_id", nullptr}});
    }
};

// Blanks count as no search: the request carries no q, and the answer is cached like that of an
// empty search.
TEST_F(CustomerListTest, BlankSearchFetchesTheFirstPageAndCachesIt) {
    const auto state = rows("   ");
    EXPECT_EQ(ids(state), QStringList({"cust_1", "cust_2", "cust_3", "cust_4", "cust_5", "cust_6"}));
    EXPECT_FALSE(state.fromCache);
    EXPECT_FALSE(state.nextCursor.has_value());
    const auto request = lastRequestTo("/pos/customers");
    EXPECT_FALSE(request.queryValue("q").has_value());
    EXPECT_EQ(request.queryValue("limit"), QString("30"));
    EXPECT_EQ(request.queryValue("filter"), QString("all"));
    EXPECT_EQ(cached(CustomerFilter::all), state.items);
}

// A search result must not replace the cached page. If it did, the offline list would shrink to
// the one customer found by the last online search.
TEST_F(CustomerListTest, OnlineSearchLeavesTheCacheAndOfflineSearchRunsOverIt) {
    const auto all = rows();
    EXPECT_EQ(ids(rows(" carmen ")), QStringList({"cust_2"}));
    EXPECT_EQ(lastRequestTo("/pos/customers").queryValue("q"), QString("carmen"));
    EXPECT_EQ(cached(CustomerFilter::all), all.items);

    // From here each search is matched against the six cached rows, so even a search that finds
    // nothing is marked as coming from the cache and has no further page.
    goOfflineFlag();
    struct Case {
        const char *query;
        QStringList ids;
    };
    const Case cases[] = {
        {"", {"cust_1", "cust_2", "cust_3", "cust_4", "cust_5", "cust_6"}},
        {"8095550111", {"cust_1"}},
        {"130123", {"cust_3"}},  // tax id
        {"809-555", {}},         // a dash makes it a name search
        {"díaz", {"cust_2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        const auto state = rows(c.query);
        EXPECT_EQ(ids(state), c.ids);
        EXPECT_TRUE(state.fromCache);
        EXPECT_FALSE(state.nextCursor.has_value());
    }
}

TEST_F(CustomerListTest, OfflineWithoutTheFiltersEntryFailsEvenWhenAnotherIsCached) {
    (void)rows();
    goOfflineFlag();
    // Only the page for all customers has been cached. Showing it under owing would list people
    // who owe nothing, so the list fails instead.
    const auto value = list({}, CustomerFilter::owing);
    ASSERT_TRUE(value.hasError());
    // The cell holds its error as an exception pointer, and rethrowing it is the way to read the
    // code and status. The status is 0 because no HTTP answer stands behind it.
    try {
        std::rethrow_exception(value.error());
    } catch (const ApiException &error) {
        EXPECT_EQ(error.code(), "OFFLINE");
        EXPECT_EQ(error.status(), 0);
    }
}

TEST_F(CustomerListTest, TransientFailuresUseTheCacheRefusalsDoNot) {
    (void)rows();
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("GET", "/pos/customers"));
    // Invalidate and flush start a new load, so that settledState waits for that one and does not
    // return the list read above.
    scope->invalidate(customerListProvider);
    scope->flush();
    auto state = settledState(customerListProvider);
    ASSERT_TRUE(state.hasValue());
    EXPECT_TRUE(state.value()->fromCache);
    EXPECT_EQ(state.value()->items.size(), 6u);

    // The cached page is still there and served the step before; a refusal is shown all the same.
    api.failNext(FakeFault::error("FORBIDDEN", 403).on("GET", "/pos/customers"));
    scope->invalidate(customerListProvider);
    scope->flush();
    state = settledState(customerListProvider);
    EXPECT_TRUE(state.hasError());
}

TEST_F(CustomerListTest, FurtherPagesAppendWithoutRepeatingAndRecoverFromFailures) {
    addCustomers(34);  // 40 customers: a page of 30, then 10
    const auto first = rows();
    ASSERT_EQ(first.items.size(), 30u);
    // The fake's cursor is the offset of the next page, which is why a customer inserted at the
    // front shifts what the same cursor returns.
    EXPECT_EQ(first.nextCursor, QString("30"));
    EXPECT_EQ(cached(CustomerFilter::all).size(), 30u);

    // Page 2 fails: the rows stay, the failure is flagged.
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("GET", "/pos/customers"));
    loadMore();
    EXPECT_EQ(now().items, first.items);
    // The cursor survives the failure, so the next loadMore asks for the same page again.
    EXPECT_EQ(now().nextCursor, QString("30"));
    EXPECT_TRUE(now().moreFailed);
    EXPECT_FALSE(now().loadingMore);

    // A customer created meanwhile shifts the server's pages: the retried page repeats one already listed.
    api.data().customers.insert(api.data().customers.begin(),
                                Json{{"id", "cust_new"}, {"name", "Nuevo"}, {"phone", nullptr}, {"tax_id", nullptr}});
    // With cust_new in front the server has 41 customers, and offset 30 gives the last 11. The
    // first of them is the 30th row already listed and is dropped, which leaves 30 + 10 = 40 rows.
    // The new customer sits on the page read earlier and does not appear until the list is fetched
    // afresh.
    loadMore();
    const auto merged = now();
    EXPECT_FALSE(merged.moreFailed);
    EXPECT_FALSE(merged.loadingMore);
    EXPECT_FALSE(merged.nextCursor.has_value());
    EXPECT_EQ(lastRequestTo("/pos/customers").queryValue("cursor"), QString("30"));
    const QStringList listed = ids(merged);
    EXPECT_EQ(listed.size(), 40);
    // A set drops repeated ids, so a size equal to the list's proves that each id occurs once.
    EXPECT_EQ(std::set<QString>(listed.begin(), listed.end()).size(), 40u);
    EXPECT_EQ(listed.mid(0, 30), ids(first));
    EXPECT_EQ(cached(CustomerFilter::all).size(), 30u);  // further pages are never cached

    loadMore();  // no cursor: nothing to do
    EXPECT_EQ(now(), merged);
}

// The server does have a second page, but a list from the cache carries no cursor. loadMore then
// ends without a request and leaves the state as it was.
TEST_F(CustomerListTest, ACachedListLoadsNoMore) {
    addCustomers(34);
    (void)rows();
    goOfflineFlag();
    const auto state = rows();
    ASSERT_TRUE(state.fromCache);
    // The online load before used the same path, so it has to be cleared for the empty path below
    // to speak of loadMore alone.
    api.clearRequests();
    loadMore();
    EXPECT_EQ(now(), state);
    EXPECT_EQ(lastRequestTo("/pos/customers").path, "");
}

TEST_F(CustomerListTest, ChangesRefetchTheList) {
    (void)rows();
    const auto before = api.requests().size();
    api.data().customers.pop_back();
    // The id names cust_1 although the removed customer is the last one: the list is refetched
    // whichever customer changed.
    invalidateCustomers(*scope, "cust_1");
    scope->flush();
    // The old six rows can still be read while the refetch runs, so the test waits for the count
    // to drop to five.
    EXPECT_TRUE(settleUntil([&] { return now().items.size() == 5; }));
    EXPECT_GT(api.requests().size(), before);
}

// ---- One customer ----

class CustomerDetailTest : public test::SignedInFixture {
public:
    Json detail(const char *id) {
        return Json{{"id", id},
                    {"name", "José Martínez"},
                    {"phone", "809-555-0111"},
                    {"email", "jose@example.com"},
                    {"credit",
                     {{"limit_minor", 500000},
                      {"balance_minor", 125000},
                      {"available_minor", 375000},
                      {"terms_days", 15},
                      {"note", "Buen cliente"}}}};
    }
};

// Opening a customer's detail online also prepares the offline credit check, because the account
// figures in the answer are stored as that client's credit row.
TEST_F(CustomerDetailTest, OnlineDetailCachesTheCreditRow) {
    api.respondWith("GET", "/pos/customers/cust_1", 200, Json{{"data", detail("cust_1")}});
    const auto value = settled(customerProvider("cust_1"));
    EXPECT_FALSE(value.fromCache);
    EXPECT_EQ(value.customer.email, "jose@example.com");
    ASSERT_TRUE(value.customer.credit.has_value());
    const auto row = test::waitFor(loadCreditRow(*db, "cust_1"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->balanceMinor, 125000);
    // The credit part of the answer names no holder, so this id has to come from the customer
    // around it.
    EXPECT_EQ(row->client.id, "cust_1");
}

TEST_F(CustomerDetailTest, OfflineDetailComesFromTheFirstCachedPageThatHoldsIt) {
    // The same id is cached under two filters with different names, so the name in the result
    // shows which page it was taken from.
    auto inOwing = customerRow("cust_7", "Owing copy", QString("809"));
    auto inOverdue = customerRow("cust_7", "Overdue copy", QString("809"));
    inOverdue.credit = CreditAccountRow{.client = inOverdue.creditClient(), .balanceMinor = 900};
    const auto onlyOverdue = customerRow("cust_8", "Only overdue", std::nullopt);
    // This page is cached but holds neither customer looked up below, so a lookup that stopped at
    // the first cached page would miss both.
    test::waitFor(saveCustomersCache(*db, CustomerFilter::all, {customerRow("cust_1", "José", std::nullopt)}));
    test::waitFor(saveCustomersCache(*db, CustomerFilter::owing, {inOwing}));
    test::waitFor(saveCustomersCache(*db, CustomerFilter::overdue, {inOverdue, onlyOverdue}));
    goOfflineFlag();

    const auto seven = settled(customerProvider("cust_7"));
    EXPECT_TRUE(seven.fromCache);
    EXPECT_EQ(seven.customer.row, inOwing);  // owing is searched before overdue

    // Found in neither of the first two pages, so the lookup goes on to the overdue one.
    const auto eight = settled(customerProvider("cust_8"));
    EXPECT_TRUE(eight.fromCache);
    EXPECT_EQ(eight.customer, Customer{.row = onlyOverdue});  // no e-mail, note, card or account detail

    // Cached pages exist but none holds this id, and that counts as offline without data.
    EXPECT_EQ(failureCode(scope->future(customerProvider("cust_9"))), "OFFLINE");
}

TEST_F(CustomerDetailTest, TransientFailureUsesTheCacheRefusalDoesNot) {
    test::waitFor(saveCustomersCache(*db, CustomerFilter::all, {customerRow("cust_1", "José", std::nullopt)}));
    // A 502 is treated as transient in the same way as the 503 used elsewhere.
    api.failNext(FakeFault::error("UNAVAILABLE", 502).on("GET", "/pos/customers/cust_1"));
    EXPECT_TRUE(settled(customerProvider("cust_1")).fromCache);
    // Lets go of the cell, so that the next read asks the server again and meets the 404 instead
    // of returning the cached customer.
    keep.clear();
    settle();
    // The customer is still in the cached page. A 404 is the server's word on that customer, so it
    // is not hidden behind the old row.
    api.failNext(FakeFault::error("CUSTOMER_NOT_FOUND", 404).on("GET", "/pos/customers/cust_1"));
    EXPECT_EQ(failureCode(scope->future(customerProvider("cust_1"))), "CUSTOMER_NOT_FOUND");
}

TEST_F(CustomerDetailTest, PurchasesPageOnWithoutDeduplication) {
    // The same answer is given to later requests too, so the second page is the first one again,
    // including its cursor c2.
    api.respondWith(
        "GET", "/pos/customers/cust_1/sales", 200,
        Json{{"data", {{"items", Json::array({{{"id", "s1"}, {"code", "C1-1-001"}}})}, {"next_cursor", "c2"}}}});
    const auto first = settledState(customerSalesProvider("cust_1"));
    ASSERT_TRUE(first.hasValue());
    EXPECT_EQ(first.value()->items.size(), 1u);
    EXPECT_EQ(first.value()->nextCursor, QString("c2"));
    // settledState keeps the cell watched for the rest of the test, so this controller stays the
    // one behind the states read below.
    auto controller = scope->read(customerSalesProvider("cust_1").notifier());

    test::waitFor(controller->loadMore());
    auto state = *scope->read(customerSalesProvider("cust_1")).value();
    EXPECT_EQ(state.items.size(), 2u);  // the page repeats s1 and it is kept twice
    EXPECT_EQ(lastRequestTo("/pos/customers/cust_1/sales").queryValue("cursor"), QString("c2"));

    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("GET", "/pos/customers/cust_1/sales"));
    // The failure does not reach the caller; waitFor would otherwise throw here. The rows and the
    // cursor stay and loadingMore is cleared, so the same page can be asked for again.
    test::waitFor(controller->loadMore());
    const auto afterFailure = *scope->read(customerSalesProvider("cust_1")).value();
    EXPECT_EQ(afterFailure.items, state.items);
    EXPECT_EQ(afterFailure.nextCursor, QString("c2"));
    EXPECT_FALSE(afterFailure.loadingMore);
}

}  // namespace
}  // namespace ovra
