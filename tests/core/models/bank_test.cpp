/*
 * Checks the bank account records and the small helpers around them: reading and writing JSON, the
 * type of a proof file, the last four characters, the badge text, the logo and the choice of an
 * account. Records are compared whole after a round trip, and the exact written text pins key
 * names and order. Tables hold the reading rules and the text helpers, three of which share one
 * row type.
 */
#include "core/models/bank.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ovra {
namespace {

using test::parse;

TEST(BankAccount, RoundTripsEveryKeyInOrder) {
    // Bank name, kind, currency, show_to_customer and active all differ from what an absent key
    // reads as, so a key lost in writing or reading breaks the comparison.
    const BankAccount account{.id = "7",
                              .bankName = "Banco Popular",
                              .kind = BankAccountKind::checking,
                              .accountNumber = "0012-3456-78",
                              .holderName = "Colmado Ana",
                              .holderTaxId = "131-12345-6",
                              .currencyCode = "USD",
                              .showToCustomer = false,
                              .isDefault = true,
                              .active = false,
                              .position = 3};
    EXPECT_EQ(account.toJson().dump(),
              R"({"id":"7","bank_name":"Banco Popular","kind":"checking","account_number":"0012-3456-78",)"
              R"("holder_name":"Colmado Ana","holder_tax_id":"131-12345-6","currency_code":"USD",)"
              R"("show_to_customer":false,"is_default":true,"active":false,"position":3})");
    EXPECT_EQ(BankAccount::fromJson(account.toJson()), account);
    // A default record has to survive as well: whatever it writes for its unset fields must read
    // back as the same defaults.
    EXPECT_EQ(BankAccount::fromJson(BankAccount{}.toJson()), BankAccount{});
    // The dashes are passed over: 0012-3456-78 is 0012345678, which ends in 5678.
    EXPECT_EQ(account.last4(), "5678");

    const BankAccountRef ref{.id = "7", .bankName = "BHD", .last4 = "5678"};
    EXPECT_EQ(ref.toJson().dump(), R"({"id":"7","bank_name":"BHD","last4":"5678"})");
    EXPECT_EQ(BankAccountRef::fromJson(ref.toJson()), ref);
    EXPECT_EQ(PaymentProof::fromJson(PaymentProof{"application/pdf"}.toJson()), PaymentProof{"application/pdf"});
}

TEST(BankRecords, ReadTransferTotalsAndProofLinks) {
    // The count sent as the text "1" is read as 1, and the stray 5 in by_account is skipped
    // because it is no object. The expected row holds bank name, last four, count and total,
    // without the account_id.
    const auto totals = TransferTotals::fromJson(parse(R"({"with_proof": 2, "without_proof": "1", "by_account": [
        {"account_id": "a", "bank_name": "BHD", "last4": "1234", "count": 3, "total_minor": 150000}, 5]})"));
    EXPECT_EQ(totals, (TransferTotals{2, 1, {{"BHD", "1234", 3, 150000}}}));

    EXPECT_TRUE(ProofLink::fromJson(parse(R"({"url": "https://x/p", "mime": "application/pdf"})")).isPdf());
    // Without a mime the link is taken as a JPEG picture, so it must not be shown as a PDF.
    const auto picture = ProofLink::fromJson(parse(R"({"url": "https://x/p"})"));
    EXPECT_EQ(picture.mime, "image/jpeg");
    EXPECT_FALSE(picture.isPdf());
}

// Each row brings its own check, since the rows look at different record types and fields and some
// expect an exception instead of a value.
struct BankLenientCase {
    const char *name;
    const char *json;
    std::function<void(const Json &)> check;
};

class BankLenientReading : public ::testing::TestWithParam<BankLenientCase> {};

TEST_P(BankLenientReading, TakesTheRuleOrFails) {
    GetParam().check(parse(GetParam().json));
}

// Absent, null or unknown values take a default, but a number where text belongs throws
// JsonTypeError. The exception is the kind of an AdoptableAccount: absent or a number, it reads as
// nothing, while an unknown word is still savings. Flags do not take text, so "true" leaves
// is_default false, whereas a position of " 4 " is trimmed and read as 4.
INSTANTIATE_TEST_SUITE_P(
    Bank, BankLenientReading,
    ::testing::Values(
        BankLenientCase{"missing_kind_is_savings", R"({})",
                        [](const Json &j) {
                            const auto a = BankAccount::fromJson(j);
                            EXPECT_EQ(a.kind, BankAccountKind::savings);
                            EXPECT_EQ(a.bankName, "Otro");
                            EXPECT_EQ(a.currencyCode, "DOP");
                            EXPECT_TRUE(a.showToCustomer);
                            EXPECT_TRUE(a.active);
                        }},
        BankLenientCase{"unknown_kind_is_savings", R"({"kind": "brokerage"})",
                        [](const Json &j) { EXPECT_EQ(BankAccount::fromJson(j).kind, BankAccountKind::savings); }},
        BankLenientCase{"null_show_to_customer_shows", R"({"show_to_customer": null})",
                        [](const Json &j) { EXPECT_TRUE(BankAccount::fromJson(j).showToCustomer); }},
        BankLenientCase{"text_true_is_not_default", R"({"is_default": "true"})",
                        [](const Json &j) { EXPECT_FALSE(BankAccount::fromJson(j).isDefault); }},
        BankLenientCase{"numeric_text_position", R"({"position": " 4 "})",
                        [](const Json &j) { EXPECT_EQ(BankAccount::fromJson(j).position, 4); }},
        BankLenientCase{"number_for_bank_name_fails", R"({"bank_name": 5})",
                        [](const Json &j) { EXPECT_THROW((void)BankAccount::fromJson(j), JsonTypeError); }},
        BankLenientCase{"number_for_kind_fails", R"({"kind": 1})",
                        [](const Json &j) { EXPECT_THROW((void)BankAccount::fromJson(j), JsonTypeError); }},
        BankLenientCase{"number_for_id_fails", R"({"id": 12})",
                        [](const Json &j) { EXPECT_THROW((void)BankAccount::fromJson(j), JsonTypeError); }},
        BankLenientCase{"adoptable_without_kind_has_none", R"({"id": "a", "name": "Nómina"})",
                        [](const Json &j) { EXPECT_EQ(AdoptableAccount::fromJson(j).kind, std::nullopt); }},
        BankLenientCase{"adoptable_unknown_kind_is_savings", R"({"kind": "other"})",
                        [](const Json &j) { EXPECT_EQ(AdoptableAccount::fromJson(j).kind, BankAccountKind::savings); }},
        BankLenientCase{"adoptable_number_kind_has_none", R"({"kind": 2})",
                        [](const Json &j) { EXPECT_EQ(AdoptableAccount::fromJson(j).kind, std::nullopt); }},
        BankLenientCase{"adoptable_dropped_currency_still_checked", R"({"currency_code": 1})",
                        [](const Json &j) { EXPECT_THROW((void)AdoptableAccount::fromJson(j), JsonTypeError); }},
        BankLenientCase{"proof_mime_null_is_jpeg", R"({"mime": null})",
                        [](const Json &j) { EXPECT_EQ(PaymentProof::fromJson(j).mime, "image/jpeg"); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Shared by three suites with different rules. Only the ProofMime rows may leave out empty, since
// the other two dereference it, and a null in stands for a missing name only in the Monogram rows.
struct TextCase {
    const char *name;
    const char *in;
    std::optional<const char *> out;
};

// Keeps a missing expectation missing, so that a row can tell "no type" from an empty text.
std::optional<QString> text(const std::optional<const char *> &t) {
    return t ? std::optional<QString>(QString::fromUtf8(*t)) : std::nullopt;
}

class ProofMime : public ::testing::TestWithParam<TextCase> {};
TEST_P(ProofMime, ByExtension) {
    EXPECT_EQ(proofMimeForName(QString::fromUtf8(GetParam().in)), text(GetParam().out));
}
// Only what follows the last dot counts, in any case: a.b.PDF is a PDF, a.pdf.zip is nothing, and
// a bare "jpg" has no extension at all.
INSTANTIATE_TEST_SUITE_P(Bank, ProofMime,
                         ::testing::Values(TextCase{"upper_jpg", "IMG_1.JPG", "image/jpeg"},
                                           TextCase{"mixed_jpeg", "scan.Jpeg", "image/jpeg"},
                                           TextCase{"png", "a.png", "image/png"},
                                           TextCase{"webp", "a.webp", "image/webp"},
                                           TextCase{"last_dot_counts", "a.b.PDF", "application/pdf"},
                                           TextCase{"heic", "a.heic", std::nullopt},
                                           TextCase{"no_dot", "jpg", std::nullopt},
                                           TextCase{"zipped_pdf", "a.pdf.zip", std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

class Last4 : public ::testing::TestWithParam<TextCase> {};
TEST_P(Last4, KeepsTheLastFourLettersAndDigits) {
    EXPECT_EQ(last4Of(QString::fromUtf8(GetParam().in)), QString::fromUtf8(*GetParam().out));
}
// Fewer than four characters are given as they are, so "12 3" becomes 123. In ES-9ñ1B the dash and
// the ñ are passed over, which leaves ES91B and so S91B.
INSTANTIATE_TEST_SUITE_P(Bank, Last4,
                         ::testing::Values(TextCase{"dashes", "0012-3456-78", "5678"},
                                           TextCase{"short_with_blank", "12 3", "123"}, TextCase{"empty", "", ""},
                                           TextCase{"letters_count_accents_do_not", "ES-9ñ1B", "S91B"}),
                         [](const auto &info) { return std::string(info.param.name); });

class Monogram : public ::testing::TestWithParam<TextCase> {};
TEST_P(Monogram, GivesTheBadgeText) {
    // The null has to become an absent optional here, because fromUtf8 would turn it into a null
    // QString inside a filled one.
    const std::optional<QString> in =
        GetParam().in ? std::optional<QString>(QString::fromUtf8(GetParam().in)) : std::nullopt;
    EXPECT_EQ(bankMonogram(in).toStdString(), std::string(*GetParam().out));
}
// A short text in parentheses decides first and gives at most two letters: (APAP) is AP. A long
// one is removed, so "Banco Caribe (Internacional)" goes on as "Banco Caribe". Words such as
// "Banco" and "de" are then skipped, two remaining words give their initials, as in LH for López
// de Haro, and a single word gives its initial, or all of itself in capitals when as short as Qik.
// With no words left the badge is a dot.
INSTANTIATE_TEST_SUITE_P(Bank, Monogram,
                         ::testing::Values(TextCase{"missing", nullptr, "·"}, TextCase{"blanks_only", "   ", "·"},
                                           TextCase{"short_parenthesised", "Asociación Popular (APAP)", "AP"},
                                           TextCase{"short_parenthesised_two", "Asociación Cibao (ACAP)", "AC"},
                                           TextCase{"one_letter_parenthesised", "Banco (X)", "X"},
                                           TextCase{"long_parenthesised_removed", "Banco Caribe (Internacional)", "C"},
                                           TextCase{"only_long_parenthesised", "(Internacional)", "·"},
                                           TextCase{"short_word_upper", "Mio", "MIO"},
                                           TextCase{"short_word_qik", "Qik", "QIK"}, TextCase{"bhd", "BHD", "BHD"},
                                           TextCase{"long_word_initial", "Banreservas", "B"},
                                           TextCase{"skips_banco", "Banco Popular", "P"},
                                           TextCase{"two_words", "Banco Santa Cruz", "SC"},
                                           TextCase{"skips_de", "Banco López de Haro", "LH"},
                                           TextCase{"only_skipped_words", "banco de la", "B"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BankLogo, OnlyTheKnownBanksByExactName) {
    EXPECT_EQ(bankLogoAsset(QStringLiteral("Banco Popular")), QStringLiteral("assets/banks/popular.png"));
    EXPECT_EQ(bankLogoAsset(QStringLiteral("Qik")), QStringLiteral("assets/banks/qik.svg"));
    EXPECT_EQ(bankLogoAsset(QStringLiteral("bhd")), std::nullopt);
    EXPECT_EQ(bankLogoAsset(std::nullopt), std::nullopt);
}

TEST(ResolveBankAccount, ChosenThenDefaultThenTheOnlyOne) {
    // Only d is marked as default, so leaving it out of a list tests the steps after the default.
    const BankAccount a{.id = "a"}, b{.id = "b"}, d{.id = "d", .isDefault = true};
    EXPECT_EQ(resolveBankAccount({}, QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(resolveBankAccount({a, d}, QStringLiteral("a")), a);
    // An id that is no longer in the list does not fail; the choice falls through to the default.
    EXPECT_EQ(resolveBankAccount({a, d}, QStringLiteral("zz")), d);
    // Two accounts with no default and no choice give nothing, because neither has a claim over
    // the other. A lone account is taken without being marked.
    EXPECT_EQ(resolveBankAccount({a, b}), std::nullopt);
    EXPECT_EQ(resolveBankAccount({b}), b);
}

}  // namespace
}  // namespace ovra
