// The business settings pages: the rules each form decides without drawing (tables), then each page on the
// screen rig against the fake API: a save, a refused save, and what a saved change does elsewhere.

#include "business_rig.h"

#include "core/api/api_error.h"
#include "core/money/money.h"
#include "core/state/settings/pos_settings.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "features/settings/tax_logic.h"
#include "features/settings_business/business_form_kit.h"
#include "features/settings_business/tax_flow.h"
#include "features/settings_business/tax_settings_page.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/selection_controls.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovra::test {
namespace {
using namespace Qt::StringLiterals;

// ---- Rates ----

struct RateCase {
    const char *name;
    const char16_t *text;
    std::optional<double> expected;
};
class ParseTaxRate : public ::testing::TestWithParam<RateCase> {};
TEST_P(ParseTaxRate, ReadsWhatIsTyped) {
    const auto &c = GetParam();
    const std::optional<double> got = parseTaxRate(QString::fromUtf16(c.text));
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) EXPECT_DOUBLE_EQ(*got, *c.expected);
}
INSTANTIATE_TEST_SUITE_P(
    Rates, ParseTaxRate,
    ::testing::Values(RateCase{"empty", u"", std::nullopt}, RateCase{"blank", u"   ", std::nullopt},
                      RateCase{"comma_decimal", u"18,5", 18.5}, RateCase{"blanks_around", u" 16.25 ", 16.25},
                      RateCase{"rounds_half_up", u"18.555", 18.56},
                      RateCase{"comma_is_never_thousands", u"12,345", 12.35}, RateCase{"hundred", u"100", 100.0},
                      RateCase{"over_hundred", u"100.001", std::nullopt}, RateCase{"thousand", u"1000", std::nullopt},
                      RateCase{"zero", u"0", 0.0}, RateCase{"negative", u"-1", std::nullopt},
                      RateCase{"word", u"abc", std::nullopt}, RateCase{"two_points", u"18.5.1", std::nullopt},
                      RateCase{"exponent", u"1e1", std::nullopt}, RateCase{"infinity", u"inf", std::nullopt},
                      RateCase{"lone_point", u".", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TaxRules, PrintsAndComparesRates) {
    EXPECT_EQ(formatTaxRate(18), u"18"_s);
    EXPECT_EQ(formatTaxRate(18.0), u"18"_s);
    EXPECT_EQ(formatTaxRate(18.5), u"18.5"_s);
    EXPECT_EQ(formatTaxRate(16.25), u"16.25"_s);
    EXPECT_EQ(formatTaxRate(0.004), u"0"_s);
    EXPECT_TRUE(sameRate(18, 18.004));
    EXPECT_FALSE(sameRate(18, 18.01));
}

struct PreviewCase {
    const char *name;
    bool includes;
    double rate;
    std::int64_t subtotal, tax, total;
};
class TaxPreview : public ::testing::TestWithParam<PreviewCase> {};
TEST_P(TaxPreview, PricesTheSampleTicket) {
    const auto &c = GetParam();
    const PosTotals totals = taxPreviewTotals(c.includes, c.rate);
    EXPECT_EQ(totals.subtotalMinor, c.subtotal);
    EXPECT_EQ(totals.taxMinor, c.tax);
    EXPECT_EQ(totals.totalMinor, c.total);
}
INSTANTIATE_TEST_SUITE_P(Rates, TaxPreview,
                         ::testing::Values(PreviewCase{"included_18", true, 18, 21186, 3814, 25000},
                                           PreviewCase{"added_18", false, 18, 25000, 4500, 29500},
                                           PreviewCase{"included_16", true, 16, 21552, 3448, 25000},
                                           PreviewCase{"added_16", false, 16, 25000, 4000, 29000},
                                           PreviewCase{"off", true, 0, 25000, 0, 25000}),
                         [](const auto &info) { return std::string(info.param.name); });

PosSettingsSnapshot snapshotAt(double rate, bool includes = true) {
    PosSettingsSnapshot s;
    s.itbisRate = rate;
    s.settings.pricesIncludeTax = includes;
    return s;
}

TEST(TaxForm, OpensOnTheSavedRateOrTheDevicesLastOne) {
    const TaxFormState off = openTaxForm(snapshotAt(0), 16);
    EXPECT_FALSE(off.enabled);
    EXPECT_FALSE(off.useOther);
    EXPECT_DOUBLE_EQ(off.rate, 16);
    EXPECT_FALSE(off.dirty());
    TaxFormState on = off;
    on.enabled = true;  // switching the tax on alone sends the remembered rate
    EXPECT_TRUE(on.dirty());
    EXPECT_EQ(on.changes().toJson(), Json::parse(R"({"itbis_rate":16.0})"));

    const TaxFormState odd = openTaxForm(snapshotAt(18.5), 18);
    EXPECT_TRUE(odd.useOther);
    EXPECT_EQ(odd.otherText, u"18.5"_s);
}

TEST(TaxForm, SaysWhatChangedAndWhatCannotBeSent) {
    TaxFormState s = openTaxForm(snapshotAt(18), 18);
    s.useOther = true;  // "Other" chosen, nothing typed: changed, no message, nothing to send
    EXPECT_TRUE(s.dirty());
    EXPECT_FALSE(s.otherRateInvalid());
    EXPECT_FALSE(s.canSave());
    s.otherText = u"18,00"_s;  // the same rate typed: nothing changed
    EXPECT_FALSE(s.dirty());
    s.otherText = u"abc"_s;
    EXPECT_TRUE(s.otherRateInvalid());
    EXPECT_FALSE(s.canSave());
    s.otherText = u"0"_s;  // a valid rate of 0 with the switch on
    EXPECT_EQ(s.changes().toJson(), Json::parse(R"({"itbis_rate":0.0})"));
    s = openTaxForm(snapshotAt(18), 18);
    s.enabled = false;
    s.includes = false;  // how it is worked out can change with the tax off
    EXPECT_EQ(s.changes().toJson(), Json::parse(R"({"itbis_rate":0.0,"prices_include_tax":false})"));
}

// ---- The taxes page ----

const FakeRequest *lastTo(FakeApi &api, const QString &method, const QString &path) {
    for (auto it = api.requests().rbegin(); it != api.requests().rend(); ++it)
        if (it->method == method && it->path == path) return &*it;
    return nullptr;
}

TaxSettingsForm *openTaxes(ScreenRig &rig) {
    rig.show(makeTaxSettingsPage(rig.context()));
    TaxSettingsForm *form = nullptr;
    rig.waitUntil([&] { return (form = rig.navigator->findChild<TaxSettingsForm *>()) != nullptr; });
    return form;
}

QString badgeOf(ScreenRig &rig) {
    auto *pill = rig.find<StatusPill>(u"settings-status"_s);
    return pill ? pill->shownText() : QString();
}

TEST(TaxPage, ASavedRateReachesTheOpenTicketAfterTheQuestion) {
    BusinessRig s;
    auto &rig = s.rig;
    rig.scope->read(ticketProvider.notifier())->addFree(u"Arroz"_s, 11800, false);
    auto *form = openTaxes(rig);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"VAT 18 %"_s; }));
    EXPECT_EQ(rig.find<AppText>(u"tax-preview-total"_s)->text(), formatMoney(25000, u"DOP"_s));
    EXPECT_EQ(rig.scope->read(ticketTotalsProvider).totals.taxMinor, 1800);  // 118.00 with 18 % inside

    auto *rates = rig.find<PosSegmentedView>(u"tax-rates"_s);
    emit rates->segmentTapped(1);  // 16 %
    ASSERT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"UNSAVED CHANGES"_s; }));
    EXPECT_EQ(rig.find<AppText>(u"tax-preview-tax"_s)->text(), formatMoney(3448, u"DOP"_s));

    // "Keep editing" sends nothing.
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-cancel"_s) != nullptr; }));
    rig.click(u"confirm-sheet-cancel"_s);
    rig.finishAnimations();
    rig.settle();
    EXPECT_EQ(lastTo(rig.api, u"PATCH"_s, u"/pos/settings"_s), nullptr);

    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().contains(u"Taxes saved"_s); }));
    const FakeRequest *patch = lastTo(rig.api, u"PATCH"_s, u"/pos/settings"_s);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->body, Json::parse(R"({"itbis_rate":16.0})"));
    EXPECT_EQ(badgeOf(rig), u"VAT 16 %"_s);
    // The open ticket follows without a restart, and the device remembers the rate.
    EXPECT_TRUE(rig.waitUntil([&] { return rig.scope->read(ticketTotalsProvider).totals.taxMinor == 1628; }));
    EXPECT_DOUBLE_EQ(rig.scope->read(lastItbisRateProvider), 16);
    // The server kept it: the next opening reads it back.
    EXPECT_DOUBLE_EQ(test::waitFor(savePosSettings(*rig.scope, {})).itbisRate, 16);
}

TEST(TaxPage, ARefusedSaveNeverSaysSavedAndKeepsTheEdits) {
    BusinessRig s({.language = u"es"_s});
    auto &rig = s.rig;
    auto *form = openTaxes(rig);
    ASSERT_NE(form, nullptr);
    emit rig.find<PosSegmentedView>(u"tax-rates"_s)->segmentTapped(2);  // Other
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find<AmountPadField>(u"tax-other"_s) != nullptr; }));
    EXPECT_FALSE(form->button()->isEnabled());
    form->otherField()->applySheetResult(u"1000"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"tax-other-error"_s) != nullptr; }));
    EXPECT_EQ(rig.find<AppText>(u"tax-other-error"_s)->text(), u"Escribe una tasa entre 0 y 100."_s);
    EXPECT_FALSE(form->button()->isEnabled());
    form->otherField()->applySheetResult(u"18,5"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return form->button()->isEnabled(); }));

    rig.api.failNext(FakeFault::error(u"VALIDATION"_s, 422).on(u"PATCH"_s, u"/pos/settings"_s));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    EXPECT_FALSE(rig.toasts().contains(u"Impuestos guardados"_s));
    EXPECT_EQ(badgeOf(rig), u"CAMBIOS SIN GUARDAR"_s);
    EXPECT_EQ(form->flow()->state().otherText, u"18,5"_s);
    EXPECT_DOUBLE_EQ(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.business.itbisRate, 18);

    // A save lost on the way says so too, and the edits stay to send again.
    rig.api.failNext(FakeFault::dropBeforeAnswer().on(u"PATCH"_s, u"/pos/settings"_s));
    const int toastsBefore = rig.toasts().size();
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return !form->button()->isBusy() && rig.toasts().size() >= toastsBefore; }));
    EXPECT_TRUE(form->flow()->state().dirty());
}

TEST(TaxPage, WithoutThePermissionEverythingIsReadOnly) {
    BusinessRig s({.employee = u"emp_cashier"_s, .pin = u"4826"_s});
    auto &rig = s.rig;
    auto *form = openTaxes(rig);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return form->notice()->isVisible(); }));
    EXPECT_FALSE(form->button()->isEnabled());
    EXPECT_FALSE(rig.find<SettingsSwitchRow>(u"tax-enabled"_s)->switchButton()->isEnabled());
    EXPECT_EQ(badgeOf(rig), u"VAT 18 %"_s);
}

// ---- Counting what the user sees ----

struct GraphemeCase {
    const char *name;
    QString text;
    int count;
};
class Graphemes : public ::testing::TestWithParam<GraphemeCase> {};
TEST_P(Graphemes, CountsWhatTheUserSees) {
    const auto &c = GetParam();
    EXPECT_EQ(graphemeCount(c.text), c.count);
    EXPECT_EQ(graphemePrefix(c.text, c.count), c.text);
}
INSTANTIATE_TEST_SUITE_P(Text, Graphemes,
                         ::testing::Values(GraphemeCase{"empty", QString(), 0}, GraphemeCase{"plain", u"Gracias"_s, 7},
                                           GraphemeCase{"accent_combining", u"Me\u0301xico"_s, 6},
                                           GraphemeCase{"emoji_outside_bmp", u"\U0001F600\U0001F600"_s, 2},
                                           GraphemeCase{"skin_tone", u"\U0001F44D\U0001F3FD!"_s, 2},
                                           GraphemeCase{"family_zwj", u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s,
                                                        1},
                                           GraphemeCase{"flag", u"\U0001F1E9\U0001F1F4"_s, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Graphemes, APrefixNeverCutsACluster) {
    const QString text = u"ab\U0001F44D\U0001F3FDe\u0301"_s;
    EXPECT_EQ(graphemePrefix(text, 3), u"ab\U0001F44D\U0001F3FD"_s);
    EXPECT_EQ(graphemePrefix(text, 10), text);
}

}  // namespace
}  // namespace ovra::test
