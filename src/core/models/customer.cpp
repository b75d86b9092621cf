/*
 * Reads customer lists, single customers and their sales pages, and writes list rows back to JSON.
 * CustomerRow is the shared core: Customer wraps one and adds the full credit account, and toPos
 * reduces that to the PosCustomer attached to a ticket. Credit objects take their client from the
 * customer around them, so the identity fields must be read before the credit.
 */
#include "core/models/customer.h"

#include "core/models/json.h"

namespace ovra {

using namespace rules;

CustomerStats CustomerStats::fromJson(const Json &j) {
    CustomerStats s;
    s.orders = integer(j, "orders", 0);
    s.spentMinor = integer(j, "spent_minor", 0);
    s.averageMinor = integer(j, "average_minor", 0);
    s.firstPurchaseAt = timeOrNothing(j, "first_purchase_at");
    s.lastPurchaseAt = timeOrNothing(j, "last_purchase_at");
    return s;
}

Json CustomerStats::toJson() const {
    Json j = Json::object();
    j["orders"] = orders;
    j["spent_minor"] = spentMinor;
    j["average_minor"] = averageMinor;
    j["first_purchase_at"] = timeToJson(firstPurchaseAt);
    j["last_purchase_at"] = timeToJson(lastPurchaseAt);
    return j;
}

CustomerRow CustomerRow::fromJson(const Json &j) {
    CustomerRow r;
    r.id = textOrEmpty(j, "id");
    r.name = textOrEmpty(j, "name");
    r.phone = optionalText(j, "phone");
    r.taxId = optionalText(j, "tax_id");
    if (const Json &credit = field(j, "credit"); credit.is_object()) {
        // creditClient() copies id, name, phone and taxId from r, so these must already be filled.
        r.credit = CreditAccountRow::fromJson(credit, r.creditClient());
    }
    r.stats = nested<CustomerStats>(j, "stats");
    return r;
}

Json CustomerRow::toJson() const {
    Json j = Json::object();
    j["id"] = ovra::toJson(id);
    j["name"] = ovra::toJson(name);
    j["phone"] = ovra::toJson(phone);
    j["tax_id"] = ovra::toJson(taxId);
    if (credit) {
        Json row = credit->toJson();
        // The client would only repeat the row's own fields, and fromJson rebuilds it from them.
        // The erase works on a local copy, so the credit member keeps its client.
        row.erase("client");
        j["credit"] = std::move(row);
    } else {
        j["credit"] = nullptr;
    }
    j["stats"] = stats.toJson();
    return j;
}

CreditClient CustomerRow::creditClient() const {
    // Filled by position in the member order of CreditClient; reordering that struct would mix up
    // the texts without a compile error.
    return CreditClient{id, name, phone, taxId};
}

CustomersResult CustomersResult::fromJson(const Json &value) {
    CustomersResult r;
    // Accepts a bare array, which has no cursor, or an object with "items" and "next_cursor". Any
    // other value gives an empty result.
    if (value.is_array()) {
        r.items = readList(value, [](const Json &item) { return CustomerRow::fromJson(item); });
    } else if (value.is_object()) {
        r.items = recordList<CustomerRow>(value, "items");
        r.nextCursor = optionalText(value, "next_cursor");
    }
    return r;
}

Customer Customer::fromJson(const Json &j) {
    Customer c;
    c.row = CustomerRow::fromJson(j);
    c.email = optionalText(j, "email");
    c.note = optionalText(j, "note");
    c.linkedAccount = flagFalseUnlessTrue(j, "linked_account");
    c.loyalty = optionalNested<LoyaltyCard>(j, "loyalty");
    if (const Json &credit = field(j, "credit"); credit.is_object()) {
        c.credit = CreditAccount::fromJson(credit, c.row.creditClient());
        // Replaces the summary that CustomerRow::fromJson read from the same object, so the row
        // and the full account start out equal. They are separate copies, and a later change to
        // one does not reach the other.
        c.row.credit = c.credit->row;
    }
    return c;
}

PosCustomer Customer::toPos() const {
    PosCustomer p;
    p.id = row.id;
    p.name = row.name;
    p.phone = row.phone;
    p.taxId = row.taxId;
    p.loyalty = loyalty;
    // Only the credit summary goes along, not the open sales or payments.
    p.credit = row.credit;
    return p;
}

CustomerSalesPage CustomerSalesPage::fromJson(const Json &j) {
    CustomerSalesPage p;
    p.items = recordList<SaleSummary>(j, "items");
    p.nextCursor = optionalText(j, "next_cursor");
    return p;
}

QString wire(CustomerFilter filter) {
    switch (filter) {
        case CustomerFilter::owing:
            return QStringLiteral("owing");
        case CustomerFilter::overdue:
            return QStringLiteral("overdue");
        case CustomerFilter::all:
            // Leaves the switch for the final return, which also covers a value outside the enum.
            break;
    }
    return QStringLiteral("all");
}

}  // namespace ovra
