#pragma once

// The bodies that screens build for the staff API: one record per request, each written by its toJson with the
// wire keys in the order the server documents them. Amounts are integer minor units. A field left unset is left
// out of the body; where a change may also clear a value (a Clearable field), a set but empty value is sent as
// null.

#include "core/models/json_fwd.h"
#include "core/models/sale.h"
#include "core/models/staff.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// A field of a change that may clear what is stored: unset sends nothing, std::nullopt inside sends null.
template <typename T>
using Clearable = std::optional<std::optional<T>>;

// ---- Sales: returns, voids, tax-credit invoices ----

struct SaleReturnLine {
    QString orderItemId{};  // the "id" of the sale line
    std::int64_t quantity = 0;

    bool operator==(const SaleReturnLine &) const = default;
};

// POST "/pos/sales/{id}/returns"; the refund id is also the request's idempotency key.
struct SaleReturnRequest {
    QString refundId{};
    std::vector<SaleReturnLine> lines{};  // only lines with a quantity above 0
    PayMethod refundMethod = PayMethod::cash;
    bool restock = true;
    QString reason{};
    std::optional<QString> approvalToken{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const SaleReturnRequest &) const = default;
};

// POST "/pos/sales/{id}/void"; the refund id is also the request's idempotency key.
struct SaleVoidRequest {
    QString refundId{};
    QString reason{};
    // None leaves the way back to the server: each payment is refunded the way it was made (a mixed sale).
    std::optional<PayMethod> refundMethod = PayMethod::cash;
    std::optional<QString> approvalToken{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const SaleVoidRequest &) const = default;
};

// POST "/pos/sales/{id}/invoice": a tax-credit (B01) receipt in the name of a customer with an RNC.
struct SaleInvoiceRequest {
    QString customerId{};
    std::optional<QString> approvalToken{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const SaleInvoiceRequest &) const = default;
};

// ---- Products ----

// POST "/pos/products".
struct NewProduct {
    QString name{};  // trimmed
    std::int64_t priceMinor = 0;
    std::optional<std::int64_t> costMinor{};
    std::optional<QString> barcode{};  // unset when blank
    std::optional<QString> sku{};      // unset when blank
    std::optional<QString> categoryId{};
    SaleUnit saleUnit = SaleUnit::unit;  // sent as null for a plain unit
    bool taxExempt = false;
    std::int64_t stock = 0;  // the starting stock
    bool isActive = true;
    std::optional<QString> photoUrl{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const NewProduct &) const = default;
};

// PATCH "/pos/products/{id}": only what changed. The stock never changes here.
struct ProductChanges {
    std::optional<QString> name{};
    std::optional<std::int64_t> priceMinor{};
    std::optional<std::int64_t> costMinor{};
    Clearable<QString> barcode{};
    Clearable<QString> sku{};
    Clearable<QString> categoryId{};
    std::optional<SaleUnit> saleUnit{};  // a plain unit is sent as null
    std::optional<bool> taxExempt{};
    std::optional<bool> isActive{};
    std::optional<QString> photoUrl{};  // a change never removes a photo

    [[nodiscard]] bool empty() const;
    [[nodiscard]] Json toJson() const;
    bool operator==(const ProductChanges &) const = default;
};

// ---- Customers ----

// POST "/pos/customers"; the id, made once per form, is also the request's idempotency key.
struct NewCustomer {
    QString id{};
    QString name{};                  // trimmed
    std::optional<QString> phone{};  // formatted, when digits were given
    std::optional<QString> taxId{};  // the digits, when given

    [[nodiscard]] Json toJson() const;
    bool operator==(const NewCustomer &) const = default;
};

// PATCH "/pos/customers/{id}": only what changed; an empty text clears a phone, tax id, e-mail or note.
struct CustomerChanges {
    std::optional<QString> name{};
    std::optional<QString> phone{};
    std::optional<QString> taxId{};
    std::optional<QString> email{};
    std::optional<QString> note{};

    [[nodiscard]] bool empty() const;
    [[nodiscard]] Json toJson() const;
    bool operator==(const CustomerChanges &) const = default;
};

// ---- The team and the professionals ----

// POST "/pos/team".
struct NewTeamMember {
    QString name{};  // trimmed
    QString roleKey{};
    std::optional<std::vector<QString>> permissions{};  // sorted; only for the "custom" role
    QString pin{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const NewTeamMember &) const = default;
};

// PATCH "/pos/team/{id}": only what changed.
struct TeamMemberChanges {
    std::optional<QString> name{};
    std::optional<QString> roleKey{};
    std::optional<std::vector<QString>> permissions{};  // sorted; with the "custom" role
    std::optional<bool> active{};

    [[nodiscard]] bool empty() const;
    [[nodiscard]] Json toJson() const;
    bool operator==(const TeamMemberChanges &) const = default;
};

// POST "/pos/staff" for a new professional, PATCH "/pos/staff/{id}" for an edit (which alone sends "active").
struct StaffMemberRequest {
    QString name{};                       // trimmed
    std::optional<QString> employeeId{};  // the register employee linked; always sent, null for none
    bool takesAppointments = true;
    StaffPlan plan{};
    std::optional<bool> active{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const StaffMemberRequest &) const = default;
};

// ---- Settings ----

// PATCH "/pos/settings": only the keys a form changed.
struct PosSettingsChanges {
    std::optional<double> itbisRate{};  // percent; 0 turns the tax off
    std::optional<bool> pricesIncludeTax{};
    std::optional<NcfType> defaultNcfType{};  // none is sent as null
    std::optional<double> maxDiscountPercent{};
    std::optional<bool> openDrawerOnCash{};
    std::optional<bool> requireOpenShift{};
    std::optional<bool> allowOfflineSales{};
    Clearable<QString> receiptHeader{};
    Clearable<QString> receiptFooter{};
    std::optional<bool> showLogoOnReceipt{};
    std::optional<bool> autoPrint{};
    std::optional<std::vector<std::int64_t>> tipPresetsBp{};
    std::optional<bool> tipsEnabled{};
    std::optional<bool> requireStaffOnServices{};

    [[nodiscard]] bool empty() const;
    [[nodiscard]] Json toJson() const;
    bool operator==(const PosSettingsChanges &) const = default;
};

// PATCH "/pos/settings/credit": only what changed.
struct CreditSettingsChanges {
    std::optional<bool> creditEnabled{};
    std::optional<std::int64_t> creditDefaultLimitMinor{};
    std::optional<std::int64_t> creditDefaultTermsDays{};
    Clearable<std::int64_t> creditOverdueBlockDays{};  // null switches the blocking off

    [[nodiscard]] bool empty() const;
    [[nodiscard]] Json toJson() const;
    bool operator==(const CreditSettingsChanges &) const = default;
};

// PATCH "/pos/business": only what changed.
struct BusinessChanges {
    std::optional<QString> name{};  // an emptied name is never sent
    Clearable<QString> address{};
    Clearable<QString> phone{};
    Clearable<QString> rnc{};
    Clearable<QString> logoUrl{};  // null removes the logo; an uploaded logo's address otherwise

    [[nodiscard]] bool empty() const;
    [[nodiscard]] Json toJson() const;
    bool operator==(const BusinessChanges &) const = default;
};

}  // namespace ovra
