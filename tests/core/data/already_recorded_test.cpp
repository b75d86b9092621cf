// A keyed write refused "ALREADY_EXISTS" was carried out by an earlier send whose answer was lost: the repository
// gives the write's result from what the refusal names, or from what the server gives when asked, and passes the
// refusal on only where nothing can tell it what the write made.

#include "core/data/pos_repository.h"

#include "fake_api/fake_api.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace ovra {
namespace {

using test::FakeApi;
using test::FakeFault;

// The members build on one another in declaration order: the client is made from the fake's
// address and the repository from the client. Reordering them would initialise one from another
// that does not exist yet, and on destruction the repository goes first and the fake last.
struct RecordedFixture {
    FakeApi api;
    ApiClient client{api.baseAddress()};
    PosRepository repo{client};

    // Seeds what a follow-up read can find. The stored sale has 5000 of 10000 refunded, while the
    // sale named in refusals says 10000, so a result shows which of the two it was read from.
    RecordedFixture() {
        api.seedDemo();
        client.setDeviceSecret(api.addDevice("reg_1"));
        client.setRegisterId(QStringLiteral("reg_1"));
        client.setStaffToken(api.addSession("emp_owner"));
        api.data().sales.push_back(Json{{"id", "sale_r"},
                                        {"code", "V-00001"},
                                        {"status", "partially_refunded"},
                                        {"totals", {{"total_minor", 10000}, {"refunded_minor", 5000}}}});
        // Shares its id with the payment that creditPayment sends, so asking for CP1 after the
        // refusal finds a record. The balance in the fetched result does not come from here but
        // from the account of cust_1.
        api.data().creditPayments.push_back(
            Json{{"id", "CP1"}, {"client_id", "cust_1"}, {"amount_minor", 1500}, {"status", "completed"}});
    }
    // The requests after the refused write: "GET /pos/sales/sale_r".
    [[nodiscard]] QStringList after(const QString &route) const {
        QStringList out;
        bool seen = false;
        for (const auto &r : api.requests()) {
            // Tested before the flag is set below, so the refused POST itself stays out of the
            // list, while a second POST to the same route would show up in it.
            if (seen) out << r.method + QLatin1Char(' ') + r.path;
            if (r.method == QLatin1String("POST") && r.path == route) seen = true;
        }
        return out;
    }
};

// One refused write: the route that refuses, the details the refusal carries, the call to make,
// and what must come of it. A null `details` stands for a refusal that names nothing, which forces
// the repository to ask the server or give up.
struct RecordedCase {
    const char *name;
    const char *route;
    Json details;
    std::function<QString(RecordedFixture &)> write;
    const char *result;  // what the write gives, or "refused <code>"
    QStringList asked;   // the requests it made to learn it
};

// GoogleTest finds this overload by argument lookup and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const RecordedCase &c, std::ostream *os) {
    *os << c.name;
}

// The refund id makes this a keyed write, unlike unkeyedReturn below. The refunded amount is part
// of the text because it differs by source: 10000 from the refusal, 5000 from the stored sale.
QString returnSale(RecordedFixture &f) {
    const SaleReturnRequest request{.refundId = QStringLiteral("RF1"),
                                    .lines = {{.orderItemId = QStringLiteral("line_1"), .quantity = 1}}};
    const Sale sale = test::waitFor(f.repo.returnSale("sale_r", request));
    // The two-argument arg() fills %1 and %2 in one pass, and the next call fills the lowest
    // marker left, %3, giving for example "sale_r refunded 10000".
    return QStringLiteral("%1 %2 %3").arg(sale.id, wire(sale.status)).arg(sale.refundedMinor);
}

// The status alone tells the sources apart here: "refunded" comes from the refusal's sale,
// "partially_refunded" from the stored one.
QString voidSale(RecordedFixture &f) {
    const Sale sale = test::waitFor(f.repo.voidSale("sale_r", SaleVoidRequest{.refundId = QStringLiteral("VD1")}));
    return QStringLiteral("%1 %2").arg(sale.id, wire(sale.status));
}

// The result joins a payment and the client's account, so a refusal that names neither costs two
// reads. The refusal's balance of 7 cannot be mistaken for the 125000 of the fetched account.
QString creditPayment(RecordedFixture &f) {
    const CreditPaymentResult r = test::waitFor(f.repo.createCreditPayment(
        Json{{"id", "CP1"}, {"client_id", "cust_1"}, {"amount_minor", 1500}, {"method", "cash"}}));
    return QStringLiteral("%1 %2").arg(r.payment.id).arg(r.account.row.balanceMinor);
}

// Both payout cases expect the same "PO1 2000", since the fallback repeats the values sent here.
// Only the list of later requests shows whether the repository looked the payout up first.
QString payout(RecordedFixture &f) {
    const StaffPayout p = test::waitFor(f.repo.createPayout("pro_pedro", Json{{"id", "PO1"},
                                                                              {"period_from", "2024-03-01"},
                                                                              {"period_to", "2024-03-15"},
                                                                              {"amount_minor", 2000},
                                                                              {"method", "cash"}}));
    return QStringLiteral("%1 %2").arg(p.id).arg(p.amountMinor);
}

// The flag is formatted as a number, so a closed shift reads "sh_1 0". The answer also holds a
// summary, and a refusal without details passes on with no further request.
QString closeShift(RecordedFixture &f) {
    const ClosedShift c = test::waitFor(f.repo.closeShift("sh_1", Json{{"counted_cash_minor", 500}}));
    return QStringLiteral("%1 %2").arg(c.shift.id).arg(c.shift.isOpen);
}

// The key BK1 travels beside the body, not in it, and the account's own id is different (bank_7 in
// the named case). With no details, nothing sent here leads to that id.
QString bankAccount(RecordedFixture &f) {
    const BankAccount a = test::waitFor(f.repo.createBankAccount(Json{{"bank", "BHD"}}, QStringLiteral("BK1")));
    return a.id;
}

// The default request carries no refund id. Its case still answers with a refusal that names the
// sale, so the expected refusal shows that the missing key decides, not missing details.
QString unkeyedReturn(RecordedFixture &f) {
    const Sale sale = test::waitFor(f.repo.returnSale("sale_r", SaleReturnRequest{}));
    return sale.id;
}

// The "none" stands in for an absent number: the stored sale has no fiscal data, so a fetched
// answer reads "sale_r none", whereas the refusal's sale brings B0100000004.
QString invoice(RecordedFixture &f) {
    const Sale sale = test::waitFor(f.repo.invoiceSale("sale_r", SaleInvoiceRequest{.customerId = "cust_3"}, "INV1"));
    return sale.id + QLatin1Char(' ') + sale.ncf.value_or(QStringLiteral("none"));
}

// The id p_made occurs only in the refusal's details, so seeing it in the result proves that the
// product was read from there and not put together from the request.
QString product(RecordedFixture &f) {
    const SavedProduct saved =
        test::waitFor(f.repo.createProduct(NewProduct{.name = "Queso", .priceMinor = 100}, "NP1"));
    return saved.product.id + QLatin1Char(' ') + saved.product.name;
}

// As with products, the key NC1 is not the id of the new category; cat_made can only come from the
// refusal.
QString category(RecordedFixture &f) {
    return test::waitFor(f.repo.createCategory(QStringLiteral("Quesos"), "NC1")).category.id;
}

// The request is left at its defaults because the refusal comes before its content matters; the
// details give the new person under "member".
QString professional(RecordedFixture &f) {
    return test::waitFor(f.repo.createStaff(StaffMemberRequest{}, "NS1")).id;
}

// Returns a fixed word because only the outcome counts: reaching the return would mean the refusal
// had been taken for success, and the case expects it to be thrown.
QString queuedSale(RecordedFixture &f) {
    (void)test::waitFor(f.repo.submit(OutboxKind::saleCreate, Json{{"client_sale_id", "S1"}}));
    return QStringLiteral("sent");
}

class AlreadyRecorded : public ::testing::TestWithParam<RecordedCase> {};

// Makes the write's route refuse, runs the write, and turns either ending into one string, so
// successes and passed-on refusals share one comparison. Another kind of exception is not caught
// and fails the test.
TEST_P(AlreadyRecorded, CountsAsTheWritesSuccess) {
    const auto &c = GetParam();
    RecordedFixture f;
    // The fault is tied to this method and route, so the GETs that may follow get the fake's real
    // answers.
    f.api.failNext(FakeFault::error("ALREADY_EXISTS", 409, c.details).on("POST", c.route));
    QString result;
    try {
        result = c.write(f);
    } catch (const ApiException &e) {
        result = QStringLiteral("refused ") + e.code();
    }
    EXPECT_EQ(result, QString::fromLatin1(c.result));
    // The result alone is not enough: a named case must also make no further request, and a
    // fetched one exactly those listed, in that order.
    EXPECT_EQ(f.after(QString::fromLatin1(c.route)), c.asked);
}

// Says fully refunded on purpose, against the half-refunded stored sale. If both agreed, the named
// cases could pass with a result that was never read from the refusal.
const Json kNamedSale{{"sale", {{"id", "sale_r"}, {"status", "refunded"}, {"totals", {{"refunded_minor", 10000}}}}}};

// Cases come in up to three kinds: "named" reads the refusal's details, "fetched" or "as_sent" has
// none and asks the server, and "passes_on" ends in the refusal. The names become test names, so
// each must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Repository, AlreadyRecorded,
    ::testing::Values(
        RecordedCase{"return_named", "/pos/sales/sale_r/returns", kNamedSale, returnSale, "sale_r refunded 10000", {}},
        RecordedCase{"return_fetched",
                     "/pos/sales/sale_r/returns",
                     nullptr,
                     returnSale,
                     "sale_r partially_refunded 5000",
                     {"GET /pos/sales/sale_r"}},
        RecordedCase{"void_named", "/pos/sales/sale_r/void", kNamedSale, voidSale, "sale_r refunded", {}},
        RecordedCase{"void_fetched",
                     "/pos/sales/sale_r/void",
                     nullptr,
                     voidSale,
                     "sale_r partially_refunded",
                     {"GET /pos/sales/sale_r"}},
        RecordedCase{"credit_payment_named",
                     "/pos/credit/payments",
                     Json{{"payment", {{"id", "CP1"}, {"amount_minor", 1500}}},
                          {"account", {{"client", {{"id", "cust_1"}}}, {"balance_minor", 7}}}},
                     creditPayment,
                     "CP1 7",
                     {}},
        RecordedCase{"credit_payment_fetched",
                     "/pos/credit/payments",
                     nullptr,
                     creditPayment,
                     "CP1 125000",
                     {"GET /pos/credit/payments/CP1", "GET /pos/credit/accounts/cust_1"}},
        RecordedCase{"payout_named",
                     "/pos/staff/pro_pedro/payouts",
                     Json{{"payout", {{"id", "PO1"}, {"amount_minor", 2000}}}},
                     payout,
                     "PO1 2000",
                     {}},
        // The staff detail of the period does not list it here: the payout is what was sent.
        RecordedCase{"payout_as_sent",
                     "/pos/staff/pro_pedro/payouts",
                     nullptr,
                     payout,
                     "PO1 2000",
                     {"GET /pos/reports/staff/pro_pedro"}},
        RecordedCase{"close_named",
                     "/pos/shifts/sh_1/close",
                     Json{{"shift", {{"id", "sh_1"}, {"status", "closed"}}}, {"summary", Json::object()}},
                     closeShift,
                     "sh_1 0",
                     {}},
        RecordedCase{
            "close_unnamed_passes_on", "/pos/shifts/sh_1/close", nullptr, closeShift, "refused ALREADY_EXISTS", {}},
        RecordedCase{"bank_account_named",
                     "/pos/bank-accounts",
                     Json{{"account", {{"id", "bank_7"}}}},
                     bankAccount,
                     "bank_7",
                     {}},
        RecordedCase{
            "bank_account_unnamed_passes_on", "/pos/bank-accounts", nullptr, bankAccount, "refused ALREADY_EXISTS", {}},
        RecordedCase{"invoice_named",
                     "/pos/sales/sale_r/invoice",
                     Json{{"sale", {{"id", "sale_r"}, {"fiscal", {{"ncf_type", "B01"}, {"ncf", "B0100000004"}}}}}},
                     invoice,
                     "sale_r B0100000004",
                     {}},
        RecordedCase{
            "invoice_fetched", "/pos/sales/sale_r/invoice", nullptr, invoice, "sale_r none", {"GET /pos/sales/sale_r"}},
        RecordedCase{"product_named",
                     "/pos/products",
                     Json{{"product", {{"id", "p_made"}, {"name", "Queso"}, {"price_minor", 100}}}},
                     product,
                     "p_made Queso",
                     {}},
        RecordedCase{"product_unnamed_passes_on", "/pos/products", nullptr, product, "refused ALREADY_EXISTS", {}},
        RecordedCase{"category_named",
                     "/pos/categories",
                     Json{{"category", {{"id", "cat_made"}, {"name", "Quesos"}}}},
                     category,
                     "cat_made",
                     {}},
        RecordedCase{"professional_named",
                     "/pos/staff",
                     Json{{"member", {{"id", "pro_made"}, {"name", "Rosa"}}}},
                     professional,
                     "pro_made",
                     {}},
        // Without a key of this write the refusal proves nothing about it.
        RecordedCase{"unkeyed_write_passes_on",
                     "/pos/sales/sale_r/returns",
                     kNamedSale,
                     unkeyedReturn,
                     "refused ALREADY_EXISTS",
                     {}},
        // The outbox decides for queued writes.
        RecordedCase{"outbox_route_passes_on", "/pos/sales", nullptr, queuedSale, "refused ALREADY_EXISTS", {}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra
