/*
 * Turns a customer display snapshot into JSON text and back. encode builds the object through
 * toJson, each nested type writing its own part; decode parses the text, checks that it is an
 * object and hands it to fromJson, which reads the parts in the same way. The small readers at the
 * top decide what a missing, null or wrongly typed member means, so a rule changed there changes
 * every type at once. Writing and reading share the key names only by spelling: a key renamed in a
 * toJson must be renamed in its fromJson too.
 */
#include "core/customer_display/customer_display_snapshot.h"

#include "core/models/json.h"

#include <array>
#include <cmath>
#include <limits>

namespace ovra {

namespace {

// Indexed by the numeric value of DisplayPhase in both directions, so the texts must stay in the
// order of the enumerators and grow together with them.
constexpr std::array<const char *, 5> kPhaseWire{"idle", "ticket", "awaiting_payment", "paid", "thanks"};

// Gives a missing key and an explicit null the same result, so the readers below test only for
// null. The reference points into `j` or to the static null, so `j` must outlive it.
const Json &member(const Json &j, const char *key) {
    static const Json null;
    const auto it = j.find(key);
    return it == j.end() ? null : *it;
}

// Never returns, which lets the readers go on after a failed check as if the value had the right
// kind.
[[noreturn]] void refuse(const char *key, const char *expected) {
    throw JsonTypeError(key, std::string("\"") + key + "\" must be " + expected);
}

std::optional<QString> optionalText(const Json &j, const char *key) {
    const Json &v = member(j, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) refuse(key, "a text");
    return toQString(v);
}

QString text(const Json &j, const char *key, const QString &fallback = {}) {
    return optionalText(j, key).value_or(fallback);
}

// Any JSON number, a real one cut toward zero; one outside the 64-bit range is refused like a wrong kind.
std::optional<std::int64_t> optionalInteger(const Json &j, const char *key) {
    const Json &v = member(j, key);
    if (v.is_null()) return std::nullopt;
    if (v.is_number_integer()) {
        // JSON integers above the signed range are held unsigned. Without this test
        // 9223372036854775808 would wrap to a negative amount in the conversion below.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            refuse(key, "a number within range");
        return v.get<std::int64_t>();
    }
    if (!v.is_number()) refuse(key, "a number");
    const double d = std::trunc(v.get<double>());
    // The limit lies just inside the 64-bit maximum of about 9.223e18, so the cast below is always
    // defined. For example 2.9 gives 2, -2.9 gives -2 and 1e19 is refused.
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) refuse(key, "a number within range");
    return static_cast<std::int64_t>(d);
}

std::int64_t integer(const Json &j, const char *key, std::int64_t fallback = 0) {
    return optionalInteger(j, key).value_or(fallback);
}

std::optional<double> optionalReal(const Json &j, const char *key) {
    const Json &v = member(j, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_number()) refuse(key, "a number");
    return v.get<double>();
}

// Read only when the value is an object; anything else is no value at all.
template <typename T>
std::optional<T> nestedObject(const Json &j, const char *key) {
    const Json &v = member(j, key);
    // A "paid" holding 5 reads as none and does not fail the snapshot, unlike the scalar readers.
    // Once the value is an object, though, a wrong kind inside it still throws from T::fromJson.
    if (!v.is_object()) return std::nullopt;
    return T::fromJson(v);
}

template <typename T>
Json objectOrNull(const std::optional<T> &value) {
    // An absent value is written as null, so the key stays in the text.
    return value ? value->toJson() : Json(nullptr);
}

Json realOrNull(const std::optional<double> &v) {
    return v ? Json(*v) : Json(nullptr);
}

}  // namespace

QString wire(DisplayPhase phase) {
    return QString::fromLatin1(kPhaseWire[static_cast<std::size_t>(phase)]);
}

DisplayPhase displayPhaseFromWire(const std::optional<QString> &text) {
    if (!text) return DisplayPhase::idle;
    // The position found is the enumerator's value: "paid" is at index 3, which is
    // DisplayPhase::paid.
    for (std::size_t i = 0; i < kPhaseWire.size(); ++i) {
        if (*text == QLatin1String(kPhaseWire[i])) return static_cast<DisplayPhase>(i);
    }
    return DisplayPhase::idle;
}

Json DisplayLine::toJson() const {
    Json j = Json::object();
    j["key"] = ovra::toJson(key);
    j["name"] = ovra::toJson(name);
    j["variant_label"] = ovra::toJson(variantLabel);
    j["photo_url"] = ovra::toJson(photoUrl);
    j["quantity"] = quantity;
    j["line_total_minor"] = lineTotalMinor;
    j["unit"] = ovra::toJson(unit);
    j["amount"] = realOrNull(amount);
    return j;
}

// Every member may be missing: texts become empty, optional ones none and the line total 0.
// Quantity falls back to 1, the same default as in the struct.
DisplayLine DisplayLine::fromJson(const Json &j) {
    return DisplayLine{.key = text(j, "key"),
                       .name = text(j, "name"),
                       .variantLabel = optionalText(j, "variant_label"),
                       .photoUrl = optionalText(j, "photo_url"),
                       .quantity = integer(j, "quantity", 1),
                       .lineTotalMinor = integer(j, "line_total_minor"),
                       .unit = optionalText(j, "unit"),
                       .amount = optionalReal(j, "amount")};
}

Json DisplayPayment::toJson() const {
    Json j = Json::object();
    j["amount_minor"] = amountMinor;
    j["qr_url"] = ovra::toJson(qrUrl);
    j["expires_at_ms"] = expiresAtMs;
    return j;
}

DisplayPayment DisplayPayment::fromJson(const Json &j) {
    return DisplayPayment{.amountMinor = integer(j, "amount_minor"),
                          .qrUrl = text(j, "qr_url"),
                          .expiresAtMs = integer(j, "expires_at_ms")};
}

Json DisplayPaid::toJson() const {
    Json j = Json::object();
    j["total_minor"] = totalMinor;
    j["method"] = ovra::toJson(method);
    j["received_minor"] = ovra::toJson(receivedMinor);
    j["change_minor"] = changeMinor;
    return j;
}

DisplayPaid DisplayPaid::fromJson(const Json &j) {
    return DisplayPaid{.totalMinor = integer(j, "total_minor"),
                       .method = optionalText(j, "method"),
                       .receivedMinor = optionalInteger(j, "received_minor"),
                       .changeMinor = integer(j, "change_minor")};
}

Json DisplayTransfer::toJson() const {
    Json j = Json::object();
    j["bank_name"] = ovra::toJson(bankName);
    j["kind"] = ovra::toJson(kind);
    j["account_number"] = ovra::toJson(accountNumber);
    j["holder_name"] = ovra::toJson(holderName);
    j["holder_tax_id"] = ovra::toJson(holderTaxId);
    j["amount_minor"] = amountMinor;
    return j;
}

DisplayTransfer DisplayTransfer::fromJson(const Json &j) {
    // The fallback for "kind" repeats the struct's default member value; the two must change
    // together, or a missing key reads differently from a fresh object.
    return DisplayTransfer{.bankName = text(j, "bank_name"),
                           .kind = text(j, "kind", QStringLiteral("savings")),
                           .accountNumber = text(j, "account_number"),
                           .holderName = text(j, "holder_name"),
                           .holderTaxId = optionalText(j, "holder_tax_id"),
                           .amountMinor = integer(j, "amount_minor")};
}

Json CustomerDisplaySnapshot::toJson() const {
    Json j = Json::object();
    // Members are written in the order of these assignments, since Json keeps them in insertion
    // order. Moving a line changes the text of an otherwise equal snapshot.
    j["v"] = kVersion;
    j["phase"] = ovra::toJson(wire(phase));
    j["business_name"] = ovra::toJson(businessName);
    j["logo_url"] = ovra::toJson(logoUrl);
    j["currency"] = ovra::toJson(currency);
    j["locale"] = ovra::toJson(locale);
    j["lines"] = listToJson(lines);
    j["highlight_key"] = ovra::toJson(highlightKey);
    j["item_count"] = itemCount;
    j["subtotal_minor"] = subtotalMinor;
    j["discount_minor"] = discountMinor;
    j["tax_minor"] = taxMinor;
    j["total_minor"] = totalMinor;
    j["payment"] = objectOrNull(payment);
    j["paid"] = objectOrNull(paid);
    j["transfer"] = objectOrNull(transfer);
    return j;
}

CustomerDisplaySnapshot CustomerDisplaySnapshot::fromJson(const Json &j) {
    std::vector<DisplayLine> lines;
    const Json &list = member(j, "lines");
    // A missing or null list means no lines, while any other kind that is not an array fails the
    // read.
    if (!list.is_null()) {
        if (!list.is_array()) refuse("lines", "a list");
        for (const Json &item : list) {
            // One element that is not an object fails the whole snapshot; it is not skipped, so
            // the display never shows a ticket with a line silently left out.
            if (!item.is_object()) refuse("lines", "a list of objects");
            lines.push_back(DisplayLine::fromJson(item));
        }
    }
    return CustomerDisplaySnapshot{.phase = displayPhaseFromWire(optionalText(j, "phase")),
                                   .businessName = text(j, "business_name"),
                                   .logoUrl = optionalText(j, "logo_url"),
                                   .currency = text(j, "currency", QStringLiteral("DOP")),
                                   .locale = text(j, "locale", QStringLiteral("es")),
                                   .lines = std::move(lines),
                                   .highlightKey = optionalText(j, "highlight_key"),
                                   .itemCount = integer(j, "item_count"),
                                   .subtotalMinor = integer(j, "subtotal_minor"),
                                   .discountMinor = integer(j, "discount_minor"),
                                   .taxMinor = integer(j, "tax_minor"),
                                   .totalMinor = integer(j, "total_minor"),
                                   .payment = nestedObject<DisplayPayment>(j, "payment"),
                                   .paid = nestedObject<DisplayPaid>(j, "paid"),
                                   .transfer = nestedObject<DisplayTransfer>(j, "transfer")};
}

QString CustomerDisplaySnapshot::encode() const {
    return QString::fromStdString(toJson().dump());
}

CustomerDisplaySnapshot CustomerDisplaySnapshot::decode(const QString &text) {
    const Json j = parseJson(text.toStdString());
    // A failed parse is recognised by the discarded value, so it must be tested before the value
    // is used as an object. The two tests give separate messages for broken text and for valid
    // JSON of another kind, such as a list.
    if (j.is_discarded()) throw JsonTypeError("", "the snapshot is not JSON text");
    if (!j.is_object()) throw JsonTypeError("", "the snapshot is not a JSON object");
    return fromJson(j);
}

// Lets the highlight be chosen after the snapshot is built, when it can be compared with the one
// before. Passing none clears the highlight; the original is left as it was.
CustomerDisplaySnapshot CustomerDisplaySnapshot::withHighlight(std::optional<QString> key) const {
    CustomerDisplaySnapshot copy = *this;
    copy.highlightKey = std::move(key);
    return copy;
}

}  // namespace ovra
