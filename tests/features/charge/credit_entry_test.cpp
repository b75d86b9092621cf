// The credit panel of the charge page: what it says for each state of the customer's account and each outcome
// of the credit check, when the charge button lets a sale on credit go ahead, the usage bar, and the page's
// credit road against the fake API (loading, the account, a failed load tried again, a customer without an
// account whose account sheet is cancelled). Also F1, which opens the shortcuts sheet with the charge keys.

#include "core/api/api_error.h"
#include "core/auth/auth_controller.h"
#include "core/db/pos_database.h"
#include "core/state/customers/credit.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/ticket/ticket_controller.h"
#include "features/charge/charge_flow.h"
#include "features/charge/charge_page.h"
#include "features/charge/charge_seams.h"
#include "features/checkout/credit_entry.h"
#include "l10n/app_localizations.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// The available figure stops at zero: a limit of 100000 with a balance of 120000 gives 0, not
// -20000. The blocked flag, its reason and the overdue amount are set apart from each other, so a
// case can have a debt of 1 overdue on an account that is not blocked.
CreditAccountRow rowOf(std::int64_t limit, std::int64_t balance, bool blocked = false,
                       std::optional<CreditBlockReason> reason = std::nullopt, std::int64_t overdue = 0) {
    CreditAccountRow r;
    r.client = CreditClient{.id = u"cust_1"_s, .name = u"Ana Martínez"_s};
    r.limitMinor = limit;
    r.balanceMinor = balance;
    r.availableMinor = std::max<std::int64_t>(0, limit - balance);
    r.blocked = blocked;
    r.blockReason = reason;
    r.overdueMinor = overdue;
    return r;
}

PosCustomer ana() {
    return PosCustomer{.id = u"cust_1"_s, .name = u"Ana Martínez"_s, .phone = u"809-555-0101"_s};
}

// Gives an error in the form that the account state and the async values carry. The message is the
// same for each failure, so only the code and the status tell one case from another.
std::exception_ptr failure(const QString &code, int status) {
    return std::make_exception_ptr(ApiException(code, u"Something went wrong on the server."_s, status));
}

// ---- What the panel says ----

struct PanelCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char *name;
    CreditAccountState state;
    // Handed to the panel as a ready result. The panel does not work it out from the row, so a
    // case can pair a row with 300000 available with a check that says the limit is exceeded by
    // 50000.
    CreditAssessment assessment;
    bool partial;
    CreditEntryBody body;
    QString notice;  // empty: none
    // Compared only when the panel has a notice; cases without one hold a filler value here.
    CreditNoticeTone tone;
    QString line;  // the available line, empty when not shown
    bool open;
    bool retry;
};

class CreditPanel : public ::testing::TestWithParam<PanelCase> {};

// Builds the content straight from the case's state and check, with no page or API behind it. Each
// case runs through the same expectations, and the parts that belong to one body only are worked
// out from the body the case expects.
TEST_P(CreditPanel, SaysWhatTheAccountAndTheCheckAllow) {
    const PanelCase &c = GetParam();
    const auto l10n = lookupAppLocalizations(u"en"_s);
    const CreditEntryContent content = creditEntryContent(
        CreditEntryData{.customer = ana(), .accountState = c.state, .assessment = c.assessment, .partial = c.partial},
        *l10n);
    EXPECT_EQ(content.name, u"Ana Martínez"_s);
    EXPECT_EQ(content.phone, std::optional<QString>(u"809-555-0101"_s));
    EXPECT_EQ(content.body, c.body);
    // For the error body the expected text comes from describeError, so the words in the table's
    // server_error case are never compared. The panel must pass on that same description, whatever
    // it says.
    const QString notice = c.body == CreditEntryBody::error ? describeError(c.state.error, *l10n) : c.notice;
    // A missing notice is read as an empty string, which is what the cases without a notice give
    // as their text.
    EXPECT_EQ(content.notice ? content.notice->text : QString(), notice);
    if (content.notice) {
        EXPECT_EQ(content.notice->tone, c.tone);
    }
    EXPECT_EQ(content.availableLine, c.line);
    // The text about the rest going on the account needs both a partial payment and the account
    // body. Of the cases below, only partly_paid_now has both, so in the others it must be empty.
    EXPECT_EQ(content.partialText.isEmpty(), !c.partial || c.body != CreditEntryBody::account);
    EXPECT_EQ(content.openButton, c.open);
    EXPECT_EQ(content.retryButton, c.retry);
    if (c.body == CreditEntryBody::noAccount) {
        EXPECT_EQ(content.noAccountTitle, u"Ana Martínez has no credit account"_s);
        EXPECT_EQ(content.noAccountMessage, u"Open one to sell on credit: you set the limit and terms."_s);
    }
}

using B = CreditEntryBody;
using T = CreditNoticeTone;
// Amounts are in minor units: rowOf(500000, 200000) leaves 300000 available, shown as RD$3,000.00,
// beside a balance of RD$2,000.00. Cases that share this row share this line.
const QString kLine = u"Available RD$3,000.00 · Owes RD$2,000.00"_s;

// An overdue block is a warning that can be authorized, while a manual block is an error that
// cannot. The server_error case comes with a noAccount check and must still give the error body
// with a retry: a load that failed says nothing about whether the account exists, so the panel
// must not offer to open one. The offline failures without a row get no retry either; there the
// check picks between an account that will open by itself and none.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreditPanel,
    ::testing::Values(
        // Loading shows the placeholder only, whatever the check says.
        PanelCase{"loading",
                  {.row = rowOf(500000, 200000), .loading = true},
                  {CreditCheck::exceeds, 100},
                  false,
                  B::loading,
                  {},
                  T::warning,
                  {},
                  false,
                  false},
        PanelCase{"ok", {.row = rowOf(500000, 200000)}, {}, false, B::account, {}, T::warning, kLine, false, false},
        PanelCase{"partly_paid_now",
                  {.row = rowOf(500000, 200000)},
                  {},
                  true,
                  B::account,
                  {},
                  T::warning,
                  kLine,
                  false,
                  false},
        PanelCase{"exceeds",
                  {.row = rowOf(500000, 200000)},
                  {CreditCheck::exceeds, 50000},
                  false,
                  B::account,
                  u"Over the limit by RD$500.00 · needs authorization"_s,
                  T::warning,
                  kLine,
                  false,
                  false},
        PanelCase{"overdue",
                  {.row = rowOf(500000, 200000, true, CreditBlockReason::overdue, 9000)},
                  {CreditCheck::overdueNeedsApproval, 0},
                  false,
                  B::account,
                  u"Has long-overdue debts: selling on credit needs authorization."_s,
                  T::warning,
                  kLine,
                  false,
                  false},
        PanelCase{"blocked",
                  {.row = rowOf(500000, 200000, true, CreditBlockReason::manual)},
                  {CreditCheck::blocked, 0},
                  false,
                  B::account,
                  u"Account blocked: no credit can be given."_s,
                  T::error,
                  kLine,
                  false,
                  false},
        // Offline with a cached row: the row's figures, the offline check, and no retry.
        PanelCase{"offline_cached_row_over_limit",
                  {.row = rowOf(500000, 200000), .error = failure(u"OFFLINE"_s, 0), .offline = true},
                  {CreditCheck::offlineOverLimit, 1000},
                  false,
                  B::account,
                  u"Offline you can't sell on credit above the limit"_s,
                  T::error,
                  kLine,
                  false,
                  false},
        PanelCase{"no_account", {}, {CreditCheck::noAccount, 0}, false, B::noAccount, {}, T::warning, {}, true, false},
        PanelCase{"offline_opens_account",
                  {.error = failure(u"OFFLINE"_s, 0), .offline = true},
                  {CreditCheck::offlineOpensAccount, 0},
                  false,
                  B::willOpenOffline,
                  u"Offline: the account will open by itself with the default limit and terms."_s,
                  T::warning,
                  {},
                  false,
                  false},
        PanelCase{"offline_no_account",
                  {.error = failure(u"OFFLINE"_s, 0), .offline = true},
                  {CreditCheck::offlineNoAccount, 0},
                  false,
                  B::offlineNoAccount,
                  u"Offline you can't open a credit account."_s,
                  T::warning,
                  {},
                  false,
                  false},
        PanelCase{"server_error",
                  {.error = failure(u"INTERNAL"_s, 403)},
                  {CreditCheck::noAccount, 0},
                  false,
                  B::error,
                  u"(the error's description)"_s,
                  T::warning,
                  {},
                  false,
                  true}),
    [](const auto &info) { return std::string(info.param.name); });

// Covers the Spanish wording, with an excess of 50000 shown as RD$500.00, and then how a load's
// result and the cached row are merged into the state that the panel and the button read.
TEST(CreditPanelTexts, SpanishAndTheCachedRowOfAFailedLoad) {
    const auto es = lookupAppLocalizations(u"es"_s);
    const CreditEntryContent content =
        creditEntryContent(CreditEntryData{.customer = ana(),
                                           .accountState = {.row = rowOf(500000, 200000)},
                                           .assessment = {CreditCheck::exceeds, 50000},
                                           .partial = true},
                           *es);
    EXPECT_EQ(content.availableLine, u"Disponible RD$3,000.00 · Debe RD$2,000.00"_s);
    EXPECT_EQ(content.partialText, u"El resto se anota a su cuenta."_s);
    ASSERT_TRUE(content.notice);
    EXPECT_EQ(content.notice->text, u"Excede el límite por RD$500.00 · necesita autorización"_s);

    // A failed load keeps the customer's cached row; a load that worked says "no account" even with one cached.
    const CreditAccountRow cached = rowOf(100000, 0);
    // The error must leave the cached row in place and mark the state as offline, so that a
    // customer already known can still be sold to on credit without a connection.
    const CreditAccountState failed =
        creditAccountStateOf(AsyncValue<std::optional<CreditAccount>>::error(failure(u"OFFLINE"_s, 0)), cached);
    EXPECT_EQ(failed.row, std::optional<CreditAccountRow>(cached));
    EXPECT_TRUE(failed.offline);
    EXPECT_FALSE(failed.loading);
    // An answer of "no account" from the server outranks the cache. If the old row survived here,
    // the customer would seem to have credit that the server no longer knows of.
    const CreditAccountState none =
        creditAccountStateOf(AsyncValue<std::optional<CreditAccount>>::data(std::nullopt), cached);
    EXPECT_FALSE(none.row.has_value());
    EXPECT_FALSE(none.error);
    // A refusal is an error too, but it must not count as being offline: the offline flag changes
    // both the wording and whether the panel offers a retry.
    const CreditAccountState refused = creditAccountStateOf(
        AsyncValue<std::optional<CreditAccount>>::error(failure(u"FORBIDDEN"_s, 403)), std::nullopt);
    EXPECT_FALSE(refused.offline);
    EXPECT_TRUE(refused.error);
    // Loading is reported even with a cached row at hand, and the button case still_loading relies
    // on that flag to hold the sale back.
    EXPECT_TRUE(creditAccountStateOf(AsyncValue<std::optional<CreditAccount>>::loading(), cached).loading);
}

// ---- When the charge button lets the sale go on credit ----

struct ButtonCase {
    const char *name;
    CreditAccountState state;
    bool online;
    // Adds the pos.credit.manage permission. In the offline cases without a row it decides whether
    // the sale may open an account or is refused.
    bool canManage;
    CreditCheck check;
    bool enabled;
};

class CreditButton : public ::testing::TestWithParam<ButtonCase> {};

// Runs deriveCharge on one sale of 12500 and changes only the account state, the connection and
// the manage permission. The method and the label stay the same in each case, so a sale that is
// not allowed shows as a disabled button, not as another method or text.
TEST_P(CreditButton, GoesAheadOnlyWhenTheAccountAllowsItOrASupervisorCan) {
    const ButtonCase &c = GetParam();
    PosContext context;
    context.bootstrap.business.currencyCode = u"DOP"_s;
    context.bootstrap.settings.creditEnabled = true;
    // The sale of 12500 fits well under this default limit, so in offline_opens_account the amount
    // gives no reason to refuse.
    context.bootstrap.settings.creditDefaultLimitMinor = 200000;
    context.permissions = {u"pos.credit.sell"_s};
    if (c.canManage) context.permissions.insert(u"pos.credit.manage"_s);
    TicketLines lines;
    lines.push_back(TicketLine{.key = u"l1"_s, .name = u"Corte"_s, .unitPriceMinor = 12500, .quantity = 1});
    const TicketState ticket = TicketState::empty().copyWith({.lines = lines, .customer = ana()});
    PosTotals totals;
    // The totals are handed to deriveCharge apart from the ticket, so this must agree with the
    // single line above: 12500 for a quantity of 1, shown as RD$125.00.
    totals.totalMinor = 12500;
    const auto l10n = lookupAppLocalizations(u"en"_s);
    const ChargeView view =
        deriveCharge(context, ticket, totals, c.online, ChargeEntry{.chosenMethod = PayMethod::credit}, *l10n, c.state);
    EXPECT_EQ(view.method, PayMethod::credit);
    EXPECT_EQ(view.credit.check, c.check);
    EXPECT_EQ(view.primaryLabel, u"Put RD$125.00 on credit"_s);
    EXPECT_EQ(view.primaryEnabled, c.enabled);
}

// The sale is 12500, so a limit of 10000 is passed by 2500. Online the button stays enabled for
// that and for a long-overdue account, even without the manage permission, because authorization
// can still be given; offline the same excess disables it. In still_loading the check is already
// ok and the button is disabled all the same, so loading holds the sale back on its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreditButton,
    ::testing::Values(
        ButtonCase{"fits", {.row = rowOf(100000, 0)}, true, false, CreditCheck::ok, true},
        ButtonCase{"over_the_limit", {.row = rowOf(10000, 0)}, true, false, CreditCheck::exceeds, true},
        ButtonCase{"long_overdue",
                   {.row = rowOf(100000, 0, true, CreditBlockReason::overdue)},
                   true,
                   false,
                   CreditCheck::overdueNeedsApproval,
                   true},
        ButtonCase{"blocked",
                   {.row = rowOf(100000, 0, true, CreditBlockReason::manual)},
                   true,
                   false,
                   CreditCheck::blocked,
                   false},
        ButtonCase{"no_account", {}, true, false, CreditCheck::noAccount, false},
        ButtonCase{"still_loading", {.row = rowOf(100000, 0), .loading = true}, true, false, CreditCheck::ok, false},
        ButtonCase{"offline_opens_account", {}, false, true, CreditCheck::offlineOpensAccount, true},
        ButtonCase{"offline_cannot_open", {}, false, false, CreditCheck::offlineNoAccount, false},
        ButtonCase{
            "offline_over_the_limit", {.row = rowOf(10000, 0)}, false, false, CreditCheck::offlineOverLimit, false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The usage bar and the initials ----

struct BarCase {
    const char *name;
    CreditAccountRow row;
    QString label;
    // A pointer to the colour's function, not the colour itself, so the colour is looked up when
    // the test runs and not when the table is built.
    QColor (*colour)();
};

class UsageBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(UsageBar, FillsByTheShareUsedInTheUsageTone) {
    CreditUsageBar bar(8);
    bar.setRow(GetParam().row);
    // The share used is read from the accessible name, as a whole percentage.
    EXPECT_EQ(bar.accessibleName(), GetParam().label);
    EXPECT_EQ(bar.fillColor(), GetParam().colour());
}

// The tone follows the exact share and the label the rounded one: 79999 of 100000 is 79.999 %,
// which reads 80 % but keeps the success colour, while 80000 turns to warning. The label is not
// capped, so 120000 reads 120 %. A limit of zero cannot be divided by: with a debt it counts as
// 100 %, without one as 0 %. A single overdue unit gives the danger colour even at 1 % used.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageBar,
    ::testing::Values(BarCase{"eighty_percent_warns", rowOf(100000, 80000), u"80 %"_s, &AppColors::warning},
                      BarCase{"just_under", rowOf(100000, 79999), u"80 %"_s, &AppColors::success},
                      BarCase{"over_the_limit", rowOf(100000, 120000), u"120 %"_s, &AppColors::danger},
                      BarCase{"no_limit_with_debt", rowOf(0, 5000), u"100 %"_s, &AppColors::danger},
                      BarCase{"nothing", rowOf(0, 0), u"0 %"_s, &AppColors::success},
                      BarCase{"overdue", rowOf(100000, 1000, false, std::nullopt, 1), u"1 %"_s, &AppColors::danger}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CreditInitialsView, InitialsOfTheNameOrAQuestionMark) {
    CreditInitials initials(44);
    initials.setName(u"Ana Martínez"_s);
    EXPECT_EQ(initials.initials(), u"AM"_s);
    // An empty name must replace the initials set before it, not leave them standing.
    initials.setName(QString());
    EXPECT_EQ(initials.initials(), u"?"_s);
}

// ---- The page against the fake API ----

class CreditRoad : public ::testing::Test {
public:
    // Signs a cashier in and puts one free line of 12500 on the ticket, so each test below sells
    // for RD$125.00. The order matters: the stored state is restored before the session opens, and
    // the line is added once the session's context is there.
    void SetUp() override {
        AuthController &auth = rig.scope->read(authProvider.notifier())->controller();
        test::waitFor(auth.restore());
        test::waitFor(auth.openSession(u"emp_cashier"_s, u"4826"_s));
        // The context arrives some time after the session opens. It has to be loaded and also hold
        // a session, hence the two checks. A failure here is fatal and keeps the test's body from
        // running.
        ASSERT_TRUE(rig.waitUntil([&] {
            const PosContextValue ctx = rig.scope->read(posContextProvider);
            return ctx.value() && ctx.value()->has_value();
        }));
        rig.scope->read(ticketProvider.notifier())->addFree(u"Corte"_s, 12500, false);
    }
    // Puts the customer on the ticket before the page is built, so the page starts out with that
    // customer.
    ChargePage *open(const PosCustomer &customer) {
        rig.scope->read(ticketProvider.notifier())->setCustomer(customer);
        auto *page = rig.show(new ChargePage(rig.context()));
        // The cash hint shows that the page is up with cash in effect and ready for keys. This is
        // an EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(rig.waitUntil([&] { return rig.find(u"charge-cash-hint"_s) != nullptr; }));
        return page;
    }
    // Credit is the last method offered.
    void chooseCredit(ChargePage *page) {
        const auto session = rig.scope->read(posContextProvider.notifier())->current();
        // The key is the method's place in the row: Ctrl+5 when Ovra Pay is offered as well,
        // Ctrl+4 when it is not. A new method on the page would shift this number.
        const Qt::Key last = session && session->bootstrap.ovraPayAvailable ? Qt::Key_5 : Qt::Key_4;
        rig.press(page, last, Qt::ControlModifier);
    }
    // Gives an empty string when there is no notice, so a test that expects text fails plainly and
    // does not read through a null pointer.
    QString noticeText() const {
        auto *notice = rig.find<AppText>(u"credit-notice"_s);
        return notice ? notice->text() : QString();
    }

    // Must stay declared above the rig. The rig's database path is taken from it, and since
    // members are destroyed in reverse order, the directory is removed only after the rig is gone.
    QTemporaryDir dir;
    // The two sheets are replaced by coroutines that open no window and only record the call, so
    // no test waits on a dialog. They capture this and use members declared below the rig, so they
    // must not run while the rig is being built or torn down.
    ScreenRig rig{
        {.paired = true,
         .overrides = {
             overrideWithValue(databaseProvider, std::make_shared<PosDatabase>(
                                                     PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()),
                                                                          .tempDirectory = dir.filePath(u"tmp"_s)})),
             overrideWithValue(
                 creditAccountSheetProvider,
                 CreditAccountSheet([this](QWidget *, ScreenContext, CreditClient client) -> QCoro::Task<bool> {
                     sheetFor << client.id;
                     // False stands for a sheet that was cancelled, and the server's data is left
                     // as it was.
                     if (!saveAccount) co_return false;
                     // What saving the sheet does on the server.
                     rig.api.data().creditAccounts.push_back(
                         Json{{"customer_id", client.id.toStdString()},
                              {"client", {{"id", client.id.toStdString()}, {"name", client.name.toStdString()}}},
                              {"balance_minor", 0},
                              {"limit_minor", 100000},
                              {"available_minor", 100000}});
                     co_return true;
                 })),
             overrideWithValue(chargeShortcutsSheetProvider,
                               ChargeShortcutsSheet([this](QWidget *, ScreenContext) -> QCoro::Task<> {
                                   ++shortcutsOpened;
                                   co_return;
                               }))}}};
    // The customers the account sheet was opened for, in order. Comparing the whole list also
    // catches a sheet that opens twice.
    QStringList sheetFor;
    // Set it before credit is chosen, since the sheet reads it when it opens.
    bool saveAccount = false;
    int shortcutsOpened = 0;
};

TEST_F(CreditRoad, TheAccountLoadsAndTheSaleMayGoOnCredit) {
    auto *page = open(PosCustomer{.id = u"cust_1"_s, .name = u"José Martínez"_s, .phone = u"809-555-0111"_s});
    chooseCredit(page);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"credit-available-line"_s) != nullptr; }));
    // These figures come from the account that the fake API holds for cust_1. The 375000 available
    // covers the sale of 12500, so there is no notice and the button is enabled.
    EXPECT_EQ(rig.find<AppText>(u"credit-available-line"_s)->text(), u"Available RD$3,750.00 · Owes RD$1,250.00"_s);
    EXPECT_EQ(rig.find<AppText>(u"charge-credit-name"_s)->text(), u"José Martínez"_s);
    EXPECT_EQ(rig.find<AppText>(u"charge-credit-phone"_s)->text(), u"809-555-0111"_s);
    EXPECT_EQ(rig.find(u"credit-notice"_s), nullptr);
    EXPECT_EQ(page->primaryButton()->text(), u"Put RD$125.00 on credit"_s);
    EXPECT_TRUE(page->primaryButton()->isEnabled());
    EXPECT_TRUE(sheetFor.isEmpty());

    // Removing the customer puts cash back in effect.
    rig.scope->read(ticketProvider.notifier())->setCustomer(std::nullopt);
    // The change reaches the page through the ticket, so the test waits for the credit panel to go
    // before it reads the button's label.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"charge-credit"_s) == nullptr; }));
    EXPECT_EQ(page->primaryButton()->text(), u"Charge RD$125.00"_s);
}

TEST_F(CreditRoad, AFailedLoadSaysWhyAndTryAgainLoadsTheAccountAgain) {
    // Set before the page opens, so that it is in place when the account is asked for. It is tied
    // to this one request, which keeps the page's other calls from using it up, and it fails once,
    // so the retry gets the real account.
    rig.api.failNext(FakeFault::error(u"FORBIDDEN"_s, 403, nullptr, u"Not allowed right now."_s)
                         .on(u"GET"_s, u"/pos/credit/accounts/cust_1"_s));
    auto *page = open(PosCustomer{.id = u"cust_1"_s, .name = u"José Martínez"_s});
    chooseCredit(page);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"credit-retry"_s) != nullptr; }));
    // Only the presence of a reason is checked here; its wording is compared with describeError in
    // the panel cases.
    EXPECT_FALSE(noticeText().isEmpty());
    EXPECT_FALSE(page->primaryButton()->isEnabled());
    EXPECT_TRUE(sheetFor.isEmpty());  // a failed load opens no sheet
    rig.click(u"credit-retry"_s);
    // The line can only come from the second load, since the first one failed. With the account
    // there, the retry button goes and the sale may proceed.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"credit-available-line"_s) != nullptr; }));
    EXPECT_EQ(rig.find(u"credit-retry"_s), nullptr);
    EXPECT_TRUE(page->primaryButton()->isEnabled());
}

// Nothing in the test asks for the sheet: choosing credit loads the account, the server has none,
// and the page opens the sheet by itself. As saveAccount is false it comes back cancelled, and the
// page must drop credit and not stay on a method it cannot charge.
TEST_F(CreditRoad, ACustomerWithoutAnAccountGetsTheSheetAndCancellingItGoesBackToCash) {
    auto *page = open(PosCustomer{.id = u"cust_2"_s, .name = u"Carmen Díaz"_s});
    chooseCredit(page);
    ASSERT_TRUE(rig.waitUntil([&] { return !sheetFor.isEmpty(); }));
    EXPECT_EQ(sheetFor, QStringList{u"cust_2"_s});
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"charge-credit"_s) == nullptr; }));
    EXPECT_EQ(page->primaryButton()->text(), u"Charge RD$125.00"_s);
}

TEST_F(CreditRoad, AnAccountSavedInTheSheetIsLoadedAndTheSaleMayGoOnCredit) {
    saveAccount = true;
    auto *page = open(PosCustomer{.id = u"cust_2"_s, .name = u"Carmen Díaz"_s});
    chooseCredit(page);
    // The sheet returns only true, not the account, so the line appears once the page has loaded
    // the account that the sheet stored: a limit of 100000 and no debt, hence RD$1,000.00
    // available.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"credit-available-line"_s) != nullptr; }));
    // One entry means that the sheet was not opened again after the account was loaded.
    EXPECT_EQ(sheetFor, QStringList{u"cust_2"_s});
    EXPECT_EQ(rig.find<AppText>(u"credit-available-line"_s)->text(), u"Available RD$1,000.00 · Owes RD$0.00"_s);
    EXPECT_EQ(page->primaryButton()->text(), u"Put RD$125.00 on credit"_s);
    EXPECT_TRUE(page->primaryButton()->isEnabled());
}

TEST_F(CreditRoad, F1OpensTheShortcutsSheetWithTheChargeKeys) {
    auto *page = open(PosCustomer{.id = u"cust_1"_s, .name = u"José Martínez"_s});
    rig.press(page, Qt::Key_F1);
    // The count is read right after the key press, with no wait, so the page has to open the sheet
    // while it handles the key. Cash is still in effect here: the shortcut does not depend on
    // credit being chosen.
    EXPECT_EQ(shortcutsOpened, 1);
}

}  // namespace
}  // namespace ovra::test
