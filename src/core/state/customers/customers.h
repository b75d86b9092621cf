#pragma once

// The customer directory behind the customer screens: the list with server-side search, three filters and
// cursor paging; a cached first page per filter that stands in for the list without a connection; the detail of
// one customer (also served from those caches offline); one customer's purchases; and the refresh after a change.
//
// Cached pages live in the key-value entries, one per filter: "customers_list:<all|owing|overdue>" holding
// {"items": [rows]}, the first page of the unsearched list as last fetched online.

#include "core/db/pos_database.h"
#include "core/models/customer.h"
#include "core/models/sale.h"
#include "core/state/cells/cells.h"
#include "core/state/paging/paged_list.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace ovra {

class PosApi;
struct PosContext;

// The rows of the customer list; fromCache when read from the device's cache for want of a connection.
using CustomerListState = PagedState<CustomerRow>;
using CustomerSalesState = PagedState<SaleSummary>;

// The value of the customer detail cell.
struct CustomerDetail {
    Customer customer{};
    bool fromCache = false;  // built from a cached list row: no e-mail, note, loyalty card or account detail
    bool operator==(const CustomerDetail &) const = default;
};

using CustomerListValue = AsyncValue<CustomerListState>;
using CustomerSalesValue = AsyncValue<CustomerSalesState>;

// The customer list of the current filter and search text. The first page is fetched (or read from the cache
// offline); loadMore appends further pages, dropping rows already shown.
class CustomerListController final : public PagedController<CustomerRow> {
public:
    struct Inputs {
        std::shared_ptr<PosDatabase> database;
        std::shared_ptr<PosApi> api;
        CustomerFilter filter = CustomerFilter::all;
        QString query;  // trimmed
        bool online = true;
    };
    explicit CustomerListController(Inputs inputs);

protected:
    QCoro::Task<Paged> fetchFirst_() override;
    QCoro::Task<Page<CustomerRow>> fetchNext_(QString cursor) override;
    [[nodiscard]] QString loadLabel_() const override;
    [[nodiscard]] std::optional<QString> keyOf_(const CustomerRow &row) const override { return row.id; }

private:
    Inputs inputs_;
};

// The purchases of one customer, newest first as the server gives them; no offline path. A page that repeats a
// purchase keeps it twice, and a failed further page keeps the rows and sets moreFailed, so the page can say so.
class CustomerSalesController final : public PagedController<SaleSummary> {
public:
    CustomerSalesController(std::shared_ptr<PosApi> api, QString customerId);

protected:
    QCoro::Task<Paged> fetchFirst_() override;
    QCoro::Task<Page<SaleSummary>> fetchNext_(QString cursor) override;
    [[nodiscard]] QString loadLabel_() const override;
    [[nodiscard]] bool remembersMoreFailure_() const override { return true; }

private:
    std::shared_ptr<PosApi> api_;
    QString customerId_;
};

// ---- Cells ----

extern const StateCell<QString> customersQueryProvider;
extern const StateCell<CustomerFilter> customersFilterProvider;
extern const NotifierCell<CustomerListController> customerListProvider;
extern const Family<QString, AsyncCell<CustomerDetail>> customerProvider;
extern const Family<QString, NotifierCell<CustomerSalesController>> customerSalesProvider;

// ---- Functions ----

// The offline search over a cached row: a query of digits only looks for them in the phone and tax id (their
// punctuation ignored); any other query is looked for in the lower-cased name. A blank query matches every row.
[[nodiscard]] bool customerMatches(const CustomerRow &row, const QString &query);

QCoro::Task<> saveCustomersCache(PosDatabase &database, CustomerFilter filter, std::vector<CustomerRow> rows);
// The cached rows of the filter; none when there is no entry or it is not a JSON object.
QCoro::Task<std::optional<std::vector<CustomerRow>>> loadCustomersCache(PosDatabase &database, CustomerFilter filter);

// Makes the list, the customer's detail and purchases, and the credit cells of the customer fetch again.
void invalidateCustomers(Ref &ref, const QString &customerId);
void invalidateCustomers(Scope &scope, const QString &customerId);

// Whether the signed-in person may manage customers ("pos.customers.manage"); false without a context.
[[nodiscard]] bool customersManage(const std::optional<PosContext> &context);

}  // namespace ovra
