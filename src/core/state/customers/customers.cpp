/*
 * Serves customer lists, single customers and their purchases to the screens, going to the server
 * first and, for lists and details, falling back to rows cached on the device. The cells at the
 * end watch the filter, search text, connection and pending sync count; a change in one of these
 * rebuilds the cells that watch it. Unsearched first pages fetched online are written to the
 * cache, and both the offline search and the offline detail read those same pages. A detail
 * fetched online also refreshes the cached credit row. After a customer changes, one function
 * makes the affected cells fetch again.
 */
#include "core/state/customers/customers.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/data/pos_repository.h"
#include "core/platform/online_state.h"
#include "core/state/customers/credit.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/sync_controller.h"
#include "core/state/customers/offline.h"

#include <algorithm>

namespace ovra {

namespace {

// The key holds the filter but not the search text, so only unsearched pages may be stored under
// it.
QString listKey_(CustomerFilter filter) {
    return QStringLiteral("customers_list:") + wire(filter);
}

// Keeps ASCII 0 to 9 only: "(55) 12-34" becomes "551234". Digits of other scripts are dropped like
// punctuation.
QString digitsOf_(const QString &text) {
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out.append(c);
    return out;
}

using customers_detail::throwOffline;

// Selector for the cells below: they depend on the pending count alone, not on the rest of the
// sync state.
std::int64_t pendingOf_(const SyncState &s) {
    return s.pending;
}

// Returns a copy, so the row stays valid when the caller replaces the vector it was found in.
std::optional<CustomerRow> rowWithId_(const std::vector<CustomerRow> &rows, const QString &id) {
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const CustomerRow &r) { return r.id == id; });
    if (it == rows.end()) return std::nullopt;
    return *it;
}

// The rows of the filter's cached first page that answer the query, or "OFFLINE" when that page was never cached.
QCoro::Task<std::vector<CustomerRow>> cachedRows_(std::shared_ptr<PosDatabase> db, CustomerFilter filter,
                                                  QString query) {
    const auto cached = co_await loadCustomersCache(*db, filter);
    // An absent page fails, but a cached page in which nothing matches gives an empty list.
    if (!cached) throwOffline();
    std::vector<CustomerRow> rows;
    for (const auto &row : *cached)
        if (customerMatches(row, query)) rows.push_back(row);
    co_return rows;
}

// The cache is read after the try block because C++ does not allow co_await inside a catch
// handler; an empty `page` carries the transient failure out to the fallback.
QCoro::Task<CustomerListState> firstPage_(CustomerListController::Inputs in) {
    if (in.online) {
        std::optional<CustomersResult> page;
        try {
            page = co_await in.api->customers(wire(in.filter), in.query, std::nullopt);
        } catch (const ApiException &error) {
            // A lasting refusal reaches the caller. A transient one is swallowed, so if nothing is
            // cached either, the caller sees "OFFLINE" instead of the first error.
            if (!error.isTransient()) throw;
        }
        if (page) {
            // A search result stored here would replace the filter's full first page and hide the
            // other customers offline.
            if (in.query.isEmpty()) co_await saveCustomersCache(*in.database, in.filter, page->items);
            co_return CustomerListState{.items = page->items, .nextCursor = page->nextCursor};
        }
    }
    auto rows = co_await cachedRows_(in.database, in.filter, in.query);
    co_return CustomerListState{.items = std::move(rows), .fromCache = true};
}

QCoro::Task<CustomerDetail> loadCustomer_(std::shared_ptr<PosDatabase> db, std::shared_ptr<PosApi> api, QString id,
                                          bool online) {
    if (online) {
        std::optional<Customer> customer;
        try {
            customer = co_await api->customer(id);
        } catch (const ApiException &error) {
            if (!error.isTransient()) throw;
        }
        if (customer) {
            // Keeps the account's cached row current, since the offline credit check works from
            // it.
            if (customer->credit) co_await saveCreditRow(*db, customer->credit->row);
            co_return CustomerDetail{.customer = *customer, .fromCache = false};
        }
    }
    // The first page of each filter, in this order; the first row with the id wins.
    const CustomerFilter order[] = {CustomerFilter::all, CustomerFilter::owing, CustomerFilter::overdue};
    std::optional<std::vector<CustomerRow>> cached;
    std::optional<CustomerRow> found;
    // Stops at the first hit: a customer found under `owing` costs two cache reads, and the
    // `overdue` page is not loaded.
    for (int i = 0; i < 3 && !found; ++i) {
        cached = co_await loadCustomersCache(*db, order[i]);
        if (cached) found = rowWithId_(*cached, id);
    }
    if (!found) throwOffline();
    Customer customer;
    // Only the list row is known here; the other fields keep their defaults, and `fromCache` tells
    // the screen so.
    customer.row = *found;
    co_return CustomerDetail{.customer = customer, .fromCache = true};
}

}  // namespace

// ---- Customer list ----

CustomerListController::CustomerListController(Inputs inputs) : inputs_(std::move(inputs)) {}

QCoro::Task<CustomerListState> CustomerListController::fetchFirst_() {
    QCoro::Task<CustomerListState> first = firstPage_(inputs_);
    co_return co_await std::move(first);
}

// The filter and the search text as they were when the list was built: a change of either rebuilds the list with
// a new controller, whose state this one can no longer touch.
QCoro::Task<Page<CustomerRow>> CustomerListController::fetchNext_(QString cursor) {
    // This copy keeps the client alive during the wait, and no member is read after it.
    const auto api = inputs_.api;
    QCoro::Task<CustomersResult> fetch = api->customers(wire(inputs_.filter), inputs_.query, cursor);
    CustomersResult result = co_await std::move(fetch);
    co_return Page<CustomerRow>{.items = std::move(result.items), .nextCursor = std::move(result.nextCursor)};
}

QString CustomerListController::loadLabel_() const {
    return QStringLiteral("Loading the customer list");
}

// ---- Purchases of one customer ----

CustomerSalesController::CustomerSalesController(std::shared_ptr<PosApi> api, QString customerId)
    : api_(std::move(api)), customerId_(std::move(customerId)) {}

QCoro::Task<CustomerSalesState> CustomerSalesController::fetchFirst_() {
    // Held locally for the length of the request, as in the customer list.
    const auto api = api_;
    QCoro::Task<CustomerSalesPage> fetch = api->customerSales(customerId_, std::nullopt);
    CustomerSalesPage page = co_await std::move(fetch);
    co_return CustomerSalesState{.items = std::move(page.items), .nextCursor = std::move(page.nextCursor)};
}

QCoro::Task<Page<SaleSummary>> CustomerSalesController::fetchNext_(QString cursor) {
    const auto api = api_;
    QCoro::Task<CustomerSalesPage> fetch = api->customerSales(customerId_, cursor);
    CustomerSalesPage page = co_await std::move(fetch);
    co_return Page<SaleSummary>{.items = std::move(page.items), .nextCursor = std::move(page.nextCursor)};
}

QString CustomerSalesController::loadLabel_() const {
    return QStringLiteral("Loading a customer's purchases");
}

// ---- Cells ----

const StateCell<QString> customersQueryProvider{QStringLiteral("customersQueryProvider"), QString()};
const StateCell<CustomerFilter> customersFilterProvider{QStringLiteral("customersFilterProvider"), CustomerFilter::all};

const NotifierCell<CustomerListController> customerListProvider{
    QStringLiteral("customerListProvider"),
    [](Ref &ref) {
        CustomerListController::Inputs inputs;
        inputs.filter = ref.watch(customersFilterProvider);
        // Trimming inside the selector means that going from "ana" to "ana " yields the same value
        // and needs no new fetch.
        inputs.query = ref.watch(customersQueryProvider, [](const QString &q) { return q.trimmed(); });
        (void)ref.watch(syncControllerProvider, pendingOf_);
        inputs.online = ref.watch(onlineProvider);
        // Read, not watched: a change of the database or the client does not by itself rebuild the
        // list.
        inputs.database = ref.read(databaseProvider);
        inputs.api = ref.read(posApiProvider);
        auto controller = std::make_shared<CustomerListController>(std::move(inputs));
        controller->start();
        return controller;
    },
    Life::AutoDispose};

const Family<QString, AsyncCell<CustomerDetail>> customerProvider{
    QStringLiteral("customerProvider"),
    [](Ref &ref, const QString &id) -> QCoro::Task<CustomerDetail> {
        auto db = ref.watch(databaseProvider);
        (void)ref.watch(syncControllerProvider, pendingOf_);
        const bool online = ref.watch(onlineProvider);
        // The lambda is no coroutine itself: `ref` is used only before the task is returned, and
        // the task takes its own copies of the pointers and the id.
        return loadCustomer_(std::move(db), ref.read(posApiProvider), id, online);
    },
    Life::AutoDispose};

const Family<QString, NotifierCell<CustomerSalesController>> customerSalesProvider{
    QStringLiteral("customerSalesProvider"),
    [](Ref &ref, const QString &id) {
        (void)ref.watch(syncControllerProvider, pendingOf_);
        auto controller = std::make_shared<CustomerSalesController>(ref.read(posApiProvider), id);
        controller->start();
        return controller;
    },
    Life::AutoDispose};

// ---- Functions ----

bool customerMatches(const CustomerRow &row, const QString &query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return true;
    const QString digits = digitsOf_(q);
    // Fewer digits than characters means something else was typed, so the name is searched.
    // "555-12" has 5 digits in 6 characters and goes to the name; "5512" has 4 in 4 and matches
    // the phone "55 12-34".
    if (digits.size() < q.size()) return row.name.toLower().contains(q);
    // A missing phone or tax id becomes an empty string, which cannot contain `digits`, never
    // empty at this point.
    return digitsOf_(row.phone.value_or(QString())).contains(digits) ||
           digitsOf_(row.taxId.value_or(QString())).contains(digits);
}

QCoro::Task<> saveCustomersCache(PosDatabase &database, CustomerFilter filter, std::vector<CustomerRow> rows) {
    Json value = Json::object();
    // Stored under "items" so that `CustomersResult::fromJson` can read the entry back like a
    // server answer.
    value["items"] = listToJson(rows);
    co_await database.setJson(listKey_(filter), value);
}

QCoro::Task<std::optional<std::vector<CustomerRow>>> loadCustomersCache(PosDatabase &database, CustomerFilter filter) {
    const auto stored = co_await database.getJson(listKey_(filter));
    if (!stored) co_return std::nullopt;
    co_return CustomersResult::fromJson(*stored).items;
}

namespace {
// One body for both `Ref` and `Scope`; the handle's type also picks the matching
// `invalidateCredit` overload.
template <typename Handle>
void invalidateCustomersOf_(Handle &handle, const QString &customerId) {
    // The list is refreshed whole, whichever customer changed, as the change may alter which rows
    // the filter shows.
    handle.invalidate(customerListProvider);
    handle.invalidate(customerProvider(customerId));
    handle.invalidate(customerSalesProvider(customerId));
    invalidateCredit(handle, customerId);
}
}  // namespace

void invalidateCustomers(Ref &ref, const QString &customerId) {
    invalidateCustomersOf_(ref, customerId);
}
void invalidateCustomers(Scope &scope, const QString &customerId) {
    invalidateCustomersOf_(scope, customerId);
}

bool customersManage(const std::optional<PosContext> &context) {
    // The context is tested first, so `can` is not called on an empty optional.
    return context && context->can(QStringLiteral("pos.customers.manage"));
}

}  // namespace ovra
