// The settings area: the hub's rows by permission and their values, the change of cashier, theme and language
// switching, unpairing with its guard, the printer setup (host and port, a test page to a local TCP printer)
// and the scanner test over the scan intercept.

#include "settings_fixture.h"

#include "core/api/api_error.h"
#include "core/hardware/printer/printer_config.h"
#include "core/state/device_unpair.h"
#include "core/state/scan_cells.h"
#include "features/scan/scan_handling.h"
#include "features/settings/hub_rules.h"
#include "features/settings/printer_setup_page.h"
#include "features/settings/printer_setup_rules.h"
#include "features/settings/scanner_test_page.h"
#include "features/settings/settings_form.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_scaffold.h"
#include "core/ui_rules/tax_logic.h"
#include "widgets/kit/pin_pad.h"
#include "printer/capture_server.h"
#include "printer/escpos_decoder.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/states.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/screen_registry.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <coroutine>

namespace ovra {
// Declared by hand, so the signature has to match the definition; a difference shows up only when
// linking.
void registerSettingsScreens(ScreenRegistry &screens);
}  // namespace ovra

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// A missing widget gives a null string instead of a crash. A comparison with real text then fails
// as it should, but a comparison with QString() also passes when the widget is not there at all.
QString textOf(ScreenRig &rig, const QString &name) {
    auto *t = rig.find<AppText>(name);
    return t ? t->text() : QString();
}

TEST(SettingsScreens, TheHubPrinterAndScannerPagesAreRegisteredAndLaterPagesKeepTheirPlaceholder) {
    ScreenRegistry screens;
    registerSettingsScreens(screens);
    EXPECT_TRUE(screens.has(RouteId::settings));
    EXPECT_TRUE(screens.has(RouteId::settingsPrinter));
    EXPECT_TRUE(screens.has(RouteId::settingsScanner));
    // The registry starts empty, so what it holds comes from the call above alone. This
    // expectation has to change once the taxes route gets a page of its own here.
    EXPECT_FALSE(screens.has(RouteId::settingsTaxes));
}

// ---- Hub rules ----

PosContext contextWith(std::set<QString> permissions) {
    // Only the permissions and the business name are filled in. Everything else keeps its default,
    // so a test that expects a certain row value sets that field itself.
    PosContext c;
    c.permissions = std::move(permissions);
    c.bootstrap.business.name = u"Colmado Rosa"_s;
    return c;
}

// Keeps the order of the groups, so comparing the whole list also checks the order in which the
// hub shows them.
QStringList groupKeys(const std::vector<HubGroup> &groups) {
    QStringList out;
    for (const auto &g : groups) out << g.key;
    return out;
}

// A group that is missing and a group without rows both give an empty list. Where the group itself
// has to be gone, the tests ask groupKeys() instead.
QStringList rowKeys(const std::vector<HubGroup> &groups, const QString &group) {
    QStringList out;
    for (const auto &g : groups)
        if (g.key == group)
            for (const auto &r : g.rows) out << r.key;
    return out;
}

// Returns nullopt both for a row that is not there and for a row that has no value, so the two
// cannot be told apart by this helper alone.
std::optional<QString> rowValue(const std::vector<HubGroup> &groups, const QString &row) {
    for (const auto &g : groups)
        for (const auto &r : g.rows)
            if (r.key == row) return r.value;
    return std::nullopt;
}

TEST(HubRules, TheServicesGroupShowsOnlyTheRowsThePersonMayOpen) {
    const auto english = lookupAppLocalizations(u"en"_s);
    // pos.settings opens the tips row and no other row of the services group. It says nothing
    // about the device, so the unpair group is absent.
    auto groups = hubGroups({.context = contextWith({u"pos.settings"_s})}, *english);
    EXPECT_EQ(rowKeys(groups, u"settings-group-services"_s), QStringList{u"settings-row-tips"_s});
    EXPECT_FALSE(groupKeys(groups).contains(u"settings-group-device"_s));

    groups = hubGroups({.context = contextWith({u"pos.sell"_s})}, *english);
    // A group whose rows are all withheld goes away as a whole instead of leaving an empty
    // heading.
    EXPECT_FALSE(groupKeys(groups).contains(u"settings-group-services"_s));

    // Without a session context: no gated row, no business value, the rest still there.
    groups = hubGroups({}, *english);
    EXPECT_EQ(groupKeys(groups),
              (QStringList{u"settings-group-hardware"_s, u"settings-group-business"_s, u"settings-group-experience"_s,
                           u"settings-group-display"_s, u"settings-group-cash"_s}));
    EXPECT_EQ(rowValue(groups, u"settings-row-taxes"_s), std::nullopt);

    // Both permissions are given at once, so these lines show that the registers row and the
    // unpair row appear, not which permission opens which row.
    groups = hubGroups({.context = contextWith({u"device.manage"_s, u"pos.team"_s})}, *english);
    EXPECT_TRUE(rowKeys(groups, u"settings-group-business"_s).contains(u"settings-row-registers"_s));
    EXPECT_EQ(rowKeys(groups, u"settings-group-device"_s), QStringList{u"settings-row-unpair"_s});
}

TEST(HubRules, RowValuesFollowTheBusinessAndTheLanguage) {
    const auto english = lookupAppLocalizations(u"en"_s);
    const auto spanish = lookupAppLocalizations(u"es"_s);
    PosContext c = contextWith({});
    c.bootstrap.business.itbisRate = 16.5;
    // One denomination is enough to reach the singular: the row counts the entries, not their
    // amounts, and reads "1 pieza".
    c.bootstrap.settings.denominations = {100000};
    EXPECT_EQ(rowValue(hubGroups({.context = c}, *english), u"settings-row-taxes"_s), u"ITBIS 16.5 %"_s);
    EXPECT_EQ(rowValue(hubGroups({.context = c}, *spanish), u"settings-row-cash"_s), u"1 pieza"_s);
    EXPECT_EQ(rowValue(hubGroups({.context = c}, *english), u"settings-row-business"_s), u"No logo"_s);
    EXPECT_EQ(rowValue(hubGroups({.context = c}, *english), u"settings-row-bank-accounts"_s), u"None yet"_s);
    // A rate of zero has a wording of its own instead of "0 %".
    c.bootstrap.business.itbisRate = 0;
    c.bootstrap.business.logoUrl = u"https://cdn.test/logo.png"_s;
    // Ten entries of 100, not a hundred of 10: the first argument of assign is the count. Equal
    // amounts are counted one by one, so the row says 10 pieces.
    c.bootstrap.settings.denominations.assign(10, 100);
    EXPECT_EQ(rowValue(hubGroups({.context = c}, *spanish), u"settings-row-taxes"_s), u"Sin ITBIS"_s);
    EXPECT_EQ(rowValue(hubGroups({.context = c}, *english), u"settings-row-cash"_s), u"10 pieces"_s);
    EXPECT_EQ(rowValue(hubGroups({.context = c}, *english), u"settings-row-business"_s), u"Colmado Rosa"_s);

    Shift shift;
    shift.number = 12;
    auto groups = hubGroups({.context = c, .shift = shift}, *spanish);
    EXPECT_EQ(rowValue(groups, u"settings-row-shift"_s), u"Turno #12"_s);
    EXPECT_EQ(rowKeys(hubGroups({.context = c, .displayOpen = true}, *english), u"settings-group-display"_s),
              (QStringList{u"settings-row-display"_s, u"settings-row-auto-open"_s}));
    EXPECT_EQ(rowValue(hubGroups({.context = c, .displayOpen = true}, *spanish), u"settings-row-display"_s),
              u"Abierta"_s);

    // Stock and Summary only on a small window, with their permissions.
    const PosContext manager = contextWith({u"pos.stock"_s, u"pos.reports"_s});
    EXPECT_EQ(rowKeys(hubGroups({.context = manager, .wideOrTablet = true}, *english), u"settings-group-cash"_s),
              QStringList{u"settings-row-shift"_s});
    EXPECT_EQ(rowKeys(hubGroups({.context = manager, .wideOrTablet = false}, *english), u"settings-group-cash"_s),
              (QStringList{u"settings-row-shift"_s, u"settings-row-stock"_s, u"settings-row-summary"_s}));
}

TEST(HubRules, TheIdentityCardFallsBackToTheSignInState) {
    AuthState auth;
    auth.businessName = u"Colmado"_s;
    // Without a PosContext the name has to come from the sign-in state. There is no staff session
    // yet either, so the subtitle is empty rather than a lone separator.
    HubIdentity identity = hubIdentity(auth, std::nullopt);
    EXPECT_EQ(identity.name, u"Colmado"_s);
    EXPECT_EQ(identity.subtitle, QString());
    EXPECT_EQ(identity.cashierName, std::nullopt);

    StaffSession session;
    session.me.name = u"María"_s;
    session.me.device.name = u"Mostrador"_s;
    auth.session = session;
    identity = hubIdentity(auth, std::nullopt);
    // The part before the separator has no value in this session, so it stays empty and the text
    // begins with the separator, followed by the device name.
    EXPECT_EQ(identity.subtitle, u" · Mostrador"_s);
    EXPECT_EQ(identity.cashierName, u"María"_s);
}

TEST(TaxRate, PrintsWithoutNeedlessDecimals) {
    EXPECT_EQ(formatTaxRate(18), u"18"_s);
    EXPECT_EQ(formatTaxRate(18.5), u"18.5"_s);
    EXPECT_EQ(formatTaxRate(16.25), u"16.25"_s);
    // Two decimals are kept at most, as 16.25 shows. 0.004 disappears at that precision, and the
    // zeros left over are dropped together with the decimal point.
    EXPECT_EQ(formatTaxRate(0.004), u"0"_s);
}

// ---- Host and port ----

// Read as typed: only an address that reads whole is stored; anything else says what is wrong with it.
struct HostCase {
    // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
    // underscores, and no name twice within the suite.
    const char *name;
    const char *text;
    // Holds either an address or a problem. A blank field has neither: nothing to store, and
    // nothing to complain about.
    HostFieldCheck expected;
};
class HostPortParsing : public ::testing::TestWithParam<HostCase> {};
TEST_P(HostPortParsing, ReadsTheNetworkFieldAsTyped) {
    const auto &c = GetParam();
    EXPECT_EQ(checkHostField(QString::fromUtf8(c.text)), c.expected);
    // parseHostPort() has to agree with the address half of the check, so for each refused text it
    // gives no address at all.
    EXPECT_EQ(parseHostPort(QString::fromUtf8(c.text)), c.expected.address);
}
HostFieldCheck hostOk(const char16_t *host, int port) {
    return {.address = HostPort{QString::fromUtf16(host), port}};
}
const HostFieldCheck kBadHost{.problem = HostFieldProblem::host};
const HostFieldCheck kBadPort{.problem = HostFieldProblem::port};
// A text without a port, or with a bare colon at its end, gets 9100. Dotted numbers are judged as
// IPv4, so 192.168.1 is not let through as a host name. An IPv6 address needs brackets, since its
// own colons could not be told from the one before the port; text between the closing bracket and
// the port's colon is refused. A signed port is refused even though its number would be in range.
INSTANTIATE_TEST_SUITE_P(
    PrinterSetup, HostPortParsing,
    ::testing::Values(
        HostCase{"empty", "   ", {}}, HostCase{"host_only", "192.168.1.50", hostOk(u"192.168.1.50", 9100)},
        HostCase{"host_and_port", " 192.168.1.50:9101 ", hostOk(u"192.168.1.50", 9101)},
        HostCase{"host_name", "printer.local:9100", hostOk(u"printer.local", 9100)},
        HostCase{"host_name_one_label", "EPSON-TM20", hostOk(u"EPSON-TM20", 9100)},
        HostCase{"trailing_colon_while_typing", "10.0.0.7:", hostOk(u"10.0.0.7", 9100)},
        HostCase{"highest_port", "10.0.0.7:65535", hostOk(u"10.0.0.7", 65535)},
        HostCase{"bracketed_ipv6_with_port", "[fd00::1]:9101", hostOk(u"fd00::1", 9101)},
        HostCase{"bracketed_ipv6", "[fe80::1:2]", hostOk(u"fe80::1:2", 9100)},
        HostCase{"port_hint_glued_in_front", ":9100127.0.0.1:9161", kBadHost},
        HostCase{"letters_for_port", "printer.local:abc", kBadPort}, HostCase{"port_zero", "10.0.0.7:0", kBadPort},
        HostCase{"port_out_of_range", "10.0.0.7:70000", kBadPort}, HostCase{"signed_port", "10.0.0.7:+9100", kBadPort},
        HostCase{"ipv4_part_above_255", "192.168.1.256", kBadHost}, HostCase{"ipv4_three_parts", "192.168.1", kBadHost},
        HostCase{"label_starting_with_dash", "-printer", kBadHost}, HostCase{"space_in_name", "caja 1", kBadHost},
        HostCase{"empty_label", "printer..local", kBadHost}, HostCase{"bracketed_ipv6_half_typed", "[fd00::", kBadHost},
        HostCase{"bracketed_ipv4", "[192.168.1.5]:9100", kBadHost},
        HostCase{"text_after_bracket", "[fd00::1]9100", kBadHost}, HostCase{"bare_ipv6", "fd00::1", kBadHost}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PrinterSetup, TheFieldShowsAStoredIpv6HostInBrackets) {
    // The config holds the address without brackets and the field adds them, because the same text
    // has to read back: "[fd00::1]:9101" gives fd00::1 and 9101, while a bare fd00::1 is refused
    // by the check.
    EXPECT_EQ(hostFieldText(PrinterConfig{.kind = PrinterKind::network, .address = u"fd00::1"_s, .port = 9101}),
              u"[fd00::1]:9101"_s);
    // No port is given here, so the config's default is written out in full after the host.
    EXPECT_EQ(hostFieldText(PrinterConfig{.kind = PrinterKind::network, .address = u"10.0.0.7"_s}), u"10.0.0.7:9100"_s);
    // A Bluetooth address never appears in the network field, where it would be taken for a host.
    EXPECT_EQ(hostFieldText(PrinterConfig{.kind = PrinterKind::bluetooth, .address = u"AA:BB"_s}), QString());
    // No host yet: an empty field, so the port example stays a placeholder instead of text typed in front of.
    EXPECT_EQ(hostFieldText(PrinterConfig{.kind = PrinterKind::network}), QString());
}

// ---- Hub page ----

TEST(SettingsPage, ChangeCashierEndsTheStaffSessionAndGoesBackToTheRoster) {
    SettingsRig s;
    auto &rig = s.rig;
    rig.show(new SettingsPage(rig.context()));
    // The row depends on the session, so the test waits for it before it reads any text or clicks.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"settings-change-cashier"_s) != nullptr; }));
    EXPECT_EQ(textOf(rig, u"settings-cashier"_s), u"Ana Rodríguez"_s);
    EXPECT_EQ(textOf(rig, u"settings-identity-name"_s), u"Colmado La Esquina"_s);
    rig.click(u"settings-change-cashier"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return s.auth().phase == AuthPhase::roster; }));
    // The phase and the session have to change together: a roster that still held the old session
    // would leave the former cashier signed in.
    EXPECT_FALSE(s.auth().session.has_value());
    // Without a staff session the card has no cashier line.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"settings-change-cashier"_s) == nullptr; }));
}

TEST(SettingsPage, ThemeAndLanguageTakeEffectAtOnceAndAreStored) {
    SettingsRig s;
    auto &rig = s.rig;
    rig.show(new SettingsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"settings-language"_s) != nullptr; }));
    EXPECT_EQ(textOf(rig, u"settings-title"_s), u"Settings"_s);
    EXPECT_EQ(textOf(rig, u"settings-row-printer-value"_s), u"Not set up"_s);

    auto *language = rig.find<PosSegmentedView>(u"settings-language"_s);
    // The signal is sent directly, so the test fixes what each position means: 0 is System and 1
    // is Spanish. The stored value is the language code, not the position.
    emit language->segmentTapped(1);  // Spanish
    ASSERT_TRUE(rig.waitUntil([&] { return textOf(rig, u"settings-title"_s) == u"Ajustes"_s; }));
    EXPECT_EQ(textOf(rig, u"settings-row-printer-value"_s), u"Sin configurar"_s);
    EXPECT_EQ(s.preferences->getString(PreferenceKeys::locale), u"es"_s);
    // The control is looked up again by name instead of through the earlier pointer, so the test
    // holds even if the page builds its widgets anew when the language changes.
    EXPECT_EQ(rig.find<PosSegmentedView>(u"settings-language"_s)->selectedIndex(), 1);

    auto *theme = rig.find<PosSegmentedView>(u"settings-theme"_s);
    emit theme->segmentTapped(1);  // Night
    // The look belongs to the whole process rather than to this page, so the wait asks AppColors
    // and not a widget.
    ASSERT_TRUE(rig.waitUntil([] { return AppColors::brightness() == Brightness::dark; }));
    EXPECT_EQ(s.preferences->getString(PreferenceKeys::appearanceMode), u"dark"_s);
    EXPECT_EQ(rig.find<PosSegmentedView>(u"settings-theme"_s)->selectedIndex(), 1);

    // "System" removes the stored language and shows System chosen.
    emit rig.find<PosSegmentedView>(u"settings-language"_s)->segmentTapped(0);
    // The entry has to be gone, not set to some word for "System": with no stored language the app
    // follows the device.
    ASSERT_TRUE(rig.waitUntil([&] { return !s.preferences->getString(PreferenceKeys::locale).has_value(); }));
    ASSERT_TRUE(
        rig.waitUntil([&] { return rig.find<PosSegmentedView>(u"settings-language"_s)->selectedIndex() == 0; }));

    // The sounds switch is stored too.
    emit rig.find<PosSwitch>(u"settings-row-sounds-switch"_s)->toggleRequested(false);
    ASSERT_TRUE(rig.waitUntil([&] { return s.preferences->getBool(PreferenceKeys::soundsEnabled) == false; }));
}

TEST(SettingsPage, RowsOpenTheirPagesAndTheRegisterRowReplacesTheLocation) {
    SettingsRig s;
    auto &rig = s.rig;
    rig.show(new SettingsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"settings-row-printer"_s) != nullptr; }));
    // The test's navigation only writes down what was asked for. The hub stays in place, which is
    // why three rows can be clicked one after the other.
    rig.click(u"settings-row-printer"_s);
    rig.click(u"settings-row-taxes"_s);
    rig.click(u"settings-row-shift"_s);
    // The two settings pages are pushed, so the hub stays beneath them. The shift is reached with
    // go, which replaces the location, so there is no hub to come back to.
    EXPECT_EQ(rig.nav.log(),
              (QStringList{u"push /settings/printer"_s, u"push /settings/taxes"_s, u"go /shift/open"_s}));
    // The display cannot be opened until the display is there: an error toast says so, the row stays closed.
    rig.click(u"settings-row-display"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    EXPECT_EQ(rig.toasts().front(), u"The customer display could not be opened"_s);
    EXPECT_EQ(textOf(rig, u"settings-row-display-value"_s), u"Closed"_s);
}

// ---- Unpair ----

UnpairScreen *openUnpair(SettingsRig &s) {
    // Returns null when the hub or the unpair screen does not appear in time, so callers check the
    // result before using it. The row is awaited first because it shows that the session and its
    // permissions have reached the page.
    auto &rig = s.rig;
    auto *page = rig.show(new SettingsPage(rig.context()));
    if (!rig.waitUntil([&] { return rig.find(u"settings-row-unpair"_s) != nullptr; })) return nullptr;
    page->unpair();
    if (!rig.waitUntil([&] { return rig.find(u"unpair-screen"_s) != nullptr; })) return nullptr;
    // The opening animation is finished here, so that callers can type and click at once on a
    // screen that is in its final place.
    rig.finishAnimations();
    return rig.find<UnpairScreen>(u"unpair-screen"_s);
}

struct RefusalCase {
    const char *name;
    int pending;
    int refused;
    // The count in the sentence is waiting plus refused sales, as in 2 + 1 = 3. Refused sales
    // count too, because unpairing would erase them just the same.
    const char *subtitle;
};
class UnpairRefusal : public ::testing::TestWithParam<RefusalCase> {};
TEST_P(UnpairRefusal, WarnsWithoutAPinPadWhileSalesWouldBeLost) {
    const auto &c = GetParam();
    SettingsRig s;
    // The first c.pending sales stay waiting and the rest are marked refused. With 2 and 1, sale_0
    // and sale_1 wait and sale_2 is refused.
    for (int i = 0; i < c.pending + c.refused; ++i) {
        const QString id = u"sale_%1"_s.arg(i);
        test::waitFor(s.db->enqueue(id, toWire(OutboxKind::saleCreate), Json{{"client_sale_id", id.toStdString()}}));
        if (i >= c.pending) test::waitFor(s.db->markFailed(id, u"VALIDATION"_s, u"refused"_s));
    }
    // A refused write that is no sale does not block (Sales cannot resolve it).
    test::waitFor(s.db->enqueue(u"move_1"_s, toWire(OutboxKind::cashMovement), Json::object()));
    test::waitFor(s.db->markFailed(u"move_1"_s, u"VALIDATION"_s, u"refused"_s));

    UnpairScreen *screen = openUnpair(s);
    ASSERT_NE(screen, nullptr);
    auto &rig = s.rig;
    EXPECT_NE(rig.find(u"unpair-warning"_s), nullptr);
    EXPECT_EQ(rig.find(u"unpair-pad"_s), nullptr);
    // The confirm button is present but disabled, and there is no pad, so the person has no way to
    // enter a PIN from the screen.
    EXPECT_FALSE(rig.find<AppButton>(u"unpair-confirm"_s)->isEnabled());
    bool subtitleShown = false;
    for (auto *t : rig.findAll<AppText>())
        if (t->text() == QString::fromUtf8(c.subtitle)) subtitleShown = true;
    EXPECT_TRUE(subtitleShown) << c.subtitle;
    // The digits and the submit go straight to the screen, past the missing pad and the disabled
    // button. The guard therefore has to sit in the screen's own logic and not only in what it
    // shows.
    for (const char *d : {"1", "2", "3", "4"}) screen->typeDigit(QString::fromLatin1(d));
    screen->submit();
    rig.settle();
    EXPECT_EQ(s.auth().phase, AuthPhase::shift);
    // pendingCount() counts the waiting writes and leaves out the refused ones, so neither the
    // refused sales nor the refused cash movement are in the number.
    EXPECT_EQ(test::waitFor(s.db->pendingCount()), c.pending);
}
INSTANTIATE_TEST_SUITE_P(Settings, UnpairRefusal,
                         ::testing::Values(RefusalCase{"one_pending", 1, 0, "You have 1 sale waiting to be sent"},
                                           RefusalCase{"only_refused", 0, 2, "You have 2 sales waiting to be sent"},
                                           RefusalCase{"both", 2, 1, "You have 3 sales waiting to be sent"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Unpair, AWrongPinEmptiesTheDigitsAndSaysWhyThenTheRightOneUnpairsAndErases) {
    SettingsRig s;
    s.loadCatalog();
    // Stored in advance so that the end of the test can tell erased business data from device
    // preferences, which have to survive.
    test::waitFor(s.preferences->setString(PreferenceKeys::locale, u"es"_s));
    UnpairScreen *screen = openUnpair(s);
    ASSERT_NE(screen, nullptr);
    auto &rig = s.rig;
    auto *confirm = rig.find<AppButton>(u"unpair-confirm"_s);
    auto *pad = rig.find<PinPad>(u"unpair-pad"_s);
    for (const char *d : {"1", "1", "1"}) screen->typeDigit(QString::fromLatin1(d));
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_FALSE(pad->keyEnabled(u"enter"_s));
    // Four more digits after the first three make seven, one more than the PIN can hold.
    for (const char *d : {"1", "1", "1", "1"}) screen->typeDigit(QString::fromLatin1(d));
    EXPECT_EQ(screen->pin(), u"111111"_s);  // a seventh digit is ignored
    EXPECT_TRUE(confirm->isEnabled());

    rig.click(confirm);
    ASSERT_TRUE(rig.waitUntil([&] { return screen->error().has_value(); }));
    // The digits are cleared and the screen is no longer busy, so the next try starts from an
    // empty PIN and is not blocked by the failed one.
    EXPECT_TRUE(screen->pin().isEmpty());
    EXPECT_FALSE(screen->busy());
    EXPECT_TRUE(rig.find(u"unpair-error"_s) != nullptr);
    // A refused PIN must change nothing: the register is still signed in and its catalog is still
    // there.
    EXPECT_EQ(s.auth().phase, AuthPhase::shift);
    EXPECT_TRUE(test::waitFor(s.db->hasCatalog()));

    for (const char *d : {"2", "5", "8", "0"}) screen->typeDigit(QString::fromLatin1(d));
    // The Return key takes the same road as the confirm button, so this try also covers submitting
    // from the keyboard.
    rig.press(screen, Qt::Key_Return);
    ASSERT_TRUE(rig.waitUntil([&] { return s.auth().phase == AuthPhase::unpaired; }));
    // Unpairing clears both stores, the local database with the catalog and the secret storage
    // with the device's secret.
    EXPECT_FALSE(test::waitFor(s.db->hasCatalog()));
    EXPECT_FALSE(rig.secrets->values.contains(u"pos_device_secret"_s));
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    EXPECT_EQ(rig.toasts().front(), u"Device unpaired"_s);
    // The device preferences stay.
    EXPECT_EQ(s.preferences->getString(PreferenceKeys::locale), u"es"_s);
}

// ---- Printer setup ----

TEST(PrinterSetup, ANetworkPrinterTypedInPrintsTheTestPageAndCanBeForgotten) {
    // Declared before the rig so that it is destroyed after it: the listening server is still
    // there for as long as the register may be connected to it.
    CaptureServer printer;
    SettingsRig s;
    auto &rig = s.rig;
    auto *page = rig.show(new PrinterSetupPage(rig.context()));
    EXPECT_EQ(textOf(rig, u"settings-header-title"_s), u"Not set up"_s);
    EXPECT_FALSE(rig.find<AppButton>(u"printer-test"_s)->isEnabled());
    EXPECT_EQ(rig.find(u"printer-forget"_s), nullptr);

    // Position 1 is the network printer and 0 is Bluetooth. The host field exists only for the
    // network kind, hence the wait after the tap.
    emit rig.find<PosSegmentedView>(u"printer-kind"_s)->segmentTapped(1);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"printer-host"_s) != nullptr; }));
    EXPECT_EQ(page->hostField()->text(), QString());  // the port example is the placeholder only
    // The address is typed, then confirmed: a keystroke stores nothing, an address that does not read stores
    // nothing when confirmed either, and the sentence under the field says why.
    QLineEdit *host = page->hostField()->lineEdit();
    // The field takes the focus first, so that a later clearFocus() really is the field being
    // left. The text then goes in through the keyboard, the way a person would enter it, rather
    // than with setText().
    const auto retype = [&](const QString &text) {
        host->setFocus();
        host->clear();
        rig.type(host, text);
    };
    retype(u":9100127.0.0.1:9161"_s);
    // Nothing stands before the first colon, so this text is a host problem and not a port
    // problem, although it also contains a number that could be a port.
    rig.press(host, Qt::Key_Return);
    EXPECT_EQ(rig.scope->read(printerConfigProvider).address, QString());
    EXPECT_EQ(textOf(rig, u"settings-header-title"_s), u"Not set up"_s);
    EXPECT_TRUE(textOf(rig, u"printer-host-problem"_s).startsWith(u"Type an IP address"_s));
    retype(u"127.0.0.1:%1"_s.arg(printer.port()));
    EXPECT_EQ(rig.find(u"printer-host-problem"_s), nullptr);               // a valid address: the sentence is hidden
    EXPECT_EQ(rig.scope->read(printerConfigProvider).address, QString());  // not confirmed yet
    rig.press(host, Qt::Key_Return);
    const PrinterConfig stored = rig.scope->read(printerConfigProvider);
    EXPECT_EQ(stored.kind, PrinterKind::network);
    EXPECT_EQ(stored.address, u"127.0.0.1"_s);
    EXPECT_EQ(stored.port, printer.port());
    EXPECT_EQ(textOf(rig, u"settings-header-title"_s), u"Ready"_s);

    // On the way to a port out of range the text reads for a moment ("…:7000"); neither it nor the final text is
    // stored, whether confirmed with Enter or by leaving the field: the confirmed printer stays.
    retype(u"127.0.0.1:7000"_s);
    EXPECT_EQ(rig.scope->read(printerConfigProvider), stored);
    // One more character turns 7000 into 70000, which is above 65535, so a text that was valid a
    // moment ago now shows the port problem.
    rig.type(host, u"0"_s);
    EXPECT_TRUE(textOf(rig, u"printer-host-problem"_s).startsWith(u"The port is a number from 1 to 65535"_s));
    rig.press(host, Qt::Key_Return);
    // The same bad text is now confirmed the second way, by losing the focus, right after Return
    // was pressed on it.
    host->clearFocus();
    rig.settle();
    EXPECT_EQ(rig.scope->read(printerConfigProvider), stored);
    EXPECT_EQ(textOf(rig, u"settings-header-title"_s), u"Ready"_s);
    // Leaving the field confirms a valid address too.
    retype(u"127.0.0.2:9101"_s);
    host->clearFocus();
    rig.settle();
    EXPECT_EQ(rig.scope->read(printerConfigProvider).address, u"127.0.0.2"_s);
    EXPECT_EQ(rig.scope->read(printerConfigProvider).port, 9101);
    retype(u"127.0.0.1:%1"_s.arg(printer.port()));
    rig.press(host, Qt::Key_Return);
    // An assertion that stops the test, because the test page printed next has to go to the
    // capture server and not to the address tried in between.
    ASSERT_EQ(rig.scope->read(printerConfigProvider), stored);

    emit rig.find<PosSegmentedView>(u"printer-paper"_s)->segmentTapped(0);  // 58 mm
    rig.click(u"printer-test"_s);
    ASSERT_TRUE(printer.waitForReceived(1));
    const QStringList lines = decodeEscPos(printer.received().front()).lines();
    EXPECT_TRUE(lines.contains(u"Colmado La Esquina"_s)) << lines.join(u'|').toStdString();
    // At 58 mm a line holds 32 characters, so a rule of exactly 32 dashes shows that the paper
    // width chosen above reached the printed page.
    EXPECT_TRUE(lines.contains(QString(32, u'-')));
    EXPECT_TRUE(lines.contains(u"Printer test"_s));
    EXPECT_TRUE(lines.contains(u"Printed with Ovra POS"_s));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().contains(u"Printer ready"_s); }));

    rig.click(u"printer-forget"_s);
    // Forgetting puts the whole config back to its defaults, including the kind, the port and the
    // paper, and not just the address.
    EXPECT_EQ(rig.scope->read(printerConfigProvider), PrinterConfig{});
    EXPECT_EQ(textOf(rig, u"settings-header-title"_s), u"Not set up"_s);
}

TEST(PrinterSetup, AFailedTestPrintSaysSoAndABluetoothSearchWithoutPrintersSaysWhy) {
    SettingsRig s;
    auto &rig = s.rig;
    // A port nothing listens on.
    quint16 closed = 0;
    {
        // Listening without a port lets the system choose a free one. The number is read while the
        // probe is still open; the end of the block closes the socket, so a connection to that
        // port is then refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closed = probe.serverPort();
    }
    test::waitFor(rig.scope->read(printerConfigProvider.notifier())
                      ->set(PrinterConfig{.kind = PrinterKind::network, .address = u"127.0.0.1"_s, .port = closed}));
    rig.show(new PrinterSetupPage(rig.context()));
    // The page opens with the stored host and port joined in the field, ready to be used without
    // typing.
    EXPECT_EQ(rig.find<PosTextField>(u"printer-host"_s)->text(), u"127.0.0.1:%1"_s.arg(closed));
    rig.click(u"printer-test"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().contains(u"Could not print."_s); }));

    emit rig.find<PosSegmentedView>(u"printer-kind"_s)->segmentTapped(0);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"printer-search"_s) != nullptr; }));
    // Without the permission the search has to end in a visible message. An empty area would look
    // like a search that is still running.
    s.bluetooth->permission = false;
    rig.click(u"printer-search"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"printer-none-found"_s) != nullptr; }));

    s.bluetooth->permission = true;
    s.bluetooth->paired = {{u"AA:BB:CC:DD:EE:FF"_s, u"PT-210"_s}};
    // The same button searches again on the same page, so an earlier failure does not have to be
    // cleared by leaving it.
    rig.click(u"printer-search"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"printer-found-AA:BB:CC:DD:EE:FF"_s) != nullptr; }));
    rig.click(u"printer-found-AA:BB:CC:DD:EE:FF"_s);
    // A click on a found printer stores it at once. Unlike a typed address, it needs no
    // confirming, because it cannot be half entered.
    const PrinterConfig chosen = rig.scope->read(printerConfigProvider);
    EXPECT_EQ(chosen.kind, PrinterKind::bluetooth);
    EXPECT_EQ(chosen.name, u"PT-210"_s);
    EXPECT_EQ(chosen.port, closed);  // the port stays
}

// ---- Scanner test ----

TEST(ScannerTest, TakesScansOverWhileShownAndLooksThemUpInTheCatalog) {
    SettingsRig s;
    s.loadCatalog();
    auto &rig = s.rig;
    auto *page = rig.show(new ScannerTestPage(rig.context()));
    EXPECT_EQ(textOf(rig, u"scan-test-read"_s), u"Waiting for a scan…"_s);
    EXPECT_EQ(rig.find(u"scan-test-found"_s), nullptr);
    EXPECT_EQ(rig.find(u"scan-test-missing"_s), nullptr);
    // The page puts its intercept in place some time after it is shown, so a scan sent right away
    // could miss it.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.scope->read(scanInterceptProvider) != nullptr; }));

    (*rig.scope->read(scanInterceptProvider))(u" 7460001000028 "_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"scan-test-found"_s) != nullptr; }));
    EXPECT_EQ(textOf(rig, u"scan-test-read"_s), u"Read:  7460001000028 "_s);
    EXPECT_EQ(rig.find<StatusPill>(u"scan-test-found"_s)->shownText(), u"IT IS IN YOUR CATALOG: COCA-COLA 2 L"_s);

    (*rig.scope->read(scanInterceptProvider))(u"card_12345"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"scan-test-missing"_s) != nullptr; }));
    EXPECT_EQ(textOf(rig, u"scan-test-read"_s), u"Read: card_12345"_s);

    // A keyboard-wedge read on the scan road reaches the page instead of the ticket.
    EXPECT_EQ(test::waitFor(onHidScan(page, rig.context(), u"7460001000035"_s)), ScanResult::added);
    ASSERT_TRUE(rig.waitUntil([&] { return textOf(rig, u"scan-test-read"_s) == u"Read: 7460001000035"_s; }));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"scan-test-found"_s) != nullptr; }));
    EXPECT_EQ(rig.find<StatusPill>(u"scan-test-found"_s)->shownText(),
              u"IT IS IN YOUR CATALOG: CERVEZA PRESIDENTE 12 OZ"_s);

    delete page;
    rig.settle();
    // The page has to take its intercept away when it goes. A handler left behind would keep
    // catching scans meant for the ticket and would call into a deleted page.
    EXPECT_EQ(rig.scope->read(scanInterceptProvider), nullptr);
}

// ---- Page kits ----

TEST(SettingsKits, TheNoticeRuleAndThePreviewAndMarginBreakpoints) {
    const auto english = lookupAppLocalizations(u"en"_s);
    // The first flag says whether the person may edit and the second whether the register is
    // offline. Both reasons apply here and the lock wins: being online again would not let this
    // person edit.
    EXPECT_EQ(settingsNotice(*english, false, true)->icon, u"lock"_s);
    EXPECT_EQ(settingsNotice(*english, true, true)->icon, u"wifi_off"_s);
    EXPECT_EQ(settingsNotice(*english, true, false), std::nullopt);
    // 860 is the first width with room for the preview at the side; at 859 it goes below.
    EXPECT_TRUE(previewBeside({860, 700}));
    EXPECT_FALSE(previewBeside({859, 700}));
    // The height decides here, since the width is the same in both calls: from 600 up the margin
    // is 32, and below that it shrinks to 20.
    EXPECT_EQ(settingsSideMargin({1000, 600}), 32);
    EXPECT_EQ(settingsSideMargin({1000, 599}), 20);
}

TEST(SettingsKits, TheFormButtonTheDimmedCardAndThePreviewBesideOrBelow) {
    SettingsRig s({.employee = QString()});
    auto &rig = s.rig;
    auto *form = rig.show(new SettingsScreen(rig.context()));
    int pressed = 0;
    // A busy button is disabled even though it has an action, so a press cannot start the same
    // work twice.
    form->setButton(
        u"Save"_s, [&] { ++pressed; }, true);
    EXPECT_FALSE(form->button()->isEnabled());
    EXPECT_TRUE(form->button()->isBusy());
    // An empty function disables the button as well, this time without the busy look. Pages use
    // this when there is nothing to press for.
    form->setButton(u"Save"_s, {}, false);
    EXPECT_FALSE(form->button()->isEnabled());
    form->setButton(
        u"Save"_s, [&] { ++pressed; }, false);
    rig.click(form->button());
    EXPECT_EQ(pressed, 1);

    auto *card = new SettingsCard(new QWidget);
    form->cards()->addWidget(card);
    card->setCardEnabled(false);
    // The opacity moves to its new value in an animation, so it is read only after the animation
    // has been brought to its end.
    rig.finishAnimations();
    EXPECT_DOUBLE_EQ(card->opacity(), 0.5);

    form->setPreview(new QWidget);
    rig.settle();
    EXPECT_TRUE(form->split()->side());  // 1366 wide
    // The navigator is resized, not the form, so the new width reaches the form through the layout
    // as it does in the real window. 859 and 860 are the two sides of the limit checked in
    // previewBeside().
    rig.navigator->resize(859, 680);
    rig.settle();
    EXPECT_FALSE(form->split()->side());
    rig.navigator->resize(860, 680);
    rig.settle();
    EXPECT_TRUE(form->split()->side());
}

// A small settings form on the kit: one switch, the badge, the save button and the leave question. The server's
// side of the save is answered by the test.
struct LogoRule {
    // Starts as off, so the first tap on the switch makes it true, and the second tap, after a
    // save, turns it back.
    bool printLogo = false;
    bool operator==(const LogoRule &) const = default;
};
// Stands in for the server with a save that stays open until the test answers it. send() suspends
// in the Awaiter, the test looks at the busy page meanwhile, and answer() resumes the save, which
// then ends in the draft or in an error.
struct HeldSave {
    // Set only while a save is waiting. answer() needs a waiting save, because resuming an empty
    // handle is undefined, so the tests first wait until the button is busy or this handle is set.
    std::coroutine_handle<> waiter;
    // Read when the save resumes and not when it is sent, so the value at the moment of answer()
    // decides the outcome.
    bool refuse = false;
    int sent = 0;
    struct Awaiter {
        // A plain pointer: the HeldSave has to outlive each save that is still waiting on it.
        HeldSave *held;
        // Never ready, so each save suspends, even if the test is going to answer it right away.
        bool await_ready() const noexcept { return false; }
        // Returning void leaves the coroutine suspended and gives control back to the caller,
        // which is what lets the test carry on in the middle of a save.
        void await_suspend(std::coroutine_handle<> handle) noexcept { held->waiter = handle; }
        void await_resume() const {
            // Thrown inside the resumed coroutine, so the error comes out of the co_await in
            // send() and reaches the form's save as a failed request would.
            if (held->refuse) throw ApiException(u"SERVER_ERROR"_s, u"The server said no"_s, 500);
        }
    };
    FormNotifier<LogoRule>::Send send() {
        return [this](LogoRule draft) -> QCoro::Task<LogoRule> {
            // Counted before the suspension, so the number already includes a save that has not
            // been answered yet.
            ++sent;
            Awaiter reply{this};
            co_await reply;
            // The draft is taken by value and therefore lives in the coroutine's own frame, still
            // intact after the wait. Sending it back plays a server that stores exactly what it
            // was given.
            co_return draft;
        };
    }
    // The handle is cleared before the coroutine runs on. Code that runs during the resume may
    // start another save and set a new handle, which must not be wiped afterwards; and a null
    // handle tells the tests that no save is waiting.
    void answer() { std::exchange(waiter, {}).resume(); }
};

// The provider builds the form itself, so the test cannot pass its server in and leaves it here
// instead. Each test points this at its own local HeldSave before it shows the page, and the
// pointer is good only until that test ends.
HeldSave *logoRuleServer = nullptr;

class LogoRuleForm final : public FormNotifier<LogoRule> {
public:
    using FormNotifier::FormNotifier;
    QCoro::Task<> save();  // the form's request: to the test's server
};
QCoro::Task<> LogoRuleForm::save() {
    // Kept in a local for the whole save. The returned lambda is a coroutine that reaches its
    // HeldSave through the lambda object, and the coroutine's frame does not copy that capture, so
    // a temporary could be gone by the time the save resumes.
    Send send = logoRuleServer->send();
    // The base class has to be named, because the save() declared in this class hides the one that
    // takes a Send.
    QCoro::Task<> saving = FormNotifier::save(send);
    co_await std::move(saving);
}
const NotifierCell<LogoRuleForm> logoRuleFormProvider{u"logoRuleFormProvider"_s, Life::AutoDispose};

// Data goes round in one direction: a tap edits the draft in the notifier, the watcher sees the
// change and calls render_(), and render_() writes the state back into the widgets. The switch
// never keeps a value of its own that could differ from the draft.
class LogoRulePage final : public SettingsScreen {
public:
    explicit LogoRulePage(ScreenContext context) : SettingsScreen(context) {
        header()->setTitle(u"Receipt"_s);
        logo_ = new SettingsSwitchRow;
        logo_->setTexts(u"Print the logo"_s, QString());
        cards()->addWidget(new SettingsCard(logo_));
        // Gets a function and not the form itself, so the leave question asks the notifier for its
        // state at the moment the person wants to leave.
        bindSettingsFormLeave<LogoRule>(this, [this] { return flow(); });
        // Comes after the switch has been built, because render_() uses it. The this-> is needed:
        // the constructor's parameter has the same name as the context() method and hides it.
        watcher_ = new ScreenWatcher(this, this->context(), [this] { render_(); });
        watcher_->watch(logoRuleFormProvider);
        watcher_->watch(posContextProvider);
        watcher_->start();
    }
    // Read from the scope on each call rather than stored, so the page works with the notifier
    // that the provider currently holds.
    [[nodiscard]] std::shared_ptr<LogoRuleForm> flow() const { return context().read(logoRuleFormProvider.notifier()); }

private:
    void render_() {
        const FormState<LogoRule> form = context().read(logoRuleFormProvider);
        const std::optional<PosContext> session = context().read(posContextProvider.notifier())->current();
        // Without a session nobody may edit, so a missing context is treated like a missing
        // permission.
        const bool canEdit = session && session->can(u"pos.settings"_s);
        logo_->setValue(form.draft.printLogo);
        // Without the permission the row gets an empty function, which disables the switch. Both
        // branches are written as std::function because a lambda and an empty function have no
        // common type for the conditional operator.
        logo_->setOnChanged(canEdit ? std::function<void(bool)>([this](bool on) {
            flow()->edit([on](LogoRule &rule) { rule.printLogo = on; });
        })
                                    : std::function<void(bool)>());
        renderSettingsForm(this, form, canEdit, canEdit, u"Save"_s,
                           [this] { saveSettingsForm(this, flow(), u"Receipt saved"_s); });
    }

    SettingsSwitchRow *logo_;
    ScreenWatcher *watcher_;
};

TEST(SettingsKits, TheFormBadgeFollowsEditsAndSavesAndLeavingWithChangesAsksFirst) {
    SettingsRig s;
    auto &rig = s.rig;
    HeldSave server;
    logoRuleServer = &server;
    auto *page = rig.show(new LogoRulePage(rig.context()));
    // Gives an empty string for a hidden pill as well as for a missing one, so a leftover text in
    // an invisible badge cannot satisfy a wait.
    auto badge = [&] {
        auto *pill = rig.find<StatusPill>(u"settings-status"_s);
        return pill && pill->isVisible() ? pill->shownText() : QString();
    };
    ASSERT_TRUE(rig.waitUntil([&] { return badge() == u"SAVED"_s; }));
    EXPECT_FALSE(page->button()->isEnabled());  // nothing to save yet

    rig.click(page->findChild<PosSwitch *>());
    ASSERT_TRUE(rig.waitUntil([&] { return badge() == u"UNSAVED CHANGES"_s; }));
    ASSERT_TRUE(page->button()->isEnabled());

    // A refused save keeps the edits and the badge; the button can send them again.
    server.refuse = true;
    rig.click(page->button());
    // Busy means that the save has been sent and is held by the server, which is the state that
    // answer() needs.
    ASSERT_TRUE(rig.waitUntil([&] { return page->button()->isBusy(); }));
    EXPECT_EQ(server.sent, 1);
    rig.click(page->button());  // pressed again while busy: nothing more is sent
    EXPECT_EQ(server.sent, 1);
    server.answer();
    // Both conditions are needed: the button is free again, and it is enabled because the draft
    // still differs from what is saved.
    ASSERT_TRUE(rig.waitUntil([&] { return !page->button()->isBusy() && page->button()->isEnabled(); }));
    EXPECT_EQ(badge(), u"UNSAVED CHANGES"_s);
    EXPECT_TRUE(page->flow()->draft().printLogo);

    // Leaving asks; "Keep editing" stays on the page with the edits.
    rig.press(page, Qt::Key_Escape);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-cancel"_s) != nullptr; }));
    rig.click(u"confirm-sheet-cancel"_s);
    rig.finishAnimations();
    rig.settle();
    // The recorder is still empty, so the question alone did not close the page, and neither did
    // the answer to stay.
    EXPECT_TRUE(rig.nav.steps.empty());
    EXPECT_TRUE(page->flow()->dirty());

    server.refuse = false;
    rig.click(page->button());
    // The handle was cleared by the first answer, so a set one can only belong to this second
    // save.
    ASSERT_TRUE(rig.waitUntil([&] { return server.waiter != nullptr; }));
    server.answer();
    ASSERT_TRUE(rig.waitUntil([&] { return badge() == u"SAVED"_s; }));
    // One refused save and one accepted. The press during the busy time is not among them.
    EXPECT_EQ(server.sent, 2);
    EXPECT_FALSE(page->button()->isEnabled());

    // Saved: leaving goes at once. Edited again: leaving asks, and a yes leaves.
    rig.click(u"settings-close"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
    EXPECT_EQ(rig.nav.log(), QStringList{u"pop"_s});
    EXPECT_EQ(rig.find(u"confirm-sheet-confirm"_s), nullptr);
    // Clears the first leave from the recorder, so that the "pop" expected at the end can only
    // come from the second one.
    rig.nav.clear();
    // The saved value is now on, so this tap turns the logo off and the draft differs from the
    // saved rule again.
    rig.click(page->findChild<PosSwitch *>());
    ASSERT_TRUE(rig.waitUntil([&] { return badge() == u"UNSAVED CHANGES"_s; }));
    rig.click(u"settings-close"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    EXPECT_TRUE(rig.nav.steps.empty());
    rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
    EXPECT_EQ(rig.nav.log(), QStringList{u"pop"_s});
}

TEST(SettingsKits, APageClosedUnderItsLeaveQuestionPopsNothingOnYes) {
    SettingsRig s;
    auto &rig = s.rig;
    HeldSave server;
    logoRuleServer = &server;
    auto *page = rig.show(new LogoRulePage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] {
        auto *pill = rig.find<StatusPill>(u"settings-status"_s);
        return pill && pill->shownText() == u"SAVED"_s;
    }));
    rig.click(page->findChild<PosSwitch *>());
    ASSERT_TRUE(rig.waitUntil([&] { return page->flow()->dirty(); }));
    rig.click(u"settings-close"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    delete page;  // gone by another road while the question is still open
    rig.settle();
    // The question outlives the page and can still be answered. Its yes has to notice that the
    // page is gone; a pop at this point would close whatever page is on top instead.
    rig.click(u"confirm-sheet-confirm"_s);
    rig.finishAnimations();
    rig.settle();
    EXPECT_TRUE(rig.nav.steps.empty());
}

TEST(SettingsKits, APersonWithoutThePermissionSeesTheFormReadOnly) {
    // Signs in an employee without pos.settings. The rest of the page is the same as in the tests
    // above, so the locked look comes from that permission alone.
    SettingsRig s({.language = u"es"_s, .employee = u"emp_cashier"_s, .pin = u"4826"_s});
    auto &rig = s.rig;
    HeldSave server;
    logoRuleServer = &server;
    auto *page = rig.show(new LogoRulePage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] {
        auto *pill = rig.find<StatusPill>(u"settings-status"_s);
        return pill && pill->shownText() == u"SOLO LECTURA"_s;
    }));
    EXPECT_FALSE(page->button()->isEnabled());
    EXPECT_FALSE(page->findChild<PosSwitch *>()->isEnabled());
    // The first flag is for unsaved changes and the second for being allowed to edit.
    EXPECT_EQ(settingsFormStatus(true, false), SettingsFormStatus::unsaved);  // changes outrank the lock
}

TEST(SettingsKits, TheLoaderShowsBarsThenTheFailureThenThePageBuiltFromTheData) {
    SettingsRig s;
    auto &rig = s.rig;
    // Fails one request only, so the first load ends in the error and the retry gets a real
    // answer. It has to be set up before the loader is built, because the loader is already
    // loading when its constructor returns.
    rig.api.failNext(FakeFault::error(u"FORBIDDEN"_s, 403).on(u"GET"_s, u"/pos/ncf"_s));
    int built = 0;
    auto *loader = new SetupLoader<NcfOverview>(rig.context(), ncfOverviewProvider,
                                                [&](const ScreenContext &, const BusinessSetupSnapshot<NcfOverview> &) {
                                                    ++built;
                                                    auto *page = new QWidget;
                                                    page->setObjectName(u"built-page"_s);
                                                    return page;
                                                });
    EXPECT_TRUE(loader->loading());  // before the answer can arrive
    rig.show(loader);
    ASSERT_TRUE(rig.waitUntil([&] { return loader->failed() && rig.find(u"settings-failed"_s) != nullptr; }));
    // The builder needs the data, so it must not have been called for a load that failed.
    EXPECT_EQ(built, 0);
    rig.click(rig.find<ErrorState>(u"settings-failed"_s)->retryButton());
    ASSERT_TRUE(rig.waitUntil([&] { return loader->content() != nullptr; }));
    // The successful retry builds the page once, and the failed attempt before it leaves no second
    // copy.
    EXPECT_EQ(built, 1);
    EXPECT_NE(rig.find(u"built-page"_s), nullptr);
}

}  // namespace
}  // namespace ovra::test
