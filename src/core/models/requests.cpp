/*
 * Turns the request records into the JSON bodies of the staff API. Each toJson starts from an
 * empty object and adds its keys one by one; Json keeps insertion order, so the order of the
 * statements is the order on the wire. Fields that must be present are assigned directly, while
 * optional ones go through put(), which leaves out what is unset. The change records also have
 * empty(), which compares with a default record to tell whether there is anything to send.
 */
#include "core/models/requests.h"

#include "core/models/json.h"

namespace ovra {

namespace {

// The branch is chosen at compile time, and the others are dropped for that type: QString and
// lists of it go through the project's own toJson, while numbers, booleans and lists of integers
// are left to the JSON library.
template <typename T>
Json valueJson(const T &value) {
    if constexpr (std::is_same_v<T, QString>) {
        return ovra::toJson(value);
    } else if constexpr (std::is_same_v<T, std::vector<QString>>) {
        return ovra::toJson(value);
    } else {
        return Json(value);
    }
}

// Adds `key` when the field is set.
template <typename T>
void put(Json &out, const char *key, const std::optional<T> &field) {
    // Tests whether the field is set, not its value: false, 0 and an empty list are still written.
    if (field) out[key] = valueJson(*field);
}

// Adds `key` when the field is set: its value, or null when it clears.
template <typename T>
void put(Json &out, const char *key, const Clearable<T> &field) {
    // Both overloads fit a Clearable field, and the compiler picks this one as the more
    // specialized. A phone that is unset adds no key, one set to std::nullopt adds null, and one
    // set to a text adds the text.
    if (field) out[key] = *field ? valueJson(**field) : Json();
}

// A plain unit is no unit at all on the wire.
Json saleUnitJson(SaleUnit unit) {
    return unit == SaleUnit::unit ? Json() : ovra::toJson(wire(unit));
}

}  // namespace

Json SaleReturnRequest::toJson() const {
    Json out = Json::object();
    out["refund_id"] = ovra::toJson(refundId);
    // Made an array from the start, so that a return without lines sends [] and not null.
    Json items = Json::array();
    // Lines are written as they come, with no check of the quantity; whoever fills the request
    // leaves out those at 0.
    for (const auto &line : lines)
        items.push_back(Json{{"order_item_id", ovra::toJson(line.orderItemId)}, {"quantity", line.quantity}});
    out["lines"] = items;
    out["refund_method"] = ovra::toJson(wire(refundMethod));
    out["restock"] = restock;
    out["reason"] = ovra::toJson(reason);
    put(out, "approval_token", approvalToken);
    return out;
}

Json SaleVoidRequest::toJson() const {
    Json out = Json::object();
    out["refund_id"] = ovra::toJson(refundId);
    out["reason"] = ovra::toJson(reason);
    // An enum needs wire() to become text, so it can't go through put(); the test does the same
    // job of leaving out an unset field.
    if (refundMethod) out["refund_method"] = ovra::toJson(wire(*refundMethod));
    put(out, "approval_token", approvalToken);
    return out;
}

Json SaleInvoiceRequest::toJson() const {
    Json out = Json::object();
    // Fixed here because the request has no field for the type.
    out["ncf_type"] = ncfTypeToJson(NcfType::b01);
    out["customer_id"] = ovra::toJson(customerId);
    put(out, "approval_token", approvalToken);
    return out;
}

Json NewProduct::toJson() const {
    Json out = Json::object();
    out["name"] = ovra::toJson(name);
    out["price_minor"] = priceMinor;
    put(out, "cost_minor", costMinor);
    put(out, "barcode", barcode);
    put(out, "sku", sku);
    put(out, "category_id", categoryId);
    // Present in every body, as null for a plain unit, unlike the optional fields around it, which
    // disappear when unset.
    out["sale_unit"] = saleUnitJson(saleUnit);
    out["tax_exempt"] = taxExempt;
    out["stock"] = stock;
    out["is_active"] = isActive;
    put(out, "photo_url", photoUrl);
    return out;
}

// A field set to clear its value counts as a change: an outer optional holding std::nullopt
// differs from an unset one.
bool ProductChanges::empty() const {
    return *this == ProductChanges{};
}

Json ProductChanges::toJson() const {
    Json out = Json::object();
    put(out, "name", name);
    put(out, "price_minor", priceMinor);
    put(out, "cost_minor", costMinor);
    put(out, "barcode", barcode);
    put(out, "sku", sku);
    put(out, "category_id", categoryId);
    // Unset and plain unit differ: the first adds no key, while changing to SaleUnit::unit adds
    // null.
    if (saleUnit) out["sale_unit"] = saleUnitJson(*saleUnit);
    put(out, "tax_exempt", taxExempt);
    put(out, "is_active", isActive);
    put(out, "photo_url", photoUrl);
    return out;
}

Json NewCustomer::toJson() const {
    Json out = Json::object();
    out["id"] = ovra::toJson(id);
    out["name"] = ovra::toJson(name);
    put(out, "phone", phone);
    put(out, "tax_id", taxId);
    return out;
}

bool CustomerChanges::empty() const {
    return *this == CustomerChanges{};
}

// These are plain optionals, so an emptied text is still a set field and its key is written.
Json CustomerChanges::toJson() const {
    Json out = Json::object();
    put(out, "name", name);
    put(out, "phone", phone);
    put(out, "tax_id", taxId);
    put(out, "email", email);
    put(out, "note", note);
    return out;
}

Json NewTeamMember::toJson() const {
    Json out = Json::object();
    out["name"] = ovra::toJson(name);
    out["role_key"] = ovra::toJson(roleKey);
    // A set but empty list is written too, so leave the field unset when the role takes no list.
    put(out, "permissions", permissions);
    out["pin"] = ovra::toJson(pin);
    return out;
}

bool TeamMemberChanges::empty() const {
    return *this == TeamMemberChanges{};
}

Json TeamMemberChanges::toJson() const {
    Json out = Json::object();
    put(out, "name", name);
    put(out, "role_key", roleKey);
    put(out, "permissions", permissions);
    put(out, "active", active);
    return out;
}

Json StaffMemberRequest::toJson() const {
    Json out = Json::object();
    out["name"] = ovra::toJson(name);
    // Passes the whole optional instead of using put(), so the key is there even when no employee
    // is linked.
    out["employee_id"] = ovra::toJson(employeeId);
    out["takes_appointments"] = takesAppointments;
    out["plan"] = plan.toJson();
    put(out, "active", active);
    return out;
}

bool PosSettingsChanges::empty() const {
    return *this == PosSettingsChanges{};
}

Json PosSettingsChanges::toJson() const {
    Json out = Json::object();
    put(out, "itbis_rate", itbisRate);
    put(out, "prices_include_tax", pricesIncludeTax);
    // A default of NcfType::none is a set field and is sent as null; only an unset field leaves
    // the key out.
    if (defaultNcfType) out["default_ncf_type"] = ncfTypeToJson(*defaultNcfType);
    put(out, "max_discount_percent", maxDiscountPercent);
    put(out, "open_drawer_on_cash", openDrawerOnCash);
    put(out, "require_open_shift", requireOpenShift);
    put(out, "allow_offline_sales", allowOfflineSales);
    put(out, "receipt_header", receiptHeader);
    put(out, "receipt_footer", receiptFooter);
    put(out, "show_logo_on_receipt", showLogoOnReceipt);
    put(out, "auto_print", autoPrint);
    put(out, "tip_presets_bp", tipPresetsBp);
    put(out, "tips_enabled", tipsEnabled);
    put(out, "require_staff_on_services", requireStaffOnServices);
    return out;
}

bool CreditSettingsChanges::empty() const {
    return *this == CreditSettingsChanges{};
}

Json CreditSettingsChanges::toJson() const {
    Json out = Json::object();
    put(out, "credit_enabled", creditEnabled);
    put(out, "credit_default_limit_minor", creditDefaultLimitMinor);
    put(out, "credit_default_terms_days", creditDefaultTermsDays);
    // The one field here that can send null: unset keeps the stored number of days, std::nullopt
    // inside clears it, and 30 sends 30.
    put(out, "credit_overdue_block_days", creditOverdueBlockDays);
    return out;
}

bool BusinessChanges::empty() const {
    return *this == BusinessChanges{};
}

// The name is a plain optional and can't be sent as null; the other four can.
Json BusinessChanges::toJson() const {
    Json out = Json::object();
    put(out, "name", name);
    put(out, "address", address);
    put(out, "phone", phone);
    put(out, "rnc", rnc);
    put(out, "logo_url", logoUrl);
    return out;
}

}  // namespace ovra
