// What a scanned code does, whoever read it: ticket line, loyalty card, the offer to create an unknown product or
// an error toast, and a screen that takes the codes over for itself.

#include "features/scan/scan_handling.h"
#include "scan_fixture.h"

#include "widgets/base/app_text.h"
#include "widgets/overlay/app_sheet.h"

#include <QTest>

namespace ovra::test {
namespace {

// ---- The loyalty-card shape

struct CardCase {
    // Becomes part of the gtest name, so it may hold only ASCII letters, digits and underscores
    // and must be unique in its list.
    const char *name;
    const char *code;
    bool card;
    const char *token;  // when a card
};

// Needs no rig or catalog: both functions under test work on the string alone.
class CardShape : public ::testing::TestWithParam<CardCase> {};

// The token is compared for cards only; the other rows leave it blank.
TEST_P(CardShape, TellsCardsFromOtherCodes) {
    const auto &c = GetParam();
    EXPECT_EQ(looksLikeLoyaltyCard(QString::fromUtf8(c.code)), c.card);
    if (c.card) {
        EXPECT_EQ(loyaltyTokenOf(QString::fromUtf8(c.code)), QString::fromUtf8(c.token));
    }
}

// The rows sit on both sides of each border. ABCDEFGHIJKLMNO has 15 characters and is refused,
// 123456789012345a has 16 and passes, while 16 digits without a letter stay a barcode.
// ABCDEFGH.IJKLMNOP is long enough with 17, so only the dot can refuse it. The card_ prefix stays
// in the token, ovra:card: does not.
INSTANTIATE_TEST_SUITE_P(Loyalty, CardShape,
                         ::testing::Values(CardCase{"short_code_with_card_prefix", "card_ab12", true, "card_ab12"},
                                           CardCase{"ovra_prefix_is_dropped", "ovra:card:XYZ", true, "XYZ"},
                                           CardCase{"blanks_around_are_trimmed", "  ovra:card:XYZ \t", true, "XYZ"},
                                           CardCase{"sixteen_digits_are_a_barcode", "1234567890123456", false, ""},
                                           CardCase{"long_token_with_letters_and_dashes", "ABCD-1234-EFGH-5678", true,
                                                    "ABCD-1234-EFGH-5678"},
                                           CardCase{"sixteen_with_one_letter", "123456789012345a", true,
                                                    "123456789012345a"},
                                           CardCase{"fifteen_with_letters_is_too_short", "ABCDEFGHIJKLMNO", false, ""},
                                           CardCase{"a_space_inside_is_not_a_card", "1234567890 1234567890", false, ""},
                                           CardCase{"other_punctuation_is_not_a_card", "ABCDEFGH.IJKLMNOP", false, ""},
                                           CardCase{"blank", "   ", false, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Catalog hits

struct HitCase {
    const char *name;
    const char *code;
    const char *productId;
    std::optional<QString> variantId;
    std::int64_t unitPriceMinor;
    const char *toast;
};

// ScanFixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class CatalogHit : public ScanFixture, public ::testing::WithParamInterface<HitCase> {};

TEST_P(CatalogHit, AddsOneUnitAtOnceWithoutAskingAnything) {
    const auto &c = GetParam();
    EXPECT_EQ(scanNow(QString::fromUtf8(c.code)), ScanResult::added);
    rig.settle();
    ASSERT_EQ(ticket().lines.size(), 1u);
    const TicketLine &line = ticket().lines.front();
    EXPECT_EQ(line.productId, QString::fromUtf8(c.productId));
    EXPECT_EQ(line.variantId, c.variantId);
    EXPECT_EQ(line.quantity, 1);
    EXPECT_EQ(line.unitPriceMinor, c.unitPriceMinor);
    // Comparing the whole list also rules out a second toast; the same holds for the sounds below.
    EXPECT_EQ(rig.toasts(), QStringList{QString::fromUtf8(c.toast)});
    EXPECT_EQ(sounds->played, std::vector{PosSound::added});
    EXPECT_EQ(sheetsOpen(), 0);  // no weight, variant or sold-out sheet either
    // sheetsOpen counts one object name only, the unknown-code sheet, so other sheets need this
    // separate look-up.
    EXPECT_EQ(rig.find(QStringLiteral("app-sheet")), nullptr);
}

// The prices show which record won: 8002 gives the red variant's 65000 and not the shirt's 60000,
// QSO-1 the offer's 39500 and not 45000. card_777 has the prefix of a loyalty card, yet the
// catalog match takes precedence over the card shape.
INSTANTIATE_TEST_SUITE_P(Scan, CatalogHit,
                         ::testing::Values(HitCase{"product_barcode", "7501055300075", "p_cola", std::nullopt, 7500,
                                                   "Refresco de cola added"},
                                           HitCase{"barcode_with_blanks", " 7501055300075\n", "p_cola", std::nullopt,
                                                   7500, "Refresco de cola added"},
                                           HitCase{"variant_barcode_adds_the_variant", "8002", "p_shirt",
                                                   QStringLiteral("v_red"), 65000, "Camiseta added"},
                                           HitCase{"own_barcode_of_a_product_with_variants_adds_no_variant",
                                                   "7600000000017", "p_shirt", std::nullopt, 60000, "Camiseta added"},
                                           HitCase{"weighed_product_by_sku_is_one_unit_at_the_offer_price", "QSO-1",
                                                   "p_cheese", std::nullopt, 39500, "Queso de freír added"},
                                           HitCase{"card_shaped_catalog_code_is_a_product", "card_777", "p_promo",
                                                   std::nullopt, 100000, "Tarjeta regalo added"}),
                         [](const auto &info) { return std::string(info.param.name); });

class ScanRoad : public ScanFixture {};

// The second scan finds the line of the first and raises it from 1 to 2 instead of adding another
// line.
TEST_F(ScanRoad, ScanningTheSameCodeAgainGrowsTheLine) {
    scanNow(QStringLiteral("7501055300075"));
    scanNow(QStringLiteral("7501055300075"));
    ASSERT_EQ(ticket().lines.size(), 1u);
    EXPECT_EQ(ticket().lines.front().quantity, 2);
}

// ---- Loyalty cards

TEST_F(ScanRoad, ACardShapedUnknownCodeBecomesTheTicketsLoyaltyCard) {
    // The code is on no shelf product, which is what lets the card shape decide here.
    EXPECT_EQ(scanNow(QStringLiteral("ovra:card:XYZ")), ScanResult::loyalty);
    rig.settle();
    EXPECT_EQ(ticket().loyaltyCardToken, QStringLiteral("XYZ"));
    EXPECT_TRUE(ticket().lines.empty());
    EXPECT_EQ(rig.toasts(), QStringList{QStringLiteral("Loyalty card assigned")});
    EXPECT_EQ(sounds->played, std::vector{PosSound::added});

    // A second card replaces the first on the same ticket, and its card_ prefix is kept as part of
    // the token.
    EXPECT_EQ(scanNow(QStringLiteral("card_XYZ")), ScanResult::loyalty);
    EXPECT_EQ(ticket().loyaltyCardToken, QStringLiteral("card_XYZ"));
}

// ---- Unknown codes

struct RefusedCase {
    const char *name;
    bool mayManageProducts;
    bool online;
    bool signedIn;
};

// Each row takes away one condition for the offer and leaves the others in place, so a failure
// points at the condition that was ignored.
class UnknownWithoutOffer : public ScanFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(UnknownWithoutOffer, OnlySaysTheCodeIsNotInTheCatalog) {
    const auto &c = GetParam();
    // No session and a session without rights are different states, and both have to end in the
    // plain toast.
    if (!c.signedIn)
        session->setState(PosContextValue::data(std::nullopt));
    else
        signIn(c.mayManageProducts ? std::set{QStringLiteral("pos.products")} : std::set<QString>{});
    rig.online->set(c.online);
    rig.settle();
    // Five digits without a card prefix are too short for a loyalty card, so the code falls
    // through to the unknown road. No sheet opens, so scanNow can wait for the end without a
    // click.
    EXPECT_EQ(scanNow(QStringLiteral(" 12345 ")), ScanResult::notFound);
    rig.settle();
    EXPECT_EQ(sheetsOpen(), 0);
    // The code as it was read, blanks included.
    EXPECT_EQ(rig.toasts(), QStringList{QStringLiteral("Code  12345  is not in your catalog")});
    EXPECT_EQ(sounds->played, std::vector{PosSound::error});
    EXPECT_TRUE(ticket().lines.empty());
}

// In the last row the right is set to true but never used, because nobody is signed in to hold it.
INSTANTIATE_TEST_SUITE_P(Scan, UnknownWithoutOffer,
                         ::testing::Values(RefusedCase{"without_the_right", false, true, true},
                                           RefusedCase{"offline", true, false, true},
                                           RefusedCase{"without_a_session", true, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Signed in without rights, so no offer can open and leave scanNow waiting for an answer.
TEST_F(ScanRoad, ABlankCodeTakesTheUnknownRoad) {
    signIn({});
    EXPECT_EQ(scanNow(QStringLiteral("  ")), ScanResult::notFound);
    EXPECT_EQ(sounds->played, std::vector{PosSound::error});
}

// Gives null when no such title is on the screen, so check that the sheet is open before reading
// the text.
AppText *sheetTitle(ScreenRig &rig) {
    return rig.find<AppText>(QStringLiteral("unknown-code-title"));
}

// The handling does not finish until the sheet is answered. It is therefore started with scan and
// left pending; scanNow would block before the test could click.
TEST_F(ScanRoad, StaffWhoMayCreateProductsAreOfferedItForTheTrimmedCode) {
    auto pending = scan(QStringLiteral("  99887766 "));
    ASSERT_TRUE(rig.waitUntil([&] { return sheetsOpen() == 1; }));
    // The sheet can be found while it is still opening, so the animation is run to its end before
    // the title is read and a button clicked.
    rig.finishAnimations();
    ASSERT_NE(sheetTitle(rig), nullptr);
    EXPECT_EQ(sheetTitle(rig)->text(), QStringLiteral("No product has the code 99887766"));
    EXPECT_TRUE(rig.toasts().isEmpty());
    // The error sound comes with the sheet, before the cashier has answered.
    EXPECT_EQ(sounds->played, std::vector{PosSound::error});

    rig.click(QStringLiteral("unknown-code-keep-selling"));
    // A QCoro task can only be moved, so pending is handed over here and must not be used again.
    EXPECT_EQ(ovra::test::waitFor(std::move(pending)), ScanResult::notFound);
    rig.finishAnimations();
    EXPECT_EQ(sheetsOpen(), 0);
    EXPECT_TRUE(ticket().lines.empty());
}

// What is left of a split scan, or a misread, is never offered as a new product: the cashier is asked to scan
// again, with or without the right to create products.
struct BrokenCase {
    const char *name;
    const char *code;
    bool mayManageProducts;
};

class BrokenCodes : public ScanFixture, public ::testing::WithParamInterface<BrokenCase> {};

// Both kinds of staff must get the same result, so the right is set from the row. That scanNow
// returns without a click already shows that no offer is waiting.
TEST_P(BrokenCodes, AreNeverOfferedAndAskForAnotherScan) {
    signIn(GetParam().mayManageProducts ? std::set{QStringLiteral("pos.products")} : std::set<QString>{});
    rig.settle();
    const QString code = QString::fromLatin1(GetParam().code);
    EXPECT_EQ(scanNow(code), ScanResult::notFound);
    rig.settle();
    EXPECT_EQ(sheetsOpen(), 0);
    EXPECT_EQ(rig.toasts(),
              QStringList{QStringLiteral("Code ") + code + QStringLiteral(" was not read whole. Scan it again.")});
    EXPECT_EQ(sounds->played, std::vector{PosSound::error});
    EXPECT_TRUE(ticket().lines.empty());
}

// The short rows are tails of 7460001000028. As an EAN-8, 01000028 sums to 1 + 2*3 = 7 and would
// need check digit 3, not 8. The 13-digit row sums to 32 and needs 8, but ends in 9. Ten digits
// match neither EAN length.
INSTANTIATE_TEST_SUITE_P(Scan, BrokenCodes,
                         ::testing::Values(BrokenCase{"tail_of_a_split_ean13", "01000028", true},
                                           BrokenCase{"ean13_with_a_wrong_check_digit", "7460001000029", true},
                                           BrokenCase{"ten_digits_are_no_whole_code", "0001000028", true},
                                           BrokenCase{"without_the_right_too", "01000028", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The counterpart of BrokenCodes: 7 + 4*3 + 6 + 1 + 2*3 = 32, and the last digit 8 fills it up to
// 40, so the check digit is right and the offer opens.
TEST_F(ScanRoad, AWholeRetailCodeIsStillOffered) {
    auto pending = scan(QStringLiteral("7460001000028"));
    ASSERT_TRUE(rig.waitUntil([&] { return sheetsOpen() == 1; }));
    rig.finishAnimations();
    EXPECT_EQ(sheetTitle(rig)->text(), QStringLiteral("No product has the code 7460001000028"));
    rig.click(QStringLiteral("unknown-code-keep-selling"));
    EXPECT_EQ(ovra::test::waitFor(std::move(pending)), ScanResult::notFound);
}

// The first task stays pending while the other codes come in, which is what keeps the offer taken.
TEST_F(ScanRoad, OneOfferAtATimeAndTheNextOneOnceItClosed) {
    auto first = scan(QStringLiteral("111111"));
    ASSERT_TRUE(rig.waitUntil([&] { return sheetsOpen() == 1; }));
    // A second unknown code only buzzes: no second sheet, no toast.
    EXPECT_EQ(scanNow(QStringLiteral("222222")), ScanResult::notFound);
    rig.settle();
    EXPECT_EQ(sheetsOpen(), 1);
    EXPECT_TRUE(rig.toasts().isEmpty());
    // One buzz for each unknown code, even though only the first got a sheet. The extra
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(sounds->played, (std::vector{PosSound::error, PosSound::error}));
    // Known codes still go on the ticket meanwhile.
    EXPECT_EQ(scanNow(QStringLiteral("8003")), ScanResult::added);
    EXPECT_EQ(ticket().lines.size(), 1u);

    // Closing the sheet any way counts as no.
    rig.finishAnimations();
    auto *sheet = rig.find(QStringLiteral("unknown-code-sheet"));
    ASSERT_NE(sheet, nullptr);
    // Closes the sheet without pressing either button, and the pending task must still end with
    // notFound.
    dismissSheet(sheet);
    EXPECT_EQ(ovra::test::waitFor(std::move(first)), ScanResult::notFound);
    rig.finishAnimations();

    // Opens only if the dismissed sheet gave the offer free again; otherwise the wait below would
    // fail.
    auto third = scan(QStringLiteral("333333"));
    ASSERT_TRUE(rig.waitUntil([&] { return sheetsOpen() == 1; }));
    rig.finishAnimations();
    EXPECT_EQ(sheetTitle(rig)->text(), QStringLiteral("No product has the code 333333"));
    rig.click(QStringLiteral("unknown-code-keep-selling"));
    EXPECT_EQ(ovra::test::waitFor(std::move(third)), ScanResult::notFound);
}

// One offer spans two screens, the sheet and then the form, and the scan's task stays pending
// across both.
TEST_F(ScanRoad, CreatingOpensTheProductFormAndTheOfferWaitsForItToClose) {
    auto pending = scan(QStringLiteral(" 4400 "));
    ASSERT_TRUE(rig.waitUntil([&] { return sheetsOpen() == 1; }));
    rig.finishAnimations();
    rig.click(QStringLiteral("unknown-code-create"));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(QStringLiteral("fake-product-form")) != nullptr; }));
    // The form receives the trimmed code, so " 4400 " arrives as "4400".
    EXPECT_EQ(formsOpened, QStringList{QStringLiteral("4400")});
    // While the form is open, another unknown code opens nothing.
    EXPECT_EQ(scanNow(QStringLiteral("5500")), ScanResult::notFound);
    rig.finishAnimations();
    // The first sheet has gone by now, so a count of zero also shows that 5500 opened none.
    EXPECT_EQ(sheetsOpen(), 0);
    EXPECT_EQ(formsOpened.size(), 1);

    // Closing the form without saving: nothing on the ticket, and the next unknown code is offered again.
    dismissSheet(rig.find(QStringLiteral("fake-product-form")));
    // Still notFound after choosing to create: the scan itself put nothing on the ticket.
    EXPECT_EQ(ovra::test::waitFor(std::move(pending)), ScanResult::notFound);
    rig.finishAnimations();
    EXPECT_TRUE(ticket().lines.empty());
    auto next = scan(QStringLiteral("6600"));
    ASSERT_TRUE(rig.waitUntil([&] { return sheetsOpen() == 1; }));
    rig.finishAnimations();
    rig.click(QStringLiteral("unknown-code-keep-selling"));
    EXPECT_EQ(ovra::test::waitFor(std::move(next)), ScanResult::notFound);
}

// The form throws after the button is clicked. The error has to travel through the handling into
// the awaited task, and the mark for an open offer has to be cleared on that way out too.
TEST_F(ScanRoad, AFailingProductFormClearsTheOfferAndReachesTheCaller) {
    formFails = true;
    auto pending = scan(QStringLiteral("4400"));
    ASSERT_TRUE(rig.waitUntil([&] { return sheetsOpen() == 1; }));
    rig.finishAnimations();
    rig.click(QStringLiteral("unknown-code-create"));
    EXPECT_THROW(ovra::test::waitFor(std::move(pending)), std::runtime_error);
    rig.finishAnimations();
    // If the failed form had left the offer marked as open, this code would only buzz and the wait
    // would fail.
    auto next = scan(QStringLiteral("6600"));
    ASSERT_TRUE(rig.waitUntil([&] { return sheetsOpen() == 1; }));
    rig.finishAnimations();
    rig.click(QStringLiteral("unknown-code-keep-selling"));
    EXPECT_EQ(ovra::test::waitFor(std::move(next)), ScanResult::notFound);
}

// ---- A screen that takes the scans over

TEST_F(ScanRoad, AnInterceptGetsTheCodeUntouchedAndNothingElseHappens) {
    QStringList got;
    // The callback writes to got by reference, so it must not be called once this test has
    // returned.
    rig.scope->set(scanInterceptProvider, std::make_shared<const ScanIntercept>([&](const QString &c) { got << c; }));
    // The result is added although the ticket stays empty: with an intercept set, it means that
    // the code was taken. The known and the unknown code get the same answer, so no catalog result
    // shows through.
    EXPECT_EQ(scanNow(QStringLiteral(" 7501055300075 ")), ScanResult::added);
    EXPECT_EQ(scanNow(QStringLiteral("unknown-99")), ScanResult::added);
    rig.settle();
    EXPECT_EQ(got, (QStringList{QStringLiteral(" 7501055300075 "), QStringLiteral("unknown-99")}));
    EXPECT_TRUE(ticket().lines.empty());
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_TRUE(rig.toasts().isEmpty());
    EXPECT_EQ(sheetsOpen(), 0);

    // An empty pointer removes the intercept, and the next scan goes to the ticket again.
    rig.scope->set(scanInterceptProvider, std::shared_ptr<const ScanIntercept>());
    EXPECT_EQ(scanNow(QStringLiteral("7501055300075")), ScanResult::added);
    EXPECT_EQ(ticket().lines.size(), 1u);
}

// ---- The keyboard-wedge entry

TEST_F(ScanRoad, AWedgeScanStampsTheMarkerAndCountsBeforeItIsHandled) {
    // Read once and kept: the later checks see the new code through this same pointer, so the scan
    // must update the marker in place and not put another object in the provider.
    const auto marker = rig.scope->read(scanMarkerProvider);
    EXPECT_FALSE(marker->recent(rig.clock.now()));
    EXPECT_EQ(ovra::test::waitFor(onHidScan(page, rig.context(), QStringLiteral("7501055300075"))), ScanResult::added);
    EXPECT_EQ(marker->code, QStringLiteral("7501055300075"));
    // The fake clock moves only when the test advances it, so the stamp can be compared for
    // equality.
    EXPECT_EQ(marker->markedAt, rig.clock.now());
    EXPECT_EQ(rig.scope->read(scanCountProvider), 1);
    EXPECT_EQ(ticket().lines.size(), 1u);

    // At 700 ms after the stamp the scan still counts as recent; one more millisecond makes it 701
    // and ends that.
    rig.clock.advance(std::chrono::milliseconds(700));
    EXPECT_TRUE(marker->recent(rig.clock.now()));  // the bound counts
    rig.clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(marker->recent(rig.clock.now()));
}

}  // namespace
}  // namespace ovra::test
