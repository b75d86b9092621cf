#pragma once

// The business's customers as the register lists and shows them: list rows with purchase statistics and an optional
// credit account summary, pages of rows, the customer detail, a page of one customer's sales, and the list filter.

#include "core/models/catalog.h"
#include "core/models/credit.h"
#include "core/models/json_fwd.h"
#include "core/models/sale.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// Purchase statistics of one customer.
struct CustomerStats {
    std::int64_t orders = 0;
    std::int64_t spentMinor = 0;
    std::int64_t averageMinor = 0;
    std::optional<QDateTime> firstPurchaseAt{};
    std::optional<QDateTime> lastPurchaseAt{};

    static CustomerStats fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const CustomerStats &) const = default;
};

// One customer in a list.
struct CustomerRow {
    QString id{};
    QString name{};
    std::optional<QString> phone{};
    std::optional<QString> taxId{};
    std::optional<CreditAccountRow> credit{};  // nothing: no credit account; its holder is always this customer
    CustomerStats stats{};

    static CustomerRow fromJson(const Json &j);
    // The credit row is written without its "client" key; reading takes the client from the row again.
    [[nodiscard]] Json toJson() const;
    // The account holder made of this customer's id, name, phone and tax ID.
    [[nodiscard]] CreditClient creditClient() const;
    bool operator==(const CustomerRow &) const = default;
};

// A page of the customer list.
struct CustomersResult {
    std::vector<CustomerRow> items{};
    std::optional<QString> nextCursor{};  // nothing on the last page

    // A bare list of rows, or an object with "items" and "next_cursor"; anything else is an empty page.
    static CustomersResult fromJson(const Json &value);
    bool operator==(const CustomersResult &) const = default;
};

// The detail of one customer.
struct Customer {
    CustomerRow row{};
    std::optional<QString> email{};
    std::optional<QString> note{};
    bool linkedAccount = false;  // linked to a personal account on the maker's platform
    std::optional<LoyaltyCard> loyalty{};
    std::optional<CreditAccount> credit{};  // held by this customer, whatever client the object names

    static Customer fromJson(const Json &j);
    // The ticket's customer for this detail.
    [[nodiscard]] PosCustomer toPos() const;
    bool operator==(const Customer &) const = default;
};

// A page of one customer's sales.
struct CustomerSalesPage {
    std::vector<SaleSummary> items{};
    std::optional<QString> nextCursor{};

    static CustomerSalesPage fromJson(const Json &j);
    bool operator==(const CustomerSalesPage &) const = default;
};

// The filter of the customer list; its wire text names the server's filter and the cached list.
enum class CustomerFilter { all, owing, overdue };
[[nodiscard]] QString wire(CustomerFilter filter);

}  // namespace ovra
