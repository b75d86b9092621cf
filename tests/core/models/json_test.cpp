/*
 * Checks the helpers that turn JSON into typed values, from single readers through the per-key
 * rules used by records to the depth-limited parser. Many cases are table rows: a JSON text is
 * parsed, handed to one or more readers, and the results are compared with the row's columns. The
 * rules table runs one value through many rules at once, which shows side by side where they
 * throw, fall back or give nothing. Two small records defined here serve where lists and nested
 * objects are read.
 */
#include "core/models/json.h"
#include "support/test_text.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <string>

namespace ovra {
namespace {

using test::parse;

using test::nameOf;

// ---- readString / readIntOrNull / readInt ----

struct StringCase {
    const char *name;
    const char *json;
    std::optional<QString> expected;
};
class ReadString : public ::testing::TestWithParam<StringCase> {};
TEST_P(ReadString, GivesNonEmptyTextsOnly) {
    EXPECT_EQ(readString(parse(GetParam().json)), GetParam().expected);
}
// A single blank is kept, so the text is not trimmed before the test for emptiness.
INSTANTIATE_TEST_SUITE_P(Readers, ReadString,
                         ::testing::Values(StringCase{"empty", R"("")", std::nullopt},
                                           StringCase{"one_blank", R"(" ")", QStringLiteral(" ")},
                                           StringCase{"text", R"("Café")", QStringLiteral("Café")},
                                           StringCase{"number", "5", std::nullopt},
                                           StringCase{"null", "null", std::nullopt},
                                           StringCase{"list", R"(["a"])", std::nullopt}),
                         [](const auto &info) { return nameOf(info.param.name); });

// The two expected columns differ where text is involved: "15" gives nothing from readIntOrNull
// but 15 from readInt, which also accepts a whole number written as text.
struct IntCase {
    const char *name;
    const char *json;
    std::optional<std::int64_t> orNull;  // readIntOrNull
    std::int64_t withFallback;           // readInt(v, 200000)
};
class ReadInt : public ::testing::TestWithParam<IntCase> {};
TEST_P(ReadInt, CutsTowardZeroAndFallsBack) {
    const auto &c = GetParam();
    EXPECT_EQ(readIntOrNull(parse(c.json)), c.orNull);
    // No row has 200000 as its input, so getting it back proves that the fallback was taken.
    EXPECT_EQ(readInt(parse(c.json), 200000), c.withFallback);
}
// Reals are cut, not rounded: 7.9 gives 7 and -3.9 gives -3. Numbers outside int64 are refused.
// The row with 2^63 is the critical one, because INT64_MAX converted to double rounds up to
// exactly 2^63, so a range check using <= would let it through. The unsigned row would wrap to -1
// if it were simply cast.
INSTANTIATE_TEST_SUITE_P(
    Readers, ReadInt,
    ::testing::Values(
        IntCase{"integer", "42", 42, 42}, IntCase{"real", "7.9", 7, 7}, IntCase{"negative_real", "-3.9", -3, -3},
        IntCase{"real_15_7", "15.7", 15, 15}, IntCase{"text", R"("15")", std::nullopt, 15},
        IntCase{"text_with_blanks", R"("  15 ")", std::nullopt, 15},
        IntCase{"signed_text", R"("-15")", std::nullopt, -15}, IntCase{"text_real", R"("15.0")", std::nullopt, 200000},
        IntCase{"text_12_5", R"("12.5")", std::nullopt, 200000}, IntCase{"text_word", R"("abc")", std::nullopt, 200000},
        IntCase{"text_too_big", R"("99999999999999999999")", std::nullopt, 200000},
        IntCase{"null", "null", std::nullopt, 200000}, IntCase{"true", "true", std::nullopt, 200000},
        IntCase{"object", "{}", std::nullopt, 200000}, IntCase{"huge_real", "1e30", std::nullopt, 200000},
        IntCase{"huge_negative_real", "-1e30", std::nullopt, 200000},
        IntCase{"unsigned_above_int64", "18446744073709551615", std::nullopt, 200000},
        IntCase{"int64_max", "9223372036854775807", INT64_MAX, INT64_MAX},
        IntCase{"int64_min", "-9223372036854775808", INT64_MIN, INT64_MIN},
        IntCase{"two_pow_63_real", "9223372036854775808.0", std::nullopt, 200000}),
    [](const auto &info) { return nameOf(info.param.name); });

TEST(ReadInt, DefaultFallbackIsZero) {
    EXPECT_EQ(readInt(Json()), 0);
}

// ---- readList / readStrings ----

struct Item {
    QString name;
    static Item fromJson(const Json &j) { return Item{rules::requiredText(j, "name")}; }
    bool operator==(const Item &) const = default;
};

TEST(ReadList, ReadsObjectItemsInOrderAndSkipsOthers) {
    const auto items = readList(parse(R"([1, {"name": "a"}, "x", {"name": "b"}])"), Item::fromJson);
    EXPECT_EQ(items, (std::vector<Item>{{"a"}, {"b"}}));
    EXPECT_TRUE(readList(parse(R"({"name": "a"})"), Item::fromJson).empty());
    EXPECT_TRUE(readList(Json(), Item::fromJson).empty());
}

// Entries that are no objects are skipped, but an object that fails to read is not: its exception
// leaves readList, and the good first item is lost with it.
TEST(ReadList, AFailingItemFailsTheList) {
    EXPECT_THROW((void)readList(parse(R"([{"name": "a"}, {"name": 5}])"), Item::fromJson), JsonTypeError);
}

// Unlike readString, which gives nothing for an empty text, the list reader keeps it and drops
// just the entries of other kinds.
TEST(ReadStrings, KeepsTextsIncludingEmptyOnes) {
    EXPECT_EQ(readStrings(parse(R"(["a", 1, "", null])")), (std::vector<QString>{"a", ""}));
    EXPECT_TRUE(readStrings(parse(R"("a")")).empty());
}

// ---- readDate ----

struct DateCase {
    const char *name;
    const char *text;
    QDateTime expected;  // invalid means nothing
};
class ReadDate : public ::testing::TestWithParam<DateCase> {};
TEST_P(ReadDate, ReadsTheIsoForms) {
    const auto &c = GetParam();
    const auto got = readDate(Json(c.text));
    if (!c.expected.isValid()) {
        // The message is evaluated only when the expectation fails, and then `got` holds a value,
        // so the dereference is valid.
        EXPECT_FALSE(got.has_value()) << got->toString(Qt::ISODateWithMs).toStdString();
        return;
    }
    ASSERT_TRUE(got.has_value());
    // Comparing instants alone would accept a UTC result too; the reader has to give local time
    // whatever zone the text named.
    EXPECT_EQ(got->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(got->toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch());
}
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}
// Builds the expectation in the machine's own zone, the way texts without a zone are read, so
// those rows do not depend on where the tests run.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}
// The offset is subtracted to reach UTC: 14:00-04:00 is 18:00 and 14:00+0530 is 08:30. A fraction
// is part of a second, so ",5" is 500 ms, and digits past the third are cut. The whole text has to
// match: trailing text, a leading blank or a zone after a bare date gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Readers, ReadDate,
    ::testing::Values(DateCase{"utc_z", "2024-05-01T14:00:00Z", utc(2024, 5, 1, 14)},
                      DateCase{"utc_millis", "2024-05-01T14:00:00.123Z", utc(2024, 5, 1, 14, 0, 0, 123)},
                      DateCase{"comma_fraction_lower_z", "2024-05-01T14:00:00,5z", utc(2024, 5, 1, 14, 0, 0, 500)},
                      DateCase{"micros_cut_to_millis", "2024-05-01T14:00:00.123456Z", utc(2024, 5, 1, 14, 0, 0, 123)},
                      DateCase{"offset", "2024-05-01T14:00:00-04:00", utc(2024, 5, 1, 18)},
                      DateCase{"offset_compact", "2024-05-01T14:00:00+0530", utc(2024, 5, 1, 8, 30)},
                      DateCase{"offset_hours_only_blank", "2024-05-01T14:00 +02", utc(2024, 5, 1, 12)},
                      DateCase{"date_only_local_midnight", "2024-05-01", local(2024, 5, 1)},
                      DateCase{"compact_date", "20240501", local(2024, 5, 1)},
                      DateCase{"blank_and_minutes", "2024-05-01 14:00", local(2024, 5, 1, 14)},
                      DateCase{"hour_only", "2024-05-01T14", local(2024, 5, 1, 14)},
                      DateCase{"compact_time", "20240501T140530Z", utc(2024, 5, 1, 14, 5, 30)},
                      DateCase{"word", "yesterday", QDateTime()},
                      DateCase{"trailing_text", "2024-05-01T14:00:00Zx", QDateTime()},
                      DateCase{"leading_blank", " 2024-05-01", QDateTime()},
                      DateCase{"zone_without_time", "2024-05-01Z", QDateTime()},
                      DateCase{"month_13", "2024-13-01", QDateTime()}, DateCase{"empty", "", QDateTime()}),
    [](const auto &info) { return nameOf(info.param.name); });

TEST(ReadDate, NonTextsGiveNothing) {
    EXPECT_FALSE(readDate(Json(1714572000)).has_value());
    EXPECT_FALSE(readDate(Json()).has_value());
}

TEST(FormatTime, WritesUtcWithMillisAndZ) {
    // Starting from local time shows that formatTime converts back to UTC, and 7 ms shows that the
    // fraction is padded to three digits.
    const QDateTime t = utc(2024, 5, 1, 18, 0, 0, 7).toLocalTime();
    EXPECT_EQ(formatTime(t), QStringLiteral("2024-05-01T18:00:00.007Z"));
    EXPECT_EQ(timeToJson(std::optional<QDateTime>()), Json());
    EXPECT_EQ(readDate(timeToJson(t))->toMSecsSinceEpoch(), t.toMSecsSinceEpoch());
}

// ---- The reading rules: one row per JSON kind ----

// What each rule gives for a value; "!" means the rule throws.
struct RuleCase {
    const char *name;
    const char *json;  // the value under "k"; nullptr for an absent key
    // A null pointer in the optional columns means that the rule gives no value, which is
    // different from an empty text.
    const char *requiredText, *textOrEmpty, *strictOptionalText, *optionalText, *idText;
    std::int64_t integer7;  // integer with default 7
    std::optional<std::int64_t> integerOrNothing;
    // Held as text so that the column can also say that the rule throws; other entries go through
    // std::stod.
    const char *strictNumber;
    bool flagTrue, flagFalse;
    std::optional<QDateTime> time;
};
// Recognised by its address, not its characters, so rows have to use this constant. A literal "!"
// written in a row could be taken for an expected text.
constexpr const char *kFails = "!";
constexpr const char *kNothing = nullptr;

class Rules : public ::testing::TestWithParam<RuleCase> {};

// For rules that return a plain QString. `expected` must be kFails or a text: kNothing would
// become a null QString, which compares equal to an empty one and could hide a wrong row. The
// trace names the rule, since one test body runs several.
template <typename F>
void expectText(const char *rule, F read, const char *expected) {
    SCOPED_TRACE(rule);
    if (expected == kFails) {
        EXPECT_THROW((void)read(), JsonTypeError);
    } else {
        EXPECT_EQ(read(), QString::fromUtf8(expected));
    }
}
template <typename F>
void expectOptionalText(const char *rule, F read, const char *expected) {
    SCOPED_TRACE(rule);
    if (expected == kFails) {
        EXPECT_THROW((void)read(), JsonTypeError);
    } else if (expected == kNothing) {
        // Has to be decided before the conversion below, which would turn the null pointer into an
        // empty text instead of no value.
        EXPECT_EQ(read(), std::nullopt);
    } else {
        EXPECT_EQ(read(), QString::fromUtf8(expected));
    }
}

TEST_P(Rules, GiveTheirValueForEachKind) {
    const auto &c = GetParam();
    Json j = Json::object();
    // Keeps an absent key apart from a JSON null: without a text, "k" is not set at all.
    if (c.json) j["k"] = Json::parse(c.json);
    using namespace rules;
    // The calls are wrapped in lambdas so that a throw happens inside EXPECT_THROW rather than
    // while the arguments are evaluated.
    expectText(
        "requiredText", [&] { return requiredText(j, "k"); }, c.requiredText);
    expectText(
        "textOrEmpty", [&] { return textOrEmpty(j, "k"); }, c.textOrEmpty);
    expectOptionalText(
        "strictOptionalText", [&] { return strictOptionalText(j, "k"); }, c.strictOptionalText);
    expectOptionalText(
        "optionalText", [&] { return optionalText(j, "k"); }, c.optionalText);
    expectText(
        "idText", [&] { return idText(j, "k"); }, c.idText);
    // No row has the value 7, so a 7 means that the default was used.
    EXPECT_EQ(integer(j, "k", 7), c.integer7);
    EXPECT_EQ(integerOrNothing(j, "k"), c.integerOrNothing);
    if (c.strictNumber == kFails) {
        EXPECT_THROW((void)strictNumber(j, "k"), JsonTypeError);
    } else {
        EXPECT_DOUBLE_EQ(strictNumber(j, "k"), std::stod(c.strictNumber));
    }
    EXPECT_EQ(flagTrueUnlessFalse(j, "k"), c.flagTrue);
    EXPECT_EQ(flagFalseUnlessTrue(j, "k"), c.flagFalse);
    EXPECT_EQ(timeOrNothing(j, "k").has_value(), c.time.has_value());
}

// The time column is compared for presence only, so an optional holding an invalid QDateTime is
// enough to say that something is read. Exact instants are covered by the ReadDate rows.
const auto kInstant = std::optional<QDateTime>(QDateTime());
// The rules part ways in a few rows. An empty text satisfies strictOptionalText but is nothing to
// optionalText; " 12 " is 12 for integer and nothing for integerOrNothing; 1e30 passes
// strictNumber but is out of range for integer, which gives 7. idText writes other kinds as JSON,
// so 3.0 keeps its ".0", and both null and an absent key become the text "null".
INSTANTIATE_TEST_SUITE_P(
    ReadingRules, Rules,
    ::testing::Values(
        //        name        json          req      orEmpty  strictOpt optional  id          int7 intOrNothing
        //        strictNum
        RuleCase{"text", R"("abc")", "abc", "abc", "abc", "abc", "abc", 7, std::nullopt, kFails, true, false, {}},
        RuleCase{"empty_text", R"("")", "", "", "", kNothing, "", 7, std::nullopt, kFails, true, false, {}},
        RuleCase{"numeric_text",
                 R"(" 12 ")",
                 " 12 ",
                 " 12 ",
                 " 12 ",
                 " 12 ",
                 " 12 ",
                 12,
                 std::nullopt,
                 kFails,
                 true,
                 false,
                 {}},
        RuleCase{"iso_text", R"("2024-05-01")", "2024-05-01", "2024-05-01", "2024-05-01", "2024-05-01", "2024-05-01", 7,
                 std::nullopt, kFails, true, false, kInstant},
        RuleCase{"integer", "42", kFails, kFails, kFails, kNothing, "42", 42, 42, "42", true, false, {}},
        RuleCase{"real", "12.5", kFails, kFails, kFails, kNothing, "12.5", 12, 12, "12.5", true, false, {}},
        RuleCase{"whole_real", "3.0", kFails, kFails, kFails, kNothing, "3.0", 3, 3, "3", true, false, {}},
        RuleCase{
            "huge_real", "1e30", kFails, kFails, kFails, kNothing, "1e+30", 7, std::nullopt, "1e30", true, false, {}},
        RuleCase{"true", "true", kFails, kFails, kFails, kNothing, "true", 7, std::nullopt, kFails, true, true, {}},
        RuleCase{
            "false", "false", kFails, kFails, kFails, kNothing, "false", 7, std::nullopt, kFails, false, false, {}},
        RuleCase{"null", "null", kFails, "", kNothing, kNothing, "null", 7, std::nullopt, kFails, true, false, {}},
        RuleCase{"absent", nullptr, kFails, "", kNothing, kNothing, "null", 7, std::nullopt, kFails, true, false, {}},
        RuleCase{"object",
                 R"({"a":1})",
                 kFails,
                 kFails,
                 kFails,
                 kNothing,
                 R"({"a":1})",
                 7,
                 std::nullopt,
                 kFails,
                 true,
                 false,
                 {}},
        RuleCase{"list", "[1]", kFails, kFails, kFails, kNothing, "[1]", 7, std::nullopt, kFails, true, false, {}}),
    [](const auto &info) { return nameOf(info.param.name); });

TEST(Rules, FailureNamesTheKey) {
    try {
        (void)rules::requiredText(parse(R"({"client_sale_id": 5})"), "client_sale_id");
        FAIL() << "expected a type error";
    } catch (const JsonTypeError &e) {
        EXPECT_EQ(e.key(), "client_sale_id");
        EXPECT_NE(std::string(e.what()).find("client_sale_id"), std::string::npos);
    }
}

// -12.9 gives -12, where rounding down would give -13. Text is refused even when it is numeric,
// unlike with the integer rule.
TEST(Rules, StrictNumberIntCutsAndRefusesOutOfRange) {
    EXPECT_EQ(rules::strictNumberInt(parse(R"({"v": -12.9})"), "v"), -12);
    EXPECT_THROW((void)rules::strictNumberInt(parse(R"({"v": 1e30})"), "v"), JsonTypeError);
    EXPECT_THROW((void)rules::strictNumberInt(parse(R"({"v": "12"})"), "v"), JsonTypeError);
}

struct Inner {
    std::int64_t n = 5;
    static Inner fromJson(const Json &j) { return Inner{rules::integer(j, "n", 5)}; }
    bool operator==(const Inner &) const = default;
};

TEST(Rules, NestedObjectsTakeDefaultsForOtherKinds) {
    const Json j = parse(R"({"obj": {"n": 9}, "list": [{"n": 1}], "text": "x"})");
    EXPECT_EQ(rules::nested<Inner>(j, "obj").n, 9);
    // The list's own entry has n = 1, so getting 5 shows that it is not used in place of an
    // object.
    EXPECT_EQ(rules::nested<Inner>(j, "list").n, 5);
    EXPECT_EQ(rules::nested<Inner>(j, "text").n, 5);
    EXPECT_EQ(rules::nested<Inner>(j, "absent").n, 5);
    EXPECT_EQ(rules::optionalNested<Inner>(j, "obj"), Inner{9});
    // The optional form reports a wrong kind as nothing instead of a record full of defaults.
    EXPECT_EQ(rules::optionalNested<Inner>(j, "list"), std::nullopt);
    EXPECT_EQ(rules::optionalNested<Inner>(j, "absent"), std::nullopt);
    EXPECT_EQ(rules::recordList<Inner>(j, "list"), std::vector<Inner>{Inner{1}});
    EXPECT_TRUE(rules::recordList<Inner>(j, "obj").empty());
    // A record read from something that is no object reads every key as absent.
    EXPECT_EQ(rules::integer(Json("x"), "n", 3), 3);
}

// ---- Parsing outside text ----

// `depth` lists (or objects) inside each other around `core`.
std::string nestedText(int depth, const std::string &core = "1", bool objects = false) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += objects ? "{\"k\":" : "[";
    text += core;
    for (int i = 0; i < depth; ++i) text += objects ? "}" : "]";
    return text;
}

TEST(ParseJson, RefusesNestingBeyondTheLimitAndNothingElse) {
    struct Case {
        const char *name;
        std::string text;
        bool reads;
    };
    // 1001 inner lists but just two levels, which shows that the limit is on depth and not on the
    // number of brackets.
    std::string wide = "[[1]";
    for (int i = 0; i < 1000; ++i) wide += ",[1]";
    wide += "]";
    // A surrounding object counts as one level, so kMaxJsonDepth - 1 lists inside it reach the
    // limit and kMaxJsonDepth lists exceed it. Brackets within a text are not counted, which
    // requires following the escapes: an escaped quote keeps the text open, while a quote after an
    // escaped backslash ends it.
    const Case cases[] = {
        {"lists_at_the_limit", nestedText(kMaxJsonDepth), true},
        {"lists_one_deeper", nestedText(kMaxJsonDepth + 1), false},
        {"objects_one_deeper", nestedText(kMaxJsonDepth + 1, "1", true), false},
        {"error_reply_3000_deep", R"({"error":{"code":"X","details":)" + nestedText(3000) + "}}", false},
        {"brackets_inside_texts_do_not_count", R"({"note":")" + std::string(500, '[') + R"("})", true},
        {"escaped_quote_keeps_the_text_open", R"({"a":"\"[[[[","b":)" + nestedText(kMaxJsonDepth - 1) + "}", true},
        // An escaped backslash ends before the quote: what follows is counted again.
        {"escaped_backslash_closes_the_text", R"({"a":"x\\","b":)" + nestedText(kMaxJsonDepth) + "}", false},
        {"escaped_backslash_at_the_limit", R"({"a":"x\\","b":)" + nestedText(kMaxJsonDepth - 1) + "}", true},
        {"wide_but_shallow", wide, true},
        {"not_json", "{not json", false},
        {"empty", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Refusal is reported as a discarded value, not as an exception, for excess depth, bad
        // syntax and empty input alike.
        EXPECT_EQ(!parseJson(c.text).is_discarded(), c.reads);
    }
    EXPECT_EQ(parseJson(R"({"a":[1,{"b":null}]})"), Json::parse(R"({"a":[1,{"b":null}]})"));
}

}  // namespace
}  // namespace ovra
