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
        DetectCase{"enter_alone_gives_nothing", {{QStringLiteral("\n"), 0}}, {}},
        // A busy register held the scanner's keys back mid-code: the two bursts are one code.
        DetectCase{"a_scan_split_by_a_stall_is_joined",
                   concat(burst(QStringLiteral("74600"), 0, 5, false), burst(QStringLiteral("01000028"), 145, 5)),
                   {QStringLiteral("7460001000028")}},
        DetectCase{"a_split_at_the_join_limit_is_joined",
                   concat(burst(QStringLiteral("7460"), 0, 5, false), burst(QStringLiteral("001000028"), 615, 5)),
                   {QStringLiteral("7460001000028")}},
        DetectCase{"a_stall_longer_than_the_join_limit_starts_again",
                   concat(burst(QStringLiteral("74600"), 0, 5, false), burst(QStringLiteral("01000028"), 621, 5)),
                   {QStringLiteral("01000028")}},
        DetectCase{"three_fast_keys_are_a_person_and_are_not_joined",
                   concat(burst(QStringLiteral("746"), 0, 5, false), burst(QStringLiteral("0001000028"), 110, 5)),
                   {QStringLiteral("0001000028")}},
        DetectCase{
            "a_stall_split_twice_is_joined_twice",
            concat(concat(burst(QStringLiteral("74600"), 0, 5, false), burst(QStringLiteral("0100"), 200, 5, false)),
                   burst(QStringLiteral("0028"), 400, 5)),
            {QStringLiteral("7460001000028")}},
        DetectCase{"a_burst_then_slow_typing_keeps_only_the_last_key",
                   concat(burst(QStringLiteral("ABCD"), 0, 5, false), burst(QStringLiteral("1234567"), 300, 150)),
                   {}}),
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

// Key texts with controls in them: DEL, a letter with ESC behind it, a C1 control, a function key's private-use
// code. Only the printable characters reach the code, and the keys around them keep their burst.
TEST(HidScanDetector, OnlyPrintableCharactersReachTheCode) {
    EXPECT_EQ(printableScanText(QStringLiteral("a\x1b")), QStringLiteral("a"));
    EXPECT_EQ(printableScanText(QString(QChar(0x7f))), QString());
    EXPECT_EQ(printableScanText(QString(QChar(0x85))), QString());
    EXPECT_EQ(printableScanText(QString(QChar(0xF704))), QString());
    EXPECT_EQ(printableScanText(QStringLiteral("Ñ-é")), QStringLiteral("Ñ-é"));

    HidScanDetector detector;
    const QStringList keys = {QStringLiteral("7"),  QString(QChar(0x7f)), QStringLiteral("5\x1b"), QStringLiteral("0"),
                              QString(QChar(0x85)), QStringLiteral("1"),  QStringLiteral("a\x1b"), QStringLiteral("9")};
    std::int64_t t = 0;
    for (const QString &k : keys) (void)detector.onKey(k, false, false, t += 5);
    EXPECT_EQ(detector.onKey(QStringLiteral("\r"), false, true, t + 5), QStringLiteral("7501a9"));
}

TEST(HidScanDetector, ABurstPastTheLengthBoundIsNoCodeAndStaysBounded) {
    HidScanDetector detector;
    std::int64_t t = 0;
    for (int i = 0; i < 256; ++i) (void)detector.onKey(QStringLiteral("7"), false, false, t += 2);
    EXPECT_EQ(detector.onKey(QStringLiteral("\r"), false, true, t += 2), QString(256, u'7'));
    for (int i = 0; i < 10000; ++i) (void)detector.onKey(QStringLiteral("7"), false, false, t += 2);
    EXPECT_LE(detector.buffer().size(), 256);
    EXPECT_EQ(detector.onKey(QStringLiteral("\r"), false, true, t += 2), std::nullopt);
    // The next scan is read again.
    for (QChar c : QStringLiteral("75010203")) (void)detector.onKey(QString(c), false, false, t += 2);
    EXPECT_EQ(detector.onKey(QStringLiteral("\r"), false, true, t += 2), QStringLiteral("75010203"));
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
