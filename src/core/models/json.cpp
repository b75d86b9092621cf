/*
 * Turns JSON values into Qt and integer types and back. The plain readers take a value and answer
 * unsuitable input with nothing, a fallback or an empty list. The functions in rules take a record
 * and a key, fetch the value through field, and then either hand it to a reader or check its kind
 * and throw through fail. Because field gives null for an absent key, each rule decides about
 * absence simply by how it treats null. Dates go through parseIso, which yields both the local
 * time and the day as written.
 */
#include "core/models/json.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <limits>

namespace ovra {

namespace {

// A static value, so field can return a reference that outlives the call.
const Json &nullJson() {
    static const Json kNull;
    return kNull;
}

const Json &emptyObject() {
    static const Json kEmpty = Json::object();
    return kEmpty;
}

// Casting a double outside the 64-bit range to an integer is undefined, so the range is checked first.
std::optional<std::int64_t> integerPart(const Json &v) {
    // The library also reports unsigned numbers as integers, so they are excluded here and
    // range-checked below before being narrowed.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_float()) {
        // Cutting goes toward zero: 12.9 gives 12 and -12.9 gives -12.
        const double d = std::trunc(v.get<double>());
        // -2^63 is exact as a double; 2^63 is the first value past the top.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// " +42 " gives 42, while "4.0" and "1,000" give nothing. Digits that pass the pattern but exceed
// 64 bits are caught by the ok flag.
std::optional<std::int64_t> parseIntText(const QString &text) {
    static const QRegularExpression kInteger(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!kInteger.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong n = trimmed.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return static_cast<std::int64_t>(n);
}

std::string kindName(const Json &v) {
    return v.is_null() ? "null" : std::string(v.type_name());
}

// The message carries the key and the kind of the value found, not its content.
[[noreturn]] void fail(const char *key, const char *wanted, const Json &v) {
    throw JsonTypeError(key, std::string("JSON key \"") + key + "\": expected " + wanted + ", got " + kindName(v));
}

}  // namespace

std::optional<QString> readString(const Json &v) {
    if (!v.is_string()) return std::nullopt;
    const auto &s = v.get_ref<const std::string &>();
    if (s.empty()) return std::nullopt;
    return QString::fromStdString(s);
}

std::optional<std::int64_t> readIntOrNull(const Json &v) {
    return integerPart(v);
}

std::int64_t readInt(const Json &v, std::int64_t fallback) {
    // A number too large for 64 bits, such as 1e30, gives the fallback and not a clamped value.
    if (v.is_number()) return integerPart(v).value_or(fallback);
    if (v.is_string()) return parseIntText(toQString(v)).value_or(fallback);
    return fallback;
}

std::vector<QString> readStrings(const Json &v) {
    std::vector<QString> out;
    if (!v.is_array()) return out;
    for (const auto &item : v) {
        if (item.is_string()) out.push_back(toQString(item));
    }
    return out;
}

namespace {

struct IsoTime {
    QDate writtenDay;  // the calendar day as written, before any zone conversion
    QDateTime localTime;
};

// Separators are optional, so 20240501T1800 reads like 2024-05-01T18:00. Groups 1 to 3 hold the
// date, 4 to 7 the time, 8 the whole zone, and 9 to 11 its sign, hours and minutes. A group that
// took no part is captured as empty text, which the code below reads as zero or as no zone. The
// pattern checks only the shape; QDate and QTime then refuse values such as month 13 or minute 75.
std::optional<IsoTime> parseIso(const Json &v) {
    if (!v.is_string()) return std::nullopt;
    static const QRegularExpression kIso(
        QStringLiteral("^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"                          // date
                       "(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"  // time
                       "( ?[zZ]| ?([+-])(\\d\\d)(?::?(\\d\\d))?)?)?$"));               // zone
    const auto m = kIso.match(toQString(v));
    if (!m.hasMatch()) return std::nullopt;

    int year = m.captured(1).toInt();
    // Every year at or below zero moves down by one, so 0000 becomes -1 and -0001 becomes -2.
    if (year <= 0) year -= 1;  // ISO year 0 is 1 BC; QDate has no year 0
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;

    int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    int ms = 0;
    // The fraction is cut to three digits, not rounded, and padded on the right: "5" means 500 ms
    // and "123456" means 123 ms.
    if (!m.captured(7).isEmpty()) ms = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    bool endOfDay = false;
    // Any other time in hour 24, such as 24:30, stays as it is and is refused by QTime. The extra
    // day is added to the date-time later, so the written day stays the one in the text.
    if (hour == 24 && minute == 0 && second == 0 && ms == 0) {  // 24:00 is the next day's midnight
        hour = 0;
        endOfDay = true;
    }
    const QTime time(hour, minute, second, ms);
    if (!time.isValid()) return std::nullopt;

    const QString zone = m.captured(8).trimmed();
    QDateTime result;
    if (zone.isEmpty()) {
        // A text without a zone is taken as the device's local time.
        result = QDateTime(date, time, Qt::LocalTime);
        if (endOfDay) result = result.addDays(1);
    } else {
        QDateTime utc(date, time, Qt::UTC);
        if (endOfDay) utc = utc.addDays(1);
        if (!m.captured(9).isEmpty()) {
            const int zoneHours = m.captured(10).toInt();
            const int zoneMinutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
            if (zoneMinutes >= 60) return std::nullopt;
            const qint64 offset = (zoneHours * 60 + zoneMinutes) * 60;
            // A positive offset is ahead of UTC and so is subtracted: 18:00+02:00 is 16:00 UTC,
            // and 18:00-04:00 is 22:00 UTC.
            utc = utc.addSecs(m.captured(9) == QLatin1String("-") ? offset : -offset);
        }
        result = utc.toLocalTime();
    }
    if (!result.isValid()) return std::nullopt;
    // The day comes from the text itself, so neither the zone shift nor the 24:00 step moves it.
    return IsoTime{date, result};
}

}  // namespace

std::optional<QDateTime> readDate(const Json &v) {
    const auto parsed = parseIso(v);
    if (!parsed) return std::nullopt;
    return parsed->localTime;
}

// The whole text must parse, so a good date followed by an impossible time, such as
// 2024-05-01T25:00, gives nothing.
std::optional<QDate> readCalendarDay(const Json &v) {
    const auto parsed = parseIso(v);
    if (!parsed) return std::nullopt;
    return parsed->writtenDay;
}

QString toQString(const Json &text) {
    // Without this test get_ref would throw on a value that is not text.
    if (!text.is_string()) return {};
    return QString::fromStdString(text.get_ref<const std::string &>());
}

Json toJson(const QString &text) {
    return text.toStdString();
}

Json toJson(const std::optional<QString> &text) {
    return text ? toJson(*text) : Json();
}

Json toJson(const std::vector<QString> &texts) {
    Json out = Json::array();
    for (const auto &t : texts) out.push_back(t.toStdString());
    return out;
}

Json toJson(const std::optional<std::int64_t> &number) {
    return number ? Json(*number) : Json();
}

// Invalid UTF-8 bytes inside a dumped list or object are replaced instead of making dump throw,
// which lets idText accept any kind of value.
QString jsonTextForm(const Json &v) {
    if (v.is_string()) return toQString(v);
    // dump() gives 42, 12.5, 3.0, 1e+30, true, false and null as the id rule wants them.
    return QString::fromStdString(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The time must be in UTC before the literal Z is appended: 14:00 at UTC-4 is written as 18:00
// with Z. An invalid time gives empty text, which is why timeToJson tests validity itself to write
// null.
QString formatTime(const QDateTime &time) {
    if (!time.isValid()) return {};
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

Json timeToJson(const QDateTime &time) {
    if (!time.isValid()) return Json();
    return toJson(formatTime(time));
}

Json timeToJson(const std::optional<QDateTime> &time) {
    return time ? timeToJson(*time) : Json();
}

namespace rules {

// The reference points into j or to the shared null, so it must not be kept after j is changed or
// destroyed.
const Json &field(const Json &j, const char *key) {
    if (!j.is_object()) return nullJson();
    const auto it = j.find(key);
    return it == j.end() ? nullJson() : *it;
}

QString requiredText(const Json &j, const char *key) {
    const Json &v = field(j, key);
    // An absent key reads as null and so fails here too, but an empty text passes.
    if (!v.is_string()) fail(key, "text", v);
    return toQString(v);
}

QString textOrEmpty(const Json &j, const char *key) {
    const Json &v = field(j, key);
    if (v.is_null()) return QString();
    if (!v.is_string()) fail(key, "text or null", v);
    return toQString(v);
}

std::optional<QString> strictOptionalText(const Json &j, const char *key) {
    const Json &v = field(j, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) fail(key, "text or null", v);
    return toQString(v);
}

std::optional<QString> optionalText(const Json &j, const char *key) {
    return readString(field(j, key));
}

QString idText(const Json &j, const char *key) {
    // The number 42 and the text "42" give the same ID. An absent key gives the text "null", not
    // an empty one.
    return jsonTextForm(field(j, key));
}

std::int64_t integer(const Json &j, const char *key, std::int64_t fallback) {
    return readInt(field(j, key), fallback);
}

std::optional<std::int64_t> integerOrNothing(const Json &j, const char *key) {
    return readIntOrNull(field(j, key));
}

double strictNumber(const Json &j, const char *key) {
    const Json &v = field(j, key);
    if (!v.is_number()) fail(key, "number", v);
    return v.get<double>();
}

std::int64_t strictNumberInt(const Json &j, const char *key) {
    const Json &v = field(j, key);
    if (!v.is_number()) fail(key, "number", v);
    // The kind was checked above, so a failure here means the number is out of range or not
    // finite, and the message says so.
    const auto n = integerPart(v);
    if (!n) fail(key, "number within 64 bits", v);
    return *n;
}

namespace {
std::optional<double> percentIn(double value) {
    // NaN fails both comparisons.
    if (!(value >= 0 && value <= 100)) return std::nullopt;
    return value;
}
}  // namespace

std::optional<double> percentOrNothing(const Json &j, const char *key) {
    const Json &v = field(j, key);
    if (!v.is_number()) return std::nullopt;
    return percentIn(v.get<double>());
}

std::optional<double> percentOrNumericText(const Json &j, const char *key) {
    const Json &v = field(j, key);
    // A number is settled here, so 150 gives nothing without a second attempt as text.
    if (v.is_number()) return percentIn(v.get<double>());
    static const QRegularExpression kReal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString text = jsonTextForm(v).trimmed();
    if (!kReal.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? percentIn(d) : std::nullopt;
}

// Only a real boolean false switches the flag off; 0, null and the text "false" all leave it true.
bool flagTrueUnlessFalse(const Json &j, const char *key) {
    const Json &v = field(j, key);
    return !(v.is_boolean() && !v.get<bool>());
}

bool flagFalseUnlessTrue(const Json &j, const char *key) {
    const Json &v = field(j, key);
    return v.is_boolean() && v.get<bool>();
}

std::vector<QString> textList(const Json &j, const char *key) {
    return readStrings(field(j, key));
}

std::optional<QDateTime> timeOrNothing(const Json &j, const char *key) {
    return readDate(field(j, key));
}

// Gives code outside this file the same exception and wording that the strict rules get from fail.
void refuseKind(const char *key, const char *expected, const Json &got) {
    fail(key, expected, got);
}

Json orNull(const std::optional<std::int64_t> &v) {
    return v ? Json(*v) : Json();
}

QDateTime timeOrNow(const Json &j, const char *key) {
    // Both outcomes are in local time, as readDate converts zoned texts to it as well.
    return timeOrNothing(j, key).value_or(QDateTime::currentDateTime());
}

// Like field, this returns a reference into j or to a shared constant, so the caller must not
// outlive j with it.
const Json &objectOrEmpty(const Json &j, const char *key) {
    const Json &v = field(j, key);
    return v.is_object() ? v : emptyObject();
}

}  // namespace rules

}  // namespace ovra
