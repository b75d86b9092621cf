// The shift screens' rules alone: the opening float, the cash count (exact / over / short, the note rule and what
// the close sends), the count sheet's number, cash movement readiness, the X report's rows and the account labels.

#include "features/shift/shift_rules.h"

#include "core/models/json.h"
#include "core/ui_rules/cash_rules.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <limits>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// The static keeps the looked-up texts alive for the rest of the run, so the reference stays valid
// after the return. The lookup runs on the first call and later calls reuse its result.
const AppLocalizations &english() {
    static const auto texts = lookupAppLocalizations(u"en"_s);
    return *texts;
}
const AppLocalizations &spanish() {
    static const auto texts = lookupAppLocalizations(u"es"_s);
    return *texts;
}

// Amounts are in minor units, so 250000 is 2,500.00. An `expected` without a value means no
// expected cash is known yet; the close must then be refused even though no difference is
// reported.
struct CountCase {
    // GoogleTest appends this to the test's name, so it must be unique within the suite and hold
    // only ASCII letters, digits and underscores.
    const char *name;
    std::int64_t counted;
    std::optional<std::int64_t> expected;
    const char *note;
    DifferenceKind kind;
    bool noteShown;
    bool noteRequired;
    bool canClose;
};
class CountRule : public ::testing::TestWithParam<CountCase> {};
TEST_P(CountRule, DecidesTheDifferenceTheNoteAndTheButton) {
    const CountCase &c = GetParam();
    const CloseCheck check = closeCheckOf(c.counted, c.expected, QString::fromUtf8(c.note));
    EXPECT_EQ(check.kind, c.kind);
    EXPECT_EQ(check.noteShown, c.noteShown);
    EXPECT_EQ(check.noteRequired, c.noteRequired);
    EXPECT_EQ(check.canClose, c.canClose);
    // The row doesn't carry the difference; it is worked out here as counted minus expected, so a
    // shortage is negative: 239999 - 250000 = -10001. With nothing expected it must be 0.
    EXPECT_EQ(check.differenceMinor, c.expected ? c.counted - *c.expected : 0);
}
// The rows sit on both sides of a limit of 100.00. 240000 against 250000 is off by 10000: the note
// is shown but optional, and the close is allowed. 239999 is off by 10001: the note becomes
// required and the close waits for it. A surplus follows the same limit, and a note of spaces
// counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Count, CountRule,
    ::testing::Values(
        CountCase{"exact_needs_no_note", 250000, 250000, "", DifferenceKind::exact, false, false, true},
        CountCase{"short_by_exactly_100_note_optional", 240000, 250000, "", DifferenceKind::short_, true, false, true},
        CountCase{"over_by_exactly_100_note_optional", 260000, 250000, "", DifferenceKind::over, true, false, true},
        CountCase{"short_by_100_01_needs_a_note", 239999, 250000, "", DifferenceKind::short_, true, true, false},
        CountCase{"over_by_100_01_needs_a_note", 260001, 250000, "", DifferenceKind::over, true, true, false},
        CountCase{"spaces_are_no_note", 100000, 250000, "   ", DifferenceKind::short_, true, true, false},
        CountCase{"a_note_allows_the_close", 100000, 250000, " Pagué al suplidor ", DifferenceKind::short_, true, true,
                  true},
        CountCase{"nothing_expected_yet_nothing_allowed", 50000, std::nullopt, "", DifferenceKind::exact, false, false,
                  false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CashCount, SendsCountsAboveZeroInTheOrderOfFirstCounts) {
    CashCount count;
    count.add(500);
    count.add(200000);
    count.add(500);
    count.add(1000);
    count.remove(1000);  // back to 0: keeps its place, not sent
    count.remove(1000);  // never below 0
    EXPECT_EQ(count.count(1000), 0);
    EXPECT_EQ(count.totalMinor(), 201000);
    // Arrays compare in order, so 500 must come before 200000 because it was counted first, not
    // because it is smaller.
    EXPECT_EQ(count.denominationsJson(), Json::parse(R"([{"value_minor":500,"count":2},
                                                         {"value_minor":200000,"count":1}])"));
    // Three entries remain although two are sent. The assertion also ends the test before the
    // index below could run past the end.
    ASSERT_EQ(count.entries().size(), 3u);
    EXPECT_EQ(count.entries()[2].first, 1000);
}

// Denominations and the expected cash come from the server; near 2^63 the count's sums used to wrap. A count
// whose total would leave the range of amounts is refused and the count stays as it was; a difference out of
// range allows no close.
TEST(CashCount, ExtremeCountsAreRefusedNotWrapped) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    CashCount count;
    EXPECT_TRUE(count.set(kMax, 1));
    EXPECT_FALSE(count.add(kMax));  // 2 × max
    EXPECT_FALSE(count.add(100));   // max + 100
    EXPECT_EQ(count.count(kMax), 1);
    EXPECT_EQ(count.count(100), 0);
    EXPECT_EQ(count.totalMinor(), kMax);
    // Taking the one large note out brings the total back to 0, which makes room for the next
    // amount; beside kMax it would be refused.
    EXPECT_TRUE(count.remove(kMax));
    EXPECT_TRUE(count.set(kMax / 99999, 99999));  // the largest typed count of a large denomination
    // Integer division rounds down, so q = kMax / 99999 still fits when multiplied by 99999, while
    // (q + 1) × 99999 passes the maximum. The refused set must leave the total at q × 99999.
    EXPECT_FALSE(count.set(kMax / 99999 + 1, 99999));
    EXPECT_EQ(count.totalMinor(), kMax / 99999 * 99999);

    // kMax / 2 + 1 is 2^62, and twice that is 2^63, one more than the type can hold.
    EXPECT_EQ(cashLineMinor(kMax / 2 + 1, 2), std::nullopt);
    EXPECT_EQ(cashTotalMinor({{kMax, 1}, {1, 1}}), std::nullopt);
    // The order of the lines matters here: the running total goes max, max - 1, max, so no step
    // leaves the range.
    EXPECT_EQ(cashTotalMinor({{kMax, 1}, {-1, 1}, {1, 1}}), kMax);

    // The true difference is 2^64 - 2. It is reported as 0, so `outOfRange` is what tells this
    // result from an exact count.
    const CloseCheck farBelow = closeCheckOf(kMax, -kMax, u""_s);
    EXPECT_TRUE(farBelow.outOfRange);
    EXPECT_FALSE(farBelow.canClose);
    EXPECT_EQ(farBelow.differenceMinor, 0);
    EXPECT_FALSE(closeCheckOf(-1, std::numeric_limits<std::int64_t>::min(), u"nota"_s).outOfRange);  // max fits
    // -2 - (2^63 - 1) is one below the smallest value. Counting 0 instead gives -(2^63 - 1), which
    // fits.
    EXPECT_TRUE(closeCheckOf(-2, kMax, u"nota"_s).outOfRange);
    EXPECT_FALSE(closeCheckOf(0, kMax, u"nota"_s).outOfRange);
}

TEST(CloseNote, IsSentTrimmedAndNeverBlank) {
    EXPECT_EQ(closeNoteOf(u"  Faltó cambio  "_s), std::optional<QString>(u"Faltó cambio"_s));
    EXPECT_EQ(closeNoteOf(u"   "_s), std::nullopt);
    EXPECT_EQ(closeNoteOf({}), std::nullopt);
}

// A number above the limit is cut down to 99999 rather than refused, while empty text, letters and
// a negative number are read as 0.
TEST(TypedCount, IsAWholeNumberUpTo99999) {
    EXPECT_EQ(typedCountOf(u"120000"_s), 99999);
    EXPECT_EQ(typedCountOf(QString()), 0);
    EXPECT_EQ(typedCountOf(u"x"_s), 0);
    EXPECT_EQ(typedCountOf(u"-4"_s), 0);
    EXPECT_EQ(typedCountOf(u"37"_s), 37);
}

// The first argument tells two empty states apart: no value means no key was pressed, so the
// suggestion applies, or 0 without one; an empty string means the field was cleared. Typed text is
// in major units, so "12.5" becomes 1250.
TEST(OpeningFloat, FollowsTheSuggestionUntilAKeyIsPressed) {
    EXPECT_EQ(openingFloatOf(std::nullopt, 350000), 350000);
    EXPECT_EQ(openingFloatOf(std::nullopt, std::nullopt), 0);
    EXPECT_EQ(openingFloatOf(QString(), 350000), 0);  // back first: the suggestion no longer applies
    EXPECT_EQ(openingFloatOf(u"12.5"_s, 350000), 1250);
}

TEST(CashMovement, NeedsAnAmountAndAReason) {
    EXPECT_FALSE(movementReady(0, u"Cambio"_s));
    EXPECT_FALSE(movementReady(5000, u"   "_s));
    EXPECT_TRUE(movementReady(5000, u"Cambio"_s));
    EXPECT_EQ(movementReasons(u"in"_s, spanish()), (std::vector<QString>{u"Cambio"_s, u"Aporte del dueño"_s}));
    EXPECT_EQ(movementReasons(u"out"_s, english()).size(), 3u);
}

TEST(TransferAccountLabel, NamesTheBankAndItsLastFour) {
    EXPECT_EQ(transferAccountLabel(english(), TransferAccountTotal{}), u"No account chosen"_s);
    EXPECT_EQ(transferAccountLabel(spanish(), TransferAccountTotal{}), u"Sin cuenta elegida"_s);
    EXPECT_EQ(transferAccountLabel(english(), TransferAccountTotal{.bankName = u"Banreservas"_s}), u"Banreservas"_s);
    EXPECT_EQ(transferAccountLabel(english(), TransferAccountTotal{.bankName = u"Popular"_s, .last4 = u"4821"_s}),
              u"Popular \u00B7\u00B7\u00B74821"_s);
    // The stored name "Otro" is translated for display, unlike the other bank names here, which
    // are shown as they are.
    EXPECT_EQ(transferAccountLabel(english(), TransferAccountTotal{.bankName = u"Otro"_s}), u"Other"_s);
}

// Dividers become "--", so one list comparison checks the labels, their order and where the
// sections break.
QStringList labelsOf(const std::vector<ReportRow> &rows) {
    QStringList out;
    for (const ReportRow &r : rows) out << (r.kind == ReportRow::Kind::divider ? u"--"_s : r.label);
    return out;
}

TEST(XReport, ShowsOnlyTheRowsThatApply) {
    ShiftSummary s;
    s.openingFloatMinor = 100000;
    s.cashSalesMinor = 50000;
    s.expectedCashMinor = 150000;
    s.salesTotalMinor = 80000;
    s.byMethod = {{PayMethod::cash, 50000}, {PayMethod::card, 30000}};
    s.transfers.withProof = 2;  // counts alone, without accounts: no transfers section
    const std::vector<ReportRow> rows = shiftReportRows(s, english());
    EXPECT_EQ(labelsOf(rows),
              (QStringList{u"Opening float"_s, u"Cash sales"_s, u"Cash in"_s, u"Cash out"_s, u"Cash refunds"_s, u"--"_s,
                           u"Expected cash"_s, u"--"_s, u"Sales"_s, u"Cash"_s, u"Card"_s, u"Discounts"_s}));
    // Rows are picked by position in the list above: 3 is "Cash out" and 6 is "Expected cash",
    // with the divider counted at 5.
    EXPECT_EQ(rows[3].amount, 0);  // a cash out of 0 shows no minus sign
    EXPECT_TRUE(rows[6].strong);
}

TEST(XReport, AddsTipsTaxDepositsAndTransfersWhenThereAreAny) {
    ShiftSummary s;
    s.cashOutMinor = 2500;
    s.tipsCashMinor = 1000;
    s.salesTaxMinor = 1800;
    s.tipsMinor = 1500;
    s.depositsAppliedMinor = 700;
    s.salesDiscountsMinor = 300;
    s.transfers = {
        .withProof = 1, .withoutProof = 2, .byAccount = {{.bankName = u"BHD"_s, .count = 3, .totalMinor = 9000}}};
    const std::vector<ReportRow> rows = shiftReportRows(s, spanish());
    const QStringList labels = labelsOf(rows);
    for (const QString &label :
         {u"Propinas en efectivo"_s, u"ITBIS"_s, u"Propinas (de los profesionales)"_s, u"Abonos de citas aplicados"_s,
          u"TRANSFERENCIAS"_s, u"BHD"_s, u"Con comprobante"_s, u"Sin comprobante"_s})
        EXPECT_TRUE(labels.contains(label)) << label.toStdString();
    const auto out =
        std::find_if(rows.begin(), rows.end(), [](const ReportRow &r) { return r.label == u"Salida de efectivo"_s; });
    ASSERT_NE(out, rows.end());
    // The summary holds the cash out as a positive 2500; the row turns it negative for display.
    EXPECT_EQ(out->amount, -2500);
    // The report ends with the transfers without proof, and the row's kind marks its 2 as a number
    // of transfers, not an amount of money.
    EXPECT_EQ(rows.back().kind, ReportRow::Kind::count);
    EXPECT_EQ(rows.back().amount, 2);
}

}  // namespace
}  // namespace ovra::test
