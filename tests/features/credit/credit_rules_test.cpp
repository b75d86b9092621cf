// The credit rules without a screen: what the pay page derives from what was typed and the account, what it asks
// the payment service to record, the keypad text of an amount, the account sheet's request body and days, the QR
// wait's reading of a status, and the small display rules (pills, "days ago", method labels).

#include "core/ui_rules/calendar_rules.h"
#include "features/credit/account/credit_display.h"
#include "features/credit/account/credit_edit_flow.h"
#include "features/credit/credit_blocks.h"
#include "features/credit/credit_paid_page.h"
#include "features/credit/credit_pay_flow.h"
#include "features/credit/credit_qr_flow.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// Builds a customer's account row with a fixed limit of RD$5,000.00, in minor units. What is left
// to borrow is derived from the balance and may go below zero: owing(600000) has -100000
// available. The 12 days late come only with an overdue amount, which is why the pill tests expect
// "12 d" in one case and none in the other. The block reason keeps its default, so a test that
// depends on it sets it afterwards.
CreditAccountRow owing(std::int64_t balance, std::int64_t overdue = 0, bool blocked = false) {
    CreditAccountRow r;
    r.client = CreditClient{.id = u"cust_1"_s, .name = u"José Martínez"_s};
    r.limitMinor = 500000;
    r.balanceMinor = balance;
    r.availableMinor = 500000 - balance;
    r.overdueMinor = overdue;
    r.oldestOverdueDays = overdue > 0 ? 12 : 0;
    r.blocked = blocked;
    return r;
}

// ---- The pay page's derived values ----

struct PayCase {
    const char *name;
    // Empty means that nobody has picked a method yet; the cases expect cash then.
    std::optional<CreditPayMethod> method;
    QString amount;
    QString received;
    bool online;
    // The method the page ends up using, which can differ from the picked one: a QR payment
    // without a connection becomes cash.
    CreditPayMethod effective;
    bool over;
    // Turns false only when the cash received is a readable amount that is too small. Unreadable
    // text leaves it true and blocks the payment through canPay instead.
    bool receivedOk;
    // In minor units, so RD$500.00 of change is 50000. It stays 0 when nothing was typed as
    // received.
    std::int64_t change;
    bool canPay;
};

// The prefix given at instantiation puts the generated cases in the suite "Credit/CreditPayRules".
// The plain tests further down can therefore share the name CreditPayRules, although googletest
// demands one fixture class per suite.
class CreditPayRules : public ::testing::TestWithParam<PayCase> {};

// Runs one row of the table through creditPayView and compares the five derived values. They are
// checked together because they depend on each other: a fallback to cash also brings the cash
// check on what was received.
TEST_P(CreditPayRules, DeriveWhatThePageShowsAndAllows) {
    const PayCase &c = GetParam();
    const CreditPayState state{.method = c.method, .amountText = c.amount, .receivedText = c.received};
    // The debt is RD$1,234.56, with cents, so that the cases can sit one cent on either side of
    // it. The last argument says that the business offers QR payments, which leaves the connection
    // as the only reason for a QR fallback here.
    const CreditPayView v = creditPayView(state, owing(123456), c.online, true);
    EXPECT_EQ(v.method, c.effective);
    EXPECT_EQ(v.over, c.over);
    EXPECT_EQ(v.receivedOk, c.receivedOk);
    EXPECT_EQ(v.changeMinor, c.change);
    EXPECT_EQ(v.canPay, c.canPay);
}

// The edges, in minor units: "1234.56" is 123456 and equals the debt, so it can be paid, while
// "1234.57" is over it by one. With 1000 received for 500 the change is 100000 - 50000 = 50000. A
// comma is accepted as a thousands separator ("1,000") but not as a decimal mark ("12,50"). In the
// last case the QR choice falls back to cash, and only then do the 300 received count as too
// little. The names label the generated tests, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Credit, CreditPayRules,
                         ::testing::Values(PayCase{"nothing_typed", std::nullopt, u""_s, u""_s, true,
                                                   CreditPayMethod::cash, false, true, 0, false},
                                           PayCase{"zero", std::nullopt, u"0"_s, u""_s, true, CreditPayMethod::cash,
                                                   false, true, 0, false},
                                           PayCase{"exact_with_nothing_received", std::nullopt, u"500"_s, u""_s, true,
                                                   CreditPayMethod::cash, false, true, 0, true},
                                           PayCase{"change", CreditPayMethod::cash, u"500"_s, u"1000"_s, true,
                                                   CreditPayMethod::cash, false, true, 50000, true},
                                           PayCase{"received_below_amount", CreditPayMethod::cash, u"500"_s, u"300"_s,
                                                   true, CreditPayMethod::cash, false, false, 0, false},
                                           PayCase{"more_than_owed", CreditPayMethod::cash, u"1234.57"_s, u""_s, true,
                                                   CreditPayMethod::cash, true, true, 0, false},
                                           PayCase{"everything_owed", CreditPayMethod::cash, u"1234.56"_s, u""_s, true,
                                                   CreditPayMethod::cash, false, true, 0, true},
                                           PayCase{"card_ignores_received", CreditPayMethod::card, u"500"_s, u"300"_s,
                                                   true, CreditPayMethod::card, false, true, 0, true},
                                           PayCase{"qr_online", CreditPayMethod::ovraPay, u"500"_s, u""_s, true,
                                                   CreditPayMethod::ovraPay, false, true, 0, true},
                                           PayCase{"decimal_comma_refused", CreditPayMethod::cash, u"12,50"_s, u""_s,
                                                   true, CreditPayMethod::cash, false, true, 0, false},
                                           PayCase{"unclean_received_refused", CreditPayMethod::cash, u"500"_s,
                                                   u"1.005"_s, true, CreditPayMethod::cash, false, true, 0, false},
                                           PayCase{"grouped_amount", CreditPayMethod::cash, u"1,000"_s, u""_s, true,
                                                   CreditPayMethod::cash, false, true, 0, true},
                                           PayCase{"qr_offline_falls_back_to_cash", CreditPayMethod::ovraPay, u"500"_s,
                                                   u"300"_s, false, CreditPayMethod::cash, false, false, 0, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CreditPayRules, ABusyPageCannotPayAgainAndABusinessWithoutQrNeverOffersIt) {
    // RD$10.00 is well below the RD$50.00 owed, so the busy flag alone can explain the refusal.
    const CreditPayState busy{.amountText = u"10"_s, .busy = true};
    EXPECT_FALSE(creditPayView(busy, owing(5000), true, true).canPay);
    // QR is picked and the connection is up, but the last argument says that the business has no
    // QR payments. The view must then stop offering the method and also move the picked one to
    // cash, or the page would keep a method it does not show.
    const CreditPayState qr{.method = CreditPayMethod::ovraPay, .amountText = u"10"_s};
    EXPECT_FALSE(creditPayView(qr, owing(5000), true, false).ovraPayOffered);
    EXPECT_EQ(creditPayView(qr, owing(5000), true, false).method, CreditPayMethod::cash);
}

TEST(CreditPayRules, AZeroBalanceTakesNoPayment) {
    // One cent is the smallest amount that can be typed, and it already exceeds a debt of zero.
    const CreditPayState state{.amountText = u"0.01"_s};
    EXPECT_TRUE(creditPayView(state, owing(0), true, true).over);
}

// ---- What is asked of the payment service ----

struct RequestCase {
    const char *name;
    CreditPayMethod method;
    QString amount;
    QString received;
    QString reference;
    std::int64_t amountMinor;
    // The cash handed over, in minor units; empty for a method that takes no cash.
    std::optional<std::int64_t> cash;
    // The reference as the request carries it, before the body is built. A blank one is still
    // present at this point and is dropped only from the body.
    std::optional<QString> sentReference;
};

class CreditPayBody : public ::testing::TestWithParam<RequestCase> {};

// Checks two steps in a row: creditPayRequest picks the fields that belong to the method, then
// buildCreditPaymentBody decides which of them become JSON keys.
TEST_P(CreditPayBody, TakesTheCashAndTheReferenceOfItsMethodOnly) {
    const RequestCase &c = GetParam();
    // The state's own method stays unset on purpose. The request must follow the method passed
    // beside it, which lets the caller hand over the effective method and not the picked one.
    const CreditPayState state{.amountText = c.amount, .receivedText = c.received, .reference = c.reference};
    const CreditPayRequest r = creditPayRequest(state, c.method);
    EXPECT_EQ(r.amountMinor, c.amountMinor);
    EXPECT_EQ(r.cashReceivedMinor, c.cash);
    EXPECT_EQ(r.reference, c.sentReference);
    // What goes on the wire: a blank reference is left out, cash only with the cash method.
    const Json body =
        buildCreditPaymentBody(r.amountMinor, r.cashReceivedMinor, u"cust_1"_s,
                               QDateTime(QDate(2024, 3, 15), QTime(10, 0)), u"key"_s, c.method, r.reference);
    // The key itself has to be missing for the other methods, not present with a null.
    EXPECT_EQ(body.contains("cash_received_minor"), c.cash.has_value());
    EXPECT_EQ(body.contains("reference"), c.sentReference && !c.sentReference->trimmed().isEmpty());
    // The payment key given by the caller becomes the record's id, so a body built again with the
    // same key names the same payment.
    EXPECT_EQ(body["id"], "key");
}

// An empty received box means the exact amount, so 50000 is sent as the cash too. The card case
// has 1000 typed as received and must send no cash, and its "12.5" reads as 1250. The three spaces
// in the transfer case reach the request unchanged but leave no reference in the body.
INSTANTIATE_TEST_SUITE_P(Credit, CreditPayBody,
                         ::testing::Values(RequestCase{"cash_empty_received_is_exact", CreditPayMethod::cash, u"500"_s,
                                                       u""_s, u""_s, 50000, 50000, std::nullopt},
                                           RequestCase{"cash_received", CreditPayMethod::cash, u"500"_s, u"1000"_s,
                                                       u""_s, 50000, 100000, std::nullopt},
                                           RequestCase{"cash_drops_a_reference_typed_under_card", CreditPayMethod::cash,
                                                       u"500"_s, u""_s, u"4242"_s, 50000, 50000, std::nullopt},
                                           RequestCase{"card_reference", CreditPayMethod::card, u"12.5"_s, u"1000"_s,
                                                       u"4242"_s, 1250, std::nullopt, u"4242"_s},
                                           RequestCase{"transfer_blank_reference", CreditPayMethod::transfer, u"12"_s,
                                                       u""_s, u"   "_s, 1200, std::nullopt, u"   "_s}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CreditPayRules, AmountsBecomeKeypadText) {
    // Whole pesos lose their decimals, so the text looks as if it had been typed on the keypad.
    EXPECT_EQ(creditMinorText(61800), u"618"_s);
    EXPECT_EQ(creditMinorText(12345), u"123.45"_s);
    // Below one peso both the zero in front and the padded cents are needed: 5 is "0.05", not
    // "0.5".
    EXPECT_EQ(creditMinorText(5), u"0.05"_s);
    EXPECT_EQ(creditMinorText(12346), u"123.46"_s);
    EXPECT_EQ(creditMinorText(-12345), u"-123.45"_s);  // a balance in the customer's favour
    // Dividing -5 by 100 in integers gives 0 and loses the sign, so the sign must be handled apart
    // from the pesos. The -123.45 case above would not reveal that.
    EXPECT_EQ(creditMinorText(-5), u"-0.05"_s);
    EXPECT_EQ(creditMinorText(-61800), u"-618"_s);
    // Balance RD$123.46: half is RD$62.00, and the chips set these texts.
    const CreditShortcuts s = creditShortcuts(owing(12346));
    // Half of 12346 is 6173, and the shortcut moves up to the whole peso, 6200, so the chip sets
    // "62" without cents.
    EXPECT_EQ(creditMinorText(s.halfMinor), u"62"_s);
    // Half is 75 cents, which goes up to one peso and still fits within the debt of 1.50.
    EXPECT_EQ(creditShortcuts(owing(150)).halfMinor, 100);
    // Here one whole peso would be more than the 99 cents owed, so the shortcut gives the whole
    // balance. Without that cap the chip would fill in an amount the page refuses.
    EXPECT_EQ(creditShortcuts(owing(99)).halfMinor, 99);
}

// Follows one flow object through typing, a tender chip, a change of method and a new key. The
// order matters, because each step relies on the active box and the texts left by the one before.
TEST(CreditPayFlow, KeysGoToTheActiveBoxAndAMethodMakesTheAmountActive) {
    CreditPayFlow flow;
    // Kept to show that typing and changing the method do not alter the key.
    const QString key = flow.state().paymentKey;
    EXPECT_EQ(key.size(), 36);
    for (const char *k : {"5", "0", "0"}) flow.key(QString::fromLatin1(k));
    // A tender chip gives minor units, so 100000 becomes the text "1000". It also makes the
    // received box active, and that is why the "back" below shortens "1000" to "100" and leaves
    // the amount "500" alone.
    flow.useTender(100000);
    EXPECT_EQ(flow.state().receivedText, u"1000"_s);
    EXPECT_EQ(flow.state().active, CreditPayBox::received);
    flow.key(u"back"_s);
    EXPECT_EQ(flow.state().receivedText, u"100"_s);
    // The next key press should go to the amount again, since a card payment does not use the
    // received text.
    flow.setMethod(CreditPayMethod::card);
    EXPECT_EQ(flow.state().active, CreditPayBox::amount);
    EXPECT_EQ(flow.state().amountText, u"500"_s);  // texts stay as they are
    EXPECT_EQ(flow.state().paymentKey, key);       // one payment until a QR round ends
    // After this the flow stands for another payment: the key is what identifies it to the
    // service.
    flow.renewKey();
    EXPECT_NE(flow.state().paymentKey, key);
}

// ---- The account sheet ----

TEST(CreditAccountSheetRules, TheBodyKeepsTheServersOrderAndTheApprovalOnlyWhenTaken) {
    // The comparison is on the exact text, so the order of the keys counts. An object that sorts
    // its keys would put "blocked" first and fail here. A missing note is written as null, while a
    // missing approval token leaves its key out.
    EXPECT_EQ(creditAccountBody(150050, 30, true, u"Paga los viernes"_s, std::nullopt).dump(),
              R"({"limit_minor":150050,"terms_days":30,"blocked":true,"note":"Paga los viernes"})");
    EXPECT_EQ(creditAccountBody(0, 15, false, std::nullopt, u"tok"_s).dump(),
              R"({"limit_minor":0,"terms_days":15,"blocked":false,"note":null,"approval_token":"tok"})");
    // A term outside the usual choices is put in at its sorted place, so that an account with 45
    // days can still show its own value. With 15 the list stays at four, without a duplicate.
    EXPECT_EQ(creditTermOptions(45), (std::vector<std::int64_t>{7, 15, 30, 45, 60}));
    EXPECT_EQ(creditTermOptions(15), (std::vector<std::int64_t>{7, 15, 30, 60}));
}

TEST(CreditAccountSheetRules, ALimitWithCentsIsKeptUntilTheKeypadChangesIt) {
    CreditEditFlow flow;
    // The limit is RD$1,500.50: the keypad has no place for the 50 cents, which makes any silent
    // rounding visible.
    CreditAccount existing;
    existing.row.limitMinor = 150050;
    existing.termsDays = 15;
    flow.begin(existing, std::nullopt);
    EXPECT_EQ(flow.state().limitMinor, 150050);
    // The text shows whole pesos only, while limitMinor still holds the cents. Taking the limit
    // from the text on saving would cut 50 cents from an account nobody meant to change.
    EXPECT_EQ(flow.state().limitText, u"1500"_s);
    flow.setTerms(30);
    EXPECT_EQ(flow.state().limitMinor, 150050);  // only the days changed
    // The key shortens "1500" to "150", and from here on the limit is computed from the text: 150
    // pesos, or 15000.
    flow.limitKey(u"back"_s);
    EXPECT_EQ(flow.state().limitMinor, 15000);  // typed: whole pesos from now on
    // Three more steps, "15", "1" and then nothing. An empty text counts as a limit of zero.
    for (int i = 0; i < 3; ++i) flow.limitKey(u"back"_s);
    EXPECT_EQ(flow.state().limitMinor, 0);
    EXPECT_EQ(flow.state().limitText, QString());
    flow.limitKey(u"00"_s);
    EXPECT_EQ(flow.state().limitText, QString());  // no leading zeros
    // Twelve presses against a cap of nine digits: the last three must be ignored, without
    // wrapping round or replacing earlier digits.
    for (int i = 0; i < 12; ++i) flow.limitKey(u"9"_s);
    EXPECT_EQ(flow.state().limitText, u"999999999"_s);  // nine digits at most
}

TEST(CreditAccountSheetRules, ANewAccountStartsFromTheDefaults) {
    CreditEditFlow flow;
    // No existing account is given, so the flow starts with its own values: a limit of RD$2,000.00
    // and 15 days.
    flow.begin(std::nullopt, std::nullopt);
    EXPECT_EQ(flow.state().limitMinor, 200000);
    EXPECT_EQ(flow.state().limitText, u"2000"_s);
    EXPECT_EQ(flow.state().termsDays, 15);
}

// ---- The QR wait ----

TEST(CreditQrRules, OnlyCapturedCompletesAndOnlyCancelledEnds) {
    // Fills in the text alone and leaves the parsed status at its default, so the result can come
    // only from the word the server sent.
    const auto statusOf = [](std::optional<QString> text) {
        CreditPayment p;
        p.statusText = std::move(text);
        return creditQrStatusOf(p);
    };
    EXPECT_EQ(statusOf(u"captured"_s), CreditQrStatus::captured);
    EXPECT_EQ(statusOf(u"cancelled"_s), CreditQrStatus::cancelled);
    // Waiting is the answer for whatever is neither of the two exact words. An unknown word must
    // not show a payment as made, nor end the wait for one that may still come.
    EXPECT_EQ(statusOf(u"pending"_s), CreditQrStatus::waiting);
    EXPECT_EQ(statusOf(u"completed"_s), CreditQrStatus::waiting);  // a word this register does not know
    // The comparison is case-sensitive.
    EXPECT_EQ(statusOf(u"Captured"_s), CreditQrStatus::waiting);
    EXPECT_EQ(statusOf(std::nullopt), CreditQrStatus::waiting);
    // The record still reads an unknown status as captured for the lists; the wait goes by the text.
    EXPECT_EQ(CreditPayment::fromJson(Json{{"id", "p"}, {"status", "completed"}}).status, CreditPayStatus::captured);
    // The raw word is kept beside the parsed status. creditQrStatusOf needs it, because the parsed
    // value alone would read "completed" as paid.
    EXPECT_EQ(CreditPayment::fromJson(Json{{"id", "p"}, {"status", "completed"}}).statusText, u"completed"_s);
}

// ---- Display rules ----

TEST(CreditDisplay, PillsSayOverdueFirstThenBlocked) {
    const auto en = lookupAppLocalizations(u"en"_s);
    const auto es = lookupAppLocalizations(u"es"_s);
    // Reduces the pills to their labels, in order, so that one comparison covers the texts, the
    // number of pills and which comes first.
    const auto keys = [](const std::vector<CreditPillSpec> &pills) {
        QStringList out;
        for (const auto &p : pills) out << p.label;
        return out;
    };
    EXPECT_EQ(keys(creditStatePills(owing(1000, 500, true), *en)), (QStringList{u"Overdue 12 d"_s, u"Blocked"_s}));
    EXPECT_EQ(keys(creditStatePills(owing(1000, 500, true), *es)), (QStringList{u"Vencido 12 d"_s, u"Bloqueado"_s}));
    // Debt alone is no reason for a pill: nothing is overdue and the account is not blocked.
    EXPECT_TRUE(creditStatePills(owing(1000), *en).empty());
    EXPECT_EQ(creditOverduePill(owing(1000), *en).label, u"Overdue 0 d"_s);  // shown whatever the amounts
}

TEST(CreditDisplay, DaysAgoCountsCalendarDays) {
    const auto en = lookupAppLocalizations(u"en"_s);
    const auto es = lookupAppLocalizations(u"es"_s);
    // Half past midnight makes the point: 23:50 of the day before is only 40 minutes earlier and
    // must still read "yesterday". Counting in blocks of 24 hours would say "today".
    const QDateTime now(QDate(2024, 3, 15), QTime(0, 30));
    EXPECT_EQ(creditAgoText(*en, QDateTime(QDate(2024, 3, 14), QTime(23, 50)), now), u"yesterday"_s);
    // A time in the future, as from a device whose clock runs ahead, reads as "today" and not as a
    // negative number of days.
    EXPECT_EQ(creditAgoText(*en, now.addDays(1), now), u"today"_s);
    EXPECT_EQ(creditAgoText(*en, now.addDays(-2), now), u"2 days ago"_s);
    EXPECT_EQ(creditAgoText(*es, now.addDays(-2), now), u"hace 2 días"_s);
    EXPECT_EQ(creditAgoText(*es, now, now), u"hoy"_s);
}

TEST(CreditDisplay, MethodLabelsAndReceiptMethods) {
    const auto en = lookupAppLocalizations(u"en"_s);
    const auto es = lookupAppLocalizations(u"es"_s);
    EXPECT_EQ(creditMethodLabel(*en, CreditPayMethod::returned), u"Return"_s);
    EXPECT_EQ(creditMethodLabel(*es, CreditPayMethod::returned), u"Devolución"_s);
    EXPECT_EQ(creditMethodLabel(*es, CreditPayMethod::transfer), u"Transferencia"_s);
    EXPECT_EQ(creditMethodLabel(*es, CreditPayMethod::ovraPay), u"Ovra Pay"_s);
    // A return has no payment method of its own on the receipt, so it goes under "other".
    EXPECT_EQ(receiptMethodOf(CreditPayMethod::returned), PayMethod::other);
    EXPECT_EQ(receiptMethodOf(CreditPayMethod::ovraPay), PayMethod::ovraPay);
}

TEST(CreditDisplay, TheThankYouGivesAnUnknownBalanceAsZeroAndEndsWithTheStatement) {
    const auto en = lookupAppLocalizations(u"en"_s);
    // The balance after the payment is left unset, and the first message must still be a whole
    // sentence, with RD$0.00 in that place.
    CreditPaymentOutcome outcome;
    outcome.clientName = u"José"_s;
    outcome.payment.amountMinor = 30000;
    EXPECT_EQ(creditThanksMessage(outcome, u"DOP"_s, *en),
              u"Hi José, we received your payment of RD$300.00. Your new balance is RD$0.00. Thank you."_s);
    outcome.balanceAfterMinor = 95000;
    // Only the statement link is set in this account. It is added after the closing words with a
    // single space, and without an account the message ends at "Thank you."
    outcome.account = CreditAccount{.statementUrl = u"https://ovra.invalid/e/1"_s};
    EXPECT_EQ(creditThanksMessage(outcome, u"DOP"_s, *en),
              u"Hi José, we received your payment of RD$300.00. Your new balance is RD$950.00. Thank you. "
              u"https://ovra.invalid/e/1"_s);
}

// ---- The account blocks ----

TEST(CreditBlocks, ABlockByHandIsUndoneAnythingElseGetsABlockByHand) {
    CreditAccountRow manual = owing(1000, 0, true);
    manual.blockReason = CreditBlockReason::manual;
    CreditAccountRow lateness = owing(1000, 500, true);
    lateness.blockReason = CreditBlockReason::overdue;
    // Blocked, but with the reason left at its default. The result is the same as for a block by
    // hand.
    CreditAccountRow noReason = owing(1000, 0, true);
    // False means that the action would lift the block, true that it would set one by hand.
    EXPECT_FALSE(creditBlockBlocks(manual));
    EXPECT_FALSE(creditBlockBlocks(noReason));
    // This account is already blocked for lateness, yet the action still sets a block by hand and
    // does not lift the existing one.
    EXPECT_TRUE(creditBlockBlocks(lateness));
    EXPECT_TRUE(creditBlockBlocks(owing(1000)));
    CreditAccount account;
    account.row = manual;
    account.termsDays = 30;
    // The body carries the limit and the days again, unchanged, next to the new blocked value.
    // Someone who changes the request must keep both, or unblocking would also touch the credit
    // terms.
    EXPECT_EQ(creditBlockBody(account, false, std::nullopt).dump(),
              R"({"limit_minor":500000,"terms_days":30,"blocked":false,"note":null})");
}

TEST(CreditBlocks, AgingShowsOnlyBucketsWithDebtAndOverdueCountsItsDays) {
    const auto en = lookupAppLocalizations(u"en"_s);
    const auto es = lookupAppLocalizations(u"es"_s);
    EXPECT_TRUE(creditAgingChips(CreditAging{}, *en).empty());
    // One bucket is set to zero explicitly and must vanish like those left out. The others keep
    // their order, from the newest debt to the oldest.
    const auto chips = creditAgingChips(CreditAging{.d0_30 = 100, .d61_90 = 0, .d90Plus = 7}, *es);
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0], (CreditAgingChip{u"0–30 d"_s, 100}));
    EXPECT_EQ(chips[1], (CreditAgingChip{u"+90 d"_s, 7}));
    // One day and three days are both checked because the singular has its own wording in each
    // language.
    EXPECT_EQ(creditOverdueText(1, *en), u"overdue 1 day"_s);
    EXPECT_EQ(creditOverdueText(3, *en), u"overdue 3 days"_s);
    EXPECT_EQ(creditOverdueText(1, *es), u"vencida hace 1 día"_s);
    EXPECT_EQ(creditOverdueText(3, *es), u"vencida hace 3 días"_s);
}

TEST(CreditBlocks, NearTheLimitOnlyWhileNothingIsOverdueAndTheLimitHolds) {
    const auto en = lookupAppLocalizations(u"en"_s);
    CreditAccount account;
    // The flag stays true to the end and only the row changes, so each result below comes from the
    // balance and the overdue amount.
    account.nearLimit = true;
    // RD$4,500.00 of a limit of RD$5,000.00, with nothing overdue: the one case in which the
    // warning appears.
    account.row = owing(450000);
    ASSERT_EQ(creditStubPills(account, *en).size(), 1u);
    EXPECT_EQ(creditStubPills(account, *en)[0].label, u"Near the limit"_s);
    // The same balance with a part overdue. The overdue pill takes the place of the warning, so
    // the stub does not show both.
    account.row = owing(450000, 100);
    EXPECT_EQ(creditStubPills(account, *en).size(), 1u);  // the overdue pill only
    EXPECT_EQ(creditStubPills(account, *en)[0].key, u"overdue"_s);
    // The balance is now RD$1,000.00 over the limit. "Near" would be wrong, and no pill is shown,
    // although the flag is still set.
    account.row = owing(600000);
    EXPECT_TRUE(creditStubPills(account, *en).empty());
}

}  // namespace
}  // namespace ovra::test
