// The pairing screens as a person uses them: the code-entry page (typing, pasting, Enter, busy), the pairing
// page's scan road and link, the QR scan page fed with QR pictures through a fake camera, and the success page
// on the fake clock.

#include "pairing_fixture.h"

#include "core/hardware/qr_scanner/code_scanner.h"
#include "features/pairing/pair_code_page.h"
#include "features/pairing/pair_done_page.h"
#include "features/pairing/pair_page.h"
#include "widgets/pairing_kit/pair_pieces.h"
#include "features/pairing/pair_scan_page.h"
#include "widgets/base/app_button.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/pairing_kit/pair_pieces.h"
#include "core/api/api_error.h"
#include "core/theme/theme_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace ovra::test {
namespace {

using CodePage = PairingFixture;

// Every step goes through the line edit, so the filter, the boxes, the button, the notice and
// Enter are checked together as the code grows from 4 to 7, 9 and back to 8 characters. Only a
// length of exactly eight may enable Pair.
TEST_F(CodePage, TypingIsUpperCasedStrippedAndANinthCharacterIsRefusedNotCut) {
    auto *page = show(new PairCodePage(context(), std::nullopt));
    QLineEdit *edit = page->field()->lineEdit();
    ASSERT_TRUE(rig.waitUntil([&] { return edit->hasFocus(); }));  // autofocus
    // The dash and the space are dropped and the letters raised, so six keystrokes leave the four
    // characters AB12.
    QTest::keyClicks(edit, QStringLiteral("ab-1 2"));
    // The accented letter goes in as a hand-made key event that carries just its text, with 0 as
    // the key. It must be dropped like the dash: the code stays AB12 instead of growing to five.
    QKeyEvent accented(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("é"));
    QApplication::sendEvent(edit, &accented);
    flush();
    EXPECT_EQ(page->code(), QStringLiteral("AB12"));
    EXPECT_EQ(page->boxes()->value(), QStringLiteral("AB12"));
    // The caret index counts from zero, so with four boxes filled it names the fifth box, the
    // first empty one.
    EXPECT_EQ(page->boxes()->caretIndex(), std::optional(4));
    QTest::keyClicks(edit, QStringLiteral("cd3"));
    flush();
    EXPECT_FALSE(page->pairButton()->isEnabled());
    QTest::keyClick(edit, Qt::Key_Return);  // seven characters: nothing happens
    flush();
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(pairRequests(), 0);
    // One step crosses the limit: the 4 makes the code eight long and the x makes it nine. The
    // field has to keep the ninth character, because cutting it would leave a complete code that
    // the user did not type.
    QTest::keyClicks(edit, QStringLiteral("4x"));
    flush();
    // Nine characters are no code: said at once, and Enter sends nothing (never the first eight).
    EXPECT_EQ(page->code(), QStringLiteral("AB12CD34X"));
    EXPECT_FALSE(page->pairButton()->isEnabled());
    auto *notice = rig.find<PairNotice>(QStringLiteral("pair-notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->message(), QStringLiteral("Type the 8 characters of the code."));
    QTest::keyClick(edit, Qt::Key_Return);
    flush();
    EXPECT_EQ(pairRequests(), 0);
    // Removing the x brings the length back to eight, which must undo the whole refusal: Pair is
    // enabled, the notice is hidden and, with all boxes full, no caret is left.
    QTest::keyClick(edit, Qt::Key_Backspace);
    flush();
    EXPECT_EQ(page->code(), QStringLiteral("AB12CD34"));
    EXPECT_TRUE(page->pairButton()->isEnabled());
    // The pointer found before the Backspace is read again here, so the page has to hide the
    // notice in this step and not delete it.
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(page->boxes()->caretIndex(), std::nullopt);
}

// Pasting must obey the same length rule as typing: all nine characters are kept and shown as an
// error, not shortened to a code that would fit.
TEST_F(CodePage, APastedTextOfNineCharactersIsRefusedAndNothingIsSent) {
    auto *page = show(new PairCodePage(context(), std::nullopt));
    QGuiApplication::clipboard()->setText(QStringLiteral("ab12cd345"));
    page->paste();
    flush();
    EXPECT_EQ(page->code(), QStringLiteral("AB12CD345"));
    EXPECT_FALSE(page->complete());
    EXPECT_FALSE(page->pairButton()->isEnabled());
    auto *notice = rig.find<PairNotice>(QStringLiteral("pair-notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->message(), QStringLiteral("Type the 8 characters of the code."));
    // The call goes straight to submit(), past the disabled button, so submit() itself has to
    // check the length. Relying on the button alone would let this request out.
    page->submit();
    flush();
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(pairRequests(), 0);
}

// Three states follow each other on one page: a code refused by the server, a paste with nothing
// usable in it, and a paste with a real code. Each paste starts from the error left by the first
// step.
TEST_F(CodePage, PastingFillsTheBoxesClearsTheNoticeAndIgnoresTextWithoutACode) {
    auto *page = show(new PairCodePage(context(), std::nullopt));
    // ZZZZ9999 has the right length and characters, so submit() lets it through and the error
    // comes from the answer, not from the page's own length check.
    QTest::keyClicks(page->field()->lineEdit(), QStringLiteral("ZZZZ9999"));
    page->submit();
    ASSERT_TRUE(rig.waitUntil([&] { return !page->busy(); }));
    ASSERT_TRUE(page->error());

    // Once spaces and dashes are stripped nothing remains. Such a paste counts as no input at all:
    // it must neither empty the field nor clear the error that belongs to the code still shown.
    QGuiApplication::clipboard()->setText(QStringLiteral("  --  "));
    page->paste();
    EXPECT_EQ(page->code(), QStringLiteral("ZZZZ9999"));
    EXPECT_TRUE(page->error());

    // The code is split into halves, with a dash and spaces around them and the first half in
    // lower case. For AB12CD34 the clipboard would hold "ab12 - CD34" with a space at each end,
    // and paste() has to rebuild the eight characters.
    QGuiApplication::clipboard()->setText(QStringLiteral(" %1 - %2 ").arg(code.left(4).toLower(), code.mid(4)));
    page->paste();
    EXPECT_EQ(page->code(), code);
    EXPECT_EQ(page->error(), std::nullopt);
    // The cursor must end up behind the last character, so that typing or Backspace goes on from
    // the end of the pasted code.
    EXPECT_EQ(page->field()->lineEdit()->cursorPosition(), 8);
}

// A link may fill in the code but must not pair by itself: the request count stays at zero after
// the events have run, and the click on Pair is what starts it.
TEST_F(CodePage, OpenedFromALinkItStartsFilledAndSendsNothingUntilPair) {
    auto *page = show(new PairCodePage(context(), code));
    EXPECT_EQ(page->boxes()->value(), code);
    EXPECT_TRUE(page->pairButton()->isEnabled());
    flush();
    EXPECT_EQ(pairRequests(), 0);
    QTest::mouseClick(page->pairButton(), Qt::LeftButton);
    // There is no flush between the click and these checks, so the page must turn busy and lock
    // its controls within the click itself. Otherwise a second click could still arrive before the
    // next render.
    EXPECT_TRUE(page->busy());
    EXPECT_FALSE(page->field()->isEnabled());
    EXPECT_FALSE(page->pasteButton()->isEnabled());
    EXPECT_FALSE(page->pairButton()->isEnabled());
    EXPECT_TRUE(page->pairButton()->text().isEmpty());  // the spinner stands in for the label
    // The whole log is compared, so exactly one navigation is allowed. An extra step would make
    // the lists differ and the wait run out.
    ASSERT_TRUE(rig.waitUntil([&] { return nav.log() == QStringList{QStringLiteral("go /pair/done")}; }));
    EXPECT_EQ(auth().state().phase, AuthPhase::roster);
    EXPECT_FALSE(page->busy());
}

TEST_F(CodePage, AMalformedAnswerClearsBusyAndShowsTheGenericText) {
    // The status is 200 but the register is a plain number, so the request succeeds and the
    // failure comes from reading the body. That path has to end the busy state just as a refused
    // request does.
    api.respondWith(QStringLiteral("POST"), QStringLiteral("/devices/pair"), 200, Json{{"data", {{"register", 1}}}});
    auto *page = show(new PairCodePage(context(), code));
    page->submit();
    // Busy ends before the page has rendered again, so the wait also asks for the enabled field.
    // Without it the focus check below could run on a field that is still disabled.
    ASSERT_TRUE(rig.waitUntil([&] { return !page->busy() && page->field()->isEnabled(); }));
    EXPECT_EQ(page->error(), QStringLiteral("Something went wrong. Try again."));
    // All eight boxes are full, so no box has the caret. A border two pixels wide on the first box
    // can therefore only come from the error look.
    EXPECT_TRUE(page->boxes()->look(0).borderWidth == 2);
    EXPECT_EQ(page->code(), code);  // kept for another try
    // The keyboard is back in the field, and the next edit removes the notice.
    EXPECT_TRUE(page->field()->lineEdit()->hasFocus());
    QTest::keyClick(page->field()->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(page->error(), std::nullopt);
}

// The refusal must leave no trace outside the page: no stored secret, no celebration and no
// navigation. The text shown must be in the language chosen before the page was built.
TEST_F(CodePage, TheServersRefusalIsToldInThePagesLanguageAndNothingIsKept) {
    rig.useLanguage(QStringLiteral("es"));
    auto *page = show(new PairCodePage(context(), QStringLiteral("ZZZZ9999")));
    page->submit();
    ASSERT_TRUE(rig.waitUntil([&] { return !page->busy(); }));
    // The expected text is built with the same describeError() and Spanish strings as the app
    // uses, so a changed translation does not break the test. The message is left empty, so the
    // expected words cannot come from it.
    const ApiException refusal(QStringLiteral("PAIRING_CODE_INVALID"), QString(), 400);
    EXPECT_EQ(page->error(), describeError(refusal, *lookupAppLocalizations(QStringLiteral("es"))));
    // The notice shows on the page's next render, a turn after busy ends.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find<PairNotice>(QStringLiteral("pair-notice")) != nullptr; }));
    auto *notice = rig.find<PairNotice>(QStringLiteral("pair-notice"));
    EXPECT_EQ(notice->message(), *page->error());
    EXPECT_TRUE(secrets->values.empty());
    EXPECT_EQ(celebration(), std::nullopt);
    EXPECT_TRUE(nav.steps.empty());
}

// ---- the pairing page

using PairPageTest = PairingFixture;

// Opening the scanner is not pairing yet. As long as onCode is not called, the page must not be
// busy, must show no error and must let the option be used again.
TEST_F(PairPageTest, ClosingTheScannerWithoutACodeLeavesThePageAsItWas) {
    auto *page = show(new PairPage(context(), std::nullopt));
    page->scanOption()->click();
    ASSERT_EQ(nav.log(), QStringList{QStringLiteral("push /pair/scan")});
    // The pointer form of any_cast gives null on a wrong type instead of throwing, so this checks
    // that the route carries a PairScanReturn by value.
    EXPECT_TRUE(std::any_cast<PairScanReturn>(&nav.steps.back().extra));
    EXPECT_FALSE(page->busy());
    EXPECT_TRUE(page->scanOption()->isEnabled());
    EXPECT_EQ(page->error(), std::nullopt);
}

// The test plays the scan page's part: it takes the callback out of the recorded navigation and
// calls it with a code, first one the server refuses and then the valid one.
TEST_F(PairPageTest, AScannedCodeIsRedeemedWhileTheOptionsWaitAndARefusalIsShown) {
    auto *page = show(new PairPage(context(), std::nullopt));
    page->scanOption()->click();
    // The value is copied out of the step, so it does not depend on the list of steps staying as
    // it is.
    const auto result = std::any_cast<PairScanReturn>(nav.steps.back().extra);
    result.onCode(QStringLiteral("ZZZZ9999"));
    EXPECT_TRUE(page->busy());
    for (PairOptionRow *row : {page->scanOption(), page->typeOption(), page->accountOption()})
        EXPECT_FALSE(row->isEnabled());
    // As on the code page, the end of busy and the enabled controls are awaited together, because
    // the options are enabled again by a later render.
    ASSERT_TRUE(rig.waitUntil([&] { return !page->busy() && page->scanOption()->isEnabled(); }));
    ASSERT_TRUE(page->error());

    // A new scan clears the previous notice and pairs.
    page->scanOption()->click();
    // back() is now the second push, so this is the callback of the new scan and not the one
    // already used.
    std::any_cast<PairScanReturn>(nav.steps.back().extra).onCode(code);
    // The check comes before any waiting, so the old error must be gone when pairing starts, not
    // when its answer arrives.
    EXPECT_EQ(page->error(), std::nullopt);
    ASSERT_TRUE(rig.waitUntil([&] { return auth().state().phase == AuthPhase::roster; }));
    ASSERT_TRUE(rig.waitUntil([&] { return nav.log().contains(QStringLiteral("go /pair/done")); }));
}

// The pairing page does not use the code itself; it hands it on in the query of the code page's
// address. The push may come after show() returns, hence the wait.
TEST_F(PairPageTest, ALinkCodeOpensTheCodePageFilledInAfterTheFirstFrame) {
    show(new PairPage(context(), QStringLiteral("AB12CD34")));
    ASSERT_TRUE(rig.waitUntil([&] { return !nav.steps.empty(); }));
    EXPECT_EQ(nav.log(), QStringList{QStringLiteral("push /pair/code?code=AB12CD34")});
}

TEST_F(PairPageTest, TheOtherOptionsOpenTheirPagesAndWideWindowsShowTheBrandPanel) {
    auto *page = show(new PairPage(context(), std::nullopt));
    page->typeOption()->click();
    page->accountOption()->click();
    // The extra parentheses are needed because the preprocessor would take the comma inside the
    // braces as a separator between macro arguments.
    EXPECT_EQ(nav.log(), (QStringList{QStringLiteral("push /pair/code"), QStringLiteral("push /pair/account")}));
    EXPECT_TRUE(page->wide());
    // Only the width matters for this switch: the page is wide at the fixture's size and must drop
    // that layout when the window shrinks to 800.
    navigator->resize(800, 860);
    flush();
    EXPECT_FALSE(page->wide());
}

// ---- the QR scan page

using ScanPage = PairingFixture;

// Builds a scan page over a fake camera and collects each reported code in codes. The torch is set
// before the camera is moved away, since the page owns it afterwards. The callback keeps the bare
// pointer, so the vector must outlive every call of onCode.
PairScanPage *scanPage(ScreenContext context, std::vector<QString> *codes, bool torch = true) {
    auto camera = std::make_unique<FakeCamera>();
    camera->torchFitted = torch;
    return new PairScanPage(context, std::move(camera),
                            PairScanReturn{.onCode = [codes](const QString &code) { codes->push_back(code); }});
}

// The cast is unchecked. It holds for pages made by scanPage(), which puts a FakeCamera behind the
// scanner, and must not be used on a page with another source.
FakeCamera &cameraOf(PairScanPage *page) {
    return static_cast<FakeCamera &>(page->scanner().source());
}

// The picture takes the full road: camera frame, decoder, link parsing, callback and pop. The
// lower-case code in the link shows that the page raises it before passing it on.
TEST_F(ScanPage, AQrLinkWithACodeClosesThePageWithTheCodeUpperCased) {
    std::vector<QString> codes;
    auto *page = show(scanPage(context(), &codes));
    EXPECT_EQ(cameraOf(page).starts, 1);
    cameraOf(page).show(qrPicture(QStringLiteral("https://pos.ovra.do/pair?code=ab12cd34")));
    ASSERT_TRUE(rig.waitUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<QString>{QStringLiteral("AB12CD34")});
    EXPECT_EQ(nav.log(), QStringList{QStringLiteral("pop")});
}

TEST_F(ScanPage, AForeignQrShowsTheNoticeAndABareCodeShownAfterwardsStillCloses) {
    std::vector<QString> codes;
    auto *page = show(scanPage(context(), &codes));
    // The picture decodes well but holds no pairing link. The page has to stay open and go on
    // scanning, which the second picture then proves by closing it.
    cameraOf(page).show(qrPicture(QStringLiteral("https://example.com/menu")));
    ASSERT_TRUE(rig.waitUntil([&] { return page->invalid(); }));
    EXPECT_TRUE(codes.empty());
    EXPECT_TRUE(nav.steps.empty());
    cameraOf(page).show(qrPicture(QStringLiteral("ab12cd34")));
    ASSERT_TRUE(rig.waitUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes.front(), QStringLiteral("AB12CD34"));
    EXPECT_TRUE(page->invalid());  // the notice stays until the page closes
}

// onDetect() is called directly, twice without an event turn in between, as when two frames show
// the same code. The guard must be set during the first call, since a second pop would close the
// page below as well.
TEST_F(ScanPage, TwoDetectionsOfOneCodePopThePageOnce) {
    std::vector<QString> codes;
    auto *page = show(scanPage(context(), &codes));
    const DetectedCode seen{BarcodeKind::qrCode, QStringLiteral("AB12CD34")};
    page->onDetect({seen});
    page->onDetect({seen});
    EXPECT_EQ(codes.size(), 1u);
    EXPECT_EQ(nav.log(), QStringList{QStringLiteral("pop")});
}

// A refused permission and a lacking camera are separate failures with separate texts. This one
// points to the settings, and leaving by the close button must not report a code.
TEST_F(ScanPage, ADeniedCameraSaysSoAndCloseReturnsWithoutACode) {
    std::vector<QString> codes;
    auto *page = show(scanPage(context(), &codes));
    cameraOf(page).fail(ScannerFailure::permissionDenied);
    flush();
    ASSERT_EQ(page->failure(), std::optional(ScannerFailure::permissionDenied));
    auto *text = page->findChild<AppText *>(QStringLiteral("pair-scan-unavailable-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("Allow camera access in Settings to scan codes."));
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("pair-scan-close")), Qt::LeftButton);
    EXPECT_EQ(nav.log(), QStringList{QStringLiteral("pop")});
    EXPECT_TRUE(codes.empty());
}

// The page is checked on both sides of the failure: the torch button is there before it and gone
// after it, while the button for typing the code appears only then.
TEST_F(ScanPage, NoCameraAtAllSaysToTypeTheCodeHidesTheTorchAndOffersTheCodeEntry) {
    std::vector<QString> codes;
    auto *page = show(scanPage(context(), &codes));
    EXPECT_NE(rig.find(QStringLiteral("pair-scan-torch")), nullptr);
    EXPECT_EQ(rig.find(QStringLiteral("pair-scan-type-instead")), nullptr);
    cameraOf(page).fail(ScannerFailure::unavailable);
    flush();
    auto *text = page->findChild<AppText *>(QStringLiteral("pair-scan-unavailable-text"));
    EXPECT_EQ(text->text(), QStringLiteral("The camera is not available. Type the code instead."));
    EXPECT_EQ(rig.find(QStringLiteral("pair-scan-torch")), nullptr);
    rig.click(QStringLiteral("pair-scan-type-instead"));
    // The order matters: the scan page is popped before the code page is pushed, so going back
    // from the code page does not lead to a scanner without a camera.
    EXPECT_EQ(nav.log(), (QStringList{QStringLiteral("pop"), QStringLiteral("push /pair/code")}));
    EXPECT_TRUE(codes.empty());
}

TEST_F(ScanPage, ACameraWithoutATorchShowsNoTorchButton) {
    std::vector<QString> codes;
    show(scanPage(context(), &codes, /*torch=*/false));
    EXPECT_EQ(rig.find(QStringLiteral("pair-scan-torch")), nullptr);
}

// The page's own flag and the camera's state are both read after the first click, so a button that
// changes just one of them fails.
TEST_F(ScanPage, TheTorchButtonFlipsTheTorchAndItsIcon) {
    std::vector<QString> codes;
    auto *page = show(scanPage(context(), &codes));
    auto *torch = page->findChild<KitIconButton *>(QStringLiteral("pair-scan-torch"));
    torch->click();
    EXPECT_TRUE(page->torch());
    EXPECT_TRUE(cameraOf(page).torch);
    torch->click();
    EXPECT_FALSE(cameraOf(page).torch);
}

// The three sizes cover the upper limit, the range between and the lower limit. In 1366 by 860 the
// side stops at 320 and the square starts at (523, 270); in 400 by 300 it is 204, which is 0.68 of
// the height; in 200 by 200 it is held at 180.
TEST(ScanViewfinder, IsAClampedCentredSquare) {
    EXPECT_EQ(PairScanPage::viewfinderWindow({1366, 860}), QRectF((1366 - 320) / 2.0, (860 - 320) / 2.0, 320, 320));
    EXPECT_DOUBLE_EQ(PairScanPage::viewfinderWindow({400, 300}).width(), 204);
    EXPECT_EQ(PairScanPage::viewfinderWindow({200, 200}).width(), 180);
}

// ---- the success page

using DonePage = PairingFixture;

// The celebration must be set before the page is built, because a page that finds none leaves at
// once. The place line joins business and register in capitals with a middle dot.
TEST_F(DonePage, GoesToTheRosterAfterTheHoldAndEmptiesTheCelebration) {
    scope->read(pairCelebrationProvider.notifier())
        ->celebrate(PairCelebration{QStringLiteral("Colmado La Esquina"), QStringLiteral("Caja 1")});
    auto *page = show(new PairDonePage(context()));
    EXPECT_EQ(page->placeLine(), QStringLiteral("COLMADO LA ESQUINA · CAJA 1"));
    // The hold is 1600 ms. Stopping at 1599 and then adding 1 pins the exact moment, so a shorter
    // or longer hold fails on one side or the other.
    clock.advance(std::chrono::milliseconds(1599));
    EXPECT_TRUE(nav.steps.empty());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(nav.log(), QStringList{QStringLiteral("go /roster")});
    EXPECT_EQ(celebration(), std::nullopt);
}

TEST_F(DonePage, ContinueLeavesOnceAndTheTimerDoesNothingLater) {
    scope->read(pairCelebrationProvider.notifier())
        ->celebrate(PairCelebration{QStringLiteral("Colmado"), std::nullopt});
    auto *page = show(new PairDonePage(context()));
    EXPECT_EQ(page->placeLine(), QStringLiteral("COLMADO"));  // no register name: the business alone
    QTest::mouseClick(page->continueButton(), Qt::LeftButton);
    // 5000 ms is far beyond the 1600 ms hold. If the timer still acted after the button, the log
    // would have a second "go /roster".
    clock.advance(std::chrono::milliseconds(5000));
    flush();
    EXPECT_EQ(nav.log(), QStringList{QStringLiteral("go /roster")});
}

// No celebration is set and the clock is not moved, so the page must leave without waiting for the
// hold. This keeps a page opened without a fresh pairing from being a dead end.
TEST_F(DonePage, WithoutACelebrationItGoesOnAfterTheFirstFrame) {
    auto *page = show(new PairDonePage(context()));
    flush();
    EXPECT_TRUE(page->left());
    EXPECT_EQ(nav.log(), QStringList{QStringLiteral("go /roster")});
}

TEST_F(DonePage, ReducedMotionShowsTheReceiptAndStampInPlaceAtOnce) {
    // The setting lives in one shared ThemeState, so it is changed before the page is built and
    // starts its entrance.
    ThemeState::instance().setReducedMotion(true);
    scope->read(pairCelebrationProvider.notifier())
        ->celebrate(PairCelebration{QStringLiteral("Colmado"), std::nullopt});
    auto *page = show(new PairDonePage(context()));
    // The clock has not moved since show(), so a value of 1.0 means the entrance was skipped and
    // not played quickly.
    EXPECT_EQ(page->entrance(), 1.0);
}

}  // namespace
}  // namespace ovra::test
