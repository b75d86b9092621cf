/*
 * Tests how a shop's business profile, bank accounts, cash, credit and NCF settings are loaded and
 * saved against a fake server. Loads go through cells that return a value with a fromCache flag:
 * the server's answer when there is one, else the copy in the context's bootstrap data. Saves are
 * free functions that take the scope, send their request and return the new state; the context
 * follows a little later, so tests call settle before they look at current(). Faults are queued on
 * the fake server and must be in place before the call they are meant to hit.
 */
#include "core/state/settings/business_setup.h"

#include "setup_fixture.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::FakeFault;
using test::FakeRequest;

// Bank, kind, holder and show_to_customer are the same for each account, so tests tell accounts
// apart by id, number, position and the two flags.
Json accountJson(const char *id, const char *number, int position, bool active = true, bool isDefault = false) {
    return Json{{"id", id},
                {"bank_name", "Banco Popular"},
                {"kind", "checking"},
                {"account_number", number},
                {"holder_name", "Colmado La Esquina"},
                {"show_to_customer", true},
                {"is_default", isDefault},
                {"active", active},
                {"position", position}};
}

// The body of a create, so it carries no id; tests read the id from the answer. Position 2 places
// it behind the two seeded accounts at 0 and 1.
Json newAccountBody() {
    return Json{{"bank_name", "Banreservas"},
                {"kind", "savings"},
                {"account_number", "9600123"},
                {"holder_name", "Ana Rodríguez"},
                {"holder_tax_id", nullptr},
                {"show_to_customer", true},
                {"is_default", false},
                {"active", true},
                {"position", 2}};
}

// Keeps the order of the accounts, so comparing the result checks the sorting as well as which
// accounts are present.
QStringList idsOf(const std::vector<BankAccount> &accounts) {
    QStringList out;
    for (const auto &a : accounts) out << a.id;
    return out;
}

class BusinessSetupTest : public test::SetupFixture {
public:
    void SetUp() override {
        SetupFixture::SetUp();
        // One active default account and one turned-off account. Lists from the server hold both,
        // while the context is expected to hold active ones only, which makes the two easy to tell
        // apart.
        api.data().bankAccounts = {accountJson("bank_main", "7901234567", 0, true, true),
                                   accountJson("bank_off", "5550001", 1, false)};
        // The rate of 18 differs from the 16 in the owner's context, so a save that copied the
        // server's rate into the context would show up in the checks.
        api.data().business = Json{{"id", "biz_1"},
                                   {"name", "Colmado La Esquina"},
                                   {"rnc", "130000001"},
                                   {"currency_code", "DOP"},
                                   {"itbis_rate", 18}};
    }

    // Invalidates the cell before waiting, so a second call in the same test loads again under the
    // current faults and context instead of returning the earlier result.
    template <typename T>
    T value(const AsyncCell<T> &cell) {
        scope->invalidate(cell);
        return test::waitFor(scope->future(cell));
    }
    // The counterpart of value for loads that should fail: it gives the exception, or nullopt when
    // the load succeeds. It invalidates first for the same reason.
    template <typename T>
    std::optional<ApiException> failure(const AsyncCell<T> &cell) {
        scope->invalidate(cell);
        return failureOf(scope->future(cell));
    }
    // The code each snapshot cell fails with, in the order business, banks, cash, credit, NCF.
    QStringList failureCodes() {
        QStringList out;
        // A cell that loads without failing adds a dash, so the list keeps five entries and a
        // mismatch shows which area behaved differently.
        const auto add = [&out](const std::optional<ApiException> &e) { out << (e ? e->code() : QStringLiteral("-")); };
        add(failure(businessInfoProvider));
        add(failure(bankAccountsProvider));
        add(failure(cashDenominationsProvider));
        add(failure(creditSettingsProvider));
        add(failure(ncfOverviewProvider));
        return out;
    }
};

// ---- Loading ----

TEST_F(BusinessSetupTest, EveryAreaComesFromTheServerWhenItAnswers) {
    useContext(ownerContext());
    const auto business = value(businessInfoProvider);
    EXPECT_FALSE(business.fromCache);
    EXPECT_EQ(business.value.name, "Colmado La Esquina");
    const auto banks = value(bankAccountsProvider);
    EXPECT_FALSE(banks.fromCache);
    EXPECT_EQ(idsOf(banks.value), QStringList({"bank_main", "bank_off"}));  // the settings list shows turned-off ones
    EXPECT_FALSE(value(cashDenominationsProvider).fromCache);
    EXPECT_FALSE(value(creditSettingsProvider).fromCache);
    const auto ncf = value(ncfOverviewProvider);
    EXPECT_FALSE(ncf.fromCache);
    EXPECT_EQ(ncf.value.sequences.size(), 1u);  // the demo issues B02 only
    EXPECT_TRUE(value(adoptableBankAccountsProvider).empty());
}

TEST_F(BusinessSetupTest, UnreachableServerGivesTheContextsCopyOfEveryArea) {
    // Kept as a local copy so that the cached values can be compared with exactly what was put
    // into the context.
    const PosContext c = ownerContext();
    useContext(c);
    goOffline();

    const auto business = value(businessInfoProvider);
    EXPECT_TRUE(business.fromCache);
    EXPECT_EQ(business.value, c.bootstrap.business);

    const auto banks = value(bankAccountsProvider);
    EXPECT_TRUE(banks.fromCache);
    EXPECT_EQ(banks.value, c.bootstrap.bankAccounts);

    const auto cash = value(cashDenominationsProvider);
    EXPECT_TRUE(cash.fromCache);
    EXPECT_EQ(cash.value, std::vector<std::int64_t>({200000, 100000, 50000}));

    const auto credit = value(creditSettingsProvider);
    EXPECT_TRUE(credit.fromCache);
    // Each field is spelled out, including the absent overdue limit: nullopt has to survive the
    // fallback as absent and not turn into a number such as 0.
    EXPECT_EQ(credit.value, (CreditSettings{.creditEnabled = true,
                                            .creditDefaultLimitMinor = 900000,
                                            .creditDefaultTermsDays = 30,
                                            .creditOverdueBlockDays = std::nullopt}));

    // The context knows the default type and the threshold but holds no number ranges, so the
    // fallback leaves sequences empty while still filling the other two.
    const auto ncf = value(ncfOverviewProvider);
    EXPECT_TRUE(ncf.fromCache);
    EXPECT_TRUE(ncf.value.sequences.empty());
    EXPECT_EQ(ncf.value.defaultNcfType, NcfType::b02);
    EXPECT_EQ(ncf.value.lowRemainingThreshold, 50);

    // The adoptable accounts have no copy to fall back on.
    const auto adoptable = failure(adoptableBankAccountsProvider);
    ASSERT_TRUE(adoptable.has_value());
    EXPECT_EQ(adoptable->code(), "OFFLINE");
}

// Status 429 and status 500 are answers, yet they lead to the context's copy just as a lost
// connection does. Each fault is tied to one method and path, so it can only hit the cell being
// read.
TEST_F(BusinessSetupTest, BusyServerCountsAsUnreachable) {
    useContext(ownerContext());
    api.failNext(FakeFault::error("RATE_LIMITED", 429).on("GET", "/pos/business"));
    EXPECT_TRUE(value(businessInfoProvider).fromCache);
    api.failNext(FakeFault::error("INTERNAL", 500).on("GET", "/pos/ncf"));
    EXPECT_TRUE(value(ncfOverviewProvider).fromCache);
}

TEST_F(BusinessSetupTest, ErrorsTheContextCannotCoverReachTheScreen) {
    // A refusal is shown as such, never replaced by the context's copy.
    useContext(ownerContext());
    // Five faults for five cells: each load uses up one, so a refused load must not be retried, or
    // the last cells would find no fault left.
    api.failNext(FakeFault::error("FORBIDDEN", 403).on("GET", "/pos/"), 5);
    EXPECT_EQ(failureCodes(), QStringList({"FORBIDDEN", "FORBIDDEN", "FORBIDDEN", "FORBIDDEN", "FORBIDDEN"}));

    // Without a context there is nothing to fall back on.
    context()->setState(PosContextValue::data(std::nullopt));
    goOffline();
    EXPECT_EQ(failureCodes(), QStringList({"OFFLINE", "OFFLINE", "OFFLINE", "OFFLINE", "OFFLINE"}));
}

// ---- Saves ----

TEST_F(BusinessSetupTest, SavingTheBusinessUploadsTheLogoFirst) {
    // One row per save. uploadFault, when set, hits the logo upload only; writes lists the POST
    // and PATCH calls expected; logoUrlSent says whether the PATCH must carry a logo_url that came
    // from the upload.
    struct Case {
        const char *name;
        BusinessChanges changes;
        std::optional<QByteArray> logo;
        std::optional<FakeFault> uploadFault;
        QStringList writes;  // in order
        bool logoUrlSent;
    };
    const Case cases[] = {
        {"no_logo",
         BusinessChanges{.name = "La Esquina", .phone = QString("809-555-0100")},
         std::nullopt,
         std::nullopt,
         {"PATCH /pos/business"},
         false},
        {"logo_overrides_given_url",
         BusinessChanges{.name = "La Esquina", .logoUrl = QString("https://old.invalid/a.jpg")},
         QByteArray("\xff\xd8\xff\xe0jpeg", 8),
         std::nullopt,
         {"POST /pos/business/logo", "PATCH /pos/business"},
         true},
        {"failed_upload_sends_nothing_more",
         BusinessChanges{.name = "Otro nombre"},
         QByteArray("\xff\xd8", 2),
         FakeFault::error("PAYLOAD_TOO_LARGE", 413),
         {"POST /pos/business/logo"},
         false},
    };
    // The context is set anew for each row because a successful row renames the business to "La
    // Esquina", and the failing row checks that the name is still "Colmado La Esquina". The
    // request log is cleared so that writes of earlier rows are not counted.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useContext(ownerContext());
        api.clearRequests();
        if (c.uploadFault) api.failNext(c.uploadFault->on("POST", "/pos/business/logo"));
        const auto failed = failureOf(saveBusiness(*scope, c.changes, c.logo));
        EXPECT_EQ(failed.has_value(), c.uploadFault.has_value());
        // In the failing row only the POST appears. That the PATCH is missing shows that the save
        // waits for the upload and stops when it fails.
        EXPECT_EQ(calls("POST") + calls("PATCH"), c.writes);
        settle(2);
        if (failed) {
            EXPECT_EQ(current()->bootstrap.business.name, "Colmado La Esquina");
            continue;
        }
        const FakeRequest *patch = last("PATCH", "/pos/business");
        ASSERT_NE(patch, nullptr);
        // The expected body is built from the changes themselves, so a field that was not set must
        // not turn up in the PATCH either.
        Json expected = c.changes.toJson();
        if (c.logoUrlSent) {
            ASSERT_TRUE(patch->body.contains("logo_url"));
            EXPECT_TRUE(
                QString::fromStdString(patch->body.at("logo_url").get<std::string>()).contains("/files/logos/"));
            // The server makes up the logo's address, so the test checks only its folder and then
            // takes the value over, which lets the comparison below cover the rest of the body.
            expected["logo_url"] = patch->body.at("logo_url");
        }
        EXPECT_EQ(patch->body, expected);
        // The context takes the profile and keeps its own id, currency and rate.
        EXPECT_EQ(current()->bootstrap.business.name, "La Esquina");
        EXPECT_EQ(current()->bootstrap.business.id, "biz_1");
        EXPECT_EQ(current()->bootstrap.business.itbisRate, 16);
    }
}

TEST_F(BusinessSetupTest, CashCreditAndFiscalSavesReachTheContext) {
    useContext(ownerContext());
    // The values are sent in the order given and come back largest first: 50000, 100000, 200000,
    // 10000 becomes 200000, 100000, 50000, 10000. The context must hold the sorted list.
    const auto denominations = test::waitFor(saveDenominations(*scope, {50000, 100000, 200000, 10000}));
    EXPECT_EQ(last("PATCH", "/pos/settings/cash")->body, (Json{{"denominations", {50000, 100000, 200000, 10000}}}));
    EXPECT_EQ(denominations, std::vector<std::int64_t>({200000, 100000, 50000, 10000}));
    settle(2);
    EXPECT_EQ(current()->bootstrap.settings.denominations, denominations);

    const auto credit =
        test::waitFor(saveCreditSettings(*scope, CreditSettingsChanges{.creditDefaultLimitMinor = 350000}));
    // Only the limit was set in the changes, so it is the only key sent. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(last("PATCH", "/pos/settings/credit")->body, (Json{{"credit_default_limit_minor", 350000}}));
    EXPECT_EQ(credit.creditDefaultLimitMinor, 350000);
    settle(2);
    EXPECT_EQ(current()->bootstrap.settings.creditDefaultLimitMinor, 350000);

    // A B02 range that is used up can no longer be issued.
    api.respondWith(
        "PUT", "/pos/ncf/B02", 200,
        Json{{"data",
              {{"sequences",
                {{{"type", "B02"}, {"next", 1001}, {"max", 1000}, {"active", true}, {"status", "exhausted"}},
                 {{"type", "B01"}, {"next", 5}, {"max", 500}, {"active", true}, {"status", "ok"}}}}}}});
    const auto overview = test::waitFor(saveNcf(*scope, NcfType::b02, true, std::nullopt, 1000, 1001, false));
    EXPECT_EQ(overview.sequences.size(), 2u);
    // The optional passed as nullopt is left out of the body instead of being sent as null.
    EXPECT_FALSE(last("PUT", "/pos/ncf/B02")->body.contains("expires_on"));
    settle(2);
    EXPECT_EQ(current()->bootstrap.ncfTypes, std::set<NcfType>({NcfType::b01}));
}

TEST_F(BusinessSetupTest, FailedSavesLeaveTheContextAsItWas) {
    useContext(ownerContext());
    const PosContext before = *current();
    // The faults name no path, so they hit whatever request comes next. Six saves follow and each
    // must use exactly one; a retry after a 403 would use up a fault meant for a later save, which
    // would then succeed.
    api.failNext(FakeFault::error("FORBIDDEN", 403), 6);
    EXPECT_TRUE(failureOf(saveBusiness(*scope, BusinessChanges{.name = "X"}, std::nullopt)).has_value());
    EXPECT_TRUE(failureOf(saveDenominations(*scope, {100})).has_value());
    EXPECT_TRUE(failureOf(saveCreditSettings(*scope, CreditSettingsChanges{.creditEnabled = false})).has_value());
    EXPECT_TRUE(failureOf(saveNcf(*scope, NcfType::b01, false, std::nullopt, std::nullopt, 1, false)).has_value());
    EXPECT_TRUE(failureOf(createBankAccount(*scope, newAccountBody(), newFormCreate<BankAccount>())).has_value());
    EXPECT_TRUE(failureOf(reorderBankAccounts(*scope, {"bank_off", "bank_main"})).has_value());
    settle(2);
    EXPECT_EQ(*current(), before);
    // The fake server still has its two seeded accounts, so the refused create left nothing behind
    // there.
    EXPECT_EQ(api.data().bankAccounts.size(), 2u);
}

// ---- Transfer accounts ----

TEST_F(BusinessSetupTest, CreatingAnAccountCarriesItsKeyAndRefreshesTheContext) {
    useContext(ownerContext());
    // Holding the listener keeps the cell in use, so that it loads again by itself once the save
    // invalidates it. The first load has to finish before the save, or the count of 1 would not be
    // a firm starting point.
    auto adoptable = scope->listen(adoptableBankAccountsProvider, [](const auto &, const auto &) {});
    ASSERT_TRUE(settleUntil([&] { return !scope->read(adoptableBankAccountsProvider).isLoading(); }));
    ASSERT_EQ(count("GET", "/pos/bank-accounts/adoptable"), 1);

    // The write is built by hand with a known key, so that the header can be compared with it;
    // other tests use newFormCreate, which needs no key from the caller.
    const auto list = test::waitFor(createBankAccount(
        *scope, newAccountBody(),
        std::make_shared<KeyedWrite<BankAccount>>(WriteRules<BankAccount>{}, QStringLiteral("form-key-1"))));
    const FakeRequest *post = last("POST", "/pos/bank-accounts");
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->header("Idempotency-Key"), "form-key-1");
    EXPECT_EQ(post->body, newAccountBody());
    ASSERT_EQ(list.size(), 3u);  // the whole list, turned-off accounts included
    EXPECT_EQ(list[2].accountNumber, "9600123");
    ASSERT_TRUE(settleUntil([&] { return count("GET", "/pos/bank-accounts/adoptable") == 2; }));
    // The context keeps the active ones by position; the adoptable accounts are fetched again.
    EXPECT_EQ(idsOf(current()->bootstrap.bankAccounts), QStringList({"bank_main", list[2].id}));
    EXPECT_EQ(count("GET", "/pos/bank-accounts/adoptable"), 2);
}

// The create succeeds but the read of the list that follows it gets a 503. Reporting that as a
// failure would invite the user to enter the account again, so the result is put together from the
// list already loaded and the account just saved.
TEST_F(BusinessSetupTest, AnAccountTheServerSavedIsNotReportedAsFailedWhenTheListCannotBeRead) {
    useContext(ownerContext());
    const PosContext before = *current();
    // The screen shows the server's list.
    auto keep = scope->listen(bankAccountsProvider, [](const auto &, const auto &) {});
    ASSERT_TRUE(settleUntil([&] { return !scope->read(bankAccountsProvider).isLoading(); }));
    // Copied before the save, since the cell's value may change afterwards and the result is
    // compared with what was shown at this point.
    const auto shown = *scope->read(bankAccountsProvider).value();

    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("GET", "/pos/bank-accounts"));
    const auto created = test::waitFor(createBankAccount(*scope, newAccountBody(), newFormCreate<BankAccount>()));
    EXPECT_EQ(api.data().bankAccounts.size(), 3u);
    ASSERT_EQ(created.size(), 3u);
    // The first two entries come from the shown list unchanged, in the same order, and the new
    // account is appended as the third.
    EXPECT_EQ(QStringList(idsOf(created).mid(0, 2)), idsOf(shown.value));
    EXPECT_EQ(created[2].accountNumber, "9600123");

    // Editing: the changed account takes its place; becoming the default makes it the only one.
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("GET", "/pos/bank-accounts"));
    const auto edited = test::waitFor(saveBankAccount(*scope, "bank_off", Json{{"is_default", true}}));
    ASSERT_EQ(edited.size(), 2u);  // built on the list the screen showed
    // bank_main was the default until now. Setting the flag on bank_off has to clear it on
    // bank_main in the local result as well, because no fresh list from the server does so here.
    EXPECT_TRUE(edited[1].isDefault);
    EXPECT_FALSE(edited[0].isDefault);
    settle(2);
    // The context catches up at its next load.
    EXPECT_EQ(*current(), before);
}

TEST_F(BusinessSetupTest, RepeatingASaveWhoseAnswerWasLostCreatesOneAccount) {
    useContext(ownerContext());
    // The answer is lost twice: asked again at once under the form's key, and still nothing heard.
    api.failNext(FakeFault::dropAfterCommit().on("POST", "/pos/bank-accounts"), 2);
    // The form object holds the key, so it has to outlive a failed attempt. Passing the same
    // object again is what makes the server recognise the repeat.
    const FormCreate<BankAccount> form = newFormCreate<BankAccount>();
    EXPECT_TRUE(failureOf(createBankAccount(*scope, newAccountBody(), form)).has_value());
    ASSERT_EQ(api.data().bankAccounts.size(), 3u);  // the server has it, once

    // The user taps save again on the same form.
    const auto list = test::waitFor(createBankAccount(*scope, newAccountBody(), form));
    EXPECT_EQ(api.data().bankAccounts.size(), 3u);
    EXPECT_EQ(list.size(), 3u);
    settle(2);
    // The server has three accounts, but bank_off is turned off, so the context holds two.
    EXPECT_EQ(current()->bootstrap.bankAccounts.size(), 2u);

    // Another form is another account.
    (void)test::waitFor(createBankAccount(*scope, newAccountBody(), newFormCreate<BankAccount>()));
    EXPECT_EQ(api.data().bankAccounts.size(), 4u);
}

TEST_F(BusinessSetupTest, ReorderingGivesTheServersOrderToTheContext) {
    PosContext c = ownerContext();
    // The context starts without accounts, so the ones found at the end can only come from the
    // answer to the reorder.
    c.bootstrap.bankAccounts.clear();
    useContext(c);
    api.data().bankAccounts.push_back(accountJson("bank_2", "222", 1));
    // The answer carries new positions 0, 1 and 2 that differ from the stored ones, where both
    // bank_2 and bank_off are at 1. The result therefore has to follow the answer and not the old
    // positions.
    api.respondWith("PUT", "/pos/bank-accounts/order", 200,
                    Json{{"data",
                          {{"accounts",
                            {accountJson("bank_2", "222", 0), accountJson("bank_off", "5550001", 1, false),
                             accountJson("bank_main", "7901234567", 2, true, true)}}}}});
    const auto list = test::waitFor(reorderBankAccounts(*scope, {"bank_2", "bank_off", "bank_main"}));
    EXPECT_EQ(last("PUT", "/pos/bank-accounts/order")->body, (Json{{"ids", {"bank_2", "bank_off", "bank_main"}}}));
    EXPECT_EQ(idsOf(list), QStringList({"bank_2", "bank_off", "bank_main"}));
    // The answer already holds the whole list, so no second read is needed.
    EXPECT_EQ(count("GET", "/pos/bank-accounts"), 0);
    settle(2);
    // The turned-off account drops out and the other two keep the server's order, with bank_2 now
    // ahead of the default account.
    EXPECT_EQ(idsOf(current()->bootstrap.bankAccounts), QStringList({"bank_2", "bank_main"}));
}

}  // namespace
}  // namespace ovra
