/*
 * Reads the catalog of services, categories and staff from JSON, writes the single records back
 * and answers lookups on the lists. ServicesCatalog::fromJson passes each list to its record's
 * reader, and a service reads its variants and extras in the same way. Inactive services and staff
 * stay in the lists, so lookups by id still find them, while activeServices, activeStaff and
 * isEmpty pass over them. The queries return copies, so changing a result leaves the catalog as it
 * was. A record's fromJson and toJson must use the same keys, or a value is lost on the way back.
 */
#include "core/models/services_catalog.h"

#include "core/models/json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ovra {

using namespace rules;

namespace {

Json numberToJson(const std::optional<double> &value) {
    if (!value) return Json();
    // A whole rate goes back as a JSON integer, as the server sends it.
    if (std::trunc(*value) == *value && std::abs(*value) < 9007199254740992.0) {
        // 18.0 goes out as 18, while 18.5 stays a double. The bound is 2 to the power 53, well
        // within 64 bits, so the cast cannot overflow; an infinite value fails it and NaN fails
        // the equality.
        return Json(static_cast<std::int64_t>(*value));
    }
    return Json(*value);
}

// Nothing becomes null, so a missing value stays distinct from 0.
Json intToJson(const std::optional<std::int64_t> &value) {
    return value ? Json(*value) : Json();
}

}  // namespace

ServiceVariant ServiceVariant::fromJson(const Json &j) {
    ServiceVariant v;
    v.id = idText(j, "id");
    v.name = textOrEmpty(j, "name");
    v.priceMinor = integer(j, "price_minor", 0);
    v.durationMin = integerOrNothing(j, "duration_min");
    return v;
}

Json ServiceVariant::toJson() const {
    Json j = Json::object();
    // The ovra:: reaches the free function, which the member of the same name hides here and in
    // the other writers below.
    j["id"] = ovra::toJson(id);
    j["name"] = ovra::toJson(name);
    j["price_minor"] = priceMinor;
    j["duration_min"] = intToJson(durationMin);
    return j;
}

ServiceExtra ServiceExtra::fromJson(const Json &j) {
    ServiceExtra e;
    // Optional, unlike a variant's id. Sale lines read their extras through this function too, so
    // a change here also affects recorded sales.
    e.id = optionalText(j, "id");
    e.name = textOrEmpty(j, "name");
    e.priceMinor = integer(j, "price_minor", 0);
    return e;
}

Json ServiceExtra::toJson() const {
    Json j = Json::object();
    j["id"] = ovra::toJson(id);
    j["name"] = ovra::toJson(name);
    j["price_minor"] = priceMinor;
    return j;
}

PosService PosService::fromJson(const Json &j) {
    PosService s;
    s.id = idText(j, "id");
    s.name = textOrEmpty(j, "name");
    s.categoryId = optionalText(j, "category_id");
    s.categoryName = optionalText(j, "category_name");
    s.priceMinor = integer(j, "price_minor", 0);
    s.durationMin = integerOrNothing(j, "duration_min");
    s.taxRate = percentOrNothing(j, "tax_rate");
    s.color = optionalText(j, "color");
    // A service without the flag counts as active; it has to be switched off explicitly.
    s.active = flagTrueUnlessFalse(j, "active");
    s.staffShareBp = integerOrNothing(j, "staff_share_bp");
    s.staffIds = textList(j, "staff_ids");
    s.variants = recordList<ServiceVariant>(j, "variants");
    s.extras = recordList<ServiceExtra>(j, "extras");
    return s;
}

Json PosService::toJson() const {
    Json j = Json::object();
    j["id"] = ovra::toJson(id);
    j["name"] = ovra::toJson(name);
    j["category_id"] = ovra::toJson(categoryId);
    j["category_name"] = ovra::toJson(categoryName);
    j["price_minor"] = priceMinor;
    // The key stays in the object with null when there is no duration; tax_rate and staff_share_bp
    // work the same way.
    j["duration_min"] = intToJson(durationMin);
    j["tax_rate"] = numberToJson(taxRate);
    j["color"] = ovra::toJson(color);
    j["active"] = active;
    j["staff_share_bp"] = intToJson(staffShareBp);
    j["staff_ids"] = ovra::toJson(staffIds);
    j["variants"] = listToJson(variants);
    j["extras"] = listToJson(extras);
    return j;
}

std::int64_t PosService::priceFor(const std::vector<ServiceExtra> &chosenExtras,
                                  const std::optional<ServiceVariant> &variant) const {
    // A variant's price replaces the service's own and is not added to it: base 50000, variant
    // 70000 and extras of 5000 and 2500 give 77500. The variant and extras are used as passed,
    // without checking that they belong to this service.
    std::int64_t price = variant ? variant->priceMinor : priceMinor;
    for (const ServiceExtra &extra : chosenExtras) {
        // Prices come from the server; an absurd sum saturates instead of wrapping.
        if (__builtin_add_overflow(price, extra.priceMinor, &price)) {
            // On overflow price already holds the wrapped sum, so it must not be used. Only a
            // positive extra can pass the upper end and only a negative one the lower, so its sign
            // picks the limit. Later extras are not counted.
            return extra.priceMinor > 0 ? std::numeric_limits<std::int64_t>::max()
                                        : std::numeric_limits<std::int64_t>::min();
        }
    }
    return price;
}

ServiceCategory ServiceCategory::fromJson(const Json &j) {
    ServiceCategory c;
    c.id = idText(j, "id");
    c.name = textOrEmpty(j, "name");
    // Only stored: the categories keep the order of the list they came in.
    c.position = integer(j, "position", 0);
    return c;
}

Json ServiceCategory::toJson() const {
    Json j = Json::object();
    j["id"] = ovra::toJson(id);
    j["name"] = ovra::toJson(name);
    j["position"] = position;
    return j;
}

Professional Professional::fromJson(const Json &j) {
    Professional p;
    p.id = idText(j, "id");
    p.name = textOrEmpty(j, "name");
    p.photoUrl = optionalText(j, "photo_url");
    p.active = flagTrueUnlessFalse(j, "active");
    p.position = integer(j, "position", 0);
    p.employeeId = optionalText(j, "employee_id");
    // Independent of active, and not looked at by activeStaff; a caller that books appointments
    // has to test it as well.
    p.takesAppointments = flagTrueUnlessFalse(j, "takes_appointments");
    return p;
}

Json Professional::toJson() const {
    Json j = Json::object();
    j["id"] = ovra::toJson(id);
    j["name"] = ovra::toJson(name);
    j["photo_url"] = ovra::toJson(photoUrl);
    j["active"] = active;
    j["position"] = position;
    j["employee_id"] = ovra::toJson(employeeId);
    j["takes_appointments"] = takesAppointments;
    return j;
}

ServicesCatalog ServicesCatalog::fromJson(const Json &j) {
    ServicesCatalog c;
    c.services = recordList<PosService>(j, "services");
    c.categories = recordList<ServiceCategory>(j, "categories");
    c.staff = recordList<Professional>(j, "staff");
    c.version = optionalText(j, "version");
    return c;
}

// Keeps the order of the catalog, unlike activeStaff.
std::vector<PosService> ServicesCatalog::activeServices() const {
    std::vector<PosService> out;
    std::copy_if(services.begin(), services.end(), std::back_inserter(out), [](const auto &s) { return s.active; });
    return out;
}

std::vector<Professional> ServicesCatalog::activeStaff() const {
    std::vector<Professional> out;
    std::copy_if(staff.begin(), staff.end(), std::back_inserter(out), [](const auto &p) { return p.active; });
    // Position decides first, then name; members equal in both keep their catalog order. B at 1, A
    // at 2 and C at 1 come out as B, C, A.
    std::stable_sort(out.begin(), out.end(), [](const Professional &a, const Professional &b) {
        if (a.position != b.position) return a.position < b.position;
        // Compares character codes, not the rules of a language, so capitals come before small
        // letters.
        return a.name < b.name;
    });
    return out;
}

// Empty means nothing active: a catalog with only categories or switched-off entries is empty,
// while one active staff member without any service is enough to make it not empty.
bool ServicesCatalog::isEmpty() const {
    const auto active = [](const auto &item) { return item.active; };
    return std::none_of(services.begin(), services.end(), active) && std::none_of(staff.begin(), staff.end(), active);
}

// Finds inactive services too, so the caller must test active before offering the result. If an id
// occurs twice, the first in the list wins.
std::optional<PosService> ServicesCatalog::serviceById(const QString &id) const {
    const auto it = std::find_if(services.begin(), services.end(), [&id](const auto &s) { return s.id == id; });
    if (it == services.end()) return std::nullopt;
    return *it;
}

// Same rules as serviceById: inactive staff are found, and the first match wins.
std::optional<Professional> ServicesCatalog::staffById(const QString &id) const {
    const auto it = std::find_if(staff.begin(), staff.end(), [&id](const auto &p) { return p.id == id; });
    if (it == staff.end()) return std::nullopt;
    return *it;
}

}  // namespace ovra
