// The pairing-code grammar, the code in a scanned QR or a link, the code field's formatter, and the owner's
// choice of business and register.

#include "features/pairing/pair_choice.h"
#include "features/pairing/pairing_code.h"
#include "fake_api/fake_api.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace ovra::test {
namespace {

// The tests call the pairing rules directly on small literal inputs, without a page. One table
// sends each text through normalising, sanitising and the code check, and a second sends scanned
// texts through pairingCodeFromScan; single tests cover links, the field's formatter and the fake
// server's own codes. The choice tests build businesses and registers with the helpers below, hand
// them to resolvePairChoice and read back the business, register, name and flags it settled on.
// Each test makes its own data, so none depends on another having run.
struct GrammarCase {
    const char *name;
    const char *input;
    // Normalising upper-cases and drops what is outside A to Z and 0 to 9, but never shortens: the
    // longer_text case keeps all 16 usable characters.
    const char *normalized;
    // Sanitising gives the same text cut to nine characters, one more than a code, so the same
    // case ends as CODEAB12C.
    const char *sanitized;
    bool isCode;  // of the normalised text
};

class PairingGrammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(PairingGrammar, NormalisesSanitisesAndRecognises) {
    const auto &c = GetParam();
    const QString input = QString::fromUtf8(c.input);
    EXPECT_EQ(normalizePairingCode(input), QString::fromUtf8(c.normalized));
    EXPECT_EQ(sanitizePairingInput(input), QString::fromUtf8(c.sanitized));
    // The check gets the normalised text, so "ab12cd34" counts as a code here although its raw
    // form does not.
    EXPECT_EQ(isPairingCode(normalizePairingCode(input)), c.isCode);
}

// Lengths seven and nine sit on either side of the only valid one. In the accents case Á is
// dropped, not turned into A: seven characters remain, where folding would have made the valid
// AB12CD34. The row names become test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Codes, PairingGrammar,
    ::testing::Values(GrammarCase{"lower_case", "ab12cd34", "AB12CD34", "AB12CD34", true},
                      GrammarCase{"dash_between_halves", "AB12-CD34", "AB12CD34", "AB12CD34", true},
                      GrammarCase{"spaces_around_and_between", "  ab12 cd34 ", "AB12CD34", "AB12CD34", true},
                      GrammarCase{"nine_characters_stay_nine", "ab12cd345", "AB12CD345", "AB12CD345", false},
                      GrammarCase{"seven_characters", "AB12CD3", "AB12CD3", "AB12CD3", false},
                      GrammarCase{"accents_and_marks_dropped", "ÁB12·CD34ñ", "B12CD34", "B12CD34", false},
                      GrammarCase{"longer_text_keeps_one_past_a_code", "code: ab12-cd34-ef56", "CODEAB12CD34EF56",
                                  "CODEAB12C", false},
                      GrammarCase{"nothing_usable", "--- !!", "", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

// isPairingCode repairs nothing, so callers must normalise first. The last text is eight
// characters long counting its space, so the alphabet alone refuses it.
TEST(PairingGrammar, ExactlyEightOfAToZAndDigitsIsACode) {
    EXPECT_TRUE(isPairingCode(QStringLiteral("ZZ99AA00")));
    EXPECT_FALSE(isPairingCode(QStringLiteral("ab12cd34")));  // not normalised
    EXPECT_FALSE(isPairingCode(QStringLiteral("AB12 D34")));
}

// The demo server's codes are read off a screen and typed by hand: each is a code of this grammar and holds no
// character that reads as another (O and 0, I and 1).
TEST(PairingGrammar, DemoServerCodesAreCodesWithoutLookAlikes) {
    FakeApi api;
    QStringList codes{api.seedDemo()};
    // One code shows only eight characters of the server's alphabet; 200 more give a stray
    // look-alike a real chance to appear.
    for (int i = 0; i < 200; ++i) codes << api.addPairingCode(QStringLiteral("reg_1"));
    for (const QString &code : codes) {
        EXPECT_TRUE(isPairingCode(code)) << code.toStdString();
        for (const QChar c : code) EXPECT_FALSE(QStringLiteral("O0I1").contains(c)) << code.toStdString();
    }
}

struct ScanCase {
    const char *name;
    const char *text;
    const char *code;  // nullptr: none
};

class PairingScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(PairingScan, FindsTheCodeOfAScannedText) {
    const auto &c = GetParam();
    const auto code = pairingCodeFromScan(QString::fromUtf8(c.text));
    // The branch keeps "no code" apart from an empty one: fromUtf8 turns nullptr into an empty
    // QString, and an optional holding that is not equal to nullopt.
    if (c.code)
        EXPECT_EQ(code, std::optional<QString>(QString::fromUtf8(c.code)));
    else
        EXPECT_EQ(code, std::nullopt);
}

// For a link only the code parameter counts, so a valid code in the path gives nothing. The
// barcode's 13 digits all belong to the code alphabet; its length is what rules it out.
INSTANTIATE_TEST_SUITE_P(
    Texts, PairingScan,
    ::testing::Values(ScanCase{"link_with_code_any_case", "https://pos.ovra.do/pair?code=ab12cd34", "AB12CD34"},
                      ScanCase{"app_link_with_code", "ovra://pair?x=1&code=AB12-CD34", "AB12CD34"},
                      ScanCase{"link_without_code_even_with_code_in_path", "https://pos.ovra.do/pair/AB12CD34",
                               nullptr},
                      ScanCase{"link_with_invalid_code", "https://pos.ovra.do/pair?code=AB12", nullptr},
                      ScanCase{"bare_code_with_space", "  ab12 cd34 ", "AB12CD34"},
                      ScanCase{"seven_characters", "AB12CD3", nullptr},
                      ScanCase{"product_barcode", "7501055363056", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// A relative address with just a path and a query is enough, and the code comes back normalised.
TEST(PairingLink, TakesOnlyAValidCodeQueryParameter) {
    EXPECT_EQ(pairingCodeFromUri(QUrl(QStringLiteral("/pair?code=ab12cd34"))), QStringLiteral("AB12CD34"));
    EXPECT_EQ(pairingCodeFromUri(QUrl(QStringLiteral("/pair?code=ab12"))), std::nullopt);
    EXPECT_EQ(pairingCodeFromUri(QUrl(QStringLiteral("/pair"))), std::nullopt);
}

TEST(PairingFormatter, ReplacesEveryEditBySanitisedTextWithTheCaretAtTheEnd) {
    PairingCodeFormatter formatter;
    // Without dash and space this is AB12CD34EF, ten characters, of which nine stay. Text and
    // caret are variables because validate rewrites both in place.
    QString text = QStringLiteral("ab-12 cd34ef");
    int caret = 2;
    EXPECT_EQ(formatter.validate(text, caret), QValidator::Acceptable);
    // One character more than a code is kept, so that an over-long code is refused rather than cut.
    EXPECT_EQ(text, QStringLiteral("AB12CD34E"));
    EXPECT_EQ(caret, 9);
}

// ---- the owner's choice of business and register

PairRegister reg(const char *id, bool taken = false) {
    PairRegister r;
    r.id = QString::fromLatin1(id);
    r.name = QStringLiteral("Caja ") + r.id;
    if (taken) r.deviceId = QStringLiteral("dev_") + r.id;
    return r;
}

PairBusiness business(const char *id, std::vector<PairRegister> registers) {
    PairBusiness b;
    b.id = QString::fromLatin1(id);
    b.name = QStringLiteral("Negocio ") + b.id;
    b.registers = std::move(registers);
    return b;
}

// Passed to resolvePairChoice as a callback, which supplies the number: two existing registers
// give 3.
QString defaultName(int n) {
    return QStringLiteral("Register ") + QString::number(n);
}

TEST(PairChoice, AllRegistersTakenMeansANewOneNamedAfterTheCount) {
    // After the list come the remembered business, whether a new register is asked for, the
    // remembered register, the maker of default names and the typed name.
    const auto choice = resolvePairChoice({business("b1", {reg("r1", true), reg("r2", true)})}, std::nullopt, false,
                                          std::nullopt, defaultName, std::nullopt);
    ASSERT_TRUE(choice.business);
    EXPECT_EQ(choice.business->id, QStringLiteral("b1"));
    EXPECT_EQ(choice.reg, std::nullopt);
    EXPECT_TRUE(choice.createNew);
    EXPECT_EQ(choice.typedName, QStringLiteral("Register 3"));
    EXPECT_FALSE(choice.several);
}

// With no register and createNew false the choice is still open; the caller must not read a
// missing register as a wish for a new one.
TEST(PairChoice, TwoFreeRegistersAndNoneRememberedLeaveThePickToTheOwner) {
    const auto choice = resolvePairChoice({business("b1", {reg("r1"), reg("r2")})}, std::nullopt, false, std::nullopt,
                                          defaultName, std::nullopt);
    EXPECT_EQ(choice.reg, std::nullopt);
    EXPECT_FALSE(choice.createNew);
}

TEST(PairChoice, ARememberedRegisterThatIsTakenNowGivesWayToTheOnlyFreeOne) {
    const auto choice = resolvePairChoice({business("b1", {reg("r1", true), reg("r2")})}, QStringLiteral("b1"), false,
                                          QStringLiteral("r1"), defaultName, std::nullopt);
    ASSERT_TRUE(choice.reg);
    EXPECT_EQ(choice.reg->id, QStringLiteral("r2"));
}

// The remembered register is the second of two free ones, so taking the first would fail here.
TEST(PairChoice, ARememberedFreeRegisterIsKept) {
    const auto choice = resolvePairChoice({business("b1", {reg("r1"), reg("r2")})}, QStringLiteral("b1"), false,
                                          QStringLiteral("r2"), defaultName, std::nullopt);
    ASSERT_TRUE(choice.reg);
    EXPECT_EQ(choice.reg->id, QStringLiteral("r2"));
}

// r1 is both free and remembered, yet the request for a new one wins.
TEST(PairChoice, AskingForANewRegisterGivesNoneEvenWhenOneIsFree) {
    const auto choice = resolvePairChoice({business("b1", {reg("r1")})}, std::nullopt, true, QStringLiteral("r1"),
                                          defaultName, QStringLiteral("  Barra  "));
    EXPECT_EQ(choice.reg, std::nullopt);
    EXPECT_TRUE(choice.createNew);
    EXPECT_EQ(choice.typedName, QStringLiteral("  Barra  "));  // a typed name stays as typed
}

// Each business has a single free register, but none is picked while the business itself is open.
// Once b2 is remembered, its only free register follows by itself.
TEST(PairChoice, TwoBusinessesAndNoneRememberedChooseNothing) {
    const std::vector<PairBusiness> list{business("b1", {reg("r1")}), business("b2", {reg("r2")})};
    const auto none = resolvePairChoice(list, std::nullopt, false, std::nullopt, defaultName, std::nullopt);
    EXPECT_EQ(none.business, std::nullopt);
    EXPECT_TRUE(none.several);
    EXPECT_FALSE(none.createNew);
    EXPECT_EQ(none.typedName, QString());
    const auto second = resolvePairChoice(list, QStringLiteral("b2"), false, std::nullopt, defaultName, std::nullopt);
    ASSERT_TRUE(second.business);
    EXPECT_EQ(second.business->id, QStringLiteral("b2"));
    EXPECT_EQ(second.reg->id, QStringLiteral("r2"));
}

}  // namespace
}  // namespace ovra::test
