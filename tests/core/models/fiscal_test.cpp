/*
 * Checks how NCF number ranges and expiry dates turn into states, and how the records holding them
 * are read from JSON. Range arithmetic is tested from a table of plain numbers, while results that
 * depend on today go through a fixture that swaps the global `ncfNow` for a fixed instant. The
 * code under test reads that same global, so a test has to pin it before asking for a day, an
 * expiry or the attention list. Reading is tested with small JSON texts, first for fields that
 * fall back and then for fields whose wrong kind throws.
 */
#include "core/models/fiscal.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

using test::parse;

// Pins the NCF clock for one test and puts the real one back afterwards.
class NcfClock : public ::testing::Test {
protected:
    void setNow(const char *isoUtc) {
        const QDateTime now = QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate);
        // Handing out local time makes the machine's own zone part of the input: the expected
        // business days hold only if the code converts to UTC-4 itself instead of taking the date
        // as it comes.
        ncfNow = [now] { return now.toLocalTime(); };
    }
    void TearDown() override { ncfNow = saved_; }

private:
    // Copied while the fixture is constructed, before a test body can call setNow, so it holds the
    // clock that was in place earlier. GoogleTest builds a new fixture for each test.
    std::function<QDateTime()> saved_ = ncfNow;
};

struct RangeCase {
    const char *name;
    bool active;
    std::optional<std::int64_t> max;
    std::int64_t next;
    NcfRangeState expected;
};

class NcfRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(NcfRange, CountsWhatRemains) {
    const RangeCase &c = GetParam();
    EXPECT_EQ(ncfStatusOf(c.active, 50, c.max, c.next), c.expected);
}

// What remains is max - next + 1, since `next` is not used yet: 100 - 51 + 1 = 50 is low, 100 - 50
// + 1 = 51 is ok. The result is held between 0 and max, so next 150 gives 0 rather than -49 and
// next -5 gives 100 rather than 106. With INT64_MAX and INT64_MIN the plain subtraction would
// overflow. Exhausted wins over inactive, and a range without an end has no count that could run
// low.
INSTANTIATE_TEST_SUITE_P(
    Fiscal, NcfRange,
    ::testing::Values(RangeCase{"at_threshold_is_low", true, 100, 51, {50, NcfStatus::low}},
                      RangeCase{"above_threshold_is_ok", true, 100, 50, {51, NcfStatus::ok}},
                      RangeCase{"last_used_is_exhausted", true, 100, 101, {0, NcfStatus::exhausted}},
                      RangeCase{"beyond_the_end_is_exhausted", true, 100, 150, {0, NcfStatus::exhausted}},
                      RangeCase{"inactive", false, 100, 1, {100, NcfStatus::inactive}},
                      RangeCase{"inactive_and_used_up_is_exhausted", false, 100, 101, {0, NcfStatus::exhausted}},
                      RangeCase{"no_end_active", true, std::nullopt, 7, {std::nullopt, NcfStatus::ok}},
                      RangeCase{"no_end_inactive", false, std::nullopt, 7, {std::nullopt, NcfStatus::inactive}},
                      RangeCase{"next_below_start_held_to_max", true, 100, -5, {100, NcfStatus::ok}},
                      RangeCase{
                          "extreme_numbers_do_not_overflow", true, INT64_MAX, INT64_MIN, {INT64_MAX, NcfStatus::ok}},
                      RangeCase{"negative_max", true, -3, 1, {0, NcfStatus::exhausted}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NcfClock, TheBusinessDayIsUtcMinusFour) {
    const QDate lastOfFebruary(2025, 2, 28);
    // 02:00 UTC is 22:00 on 28 February at UTC-4, so the last valid day is still running. Its 0
    // days left count as expiring, not expired.
    setNow("2025-03-01T02:00:00Z");
    EXPECT_EQ(ncfToday(), lastOfFebruary);
    EXPECT_EQ(ncfDaysLeft(lastOfFebruary), 0);
    EXPECT_EQ(ncfExpiryOf(lastOfFebruary), NcfExpiry::expiring);

    // 04:00 UTC is midnight at UTC-4, the first instant of 1 March, so the count turns negative.
    setNow("2025-03-01T04:00:00Z");
    EXPECT_EQ(ncfToday(), QDate(2025, 3, 1));
    EXPECT_EQ(ncfDaysLeft(lastOfFebruary), -1);
    EXPECT_EQ(ncfExpiryOf(lastOfFebruary), NcfExpiry::expired);

    EXPECT_EQ(ncfExpiryOf(QDate(2025, 3, 31)), NcfExpiry::expiring);  // 30 days ahead
    EXPECT_EQ(ncfExpiryOf(QDate(2025, 4, 1)), NcfExpiry::none);       // 31 days ahead
    EXPECT_EQ(ncfExpiryOf(std::nullopt), NcfExpiry::none);
    EXPECT_EQ(ncfDaysLeft(std::nullopt), std::nullopt);
}

TEST_F(NcfClock, AttentionListsActiveRangesRunningOutOrExpiring) {
    setNow("2025-03-10T12:00:00Z");
    const auto overview = NcfOverview::fromJson(parse(R"({
        "default_ncf_type": "B01",
        "sequences": [
            {"type": "B02", "prefix": "B02", "next": 1, "max": 1000, "expires_on": "2025-12-31"},
            {"type": "B02", "next": 960, "max": 1000},
            {"type": "B01", "next": 1, "max": 1000, "expires_on": "2025-03-20"},
            {"type": "B01", "next": 999, "max": 1000, "active": false, "expires_on": "2025-03-01"},
            {"type": "B01", "next": 1, "max": 1000, "expires_on": "2025-03-09", "status": "expired"}]})"));
    EXPECT_EQ(overview.defaultNcfType, NcfType::b01);
    EXPECT_EQ(overview.lowRemainingThreshold, 50);
    // The order of the reply is kept. Entry 1 has 1000 - 960 + 1 = 41 left, entry 2 ends in 10
    // days and entry 4 ended yesterday. Entry 0 has plenty left and a distant date; entry 3 is low
    // and past its date but inactive, so it is passed over.
    const auto attention = overview.attention();
    ASSERT_EQ(attention.size(), 3u);
    EXPECT_EQ(attention[0], overview.sequences[1]);
    EXPECT_EQ(attention[1], overview.sequences[2]);
    EXPECT_EQ(attention[2], overview.sequences[4]);
    EXPECT_EQ(overview.sequences[3].expiry(), NcfExpiry::none);  // inactive: no expiry state at all
    EXPECT_EQ(overview.sequences[4].expiry(), NcfExpiry::expired);
    EXPECT_EQ(overview.sequences[1].rangeStatus(overview.lowRemainingThreshold), NcfStatus::low);
}

struct SequenceCase {
    const char *name;
    const char *json;
    std::function<void(const NcfSequence &)> check;
};

class NcfSequenceReading : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(NcfSequenceReading, TakesTheRule) {
    GetParam().check(NcfSequence::fromJson(parse(GetParam().json)));
}

// A time with an offset is turned into UTC before its date is taken: 23:30 at -04:00 is 03:30 UTC
// the next day, hence 1 January 2026. Without a zone the date stands as written.
INSTANTIATE_TEST_SUITE_P(
    Fiscal, NcfSequenceReading,
    ::testing::Values(SequenceCase{"defaults", R"({})",
                                   [](const NcfSequence &s) {
                                       EXPECT_EQ(s.type, NcfType::none);
                                       EXPECT_EQ(s.next, 1);
                                       EXPECT_TRUE(s.active);
                                       EXPECT_EQ(s.status, NcfStatus::ok);
                                       EXPECT_EQ(s.expiresOn, std::nullopt);
                                   }},
                      SequenceCase{"lower_case_type_is_none", R"({"type": "b01"})",
                                   [](const NcfSequence &s) { EXPECT_EQ(s.type, NcfType::none); }},
                      SequenceCase{"unknown_status_is_ok", R"({"status": "paused"})",
                                   [](const NcfSequence &s) { EXPECT_EQ(s.status, NcfStatus::ok); }},
                      SequenceCase{"server_status_kept", R"({"status": "expiring", "remaining": 12})",
                                   [](const NcfSequence &s) {
                                       EXPECT_EQ(s.status, NcfStatus::expiring);
                                       EXPECT_EQ(s.remaining, 12);
                                   }},
                      SequenceCase{"text_next_read_as_integer", R"({"next": "25", "max": "100"})",
                                   [](const NcfSequence &s) {
                                       // `next` accepts an integer written as text while `max`
                                       // does not, so "100" leaves the range without an end.
                                       EXPECT_EQ(s.next, 25);
                                       EXPECT_EQ(s.max, std::nullopt);
                                   }},
                      SequenceCase{"date_not_a_date", R"({"expires_on": "next year"})",
                                   [](const NcfSequence &s) { EXPECT_EQ(s.expiresOn, std::nullopt); }},
                      SequenceCase{"date_only", R"({"expires_on": "2025-12-31"})",
                                   [](const NcfSequence &s) { EXPECT_EQ(s.expiresOn, QDate(2025, 12, 31)); }},
                      SequenceCase{"date_time_without_zone_as_written", R"({"expires_on": "2025-12-31T23:30:00"})",
                                   [](const NcfSequence &s) { EXPECT_EQ(s.expiresOn, QDate(2025, 12, 31)); }},
                      SequenceCase{"zone_turned_into_utc_date", R"({"expires_on": "2025-12-31T23:30:00-04:00"})",
                                   [](const NcfSequence &s) { EXPECT_EQ(s.expiresOn, QDate(2026, 1, 1)); }},
                      SequenceCase{"utc_time_keeps_its_date", R"({"expires_on": "2025-12-31T02:00:00Z"})",
                                   [](const NcfSequence &s) { EXPECT_EQ(s.expiresOn, QDate(2025, 12, 31)); }}),
    [](const auto &info) { return std::string(info.param.name); });

// A plain TEST can reuse this suite name because the parameterised tests are registered under the
// `Fiscal/` prefix. The bad record is the single entry of the list, which shows that it is not
// skipped: its exception discards the whole reply.
TEST(NcfSequenceReading, StrictFieldsFailTheWholeOverview) {
    for (const char *bad : {R"({"type": 2})", R"({"status": true})", R"({"expires_on": 20251231})",
                            R"({"next_ncf": 5})", R"({"prefix": 1})"}) {
        const Json j = Json::object({{"sequences", Json::array({parse(bad)})}});
        EXPECT_THROW((void)NcfOverview::fromJson(j), JsonTypeError) << bad;
    }
    EXPECT_THROW((void)NcfOverview::fromJson(parse(R"({"default_ncf_type": 1})")), JsonTypeError);
}

}  // namespace
}  // namespace ovra
