/*
 * Checks how a printer configuration goes from JSON to a usable printer and back into stored
 * preferences. The first tests write and read PrinterConfig directly, including lenient reading
 * where bad fields fall back to defaults. The next one turns a configuration into a network or
 * Bluetooth transport. The last group puts PrinterConfigController on top of a real preferences
 * file in a temporary directory, where a write has to finish before a freshly loaded store can see
 * it.
 */
#include "core/hardware/printer/printer_config.h"

#include "core/state/preferences.h"
#include "printer/fake_bluetooth_printer_link.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

// The dumped text is compared character by character, so renaming, adding or reordering a key in
// toJson fails here even if reading still works.
TEST(PrinterConfig, WritesCompactJsonWithItsKeysInOrder) {
    const PrinterConfig config{.kind = PrinterKind::network,
                               .address = QStringLiteral("192.168.1.50"),
                               .port = 9100,
                               .name = QStringLiteral("Caja 1"),
                               .paperMm = 58,
                               .hasDrawer = true};
    EXPECT_EQ(config.toJson().dump(), R"({"kind":"network","address":"192.168.1.50","port":9100,)"
                                      R"("name":"Caja 1","paper_mm":58,"has_drawer":true})");
    EXPECT_EQ(PrinterConfig::fromJson(config.toJson()), config);
    // Defaults are written out too: an empty configuration still stores its port 9100, paper 80
    // and empty strings.
    EXPECT_EQ(PrinterConfig{}.toJson().dump(),
              R"({"kind":"none","address":"","port":9100,"name":"","paper_mm":80,"has_drawer":false})");
}

// The name becomes part of the test's name, so it must be unique and use letters, digits and
// underscores. The json must parse, because broken text would throw before fromJson runs.
struct ReadCase {
    const char *name;
    const char *json;
    PrinterConfig expected;
};
class PrinterConfigRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PrinterConfigRead, ReadsLeniently) {
    EXPECT_EQ(PrinterConfig::fromJson(Json::parse(GetParam().json)), GetParam().expected);
}

// Port and paper keep their defaults, 9100 and 80, so a case expecting plain kNet proves that a
// bad or missing value fell back to them.
const PrinterConfig kNet{.kind = PrinterKind::network, .address = QStringLiteral("10.0.0.9")};

// Fractions are cut, not rounded: 58.9 gives 58 and 9101.7 gives 9101. Paper 72 becomes 80, and a
// port of 1e12 becomes 9100. Strings are not converted, so "9100" counts as missing. An unknown
// kind drops to none but keeps the address. In copyWith a nullopt keeps the current value.
INSTANTIATE_TEST_SUITE_P(
    Printer, PrinterConfigRead,
    ::testing::Values(
        ReadCase{"paper_72_is_80", R"({"kind": "network", "address": "10.0.0.9", "paper_mm": 72})", kNet},
        ReadCase{"paper_58_9_is_58", R"({"kind": "network", "address": "10.0.0.9", "paper_mm": 58.9})",
                 kNet.copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 58)},
        ReadCase{"missing_port_is_9100", R"({"kind": "network", "address": "10.0.0.9"})", kNet},
        ReadCase{"port_number_truncated", R"({"kind": "network", "address": "10.0.0.9", "port": 9101.7})",
                 kNet.copyWith(std::nullopt, std::nullopt, 9101)},
        ReadCase{"unknown_kind_is_none", R"({"kind": "usb", "address": "10.0.0.9"})",
                 PrinterConfig{.address = QStringLiteral("10.0.0.9")}},
        ReadCase{"wrong_types_read_as_missing",
                 R"({"kind": 1, "address": 5, "port": "9100", "name": null, "paper_mm": "58", "has_drawer": "true"})",
                 PrinterConfig{}},
        ReadCase{"port_out_of_range_is_9100", R"({"kind": "network", "address": "10.0.0.9", "port": 1e12})", kNet},
        ReadCase{"not_an_object_is_the_default", R"(["network", "10.0.0.9"])", PrinterConfig{}},
        ReadCase{"bluetooth_with_drawer",
                 R"({"kind": "bluetooth", "address": "AA:BB:CC:00:11:22", "name": "PT-210", "has_drawer": true})",
                 PrinterConfig{.kind = PrinterKind::bluetooth,
                               .address = QStringLiteral("AA:BB:CC:00:11:22"),
                               .name = QStringLiteral("PT-210"),
                               .hasDrawer = true}}),
    [](const auto &info) { return std::string(info.param.name); });

// A kind without an address, or an address without a kind, gives a null transport instead of a
// printer that cannot connect.
TEST(PrinterConfig, TransportNeedsAKindAndAnAddress) {
    const auto link = std::make_shared<test::FakeBluetoothPrinterLink>();
    EXPECT_FALSE(PrinterConfig{.kind = PrinterKind::network}.configured());
    EXPECT_EQ(PrinterConfig{.kind = PrinterKind::network}.transport(link), nullptr);
    EXPECT_EQ(PrinterConfig{.address = QStringLiteral("10.0.0.9")}.transport(link), nullptr);

    // Port 9200 differs from the default, so this shows the configured port being passed on. The
    // cast gives null for a missing transport as well as for one of another type, hence the
    // assertion before net is used.
    const auto net =
        std::dynamic_pointer_cast<NetPrinter>(kNet.copyWith(std::nullopt, std::nullopt, 9200).transport(link));
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->address(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(net->port(), 9200);
    EXPECT_EQ(net->timeout(), std::chrono::milliseconds(4000));

    const PrinterConfig bt{.kind = PrinterKind::bluetooth, .address = QStringLiteral("AA:BB:CC:00:11:22")};
    const auto printer = std::dynamic_pointer_cast<BtPrinter>(bt.transport(link));
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->address(), QStringLiteral("AA:BB:CC:00:11:22"));

    // Exactly 58 selects the narrow paper; 57 is not matched to its nearest size but gets 80.
    EXPECT_EQ(PrinterConfig{.paperMm = 58}.paperSize(), PaperSize::mm58);
    EXPECT_EQ(PrinterConfig{.paperMm = 57}.paperSize(), PaperSize::mm80);
}

// Google Test builds a new fixture for each test, so each starts with an empty directory that is
// removed afterwards. Calling preferences twice with the same name loads the file again into a
// separate object, as a restart would.
class PrinterConfigStore : public ::testing::Test {
protected:
    std::shared_ptr<SharedPreferences> preferences(const QString &file = QStringLiteral("prefs.json")) {
        return std::make_shared<SharedPreferences>(SharedPreferences::load(dir_.filePath(file)));
    }
    QTemporaryDir dir_;
};

// A new controller is built for each check, which makes it read the preferences again: first with
// no entry, then with broken text, then with a valid one. Broken text must give the default, not
// an exception.
TEST_F(PrinterConfigStore, ReadsTheStoredTextAndFallsBackToNoPrinter) {
    auto prefs = preferences();
    EXPECT_EQ(PrinterConfigController(prefs).state(), PrinterConfig{});
    test::waitFor(prefs->setString(PreferenceKeys::printerConfig, QStringLiteral("{not json")));
    EXPECT_EQ(PrinterConfigController(prefs).state(), PrinterConfig{});
    test::waitFor(
        prefs->setString(PreferenceKeys::printerConfig, QStringLiteral(R"({"kind":"network","address":"10.0.0.9"})")));
    EXPECT_EQ(PrinterConfigController(prefs).state(), kNet);
}

TEST_F(PrinterConfigStore, SetTakesTheConfigurationAtOnceAndStoresItsText) {
    auto prefs = preferences();
    // The override makes the provider's controller use this test's file.
    Scope scope({overrideWithValue(sharedPreferencesProvider, prefs)});
    EXPECT_FALSE(scope.read(printerConfigProvider).configured());
    // The arguments are positional: kind, address, port, name, paper, drawer.
    const PrinterConfig chosen =
        kNet.copyWith(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("10.0.0.9"), 58, true);
    test::waitFor(scope.read(printerConfigProvider.notifier())->set(chosen));
    EXPECT_EQ(scope.read(printerConfigProvider), chosen);
    EXPECT_EQ(prefs->getString(PreferenceKeys::printerConfig),
              QStringLiteral(R"({"kind":"network","address":"10.0.0.9","port":9100,"name":"10.0.0.9",)"
                             R"("paper_mm":58,"has_drawer":true})"));
    // What was stored is what the next start reads.
    EXPECT_EQ(PrinterConfigController(preferences()).state(), chosen);
}

TEST_F(PrinterConfigStore, AFailedWriteReachesTheCallerAndTheNewConfigurationStays) {
    // The preferences file would live under a plain file, so it can never be written.
    QFile blocker(dir_.filePath(QStringLiteral("blocker")));
    // An empty file is enough: a path that goes through it as if it were a directory cannot be
    // created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto prefs = preferences(QStringLiteral("blocker/prefs.json"));
    PrinterConfigController controller(prefs);
    // The error travels through the returned future and is thrown again by waitFor. A caller must
    // not take it to mean that the old configuration is back, since the state already holds the
    // new one.
    EXPECT_THROW(test::waitFor(controller.set(kNet)), PreferencesWriteError);
    EXPECT_EQ(controller.state(), kNet);
}

}  // namespace
}  // namespace ovra
