/*
 * Drives the base controls with synthetic events, then reads back their state or the pixels they
 * paint. A shared fixture puts a small button on the test page, sends it hover and focus, and
 * samples its padding, so that a change of state shows as a change of colour. Scroll bars are
 * judged by their thumb rectangle and by swapping them into a scroll area. Steps within a test
 * build on each other, so their order matters.
 */
#include "widgets/base/app_button.h"
#include "widgets/base/interaction.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/spinner.h"
#include "widgets/widget_fixture.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QImage>
#include <QScrollArea>
#include <QSignalSpy>

namespace ovra {
namespace {

using namespace Qt::StringLiterals;

class Controls : public test::WidgetFixture {
protected:
    AppButton *shownButton(const ButtonStyle &style = kSecondaryButton) {
        auto *button = new AppButton(u"Cobrar"_s, style, page);
        button->setExpand(false);
        button->resize(button->sizeHint());
        button->move(40, 40);
        button->show();
        return button;
    }
    // The event is sent straight to the widget, so hover does not depend on where the real pointer
    // is. Delivery is synchronous: callers can check the result on the next line.
    static void enter(QWidget *w) {
        QEnterEvent event(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(w, &event);
    }
    static void focusBy(QWidget *w, Qt::FocusReason reason) {
        w->setFocus(reason);
        flush();
    }
    // The colour at the middle of the left padding, where neither icon nor label is drawn.
    static QColor padColour(QWidget *w) {
        // The empty render flags leave out the window background and child widgets, so the sample
        // holds just what the widget paints itself, over transparency.
        QImage image(w->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image.pixelColor(6, w->height() / 2);
    }
};

TEST_F(Controls, ABusyButtonShowsTheSpinnerKeepsItsSizeAndIgnoresPressesAndKeys) {
    AppButton *button = shownButton();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    const QSize before = button->sizeHint();
    button->setBusy(true);
    auto *spinner = button->findChild<Spinner *>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    // QRect::center() rounds to whole pixels, so sizes of different parity can put the two centres
    // one pixel apart.
    const QPoint offCentre = spinner->geometry().center() - button->rect().center();
    EXPECT_LE(offCentre.manhattanLength(), 1);
    EXPECT_EQ(button->sizeHint(), before);
    EXPECT_EQ(button->text(), u"Cobrar"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    focusBy(button, Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 0);
    button->setBusy(false);
    EXPECT_FALSE(spinner->isVisible());
    // The same click now counts, which shows that the zero above came from the busy state and not
    // from clicks that missed.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(Controls, HoverAndPressShowOnTheButtonAndTheRingOnlyForKeyboardFocus) {
    AppButton *button = shownButton();
    const QColor rest = padColour(button);
    enter(button);
    EXPECT_TRUE(isHovered(button));
    const QColor hovered = padColour(button);
    EXPECT_NE(hovered, rest);
    // The button is still hovered here, so the pressed colour has to differ from the hover colour,
    // not just from the resting one.
    button->setDown(true);
    EXPECT_NE(padColour(button), hovered);
    button->setDown(false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_FALSE(isHovered(button));
    EXPECT_EQ(padColour(button), rest);

    focusBy(button, Qt::MouseFocusReason);
    EXPECT_TRUE(button->hasFocus());
    EXPECT_FALSE(hasVisibleFocus(button));
    QTest::keyClick(button, Qt::Key_Shift);  // any key shows where the focus is
    EXPECT_TRUE(hasVisibleFocus(button));
    // Focus must go first: setFocus() on a widget that already has it sends no new focus event,
    // and the Tab reason would never arrive.
    button->clearFocus();
    focusBy(button, Qt::TabFocusReason);
    EXPECT_TRUE(hasVisibleFocus(button));
    // The ring is drawn in accent along the edge.
    QImage image(button->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    button->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(image.pixelColor(button->width() / 2, 1), AppColors::accent());
    button->setEnabled(false);
    EXPECT_FALSE(hasVisibleFocus(button));
}

TEST_F(Controls, AnIconOnlyButtonNamesItsActionAndItsKeys) {
    auto *paste = new AppButton(u"content_paste"_s, QString(), kTextButton, page);
    paste->setActionName(u"Paste the code"_s, u"Ctrl V"_s);
    EXPECT_EQ(paste->toolTip(), u"Paste the code (Ctrl V)"_s);
    EXPECT_EQ(paste->accessibleName(), u"Paste the code"_s);
    // Without keys the tooltip is the bare name, with no empty brackets.
    EXPECT_EQ(actionTooltip(u"Close"_s), u"Close"_s);
}

TEST_F(Controls, TheKitScrollBarHasNoArrowsAndAThumbSizedByThePage) {
    KitScrollBar bar(Qt::Vertical);
    bar.resize(10, 400);
    bar.setRange(0, 300);
    // The content is the range plus one page, 300 + 100 = 400, so the thumb is 400 * 100 / 400 =
    // 100 pixels. At the maximum value it starts at 400 - 100 = 300.
    bar.setPageStep(100);  // a quarter of the content shows
    EXPECT_EQ(bar.thumbRect(), QRect(0, 0, 10, 100));
    bar.setValue(300);
    EXPECT_EQ(bar.thumbRect(), QRect(0, 300, 10, 100));
    // In proportion the thumb would be under half a pixel (400 * 100 / 100100), so the minimum
    // length takes over.
    bar.setRange(0, 100000);
    EXPECT_EQ(bar.thumbRect().height(), 32);  // never shorter than a finger's width of the pointer
    bar.setValue(0);
    bar.show();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5, 399));  // a press in the lane jumps there
    // Moving by one page would reach just 100, so a value this high proves a jump.
    EXPECT_GT(bar.value(), 90000);
}

TEST_F(Controls, ApplyingTheKitScrollBarsReplacesBothOnce) {
    auto *area = new QScrollArea(page);
    applyKitScrollBars(area);
    auto *vertical = qobject_cast<KitScrollBar *>(area->verticalScrollBar());
    ASSERT_NE(vertical, nullptr);
    EXPECT_NE(qobject_cast<KitScrollBar *>(area->horizontalScrollBar()), nullptr);
    // The second call must keep the bars it finds. Setting a scroll bar deletes the previous one,
    // so pointers and connections to it would be lost.
    applyKitScrollBars(area);
    EXPECT_EQ(area->verticalScrollBar(), vertical);
}

}  // namespace
}  // namespace ovra
