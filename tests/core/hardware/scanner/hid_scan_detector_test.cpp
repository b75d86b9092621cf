// The keyboard-wedge detector on its own: bursts of keys with their times, told apart from a person's typing.

#include "core/hardware/scanner/hid_scan_detector.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <vector>

namespace ovra {
namespace {

// One key press: its text ("" for Shift and other keys without one; "\n" is taken as Enter), its time and
// whether another text field has the keyboard.
struct Key {
    QString text;
    std::int64_t atMs;
    bool otherField = false;
};

std::vector<Key> burst(const QString &chars, std::int64_t startMs, std::int64_t stepMs, bool enter = true) {
    std::vector<Key> keys;
    std::int64_t t = startMs;
    for (QChar c : chars) {
        keys.push_back({QString(c), t});
        t += stepMs;
    }
    if (enter) keys.push_back({QStringLiteral("\n"), t});
    return keys;
}

// Every code the detector gave, in order.
QStringList feed(HidScanDetector &detector, const std::vector<Key> &keys) {
    QStringList codes;
    for (const Key &k : keys) {
        const bool enter = k.text == QStringLiteral("\n");
        if (auto code = detector.onKey(enter ? QStringLiteral("\r") : k.text, k.otherField, enter, k.atMs))
            codes << *code;
    }
    return codes;
}

struct DetectCase {
    const char *name;
    std::vector<Key> keys;
    QStringList expected;
};

class Detects : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detects, TellsScansFromTyping) {
    HidScanDetector detector;
    EXPECT_EQ(feed(detector, GetParam().keys), GetParam().expected);
}

std::vector<Key> withShift() {
    // A scanner that sends Shift before capitals: keys with no text never break the burst.
    std::vector<Key> keys;
    std::int64_t t = 0;
    for (QChar c : QStringLiteral("AB12CD")) {
        if (c.isUpper()) keys.push_back({QString(), t += 5});
        keys.push_back({QString(c), t += 5});
    }
    keys.push_back({QStringLiteral("\n"), t += 5});
    return keys;
}

std::vector<Key> concat(std::vector<Key> a, const std::vector<Key> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Key> inOtherField(std::vector<Key> keys, std::size_t from) {
    for (std::size_t i = from; i < keys.size(); ++i) keys[i].otherField = true;
    return keys;
}

INSTANTIATE_TEST_SUITE_P(
    Wedge, Detects,
    ::testing::Values(
        DetectCase{"eight_fast_keys_and_enter", burst(QStringLiteral("75010203"), 0, 10), {QStringLiteral("75010203")}},
        DetectCase{"five_keys_are_too_short", burst(QStringLiteral("12345"), 0, 10), {}},
        DetectCase{"six_keys_are_enough", burst(QStringLiteral("123456"), 0, 10), {QStringLiteral("123456")}},
        DetectCase{"a_person_typing_slowly", burst(QStringLiteral("123456"), 0, 100), {}},
        DetectCase{"a_pause_of_exactly_35_ms_keeps_the_buffer",
                   burst(QStringLiteral("123456"), 0, 35),
                   {QStringLiteral("123456")}},
        DetectCase{"a_pause_of_36_ms_starts_again", burst(QStringLiteral("123456"), 0, 36), {}},
        DetectCase{"typed_prefix_then_a_burst_keeps_only_the_burst",
                   concat(burst(QStringLiteral("ab"), 0, 200, false), burst(QStringLiteral("7501020304"), 1000, 8)),
                   {QStringLiteral("7501020304")}},
        DetectCase{"enter_ends_one_code_and_the_next_starts_fresh",
                   concat(burst(QStringLiteral("111111"), 0, 5), burst(QStringLiteral("222222"), 40, 5)),
                   {QStringLiteral("111111"), QStringLiteral("222222")}},
        DetectCase{"shift_between_characters_does_not_break_a_scan", withShift(), {QStringLiteral("AB12CD")}},
        DetectCase{"another_text_field_empties_the_buffer_at_each_key",
                   inOtherField(burst(QStringLiteral("75010203"), 0, 5), 0),
                   {}},
        DetectCase{"focus_moving_into_another_field_mid_scan_drops_it",
                   inOtherField(burst(QStringLiteral("75010203"), 0, 5), 7),
                   {}},
        DetectCase{"enter_alone_gives_nothing", {{QStringLiteral("\n"), 0}}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HidScanDetector, ControlCharactersAreNotCollected) {
    HidScanDetector detector;
    EXPECT_EQ(detector.onKey(QStringLiteral("\t"), false, false, 0), std::nullopt);
    EXPECT_EQ(detector.onKey(QString(QChar(0x1b)), false, false, 1), std::nullopt);
    EXPECT_TRUE(detector.buffer().isEmpty());
    // A control key in the middle neither adds nor restarts the timing.
    for (int i = 0; i < 3; ++i) (void)detector.onKey(QString::number(i), false, false, 10 + i);
    (void)detector.onKey(QStringLiteral("\b"), false, false, 13);
    EXPECT_EQ(detector.buffer(), QStringLiteral("012"));
}

TEST(HidScanDetector, ResetForgetsTheLastKeyTime) {
    HidScanDetector detector;
    (void)detector.onKey(QStringLiteral("1"), false, false, 0);
    detector.reset();
    // Long after the reset, the first key starts a fresh buffer without a gap to measure.
    for (int i = 0; i < 6; ++i) (void)detector.onKey(QStringLiteral("9"), false, false, 5000 + i);
    EXPECT_EQ(detector.onKey(QStringLiteral("\r"), false, true, 5006), QStringLiteral("999999"));
}

}  // namespace
}  // namespace ovra
