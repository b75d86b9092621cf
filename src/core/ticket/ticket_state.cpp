/*
 * Holds the open ticket and its lines as values, and turns them to JSON and back. A TicketLines
 * value points to a list of shared const lines, so copies share both until a change goes through
 * own_(), which gives the changing value its own pointer list. The two copyWith methods apply
 * given values first and clear flags last. Reading builds the whole ticket and then checks that
 * its quantities and deposit amounts can be summed in 64 bits, so a list whose sum would not fit
 * is refused before a caller holds the ticket.
 */
#include "core/ticket/ticket_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace ovra {

namespace {

using namespace rules;

// A number cut to its integer part; absent or null gives nothing; any other kind fails.
std::optional<std::int64_t> optionalNumber(const Json &j, const char *key) {
    const Json &v = field(j, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_number()) rules::refuseKind(key, "number", v);
    // get<int64_t>() would wrap a larger unsigned number into a negative one: 9223372036854775808
    // would come back as the lowest 64-bit value. So this test must stay above the integer branch.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        rules::refuseKind(key, "number in range", v);
    if (v.is_number_integer()) return v.get<std::int64_t>();
    // Only a floating number gets here. Casting a double outside the 64-bit range is undefined, so
    // the limit, a little under 2^63, is tested first. The rest is cut toward zero: 2.9 gives 2
    // and -2.9 gives -2.
    const double d = v.get<double>();
    // Beyond the 64-bit range no stored amount can be right.
    if (!std::isfinite(d) || std::abs(d) >= 9.2e18) rules::refuseKind(key, "number in range", v);
    return static_cast<std::int64_t>(std::trunc(d));
}

// Refuses the list under `key` when the sizes of its values (quantities, amounts) add up beyond the 64-bit range;
// then every sum the register makes over any of them fits.
template <typename Items, typename Value>
void requireSummable(const char *key, const Items &items, Value value) {
    // Sizes are added without sign, so 5 and -5 count as 10: a list passes only if no choice of
    // its values can overflow. The 128-bit type also lets the lowest 64-bit value be negated,
    // which 64 bits cannot hold.
    __int128 total = 0;
    for (const auto &item : items) {
        const std::int64_t v = value(item);
        total += v < 0 ? -static_cast<__int128>(v) : static_cast<__int128>(v);
        if (total > std::numeric_limits<std::int64_t>::max()) {
            throw JsonTypeError(key,
                                std::string("JSON key \"") + key + "\": the values add up beyond the 64-bit range");
        }
    }
}

}  // namespace

// ---- TicketLines ----

TicketLines::TicketLines(std::initializer_list<TicketLine> lines) {
    // No list is allocated for zero lines: a null rep_ means empty, and size(), begin() and end()
    // read it that way. A list emptied later keeps its allocated rep_, so a non-null rep_ does not
    // mean there are lines.
    if (lines.size() == 0) return;
    rep_ = std::make_shared<Rep>();
    rep_->reserve(lines.size());
    for (const auto &line : lines) rep_->push_back(std::make_shared<const TicketLine>(line));
}

TicketLines::TicketLines(std::vector<TicketLine> lines) {
    if (lines.empty()) return;
    rep_ = std::make_shared<Rep>();
    rep_->reserve(lines.size());
    for (auto &line : lines) rep_->push_back(std::make_shared<const TicketLine>(std::move(line)));
}

const TicketLine &TicketLines::at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("ticket line " + std::to_string(i) + " of " + std::to_string(size()));
    return (*this)[i];
}

TicketLines::Rep &TicketLines::own_() {
    // A list nobody else holds is changed where it is; a shared one is copied first (pointers only), so the values
    // that share it keep their lines. Only the owner of this value can make another share it, so the count cannot
    // grow while it is read here.
    if (!rep_) {
        rep_ = std::make_shared<Rep>();
    } else if (rep_.use_count() > 1) {
        auto copy = std::make_shared<Rep>();
        copy->reserve(rep_->size() + 1);
        copy->insert(copy->end(), rep_->begin(), rep_->end());
        rep_ = std::move(copy);
    }
    return *rep_;
}

void TicketLines::push_back(TicketLine line) {
    own_().push_back(std::make_shared<const TicketLine>(std::move(line)));
}

void TicketLines::insert(std::size_t index, TicketLine line) {
    Rep &rep = own_();
    // An index past the end appends: 10 in a list of 3 becomes 3. The size is read after own_(),
    // which has made sure there is a list even when the value was empty.
    const auto at = static_cast<std::ptrdiff_t>(std::min(index, rep.size()));
    rep.insert(rep.begin() + at, std::make_shared<const TicketLine>(std::move(line)));
}

void TicketLines::erase(std::size_t index) {
    // With the range tested before own_(), a call that changes nothing does not copy a shared
    // list.
    if (index >= size()) return;
    Rep &rep = own_();
    rep.erase(rep.begin() + static_cast<std::ptrdiff_t>(index));
}

void TicketLines::replace(std::size_t index, TicketLine line) {
    if (index >= size()) return;
    // The slot gets a new object and the old line is not written to, since other tickets may still
    // point at it. sameLine() is then false for this index against those tickets, even when the
    // fields are equal.
    own_()[index] = std::make_shared<const TicketLine>(std::move(line));
}

bool TicketLines::sameLine(std::size_t i, const TicketLines &other) const {
    return i < size() && i < other.size() && (*rep_)[i] == (*other.rep_)[i];
}

std::vector<TicketLine> TicketLines::toVector() const {
    return std::vector<TicketLine>(begin(), end());
}

bool operator==(const TicketLines &a, const TicketLines &b) {
    // True for copies that still share one list and for two null lists. A null list and an emptied
    // one get past here, but both have size 0 and come out equal as well.
    if (a.rep_ == b.rep_) return true;
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto &x = (*a.rep_)[i];
        const auto &y = (*b.rep_)[i];
        // Equal pointers settle a line without reading it; fields are compared only between
        // different objects. After one edit in a ticket of 50 lines, 49 are settled by pointer and
        // one by value.
        if (x != y && !(*x == *y)) return false;
    }
    return true;
}

// ---- TicketLine ----

TicketLine TicketLine::copyWith(TicketLineChanges c) const {
    TicketLine next = *this;
    if (c.lineDiscount) next.lineDiscount = c.lineDiscount;
    if (c.note) next.note = std::move(c.note);
    if (c.priceOverrideMinor) next.priceOverrideMinor = c.priceOverrideMinor;
    if (c.quantity) next.quantity = *c.quantity;
    if (c.staffId) next.staffId = std::move(c.staffId);
    if (c.staffName) next.staffName = std::move(c.staffName);
    if (c.staffManual) next.staffManual = *c.staffManual;
    // The clears must stay below the assignments: that order is what makes a flag win over a value
    // given in the same call.
    if (c.clearDiscount) next.lineDiscount.reset();
    if (c.clearNote) next.note.reset();
    if (c.clearOverride) next.priceOverrideMinor.reset();
    if (c.clearStaff) {
        next.staffId.reset();
        next.staffName.reset();
    }
    return next;
}

bool TicketLine::mergesWith(const QString &product, const std::optional<QString> &variant) const {
    // A line without productId never equals a product, so free lines are ruled out here. A staffId
    // alone does not stop a merge; staffManual does.
    return productId == product && variantId == variant && !staffManual && !lineDiscount && !priceOverrideMinor &&
           !note && !measure;
}

Json TicketLine::toJson() const {
    Json j = Json::object();
    j["key"] = ovra::toJson(key);
    j["product_id"] = ovra::toJson(productId);
    j["variant_id"] = ovra::toJson(variantId);
    j["name"] = ovra::toJson(name);
    j["variant_label"] = ovra::toJson(variantLabel);
    j["photo_url"] = ovra::toJson(photoUrl);
    j["unit_price_minor"] = unitPriceMinor;
    j["quantity"] = quantity;
    j["tax_exempt"] = taxExempt;
    j["line_discount"] = lineDiscount ? lineDiscount->toJson() : Json();
    j["price_override_minor"] = rules::orNull(priceOverrideMinor);
    j["note"] = ovra::toJson(note);
    j["measure"] = measure ? measure->toJson() : Json();
    j["service_id"] = ovra::toJson(serviceId);
    j["service_variant_id"] = ovra::toJson(serviceVariantId);
    j["service_extra_ids"] = ovra::toJson(serviceExtraIds);
    j["staff_id"] = ovra::toJson(staffId);
    j["staff_name"] = ovra::toJson(staffName);
    j["staff_manual"] = staffManual;
    j["appointment_id"] = ovra::toJson(appointmentId);
    j["appointment_number"] = ovra::toJson(appointmentNumber);
    return j;
}

TicketLine TicketLine::fromJson(const Json &j) {
    TicketLine line;
    line.key = requiredText(j, "key");
    line.productId = strictOptionalText(j, "product_id");
    line.variantId = strictOptionalText(j, "variant_id");
    line.name = textOrEmpty(j, "name");
    line.variantLabel = strictOptionalText(j, "variant_label");
    line.photoUrl = strictOptionalText(j, "photo_url");
    line.unitPriceMinor = strictNumberInt(j, "unit_price_minor");
    // Missing or null becomes 1, but a stored 0 or negative number is kept as it is.
    line.quantity = optionalNumber(j, "quantity").value_or(1);
    line.taxExempt = flagFalseUnlessTrue(j, "tax_exempt");
    // Anything but an object, a text for instance, is passed over and leaves the line without a
    // discount, whereas the optional text keys throw on a wrong kind.
    if (const Json &d = field(j, "line_discount"); d.is_object()) line.lineDiscount = Discount::fromJson(d);
    line.priceOverrideMinor = optionalNumber(j, "price_override_minor");
    line.note = strictOptionalText(j, "note");
    line.measure = SaleMeasure::fromJson(field(j, "measure"));
    line.serviceId = strictOptionalText(j, "service_id");
    line.serviceVariantId = strictOptionalText(j, "service_variant_id");
    const Json &extras = field(j, "service_extra_ids");
    if (!extras.is_null()) {
        if (!extras.is_array()) rules::refuseKind("service_extra_ids", "list", extras);
        for (const Json &id : extras) line.serviceExtraIds.push_back(id.is_string() ? toQString(id) : jsonTextForm(id));
    }
    line.staffId = strictOptionalText(j, "staff_id");
    line.staffName = strictOptionalText(j, "staff_name");
    line.staffManual = flagFalseUnlessTrue(j, "staff_manual");
    line.appointmentId = strictOptionalText(j, "appointment_id");
    line.appointmentNumber = strictOptionalText(j, "appointment_number");
    return line;
}

// ---- TicketState ----

const TicketState &TicketState::empty() {
    static const TicketState kEmpty{};
    return kEmpty;
}

TicketState TicketState::copyWith(TicketStateChanges c) const {
    // Unlike TicketLine::copyWith this starts from an empty ticket, which spares copying fields
    // that get replaced. A field added to TicketState must therefore also get a line here;
    // otherwise each copyWith would silently drop it.
    TicketState next;
    next.lines = c.lines ? std::move(*c.lines) : lines;
    next.ticketDiscount = c.ticketDiscount ? c.ticketDiscount : ticketDiscount;
    next.ticketDiscountReason = c.ticketDiscountReason ? std::move(c.ticketDiscountReason) : ticketDiscountReason;
    next.couponCode = c.couponCode ? std::move(c.couponCode) : couponCode;
    next.customer = c.customer ? std::move(c.customer) : customer;
    next.loyaltyCardToken = c.loyaltyCardToken ? std::move(c.loyaltyCardToken) : loyaltyCardToken;
    next.staffId = c.staffId ? std::move(c.staffId) : staffId;
    next.staffName = c.staffName ? std::move(c.staffName) : staffName;
    next.deposits = c.deposits ? std::move(*c.deposits) : deposits;
    next.saleId = c.saleId ? std::move(c.saleId) : saleId;
    next.removed = c.removed ? std::move(c.removed) : removed;
    next.approvals = c.approvals ? std::move(*c.approvals) : approvals;
    if (c.clearStaff) {
        next.staffId.reset();
        next.staffName.reset();
    }
    if (c.clearTicketDiscount) {
        next.ticketDiscount.reset();
        next.ticketDiscountReason.reset();
    }
    if (c.clearCoupon) next.couponCode.reset();
    if (c.clearCustomer) next.customer.reset();
    if (c.clearLoyalty) next.loyaltyCardToken.reset();
    if (c.clearRemoved) next.removed.reset();
    return next;
}

std::int64_t TicketState::itemCount() const {
    std::int64_t count = 0;
    // Lines of 2 and 3 units plus a weighed line of quantity 250 give 2 + 3 + 1 = 6.
    for (const auto &line : lines) count = checkedAdd(count, line.isWeighed() ? 1 : line.quantity, "INVALID_QUANTITY");
    return count;
}

bool TicketState::hasServices() const {
    for (const auto &line : lines) {
        if (line.isService()) return true;
    }
    return false;
}

std::vector<TicketLine> TicketState::servicesWithoutStaff() const {
    std::vector<TicketLine> out;
    for (const auto &line : lines) {
        if (line.isService() && !line.staffId) out.push_back(line);
    }
    return out;
}

std::vector<StaffRef> TicketState::serviceStaff() const {
    std::vector<StaffRef> out;
    for (const auto &line : lines) {
        if (!line.isService() || !line.staffId) continue;
        bool seen = false;
        // Searching the staff found so far keeps the order of first appearance. The id alone
        // decides: if a later line gives the same id another name, the first name stays.
        for (const auto &ref : out) seen = seen || ref.id == *line.staffId;
        if (!seen) out.push_back({*line.staffId, line.staffName.value_or(QString())});
    }
    return out;
}

std::vector<AppointmentDeposit> TicketState::activeDeposits() const {
    std::vector<AppointmentDeposit> out;
    for (const auto &deposit : deposits) {
        for (const auto &line : lines) {
            if (line.appointmentId == deposit.appointmentId) {
                out.push_back(deposit);
                // One matching line is enough. Without the break, an appointment with two lines in
                // the ticket would list its deposit twice and depositMinor() would count it twice.
                break;
            }
        }
    }
    return out;
}

std::int64_t TicketState::depositMinor() const {
    std::int64_t sum = 0;
    // A deposit whose lines were all removed drops out of the sum but stays in deposits, so
    // putting a line back makes it count again. Deposits of 500 and 300 with only the first
    // appointment left give 500.
    for (const auto &deposit : activeDeposits()) sum = checkedAdd(sum, deposit.amountMinor);
    return sum;
}

Json TicketState::toJson() const {
    Json j = Json::object();
    Json lineList = Json::array();
    for (const auto &line : lines) lineList.push_back(line.toJson());
    j["lines"] = std::move(lineList);
    j["ticket_discount"] = ticketDiscount ? ticketDiscount->toJson() : Json();
    j["ticket_discount_reason"] = ovra::toJson(ticketDiscountReason);
    j["coupon_code"] = ovra::toJson(couponCode);
    j["customer"] = customer ? customer->toJson() : Json();
    j["loyalty_card_token"] = ovra::toJson(loyaltyCardToken);
    j["staff_id"] = ovra::toJson(staffId);
    j["staff_name"] = ovra::toJson(staffName);
    j["deposits"] = listToJson(deposits);
    j["sale_id"] = ovra::toJson(saleId);
    return j;
}

TicketState TicketState::fromJson(const Json &j) {
    TicketState t;
    const Json &lines = field(j, "lines");
    if (!lines.is_null()) {
        if (!lines.is_array()) rules::refuseKind("lines", "list", lines);
        std::vector<TicketLine> read;
        read.reserve(lines.size());
        for (const Json &line : lines) {
            // One bad element fails the whole read; no line is skipped, so a ticket does not come
            // back shorter than its stored list.
            if (!line.is_object()) rules::refuseKind("lines", "object", line);
            read.push_back(TicketLine::fromJson(line));
        }
        t.lines = std::move(read);
    }
    if (const Json &d = field(j, "ticket_discount"); d.is_object()) t.ticketDiscount = Discount::fromJson(d);
    t.ticketDiscountReason = strictOptionalText(j, "ticket_discount_reason");
    t.couponCode = strictOptionalText(j, "coupon_code");
    if (const Json &c = field(j, "customer"); c.is_object()) t.customer = PosCustomer::fromJson(c);
    t.loyaltyCardToken = strictOptionalText(j, "loyalty_card_token");
    t.staffId = strictOptionalText(j, "staff_id");
    t.staffName = strictOptionalText(j, "staff_name");
    t.deposits = recordList<AppointmentDeposit>(j, "deposits");
    t.saleId = strictOptionalText(j, "sale_id");
    // These checks need the finished lists, so they run last. Two lines with quantity
    // 5000000000000000000 each can be read alone but add up to 10^19, beyond the limit of about
    // 9.22 * 10^18, and the ticket is refused.
    requireSummable("lines", t.lines, [](const TicketLine &line) { return line.quantity; });
    requireSummable("deposits", t.deposits, [](const AppointmentDeposit &deposit) { return deposit.amountMinor; });
    return t;
}

}  // namespace ovra
