#pragma once

// Lenient JSON reading for every record of the register.
//
// The server's replies, the local caches and the parked tickets are JSON objects with snake_case keys. Each record
// field is read by one rule of the `rules` namespace, so a reply that lacks an optional value or sends a number as
// text still gives a usable record. Only the strict rules throw (JsonTypeError), and a throw fails the whole record.

#include "core/models/json_fwd.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ovra {

// A strict reading rule met a value of another kind. The message names the key.
class JsonTypeError : public std::runtime_error {
public:
    JsonTypeError(std::string key, const std::string &message) : std::runtime_error(message), key_(std::move(key)) {}
    [[nodiscard]] const std::string &key() const noexcept { return key_; }

private:
    std::string key_;
};

// ---- Parsing outside text ----

// The deepest nesting of lists and objects the register reads. Deeper text is refused when it is parsed, so no
// reader, writer or comparison of a value ever recurses further than this.
inline constexpr int kMaxJsonDepth = 64;

namespace detail {
// Whether the lists and objects written in `text` nest at most `limit` deep; brackets inside texts do not count.
// Exact for valid JSON; for anything else the parser decides.
[[nodiscard]] inline bool jsonNestsWithin(std::string_view text, int limit) {
    int depth = 0;
    const char *p = text.data();
    const char *const end = p + text.size();
    while (p < end) {
        switch (*p++) {
            case '"':
                // The text ends at the next quote that is not escaped, that is one after an even run of backslashes.
                for (;;) {
                    const auto *quote = static_cast<const char *>(std::memchr(p, '"', std::size_t(end - p)));
                    if (!quote) return true;  // never closed: the parser refuses it
                    const char *run = quote;
                    while (run > p && run[-1] == '\\') --run;
                    p = quote + 1;
                    if ((quote - run) % 2 == 0) break;
                }
                break;
            case '[':
            case '{':
                if (++depth > limit) return false;
                break;
            case ']':
            case '}':
                --depth;
                break;
            default:
                break;
        }
    }
    return true;
}
}  // namespace detail

// The JSON value written in `text`, or a discarded value (is_discarded()) when the text is not JSON or nests lists
// and objects deeper than kMaxJsonDepth. Every reading of text from outside (API replies, stored rows, the
// preferences file) parses through here.
[[nodiscard]] inline Json parseJson(std::string_view text) {
    if (!detail::jsonNestsWithin(text, kMaxJsonDepth)) return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

// ---- The reader functions: they never fail on any JSON value. ----

// The value when it is a text of length 1 or more, else nothing.
[[nodiscard]] std::optional<QString> readString(const Json &v);
// The integer part of a number (cut toward zero); anything else, a numeric text included, gives nothing.
// A number outside the 64-bit range gives nothing.
[[nodiscard]] std::optional<std::int64_t> readIntOrNull(const Json &v);
// The integer part of a number, or a text holding an integer (optional sign, digits, blanks around); else fallback.
[[nodiscard]] std::int64_t readInt(const Json &v, std::int64_t fallback = 0);
// The texts of a list, in order (empty texts included); other items skipped. A non-list gives the empty list.
[[nodiscard]] std::vector<QString> readStrings(const Json &v);
// An ISO-8601 date or date-time text, as local time; anything else gives nothing.
[[nodiscard]] std::optional<QDateTime> readDate(const Json &v);
// The year, month and day written in a text that readDate accepts, as written (no conversion to local time:
// 2024-05-01T23:30:00Z gives 1 May wherever the device is).
[[nodiscard]] std::optional<QDate> readCalendarDay(const Json &v);

// Each object item of a list, read by `reader`, in order; items of other kinds skipped. A non-list gives the
// empty list. A reader that throws makes the whole call throw.
template <typename Reader>
[[nodiscard]] auto readList(const Json &v, Reader &&reader)
    -> std::vector<std::decay_t<std::invoke_result_t<Reader &, const Json &>>> {
    std::vector<std::decay_t<std::invoke_result_t<Reader &, const Json &>>> out;
    if (!v.is_array()) return out;
    for (const auto &item : v) {
        if (item.is_object()) out.push_back(std::invoke(reader, item));
    }
    return out;
}

// ---- Small conversions shared by the rules and the writers. ----

[[nodiscard]] QString toQString(const Json &text);              // a JSON text as QString (UTF-8)
[[nodiscard]] Json toJson(const QString &text);                 // a QString as a JSON text
[[nodiscard]] Json toJson(const std::optional<QString> &text);  // null when nothing
[[nodiscard]] Json toJson(const std::vector<QString> &texts);
[[nodiscard]] Json toJson(const std::optional<std::int64_t> &number);  // null when nothing
// The text form of any JSON value, as the id-text rule reads it: 42 gives "42", 12.5 gives "12.5", 3.0 gives "3.0",
// true gives "true", null gives "null", a text gives itself, an object or list its JSON text.
[[nodiscard]] QString jsonTextForm(const Json &v);

// A time as the device writes it: ISO-8601 in UTC with milliseconds and "Z" (2024-05-01T18:00:00.000Z).
[[nodiscard]] QString formatTime(const QDateTime &time);
// The same as a JSON text; null for an invalid time or nothing.
[[nodiscard]] Json timeToJson(const QDateTime &time);
[[nodiscard]] Json timeToJson(const std::optional<QDateTime> &time);

// A record list written item by item with each record's own writer.
template <typename T>
[[nodiscard]] Json listToJson(const std::vector<T> &items) {
    Json out = Json::array();
    for (const auto &item : items) out.push_back(item.toJson());
    return out;
}

// ---- The per-field reading rules. `j` is the record's object; an absent key reads as null. ----
namespace rules {

// The value under `key`, or null when `j` is no object or lacks the key.
[[nodiscard]] const Json &field(const Json &j, const char *key);

// text -> the text; anything else fails.
[[nodiscard]] QString requiredText(const Json &j, const char *key);
// text -> the text; null or absent -> ""; anything else fails.
[[nodiscard]] QString textOrEmpty(const Json &j, const char *key);
// text -> the text (empty included); null or absent -> nothing; anything else fails.
[[nodiscard]] std::optional<QString> strictOptionalText(const Json &j, const char *key);
// readString: a non-empty text, else nothing. Never fails.
[[nodiscard]] std::optional<QString> optionalText(const Json &j, const char *key);
// The text form of whatever is there (a number as its digits, null as "null"). Never fails.
[[nodiscard]] QString idText(const Json &j, const char *key);
// readInt with fallback `fallback`. Never fails.
[[nodiscard]] std::int64_t integer(const Json &j, const char *key, std::int64_t fallback = 0);
// The integer part of a number, else nothing. Never fails.
[[nodiscard]] std::optional<std::int64_t> integerOrNothing(const Json &j, const char *key);
// A number as it stands; anything else fails.
[[nodiscard]] double strictNumber(const Json &j, const char *key);
// The integer part of a strict number; anything else, or a number outside the 64-bit range, fails.
[[nodiscard]] std::int64_t strictNumberInt(const Json &j, const char *key);
// A percentage (a tax rate, a discount cap): a number from 0 to 100 as it stands; anything else, a number outside
// that range included, gives nothing. No rate beyond it can be charged or shown.
[[nodiscard]] std::optional<double> percentOrNothing(const Json &j, const char *key);
// A percentage as percentOrNothing reads it, or the value's text form read as a real number (decimal notation,
// an exponent allowed, blanks around it ignored) when that lies from 0 to 100; else nothing.
[[nodiscard]] std::optional<double> percentOrNumericText(const Json &j, const char *key);
// false -> false; anything else (absent included) -> true.
[[nodiscard]] bool flagTrueUnlessFalse(const Json &j, const char *key);
// true -> true; anything else -> false.
[[nodiscard]] bool flagFalseUnlessTrue(const Json &j, const char *key);
// readStrings.
[[nodiscard]] std::vector<QString> textList(const Json &j, const char *key);
// readDate.
[[nodiscard]] std::optional<QDateTime> timeOrNothing(const Json &j, const char *key);
// Throws the JsonTypeError of a value under `key` that is not the kind `expected` names.
[[noreturn]] void refuseKind(const char *key, const char *expected, const Json &got);
// The number, or JSON null when there is none.
[[nodiscard]] Json orNull(const std::optional<std::int64_t> &v);
// The time under `key`, or now when it is absent or unreadable.
[[nodiscard]] QDateTime timeOrNow(const Json &j, const char *key);

// The object under `key`, or an empty object for any other kind (so a nested record takes its defaults).
[[nodiscard]] const Json &objectOrEmpty(const Json &j, const char *key);

// An object read by T::fromJson; any other kind reads as an empty object.
template <typename T>
[[nodiscard]] T nested(const Json &j, const char *key) {
    return T::fromJson(objectOrEmpty(j, key));
}

// An object read by T::fromJson; any other kind gives nothing.
template <typename T>
[[nodiscard]] std::optional<T> optionalNested(const Json &j, const char *key) {
    const Json &v = field(j, key);
    if (!v.is_object()) return std::nullopt;
    return T::fromJson(v);
}

// readList with T::fromJson.
template <typename T>
[[nodiscard]] std::vector<T> recordList(const Json &j, const char *key) {
    return readList(field(j, key), [](const Json &item) { return T::fromJson(item); });
}

}  // namespace rules

}  // namespace ovra
