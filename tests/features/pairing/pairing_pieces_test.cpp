// The pieces of the pairing screens: the caret and borders of the code boxes, taps on the row, the option card's
// states, the steps receipt, the scaffold's centred body, and the mark under reduced motion.

#include "pairing_fixture.h"

#include "widgets/pairing_kit/pair_pieces.h"
#include "core/theme/theme_state.h"
#include "widgets/base/app_text.h"
#include "widgets/kit/receipt_paper.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace ovra::test {
namespace {

using Pieces = PairingFixture;

// One row of the caret table. The length of value also tells how many boxes must be filled, and
// name becomes part of the test's name.
struct CaretCase {
    const char *name;
    const char *value;
    bool focused;
    int caret;  // -1: none
};

// TEST_P needs a fixture with a parameter, so the pairing fixture is joined with gtest's parameter
// interface here.
class CodeBoxesCaret : public PairingFixture, public ::testing::WithParamInterface<CaretCase> {};

// The boxes are never shown: caretIndex() and look() answer from value, length and focus alone.
// Each box is then compared with the one caret position, so a second highlighted box would be
// caught.
TEST_P(CodeBoxesCaret, SitsInTheFirstEmptyBoxWhileFocused) {
    const auto &c = GetParam();
    CodeBoxes boxes(CodeBoxes::Options{.value = QString::fromLatin1(c.value), .length = 8, .focused = c.focused});
    const auto caret = boxes.caretIndex();
    EXPECT_EQ(caret, c.caret < 0 ? std::nullopt : std::optional(c.caret));
    for (int i = 0; i < 8; ++i) {
        const auto look = boxes.look(i);
        // An empty optional equals no number. With no caret, this comparison is false for all
        // eight boxes, and the next two lines expect the plain border for each of them.
        EXPECT_EQ(look.caret, caret == i) << i;
        EXPECT_EQ(look.border, caret == i ? AppColors::accent() : AppColors::line()) << i;
        EXPECT_EQ(look.borderWidth, caret == i ? 2 : 1) << i;
        // For "AB12CD3" the length is 7: boxes 0 to 6 hold a character, and box 7 is empty and has
        // the caret.
        EXPECT_EQ(look.character.has_value(), i < int(qstrlen(c.value))) << i;
    }
}

// The last case leaves boxes empty on purpose, so its lack of a caret is due to the focus alone.
// gtest accepts just letters, digits and underscores in these names, and they must differ.
INSTANTIATE_TEST_SUITE_P(Boxes, CodeBoxesCaret,
                         ::testing::Values(CaretCase{"empty_focused", "", true, 0},
                                           CaretCase{"seven_focused", "AB12CD3", true, 7},
                                           CaretCase{"full_focused", "AB12CD34", true, -1},
                                           CaretCase{"not_focused", "AB1", false, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

// The error colour outranks the accent of the caret box. Box 2 is the first empty one after "AB",
// and it keeps its caret although its border looks like the others.
TEST_F(Pieces, AnErrorDrawsEveryBorderInDangerTwoPixelsWideCaretBoxIncluded) {
    CodeBoxes boxes(CodeBoxes::Options{.value = QStringLiteral("AB"), .length = 8, .focused = true, .error = true});
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(boxes.look(i).border, AppColors::danger()) << i;
        EXPECT_EQ(boxes.look(i).borderWidth, 2) << i;
    }
    EXPECT_TRUE(boxes.look(2).caret);
}

TEST_F(Pieces, ATapBetweenTwoBoxesStillRuns) {
    int taps = 0;
    auto *page = show(new QWidget);
    auto *boxes = new CodeBoxes(CodeBoxes::Options{.length = 8, .onTap = [&] { ++taps; }}, page);
    // The row gets a fixed size, so the box rectangles are settled before the click points are
    // worked out; y = 32 is the middle of its 64 pixels.
    boxes->setGeometry(0, 0, 480, 64);
    boxes->show();
    const QList<QRectF> rects = boxes->boxRects();
    // The wider gap between the halves, and a narrow one.
    EXPECT_GT(rects[4].left() - rects[3].right(), rects[1].left() - rects[0].right());
    // QPoint takes whole pixels, so the middle of the gap is cut to an integer. Both clicks land
    // outside the boxes, so the tap has to be handled by the row as a whole.
    const QPoint halfGap((rects[3].right() + rects[4].left()) / 2, 32);
    QTest::mouseClick(boxes, Qt::LeftButton, {}, halfGap);
    QTest::mouseClick(boxes, Qt::LeftButton, {}, QPoint((rects[0].right() + rects[1].left()) / 2, 32));
    EXPECT_EQ(taps, 2);
}

// A blink needs focus, an empty box and a visible row. Each step changes one of these and reads
// the state at once, so the blink must follow the change directly and not wait for a paint.
TEST_F(Pieces, TheCaretBlinksOnlyWhileItIsDrawnOnScreen) {
    auto *page = show(new QWidget);
    auto *boxes = new CodeBoxes(CodeBoxes::Options{.length = 8, .focused = false}, page);
    boxes->setGeometry(0, 0, 480, 64);
    boxes->show();
    EXPECT_FALSE(boxes->blinking());  // no focus, no caret
    boxes->setFocused(true);
    EXPECT_TRUE(boxes->blinking());
    boxes->setValue(QStringLiteral("AB12CD34"));  // every box full: no caret
    EXPECT_FALSE(boxes->blinking());
    boxes->setValue(QStringLiteral("AB12"));
    EXPECT_TRUE(boxes->blinking());
    page->hide();  // a page pushed over the row hides it
    EXPECT_FALSE(boxes->blinking());
    // Focus and value are not set again, so the row must pick up the blink from its own show
    // event.
    page->show();
    EXPECT_TRUE(boxes->blinking());
}

TEST_F(Pieces, ReducedMotionMakesBorderChangesImmediateAndStopsTheBlink) {
    ThemeState::instance().setReducedMotion(true);
    auto *page = show(new QWidget);
    auto *boxes = new CodeBoxes(CodeBoxes::Options{.length = 8, .focused = false}, page);
    boxes->show();
    boxes->setFocused(true);
    // The row is visible, focused and empty, which would make it blink otherwise, so only reduced
    // motion can be the reason that it does not.
    EXPECT_FALSE(boxes->blinking());
    auto *mark = new PairMark(&AppColors::accent, 88, page);
    mark->show();
    EXPECT_EQ(mark->progress(), 1.0);
}

TEST_F(Pieces, AnOptionWithoutActionIsADisabledButtonThatDoesNothing) {
    bool tapped = false;
    PairOptionRow off(PairOptionRow::Options{.icon = QStringLiteral("keyboard"),
                                             .title = QStringLiteral("Type the code"),
                                             .subtitle = QStringLiteral("The 8 characters next to the QR")});
    EXPECT_FALSE(off.isEnabled());
    // The spoken name joins title and subtitle with a full stop and a space, so a screen reader
    // gets both parts from the one button.
    EXPECT_EQ(off.accessibleName(), QStringLiteral("Type the code. The 8 characters next to the QR"));
    off.click();
    // Having an onTap is what enables the row; there is no separate switch for it. The card's
    // accent colour comes with primary, and the plain row keeps the sunken one.
    PairOptionRow on(PairOptionRow::Options{.onTap = [&] { tapped = true; }, .primary = true});
    EXPECT_TRUE(on.isEnabled());
    EXPECT_EQ(on.cardColor(), AppColors::accent());
    EXPECT_EQ(off.cardColor(), AppColors::sunken());
    on.click();
    EXPECT_TRUE(tapped);
}

TEST_F(Pieces, TheStepsReceiptNumbersItsStepsWithDividersBetween) {
    auto *page = show(new QWidget);
    auto *steps = new PairStepsReceipt(QStringLiteral("How to get the code"),
                                       {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}, page);
    steps->show();
    flush();
    QStringList numbers;
    // The numbers are read from the accessible names in child order, so a step added in the wrong
    // place shows up as a wrong list.
    for (QWidget *n : steps->findChildren<QWidget *>(QStringLiteral("pair-step-number")))
        numbers << n->accessibleName();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Three steps have two gaps, and the title adds one more: 1 + (3 - 1) = 3.
    EXPECT_EQ(steps->findChildren<DashedDivider *>().size(), 3);  // one under the title, two between steps
    EXPECT_EQ(steps->findChild<AppText *>(QStringLiteral("pair-steps-title"))->text(),
              QStringLiteral("HOW TO GET THE CODE"));
}

TEST_F(Pieces, ACentredBodySitsInTheMiddleAndTallContentScrollsFromTheTop) {
    auto *shortContent = new QWidget;
    shortContent->setFixedHeight(100);
    auto *scaffold = show(new PairScaffold(PairScaffoldOptions{.content = shortContent, .centerBody = true}));
    flush();
    const QRect visible = scaffold->scrollArea()->viewport()->rect();
    const QPoint middle = shortContent->mapTo(scaffold->scrollArea()->viewport(), shortContent->rect().center());
    // The 30 pixels leave room for uneven margins around the body, yet a body stuck to the top
    // would be much further off.
    EXPECT_NEAR(middle.y(), visible.center().y(), 30);

    auto *tall = new QWidget;
    tall->setFixedHeight(3000);
    scaffold->setContent(tall);
    flush();
    // The position is taken inside the scrolled widget and not the viewport, so it does not depend
    // on how far the area is scrolled.
    EXPECT_EQ(tall->mapTo(scaffold->scrollArea()->widget(), QPoint(0, 0)).y(), 8);  // the body's top margin
    EXPECT_GT(scaffold->scrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST_F(Pieces, TheNoticeTintsItsToneOverTheRaisedSurface) {
    PairNotice notice(QStringLiteral("Nope"));
    // The expected colour is danger at 12 percent laid over the raised surface, worked out with
    // the same blendOver() helper.
    EXPECT_EQ(notice.fillColor(), blendOver(AppColors::danger(), 0.12, AppColors::surfaceRaised()));
    // A new message must reach the accessible name too, or a screen reader would go on reading the
    // old text.
    notice.setMessage(QStringLiteral("Still nope"));
    EXPECT_EQ(notice.accessibleName(), QStringLiteral("Still nope"));
}

}  // namespace
}  // namespace ovra::test
