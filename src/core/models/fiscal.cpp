/*
 * Reads the fiscal ranges from JSON and works out their state on this side. NcfOverview::fromJson
 * builds the sequences through NcfSequence::fromJson, and attention then picks those that need
 * action, using the computed range status and the expiry window rather than the server's stored
 * verdict. Expiry checks go through ncfToday, which reads the replaceable clock ncfNow, so results
 * change with the day. Both directions of the status text share one table.
 */
#include "core/models/fiscal.h"

#include "core/models/json.h"

#include <QRegularExpression>

#include <algorithm>

namespace ovra {

using namespace rules;

namespace {

constexpr qint64 kBusinessUtcOffsetSecs = -4 * 3600;
constexpr std::int64_t kExpiringWithinDays = 30;

constexpr std::pair<NcfStatus, const char *> kStatuses[] = {
    {NcfStatus::ok, "ok"},
    {NcfStatus::low, "low"},
    {NcfStatus::exhausted, "exhausted"},
    {NcfStatus::inactive, "inactive"},
    {NcfStatus::expired, "expired"},
    {NcfStatus::expiring, "expiring"},
};

// The calendar date of an ISO-8601 date or date-time: the date as written, except that a text with a zone is
// first turned into UTC and gives its UTC date. Anything that does not parse gives nothing.
std::optional<QDate> parseDay(const std::optional<QString> &text) {
    // A zoned text such as 2024-05-01T23:30:00-04:00 is 03:30 UTC on the next day and gives 2 May;
    // without the zone it gives 1 May.
    if (!text) return std::nullopt;
    const Json value = toJson(*text);
    // The pattern demands a time before the zone, since otherwise the "-01" ending a plain
    // 2024-05-01 would pass for an offset.
    static const QRegularExpression kZoneAfterTime(QStringLiteral("[T ]\\d\\d.*(?:[zZ]|[+-]\\d\\d(?::?\\d\\d)?)$"));
    if (kZoneAfterTime.match(*text).hasMatch()) {
        const auto instant = readDate(value);
        if (!instant) return std::nullopt;
        return instant->toUTC().date();
    }
    return readCalendarDay(value);
}

}  // namespace

// ncfToday calls this without testing it, so a replacement must hold a callable function.
std::function<QDateTime()> ncfNow = [] { return QDateTime::currentDateTime(); };

QString wire(NcfStatus status) {
    for (const auto &[value, name] : kStatuses) {
        if (value == status) return QString::fromLatin1(name);
    }
    return {};
}

// The match is exact and case-sensitive, so "Low" reads as ok.
NcfStatus ncfStatusFromWire(const std::optional<QString> &text) {
    if (text) {
        for (const auto &[value, name] : kStatuses) {
            if (*text == QLatin1String(name)) return value;
        }
    }
    return NcfStatus::ok;
}

// Shifting the UTC instant by the offset makes its date the business's date, whatever the device's
// zone: 02:00 UTC on 1 May becomes 22:00 on 30 April.
QDate ncfToday() {
    return ncfNow().toUTC().addSecs(kBusinessUtcOffsetSecs).date();
}

std::optional<std::int64_t> ncfDaysLeft(const std::optional<QDate> &day) {
    if (!day || !day->isValid()) return std::nullopt;
    return ncfToday().daysTo(*day);
}

NcfExpiry ncfExpiryOf(const std::optional<QDate> &day) {
    const auto left = ncfDaysLeft(day);
    if (!left) return NcfExpiry::none;
    // The last valid day counts as expiring (0 left), and expired starts the day after. With 30
    // days left it is expiring, with 31 none.
    if (*left < 0) return NcfExpiry::expired;
    if (*left > kExpiringWithinDays) return NcfExpiry::none;
    return NcfExpiry::expiring;
}

NcfRangeState ncfStatusOf(bool active, std::int64_t threshold, const std::optional<std::int64_t> &max,
                          std::int64_t next) {
    std::optional<std::int64_t> remaining;
    if (max) {
        // Computed wide: server numbers are outside input and must not overflow.
        const __int128 left = static_cast<__int128>(*max) - next + 1;
        // Both ends count: max 100 and next 96 leave 5, while next 101 leaves 0. The upper bound
        // keeps a next below 1 from giving more than max, and makes the cast back to 64 bits fit.
        remaining = static_cast<std::int64_t>(std::clamp<__int128>(left, 0, std::max<std::int64_t>(*max, 0)));
    }
    // Exhausted outranks inactive, so this test comes first. An empty remaining never equals 0, so
    // a range without an end passes on. With threshold 50, 50 left is low and 51 is ok.
    if (remaining == 0) return {0, NcfStatus::exhausted};
    if (!active) return {remaining, NcfStatus::inactive};
    if (!remaining || *remaining > threshold) return {remaining, NcfStatus::ok};
    return {remaining, NcfStatus::low};
}

NcfSequence NcfSequence::fromJson(const Json &j) {
    NcfSequence s;
    s.type = ncfTypeFromWire(strictOptionalText(j, "type"));
    s.prefix = textOrEmpty(j, "prefix");
    s.next = integer(j, "next", 1);
    s.max = integerOrNothing(j, "max");
    s.active = flagTrueUnlessFalse(j, "active");
    s.remaining = integerOrNothing(j, "remaining");
    s.status = ncfStatusFromWire(strictOptionalText(j, "status"));
    s.expiresOn = parseDay(strictOptionalText(j, "expires_on"));
    (void)strictOptionalText(j, "next_ncf");  // not kept, but a value of the wrong kind fails the reading
    return s;
}

NcfStatus NcfSequence::rangeStatus(std::int64_t threshold) const {
    return ncfStatusOf(active, threshold, max, next).status;
}

NcfExpiry NcfSequence::expiry() const {
    return active ? ncfExpiryOf(expiresOn) : NcfExpiry::none;
}

NcfOverview NcfOverview::fromJson(const Json &j) {
    NcfOverview o;
    o.sequences = recordList<NcfSequence>(j, "sequences");
    o.defaultNcfType = ncfTypeFromWire(strictOptionalText(j, "default_ncf_type"));
    o.lowRemainingThreshold = integer(j, "low_remaining_threshold", 50);
    return o;
}

std::vector<NcfSequence> NcfOverview::attention() const {
    std::vector<NcfSequence> out;
    for (const NcfSequence &s : sequences) {
        // Inactive sequences must be skipped first, because rangeStatus never gives ok for them
        // and they would all be listed.
        if (!s.active) continue;
        if (s.rangeStatus(lowRemainingThreshold) != NcfStatus::ok || ncfExpiryOf(s.expiresOn) != NcfExpiry::none) {
            out.push_back(s);
        }
    }
    return out;
}

}  // namespace ovra
