// The customer screens' rules without widgets: the number search text, a row's meta line, the since line, the
// online-store note, and the customer form's validation order, edit diff and request bodies.

#include "features/customers/customers_rules.h"

#include "support/languages.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace ovra::test {
namespace {

// The relative words below ("yesterday", "hace 9 días", "today") are measured from this fixed
// moment, so they come out the same whatever day the tests run.
const QDateTime kNow(QDate(2026, 12, 17), QTime(15, 0));

// The digit count decides the outcome: ten digits are grouped 3-3-4 as a phone, while eleven stay
// as typed because that is the length of a personal ID. Three digits, a number still being typed,
// also pass through unchanged.
TEST(CustomersRules, NumberSearchTextGroupsAPhoneAndKeepsAPersonalId) {
    EXPECT_EQ(numberQueryText(u"8095550111"_s), u"809-555-0111"_s);
    EXPECT_EQ(numberQueryText(u"00112345678"_s), u"00112345678"_s);
    EXPECT_EQ(numberQueryText(u"809"_s), u"809"_s);
}

// One row is changed step by step, so each expectation depends on the assignments above it and the
// order of the steps matters.
TEST(CustomersRules, MetaLineCountsOrdersAndDays) {
    CustomerRow row{.id = u"c"_s, .name = u"Ana"_s};
    EXPECT_EQ(customerMeta(kEn, row, kNow), u"No purchases yet"_s);
    row.stats.orders = 3;
    EXPECT_EQ(customerMeta(kEn, row, kNow), u"No purchases yet"_s);  // no last purchase date
    row.stats.lastPurchaseAt = kNow.addDays(-1);
    EXPECT_EQ(customerMeta(kEn, row, kNow), u"3 orders · yesterday"_s);
    row.stats.orders = 1;
    // Nine days before 17 December is 8 December. The count of 1 also checks the singular, "1
    // compra", where the English case above has the plural "3 orders".
    row.stats.lastPurchaseAt = kNow.addDays(-9);
    EXPECT_EQ(customerMeta(kEs, row, kNow), u"1 compra · hace 9 días"_s);
}

// The line grows with the data: no orders gives the fallback sentence, a first purchase gives its
// month and year, and a last purchase adds the visit part. Until that last date is set, the visit
// part is left out.
TEST(CustomersRules, SinceLine) {
    CustomerStats stats;
    EXPECT_EQ(customerSinceLine(kEn, stats, kNow), u"Has not bought yet"_s);
    stats.orders = 2;
    stats.firstPurchaseAt = QDateTime(QDate(2025, 3, 4), QTime(10, 0));
    EXPECT_EQ(customerSinceLine(kEn, stats, kNow), u"Customer since Mar 2025"_s);
    stats.lastPurchaseAt = kNow;
    EXPECT_EQ(customerSinceLine(kEn, stats, kNow), u"Customer since Mar 2025 · last visit today"_s);
}

// The note reports the first number minus the second: 5 - 3 gives 2 orders, and 4 - 3 gives the
// singular "1 pedido". A difference of zero gives an empty string, not a note about 0 orders.
TEST(CustomersRules, OnlineOrdersNoteCountsWhatTheListDoesNotHold) {
    EXPECT_EQ(onlineOrdersNote(kEn, 5, 3, false), u"Includes 2 orders from the online store."_s);
    EXPECT_EQ(onlineOrdersNote(kEs, 4, 3, false), u"Incluye 1 pedido de la tienda en línea."_s);
    EXPECT_EQ(onlineOrdersNote(kEn, 5, 5, false), QString());
    // The numbers are those of the first case, but the 2 orders not in the list may still arrive
    // with a later page, so they can't yet be put down to the online store.
    EXPECT_EQ(onlineOrdersNote(kEn, 5, 3, true), QString());  // more pages to come
}

// ---- Validation, in its order ----

struct ValidationCase {
    // This becomes the test's name suffix through the lambda at the end of the suite, so it must
    // be unique there and hold only letters, digits and underscores, as GoogleTest requires.
    const char *name;
    CustomerFormDraft draft;
    QString expected;  // empty: valid
};

class CustomerFormValidation : public ::testing::TestWithParam<ValidationCase> {};

// A missing problem is turned into an empty string, which lets a single expected field cover both
// valid and rejected drafts.
TEST_P(CustomerFormValidation, FirstBrokenRuleWins) {
    const auto problem = validateCustomerForm(kEn, GetParam().draft);
    EXPECT_EQ(problem.value_or(QString()), GetParam().expected);
}

const QString kName = u"Type the customer's name."_s;
const QString kPhone = u"Enter all 10 digits of the phone number."_s;
const QString kTax = u"A business ID has 9 digits and a personal ID has 11."_s;
const QString kEmail = u"Enter a valid email."_s;

// Drafts that break two rules fix the order: name, then phone, then tax ID, then email. Lengths
// are judged after trimming, so " A " counts as one letter and fails while "  Al " counts as two
// and passes. Phone, tax ID and email may be left empty, and an email of spaces counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Customers, CustomerFormValidation,
    ::testing::Values(
        ValidationCase{"one_letter", {.name = u" A "_s}, kName},
        ValidationCase{"only_spaces", {.name = u"      "_s}, kName},
        ValidationCase{"two_letters_with_spaces", {.name = u"  Al "_s}, {}},
        ValidationCase{
            "three_hundred_characters", {.name = QString(300, u'a')}, u"Keep the name under 100 characters."_s},
        ValidationCase{"name_before_phone", {.name = u"A"_s, .phone = u"809"_s}, kName},
        ValidationCase{"nine_phone_digits", {.name = u"Ana"_s, .phone = u"809555011"_s}, kPhone},
        ValidationCase{"phone_before_tax", {.name = u"Ana"_s, .phone = u"809"_s, .taxId = u"1"_s}, kPhone},
        ValidationCase{"ten_tax_digits", {.name = u"Ana"_s, .taxId = u"1301234567"_s}, kTax},
        ValidationCase{"nine_tax_digits", {.name = u"Ana"_s, .taxId = u"130123456"_s}, {}},
        ValidationCase{"eleven_tax_digits", {.name = u"Ana"_s, .taxId = u"00112345678"_s}, {}},
        ValidationCase{"tax_before_email", {.name = u"Ana"_s, .email = u"x"_s, .taxId = u"1"_s}, kTax},
        ValidationCase{"one_letter_after_dot", {.name = u"Ana"_s, .email = u"ana@mail.c"_s}, kEmail},
        ValidationCase{"two_letters_after_dot", {.name = u"Ana"_s, .email = u"ana@mail.co"_s}, {}},
        ValidationCase{"dots_after_at", {.name = u"Ana"_s, .email = u"ana@mail.example.do"_s}, {}},
        ValidationCase{"email_of_spaces", {.name = u"Ana"_s, .email = u"   "_s}, {}},
        ValidationCase{"space_inside_email", {.name = u"Ana"_s, .email = u"an a@mail.com"_s}, kEmail}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The edit diff ----

struct DiffCase {
    const char *name;
    CustomerFormDraft draft;
    // A key left out means the value did not change, while a key set to an empty string means it
    // was erased.
    CustomerChanges expected;
};

class CustomerFormDiff : public ::testing::TestWithParam<DiffCase> {};

// The phone is held as bare digits here, though a changed phone is expected in its grouped form.
const CustomerFormDraft kBaseline{.name = u"Carmen Díaz"_s,
                                  .email = u"carmen@mail.do"_s,
                                  .note = QString(),
                                  .phone = u"8295550122"_s,
                                  .taxId = u"00112345678"_s};

// Works on a copy, so a case states just the fields it alters and can't affect the baseline or
// another case.
CustomerFormDraft changed(const std::function<void(CustomerFormDraft &)> &change) {
    CustomerFormDraft d = kBaseline;
    change(d);
    return d;
}

TEST_P(CustomerFormDiff, SendsOnlyChangedKeys) {
    EXPECT_EQ(customerFormChanges(kBaseline, GetParam().draft), GetParam().expected);
}

// Text is trimmed before it is compared, so spaces around the same name give no change.
INSTANTIATE_TEST_SUITE_P(
    Customers, CustomerFormDiff,
    ::testing::Values(
        DiffCase{"nothing", kBaseline, {}},
        DiffCase{"spaces_around_the_name", changed([](auto &d) { d.name = u" Carmen Díaz "_s; }), {}},
        DiffCase{"phone_erased", changed([](auto &d) { d.phone.clear(); }), {.phone = QString()}},
        DiffCase{"phone_grouped", changed([](auto &d) { d.phone = u"8095550199"_s; }), {.phone = u"809-555-0199"_s}},
        DiffCase{"tax_id_erased", changed([](auto &d) { d.taxId.clear(); }), {.taxId = QString()}},
        DiffCase{"email_and_note",
                 changed([](auto &d) {
                     // Trimmed, this is empty, so it counts as erasing the baseline's email.
                     d.email = u"  "_s;
                     d.note = u" Prefers mornings "_s;
                 }),
                 {.email = QString(), .note = u"Prefers mornings"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

// The draft has an email but the expected body does not. The name is trimmed and the phone grouped
// on the way.
TEST(CustomersRules, CreateBodyHasNameAndNumbersOnly) {
    const NewCustomer body =
        newCustomerRequest(u"id-1"_s, {.name = u" Rosa "_s, .email = u"r@x.do"_s, .phone = u"8095550199"_s});
    // The outer parentheses are needed because the preprocessor would otherwise split the braced
    // list at its commas into extra macro arguments.
    EXPECT_EQ(body, (NewCustomer{.id = u"id-1"_s, .name = u"Rosa"_s, .phone = u"809-555-0199"_s}));
}

}  // namespace
}  // namespace ovra::test

namespace ovra::test {
namespace {

// ---- The customer page's actions ----

using A = CustomerMenuAction;

struct ActionCase {
    const char *name;
    CustomerActionInputs in;
    CustomerPrimary primary;
    // Compared as a vector, so the order of the entries counts as well as their values.
    std::vector<CustomerMenuEntry> menu;
};

class CustomerActions : public ::testing::TestWithParam<ActionCase> {};

// Both functions get the same inputs because their answers are linked: selling moves into the menu
// when collecting is the primary action, and is absent from it when selling is the primary itself.
TEST_P(CustomerActions, PrimaryAndMenuFollowRightsAndConnection) {
    EXPECT_EQ(customerPrimary(GetParam().in), GetParam().primary);
    EXPECT_EQ(customerMenu(GetParam().in), GetParam().menu);
}

// An entry can be listed but switched off: calling without a phone stays in the menu as false, and
// so do edit and openCredit when offline. The third value of the block entry follows
// blockedByHand. In the last case credit is enabled but not available, so openCredit is not listed
// at all.
INSTANTIATE_TEST_SUITE_P(
    Customers, CustomerActions,
    ::testing::Values(
        ActionCase{"balance_and_collect_right_sells_from_the_menu",
                   {.balanceMinor = 100, .hasAccount = true, .hasPhone = true, .canCollect = true, .canSell = true},
                   CustomerPrimary::collect,
                   {{A::sell, true}, {A::call, true}, {A::limit, true}, {A::copy, true}, {A::block, true, false}}},
        ActionCase{"balance_without_collect_right_sells",
                   {.balanceMinor = 100, .hasAccount = true, .canSell = true},
                   CustomerPrimary::sell,
                   {{A::call, false}, {A::limit, true}, {A::copy, true}, {A::block, true, false}}},
        ActionCase{"neither_right_has_no_primary", {}, CustomerPrimary::none, {{A::call, false}}},
        ActionCase{"blocked_by_hand_offers_unblock",
                   {.hasAccount = true, .blockedByHand = true},
                   CustomerPrimary::none,
                   {{A::call, false}, {A::limit, true}, {A::copy, true}, {A::block, true, true}}},
        ActionCase{"offline_from_the_cache",
                   {.hasPhone = true,
                    .canManage = true,
                    .creditEnabled = true,
                    .creditAvailable = true,
                    .online = false,
                    .fromCache = true},
                   CustomerPrimary::none,
                   {{A::edit, false}, {A::call, true}, {A::openCredit, false}}},
        ActionCase{"credit_enabled_but_not_sellable_offers_no_account",
                   {.canManage = true, .creditEnabled = true},
                   CustomerPrimary::none,
                   {{A::edit, true}, {A::call, false}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Spaces, parentheses, the hyphen and the trailing letters are dropped, while the leading plus of
// the country code is kept.
TEST(CustomersRules, DialsDigitsAndPlusSignsOnly) {
    EXPECT_EQ(dialNumber(u"+1 (809) 555-0111 ext"_s), u"+18095550111"_s);
}

}  // namespace
}  // namespace ovra::test
