// The business settings pages: the rules each form decides without drawing (tables), then each page on the
// screen rig against the fake API: a save, a refused save, and what a saved change does elsewhere.

#include "business_rig.h"

#include "core/api/api_error.h"
#include "core/money/money.h"
#include "core/state/settings/pos_settings.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "core/ui_rules/tax_logic.h"
#include "core/hardware/printer/printer_config.h"
#include "core/hardware/printer/printer_service.h"
#include "core/hardware/printer/receipt_logo.h"
#include "core/state/settings/business_setup.h"
#include "core/state/shift_controller.h"
#include "features/settings_business/business_flow.h"
#include "features/settings_business/cash_flow.h"
#include "features/settings_business/cash_settings_page.h"
#include "features/settings_business/ncf_flow.h"
#include "features/settings_business/ncf_settings_page.h"
#include "features/settings_business/register_flow.h"
#include "features/settings_business/register_settings_page.h"
#include "features/settings_business/business_form_kit.h"
#include "features/settings_business/business_settings_page.h"
#include "features/settings_business/logo_picker.h"
#include "features/settings_business/receipt_flow.h"
#include "features/settings_business/receipt_items_view.h"
#include "features/settings_business/receipt_settings_page.h"
#include "features/settings_business/tax_flow.h"
#include "features/settings_business/tax_settings_page.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/selection_controls.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <QScrollArea>

#include <cmath>

namespace ovra::test {
namespace {
using namespace Qt::StringLiterals;

// ---- Rates ----

struct RateCase {
    // The name becomes the last part of the test's name through the generator at the end of the
    // table. GoogleTest needs it to be unique within the suite and made of letters, digits and
    // underscores only.
    const char *name;
    const char16_t *text;
    // Empty means the text must be refused. That is not the same as 0.0, which is a rate a person
    // may type.
    std::optional<double> expected;
};
class ParseTaxRate : public ::testing::TestWithParam<RateCase> {};
TEST_P(ParseTaxRate, ReadsWhatIsTyped) {
    const auto &c = GetParam();
    const std::optional<double> got = parseTaxRate(QString::fromUtf16(c.text));
    // Both sides must agree on whether there is a rate before either is dereferenced. The assert
    // leaves the test here on a mismatch, so the comparison below never reads an empty optional.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) EXPECT_DOUBLE_EQ(*got, *c.expected);
}
// A comma is a decimal point, so "12,345" reads as 12.345 and rounds to 12.35. The upper limit
// applies to what was typed and not to the rounded rate: "100.001" would round to 100 and is still
// refused. "1e1" and "inf" are in the table because general number parsers such as Qt's accept
// them.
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

// Rates count to two decimals, both in print and in comparison. 0.004 therefore prints as "0", and
// 18.004 is the same rate as 18, while 18.01 is another one. The forms rely on this to tell an
// edit from the same rate written differently.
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
    // Amounts are in minor units, so 25000 is 250.00. In each row the subtotal and the tax add up
    // to the total exactly, which is what a rounding change in the preview would break first.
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
// With the tax included the total stays at 25000 and the tax is taken out of it: 25000 / 1.18 =
// 21186.44, so the subtotal is 21186 and the tax the remaining 3814. With the tax added the
// subtotal stays at 25000 and 18 % of it, 4500, goes on top. At 16 % included, 25000 / 1.16 =
// 21551.72 rounds up to 21552, leaving 3448.
INSTANTIATE_TEST_SUITE_P(Rates, TaxPreview,
                         ::testing::Values(PreviewCase{"included_18", true, 18, 21186, 3814, 25000},
                                           PreviewCase{"added_18", false, 18, 25000, 4500, 29500},
                                           PreviewCase{"included_16", true, 16, 21552, 3448, 25000},
                                           PreviewCase{"added_16", false, 16, 25000, 4000, 29000},
                                           PreviewCase{"off", true, 0, 25000, 0, 25000}),
                         [](const auto &info) { return std::string(info.param.name); });

// Only the two tax fields are set. The rest keeps the snapshot's defaults, so a test that compares
// a whole request body sees nothing but tax changes.
PosSettingsSnapshot snapshotAt(double rate, bool includes = true) {
    PosSettingsSnapshot s;
    s.itbisRate = rate;
    s.settings.pricesIncludeTax = includes;
    return s;
}

// A saved rate of 0 means the tax is off, and then the rate shown comes from the second argument,
// the device's last one. It has to be there already, because switching on without choosing a rate
// sends it: here 0 is saved, 16 is remembered, and the body carries 16.0.
TEST(TaxForm, OpensOnTheSavedRateOrTheDevicesLastOne) {
    const TaxForm off = openTaxForm(snapshotAt(0), 16);
    EXPECT_FALSE(off.enabled);
    EXPECT_FALSE(off.useOther);
    EXPECT_DOUBLE_EQ(off.rate, 16);
    EXPECT_FALSE(off.differs());
    TaxForm on = off;
    on.enabled = true;  // switching the tax on alone sends the remembered rate
    EXPECT_TRUE(on.differs());
    EXPECT_EQ(on.changes().toJson(), Json::parse(R"({"itbis_rate":16.0})"));

    // A saved rate wins over the device's last one. 18.5 has no choice of its own, so the form
    // opens under "Other" with the text filled in, ready to edit.
    const TaxForm odd = openTaxForm(snapshotAt(18.5), 18);
    EXPECT_TRUE(odd.useOther);
    EXPECT_EQ(odd.otherText, u"18.5"_s);
}

// Four answers are checked apart from each other: whether the form differs from what is saved,
// whether the typed rate deserves an error, whether it can be sent, and what the body would hold.
// An empty "Other" shows why they are separate: it differs and cannot be sent, yet it is no error
// while the person has still to type.
TEST(TaxForm, SaysWhatChangedAndWhatCannotBeSent) {
    TaxForm s = openTaxForm(snapshotAt(18), 18);
    s.useOther = true;  // "Other" chosen, nothing typed: changed, no message, nothing to send
    EXPECT_TRUE(s.differs());
    EXPECT_FALSE(s.otherRateInvalid());
    EXPECT_FALSE(s.canSend());
    s.otherText = u"18,00"_s;  // the same rate typed: nothing changed
    // "18,00" reads as 18, the saved rate. Choosing "Other" is then no change by itself, because
    // the comparison is on the rate and not on how it was entered.
    EXPECT_FALSE(s.differs());
    s.otherText = u"abc"_s;
    EXPECT_TRUE(s.otherRateInvalid());
    EXPECT_FALSE(s.canSend());
    s.otherText = u"0"_s;  // a valid rate of 0 with the switch on
    EXPECT_EQ(s.changes().toJson(), Json::parse(R"({"itbis_rate":0.0})"));
    // The form is opened afresh so that the "Other" text from the steps above has no part in the
    // last body.
    s = openTaxForm(snapshotAt(18), 18);
    s.enabled = false;
    s.includes = false;  // how it is worked out can change with the tax off
    // Switching off is sent as a rate of 0, since the body has no field for the switch. The way
    // prices are worked out travels beside it only because it changed too.
    EXPECT_EQ(s.changes().toJson(), Json::parse(R"({"itbis_rate":0.0,"prices_include_tax":false})"));
}

// ---- The taxes page ----

const FakeRequest *lastTo(FakeApi &api, const QString &method, const QString &path) {
    // The search runs from the newest request back, so after several saves the last one is found.
    // The result points into the fake API's own list: read it before clearing the requests or
    // sending more.
    for (auto it = api.requests().rbegin(); it != api.requests().rend(); ++it)
        if (it->method == method && it->path == path) return &*it;
    // Null means no such request was made. Tests use it to prove that a cancelled or refused step
    // sent nothing.
    return nullptr;
}

// The form is not there as soon as the page is shown, so the helper waits for it to appear among
// the navigator's children. It returns null if the wait ends without one, which is why callers
// assert on the result before using it.
TaxSettingsForm *openTaxes(ScreenRig &rig) {
    rig.show(makeTaxSettingsPage(rig.context()));
    TaxSettingsForm *form = nullptr;
    rig.waitUntil([&] { return (form = rig.navigator->findChild<TaxSettingsForm *>()) != nullptr; });
    return form;
}

// The toasts leave (they lie over the bottom button while they are up).
void dismissToasts(ScreenRig &rig) {
    // The rig's own clock is moved on, so the toasts' time passes without a real wait. Leaving is
    // animated, so the animations are finished before the list is checked. Call this between two
    // saves as well: an old toast would satisfy a wait for the next one.
    rig.clock.advance(std::chrono::seconds(30));
    rig.finishAnimations();
    rig.waitUntil([&] { return rig.toasts().isEmpty(); });
}

// An empty string stands for a badge that is not on screen yet. A wait can then compare texts from
// the start, and simply goes on until the badge appears with the right one.
QString badgeOf(ScreenRig &rig) {
    auto *pill = rig.find<StatusPill>(u"settings-status"_s);
    return pill ? pill->shownText() : QString();
}

TEST(TaxPage, ASavedRateReachesTheOpenTicketAfterTheQuestion) {
    BusinessRig s;
    auto &rig = s.rig;
    // At 118.00 with the tax inside, the ticket shows clearly which rate it uses: 11800 - 11800 /
    // 1.18 = 1800 at 18 %, and 11800 - 11800 / 1.16 = 1627.59, so 1628, at 16 %. The line is added
    // before the page opens, so the test covers a ticket that was already open when the rate
    // changed.
    rig.scope->read(ticketProvider.notifier())->addFree(u"Arroz"_s, 11800, false);
    auto *form = openTaxes(rig);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"VAT 18 %"_s; }));
    EXPECT_EQ(rig.find<AppText>(u"tax-preview-total"_s)->text(), formatMoney(25000, u"DOP"_s));
    EXPECT_EQ(rig.scope->read(ticketTotalsProvider).totals.taxMinor, 1800);  // 118.00 with 18 % inside

    auto *rates = rig.find<PosSegmentedView>(u"tax-rates"_s);
    // The signal is emitted directly, without a click on the segment. The number is the segment's
    // position: 1 is 16 % and 2 is "Other".
    emit rates->segmentTapped(1);  // 16 %
    ASSERT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"UNSAVED CHANGES"_s; }));
    // The preview follows the draft, before anything is saved. The open ticket still has its old
    // tax until the server has answered.
    EXPECT_EQ(rig.find<AppText>(u"tax-preview-tax"_s)->text(), formatMoney(3448, u"DOP"_s));

    // "Keep editing" sends nothing.
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-cancel"_s) != nullptr; }));
    rig.click(u"confirm-sheet-cancel"_s);
    rig.finishAnimations();
    // Settling first gives a request sent by mistake the time to reach the fake API. Without it
    // the check below could pass merely because it ran too early.
    rig.settle();
    EXPECT_EQ(lastTo(rig.api, u"PATCH"_s, u"/pos/settings"_s), nullptr);

    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().contains(u"Taxes saved"_s); }));
    const FakeRequest *patch = lastTo(rig.api, u"PATCH"_s, u"/pos/settings"_s);
    ASSERT_NE(patch, nullptr);
    // The whole body is compared, so the test also fails if the untouched price setting is sent
    // along with the rate.
    EXPECT_EQ(patch->body, Json::parse(R"({"itbis_rate":16.0})"));
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"VAT 16 %"_s; }));
    // The open ticket follows without a restart, and the device remembers the rate.
    EXPECT_TRUE(rig.waitUntil([&] { return rig.scope->read(ticketTotalsProvider).totals.taxMinor == 1628; }));
    EXPECT_DOUBLE_EQ(rig.scope->read(lastItbisRateProvider), 16);
    // The server kept it: the next opening reads it back.
    EXPECT_DOUBLE_EQ(test::waitFor(savePosSettings(*rig.scope, {})).itbisRate, 16);
}

// Two kinds of failure are tried one after the other on the same form: the server answers no, and
// the answer never arrives. After each, the badge or the flow must still report a change, and the
// toast must not be the one for success.
TEST(TaxPage, ARefusedSaveNeverSaysSavedAndKeepsTheEdits) {
    BusinessRig s({.language = u"es"_s});
    auto &rig = s.rig;
    auto *form = openTaxes(rig);
    ASSERT_NE(form, nullptr);
    emit rig.find<PosSegmentedView>(u"tax-rates"_s)->segmentTapped(2);  // Other
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find<AmountPadField>(u"tax-other"_s) != nullptr; }));
    // "Other" has been chosen but nothing typed, so there is no rate to send, and no error is
    // shown yet.
    EXPECT_FALSE(form->button()->isEnabled());
    form->otherField()->applySheetResult(u"1000"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"tax-other-error"_s) != nullptr; }));
    EXPECT_EQ(rig.find<AppText>(u"tax-other-error"_s)->text(), u"Escribe una tasa entre 0 y 100."_s);
    EXPECT_FALSE(form->button()->isEnabled());
    form->otherField()->applySheetResult(u"18,5"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return form->button()->isEnabled(); }));

    // The fault is tied to one method and path, so other requests go through as usual. It has to
    // be queued before the click that it should hit.
    rig.api.failNext(FakeFault::error(u"VALIDATION"_s, 422).on(u"PATCH"_s, u"/pos/settings"_s));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    EXPECT_FALSE(rig.toasts().contains(u"Impuestos guardados"_s));
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"CAMBIOS SIN GUARDAR"_s; }));
    // The draft keeps the text exactly as typed, comma included. It is not rewritten as "18.5", so
    // the person finds their own entry again after the failure.
    EXPECT_EQ(form->flow()->draft().otherText, u"18,5"_s);
    // The session context changes only with a save the server accepted, so the ticket goes on at
    // 18 %.
    EXPECT_DOUBLE_EQ(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.business.itbisRate, 18);

    // A save lost on the way says so too, and the edits stay to send again.
    rig.api.failNext(FakeFault::dropBeforeAnswer().on(u"PATCH"_s, u"/pos/settings"_s));
    dismissToasts(rig);
    // The first attempt already left a PATCH in the list. Clearing it makes the later search prove
    // that the second attempt really went out.
    rig.api.clearRequests();
    rig.click(form->button());
    // The toast alone is not enough to wait for: the button must also have stopped being busy, so
    // that the save is over before the state is looked at.
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && !form->button()->isBusy(); }));
    EXPECT_NE(lastTo(rig.api, u"PATCH"_s, u"/pos/settings"_s), nullptr);
    EXPECT_FALSE(rig.toasts().contains(u"Impuestos guardados"_s));
    EXPECT_TRUE(form->flow()->dirty());
}

TEST(TaxPage, WithoutThePermissionEverythingIsReadOnly) {
    // The options sign in another employee than the default one. The page still opens and shows
    // the rate in force, but the notice is up and the switch and the save button are disabled.
    BusinessRig s({.employee = u"emp_cashier"_s, .pin = u"4826"_s});
    auto &rig = s.rig;
    auto *form = openTaxes(rig);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return form->notice()->isVisible(); }));
    EXPECT_FALSE(form->button()->isEnabled());
    EXPECT_FALSE(rig.find<SettingsSwitchRow>(u"tax-enabled"_s)->switchButton()->isEnabled());
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"VAT 18 %"_s; }));
}

// ---- Counting what the user sees ----

struct GraphemeCase {
    const char *name;
    QString text;
    // The number of characters a person sees, not of UTF-16 units, which is what QString::size()
    // gives. The family emoji is eight units (three pairs and two joiners) and counts as 1.
    int count;
};
class Graphemes : public ::testing::TestWithParam<GraphemeCase> {};
TEST_P(Graphemes, CountsWhatTheUserSees) {
    const auto &c = GetParam();
    EXPECT_EQ(graphemeCount(c.text), c.count);
    // Cutting a text at its own count must give it back whole. This ties the two functions
    // together: if they disagreed on where a character ends, a field at its limit would lose part
    // of its last one.
    EXPECT_EQ(graphemePrefix(c.text, c.count), c.text);
}
// "México" with a separate accent has seven units and counts 6. The thumb with its skin tone and
// "!" has five units and counts 2. The flag is two code points, four units, and counts 1.
INSTANTIATE_TEST_SUITE_P(Text, Graphemes,
                         ::testing::Values(GraphemeCase{"empty", QString(), 0}, GraphemeCase{"plain", u"Gracias"_s, 7},
                                           GraphemeCase{"accent_combining", u"Me\u0301xico"_s, 6},
                                           GraphemeCase{"emoji_outside_bmp", u"\U0001F600\U0001F600"_s, 2},
                                           GraphemeCase{"skin_tone", u"\U0001F44D\U0001F3FD!"_s, 2},
                                           GraphemeCase{"family_zwj", u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s,
                                                        1},
                                           GraphemeCase{"flag", u"\U0001F1E9\U0001F1F4"_s, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// The text holds four characters: a, b, the toned thumb, and e with its accent. Asking for 3 keeps
// the skin tone with its thumb and drops the e together with its accent. Asking for more than
// there are gives the whole text.
TEST(Graphemes, APrefixNeverCutsACluster) {
    const QString text = u"ab\U0001F44D\U0001F3FDe\u0301"_s;
    EXPECT_EQ(graphemePrefix(text, 3), u"ab\U0001F44D\U0001F3FD"_s);
    EXPECT_EQ(graphemePrefix(text, 10), text);
}

// ---- Receipt ----

PosSettingsSnapshot receiptSnapshot(std::optional<QString> header, std::optional<QString> footer = std::nullopt) {
    // No value means that nothing is saved, which the form must tell apart from a saved text: only
    // a saved text can be cleared with a null.
    PosSettingsSnapshot s;
    s.settings.receiptHeader = std::move(header);
    s.settings.receiptFooter = std::move(footer);
    return s;
}

struct ReceiptBodyCase {
    const char *name;
    std::optional<QString> savedHeader;
    QString typedHeader;
    bool showLogo;
    // The expected request body as JSON. "{}" means that no field would be sent.
    const char *body;
};
class ReceiptBody : public ::testing::TestWithParam<ReceiptBodyCase> {};
TEST_P(ReceiptBody, SendsOnlyWhatChanged) {
    const auto &c = GetParam();
    // The form remembers what it was opened with, and changes() compares the edited fields with
    // that. The rows count on the default snapshot having the logo on, which is why showLogo =
    // true adds nothing to a body.
    ReceiptForm s = openReceiptForm(receiptSnapshot(c.savedHeader));
    s.header = c.typedHeader;
    s.showLogo = c.showLogo;
    EXPECT_EQ(s.changes().toJson(), Json::parse(c.body));
}
// A field left out of the body and a field sent as null are different requests: the first leaves
// the header alone, the second clears it. Typed text is trimmed before it is compared, so "  Hola
// " equals the saved "Hola", and blanks alone count as no header.
INSTANTIATE_TEST_SUITE_P(
    Receipt, ReceiptBody,
    ::testing::Values(
        ReceiptBodyCase{"spaces_clear_a_saved_header", u"Hola"_s, u"   "_s, true, R"({"receipt_header":null})"},
        ReceiptBodyCase{"spaces_around_are_no_change", u"Hola"_s, u"  Hola "_s, true, "{}"},
        ReceiptBodyCase{"nothing_saved_nothing_typed", std::nullopt, QString(), true, "{}"},
        ReceiptBodyCase{"trimmed_text", std::nullopt, u" Bienvenidos "_s, true, R"({"receipt_header":"Bienvenidos"})"},
        ReceiptBodyCase{"logo_off", u"Hola"_s, u"Hola"_s, false, R"({"show_logo_on_receipt":false})"}),
    [](const auto &info) { return std::string(info.param.name); });

// As with the taxes page, the result is null when the form does not appear in time, and each
// caller has to check it.
ReceiptSettingsForm *openReceipt(ScreenRig &rig) {
    rig.show(makeReceiptSettingsPage(rig.context()));
    ReceiptSettingsForm *form = nullptr;
    rig.waitUntil([&] { return (form = rig.navigator->findChild<ReceiptSettingsForm *>()) != nullptr; });
    return form;
}

TEST(ReceiptPage, AHeaderAtTheLimitIsCountedAsSeenPreviewedSavedAndPrinted) {
    BusinessRig s;
    auto &rig = s.rig;
    auto *form = openReceipt(rig);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"SAVED"_s; }));
    // The saved header is on the preview, drawn by the receipt layout.
    EXPECT_TRUE(form->preview()->lines().contains(u"Gracias por preferirnos"_s));

    // 199 letters, then an emoji with its skin tone and a letter with a combining accent: the accent is cut.
    const QString header = QString(199, u'a') + u"\U0001F44D\U0001F3FD"_s + u"e\u0301"_s;
    // The text has 201 visible characters in 205 UTF-16 units. The field keeps 200 of them, which
    // is 203 units, so a limit counted in units would cut a good letter or split the emoji.
    form->headerField()->setText(header);
    rig.settle();
    EXPECT_EQ(form->headerField()->text(), QString(199, u'a') + u"\U0001F44D\U0001F3FD"_s);
    EXPECT_EQ(rig.find<AppText>(u"receipt-header-count"_s)->text(), u"200/200"_s);
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"UNSAVED CHANGES"_s; }));

    // A short plain header replaces the long one for the rest of the test. Being ASCII, it can be
    // looked for as it stands among the bytes sent to the printer.
    form->headerField()->setText(u"Bienvenidos a La Esquina"_s);
    rig.settle();
    EXPECT_TRUE(form->preview()->lines().contains(u"Bienvenidos a La Esquina"_s));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().contains(u"Changes saved"_s); }));
    EXPECT_EQ(lastTo(rig.api, u"PATCH"_s, u"/pos/settings"_s)->body,
              Json::parse(R"({"receipt_header":"Bienvenidos a La Esquina"})"));
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"SAVED"_s; }));

    // The next receipt printed carries the new header, without a restart.
    s.bluetooth->reachable.insert(u"AA:BB:CC"_s);
    // The printer is set up after the header was saved, and its address must already be in the
    // reachable set above for the in-memory link to take the job.
    test::waitFor(rig.scope->read(printerConfigProvider.notifier())
                      ->set(PrinterConfig{.kind = PrinterKind::bluetooth, .address = u"AA:BB:CC"_s, .paperMm = 80}));
    Sale sale;
    sale.code = u"0042"_s;
    sale.totalMinor = 100;
    EXPECT_EQ(test::waitFor(rig.scope->read(printerServiceProvider)->printSale(sale)), PrintOutcome::ok);
    // An empty list of writes must stop the test here, since back() on an empty container is
    // undefined.
    ASSERT_FALSE(s.bluetooth->writes.empty());
    EXPECT_TRUE(s.bluetooth->writes.back().second.contains("Bienvenidos a La Esquina"));
}

TEST(ReceiptPage, ARefusedSaveKeepsTheChangesAndTheLinkOpensTheBusiness) {
    BusinessRig s({.language = u"es"_s});
    auto &rig = s.rig;
    auto *form = openReceipt(rig);
    ASSERT_NE(form, nullptr);
    // The click goes to the switch inside the row, as a person would tap it. One changed switch is
    // enough to enable the save.
    rig.click(rig.find<SettingsSwitchRow>(u"receipt-auto-print"_s)->switchButton());
    ASSERT_TRUE(rig.waitUntil([&] { return form->button()->isEnabled(); }));
    rig.api.failNext(FakeFault::error(u"VALIDATION"_s, 422).on(u"PATCH"_s, u"/pos/settings"_s));
    rig.click(form->button());
    // Waiting for both the toast and the idle button makes sure the refusal has been handled in
    // full before the draft is checked.
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && !form->button()->isBusy(); }));
    EXPECT_FALSE(rig.toasts().contains(u"Cambios guardados"_s));
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"CAMBIOS SIN GUARDAR"_s; }));
    EXPECT_TRUE(form->flow()->dirty());

    // The demo business has no logo: the link to upload one goes to the business page.
    rig.click(u"receipt-upload-logo"_s);
    // The rig records navigation steps and the test reads them as text. The log holds just this
    // push, which also shows that the refused save did not leave the page.
    EXPECT_EQ(rig.nav.log(), QStringList{u"push /settings/business"_s});
}

// Escape is pressed twice because the question has two answers. Cancelling must leave both the
// page and the typed footer as they were, and must not stop the next Escape from asking again.
// Confirming leaves with a single pop.
TEST(ReceiptPage, LeavingWithUnsavedChangesAsksFirst) {
    BusinessRig s;
    auto &rig = s.rig;
    auto *form = openReceipt(rig);
    ASSERT_NE(form, nullptr);
    form->footerField()->setText(u"Vuelva pronto"_s);
    rig.settle();
    rig.press(form, Qt::Key_Escape);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-cancel"_s) != nullptr; }));
    rig.click(u"confirm-sheet-cancel"_s);
    rig.finishAnimations();
    rig.settle();
    // No step may be recorded yet: the page has to hold the navigation back until the question is
    // answered, not leave and come back.
    EXPECT_TRUE(rig.nav.steps.empty());
    EXPECT_EQ(form->flow()->draft().footer, u"Vuelva pronto"_s);
    rig.press(form, Qt::Key_Escape);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
    EXPECT_EQ(rig.nav.log(), QStringList{u"pop"_s});
}

// ---- My business ----

BusinessInfo savedBusiness() {
    // Each optional field has a value, so a test can clear any of them and see a null in the body.
    // The phone is already grouped as 3-3-4, which keeps formatting from looking like a change.
    return BusinessInfo{.id = u"biz"_s,
                        .name = u"Colmado"_s,
                        .logoUrl = u"https://files.invalid/logo.jpg"_s,
                        .rnc = u"131000001"_s,
                        .address = u"Calle 1"_s,
                        .phone = u"809-555-0123"_s};
}

struct BusinessBodyCase {
    const char *name;
    // The edit is applied to a copy of the saved form, so whatever it does not touch is equal on
    // both sides and must stay out of the body.
    std::function<void(BusinessForm &)> edit;
    const char *body;
};
class BusinessBody : public ::testing::TestWithParam<BusinessBodyCase> {};
TEST_P(BusinessBody, SendsOnlyWhatChanged) {
    const BusinessForm saved = businessFormOf(savedBusiness());
    BusinessForm draft = saved;
    GetParam().edit(draft);
    EXPECT_EQ(businessChanges(draft, saved).toJson(), Json::parse(GetParam().body));
}
// A blank name is left out of the body, while a blank phone, RNC or address is sent as null to
// clear it. Ten digits are grouped on the way out: 8295550000 becomes 829-555-0000.
INSTANTIATE_TEST_SUITE_P(
    Business, BusinessBody,
    ::testing::Values(BusinessBodyCase{"nothing", [](BusinessForm &) {}, "{}"},
                      BusinessBodyCase{"blank_name_never_sent", [](BusinessForm &s) { s.name = u"  "_s; }, "{}"},
                      BusinessBodyCase{"cleared_phone_rnc_address",
                                       [](BusinessForm &s) {
                                           // Two fields are emptied and the third holds only a
                                           // space. All three must end as null, so blanks count as
                                           // empty here.
                                           s.phone.clear();
                                           s.rnc.clear();
                                           s.address = u" "_s;
                                       },
                                       R"({"address":null,"phone":null,"rnc":null})"},
                      BusinessBodyCase{"ten_digits_grouped", [](BusinessForm &s) { s.phone = u"8295550000"_s; },
                                       R"({"phone":"829-555-0000"})"},
                      BusinessBodyCase{"removed_logo", [](BusinessForm &s) { s.logoUrl.reset(); },
                                       R"({"logo_url":null})"},
                      BusinessBodyCase{"picked_after_removing_sends_no_null",
                                       [](BusinessForm &s) {
                                           s.logoUrl.reset();
                                           // Removing the logo and then picking another must not
                                           // send a null for the old one. The new address comes
                                           // from the upload, which save() does before its PATCH,
                                           // so there is nothing to send for the logo at this
                                           // point.
                                           s.pickedLogo = QByteArray("jpeg");
                                       },
                                       "{}"}),
    [](const auto &info) { return std::string(info.param.name); });

QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled. Transparent ones make the logo code
    // deal with an alpha channel, which JPEG cannot store.
    image.fill(Qt::transparent);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into the byte array above it and must be open before the image is saved to
    // it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The longer side decides the scale: 3000 x 1200 becomes 512 x 204.8, and the height may be off by
// one for rounding. A 40 x 30 picture keeps its size.
TEST(BusinessLogo, IsShrunkToAJpegOfAtMost512AndAnythingElseIsRefused) {
    const QByteArray jpeg = test::waitFor(resizeLogoOffThread(pngOf(3000, 1200)));
    const QImage shrunk = QImage::fromData(jpeg, "JPEG");
    EXPECT_EQ(shrunk.width(), 512);
    EXPECT_NEAR(shrunk.height(), 205, 1);
    EXPECT_EQ(QImage::fromData(test::waitFor(resizeLogoOffThread(pngOf(40, 30)))).size(), QSize(40, 30));  // never up
    try {
        test::waitFor(resizeLogoOffThread(QByteArray("%PDF-1.4 not a picture")));
        // This line is reached only if no exception was thrown. Without it the test would pass
        // when the bytes were accepted.
        ADD_FAILURE() << "a PDF was taken as a logo";
    } catch (const LogoImageError &e) {
        EXPECT_EQ(e.kind(), LogoImageError::Kind::notAnImage);
    }
}

// A save takes time, and the person can go on editing meanwhile. When it ends, it may clear only
// what it sent: the first logo is uploaded, the second, picked in between, must still be in the
// draft and still count as a change.
TEST(BusinessFlowSave, ALogoPickedWhileASaveRunsStaysPending) {
    BusinessRig s;
    auto &rig = s.rig;
    // The subscription is held until the end of the test, so the flow has a listener all the while
    // its notifier is used. The number is the key of this flow alone, and other tests here use
    // other numbers.
    auto keep = rig.scope->listen(businessFlowProvider(9001), [](const auto &, const auto &) {});
    auto flow = rig.scope->read(businessFlowProvider(9001).notifier());
    flow->open(*rig.scope, test::waitFor(rig.scope->future(businessInfoProvider)).value, false);
    const QByteArray first = test::waitFor(resizeLogoOffThread(pngOf(64, 64)));
    // The two pictures differ in size so that their bytes differ. With equal bytes the check on
    // the draft could not tell which logo was kept.
    const QByteArray second = test::waitFor(resizeLogoOffThread(pngOf(32, 32)));
    flow->pickLogo(first);
    QCoro::Task<> saving = flow->save();  // runs to the upload, then waits for the server
    // A QCoro task starts running when it is called, so the flow is already busy here although
    // nothing has been awaited yet.
    EXPECT_TRUE(flow->busy());
    flow->pickLogo(second);
    test::waitFor(std::move(saving));
    EXPECT_EQ(flow->draft().pickedLogo, std::optional<QByteArray>(second));
    EXPECT_TRUE(flow->dirty());
    const auto *patch = lastTo(rig.api, u"PATCH"_s, u"/pos/business"_s);
    ASSERT_NE(patch, nullptr);
    EXPECT_TRUE(patch->body.contains("logo_url"));
    // The session context has the uploaded logo, and the receipt printer can fetch it from there.
    const std::optional<QString> url =
        rig.scope->read(posContextProvider.notifier())->current()->bootstrap.business.logoUrl;
    // An absent address must end the test before it is dereferenced for the download. The
    // downloaded bytes are then prepared for 80 mm paper, so the uploaded picture is proved usable
    // on a receipt and not just stored.
    ASSERT_TRUE(url.has_value());
    const std::optional<QByteArray> fetched = test::waitFor(fetchLogoBytes(*url));
    ASSERT_TRUE(fetched.has_value());
    EXPECT_TRUE(prepareReceiptLogo(*fetched, 80).has_value());
}

BusinessSettingsForm *openBusiness(ScreenRig &rig) {
    rig.show(makeBusinessSettingsPage(rig.context()));
    BusinessSettingsForm *form = nullptr;
    rig.waitUntil([&] { return (form = rig.navigator->findChild<BusinessSettingsForm *>()) != nullptr; });
    return form;
}

TEST(BusinessPage, APickedLogoUploadsWithTheSaveAndABadImageIsSaidPlainly) {
    // The picker is handed to the rig when it is built, but has to give different results later.
    // Both share this pointer: while it holds nothing the picker fails as for an unreadable image,
    // and once the test puts bytes in it, it returns those.
    std::shared_ptr<std::optional<QByteArray>> next = std::make_shared<std::optional<QByteArray>>();
    BusinessLogoPicker picker = [next](QWidget *, PhotoSource) -> QCoro::Task<std::optional<QByteArray>> {
        // Thrown inside a coroutine, the error reaches the page where it awaits the picker, and
        // not at the call itself.
        if (!*next) throw LogoImageError(LogoImageError::Kind::notAnImage);
        co_return **next;
    };
    // The override goes in with the options, since the page takes its picker from the provider and
    // the rig sets up its scope from them.
    BusinessRig s({.overrides = {overrideWithValue(businessLogoPickerProvider, picker)}});
    auto &rig = s.rig;
    auto *form = openBusiness(rig);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"SAVED"_s; }));

    rig.click(u"business-logo-choose"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    EXPECT_EQ(rig.toasts().front(), u"That image couldn't be read. Try another one."_s);
    // A failed pick must leave the draft alone, so there is nothing to save and nothing to ask
    // about on leaving.
    EXPECT_FALSE(form->flow()->dirty());

    *next = test::waitFor(resizeLogoOffThread(pngOf(64, 64)));
    rig.click(u"business-logo-choose"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"UNSAVED CHANGES"_s; }));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().contains(u"Business saved"_s); }));
    ASSERT_NE(lastTo(rig.api, u"POST"_s, u"/pos/business/logo"_s), nullptr);
    const Json body = lastTo(rig.api, u"PATCH"_s, u"/pos/business"_s)->body;
    // The size check and the key check together say that the address of the logo is the only field
    // sent. The other fields were not edited and must not ride along.
    EXPECT_EQ(body.size(), 1u);
    EXPECT_TRUE(body.contains("logo_url"));
    EXPECT_FALSE(form->flow()->dirty());
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"SAVED"_s; }));
}

TEST(BusinessPage, OutOfReachItShowsTheSessionsCopyReadOnly) {
    BusinessRig s;
    auto &rig = s.rig;
    // The fault is queued for three reads in a row, so that a repeated read does not get through
    // either. It must be in place before the page opens, because opening starts the first read.
    rig.api.failNext(FakeFault::dropBeforeAnswer().on(u"GET"_s, u"/pos/business"_s), 3);
    auto *form = openBusiness(rig);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"business-phone-fact"_s) != nullptr; }));
    // The server gave no answer, so this number can only come from the copy the session context
    // already had. The read-only page shows it as plain text under a name of its own, which the
    // wait above looks for.
    EXPECT_EQ(rig.find<AppText>(u"business-phone-fact"_s)->text(), u"809-555-0101"_s);
    EXPECT_EQ(form->notice()->text()->text(), u"No connection: you can look at the settings, but not change them."_s);
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"SAVED"_s; }));
    EXPECT_FALSE(form->button()->isEnabled());
    EXPECT_FALSE(rig.find<AppButton>(u"business-logo-choose"_s)->isEnabled());
}

TEST(BusinessPage, ABlankNameBlocksTheSaveAndARefusalKeepsTheEdits) {
    BusinessRig s;
    auto &rig = s.rig;
    auto *form = openBusiness(rig);
    ASSERT_NE(form, nullptr);
    // The same field takes both names. First two blanks, which bring up the error and hold the
    // save back, then a good name, which must clear the way again without reopening the page.
    auto *name = rig.find<PosTextField>(u"business-name"_s);
    name->setText(u"  "_s);
    rig.settle();
    EXPECT_NE(rig.find(u"business-name-error"_s), nullptr);
    EXPECT_FALSE(form->button()->isEnabled());
    EXPECT_EQ(badgeOf(rig), u"UNSAVED CHANGES"_s);  // never "Saved" over "Write the business name"
    name->setText(u"Colmado El Sol"_s);
    rig.settle();
    ASSERT_TRUE(form->button()->isEnabled());
    rig.api.failNext(FakeFault::error(u"VALIDATION"_s, 422).on(u"PATCH"_s, u"/pos/business"_s));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && !form->button()->isBusy(); }));
    EXPECT_FALSE(rig.toasts().contains(u"Business saved"_s));
    // The refusal must not put the saved name back into the field: the draft still has the new
    // one, ready for another try.
    EXPECT_EQ(form->flow()->draft().name, u"Colmado El Sol"_s);
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"UNSAVED CHANGES"_s; }));
}

// The state checks the name it sends, whatever its caller: not blank, at most 120 characters, one line.
TEST(BusinessForm, ANameTooLongOrOnTwoLinesIsNotSent) {
    BusinessForm s = businessFormOf(savedBusiness());
    s.name = u"Colmado El Sol"_s;
    EXPECT_TRUE(s.nameOk());
    s.name = QString(kBusinessNameMax, u'a');
    // The limit itself is allowed: a name of exactly kBusinessNameMax characters passes. The
    // refused names below cover a far longer one, the two usual line breaks, the Unicode line
    // separator U+2028, and a tab, which would not show up in a check for "\n" alone.
    EXPECT_TRUE(s.nameOk());
    for (const QString &bad : {QString(300, u'a'), u"Colmado\nEl Sol"_s, u"Colmado\rEl Sol"_s, u"Colmado\u2028El Sol"_s,
                               u"Colmado\tEl Sol"_s}) {
        s.name = bad;
        EXPECT_FALSE(s.nameOk()) << bad.toStdString();
    }
}

// ---- Tax receipts ----

NcfSequence storedSequence(NcfType type, std::int64_t next, std::optional<std::int64_t> max, bool active = true,
                           std::optional<QDate> expires = std::nullopt) {
    // The prefix is the type's own code, as it is when nobody has changed it, so the draft opens
    // with no prefix change. Leaving out max gives a range without an end, and leaving out the
    // date one that does not expire.
    return NcfSequence{
        .type = type, .prefix = ncfCode(type), .next = next, .max = max, .active = active, .expiresOn = expires};
}

struct NcfPillCase {
    const char *name;
    std::int64_t next;
    std::optional<std::int64_t> max;
    bool active;
    // Days from today, not a date, so the table does not age: 0 is today and -1 yesterday. Empty
    // means no expiry at all.
    std::optional<int> expiresInDays;
    // The kind, with a number where the pill shows one: receipts left for low, days left for
    // expiring.
    NcfPill expected;
};
class NcfPills : public ::testing::TestWithParam<NcfPillCase> {};
TEST_P(NcfPills, SayTheRangesState) {
    const auto &c = GetParam();
    const std::optional<QDate> expires =
        c.expiresInDays ? std::optional<QDate>(ncfToday().addDays(*c.expiresInDays)) : std::nullopt;
    NcfOverview overview{.sequences = {storedSequence(NcfType::b02, c.next, c.max, c.active, expires)}};
    // 50 is the count at or under which a range is low. It is passed in here, so the rows hold
    // whatever threshold the page itself uses.
    EXPECT_EQ(ncfPillOf(ncfDraftOf(NcfType::b02, overview), 50), c.expected);
}
using PillKind = NcfPill::Kind;
// Both ends count, so the receipts left are max - next + 1: 51 to 100 leaves 50 and is low, 50 to
// 100 leaves 51 and is in order, 101 to 100 leaves 0 and is used up. The rows also fix the order
// between states: used up comes before off and before expired, a wrong range before off, and off
// before low.
INSTANTIATE_TEST_SUITE_P(
    Ncf, NcfPills,
    ::testing::Values(NcfPillCase{"fifty_left_is_low", 51, 100, true, std::nullopt, {PillKind::low, 50}},
                      NcfPillCase{"fifty_one_left_in_order", 50, 100, true, std::nullopt, {PillKind::inOrder}},
                      NcfPillCase{"used_up", 101, 100, true, std::nullopt, {PillKind::usedUp}},
                      NcfPillCase{"used_up_even_off", 101, 100, false, std::nullopt, {PillKind::usedUp}},
                      NcfPillCase{"off", 1, 100, false, std::nullopt, {PillKind::off}},
                      NcfPillCase{"expires_today", 1, std::nullopt, true, 0, {PillKind::expiring, 0}},
                      NcfPillCase{"expires_in_30", 1, std::nullopt, true, 30, {PillKind::expiring, 30}},
                      NcfPillCase{"in_31_in_order", 1, std::nullopt, true, 31, {PillKind::inOrder}},
                      NcfPillCase{"yesterday_expired", 1, std::nullopt, true, -1, {PillKind::expired}},
                      NcfPillCase{"used_up_outranks_expired", 101, 100, true, -1, {PillKind::usedUp}},
                      NcfPillCase{"fifty_left_off_is_off", 51, 100, false, std::nullopt, {PillKind::off}},
                      NcfPillCase{"to_below_from_is_to_fix", 50, 10, true, std::nullopt, {PillKind::toFix}},
                      NcfPillCase{"to_below_from_off_is_to_fix", 50, 10, false, std::nullopt, {PillKind::toFix}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NcfForm, DraftsPreviewValidateAndSayWhatChanged) {
    NcfOverview overview{.sequences = {storedSequence(NcfType::b02, 1, 1000)}};
    NcfForm s = ncfFormOf(overview);
    // The preview is the prefix followed by the next number filled with zeros to eight digits, so
    // 1 gives B02 and 00000001.
    EXPECT_EQ(s.b02.previewNumber(), std::optional<QString>(u"B0200000001"_s));
    s.b02.next = u"123456789"_s;
    EXPECT_EQ(s.b02.previewNumber(), std::optional<QString>(u"B02123456789"_s));  // a longer number is not cut
    s.b02.next = u"1"_s;
    // The number is back at its stored value, so the type drops out of the list. Changes are found
    // by comparing with what was stored, not by remembering that a field was touched.
    EXPECT_TRUE(s.changedTypes().empty());

    // Nothing stored for B01: switching it on alone changes it, and it is ready to send as it stands.
    EXPECT_EQ(ncfPillOf(s.b01, 50).kind, PillKind::notSetUp);
    s.b01.active = true;
    EXPECT_EQ(s.changedTypes(), std::vector<NcfType>{NcfType::b01});
    EXPECT_TRUE(s.valid());
    // The prefix and the date are asked about separately because a save sends them only when they
    // changed. A new B01 with its usual prefix sends neither.
    EXPECT_FALSE(s.prefixChanged(s.b01));
    EXPECT_FALSE(s.expiryChanged(s.b01));

    // "To" below "From", a next of 0, a bad prefix: each blocks the save.
    s.b01.next = u"10"_s;
    s.b01.last = u"5"_s;
    EXPECT_FALSE(s.b01.maxOk());
    s.b01.last = u"9"_s;  // one below: a range used to its end
    // The lowest end allowed is next - 1. With a next of 10, an end of 9 is a range with nothing
    // left, which is a real state, while 5 could never have come from use.
    EXPECT_TRUE(s.b01.maxOk());
    s.b01.last = u"5"_s;
    EXPECT_FALSE(s.valid());
    s.b01.last = u"500"_s;
    s.b01.next = u"0"_s;
    EXPECT_FALSE(s.valid());
    s.b01.next = u"1"_s;
    s.b01.prefix = u"b01-x"_s;
    EXPECT_FALSE(s.valid());
    s.b01.prefix = u"e31"_s;  // written in lower case, taken upper
    EXPECT_TRUE(s.valid());
    EXPECT_TRUE(s.prefixChanged(s.b01));

    // A changed prefix alone makes its type changed.
    NcfForm p = ncfFormOf(overview);
    // One edited field is enough, even with the numbers untouched. Otherwise a new prefix would be
    // left out of the save without a word.
    p.b02.prefix = u"B03"_s;
    EXPECT_EQ(p.changedTypes(), std::vector<NcfType>{NcfType::b02});
}

TEST(NcfForm, AlertsQuoteTheServersCount) {
    // From the fields there would be 1000 - 960 + 1 = 41 left. The server's 12 is set on purpose
    // to be different, so the alert shows which of the two it quotes.
    NcfSequence low = storedSequence(NcfType::b02, 960, 1000);
    low.remaining = 12;  // the server's count, not the fields'
    NcfSequence expiring = storedSequence(NcfType::b01, 1, std::nullopt, true, ncfToday().addDays(1));
    const std::vector<NcfAlert> alerts = ncfAlertsOf(NcfOverview{.sequences = {low, expiring}});
    // The expected list is in brackets because the commas inside its braces would otherwise be
    // taken as separate arguments of the macro.
    EXPECT_EQ(alerts, (std::vector<NcfAlert>{{NcfType::b02, NcfAlert::Kind::low, 12},
                                             {NcfType::b01, NcfAlert::Kind::expiring, 1}}));
}

// Returns null if the form does not appear in time, like the other helpers that open a page.
NcfSettingsForm *openNcf(ScreenRig &rig) {
    rig.show(makeNcfSettingsPage(rig.context()));
    NcfSettingsForm *form = nullptr;
    rig.waitUntil([&] { return (form = rig.navigator->findChild<NcfSettingsForm *>()) != nullptr; });
    return form;
}

TEST(NcfPage, AChangedPrefixIsSentAndStaysAndANewB01IsAdded) {
    BusinessRig s;
    auto &rig = s.rig;
    auto *form = openNcf(rig);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"ncf-preview-none-B01"_s) != nullptr; }));
    EXPECT_EQ(rig.find(u"ncf-alert-B02"_s), nullptr);  // the demo's B02 is in order

    // Typed in lower case and sent in upper case: the preview and the request further down must
    // both have "E02".
    form->card(NcfType::b02).prefix->setText(u"e02"_s);
    rig.click(form->card(NcfType::b01).active->switchButton());
    form->card(NcfType::b01).last->applySheetResult(u"500"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return form->button()->isEnabled(); }));
    EXPECT_TRUE(rig.find<AppText>(u"ncf-preview-B02"_s)->text().startsWith(u"E02000"_s));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().contains(u"Receipts saved"_s); }));
    const FakeRequest *b02 = lastTo(rig.api, u"PUT"_s, u"/pos/ncf/B02"_s);
    ASSERT_NE(b02, nullptr);
    EXPECT_EQ(b02->body["prefix"], "E02");
    const FakeRequest *b01 = lastTo(rig.api, u"PUT"_s, u"/pos/ncf/B01"_s);
    ASSERT_NE(b01, nullptr);
    // The whole body is compared, so it also shows what is left out: an unchanged prefix and an
    // unset expiry date are not sent.
    EXPECT_EQ(b01->body, Json::parse(R"({"next":1,"max":500,"active":true})"));
    // Saved means kept: the next reading has the new prefix and the new B01.
    rig.scope->invalidate(ncfOverviewProvider);
    // The overview was invalidated just above, so this future reads from the server again and does
    // not return what the page already had.
    const NcfOverview reread = test::waitFor(rig.scope->future(ncfOverviewProvider)).value;
    ASSERT_EQ(reread.sequences.size(), 2u);
    EXPECT_EQ(reread.sequences.front().prefix, u"E02"_s);
    EXPECT_EQ(reread.sequences.back().max, std::optional<std::int64_t>(500));
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"SAVED"_s; }));
    // Sales may now ask for B01.
    EXPECT_TRUE(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.ncfTypes.contains(NcfType::b01));
}

// Moving a stored next number back would issue numbers already used: the flow sends it only with the person's
// yes, and the page asks for it, saying what goes back; "Keep the number" sends nothing, a refusal is said.
TEST(NcfForm, ANextNumberMovedBackIsSentOnlyWithAYes) {
    // Moving on from 501 to 600 leaves a gap but repeats nothing, so it needs no yes. Going from
    // 501 to 1 would repeat numbers, and the entry keeps both so that the question can name them.
    NcfOverview overview{.sequences = {storedSequence(NcfType::b02, 501, 5000)}};
    NcfForm s = ncfFormOf(overview);
    s.b02.next = u"600"_s;
    EXPECT_TRUE(s.movedBack().empty());
    s.b02.next = u"1"_s;
    EXPECT_EQ(s.movedBack(), (std::vector<NcfMovedBack>{{NcfType::b02, 501, 1}}));
    s.b01.active = true;  // a new B01 from 1 is no going back
    EXPECT_EQ(s.movedBack().size(), 1u);
}

const QStringList shownTexts(ScreenRig &rig) {
    QStringList out;
    // The texts are collected from the whole window, which takes in the confirmation sheet.
    // isVisibleTo() asks whether a text is hidden inside the window, so it also works when the
    // window itself is not on screen.
    for (const AppText *t : rig.navigator->window()->findChildren<AppText *>())
        if (t->isVisibleTo(rig.navigator->window())) out << t->text();
    return out;
}

TEST(NcfPage, MovingTheNextNumberBackAsksFirstAndARefusalIsSaid) {
    BusinessRig s;
    auto &rig = s.rig;
    auto *form = openNcf(rig);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"SAVED"_s; }));
    // A copy of the stored number, kept to compare with after each step that must not change it.
    // The check below needs it above 1, because going to 1 would otherwise not be a step back.
    const Json storedNext = rig.api.data().ncfSequences.front()["next"];
    ASSERT_GT(storedNext.get<std::int64_t>(), 1);
    // The flow alone refuses without the yes, and sends nothing.
    form->card(NcfType::b02).next->applySheetResult(u"1"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return form->button()->isEnabled(); }));
    // save() without the person's yes throws before any request. The rule therefore holds in the
    // flow itself, for any caller, and not only where the page asks.
    EXPECT_THROW(test::waitFor(form->flow()->save()), StateError);
    EXPECT_EQ(lastTo(rig.api, u"PUT"_s, u"/pos/ncf/B02"_s), nullptr);
    const auto ask = [&] {
        rig.click(form->button());
        ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
        // The sheet comes in with an animation. It is finished here so that the next click lands
        // on a button that has stopped moving.
        rig.finishAnimations();
    };
    ask();
    EXPECT_TRUE(shownTexts(rig).join(u'\n').contains(u"B02: from %1 back to 1."_s.arg(storedNext.get<std::int64_t>())));
    rig.click(u"confirm-sheet-cancel"_s);
    rig.finishAnimations();
    rig.settle();
    EXPECT_EQ(lastTo(rig.api, u"PUT"_s, u"/pos/ncf/B02"_s), nullptr);
    EXPECT_EQ(rig.api.data().ncfSequences.front()["next"], storedNext);
    // The server's refusal is said, never "Receipts saved".
    rig.api.failNext(FakeFault::error(u"VALIDATION"_s, 422).on(u"PUT"_s, u"/pos/ncf/B02"_s));
    ask();
    rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && !form->button()->isBusy(); }));
    EXPECT_FALSE(rig.toasts().contains(u"Receipts saved"_s));
    // After the refusal the fake server must still have the old number. The draft keeps the 1, so
    // the page asks again on the next try, and only then is the number moved.
    EXPECT_EQ(rig.api.data().ncfSequences.front()["next"], storedNext);
    dismissToasts(rig);
    ask();
    rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().contains(u"Receipts saved"_s); }));
    EXPECT_EQ(rig.api.data().ncfSequences.front()["next"], 1);
}

// A B02 range running low and expiring tomorrow: both are said above the cards, with the server's count.
void seedNcfNeedingALook(FakeApi &api) {
    // The date is counted from the same "today" the form uses, so "tomorrow" stays true whenever
    // the test runs.
    const QDate tomorrow = ncfToday().addDays(1);
    api.data().ncfSequences = {{{"type", "B02"},
                                {"prefix", "B02"},
                                {"next", 980},
                                {"max", 1000},
                                {"active", true},
                                {"expires_on", tomorrow.toString(Qt::ISODate).toStdString()}}};
}

TEST(NcfPage, SaysWhatNeedsALook) {
    // The seed goes in with the options so that the range is in place before the page reads it for
    // the first time.
    BusinessRig s({.seed = seedNcfNeedingALook});
    auto &rig = s.rig;
    auto *form = openNcf(rig);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"ncf-alert-B02"_s) != nullptr; }));
    // The seeded range from 980 to 1000 has 1000 - 980 + 1 = 21 receipts left, with the next one
    // included.
    EXPECT_EQ(rig.find<SettingsNotice>(u"ncf-alert-B02"_s)->text()->text(),
              u"B02: 21 receipts left. Ask the tax authority for more before they run out."_s);
    EXPECT_EQ(rig.find<SettingsNotice>(u"ncf-expiry-alert-B02"_s)->text()->text(),
              u"B02 expires tomorrow. Ask the DGII for the new one before it does."_s);
    // The card's pill has room for one state. This range is both low and about to expire, and the
    // expiry wins, while the notices above give both.
    EXPECT_EQ(rig.find<StatusPill>(u"ncf-pill-B02"_s)->shownText(), u"EXPIRES TOMORROW"_s);
}

TEST(NcfPage, ARefusedSecondTypeSendsBothAgainAndTheDefaultAloneIsOnePatch) {
    BusinessRig s({.language = u"es"_s});
    auto &rig = s.rig;
    // The window is made small before the page opens, so that the error further down would be out
    // of sight if the page did not scroll to it.
    rig.navigator->resize(1024, 680);
    auto *form = openNcf(rig);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"GUARDADO"_s; }));
    form->card(NcfType::b02).last->applySheetResult(u"6000"_s);
    rig.click(form->card(NcfType::b01).active->switchButton());
    // "To" below "From" is said under the field and blocks the save.
    form->card(NcfType::b01).next->applySheetResult(u"10"_s);
    form->card(NcfType::b01).last->applySheetResult(u"5"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"ncf-range-error-B01"_s) != nullptr; }));
    EXPECT_EQ(rig.find<AppText>(u"ncf-range-error-B01"_s)->text(), u"«Hasta» no puede ser menor que «Desde»."_s);
    EXPECT_FALSE(form->button()->isEnabled());
    EXPECT_EQ(rig.find<StatusPill>(u"ncf-pill-B01"_s)->shownText(), u"POR CORREGIR"_s);  // never "Al día" over it
    // The sentence is on screen, not below the fold of the small window.
    {
        QWidget *error = rig.find(u"ncf-range-error-B01"_s);
        QScrollArea *area = nullptr;
        // The scroll area may be several levels above the error, so the loop climbs through the
        // parents until it finds one or runs out of them.
        for (QWidget *up = error->parentWidget(); up && !area; up = up->parentWidget())
            area = qobject_cast<QScrollArea *>(up);
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(rig.waitUntil([&] {
            // The error's place is worked out relative to the visible part of the scroll area, on
            // each try, because scrolling moves it. The whole rectangle must fit inside, not just
            // a corner.
            const QRect at(error->mapTo(area->viewport(), QPoint(0, 0)), error->size());
            return area->viewport()->rect().contains(at);
        }));
    }
    form->card(NcfType::b01).last->applySheetResult(u"50"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return form->button()->isEnabled(); }));

    // Only the PUT for B01 fails, while the one for B02 may go through. The save as a whole still
    // counts as failed, and the next attempt must send both types again.
    rig.api.failNext(FakeFault::error(u"VALIDATION"_s, 422).on(u"PUT"_s, u"/pos/ncf/B01"_s));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && !form->button()->isBusy(); }));
    EXPECT_FALSE(rig.toasts().contains(u"Comprobantes guardados"_s));
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"CAMBIOS SIN GUARDAR"_s; }));
    rig.api.clearRequests();
    dismissToasts(rig);
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"GUARDADO"_s; }));
    // The requests were cleared after the first attempt, so these two can only come from the
    // second.
    EXPECT_NE(lastTo(rig.api, u"PUT"_s, u"/pos/ncf/B02"_s), nullptr);
    EXPECT_NE(lastTo(rig.api, u"PUT"_s, u"/pos/ncf/B01"_s), nullptr);

    // Only the default switch: no PUT, one PATCH with null.
    rig.api.clearRequests();
    rig.click(rig.find<SettingsSwitchRow>(u"ncf-default-b02"_s)->switchButton());
    ASSERT_TRUE(rig.waitUntil([&] { return form->button()->isEnabled(); }));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return lastTo(rig.api, u"PATCH"_s, u"/pos/settings"_s) != nullptr; }));
    // The null says that no type is the default any more. Leaving the field out would have kept
    // B02.
    EXPECT_EQ(lastTo(rig.api, u"PATCH"_s, u"/pos/settings"_s)->body, Json::parse(R"({"default_ncf_type":null})"));
    EXPECT_EQ(lastTo(rig.api, u"PUT"_s, u"/pos/ncf/B02"_s), nullptr);
}

// ---- Register ----

struct RegisterCase {
    const char *name;
    const char16_t *discount;
    bool requireShift;
    // The body and whether it can be sent are checked apart, since a form can hold a real change
    // and still be held back by a bad field next to it.
    const char *body;
    bool canSave;
};
class RegisterBody : public ::testing::TestWithParam<RegisterCase> {};
TEST_P(RegisterBody, SendsOnlyWhatChanged) {
    const auto &c = GetParam();
    // The rows lean on the defaults of an empty snapshot: a discount limit of 10 and an open shift
    // required. If those defaults change, the rows that expect "{}" change with them.
    RegisterForm s = openRegisterForm(PosSettingsSnapshot{});
    s.discount = QString::fromUtf16(c.discount);
    s.requireShift = c.requireShift;
    EXPECT_EQ(s.changes().toJson(), Json::parse(c.body));
    EXPECT_EQ(s.canSend(), c.canSave);
}
// "10.00" is the saved 10 written longer, so nothing is sent. "150" is out of range and adds
// nothing to the body. An empty limit beside a flipped switch has the switch in the body, but the
// save is blocked until the limit is filled in.
INSTANTIATE_TEST_SUITE_P(
    Register, RegisterBody,
    ::testing::Values(RegisterCase{"decimal", u"12.5", true, R"({"max_discount_percent":12.5})", true},
                      RegisterCase{"same_rate_written_longer", u"10.00", true, "{}", false},
                      RegisterCase{"out_of_range_counts_as_nothing", u"150", true, "{}", false},
                      RegisterCase{"empty_blocks_a_switch", u"", false, R"({"require_open_shift":false})", false},
                      RegisterCase{"one_switch", u"10", false, R"({"require_open_shift":false})", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RegisterPage, ASavedRuleReachesTheSessionAndABadDiscountIsSaid) {
    BusinessRig s;
    auto &rig = s.rig;
    rig.show(makeRegisterSettingsPage(rig.context()));
    RegisterSettingsForm *form = nullptr;
    ASSERT_TRUE(rig.waitUntil([&] { return (form = rig.navigator->findChild<RegisterSettingsForm *>()) != nullptr; }));
    form->discountField()->applySheetResult(u"150"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"register-discount-error"_s) != nullptr; }));
    EXPECT_FALSE(form->button()->isEnabled());
    form->discountField()->applySheetResult(u"15"_s);
    // The value is read before the click, so the test works whichever way the rule starts. Later
    // the session must show this value after the refusal and its opposite after the save.
    const bool requiredBefore = form->flow()->draft().requireShift;
    rig.click(rig.find<SettingsSwitchRow>(u"register-require-shift"_s)->switchButton());
    ASSERT_TRUE(rig.waitUntil([&] { return form->button()->isEnabled(); }));
    // Refused first: no "saved", the session keeps its rules, the edits stay.
    rig.api.failNext(FakeFault::error(u"FORBIDDEN"_s, 403).on(u"PATCH"_s, u"/pos/settings"_s));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && !form->button()->isBusy(); }));
    EXPECT_FALSE(rig.toasts().contains(u"Changes saved"_s));
    EXPECT_EQ(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.settings.requireOpenShift,
              requiredBefore);
    EXPECT_TRUE(form->flow()->dirty());
    dismissToasts(rig);
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().contains(u"Changes saved"_s); }));
    // The settings are read again from the session after the save. The context taken before it
    // would still have the old rules.
    const PosSettings now = rig.scope->read(posContextProvider.notifier())->current()->bootstrap.settings;
    EXPECT_DOUBLE_EQ(now.maxDiscountPercent, 15);
    EXPECT_EQ(now.requireOpenShift, !requiredBefore);
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"SAVED"_s; }));
}

// ---- Bills and coins ----

TEST(CashForm, KeepsOnePieceOnAndAddsValuesOfItsOwn) {
    const CashForm start = cashFormOf({200000, 50000, 100});
    // Only three pieces were given, yet ten are listed: the form shows the standard pieces as well
    // and marks which ones are on.
    EXPECT_EQ(start.all.size(), 10u);
    BusinessRig s;
    auto alive = s.rig.scope->listen(cashFlowProvider(9002), [](const auto &, const auto &) {});
    auto flow = s.rig.scope->read(cashFlowProvider(9002).notifier());
    // The flow opens with just the 1.00 piece on, so the next step can try to switch off the last
    // one.
    flow->open(*s.rig.scope, {100}, false);
    EXPECT_FALSE(flow->dirty());
    flow->toggle(100);  // the only piece on stays on
    EXPECT_EQ(flow->draft().onList(), std::vector<std::int64_t>{100});
    flow->setAddText(u"2000"_s);  // RD$2,000 is a standard piece: switched on, said to be there, text kept
    flow->addValue();
    // The text is in whole units and the pieces are in minor units, so "2000" means 200000. That
    // piece is already in the list, so no second one is added, and the flag lets the page say so.
    EXPECT_TRUE(flow->draft().duplicate);
    EXPECT_EQ(flow->draft().addText, u"2000"_s);
    EXPECT_TRUE(flow->draft().on.contains(200000));
    flow->setAddText(u"30"_s);
    flow->addValue();
    EXPECT_FALSE(flow->draft().duplicate);
    EXPECT_TRUE(flow->draft().addText.isEmpty());
    // The list runs from the largest to the smallest value, wherever a new piece was added: 30.00
    // falls between 2,000.00 and 1.00.
    EXPECT_EQ(flow->draft().onList(), (std::vector<std::int64_t>{200000, 3000, 100}));
    flow->setAddText(u"0.5"_s);
    flow->addValue();
    EXPECT_TRUE(flow->draft().on.contains(50));
    flow->setAddText(u"0"_s);
    EXPECT_FALSE(flow->draft().canAdd());
    flow->setAddText(u"100000.01"_s);
    EXPECT_TRUE(flow->draft().canAdd());
    // The size of the list is kept because a refused value shows no other trace: each refusal
    // below is checked against this number.
    const std::size_t before = flow->draft().all.size();
    flow->addValue();  // above the top: nothing
    EXPECT_EQ(flow->draft().all.size(), before);
    // A value that is not one clean amount is refused, never added as another value ("12,50" is not 1,250.00).
    for (const QString &unclean : {u"12,50"_s, u"0.005"_s, u"-5"_s}) {
        flow->setAddText(unclean);
        EXPECT_TRUE(flow->draft().unclean()) << unclean.toStdString();
        EXPECT_FALSE(flow->draft().canAdd());
        flow->addValue();
        EXPECT_EQ(flow->draft().all.size(), before);
    }
    flow->setAddText(QString());
    EXPECT_FALSE(flow->draft().unclean());
    // Adding a value of one's own widens the saved side's list too, so the two lists stay equal
    // and only the pieces that are on can make the form dirty.
    EXPECT_EQ(flow->saved().all, flow->draft().all);  // the pieces shown are the page's view, never a change
    // Off and on again in any order until it matches: nothing to save.
    flow->toggle(3000);
    flow->toggle(50);
    flow->toggle(200000);
    // The pieces on were 200000, 3000, 100 and 50. Switching three of them off leaves only 100,
    // the state the flow was opened with, although two values of its own are still listed.
    EXPECT_FALSE(flow->dirty());
}

TEST(CashPage, SavedPiecesAreWhatTheCashCountUses) {
    BusinessRig s;
    auto &rig = s.rig;
    rig.show(makeCashSettingsPage(rig.context()));
    CashSettingsForm *form = nullptr;
    ASSERT_TRUE(rig.waitUntil([&] { return (form = rig.navigator->findChild<CashSettingsForm *>()) != nullptr; }));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"cash-piece-200000"_s) != nullptr; }));
    rig.click(u"cash-piece-200000"_s);
    rig.click(u"cash-piece-2500"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return form->button()->isEnabled(); }));
    // The two clicks switched off 2,000.00 and 25.00, which leaves eight of the ten standard
    // pieces on.
    EXPECT_EQ(rig.find<AppText>(u"cash-count"_s)->text(), u"8 pieces on"_s);
    rig.api.failNext(FakeFault::error(u"VALIDATION"_s, 422).on(u"PATCH"_s, u"/pos/settings/cash"_s));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && !form->button()->isBusy(); }));
    EXPECT_FALSE(rig.toasts().contains(u"Bills and coins saved"_s));
    dismissToasts(rig);
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().contains(u"Bills and coins saved"_s); }));
    // The full list is sent, not the difference, and from the largest to the smallest. The session
    // must then have the same list in the same order.
    EXPECT_EQ(lastTo(rig.api, u"PATCH"_s, u"/pos/settings/cash"_s)->body,
              Json::parse(R"({"denominations":[100000,50000,20000,10000,5000,1000,500,100]})"));
    EXPECT_EQ(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.settings.denominations,
              (std::vector<std::int64_t>{100000, 50000, 20000, 10000, 5000, 1000, 500, 100}));
}

// A value written otherwise (a space after the name, a prefix in lower case) is no change; a blank name is one.
TEST(SettingsForms, AValueWrittenOtherwiseIsNoChange) {
    BusinessRig s;
    auto &rig = s.rig;
    auto keep = rig.scope->listen(businessFlowProvider(9003), [](const auto &, const auto &) {});
    auto business = rig.scope->read(businessFlowProvider(9003).notifier());
    // The flow is opened with a saved business directly, without the page, so only the rule for
    // what counts as a change is tested.
    business->open(*rig.scope, savedBusiness(), false);
    business->setName(u"Colmado "_s);
    business->setAddress(u" Calle 1"_s);
    EXPECT_FALSE(business->dirty());
    // A blank name is a change although no body would carry it. If it were not, the page could say
    // "Saved" above an empty name.
    business->setName(u" "_s);
    EXPECT_TRUE(business->dirty());
    business->setName(u"Colmado"_s);
    EXPECT_FALSE(business->dirty());

    auto keepNcf = rig.scope->listen(ncfFlowProvider(9004), [](const auto &, const auto &) {});
    auto ncf = rig.scope->read(ncfFlowProvider(9004).notifier());
    ncf->open(*rig.scope, NcfOverview{.sequences = {storedSequence(NcfType::b02, 1, 1000)}}, false);
    ncf->edit(NcfType::b02, [](NcfDraft &d) { d.prefix = u"b02"_s; });
    EXPECT_FALSE(ncf->dirty());
    // Only the letters' case is ignored: "b02" is the saved B02, while "e02" becomes E02 and is a
    // real change.
    ncf->edit(NcfType::b02, [](NcfDraft &d) { d.prefix = u"e02"_s; });
    EXPECT_TRUE(ncf->dirty());
}

// ---- leaving ----

// What the page starts from and one change a user makes on it.
struct LeaveCase {
    const char *name;
    // A function and not a finished page, because each run needs a page built on its own new rig.
    std::function<QWidget *(ScreenRig &)> open;
    const char *ready;  // a widget that shows once the form is on screen
    std::function<void(ScreenRig &)> change;
    const char *savedBadge = "SAVED";  // the taxes page names the rate in force
};
class LeavingAsks : public ::testing::TestWithParam<LeaveCase> {};
TEST_P(LeavingAsks, OnlyWhileTheFormHoldsAChange) {
    const LeaveCase &c = GetParam();
    // Each page runs twice, each time on a rig of its own, so an edit or a recorded step from the
    // first run cannot reach the second.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        BusinessRig s;
        auto &rig = s.rig;
        rig.show(c.open(rig));
        ASSERT_TRUE(rig.waitUntil([&] { return rig.find(QString::fromUtf8(c.ready)) != nullptr; }));
        if (changed) c.change(rig);
        // The key goes to the SettingsScreen that each of these pages has, so one test can serve
        // them all without knowing the form inside.
        auto *page = rig.navigator->findChild<SettingsScreen *>();
        ASSERT_NE(page, nullptr);
        const QString badge = changed ? u"UNSAVED CHANGES"_s : QString::fromUtf8(c.savedBadge);
        // The badge is waited for before Escape is pressed. It shows that the form has taken in
        // the change, or has loaded with none, so the key does not arrive too early.
        EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == badge; })) << badgeOf(rig).toStdString();
        rig.press(page, Qt::Key_Escape);
        if (!changed) {
            ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
            // With nothing changed the page leaves at once: one pop and no question on screen.
            EXPECT_EQ(rig.find(u"confirm-sheet-confirm"_s), nullptr);
            EXPECT_EQ(rig.nav.log(), QStringList{u"pop"_s});
            continue;
        }
        ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
        EXPECT_TRUE(rig.nav.steps.empty());
        rig.click(u"confirm-sheet-confirm"_s);
        ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
        EXPECT_EQ(rig.nav.log(), QStringList{u"pop"_s});
    }
}
// Each change through the page's own controls.
void renameBusiness(ScreenRig &rig) {
    // Setting the text stands for typing. Settling lets the draft and the badge follow before the
    // test goes on, as in the other helpers below.
    rig.find<PosTextField>(u"business-name"_s)->setText(u"Colmado El Sol"_s);
    rig.settle();
}
void switchPieceOn(ScreenRig &rig) {
    // One click flips the 25.00 piece. Which way it goes does not matter here, only that the form
    // now differs from what is saved.
    rig.click(u"cash-piece-2500"_s);
    rig.settle();
}
void retypeFooter(ScreenRig &rig) {
    rig.find<PosTextField>(u"receipt-footer"_s)->setText(u"Vuelva pronto"_s);
    rig.settle();
}
void switchShiftRule(ScreenRig &rig) {
    rig.click(rig.find<SettingsSwitchRow>(u"register-require-shift"_s)->switchButton());
    rig.settle();
}
void chooseSixteen(ScreenRig &rig) {
    emit rig.find<PosSegmentedView>(u"tax-rates"_s)->segmentTapped(1);
    rig.settle();
}
void switchB01On(ScreenRig &rig) {
    // Nothing is stored for B01 in the demo business, so its switch alone is a change. It needs no
    // other field filled in.
    rig.click(rig.find<SettingsSwitchRow>(u"ncf-active-B01"_s)->switchButton());
    rig.settle();
}
// Each row pairs a page with a widget that proves it is ready and with one edit made through that
// page's controls. The widget waited for is the one the edit uses, so the edit never looks for
// something that is not there yet. A new settings page needs a row here to be covered.
INSTANTIATE_TEST_SUITE_P(
    SettingsBusiness, LeavingAsks,
    ::testing::Values(LeaveCase{"business_name", [](ScreenRig &rig) { return makeBusinessSettingsPage(rig.context()); },
                                "business-name", renameBusiness},
                      LeaveCase{"cash_piece", [](ScreenRig &rig) { return makeCashSettingsPage(rig.context()); },
                                "cash-piece-2500", switchPieceOn},
                      LeaveCase{"ncf_b01", [](ScreenRig &rig) { return makeNcfSettingsPage(rig.context()); },
                                "ncf-active-B01", switchB01On},
                      LeaveCase{"receipt_footer", [](ScreenRig &rig) { return makeReceiptSettingsPage(rig.context()); },
                                "receipt-footer", retypeFooter},
                      LeaveCase{"register_switch",
                                [](ScreenRig &rig) { return makeRegisterSettingsPage(rig.context()); },
                                "register-require-shift", switchShiftRule},
                      LeaveCase{"tax_rate", [](ScreenRig &rig) { return makeTaxSettingsPage(rig.context()); },
                                "tax-rates", chooseSixteen, "VAT 18 %"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra::test
