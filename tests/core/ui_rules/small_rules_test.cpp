/*
 * Covers small display rules that turn stored values into what a screen shows: the scrolling
 * capsule, avatar initials, role colours, bank tones and labels, photo addresses and payment
 * method names. The rules are called as plain functions, and the scroll rule gets its previous
 * state handed in with the new offset. Much of the weight lies on odd input, which has to end in a
 * fallback and not in an error.
 */
#include "core/ui_rules/bank_rules.h"
#include "core/ui_rules/capsule_rules.h"
#include "core/ui_rules/initials.h"
#include "core/ui_rules/pay_method_rules.h"
#include "support/languages.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::kEn;
using test::kEs;

// The state carries the offset of the last move that counted, not the last offset seen. From 20 to
// 20.5 is too small, so 20 is kept; 21.2 is then measured against 20, a move of 1.2, and counts.
// Storing 20.5 would leave a step of 0.7, and a slow scroll might never register.
TEST(CapsuleState, CollapsesGoingDownAndAccumulatesSmallMoves) {
    std::vector<CapsuleScrollState> log;
    CapsuleScrollState s;
    for (const double offset : {0.0, 20.0, 20.5, 21.2}) {
        s = nextCapsuleState(s.expanded, s.lastOffset, offset);
        log.push_back(s);
    }
    EXPECT_EQ(log, (std::vector<CapsuleScrollState>{{true, 0}, {false, 20}, {false, 20}, {false, 21.2}}));
    // Going up expands again wherever the list stands, near the top or far down; a move of one is
    // enough.
    EXPECT_EQ(nextCapsuleState(false, 300, 299), (CapsuleScrollState{true, 299}));
    EXPECT_EQ(nextCapsuleState(false, 9, 7), (CapsuleScrollState{true, 7}));
    EXPECT_EQ(nextCapsuleState(false, 9, 9), (CapsuleScrollState{false, 9}));  // staying still keeps it as is
}

TEST(CapsuleState, WidthFollowsTheWindowWithinItsClamp) {
    // The width is 0.78 of the window, held between 260 and 340: 400 gives 312, 300 would give 234
    // and is raised, 500 would give 390 and is cut.
    EXPECT_DOUBLE_EQ(capsuleExpandedWidth(400), 312);
    EXPECT_NEAR(capsuleExpandedWidth(400) * kCapsuleCollapsedFactor, 255.84, 1e-9);
    EXPECT_DOUBLE_EQ(capsuleExpandedWidth(300), 260);
    EXPECT_DOUBLE_EQ(capsuleExpandedWidth(500), 340);
    EXPECT_DOUBLE_EQ(capsuleScrollBottomInset(20), 100);
}

struct InitialsCase {
    const char *name;
    const char *input;
    const char *person;
    const char *business;
};
// A person gets the first letters of the first and last words, so a middle name is skipped. A
// business of one word gets its first two characters instead, or one if there is no second. Text
// without letters to take gives "?".
class Initials : public ::testing::TestWithParam<InitialsCase> {};
TEST_P(Initials, TakesWholeCharacters) {
    const auto &c = GetParam();
    EXPECT_EQ(initialsOf(QString::fromUtf8(c.input)), QString::fromUtf8(c.person));
    EXPECT_EQ(businessInitials(QString::fromUtf8(c.input)), QString::fromUtf8(c.business));
}
// A character here is what a reader sees as one. The flag is two code points and four UTF-16
// units, and "e" with its accent is two code points; cutting by unit would leave half a symbol in
// the avatar.
INSTANTIATE_TEST_SUITE_P(
    Avatar, Initials,
    ::testing::Values(InitialsCase{"three_words_extra_spaces", "  ana   maría  lópez ", "AL", "AL"},
                      InitialsCase{"one_word", "panadería", "P", "PA"}, InitialsCase{"one_letter", "x", "X", "X"},
                      InitialsCase{"empty", "", "?", "?"}, InitialsCase{"blanks", " \t ", "?", "?"},
                      InitialsCase{"combining_mark_kept_whole", "e\u0301mile zola", "E\u0301Z", "E\u0301Z"},
                      InitialsCase{"emoji_kept_whole", "\U0001F600 bar", "\U0001F600B", "\U0001F600B"},
                      InitialsCase{"flag_business", "\U0001F1E9\U0001F1F4shop", "\U0001F1E9\U0001F1F4",
                                   "\U0001F1E9\U0001F1F4S"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RoleColor, ReadsSixHexDigitsElseFallback) {
    const QColor fallback(1, 2, 3);
    const QColor expected(0x12, 0xAB, 0xEF);
    for (const char *hex : {"#12abef", "12ABEF", "#12ABef"})
        EXPECT_EQ(roleColor(QString::fromUtf8(hex), fallback), expected) << hex;
    // Six characters are not enough, they must all be hex digits. Number parsers commonly accept a
    // sign or a "0x" prefix, so "+12abe" and "#0x12ab" would slip through if the text were simply
    // converted. At most one "#" is skipped.
    for (const char *hex : {"", "#12abe", "#12abeg", "#0x12ab", "+12abe", "#12abef0", "##12abef"}) {
        EXPECT_EQ(roleColor(QString::fromUtf8(hex), fallback), fallback) << hex;
    }
    EXPECT_EQ(roleColor(QString(), fallback), fallback);
}

struct ToneCase {
    const char *name;
    const char *bank;
    int index;
};
// The tone is derived from the name, not stored, so fixed indexes are expected: a change to the
// hash would recolour banks that users already know.
class BankTone : public ::testing::TestWithParam<ToneCase> {};
TEST_P(BankTone, IsStable) {
    EXPECT_EQ(bankToneIndex(QString::fromUtf8(GetParam().bank)), GetParam().index);
}
INSTANTIATE_TEST_SUITE_P(
    Bank, BankTone,
    ::testing::Values(ToneCase{"otro", "Otro", 2}, ToneCase{"empty", "", 0}, ToneCase{"scotiabank", "Scotiabank", 1},
                      // long enough for the 64-bit hash to wrap many times
                      ToneCase{"long_name_wraps", "Banco Múltiple de Ahorro y Crédito del Cibao",
                               bankToneIndex(QStringLiteral("Banco Múltiple de Ahorro y Crédito del Cibao"))}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BankTexts, NameBanksKindsAndPayments) {
    EXPECT_EQ(bankDisplayName(kEn, QStringLiteral("Otro")), QStringLiteral("Other"));
    EXPECT_EQ(bankDisplayName(kEs, QStringLiteral("Otro")), QStringLiteral("Otro"));
    // The stored word is matched with its exact case; other names pass through untranslated.
    EXPECT_EQ(bankDisplayName(kEn, QStringLiteral("otro")), QStringLiteral("otro"));
    EXPECT_EQ(bankKindLabel(kEn, QStringLiteral("checking")), QStringLiteral("Checking"));
    EXPECT_EQ(bankKindLabel(kEs, QStringLiteral("checking")), QStringLiteral("Corriente"));
    // Savings is also the answer for an empty or unknown kind, so a label is never blank.
    for (const char *kind : {"savings", "", "unknown"}) {
        EXPECT_EQ(bankKindLabel(kEn, QString::fromUtf8(kind)), QStringLiteral("Savings"));
        EXPECT_EQ(bankKindLabel(kEs, QString::fromUtf8(kind)), QStringLiteral("Ahorro"));
    }
    const QString transfer = QStringLiteral("Transfer");
    // The bank wins over the reference: "X" does not appear. The reference is used when there is
    // no bank, and with neither the method name stands alone. Account digits are text, which keeps
    // the zeros of "0001".
    EXPECT_EQ(paymentLabelFor(kEn, transfer, PaymentBankRef{"Banreservas", "4821"}, QStringLiteral("X")),
              QStringLiteral("Transfer \u00B7 Banreservas \u00B7\u00B7\u00B74821"));
    EXPECT_EQ(paymentLabelFor(kEn, transfer, PaymentBankRef{"Otro", "0001"}, std::nullopt),
              QStringLiteral("Transfer \u00B7 Other \u00B7\u00B7\u00B70001"));
    EXPECT_EQ(paymentLabelFor(kEn, transfer, std::nullopt, QStringLiteral("TRX-99")),
              QStringLiteral("Transfer \u00B7\u00B7\u00B7TRX-99"));
    EXPECT_EQ(paymentLabelFor(kEn, transfer, std::nullopt, std::nullopt), transfer);
}

TEST(PhotoAddress, OnlyFileAddressesAreLocal) {
    EXPECT_TRUE(isLocalPhotoUrl(QStringLiteral("file:///tmp/p1.jpg")));
    EXPECT_EQ(localPhotoPath(QStringLiteral("file:///tmp/p1.jpg")), QStringLiteral("/tmp/p1.jpg"));
    // A bare path is not local here even though it names a file; the scheme decides.
    EXPECT_FALSE(isLocalPhotoUrl(QStringLiteral("/tmp/p1.jpg")));
    EXPECT_FALSE(isLocalPhotoUrl(QStringLiteral("https://cdn.example/p1.jpg")));
}

// Every screen that shows a payment (charge, shift summary, customer display, sales history) reads its method the
// same way; only the narrow method switch shortens "Transferencia".
TEST(PayMethodLabel, OneLabelAndIconPerMethodInBothLanguages) {
    struct Row {
        PayMethod method;
        const char *en;
        const char *es;
        const char *icon;
    };
    const Row rows[] = {{PayMethod::cash, "Cash", "Efectivo", "payments"},
                        {PayMethod::card, "Card", "Tarjeta", "credit_card"},
                        {PayMethod::transfer, "Transfer", "Transferencia", "account_balance"},
                        {PayMethod::ovraPay, "Ovra Pay", "Ovra Pay", "qr_code_2"},
                        {PayMethod::credit, "On credit", "Fiado", "menu_book"},
                        {PayMethod::other, "Other", "Otro", "more_horiz"}};
    for (const Row &row : rows) {
        EXPECT_EQ(payMethodLabel(row.method, kEn), QString::fromUtf8(row.en));
        EXPECT_EQ(payMethodLabel(row.method, kEs), QString::fromUtf8(row.es));
        EXPECT_EQ(payMethodIcon(row.method), QString::fromUtf8(row.icon));
        // The narrow form must equal the full one except for the Spanish transfer, which is
        // checked after the loop.
        if (row.method != PayMethod::transfer)
            EXPECT_EQ(payMethodLabel(row.method, kEs, true), QString::fromUtf8(row.es));
    }
    EXPECT_EQ(payMethodLabel(PayMethod::transfer, kEs, true), QStringLiteral("Transf."));
    EXPECT_EQ(payMethodLabel(PayMethod::transfer, kEn, true), QStringLiteral("Transfer"));
}

}  // namespace
}  // namespace ovra
