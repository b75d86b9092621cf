/*
 * Drives the configured printer service and checks both the outcome it returns and the bytes that
 * reach a local capture server or an in-memory Bluetooth link. The fixture holds the preferences,
 * session, locale and link, and hands them to a scope built on first use, so a test can change
 * them between prints. A typical test sets the session and printer, waits for each print to
 * finish, then waits for the server before decoding its jobs. Prints run one after another, so
 * jobs are indexed in the order they were sent.
 */
#include "core/hardware/printer/configured_printer.h"

#include "core/state/preferences.h"
#include "core/state/session_context.h"
#include "printer/capture_server.h"
#include "printer/escpos_decoder.h"
#include "printer/fake_bluetooth_printer_link.h"
#include "printer/sample_receipt.h"
#include "receipt_fixture.h"
#include "support/spin.h"
#include "support/wait.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::CaptureServer;
using test::decodeEscPos;

// A scope with the printer service as the app installs it, over temporary preferences, a signed-in session
// (or none), a Bluetooth link in memory, a counted logo fetch and a chosen system language.
class ConfiguredPrinter : public ::testing::Test {
protected:
    // Leaves a signed-in session and no printer, so a test that needs one must call usePrinter
    // first. The scope is not built here, which lets a test still change the system locale before
    // the service exists.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        preferences_ = std::make_shared<SharedPreferences>(SharedPreferences::load(dir_.filePath("prefs.json")));
        session_ = std::make_shared<PosContextController>();
        setSession(true);
    }

    // Replaces the value in the shared controller, so a scope that already exists sees the change
    // too. Signed out is a loaded value holding nothing, which is a different state from
    // loading().
    void setSession(bool signedIn, bool showLogo = true) {
        if (!signedIn) {
            session_->setState(PosContextValue::data(std::nullopt));
            return;
        }
        PosContext context;
        context.employeeName = QStringLiteral("Ana Rodríguez");
        // The spaces around the logo address matter: the first test expects the fetch to receive
        // it trimmed.
        context.bootstrap.business = BusinessInfo::fromJson(Json::parse(
            R"({"name": "Colmado Rosa", "logo_url": " https://cdn.test/logo.png ", "currency_code": "DOP"})"));
        context.bootstrap.settings.showLogoOnReceipt = showLogo;
        context.bootstrap.settings.receiptFooter = QStringLiteral("Vuelva pronto");
        session_->setState(PosContextValue::data(context));
    }

    Scope &scope() {
        if (!scope_) {
            // The factory and its two callbacks capture the fixture itself, so the fixture's
            // members must outlive the scope.
            scope_ = std::make_unique<Scope>(std::vector<Override>{
                overrideWithValue(sharedPreferencesProvider, preferences_),
                overrideWithValue(posContextProvider, session_),
                overrideWithValue(bluetoothPrinterLinkProvider, std::shared_ptr<BluetoothPrinterLink>(link_)),
                overrideWith(printerServiceProvider, [this](Ref &ref) -> std::shared_ptr<PrinterService> {
                    return std::make_shared<ConfiguredPrinterService>(
                        ref, ConfiguredPrinterService::Options{
                                 .fetchLogo = [this](QString address) -> QCoro::Task<std::optional<QByteArray>> {
                                     // Makes fetched_ a log of the fetches, which tests use both
                                     // to check the address and to count the calls.
                                     fetched_ << address;
                                     co_return test::sampleLogoPng();
                                 },
                                 .systemLocale = [this] { return systemLocale_; }});
                })});
        }
        return *scope_;
    }

    // The returned pointer lives until the end of the calling statement, so the service outlasts a
    // waitFor written around the print.
    std::shared_ptr<PrinterService> printer() { return scope().read(printerServiceProvider); }

    // Waits for the set task, so the next print starts only once the new configuration is in
    // place.
    void usePrinter(PrinterConfig config) {
        test::waitFor(scope().read(printerConfigProvider.notifier())->set(std::move(config)));
    }
    // Paper width decides the row length the tests count with: 48 characters at 80 mm and 32 at 58
    // mm.
    PrinterConfig networkPrinter(bool drawer = false, int paperMm = 80) const {
        return PrinterConfig{.kind = PrinterKind::network,
                             .address = QStringLiteral("127.0.0.1"),
                             .port = server_.port(),
                             .paperMm = paperMm,
                             .hasDrawer = drawer};
    }

    QTemporaryDir dir_;
    std::shared_ptr<SharedPreferences> preferences_;
    std::shared_ptr<PosContextController> session_;
    std::shared_ptr<test::FakeBluetoothPrinterLink> link_ = std::make_shared<test::FakeBluetoothPrinterLink>();
    QLocale systemLocale_{QLocale::Spanish, QLocale::DominicanRepublic};
    QStringList fetched_;
    CaptureServer server_;
    // Declared last so that it is destroyed first, while the members its callbacks use still
    // exist.
    std::unique_ptr<Scope> scope_;
};

const Sale kSale = test::saleFrom(R"({"id": "s1", "code": "V-0042", "sold_at": "2024-05-01T14:30:00",
    "lines": [{"name": "Pan", "quantity": 1, "unit_price_minor": 1000, "line_total_minor": 1000}],
    "payments": [{"method": "cash", "amount_minor": 1000}],
    "totals": {"subtotal_minor": 1000, "total_minor": 1000}, "receipt_url": "https://ovra.do/r/Abc"})");

// Pairs a name for the failure trace with a function that starts one print. The caller must wait
// for the returned task and keep the service alive meanwhile.
std::vector<std::pair<const char *, std::function<QCoro::Task<PrintOutcome>(PrinterService &)>>> everyPrint() {
    return {
        {"sale", [](PrinterService &p) { return p.printSale(kSale); }},
        {"refund", [](PrinterService &p) { return p.printRefund(kSale, 500); }},
        {"credit_payment",
         [](PrinterService &p) {
             return p.printCreditPayment(std::make_shared<CreditPaymentReceipt>(
                 CreditPaymentReceipt{.customerName = QStringLiteral("José"), .amountMinor = 5000}));
         }},
        {"x_report", [](PrinterService &p) { return p.printShiftReport(Shift{}, ShiftSummary{}, false); }},
        {"z_report", [](PrinterService &p) { return p.printShiftReport(Shift{}, ShiftSummary{}, true); }},
    };
}

// Five prints run, yet the log holds one address: the logo is fetched although nothing can be
// printed, and is then not fetched again. The empty event list shows that no connection reached
// the server.
TEST_F(ConfiguredPrinter, WithoutAPrinterEveryPrintIsNotConfiguredAndTheLogoIsStillFetched) {
    EXPECT_FALSE(printer()->configured());
    for (const auto &[name, print] : everyPrint()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::waitFor(print(*printer())), PrintOutcome::notConfigured);
    }
    EXPECT_EQ(fetched_, QStringList{QStringLiteral("https://cdn.test/logo.png")});
    EXPECT_EQ(test::waitFor(printer()->openDrawer()), PrintOutcome::notConfigured);
    EXPECT_TRUE(server_.events().isEmpty());
}

// The server must hold exactly one job, the drawer pulse, which shows that the five failed prints
// sent nothing.
TEST_F(ConfiguredPrinter, WithoutASessionEveryPrintFailsButTheDrawerOpens) {
    setSession(false);
    usePrinter(networkPrinter(true));
    for (const auto &[name, print] : everyPrint()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::waitFor(print(*printer())), PrintOutcome::failed);
    }
    EXPECT_TRUE(fetched_.isEmpty());
    EXPECT_EQ(test::waitFor(printer()->openDrawer()), PrintOutcome::ok);
    ASSERT_TRUE(server_.waitForReceived(1));
    EXPECT_EQ(server_.received(), (std::vector<QByteArray>{QByteArray::fromHex("1b70303330")}));

    // A session that is not loaded yet fails the same way, even with no printer.
    usePrinter(PrinterConfig{});
    session_->setState(PosContextValue::loading());
    // Having no printer gives notConfigured when a session is loaded, so failed here shows that
    // the missing session takes precedence.
    EXPECT_EQ(test::waitFor(printer()->printSale(kSale)), PrintOutcome::failed);
}

TEST_F(ConfiguredPrinter, PrintsTheSaleOnTheNetworkPrinterWithLogoLinkAndFooter) {
    usePrinter(networkPrinter(false, 58));
    EXPECT_TRUE(printer()->configured());
    EXPECT_EQ(test::waitFor(printer()->printSale(kSale)), PrintOutcome::ok);
    ASSERT_TRUE(server_.waitForReceived(1));
    const auto receipt = decodeEscPos(server_.received()[0]);
    EXPECT_FALSE(receipt.hasUnknown());
    ASSERT_EQ(receipt.rasters().size(), 1u);
    EXPECT_LE(receipt.rasters()[0].width(), 144);  // 140 dots at most on 58 mm paper, padded to whole bytes
    EXPECT_EQ(receipt.qrData(), QStringList{QStringLiteral("https://ovra.do/r/Abc")});
    const QStringList lines = receipt.lines();
    // "Venta V-0042" takes 12 of the 32 columns on 58 mm paper, and 20 spaces fill the row.
    EXPECT_TRUE(lines.contains(QStringLiteral("Venta V-0042") + QString(20, QLatin1Char(' '))));  // Spanish system
    EXPECT_TRUE(lines.contains(QStringLiteral("Vuelva pronto")));

    // Two receipts on the same address and paper fetch the logo once; without the setting, no logo at all.
    EXPECT_EQ(test::waitFor(printer()->printSale(kSale)), PrintOutcome::ok);
    EXPECT_EQ(fetched_.size(), 1);
    setSession(true, false);
    EXPECT_EQ(test::waitFor(printer()->printSale(kSale)), PrintOutcome::ok);
    // The third job is the one printed after the logo setting was turned off.
    ASSERT_TRUE(server_.waitForReceived(3));
    EXPECT_TRUE(decodeEscPos(server_.received()[2]).rasters().empty());
}

// One language choice and the row it must print. An empty chosen leaves the app language unset, so
// the system locale decides. The name becomes the test's suffix, so it must be unique and hold
// only letters, digits and underscores.
struct LanguageCase {
    const char *name;
    std::optional<QString> chosen;
    QLocale system;
    const char *saleRow;
};
class PrinterLanguage : public ConfiguredPrinter, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(PrinterLanguage, ReceiptsFollowTheAppsLanguageAndSpanishOtherwise) {
    const auto &c = GetParam();
    systemLocale_ = c.system;
    if (c.chosen) test::waitFor(scope().read(localeProvider.notifier())->set(AppLocale{*c.chosen}));
    usePrinter(networkPrinter());
    EXPECT_EQ(test::waitFor(printer()->printSale(kSale)), PrintOutcome::ok);
    ASSERT_TRUE(server_.waitForReceived(1));
    const QString row = QString::fromLatin1(c.saleRow);
    // The row is padded to 48 columns: "Sale V-0042" has 11 characters and gets 37 spaces, "Venta
    // V-0042" has 12 and gets 36.
    EXPECT_TRUE(decodeEscPos(server_.received()[0]).lines().contains(row + QString(48 - row.size(), QLatin1Char(' '))));
}

INSTANTIATE_TEST_SUITE_P(
    Printer, PrinterLanguage,
    ::testing::Values(LanguageCase{"english_chosen", QStringLiteral("en"), QLocale(QLocale::Spanish), "Sale V-0042"},
                      LanguageCase{"spanish_chosen", QStringLiteral("es"), QLocale(QLocale::English), "Venta V-0042"},
                      LanguageCase{"system_english", std::nullopt, QLocale(QLocale::English), "Sale V-0042"},
                      LanguageCase{"system_french_prints_spanish", std::nullopt, QLocale(QLocale::French),
                                   "Venta V-0042"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConfiguredPrinter, TheDrawerRule) {
    // A printer without a drawer: ok, and nothing is sent.
    usePrinter(networkPrinter(false));
    EXPECT_EQ(test::waitFor(printer()->openDrawer()), PrintOutcome::ok);
    // A drawer but no printer: not configured.
    usePrinter(PrinterConfig{.kind = PrinterKind::network, .hasDrawer = true});
    EXPECT_EQ(test::waitFor(printer()->openDrawer()), PrintOutcome::notConfigured);
    // A printer with a drawer: the pulse alone, no initialise and no cut.
    usePrinter(networkPrinter(true));
    EXPECT_EQ(test::waitFor(printer()->openDrawer()), PrintOutcome::ok);
    ASSERT_TRUE(server_.waitForReceived(1));
    // One open and one close in the whole log prove that the two earlier calls never connected,
    // though the first of them returned ok.
    EXPECT_EQ(server_.events(), (QStringList{QStringLiteral("open 1"), QStringLiteral("close 1")}));
    EXPECT_EQ(server_.received()[0], QByteArray::fromHex("1b70303330"));
}

TEST_F(ConfiguredPrinter, RefundCreditPaymentAndShiftReports) {
    // Must exist before the payment is printed: it fixes the local zone, four hours behind UTC, so
    // 18:00 UTC comes out as 14:00.
    const test::SantoDomingoTime zone;
    test::waitFor(scope().read(localeProvider.notifier())->set(AppLocale{QStringLiteral("en")}));
    usePrinter(networkPrinter());
    const auto receipt = std::make_shared<CreditPaymentReceipt>(
        CreditPaymentReceipt{.customerName = QStringLiteral("José Peña"),
                             .amountMinor = 150000,
                             .method = PayMethod::transfer,
                             .newBalanceMinor = 0,
                             .paidAt = QDateTime(QDate(2024, 5, 1), QTime(18, 0), Qt::UTC)});
    EXPECT_EQ(test::waitFor(printer()->printRefund(kSale, 1000)), PrintOutcome::ok);
    EXPECT_EQ(test::waitFor(printer()->printCreditPayment(receipt)), PrintOutcome::ok);
    Shift shift;
    shift.number = 7;
    EXPECT_EQ(test::waitFor(printer()->printShiftReport(shift, ShiftSummary{}, true)), PrintOutcome::ok);
    // A null receipt is reported as failed instead of being dereferenced.
    EXPECT_EQ(test::waitFor(printer()->printCreditPayment(nullptr)), PrintOutcome::failed);
    ASSERT_TRUE(server_.waitForReceived(3));

    const QStringList refund = decodeEscPos(server_.received()[0]).lines();
    EXPECT_TRUE(refund.contains(QStringLiteral("RETURN RECEIPT")));
    // Label and value sit at the two edges of the 48 columns: 13 + 31 + 4 here, and 14 + 26 + 8
    // for the payment method below.
    EXPECT_TRUE(
        refund.contains(QStringLiteral("Refund method") + QString(31, QLatin1Char(' ')) + QStringLiteral("Cash")));
    const QStringList payment = decodeEscPos(server_.received()[1]).lines();
    EXPECT_TRUE(payment.contains(QStringLiteral("2024-05-01 14:00")));  // local time, not 18:00 UTC
    EXPECT_TRUE(payment.contains(QStringLiteral("Payment method") + QString(26, QLatin1Char(' ')) +
                                 QStringLiteral("Transfer")));
    const QStringList report = decodeEscPos(server_.received()[2]).lines();
    EXPECT_TRUE(report.contains(QStringLiteral("Z REPORT")));
    EXPECT_TRUE(report.contains(QStringLiteral("Shift #7")));
    // The shift was given only a number, so the cashier's name comes from the session, with its
    // accent dropped.
    EXPECT_TRUE(report.contains(QStringLiteral("Cashier: Ana Rodriguez")));
}

TEST_F(ConfiguredPrinter, AFailingPrinterIsFailedAndAChangedConfigurationTakesEffectAtOnce) {
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of the block, which
        // leaves a port number with no listener, so the connection fails.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // Only the port is replaced; the kind and address of the working printer stay.
    usePrinter(networkPrinter().copyWith(std::nullopt, std::nullopt, closedPort));
    EXPECT_EQ(test::waitFor(printer()->printSale(kSale)), PrintOutcome::failed);
    usePrinter(networkPrinter());
    EXPECT_EQ(test::waitFor(printer()->printSale(kSale)), PrintOutcome::ok);
    ASSERT_TRUE(server_.waitForReceived(1));
}

TEST_F(ConfiguredPrinter, BluetoothPrintersGoThroughTheDevicesLink) {
    // Must match the address in the configuration below, or the fake link would not count the
    // printer as reachable.
    link_->reachable = {QStringLiteral("AA:BB:CC:00:11:22")};
    usePrinter(PrinterConfig{
        .kind = PrinterKind::bluetooth, .address = QStringLiteral("AA:BB:CC:00:11:22"), .hasDrawer = true});
    EXPECT_EQ(test::waitFor(printer()->printSale(kSale)), PrintOutcome::ok);
    EXPECT_EQ(test::waitFor(printer()->openDrawer()), PrintOutcome::ok);
    // Each job reaches the link as a single write. The receipt begins with initialise, while the
    // drawer job is the bare pulse.
    ASSERT_EQ(link_->writes.size(), 2u);
    EXPECT_TRUE(link_->writes[0].second.startsWith(QByteArray::fromHex("1b40")));
    EXPECT_EQ(link_->writes[1].second, QByteArray::fromHex("1b70303330"));

    // The printer stays listed as reachable, so this failure comes from sending the data.
    link_->acceptsData = false;
    EXPECT_EQ(test::waitFor(printer()->printSale(kSale)), PrintOutcome::failed);
}

}  // namespace
}  // namespace ovra
