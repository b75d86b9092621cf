/*
 * Checks the printed form of sales, refunds, credit payments and shift reports line by line. Input
 * parsed from JSON goes through one of the layout functions, which returns items; printed then
 * flattens these into marked strings that are compared with the expected lines. The paper width
 * given to the layout decides the wrapping: 58 mm means 32 columns and 80 mm means 48, with half
 * as many for big text. The column count given to printed affects just the length of the rules, so
 * both must be changed together. Accented letters are expected as plain ASCII.
 */
#include "core/hardware/printer/receipt_layout.h"

#include "receipt_fixture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace ovra {
namespace {

using test::printed;
using test::receiptOf;
using test::saleFrom;

// A one-line row: the left text, then the right text ending at the last column.
QString cols(const QString &left, const QString &right, int width) {
    // Both texts together must be no longer than width, since nothing is cut or wrapped here. With
    // an empty right side the result is padded to the full width: "Sale V-0042" has 11 characters,
    // so 21 spaces follow. The layout pads that row as well, and the comparison would fail without
    // them.
    return left + QString(width - left.size() - right.size(), QLatin1Char(' ')) + right;
}

const QString kRule32(32, QLatin1Char('-'));

// Amounts are in hundredths, so 95250 prints as RD$952.50. The fields are chosen to agree where
// rows depend on each other: subtotal 80720 plus tax 14530 is 95250, and 100000 received less
// 95250 leaves the change of 4750. The measured line is 1.5 times 8500, or 12750, and the last
// line's 45000 is 50000 less the discount of 5000.
constexpr const char *kGrocerySale = R"({
    "id": "s1", "code": "V-0042", "sold_at": "2024-05-01T14:30:00",
    "employee": {"name": "Ana Rodríguez"},
    "customer": {"name": "José Peña", "tax_id": "001-1234567-8"},
    "lines": [
        {"name": "Pan de agua", "quantity": 1, "unit_price_minor": 1000, "line_total_minor": 1000},
        {"name": "Refresco", "variant_label": "2 L", "quantity": 3, "unit_price_minor": 12500,
         "line_total_minor": 37500},
        {"name": "Queso de freír", "quantity": 1, "unit_price_minor": 8500, "line_total_minor": 12750,
         "measure": {"unit": "pound", "amount": 1.5, "unit_price_minor": 8500}},
        {"name": "Corte", "quantity": 1, "unit_price_minor": 50000, "line_total_minor": 45000,
         "staff_name": "Luis Peña"}
    ],
    "payments": [{"method": "cash", "amount_minor": 95250, "cash_received_minor": 100000}],
    "totals": {"line_discounts_minor": 5000, "ticket_discount_minor": 0, "subtotal_minor": 80720,
               "tax_minor": 14530, "total_minor": 95250},
    "change_minor": 4750})";

// Covers the four shapes a sale line can take here. A quantity of 1 prints the name and total
// alone; a quantity of 3 adds a "3 x" prefix and a row with the unit price; a measured line shows
// its amount with three decimals instead of a count; a line with a staff name adds a "By" row.
TEST(SaleReceipt, LaysOutASaleLineByLine) {
    const auto items = saleReceiptItems(receiptOf(saleFrom(kGrocerySale)), 58);
    // TOTAL is laid out in 16 columns because big characters are twice as wide: 5 for the word and
    // 9 for RD$952.50 leave two spaces. The "[B]" and "^" marks come from printed and take no room
    // on paper.
    const QStringList expected = {
        QStringLiteral("[B]^Colmado Rosa"),
        kRule32,
        cols(QStringLiteral("Sale V-0042"), QString(), 32),
        QStringLiteral("2024-05-01 14:30"),
        QStringLiteral("Cashier: Ana Rodriguez"),
        QStringLiteral("Customer: Jose Pena"),
        QStringLiteral("(001-1234567-8)"),
        kRule32,
        cols(QStringLiteral("Pan de agua"), QStringLiteral("RD$10.00"), 32),
        cols(QStringLiteral("3 x Refresco 2 L"), QStringLiteral("RD$375.00"), 32),
        QStringLiteral("  3 x RD$125.00"),
        cols(QStringLiteral("Queso de freir"), QStringLiteral("RD$127.50"), 32),
        QStringLiteral("  1.500 lb x RD$85.00"),
        cols(QStringLiteral("Corte"), QStringLiteral("RD$450.00"), 32),
        QStringLiteral("  By Luis Pena"),
        kRule32,
        cols(QStringLiteral("Subtotal"), QStringLiteral("RD$807.20"), 32),
        cols(QStringLiteral("Discounts"), QStringLiteral("-RD$50.00"), 32),
        cols(QStringLiteral("ITBIS"), QStringLiteral("RD$145.30"), 32),
        QStringLiteral("[B]") + cols(QStringLiteral("TOTAL"), QStringLiteral("RD$952.50"), 16),
        kRule32,
        cols(QStringLiteral("Cash"), QStringLiteral("RD$952.50"), 32),
        // The amount received sits under its payment, indented, still ending at the last column.
        QStringLiteral("  ") + cols(QStringLiteral("Received"), QStringLiteral("RD$1,000.00"), 30),
        QStringLiteral("[b]") + cols(QStringLiteral("Change"), QStringLiteral("RD$47.50"), 32),
        QStringLiteral("<feed 1>"),
        QStringLiteral("[b]^Thank you for your purchase!"),
        QStringLiteral("<feed 3>"),
    };
    EXPECT_EQ(printed(items, 32), expected);
}

// The same sale is laid out for both papers, so a width fixed in the layout code would fail on one
// of them. Its total, RD$1,000.00, is long enough to split the big row on narrow paper but not on
// wide paper.
TEST(SaleReceipt, ColumnsFollowThePaper) {
    const Sale sale = saleFrom(R"({"id": "s1", "code": "V-1", "totals": {"subtotal_minor": 100000,
                                   "total_minor": 100000}})");
    const QStringList narrow = printed(saleReceiptItems(receiptOf(sale), 58), 32);
    const QStringList wide = printed(saleReceiptItems(receiptOf(sale), 80), 48);
    EXPECT_TRUE(narrow.contains(cols(QStringLiteral("Subtotal"), QStringLiteral("RD$1,000.00"), 32)));
    EXPECT_TRUE(wide.contains(cols(QStringLiteral("Subtotal"), QStringLiteral("RD$1,000.00"), 48)));
    // An 11-character amount does not fit beside TOTAL in 16 big columns: it goes flush right below.
    const auto at = narrow.indexOf(QStringLiteral("[B]TOTAL"));
    // indexOf compares whole lines, so it finds TOTAL just when the word stands alone. The
    // assertion has to stop the test if it does not, because the next line reads the entry after
    // it.
    ASSERT_GE(at, 0);
    EXPECT_EQ(narrow[at + 1], QStringLiteral("[B]     RD$1,000.00"));
    EXPECT_TRUE(
        wide.contains(QStringLiteral("[B]") + cols(QStringLiteral("TOTAL"), QStringLiteral("RD$1,000.00"), 24)));
    // No discounts, tax or tips: none of their rows.
    for (const QString &line : narrow) {
        // The first two labels would open their lines. TOTAL PAID is printed bold, so it would
        // come after a "[b]" mark and needs a search inside the line.
        EXPECT_FALSE(line.startsWith(QLatin1String("Discounts")) || line.startsWith(QLatin1String("ITBIS")) ||
                     line.contains(QLatin1String("TOTAL PAID")))
            << line.toStdString();
    }
}

// Follows the text a shop sets itself, from the name at the top to the footer, through wrapping,
// folding to ASCII and the joining of broken lines.
TEST(SaleReceipt, BusinessBlockHeaderAndClosingText) {
    ReceiptData data = receiptOf(saleFrom(R"({"id": "s1", "code": "V-1"})"), ReceiptLabels::spanish());
    // The name is big and wraps at 16 columns: "Colmado y Barberia" would need 18. The address
    // wraps at 32, and its last word would bring it to 33. The phone is written with long dashes,
    // which must come out as plain hyphens.
    data.business = BusinessInfo::fromJson(Json::parse(R"({"name": "Colmado y Barbería Doña Rosa del Barrio",
        "rnc": "131-12345-6", "address": "Calle El Conde #45, Zona Colonial", "phone": "809–555–0123"})"));
    // The line break and the run of spaces each become one space before the text is wrapped, so
    // the header prints as a single line.
    data.header = QStringLiteral("¡Abierto todos\nlos   días!");
    const QStringList lines = printed(saleReceiptItems(data, 58), 32);
    // Eight lines cover the business block and the header after it; the name takes three of them
    // and the address two.
    const QStringList head = lines.mid(0, 8);
    EXPECT_EQ(head, (QStringList{QStringLiteral("[B]^Colmado y"), QStringLiteral("[B]^Barberia Dona"),
                                 QStringLiteral("[B]^Rosa del Barrio"), QStringLiteral("^RNC 131-12345-6"),
                                 QStringLiteral("^Calle El Conde #45, Zona"), QStringLiteral("^Colonial"),
                                 QStringLiteral("^809-555-0123"), QStringLiteral("^Abierto todos los dias!")}));
    // No footer: the thanks text, folded; the opening "¡" is left out (plain ASCII has none).
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{QStringLiteral("<feed 1>"), QStringLiteral("[b]^Gracias por su compra!"),
                           QStringLiteral("<feed 3>")}));

    // A footer of spaces prints no closing text at all; a footer of several lines is re-flowed.
    data.footer = QStringLiteral("   ");
    const QStringList quiet = printed(saleReceiptItems(data, 58), 32);
    EXPECT_EQ(quiet.mid(quiet.size() - 2), (QStringList{kRule32, QStringLiteral("<feed 3>")}));
    // The single feed belongs to the closing text and must go with it. A footer that was never set
    // behaves differently from one of spaces: it brings in the default thanks.
    EXPECT_FALSE(quiet.contains(QStringLiteral("<feed 1>")));
    data.footer = QStringLiteral("Vuelva\npronto");
    EXPECT_TRUE(printed(saleReceiptItems(data, 58), 32).contains(QStringLiteral("[b]^Vuelva pronto")));
}

// The RNC, the phone and the cashier's name wrap at the paper's width like every other line, instead of running
// past the edge for the printer to break out of alignment.
TEST(SaleReceipt, LongRncPhoneAndCashierWrap) {
    ReceiptData data = receiptOf(saleFrom(R"({"id": "s1", "code": "V-1",
        "employee": {"name": "María Altagracia de los Santos Fernández"}})"),
                                 ReceiptLabels::spanish());
    // The raw string uses the delimiter json because the text contains a closing parenthesis
    // followed by a quote, which would end an ordinary raw string too early.
    data.business = BusinessInfo::fromJson(Json::parse(R"json({"name": "Rosa",
        "rnc": "131-12345-6 / 401-98765-4 (sucursal)",
        "phone": "809-555-0123 / 829-555-0199 / 849-555-0111"})json"));
    const QStringList lines = printed(saleReceiptItems(data, 58), 32);
    // Looks at each text line for overflow, whatever block it comes from. Feeds are skipped, and
    // the style and centring marks are removed first because they are not printed. The limit is
    // that of normal text, so it does not prove that a big line stays within 16 columns.
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('<'))) continue;
        QString text = line;
        text.remove(QRegularExpression(QStringLiteral("^(\\[[bB]\\])?\\^?")));
        EXPECT_LE(text.size(), 32) << line.toStdString();
    }
    // Lines break at spaces, so a slash stays at the end of the line it follows. "RNC 131-12345-6
    // / 401-98765-4" takes 29 columns and the next word needs 11 more with its space. The cashier
    // line reaches 31, leaving no room for "Santos".
    EXPECT_TRUE(lines.contains(QStringLiteral("^RNC 131-12345-6 / 401-98765-4")));
    EXPECT_TRUE(lines.contains(QStringLiteral("^(sucursal)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("^809-555-0123 / 829-555-0199 /")));
    EXPECT_TRUE(lines.contains(QStringLiteral("^849-555-0111")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Cajero: Maria Altagracia de los")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Santos Fernandez")));

    const Shift shift =
        Shift::fromJson(Json::parse(R"({"id": "sh1", "number": 1, "opened_at": "2024-05-01T08:00:00"})"));
    // The shift report takes the cashier's name as its own argument, not from a sale, so its
    // wrapping is checked separately.
    const QStringList report =
        printed(shiftReportItems(data.business, QStringLiteral("María Altagracia de los Santos Fernández"),
                                 ReceiptLabels::spanish(), 58, shift,
                                 ShiftSummary::fromJson(Json::parse(R"({"expected_cash_minor": 0})")), false),
                32);
    EXPECT_TRUE(report.contains(QStringLiteral("Cajero: Maria Altagracia de los")));
    EXPECT_TRUE(report.contains(QStringLiteral("Santos Fernandez")));
}

// Reads the rows after TOTAL on wide paper. TOTAL PAID is the sale plus its tips: 80000 + 8000 +
// 2000 gives RD$900.00. A tip without a staff name prints the bare label, and a deposit is shown
// with a minus because it was paid earlier. The credit amount of 0 adds no row of its own, yet the
// new balance and the due date still print.
TEST(SaleReceipt, TipsDepositsBankTransfersAndCredit) {
    const Sale sale = saleFrom(R"({
        "id": "s1", "code": "V-1",
        "totals": {"subtotal_minor": 80000, "total_minor": 80000},
        "tips": [{"staff_name": "Luis Peña", "amount_minor": 8000}, {"amount_minor": 2000}],
        "payments": [
            {"method": "appointment_deposit", "amount_minor": 20000, "appointment_number": "A-17"},
            {"method": "transfer", "amount_minor": 40000, "bank_account": {"bank_name": "Banreservas", "last4": "4321"}},
            {"method": "card", "amount_minor": 30000, "reference": "7788"},
            {"method": "cash", "amount_minor": 10000, "cash_received_minor": 10000}
        ],
        "credit": {"amount_minor": 0, "balance_after_minor": 150000, "due_date": "2024-05-16"}})");
    const QStringList lines = printed(saleReceiptItems(receiptOf(sale), 80), 48);
    // Finding the TOTAL row first keeps the check independent of how many lines the header takes.
    // The ten lines after it are then compared in order, so an extra or missing row among them
    // fails.
    const auto from =
        lines.indexOf(QStringLiteral("[B]") + cols(QStringLiteral("TOTAL"), QStringLiteral("RD$800.00"), 24));
    ASSERT_GE(from, 0);
    EXPECT_EQ(lines.mid(from + 1, 10),
              (QStringList{
                  cols(QStringLiteral("Tip Luis Pena"), QStringLiteral("RD$80.00"), 48),
                  cols(QStringLiteral("Tip"), QStringLiteral("RD$20.00"), 48),
                  QStringLiteral("[b]") + cols(QStringLiteral("TOTAL PAID"), QStringLiteral("RD$900.00"), 48),
                  QString(48, QLatin1Char('-')),
                  cols(QStringLiteral("Appt. deposit A-17"), QStringLiteral("-RD$200.00"), 48),
                  cols(QStringLiteral("Transfer - Banreservas ...4321"), QStringLiteral("RD$400.00"), 48),
                  cols(QStringLiteral("Card ...7788"), QStringLiteral("RD$300.00"), 48),
                  // Cash received equal to the amount: no received row.
                  cols(QStringLiteral("Cash"), QStringLiteral("RD$100.00"), 48),
                  QStringLiteral("[b]") + cols(QStringLiteral("New balance"), QStringLiteral("RD$1,500.00"), 48),
                  cols(QStringLiteral("Due"), QStringLiteral("2024-05-16"), 48),
              }));
}

// The expected list may stop wherever the case has made its point, since the test compares just as
// many lines as it holds.
struct FiscalCase {
    const char *name;
    const char *saleJson;
    QStringList expected;  // what follows the last payment row
};
class SaleFiscal : public ::testing::TestWithParam<FiscalCase> {};

// The card payment marks where the block starts, so a case must include one of 1000 without a
// reference. Otherwise the row would read differently and the assertion would stop the test.
TEST_P(SaleFiscal, PrintsTheTaxReceiptBlock) {
    const auto &c = GetParam();
    const QStringList lines = printed(saleReceiptItems(receiptOf(saleFrom(c.saleJson)), 58), 32);
    const auto payment = lines.indexOf(cols(QStringLiteral("Card"), QStringLiteral("RD$10.00"), 32));
    ASSERT_GE(payment, 0);
    EXPECT_EQ(lines.mid(payment + 1, c.expected.size()), c.expected);
}

// With a number, the type and the number are printed. Without one, the text depends on the sale's
// code: an empty code promises the number on syncing, even though that case also carries a review
// flag, while a sale with a code and a flag is pending. With no fiscal data there is no rule or
// block. The bare path must drop the caption together with the QR code, so the thanks text follows
// the feed at once.
INSTANTIATE_TEST_SUITE_P(
    Receipt, SaleFiscal,
    ::testing::Values(FiscalCase{"ncf_number",
                                 R"({"id": "s1", "code": "V-1", "payments": [{"method": "card", "amount_minor": 1000}],
                       "fiscal": {"ncf_type": "B01", "ncf": "B0100000042"}})",
                                 {kRule32, QStringLiteral("^Tax receipt B01"), QStringLiteral("[b]^B0100000042"),
                                  QStringLiteral("<feed 1>")}},
                      FiscalCase{
                          "offline_sale_gets_it_when_synced",
                          R"({"id": "s1", "code": "", "local_code": "C1-0007", "review_flags": ["x"],
                       "payments": [{"method": "card", "amount_minor": 1000}], "fiscal": {"ncf_type": "B02"}})",
                          {kRule32, QStringLiteral("^Tax receipt: issued when synced"), QStringLiteral("<feed 1>")}},
                      FiscalCase{"server_sale_under_review_is_pending",
                                 R"({"id": "s1", "code": "V-1", "review_flags": ["ncf_exhausted"],
                       "payments": [{"method": "card", "amount_minor": 1000}], "fiscal": {"ncf_type": "B02"}})",
                                 {kRule32, QStringLiteral("^Tax receipt pending"), QStringLiteral("<feed 1>")}},
                      FiscalCase{"receipt_link_gets_a_qr",
                                 R"({"id": "s1", "code": "V-1", "payments": [{"method": "card", "amount_minor": 1000}],
                       "receipt_url": "https://ovra.do/r/Abc"})",
                                 {QStringLiteral("<feed 1>"), QStringLiteral("^Scan to see your digital receipt"),
                                  QStringLiteral("<qr https://ovra.do/r/Abc>"), QStringLiteral("<feed 1>")}},
                      // A copy kept while the receipt pages' address was not set: no phone opens a bare path.
                      FiscalCase{"bare_path_gets_no_qr",
                                 R"({"id": "s1", "code": "", "local_code": "C1-0008",
                       "payments": [{"method": "card", "amount_minor": 1000}], "receipt_url": "/ticket/tokC8"})",
                                 {QStringLiteral("<feed 1>"), QStringLiteral("[b]^Thank you for your purchase!")}}),
    [](const auto &info) { return std::string(info.param.name); });

// The sale has both codes, and the slip shows the local one. The method is read from the sale's
// payment, but the amount is the one passed in: 123450 prints although the payment was 1000.
TEST(RefundReceipt, NamesTheSaleTheAmountAndTheMethod) {
    const Sale sale = saleFrom(R"({"id": "s1", "code": "V-9", "local_code": "C1-0003",
                                   "payments": [{"method": "transfer", "amount_minor": 1000}]})");
    // The time is passed in, so the printed date does not depend on when the test runs. It is a
    // local time and prints unchanged in whatever zone the machine uses.
    const QDateTime now(QDate(2024, 6, 2), QTime(9, 5));
    const QStringList lines =
        printed(refundReceiptItems(receiptOf(sale, ReceiptLabels::spanish()), 123450, 58, now), 32);
    // DEVUELTO and its amount need 8 + 11 columns, more than the 16 of big text, so the amount
    // moves below and is pushed right by 5 spaces. "Metodo de reembolso" has 19 characters, one
    // more than fits, and the value sits beside the last line of the wrapped label.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("[B]^Colmado Rosa"),
                         kRule32,
                         QStringLiteral("[b]^COMPROBANTE DE DEVOLUCION"),
                         cols(QStringLiteral("Venta C1-0003"), QString(), 32),
                         QStringLiteral("2024-06-02 09:05"),
                         kRule32,
                         QStringLiteral("[B]DEVUELTO"),
                         QStringLiteral("[B]     RD$1,234.50"),
                         // The method leaves 18 columns for the label, which wraps.
                         QStringLiteral("Metodo de"),
                         cols(QStringLiteral("reembolso"), QStringLiteral("Transferencia"), 32),
                         QStringLiteral("<feed 3>"),
                     }));
}

TEST(CreditPaymentReceipt, PrintsThePaymentInLocalTime) {
    // Must exist before the layout runs, since that is when the time is converted. Its destructor
    // puts the old zone back for the tests that follow.
    const test::SantoDomingoTime zone;
    const QDateTime paidAt(QDate(2024, 5, 1), QTime(18, 0), Qt::UTC);
    const BusinessInfo business = BusinessInfo::fromJson(Json::parse(R"({"name": "Colmado Rosa"})"));
    // Four of the arguments are plain amounts that the compiler cannot tell apart: 150000 paid,
    // 350000 still owed, 200000 received and 50000 change. Each has a different value here, so
    // swapping two of them changes the expected lines.
    const QStringList lines =
        printed(creditPaymentItems(150000, paidAt, 350000, business, 200000, 50000, QStringLiteral("José Peña"),
                                   ReceiptLabels::english(), QStringLiteral("Cash"), 80),
                48);
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("[B]^Colmado Rosa"),
                         QString(48, QLatin1Char('-')),
                         QStringLiteral("[b]^PAYMENT"),
                         QStringLiteral("2024-05-01 14:00"),  // 18:00 UTC is 14:00 four hours west
                         QStringLiteral("Customer: Jose Pena"),
                         QString(48, QLatin1Char('-')),
                         QStringLiteral("[B]") + cols(QStringLiteral("TOTAL"), QStringLiteral("RD$1,500.00"), 24),
                         cols(QStringLiteral("Payment method"), QStringLiteral("Cash"), 48),
                         cols(QStringLiteral("Received"), QStringLiteral("RD$2,000.00"), 48),
                         QStringLiteral("[b]") + cols(QStringLiteral("Change"), QStringLiteral("RD$500.00"), 48),
                         QString(48, QLatin1Char('-')),
                         QStringLiteral("[b]") + cols(QStringLiteral("New balance"), QStringLiteral("RD$3,500.00"), 48),
                         QStringLiteral("<feed 3>"),
                     }));
}

// Prints the same shift twice, once still open and once closing, and builds both expectations from
// shared parts so that the differences stand out: the title and the counted rows.
TEST(ShiftReport, XAndZReports) {
    const BusinessInfo business = BusinessInfo::fromJson(Json::parse(R"({"name": "Colmado Rosa"})"));
    // The counted cash comes from the shift, while the other amounts come from the summary.
    const Shift shift = Shift::fromJson(Json::parse(
        R"({"id": "sh1", "number": 12, "opened_at": "2024-05-01T08:00:00", "counted_cash_minor": 250000})"));
    // Expected cash is printed as given, not added up from the rows above it: the float, the sales
    // and the cash out alone would make 247500, but the report shows RD$2,500.00.
    const ShiftSummary summary = ShiftSummary::fromJson(Json::parse(R"({
        "opening_float_minor": 100000, "cash_sales_minor": 150000, "cash_in_minor": 0, "cash_out_minor": 2500,
        "cash_refunds_minor": 0, "expected_cash_minor": 250000,
        "sales": {"total_minor": 300000, "tax_minor": 0, "discounts_minor": 0},
        "by_method": [{"method": "cash", "total_minor": 150000}, {"method": "ovra_pay", "total_minor": 150000}]})"));
    // Cash out is stored as a positive 2500, and the layout adds the minus.
    const QStringList body = {
        kRule32,
        cols(QStringLiteral("Opening float"), QStringLiteral("RD$1,000.00"), 32),
        cols(QStringLiteral("Cash sales"), QStringLiteral("RD$1,500.00"), 32),
        cols(QStringLiteral("Cash in"), QStringLiteral("RD$0.00"), 32),
        cols(QStringLiteral("Cash out"), QStringLiteral("-RD$25.00"), 32),
        // A zero never shows a minus.
        cols(QStringLiteral("Cash refunds"), QStringLiteral("RD$0.00"), 32),
        QStringLiteral("[b]") + cols(QStringLiteral("Expected cash"), QStringLiteral("RD$2,500.00"), 32),
    };
    // The two methods add up to the sales of 300000. Zero discounts still get a row, unlike on a
    // sale receipt, while the zero tax has none.
    const QStringList sales = {
        kRule32,
        QStringLiteral("[b]") + cols(QStringLiteral("Sales"), QStringLiteral("RD$3,000.00"), 32),
        cols(QStringLiteral("Cash"), QStringLiteral("RD$1,500.00"), 32),
        cols(QStringLiteral("Ovra Pay"), QStringLiteral("RD$1,500.00"), 32),
        cols(QStringLiteral("Discounts"), QStringLiteral("RD$0.00"), 32),
        QStringLiteral("<feed 3>"),
    };
    const QStringList head = {QStringLiteral("[B]^Colmado Rosa"), kRule32};
    const QStringList who = {QStringLiteral("Shift #12"), QStringLiteral("2024-05-01 08:00"),
                             QStringLiteral("Cashier: Maria Gomez")};

    const QStringList x = printed(
        shiftReportItems(business, QStringLiteral("María Gómez"), ReceiptLabels::english(), 58, shift, summary, false),
        32);
    // The shift already holds a count, but with the last argument false it must not appear on the
    // report.
    EXPECT_EQ(x, head + QStringList{QStringLiteral("[b]^X REPORT")} + who + body + sales);

    // Closing with a count: counted cash and the difference (0 when the shift has none).
    const QStringList z = printed(
        shiftReportItems(business, QStringLiteral("María Gómez"), ReceiptLabels::english(), 58, shift, summary, true),
        32);
    // These rows go between the expected cash and the sales block, so the three cash figures are
    // read together.
    const QStringList counted = {
        cols(QStringLiteral("Counted cash"), QStringLiteral("RD$2,500.00"), 32),
        QStringLiteral("[b]") + cols(QStringLiteral("Difference"), QStringLiteral("RD$0.00"), 32),
    };
    EXPECT_EQ(z, head + QStringList{QStringLiteral("[b]^Z REPORT")} + who + body + counted + sales);
}

}  // namespace
}  // namespace ovra
