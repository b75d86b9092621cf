// The camera's duplicate filter: a code passes at most once per period, counted from when it last passed.

#include "core/hardware/scanner/scan_cooldown.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovra {
namespace {

struct Read {
    const char *code;
    std::int64_t atMs;
    bool passes;
};

struct CooldownCase {
    const char *name;
    std::vector<Read> reads;
};

class Cooldown : public ::testing::TestWithParam<CooldownCase> {};

TEST_P(Cooldown, LetsEachCodeThroughOncePerPeriod) {
    ScanCooldown cooldown(1200);
    for (const Read &r : GetParam().reads)
        EXPECT_EQ(cooldown.accept(QString::fromLatin1(r.code), r.atMs), r.passes) << r.code << " at " << r.atMs;
}

INSTANTIATE_TEST_SUITE_P(
    Camera, Cooldown,
    ::testing::Values(
        CooldownCase{"refused_read_keeps_the_first_time", {{"A", 0, true}, {"A", 1000, false}, {"A", 1200, true}}},
        CooldownCase{"exactly_the_period_later_passes", {{"A", 500, true}, {"A", 1699, false}, {"A", 1700, true}}},
        CooldownCase{"other_codes_are_never_held_back",
                     {{"A", 0, true}, {"B", 1, true}, {"A", 2, false}, {"C", 3, true}}},
        // A code held in view for 3 s, seen every 100 ms, is taken at 0, 1.2 and 2.4 s.
        CooldownCase{"held_in_view",
                     [] {
                         std::vector<Read> reads;
                         for (std::int64_t t = 0; t <= 3000; t += 100)
                             reads.push_back({"A", t, t == 0 || t == 1200 || t == 2400});
                         return reads;
                     }()}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra
