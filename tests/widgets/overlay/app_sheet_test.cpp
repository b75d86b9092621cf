/*
 * Opens sheets, full-screen pages and yes-or-no questions above the fixture's page and checks
 * their size, focus, contents and the answer they give. Opening returns a task and puts the route
 * up at once, so a test can inspect or click it straight away; closing it finishes the task, and
 * waiting on the task runs the event loop until then. Sizes are judged in a window of 1366 by
 * 1000, which makes a height share of 0.84 come out as 840 px. Where a sheet changes its height
 * after opening, the tests poll for the new height, since it settles through the event loop.
 */
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/widget_fixture.h"

#include <QCoro/QCoroTask>
#include <QBoxLayout>
#include <QLayout>
#include <QLineEdit>

namespace ovra {
namespace {

class Sheet : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Set after the base SetUp and before any sheet opens.
        ThemeState::instance().setReducedMotion(true);  // routes come and go at once
        // The expected numbers in the tests rest on this size; another height would change 840 and
        // 940, and another width the centre.
        navigator->resize(1366, 1000);
    }
    // Null when no route is open or the top one is not a sheet. It looks the route up anew on each
    // call, so after a sheet closes it no longer leads to that one.
    SheetRoute *route() const { return qobject_cast<SheetRoute *>(navigator->topRoute()); }
    static QWidget *block(int height) {
        auto *w = new QWidget;
        w->setFixedHeight(height);
        return w;
    }
};

struct HeightCase {
    const char *name;
    int contentHeight;
    double factor;
    int expected;  // -1: the sheet's own preferred height
};
class SheetHeight : public Sheet, public ::testing::WithParamInterface<HeightCase> {};
TEST_P(SheetHeight, IsAsTallAsItsContentUpToItsShare) {
    const auto &c = GetParam();
    auto task = showAppSheet<int>(page, [&] {
        return new AppSheet(
            {.title = QStringLiteral("Title"), .child = block(c.contentHeight), .maxHeightFactor = c.factor});
    });
    ASSERT_NE(route(), nullptr);
    const QRect body = route()->bodyRect();
    // The height the sheet wants at the width it really gets, 640. A short sheet is compared with
    // this, since its header and margins add to the 40 px of content.
    const auto *sheet = qobject_cast<AppSheet *>(route()->content());
    EXPECT_EQ(body.height(), c.expected >= 0 ? c.expected : sheet->preferredHeight(640));
    EXPECT_EQ(body.width(), 640);
    // Centred: the left edge is at 363, and 363 + 320 = 683.
    EXPECT_EQ(body.left() + body.width() / 2, 1366 / 2);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, so the
    // + 1 gives the edge that must meet the window's lower edge.
    EXPECT_EQ(body.bottom() + 1, 1000);
}
// 2000 px of content is more than either share allows, so the share decides: 840 or 940. With 40
// px the content decides.
INSTANTIATE_TEST_SUITE_P(Sheet, SheetHeight,
                         ::testing::Values(HeightCase{"ordinary", 2000, 0.84, 840},
                                           HeightCase{"keypad", 2000, 0.94, 940}, HeightCase{"short", 40, 0.84, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Sheet, FollowsItsContentAsItGrowsAndShrinksWithinItsShare) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // Without margins and spacing, showing the 300 px notice adds exactly 300 to the column, which
    // the exact comparison below relies on.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(block(100));
    QWidget *notice = block(300);
    notice->hide();
    column->addWidget(notice);
    auto task = showAppSheet<int>(page, [&] {
        return new AppSheet({.title = QStringLiteral("Discount"),
                             .child = content,
                             .actions = {new AppButton(QStringLiteral("Apply"), kFilledButton)}});
    });
    flush();
    // The same sheet stays open for the whole test, so this pointer holds through the changes of
    // height.
    const auto *sheet = qobject_cast<AppSheet *>(route()->content());
    const int closed = route()->bodyRect().height();
    EXPECT_EQ(closed, sheet->preferredHeight(640));
    const auto height = [&] { return route()->bodyRect().height(); };

    // A notice shown after the sheet opened: the sheet grows by it and shows it whole, above the footer.
    notice->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return height() == closed + 300; }, 5000)) << height();
    // The lower edge stays where it was, so the sheet grows upwards.
    EXPECT_EQ(route()->bodyRect().bottom() + 1, 1000);
    flush();
    // The notice and the footer have different parents. Both are mapped to the route, whose
    // coordinates bodyRect() uses, or the comparisons would mean nothing.
    const QRect shown(notice->mapTo(route(), QPoint(0, 0)), notice->size());
    const QRect footer(sheet->footer()->mapTo(route(), QPoint(0, 0)), sheet->footer()->size());
    EXPECT_TRUE(route()->bodyRect().contains(shown));
    EXPECT_LE(shown.bottom(), footer.top());

    // Content beyond the share scrolls inside a sheet of the share; hiding it gives the first height back.
    notice->setFixedHeight(2000);
    // 100 + 2000 px is far past the share, so the height stops at 840 instead of following the
    // content.
    ASSERT_TRUE(QTest::qWaitFor([&] { return height() == 840; }, 5000)) << height();
    notice->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return height() == closed; }, 5000)) << height();
}

TEST_F(Sheet, TheHeaderSaysWhatTheSheetIsAboutNow) {
    auto task = showAppSheet<int>(page, [] {
        return new AppSheet({.icon = QStringLiteral("wifi_off"), .title = QStringLiteral("Queue"), .child = block(40)});
    });
    flush();
    auto *sheet = qobject_cast<AppSheet *>(route()->content());
    const int bare = route()->bodyRect().height();
    // The label is there from the start and merely hidden while the sheet has no subtitle, so it
    // can be found before a text is set.
    auto *subtitle = sheet->findChild<AppText *>(QStringLiteral("app-sheet-subtitle"));
    ASSERT_NE(subtitle, nullptr);
    // Asks whether the label would show if the sheet did, which leaves the state of the widgets
    // above the sheet out of the answer.
    EXPECT_FALSE(subtitle->isVisibleTo(sheet));
    sheet->setSubtitle(QStringLiteral("These are sent in the order they were made."));
    sheet->setIcon(QStringLiteral("sync"));
    EXPECT_TRUE(subtitle->isVisibleTo(sheet));
    EXPECT_EQ(subtitle->text(), QStringLiteral("These are sent in the order they were made."));
    EXPECT_EQ(sheet->options().icon, QStringLiteral("sync"));
    // The subtitle takes room in the header, so the sheet must grow although its content has not
    // changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return route()->bodyRect().height() > bare; }, 5000));
}

TEST_F(Sheet, ClosesWithTheCallersValueOrNone) {
    auto withValue = showAppSheet<QString>(page, [] { return new AppSheet({.title = QStringLiteral("Pick")}); });
    // Closing starts from the content, not from the route: a widget inside the sheet can close it
    // without knowing the route.
    closeSheet(route()->content(), QStringLiteral("chosen"));
    EXPECT_EQ(QCoro::waitFor(withValue), QStringLiteral("chosen"));

    auto dismissed = showAppSheet<QString>(page, [] { return new AppSheet({.title = QStringLiteral("Pick")}); });
    QTest::keyClick(route(), Qt::Key_Escape);
    // Dismissed without a choice gives an empty optional, which a caller can tell apart from an
    // empty string.
    EXPECT_EQ(QCoro::waitFor(dismissed), std::nullopt);
    flush();
    // Both routes must be gone once the pending events have run.
    EXPECT_EQ(navigator->topRoute(), nullptr);
}

TEST_F(Sheet, OpeningTakesTheKeyboardFocusAway) {
    auto *field = new QLineEdit(page);
    field->show();
    field->setFocus();
    // Without this the check after opening would also pass for a field that never had the focus.
    ASSERT_TRUE(field->hasFocus());
    auto task = showAppSheet<int>(page, [] { return new AppSheet({.title = QStringLiteral("Focus")}); });
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(Sheet, WithoutActionsThereIsNoFooter) {
    auto task =
        showAppSheet<int>(page, [] { return new AppSheet({.title = QStringLiteral("Bare"), .child = block(100)}); });
    const auto *sheet = qobject_cast<AppSheet *>(route()->content());
    EXPECT_EQ(sheet->footer(), nullptr);
    // The search goes through all descendants, so an empty footer bar left in the sheet under this
    // name would be found too.
    EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("app-sheet-footer")), nullptr);
}

TEST_F(Sheet, AFullScreenPageWithoutContentKeepsItsFooterAtTheBottom) {
    auto task = showAppFullScreen<bool>(page, [] {
        return new AppSheet(
            {.title = QStringLiteral("Approve"), .actions = {new AppButton(QStringLiteral("OK"), kFilledButton)}});
    });
    flush();
    auto *sheet = qobject_cast<AppSheet *>(route()->content());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(route()->fullScreen());
    // The whole window, not the 640 px column of an ordinary sheet.
    EXPECT_EQ(route()->bodyRect(), navigator->rect());
    // Layouts place their widgets lazily. Without this the footer's geometry could still be the
    // one from before the last change.
    sheet->layout()->activate();
    const QRect footer = sheet->footer()->geometry();
    // With no content to fill the space between, the footer must still end at the sheet's lower
    // edge and not move up under the header.
    EXPECT_EQ(footer.bottom() + 1, sheet->height());
}

// The ways a question can be closed; only the first may count as a yes.
enum class Way { confirm, cancel, closeButton, scrim, escape };
struct ConfirmCase {
    const char *name;
    Way way;
    bool expected;
};
// Takes over the window size and reduced motion from Sheet and adds the case to run.
class Confirm : public Sheet, public ::testing::WithParamInterface<ConfirmCase> {};
TEST_P(Confirm, YesOnlyFromTheConfirmButton) {
    auto answer = confirmSheet(page, QStringLiteral("Delete"), QStringLiteral("Cancel"), QStringLiteral("delete"),
                               QStringLiteral("Delete it?"), {.body = QStringLiteral("This cannot be undone.")});
    SheetRoute *open = route();
    ASSERT_NE(open, nullptr);
    switch (GetParam().way) {
        case Way::confirm:
            QTest::mouseClick(open->findChild<AppButton *>(QStringLiteral("confirm-sheet-confirm")), Qt::LeftButton);
            break;
        case Way::cancel:
            QTest::mouseClick(open->findChild<AppButton *>(QStringLiteral("confirm-sheet-cancel")), Qt::LeftButton);
            break;
        case Way::closeButton:
            // Found by its type, as the two buttons are by their object names.
            QTest::mouseClick(open->findChild<CloseCircleButton *>(), Qt::LeftButton);
            break;
        case Way::scrim:
            // The body is 640 px wide and starts at x = 363, so this point lies beside it, on the
            // scrim. The click goes to the route itself, which tells the two apart by position.
            QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(20, 20));
            break;
        case Way::escape:
            QTest::keyClick(open, Qt::Key_Escape);
            break;
    }
    // Backing out must give a plain false: an empty answer would not equal it, and the case would
    // fail.
    EXPECT_EQ(QCoro::waitFor(answer), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Sheet, Confirm,
                         ::testing::Values(ConfirmCase{"confirm", Way::confirm, true},
                                           ConfirmCase{"cancel", Way::cancel, false},
                                           ConfirmCase{"close_button", Way::closeButton, false},
                                           ConfirmCase{"scrim", Way::scrim, false},
                                           ConfirmCase{"escape", Way::escape, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Sheet, ADestructiveQuestionUsesTheDangerColours) {
    auto answer = confirmSheet(
        page, QStringLiteral("Void"), QStringLiteral("Keep"), QStringLiteral("delete"), QStringLiteral("Void it?"),
        {.destructive = true, .points = {{QStringLiteral("undo"), QStringLiteral("Stock goes back")}}});
    const auto *sheet = qobject_cast<AppSheet *>(route()->content());
    EXPECT_EQ(sheet->options().iconColor(), AppColors::danger());
    EXPECT_EQ(sheet->options().iconBackground(), AppColors::dangerSoft());
    const auto *confirm = route()->findChild<AppButton *>(QStringLiteral("confirm-sheet-confirm"));
    // Compares the function and not a colour: the button's style holds the address of the colour's
    // getter, while the two checks above call theirs and compare the results.
    EXPECT_EQ(confirm->buttonStyle().background, &AppColors::danger);
    // The question was asked with points but without a body, and the points must not turn up as
    // the subtitle.
    EXPECT_EQ(sheet->options().subtitle, QString());
}

}  // namespace
}  // namespace ovra
