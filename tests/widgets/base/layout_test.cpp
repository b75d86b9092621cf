#include "core/theme/app_theme.h"
#include "core/theme/spacing.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/page_frame.h"
#include "widgets/widget_fixture.h"

#include <QBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>

namespace ovra {
namespace {

// A box of a fixed size, to read where a layout put it.
QWidget *block(int width, int height) {
    auto *w = new QWidget;
    w->setFixedSize(width, height);
    return w;
}

class Layouts : public test::WidgetFixture {
protected:
    // `layout` on a host of `size`, laid out.
    QWidget *host(QLayout *layout, QSize size) {
        auto *w = new QWidget(page);
        w->setLayout(layout);
        w->resize(size);
        w->show();
        layout->activate();
        return w;
    }
};

TEST_F(Layouts, AColumnPlacesItsEntriesByTheScaleAndLeavesOutMissingOnes) {
    QWidget *a = block(50, 20);
    QWidget *b = block(50, 30);
    QWidget *c = block(50, 10);
    QWidget *missing = nullptr;
    QVBoxLayout *column =
        col(Space::m, {a, missing, gap(Space::s), b, stretch(), c}, {.margins = Space::all(Space::l)});
    EXPECT_EQ(column->count(), 5);  // the missing part takes no place and no spacing
    host(column, QSize(200, 400));
    EXPECT_EQ(a->geometry().topLeft(), QPoint(Space::l, Space::l));
    // A gap adds to the spacing.
    EXPECT_EQ(b->y(), a->geometry().bottom() + 1 + Space::m + Space::s);
    // The stretch takes the room left: the last entry sits on the bottom margin.
    EXPECT_EQ(c->geometry().bottom() + 1, 400 - Space::l);
}

TEST_F(Layouts, ARowSharesTheRoomLeftByStretchAndPlacesAlignedEntries) {
    QWidget *icon = block(24, 24);
    auto *name = new QWidget;
    auto *more = new QWidget;
    QWidget *price = block(60, 20);
    QHBoxLayout *line = row(Space::s, {icon, grow(name, 2), grow(more, 1), aligned(price, Qt::AlignBottom)},
                            {.margins = Space::hv(Space::l, Space::xs)});
    host(line, QSize(400, 60));
    const int room = 400 - 2 * Space::l - 3 * Space::s - icon->width() - price->width();
    EXPECT_EQ(icon->x(), Space::l);
    EXPECT_NEAR(name->width(), room * 2 / 3, 1);
    EXPECT_NEAR(more->width(), room / 3, 1);
    EXPECT_EQ(price->geometry().right() + 1, 400 - Space::l);
    EXPECT_EQ(price->geometry().bottom() + 1, 60 - Space::xs);  // at the bottom, not stretched to the row
}

TEST_F(Layouts, ABoxWithAnAlignmentSitsThereInsteadOfFilling) {
    QWidget *a = block(40, 20);
    host(row(Space::none, {a}, {.align = Qt::AlignRight}), QSize(300, 20));
    EXPECT_EQ(a->geometry().right() + 1, 300);
}

class Frames : public test::WidgetFixture {
protected:
    static constexpr int kMaxWidth = 1120;
    PageFrame *frame = nullptr;
    int backs = 0;

    void SetUp() override {
        WidgetFixture::SetUp();
        frame = new PageFrame({.maxWidth = kMaxWidth, .onBack = [this] { ++backs; }});
        frame->column()->addWidget(block(300, 200));
        auto *v = new QVBoxLayout(page);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(frame);
        flush();
    }
    void resizeTo(QSize size) {
        navigator->resize(size);
        flush();
    }
};

TEST_F(Frames, TheColumnKeepsItsMaximumWidthCentredOnAWideWindowAndFillsANarrowOne) {
    resizeTo(QSize(1366, 860));
    QWidget *column = frame->columnWidget();
    const int viewport = frame->scrollArea()->viewport()->width();
    ASSERT_GT(viewport, kMaxWidth);
    EXPECT_EQ(column->width(), kMaxWidth);
    const QPoint at = column->mapTo(frame->scrollArea()->viewport(), QPoint(0, 0));
    EXPECT_NEAR(at.x(), viewport - (at.x() + column->width()), 1);

    resizeTo(QSize(1024, 680));
    ASSERT_LT(frame->scrollArea()->viewport()->width(), kMaxWidth);
    EXPECT_NEAR(column->width(), frame->scrollArea()->viewport()->width(), 2);  // the side stretches keep a pixel
}

TEST_F(Frames, EscGoesBackFromTheFrameAndFromAFieldInIt) {
    ASSERT_TRUE(frame->hasFocus());                // the frame took the keyboard when it came
    EXPECT_EQ(frame->focusPolicy(), Qt::NoFocus);  // and is no stop of the Tab order
    QTest::keyClick(frame, Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
    auto *field = new QLineEdit;
    frame->column()->addWidget(field);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(backs, 2);
    QTest::keyClick(field, Qt::Key_A);  // other keys stay the field's
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
}

TEST_F(Frames, ThePageIsPaperInBothThemes) {
    resizeTo(QSize(1366, 860));
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        ThemeState::instance().setMode(mode);
        flush();
        QImage image(frame->size(), QImage::Format_ARGB32);
        frame->render(&image);
        EXPECT_EQ(image.pixelColor(4, frame->height() - 4), AppColors::paper()) << mode.name().toStdString();
    }
}

}  // namespace
}  // namespace ovra
