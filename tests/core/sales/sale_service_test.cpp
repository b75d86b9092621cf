/*
 * Runs whole sales through the sale service against a fake server and a local database, and checks
 * what each leaves behind: requests, outbox items, the local copy, the proof file and the cached
 * credit. A sale goes to the server when online; when the server is lost or fails for a moment,
 * the sale is stored as pending and queued, except for QR payments, which need an answer. Refusals
 * reach the caller as exceptions and store no sale. The client's sale id ties the parts together,
 * as idempotency key, outbox id, key of the local copy and name of the proof file.
 */
#include "core/api/api_error.h"
#include "core/data/pos_repository.h"
#include "core/state/customers/credit.h"
#include "core/state/customers/customers.h"
#include "core/state/providers.h"
#include "core/state/sales/proof_store.h"
#include "core/state/sales/sale_service.h"

#include "sales_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::FakeFault;

class SaleServiceTest : public test::SalesFixture {
public:
    std::vector<OutboxItem> pendingItems() { return test::waitFor(db->pending()); }
    std::optional<Json> localCopy(const QString &id) { return test::waitFor(db->localSale(id)); }
    // Runs the call and gives the code of the ApiException it throws, or "no error" when it ends
    // normally, so a missing refusal fails as a readable mismatch. Exceptions of unrelated types
    // pass through.
    QString codeOf(const std::function<void()> &call) {
        try {
            call();
        } catch (const ApiException &e) {
            return e.code();
        }
        return QStringLiteral("no error");
    }
};

// ---- Approval tokens ----

TEST_F(SaleServiceTest, ApprovalTokensAreUnexpiredDistinctAndAtMostTheLastFive) {
    const QDateTime now = clock.now();
    // Builds an approval that ends the given number of seconds after now; 0 puts it exactly on the
    // limit.
    auto approval = [&](const char *token, int secondsLeft) {
        return Approval{.approvalToken = token, .expiresAt = now.addSecs(secondsLeft)};
    };
    std::map<QString, Approval> approvals{{"a", approval("T1", 60)},
                                          {"b", approval("T1", 60)},  // the same token twice gives one
                                          {"c", approval("T2", 0)},   // expires exactly now: left out
                                          {"d", approval("T3", 60)}};
    TicketState ticket = TicketState::empty().copyWith({.approvals = approvals});
    // T1 stands once for a and b, T2 is gone because its time is already up, and the rest follow
    // the order of the map's keys.
    EXPECT_EQ(sales()->approvalTokensFor(ticket), (std::vector<QString>{"T1", "T3"}));

    approvals.clear();
    for (int i = 1; i <= 7; ++i)
        approvals[QStringLiteral("k%1").arg(i)] = approval(QStringLiteral("S%1").arg(i).toLatin1().constData(), 30);
    ticket = TicketState::empty().copyWith({.approvals = approvals});
    // Seven usable tokens are cut to five from the front, so S1 and S2 go. The keys k1 to k7 sort
    // in the order of their numbers, which makes the last five S3 to S7.
    EXPECT_EQ(sales()->approvalTokensFor(ticket), (std::vector<QString>{"S3", "S4", "S5", "S6", "S7"}));
}

// ---- Refusals before anything is sent ----

TEST_F(SaleServiceTest, WithoutAContextNothingIsSentOrStored) {
    // Ending the shift takes the session context away; this has to happen before the sale is
    // tried.
    test::waitFor(auth().endShift());
    settle();
    try {
        submit(saleOf("S1", 10000));
        // FAIL() returns from the test rather than throwing, so the handler below does not swallow
        // it.
        FAIL() << "submit went through without a session context";
    } catch (const StateError &e) {
        EXPECT_STREQ(e.what(), "Sin contexto del POS");
    }
    EXPECT_TRUE(posts("/pos/sales").empty());
    EXPECT_TRUE(test::waitFor(db->localSales()).empty());
}

TEST_F(SaleServiceTest, QrPaymentNeedsTheServer) {
    SaleSubmission s = saleOf("QR1", 10000, {PaymentDraft{.method = PayMethod::ovraPay, .amountMinor = 10000}});
    loseServer();
    EXPECT_EQ(codeOf([&] { submit(s); }), "OVRA_PAY_UNAVAILABLE");

    // Online, a transient failure of a QR sale is asked again once under the same key; when that fails too it
    // reaches the charge screen: a QR sale is never queued.
    scope->read(onlineProvider.notifier())->reportReachable();
    // Two faults are needed, one for the first request and one for the retry; with a single fault
    // the retry would go through.
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("POST", "/pos/sales"), 2);
    EXPECT_EQ(codeOf([&] { submit(s); }), "UNAVAILABLE");
    EXPECT_EQ(posts("/pos/sales").size(), 2u);
    EXPECT_TRUE(pendingItems().empty());
    EXPECT_FALSE(localCopy("QR1").has_value());

    // Answered: the sale awaits its payment, with no change to give.
    const SaleOutcome outcome = submit(s);
    EXPECT_FALSE(outcome.queued);
    EXPECT_EQ(outcome.changeMinor, 0);
    EXPECT_EQ(outcome.sale.status, SaleStatus::awaitingPayment);
}

TEST_F(SaleServiceTest, OfflineCreditBeyondWhatTheCacheAllowsIsRefused) {
    SaleSubmission s = saleOf("CR1", 10000, {PaymentDraft{.method = PayMethod::credit, .amountMinor = 10000}});
    s.ticket = s.ticket.copyWith({.customer = PosCustomer{.id = "cust_5", .name = "Miguel"}});
    loseServer();
    // No cached account, and the cashier may not open one.
    EXPECT_EQ(codeOf([&] { submit(s); }), "CREDIT_OFFLINE_LIMIT");
    EXPECT_TRUE(pendingItems().empty());

    // A cached account with room: the sale is queued and the cached balance follows it.
    CreditAccountRow row;
    // The row is consistent before the sale: a limit of 50000 less a balance of 1000 leaves 49000,
    // more than the 10000 asked for.
    row.client = CreditClient{.id = "cust_5", .name = "Miguel"};
    row.limitMinor = 50000;
    row.balanceMinor = 1000;
    row.availableMinor = 49000;
    test::waitFor(saveCreditRow(*db, row));
    const SaleOutcome outcome = submit(s);
    EXPECT_TRUE(outcome.queued);
    const auto cached = test::waitFor(loadCreditRow(*db, "cust_5"));
    ASSERT_TRUE(cached.has_value());
    // The queued 10000 moves from available to balance at once: 1000 becomes 11000 and 49000
    // becomes 39000, so the cache already counts a sale the server has not seen.
    EXPECT_EQ(cached->balanceMinor, 11000);
    EXPECT_EQ(cached->availableMinor, 39000);
    EXPECT_EQ(localCopy("CR1")->at("credit"), (Json{{"amount_minor", 10000}, {"balance_after_minor", 11000}}));
}

// ---- The offline road ----

TEST_F(SaleServiceTest, OfflineSaleWithoutShiftIsQueuedWithAPendingCopy) {
    loseServer();
    SaleSubmission s = saleOf("OFF1", 10000, {cash(10000, 12000)});
    s.ticket = s.ticket.copyWith({.customer = PosCustomer{.id = "cust_1", .name = "José", .phone = "809-555-0111"}});
    s.ncfType = NcfType::b02;
    const SaleOutcome outcome = submit(s);

    EXPECT_TRUE(outcome.queued);
    EXPECT_EQ(outcome.changeMinor, 2000);
    EXPECT_EQ(outcome.customerPhone, "809-555-0111");
    EXPECT_EQ(outcome.sale.id, "OFF1");
    EXPECT_EQ(outcome.sale.code, "C1-0-001");  // no shift: shift number 0
    // Sales without a shift have a counter of their own, kept as text in the key-value store; it
    // holds the last number given out.
    EXPECT_EQ(test::waitFor(db->getKv("sale_seq_none")), "1");
    EXPECT_TRUE(posts("/pos/sales").empty());

    const auto items = pendingItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, "OFF1");
    EXPECT_EQ(items[0].kind, "sale.create");
    EXPECT_EQ(items[0].payload.at("offline"), true);
    EXPECT_EQ(items[0].payload.at("local_code"), "C1-0-001");
    EXPECT_EQ(items[0].payload.at("shift_id"), nullptr);
    EXPECT_FALSE(items[0].payload.contains("_proof"));

    const auto copy = localCopy("OFF1");
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->at("pending_sync"), true);
    EXPECT_EQ(copy->at("offline"), true);
    // No request has been sent at this point, so the link is made on the register, from the base
    // address and the sale's own token.
    EXPECT_EQ(copy->at("receipt_url"), "https://recibos.example/ticket/tokOFF1");
    EXPECT_EQ(copy->at("fiscal").at("ncf_type"), "B02");
    EXPECT_EQ(copy->at("customer").at("phone"), "809-555-0111");
    EXPECT_EQ(copy->at("employee").at("name"), toJson(context()->current()->employeeName));
    EXPECT_EQ(copy->at("lines").at(0).at("id"), "l1");
    EXPECT_EQ(copy->at("lines").at(0).at("line_total_minor"), 10000);
    EXPECT_EQ(copy->at("change_minor"), 2000);

    // The next one counts on.
    EXPECT_EQ(submit(saleOf("OFF2", 500)).sale.code, "C1-0-002");
}

// Without the receipt pages' address there is no link a phone could open: the copy keeps none (so its paper has
// no QR and there is nothing to send), rather than a bare "/ticket/…" path.
class SaleServiceWithoutReceiptPages : public SaleServiceTest {
protected:
    [[nodiscard]] const char *receiptBase() const override { return ""; }
};

TEST_F(SaleServiceWithoutReceiptPages, AnOfflineSaleKeepsNoReceiptLink) {
    loseServer();
    ASSERT_TRUE(submit(saleOf("OFF9", 500)).queued);
    const auto copy = localCopy("OFF9");
    ASSERT_TRUE(copy.has_value());
    // Null is stored under the key rather than leaving the key out, and Sale::fromJson reads it
    // back as no link.
    EXPECT_TRUE(copy->at("receipt_url").is_null()) << copy->at("receipt_url").dump();
    EXPECT_FALSE(Sale::fromJson(*copy).receiptUrl.has_value());
}

TEST_F(SaleServiceTest, OfflineProofRidesWithTheQueuedSaleAtTheRightPayment) {
    // Opened while the server can still be reached, so that the queued sale carries this shift's
    // number in its code.
    const Shift shift = openShift();
    loseServer();
    // One appointment deposit, then a card payment and two transfers into an account, the second with a proof.
    const BankAccount account{.id = "bank_1", .bankName = "Banco Popular", .accountNumber = "7901234567"};
    SaleSubmission s = saleOf("PRF1", 10000);
    // The booked line adds 3000 to the first 10000; less the deposit of 1000, 12000 stays due,
    // which the three payments of 4000 cover.
    TicketLine booked = freeLine("l2", 3000);
    booked.appointmentId = "apt_1";
    s.ticket = s.ticket.copyWith(
        {.lines = std::vector<TicketLine>{freeLine("l1", 10000), booked},
         .deposits = std::vector<AppointmentDeposit>{{.appointmentId = "apt_1", .amountMinor = 1000}}});
    // The totals set by saleOf() belong to the ticket before this change, so they have to be
    // worked out again.
    s.totals = totalsOf(s.ticket);
    PaymentDraft first = transfer(4000);
    first.bankAccount = account;
    PaymentDraft second = transfer(4000, jpeg());
    second.bankAccount = account;
    // depositCount puts one deposit ahead of these payments when the sale is built, so the list
    // becomes deposit, card, transfer, transfer at positions 0 to 3.
    s.plan = ChargePlan{.dueMinor = 12000,
                        .payments = {PaymentDraft{.method = PayMethod::card, .amountMinor = 4000}, first, second},
                        .depositCount = 1};
    const SaleOutcome outcome = submit(s);
    ASSERT_TRUE(outcome.queued);
    EXPECT_EQ(outcome.sale.code, QStringLiteral("C1-%1-001").arg(shift.number));

    const QString file = QDir(dir.filePath("data/proofs")).filePath("PRF1.jpg");
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("JPEGDATA"));

    const auto items = pendingItems();
    ASSERT_EQ(items.size(), 1u);
    // payment_index counts over the whole list, deposit included, so the transfer with the proof
    // is 3. payment_nth counts from 0 among the payments of that method, so the second transfer is
    // 1.
    EXPECT_EQ(items[0].payload.at("_proof"), (Json{{"file", toJson(file)},
                                                   {"mime", "image/jpeg"},
                                                   {"payment_index", 3},
                                                   {"payment_method", "transfer"},
                                                   {"payment_nth", 1}}));
    EXPECT_EQ(items[0].payload.at("payments").at(0).at("method"), "appointment_deposit");

    const Json payments = localCopy("PRF1")->at("payments");
    ASSERT_EQ(payments.size(), 4u);
    EXPECT_FALSE(payments[2].contains("proof_local"));
    // Of the account number 7901234567 the copy keeps just the last four digits.
    EXPECT_EQ(payments[2].at("bank_account"),
              (Json{{"id", "bank_1"}, {"bank_name", "Banco Popular"}, {"last4", "4567"}}));
    EXPECT_EQ(payments[3].at("proof_local"), toJson(file));
    EXPECT_EQ(payments[3].at("proof_pending"), true);
    EXPECT_FALSE(payments[1].contains("bank_account"));  // the card payment
    EXPECT_TRUE(outcome.sale.hasProof());
}

// ---- The online road ----

TEST_F(SaleServiceTest, TransientFailureOnlineQueuesTheSaleAndMarksTheRegisterOffline) {
    // One fault is enough: unlike the QR sale, this one is queued after its first failure, with no
    // retry.
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("POST", "/pos/sales"));
    const SaleOutcome outcome = submit(saleOf("T503", 10000));
    EXPECT_TRUE(outcome.queued);
    EXPECT_FALSE(online());
    const auto copy = localCopy("T503");
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->at("pending_sync"), true);
    EXPECT_EQ(copy->at("offline"), true);
    const auto items = pendingItems();
    ASSERT_EQ(items.size(), 1u);
    // The attempt began online, yet the queued body is marked offline, whereas a body sent
    // directly carries false.
    EXPECT_EQ(items[0].payload.at("offline"), true);
    EXPECT_EQ(items[0].payload.at("client_sale_id"), "T503");
}

TEST_F(SaleServiceTest, OnlineSaleKeepsTheServersCopy) {
    const Shift shift = openShift();
    const SaleOutcome outcome = submit(saleOf("ON1", 10000, {cash(10000, 10500)}));
    EXPECT_FALSE(outcome.queued);
    EXPECT_EQ(outcome.changeMinor, 500);
    ASSERT_EQ(api.data().sales.size(), 1u);
    EXPECT_EQ(outcome.sale.id, toQString(api.data().sales[0].at("id")));
    const auto sent = posts("/pos/sales");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Idempotency-Key"), "ON1");
    EXPECT_EQ(sent[0].body.at("offline"), false);
    EXPECT_EQ(sent[0].body.at("shift_id"), toJson(shift.id));
    // A local code goes to sales that are queued, not to this one, which the server answered.
    EXPECT_FALSE(sent[0].body.contains("local_code"));
    // Found by the client's id although the id inside is the server's, so a caller holding the id
    // it submitted still reaches the copy.
    const auto copy = localCopy("ON1");
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->at("pending_sync"), false);
    EXPECT_EQ(copy->at("id"), api.data().sales[0].at("id"));
    EXPECT_EQ(test::waitFor(db->localSales(shift.id)).size(), 1u);
    EXPECT_TRUE(pendingItems().empty());
}

TEST_F(SaleServiceTest, FailedProofUploadQueuesOneAttachmentForTheTransfer) {
    api.failNext(FakeFault::error("UPLOAD_FAILED", 500).on("POST", "/pos/receipts"));
    // The proof belongs to the third payment, so the attachment must name the payment at index 2
    // and not the other transfer at index 1.
    const SaleOutcome outcome = submit(saleOf("UP1", 10000, {cash(2000), transfer(3000), transfer(5000, jpeg())}));
    EXPECT_FALSE(outcome.queued);
    EXPECT_TRUE(online());  // a failed upload says nothing about the sale

    const Json &server = api.data().sales.at(0);
    const auto items = pendingItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, "UP1-proof");
    EXPECT_EQ(items[0].kind, "proof.attach");
    // Both ids are the server's, because the sale already exists there and just the proof is still
    // to be attached; the file is the one kept on disk.
    EXPECT_EQ(items[0].payload, (Json{{"id", "UP1-proof"},
                                      {"sale_id", server.at("id")},
                                      {"payment_id", server.at("payments").at(2).at("id")},
                                      {"file", toJson(QDir(dir.filePath("data/proofs")).filePath("UP1.jpg"))},
                                      {"mime", "image/jpeg"}}));
    EXPECT_FALSE(server.at("payments").at(2).contains("proof_path"));
}

TEST_F(SaleServiceTest, UploadedProofTravelsWithItsPaymentAndQueuesNothing) {
    const SaleOutcome outcome = submit(saleOf("UP2", 10000, {transfer(10000, jpeg())}));
    EXPECT_FALSE(outcome.queued);
    ASSERT_EQ(posts("/pos/receipts").size(), 1u);
    const auto sent = posts("/pos/sales");
    ASSERT_EQ(sent.size(), 1u);
    // The upload comes first and its path is put in the sale's body, so no separate attachment is
    // needed afterwards.
    EXPECT_TRUE(sent[0].body.at("payments").at(0).at("proof_path").get<std::string>().starts_with("receipts/"));
    EXPECT_TRUE(pendingItems().empty());
    // The uploaded proof stays on disk.
    EXPECT_TRUE(QFile::exists(QDir(dir.filePath("data/proofs")).filePath("UP2.jpg")));
}

TEST_F(SaleServiceTest, OnlineCreditSaleStoresTheBalanceTheServerGives) {
    CreditAccountRow row;
    row.client = CreditClient{.id = "cust_1", .name = "José"};
    row.limitMinor = 20000;
    row.balanceMinor = 1000;
    row.availableMinor = 19000;
    test::waitFor(saveCreditRow(*db, row));
    api.respondWith("POST", "/pos/sales", 201,
                    Json{{"data",
                          {{"id", "sale_77"},
                           {"payments", Json::array({{{"id", "pay_1"}, {"method", "credit"}, {"amount_minor", 4000}}})},
                           {"credit", {{"amount_minor", 4000}, {"balance_after_minor", 5000}}}}}});
    SaleSubmission s = saleOf("CR2", 4000, {PaymentDraft{.method = PayMethod::credit, .amountMinor = 4000}});
    s.ticket = s.ticket.copyWith({.customer = PosCustomer{.id = "cust_1", .name = "José"}});
    const SaleOutcome outcome = submit(s);
    EXPECT_FALSE(outcome.queued);
    const auto cached = test::waitFor(loadCreditRow(*db, "cust_1"));
    ASSERT_TRUE(cached.has_value());
    // 5000 is 1000 plus the 4000 sold, and the available 15000 is the limit of 20000 less that
    // balance; the answer itself gives no available amount.
    EXPECT_EQ(cached->balanceMinor, 5000);
    EXPECT_EQ(cached->availableMinor, 15000);
}

// Right after a credit sale, every credit figure of the customer comes from their one account: the customer's
// page (balance, available, what is owed, what is overdue), the list's banner and its overdue tab agree.
TEST_F(SaleServiceTest, AfterACreditSaleThePageTheBannerAndTheOverdueTabReadOneAccount) {
    // The handles are kept for the whole test so that both providers stay listened to; the
    // callbacks have nothing to do.
    auto keepDetail = scope->listen(customerProvider(QStringLiteral("cust_1")), [](const auto &, const auto &) {});
    auto keepTotals = scope->listen(creditTotalsProvider, [](const auto &, const auto &) {});
    // Both figures are loaded before the sale, so what is read later shows a refresh and not a
    // first load.
    ASSERT_TRUE(settleUntil([&] {
        return scope->read(customerProvider(QStringLiteral("cust_1"))).hasValue() &&
               scope->read(creditTotalsProvider).hasValue();
    }));
    // José owes RD$1,250.00, RD$250.00 of it 12 days past due; he buys RD$85.00 more on credit.
    SaleSubmission s = saleOf("CR3", 8500, {PaymentDraft{.method = PayMethod::credit, .amountMinor = 8500}});
    s.ticket = s.ticket.copyWith({.customer = PosCustomer{.id = "cust_1", .name = "José Martínez"}});
    const SaleOutcome outcome = submit(s);
    ASSERT_FALSE(outcome.queued);
    // A value can be present while a reload is under way, so the wait also asks for the end of
    // loading and for the new balance of 133500, which is 125000 plus 8500. The credit is tested
    // before its balance because it may be absent.
    ASSERT_TRUE(settleUntil([&] {
        const auto detail = scope->read(customerProvider(QStringLiteral("cust_1")));
        const auto totals = scope->read(creditTotalsProvider);
        return detail.hasValue() && !detail.isLoading() && totals.hasValue() && !totals.isLoading() &&
               detail.value()->customer.credit && detail.value()->customer.credit->row.balanceMinor == 133500;
    }));
    const CreditAccount account = *scope->read(customerProvider(QStringLiteral("cust_1"))).value()->customer.credit;
    EXPECT_EQ(account.row.balanceMinor, 133500);
    EXPECT_EQ(account.row.availableMinor, 500000 - 133500);
    // The new sale raises the balance but is not overdue, so the 25000 and its 12 days stay as
    // they were.
    EXPECT_EQ(account.row.overdueMinor, 25000);
    EXPECT_EQ(account.row.oldestOverdueDays, 12);
    std::int64_t owed = 0;
    bool listed = false;
    // Adds up what is pending on each open sale and notes whether the new one is there with its
    // full 8500; listed stays true once it is set.
    for (const CreditOpenSale &open : account.openSales) {
        owed += open.pendingMinor;
        listed = listed || (open.orderId == outcome.sale.id && open.pendingMinor == 8500);
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(owed, account.row.balanceMinor);
    // The banner adds up what the accounts have overdue; the overdue tab lists José with the same figures.
    const CreditTotals totals = *scope->read(creditTotalsProvider).value();
    EXPECT_EQ(totals.overdueMinor, 25000);
    // This name hides the fixture's fake server for the rest of the test; the list is asked for
    // through the provider's client instead.
    const auto api = scope->read(posApiProvider);
    const CustomersResult overdue = test::waitFor(api->customers(QStringLiteral("overdue"), QString()));
    ASSERT_EQ(overdue.items.size(), 1u);
    EXPECT_EQ(overdue.items[0].id, QStringLiteral("cust_1"));
    ASSERT_TRUE(overdue.items[0].credit.has_value());
    EXPECT_EQ(overdue.items[0].credit->balanceMinor, account.row.balanceMinor);
    EXPECT_EQ(overdue.items[0].credit->availableMinor, account.row.availableMinor);
    EXPECT_EQ(overdue.items[0].credit->overdueMinor, account.row.overdueMinor);
}

TEST_F(SaleServiceTest, RefusedSaleStoresNothingAndKeepsItsProofFile) {
    api.failNext(FakeFault::error("PRICE_CHANGED", 409, Json{{"lines", Json::array()}}).on("POST", "/pos/sales"));
    EXPECT_EQ(codeOf([&] { submit(saleOf("RF1", 10000, {transfer(10000, jpeg())})); }), "PRICE_CHANGED");
    // A refusal is an answer, so the register stays online, unlike after the 503.
    EXPECT_TRUE(online());
    EXPECT_FALSE(localCopy("RF1").has_value());
    EXPECT_TRUE(test::waitFor(db->unfinished()).empty());
    // The proof is written to disk even though the sale is refused, and the refusal does not
    // remove it.
    EXPECT_TRUE(QFile::exists(QDir(dir.filePath("data/proofs")).filePath("RF1.jpg")));
}

TEST_F(SaleServiceTest, RepeatedAttemptOfASaleTheServerHasRecordsThatSale) {
    // The first attempt reached the server; the charge screen tries again with the same id.
    const SaleOutcome first = submit(saleOf("DUP1", 10000));
    // Empties the local database, so the copy found below can come from the second attempt alone.
    test::waitFor(db->wipe());
    const SaleOutcome again = submit(saleOf("DUP1", 10000));
    EXPECT_FALSE(again.queued);
    EXPECT_EQ(again.sale.id, first.sale.id);
    EXPECT_EQ(api.data().sales.size(), 1u);
    EXPECT_EQ(localCopy("DUP1")->at("id"), toJson(first.sale.id));

    // Without the sale in the refusal, the refusal reaches the charge screen and nothing is stored.
    api.failNext(FakeFault::error("ALREADY_EXISTS", 409).on("POST", "/pos/sales"));
    EXPECT_EQ(codeOf([&] { submit(saleOf("DUP2", 10000)); }), "ALREADY_EXISTS");
    EXPECT_FALSE(localCopy("DUP2").has_value());
}

TEST_F(SaleServiceTest, ASaleTimeFixedByTheCallerMakesEveryAttemptTheSameRequest) {
    SaleSubmission s = saleOf("SAME1", 10000);
    // Fixed once and reused, this time keeps both bodies equal; a time read from the clock at each
    // attempt would differ by the 40 seconds added below and break the match under the one key.
    s.soldAt = clock.now();
    const SaleOutcome first = submit(s);
    clock.advance(std::chrono::seconds(40));  // a later attempt of the same charge
    const SaleOutcome again = submit(s);
    EXPECT_EQ(again.sale.id, first.sale.id);
    const auto sent = posts("/pos/sales");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].body, sent[1].body);

    // A strict server refuses one key with two bodies: nothing is recorded twice, and the refusal reaches the
    // charge screen.
    SaleSubmission other = saleOf("SAME1", 20000);
    EXPECT_EQ(codeOf([&] { submit(other); }), "IDEMPOTENCY_MISMATCH");
    EXPECT_EQ(api.data().sales.size(), 1u);
}

// ---- The proof store ----

TEST_F(SaleServiceTest, ProofFilesAreNamedByTheirSaleAndType) {
    DiskProofStore store;
    struct Case {
        const char *mime;
        const char *file;
    };
    // A type without an extension of its own, here image/heic, falls back to .jpg.
    for (const Case c : {Case{"image/png", "P.png"}, Case{"image/webp", "P.webp"}, Case{"application/pdf", "P.pdf"},
                         Case{"image/heic", "P.jpg"}}) {
        SCOPED_TRACE(c.mime);
        const QString path = test::waitFor(store.save("P", ProofFile{.bytes = "x", .mime = c.mime}));
        EXPECT_EQ(path, QDir(dir.filePath("data/proofs")).filePath(c.file));
    }
    // Saving again replaces the file.
    const QString again = test::waitFor(store.save("P", ProofFile{.bytes = "second", .mime = "image/png"}));
    QFile file(again);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second");
    // An id that is not a plain id never names a file.
    EXPECT_THROW(test::waitFor(store.save("../escape", ProofFile{.bytes = "x"})), std::invalid_argument);
    // From data/proofs the id would lead one folder up, which is where this looks.
    EXPECT_FALSE(QFile::exists(dir.filePath("data/escape.jpg")));
    // The whole id must be plain: a line break at its end (or anywhere) is no exception.
    const QStringList before = QDir(dir.filePath("data/proofs")).entryList(QDir::Files);
    for (const char *id : {"a\n", "a\r\n", "\na", "a b", ""}) {
        // Percent encoding makes a line break visible in a failure message, for example as a%0A.
        SCOPED_TRACE(QByteArray(id).toPercentEncoding().toStdString());
        EXPECT_THROW(test::waitFor(store.save(QString::fromLatin1(id), ProofFile{.bytes = "x"})),
                     std::invalid_argument);
    }
    // The folder's list must be the same as before, so a refused id has left no file behind, not
    // even under an altered name.
    EXPECT_EQ(QDir(dir.filePath("data/proofs")).entryList(QDir::Files), before);
}

}  // namespace
}  // namespace ovra
