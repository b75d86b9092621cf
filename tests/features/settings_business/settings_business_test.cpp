// The business settings pages: the rules each form decides without drawing (tables), then each page on the
// screen rig against the fake API: a save, a refused save, and what a saved change does elsewhere.

#include "business_rig.h"

#include "core/api/api_error.h"
#include "core/money/money.h"
#include "core/state/settings/pos_settings.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "features/settings/tax_logic.h"
#include "core/hardware/printer/printer_config.h"
#include "core/hardware/printer/printer_service.h"
#include "core/state/settings/business_setup.h"
#include "features/settings_business/business_flow.h"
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
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"VAT 16 %"_s; }));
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
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"CAMBIOS SIN GUARDAR"_s; }));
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
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"VAT 18 %"_s; }));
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

// ---- Receipt ----

PosSettingsSnapshot receiptSnapshot(std::optional<QString> header, std::optional<QString> footer = std::nullopt) {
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
    const char *body;
};
class ReceiptBody : public ::testing::TestWithParam<ReceiptBodyCase> {};
TEST_P(ReceiptBody, SendsOnlyWhatChanged) {
    const auto &c = GetParam();
    ReceiptFormState s = openReceiptForm(receiptSnapshot(c.savedHeader));
    s.header = c.typedHeader;
    s.showLogo = c.showLogo;
    EXPECT_EQ(s.changes().toJson(), Json::parse(c.body));
}
INSTANTIATE_TEST_SUITE_P(
    Receipt, ReceiptBody,
    ::testing::Values(
        ReceiptBodyCase{"spaces_clear_a_saved_header", u"Hola"_s, u"   "_s, true, R"({"receipt_header":null})"},
        ReceiptBodyCase{"spaces_around_are_no_change", u"Hola"_s, u"  Hola "_s, true, "{}"},
        ReceiptBodyCase{"nothing_saved_nothing_typed", std::nullopt, QString(), true, "{}"},
        ReceiptBodyCase{"trimmed_text", std::nullopt, u" Bienvenidos "_s, true, R"({"receipt_header":"Bienvenidos"})"},
        ReceiptBodyCase{"logo_off", u"Hola"_s, u"Hola"_s, false, R"({"show_logo_on_receipt":false})"}),
    [](const auto &info) { return std::string(info.param.name); });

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
    form->headerField()->setText(header);
    rig.settle();
    EXPECT_EQ(form->headerField()->text(), QString(199, u'a') + u"\U0001F44D\U0001F3FD"_s);
    EXPECT_EQ(rig.find<AppText>(u"receipt-header-count"_s)->text(), u"200/200"_s);
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"UNSAVED CHANGES"_s; }));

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
    test::waitFor(rig.scope->read(printerConfigProvider.notifier())
                      ->set(PrinterConfig{.kind = PrinterKind::bluetooth, .address = u"AA:BB:CC"_s, .paperMm = 80}));
    Sale sale;
    sale.code = u"0042"_s;
    sale.totalMinor = 100;
    EXPECT_EQ(test::waitFor(rig.scope->read(printerServiceProvider)->printSale(sale)), PrintOutcome::ok);
    ASSERT_FALSE(s.bluetooth->writes.empty());
    EXPECT_TRUE(s.bluetooth->writes.back().second.contains("Bienvenidos a La Esquina"));
}

TEST(ReceiptPage, ARefusedSaveKeepsTheChangesAndTheLinkOpensTheBusiness) {
    BusinessRig s({.language = u"es"_s});
    auto &rig = s.rig;
    auto *form = openReceipt(rig);
    ASSERT_NE(form, nullptr);
    rig.click(rig.find<SettingsSwitchRow>(u"receipt-auto-print"_s)->switchButton());
    ASSERT_TRUE(rig.waitUntil([&] { return form->button()->isEnabled(); }));
    rig.api.failNext(FakeFault::error(u"VALIDATION"_s, 422).on(u"PATCH"_s, u"/pos/settings"_s));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && !form->button()->isBusy(); }));
    EXPECT_FALSE(rig.toasts().contains(u"Cambios guardados"_s));
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"CAMBIOS SIN GUARDAR"_s; }));
    EXPECT_TRUE(form->flow()->state().dirty());

    // The demo business has no logo: the link to upload one goes to the business page.
    rig.click(u"receipt-upload-logo"_s);
    EXPECT_EQ(rig.nav.log(), QStringList{u"push /settings/business"_s});
}

// ---- My business ----

BusinessInfo savedBusiness() {
    return BusinessInfo{.id = u"biz"_s,
                        .name = u"Colmado"_s,
                        .logoUrl = u"https://files.invalid/logo.jpg"_s,
                        .rnc = u"131000001"_s,
                        .address = u"Calle 1"_s,
                        .phone = u"809-555-0123"_s};
}

struct BusinessBodyCase {
    const char *name;
    std::function<void(BusinessFormState &)> edit;
    const char *body;
};
class BusinessBody : public ::testing::TestWithParam<BusinessBodyCase> {};
TEST_P(BusinessBody, SendsOnlyWhatChanged) {
    BusinessFormState s = openBusinessForm(savedBusiness(), false);
    GetParam().edit(s);
    EXPECT_EQ(s.changes().toJson(), Json::parse(GetParam().body));
}
INSTANTIATE_TEST_SUITE_P(
    Business, BusinessBody,
    ::testing::Values(BusinessBodyCase{"nothing", [](BusinessFormState &) {}, "{}"},
                      BusinessBodyCase{"blank_name_never_sent", [](BusinessFormState &s) { s.name = u"  "_s; }, "{}"},
                      BusinessBodyCase{"cleared_phone_rnc_address",
                                       [](BusinessFormState &s) {
                                           s.phone.clear();
                                           s.rnc.clear();
                                           s.address = u" "_s;
                                       },
                                       R"({"address":null,"phone":null,"rnc":null})"},
                      BusinessBodyCase{"ten_digits_grouped", [](BusinessFormState &s) { s.phone = u"8295550000"_s; },
                                       R"({"phone":"829-555-0000"})"},
                      BusinessBodyCase{"removed_logo", [](BusinessFormState &s) { s.logoRemoved = true; },
                                       R"({"logo_url":null})"},
                      BusinessBodyCase{"picked_after_removing_sends_no_null",
                                       [](BusinessFormState &s) {
                                           s.logoRemoved = false;
                                           s.pickedLogo = QByteArray("jpeg");
                                       },
                                       "{}"}),
    [](const auto &info) { return std::string(info.param.name); });

QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(BusinessLogo, IsShrunkToAJpegOfAtMost512AndAnythingElseIsRefused) {
    const QByteArray jpeg = test::waitFor(resizeLogoOffThread(pngOf(3000, 1200)));
    const QImage shrunk = QImage::fromData(jpeg, "JPEG");
    EXPECT_EQ(shrunk.width(), 512);
    EXPECT_NEAR(shrunk.height(), 205, 1);
    EXPECT_EQ(QImage::fromData(test::waitFor(resizeLogoOffThread(pngOf(40, 30)))).size(), QSize(40, 30));  // never up
    try {
        test::waitFor(resizeLogoOffThread(QByteArray("%PDF-1.4 not a picture")));
        ADD_FAILURE() << "a PDF was taken as a logo";
    } catch (const LogoImageError &e) {
        EXPECT_EQ(e.kind(), LogoImageError::Kind::notAnImage);
    }
}

TEST(BusinessFlowSave, ALogoPickedWhileASaveRunsStaysPending) {
    BusinessRig s;
    auto &rig = s.rig;
    auto keep = rig.scope->listen(businessFlowProvider(9001), [](const auto &, const auto &) {});
    auto flow = rig.scope->read(businessFlowProvider(9001).notifier());
    flow->open(test::waitFor(rig.scope->future(businessInfoProvider)).value, false);
    const QByteArray first = test::waitFor(resizeLogoOffThread(pngOf(64, 64)));
    const QByteArray second = test::waitFor(resizeLogoOffThread(pngOf(32, 32)));
    flow->pickLogo(first);
    QCoro::Task<> saving = flow->save(*rig.scope);  // runs to the upload, then waits for the server
    EXPECT_TRUE(flow->state().saving);
    flow->pickLogo(second);
    test::waitFor(std::move(saving));
    EXPECT_EQ(flow->state().pickedLogo, std::optional<QByteArray>(second));
    EXPECT_TRUE(flow->state().dirty());
    const auto *patch = lastTo(rig.api, u"PATCH"_s, u"/pos/business"_s);
    ASSERT_NE(patch, nullptr);
    EXPECT_TRUE(patch->body.contains("logo_url"));
    // The session context has the uploaded logo: the next receipt prints it.
    EXPECT_TRUE(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.business.logoUrl.has_value());
}

BusinessSettingsForm *openBusiness(ScreenRig &rig) {
    rig.show(makeBusinessSettingsPage(rig.context()));
    BusinessSettingsForm *form = nullptr;
    rig.waitUntil([&] { return (form = rig.navigator->findChild<BusinessSettingsForm *>()) != nullptr; });
    return form;
}

TEST(BusinessPage, APickedLogoUploadsWithTheSaveAndABadImageIsSaidPlainly) {
    std::shared_ptr<std::optional<QByteArray>> next = std::make_shared<std::optional<QByteArray>>();
    BusinessLogoPicker picker = [next](QWidget *, PhotoSource) -> QCoro::Task<std::optional<QByteArray>> {
        if (!*next) throw LogoImageError(LogoImageError::Kind::notAnImage);
        co_return **next;
    };
    BusinessRig s({.overrides = {overrideWithValue(businessLogoPickerProvider, picker)}});
    auto &rig = s.rig;
    auto *form = openBusiness(rig);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"SAVED"_s; }));

    rig.click(u"business-logo-choose"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    EXPECT_EQ(rig.toasts().front(), u"That image couldn't be read. Try another one."_s);
    EXPECT_FALSE(form->flow()->state().dirty());

    *next = test::waitFor(resizeLogoOffThread(pngOf(64, 64)));
    rig.click(u"business-logo-choose"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"UNSAVED CHANGES"_s; }));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().contains(u"Business saved"_s); }));
    ASSERT_NE(lastTo(rig.api, u"POST"_s, u"/pos/business/logo"_s), nullptr);
    const Json body = lastTo(rig.api, u"PATCH"_s, u"/pos/business"_s)->body;
    EXPECT_EQ(body.size(), 1u);
    EXPECT_TRUE(body.contains("logo_url"));
    EXPECT_FALSE(form->flow()->state().dirty());
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"SAVED"_s; }));
}

TEST(BusinessPage, ABlankNameBlocksTheSaveAndARefusalKeepsTheEdits) {
    BusinessRig s;
    auto &rig = s.rig;
    auto *form = openBusiness(rig);
    ASSERT_NE(form, nullptr);
    auto *name = rig.find<PosTextField>(u"business-name"_s);
    name->setText(u"  "_s);
    rig.settle();
    EXPECT_NE(rig.find(u"business-name-error"_s), nullptr);
    EXPECT_FALSE(form->button()->isEnabled());
    name->setText(u"Colmado El Sol"_s);
    rig.settle();
    ASSERT_TRUE(form->button()->isEnabled());
    rig.api.failNext(FakeFault::error(u"VALIDATION"_s, 422).on(u"PATCH"_s, u"/pos/business"_s));
    rig.click(form->button());
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && !form->button()->isBusy(); }));
    EXPECT_FALSE(rig.toasts().contains(u"Business saved"_s));
    EXPECT_EQ(form->flow()->state().name, u"Colmado El Sol"_s);
    EXPECT_TRUE(rig.waitUntil([&] { return badgeOf(rig) == u"UNSAVED CHANGES"_s; }));
}

}  // namespace
}  // namespace ovra::test
