/*
 * Checks the menu in two layers: the placement arithmetic from a table of anchors, and the open
 * menu driven by keys and clicks. The fixture opens a menu from an anchor and keeps the task that
 * will carry the answer; a test reaches the menu as the navigator's top route, acts on it and then
 * waits for the task. A choice gives the entry's value, while Escape, a press outside or removal
 * gives none.
 */
#include "widgets/overlay/pos_menu.h"
#include "widgets/widget_fixture.h"

#include <QCoro/QCoroTask>
#include <QPushButton>

namespace ovra {
namespace {

struct PlaceCase {
    const char *name;
    QRectF anchor;
    int entries;
    // True when ordinary and destructive entries are both present, which adds a separator.
    bool both;
    QSizeF window;
    QRectF expected;
    bool below;
};
class MenuPlacementTable : public ::testing::TestWithParam<PlaceCase> {};
TEST_P(MenuPlacementTable, LinesUpWithTheButtonAndKeepsInside) {
    const auto &c = GetParam();
    const MenuPlacement p = placeMenu(c.anchor, c.entries, c.both, c.window);
    EXPECT_EQ(p.rect, c.expected);
    EXPECT_EQ(p.below, c.below);
}
// The heights follow 52 per entry plus 16: 3 entries give 172, 5 give 276, and a separator adds 9,
// so 2 entries give 129. Right edges are aligned and a gap of 8 is left: for opens_above, x = 540
// - 260 = 280 and y = 620 - 276 - 8 = 336. In left_edge the panel would start at 40 - 260 = -220
// and is held at 12.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuPlacementTable,
    ::testing::Values(
        // A button at the right edge of a 1024 window: the left edge is at most 1024 - 260 - 12 = 752.
        PlaceCase{"right_edge", QRectF(990, 100, 34, 40), 3, false, QSizeF(1024, 768), QRectF(752, 148, 260, 172),
                  true},
        PlaceCase{"left_edge", QRectF(0, 100, 40, 40), 3, false, QSizeF(1024, 768), QRectF(12, 148, 260, 172), true},
        // 100 px above the bottom with 5 entries (e = 276): above the button...
        PlaceCase{"opens_above", QRectF(500, 620, 40, 48), 5, false, QSizeF(1024, 768), QRectF(280, 336, 260, 276),
                  false},
        // ...unless its top is less than 276 from the window's top.
        PlaceCase{"too_close_to_top", QRectF(500, 270, 40, 398), 5, false, QSizeF(1024, 768),
                  QRectF(280, 676, 260, 276), true},
        PlaceCase{"separator", QRectF(500, 0, 40, 40), 2, true, QSizeF(1024, 768), QRectF(280, 48, 260, 129), true}),
    [](const auto &info) { return std::string(info.param.name); });

enum class Act { edit, remove, print };

class Menu : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        ThemeState::instance().setReducedMotion(true);
        anchor = new QWidget(page);
        anchor->setGeometry(600, 100, 48, 48);
        anchor->show();
    }
    // Null when the top route is not a menu, so it also tells whether the menu is still open.
    detail::PosMenuRoute *menu() const { return qobject_cast<detail::PosMenuRoute *>(navigator->topRoute()); }
    // Delete is passed second but shown last, so the screen indexes are Edit 0, Print 1, Delete 2.
    // Keep the returned task: the answer is read from it.
    QCoro::Task<std::optional<Act>> open(bool printEnabled = true) {
        return showPosMenu<Act>(anchor, {{Act::edit, QStringLiteral("Edit"), QStringLiteral("edit")},
                                         {Act::remove, QStringLiteral("Delete"), QStringLiteral("delete"), {}, true},
                                         {Act::print, QStringLiteral("Print"), QStringLiteral("print"),
                                          QStringLiteral("F6"), false, printEnabled}});
    }
    QWidget *anchor = nullptr;
};

TEST_F(Menu, DestructiveEntriesGoLastAndArrowsWalkTheScreenOrder) {
    auto choice = open();
    ASSERT_NE(menu(), nullptr);
    QStringList order;
    for (const auto &e : menu()->all()) order << e.label;
    EXPECT_EQ(order, (QStringList{QStringLiteral("Edit"), QStringLiteral("Print"), QStringLiteral("Delete")}));
    EXPECT_TRUE(menu()->separated());
    // Nothing is highlighted at first, so the first Down lands on 0 and the fourth wraps from 2 to
    // 0.
    std::vector<int> walk;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(menu(), Qt::Key_Down);
        walk.push_back(menu()->highlight());
    }
    EXPECT_EQ(walk, (std::vector<int>{0, 1, 2, 0}));
    QTest::keyClick(menu(), Qt::Key_Up);
    EXPECT_EQ(menu()->highlight(), 2) << "from the first entry Up wraps to the last";
    QTest::keyClick(menu(), Qt::Key_Return);
    EXPECT_EQ(QCoro::waitFor(choice), Act::remove);
}

TEST_F(Menu, UpFromNothingHighlightsTheLast) {
    auto choice = open();
    QTest::keyClick(menu(), Qt::Key_Up);
    EXPECT_EQ(menu()->highlight(), 2);
    QTest::keyClick(menu(), Qt::Key_Escape);
    EXPECT_EQ(QCoro::waitFor(choice), std::nullopt);
}

TEST_F(Menu, EnterBeforeAnyArrowDoesNothingInTheMenu) {
    auto choice = open();
    QTest::keyClick(menu(), Qt::Key_Return);
    ASSERT_NE(menu(), nullptr) << "still open";
    EXPECT_FALSE(choice.isReady());
    QTest::keyClick(menu(), Qt::Key_Escape);
    EXPECT_EQ(QCoro::waitFor(choice), std::nullopt);
}

TEST_F(Menu, ADisabledEntryCannotBeChosenByTapOrEnter) {
    auto choice = open(false);
    detail::PosMenuRoute *m = menu();
    QTest::mouseClick(m, Qt::LeftButton, {}, m->entryRect(1).center().toPoint());
    ASSERT_EQ(menu(), m);
    // Two Downs stop on the disabled Print at 1. If the walk skipped it, Enter would pick Delete
    // at 2 and close the menu.
    QTest::keyClick(m, Qt::Key_Down);
    QTest::keyClick(m, Qt::Key_Down);
    QTest::keyClick(m, Qt::Key_Return);
    ASSERT_EQ(menu(), m) << "Enter on a disabled entry is consumed and chooses nothing";
    QTest::mouseClick(m, Qt::LeftButton, {}, m->entryRect(0).center().toPoint());
    EXPECT_EQ(QCoro::waitFor(choice), Act::edit);
}

TEST_F(Menu, APressOutsideClosesWithNone) {
    auto choice = open();
    // x = 5 misses the panel, whose left edge is 648 - 260 = 388 for this anchor.
    QTest::mouseClick(menu(), Qt::LeftButton, {}, QPoint(5, 800));
    EXPECT_EQ(QCoro::waitFor(choice), std::nullopt);
}

TEST_F(Menu, AMenuRemovedWithoutAChoiceAnswersNone) {
    // Its page or window going away must not leave the caller waiting for ever.
    auto choice = open();
    menu()->removeNow();
    EXPECT_EQ(QCoro::waitFor(choice), std::nullopt);
}

TEST_F(Menu, TheBoundButtonHandsTheChoiceOn) {
    auto *button = new QPushButton(page);
    button->setGeometry(600, 200, 48, 48);
    button->show();
    std::vector<Act> chosen;
    bindPosMenu<Act>(button, {{Act::edit, QStringLiteral("Edit"), QStringLiteral("edit")}},
                     [&](Act a) { chosen.push_back(a); });
    QTest::mouseClick(button, Qt::LeftButton);
    detail::PosMenuRoute *m = menu();
    ASSERT_NE(m, nullptr);
    // QRectF::right() is left plus width, so 600 + 48 = 648, without the pixel that QRect would
    // take off.
    EXPECT_EQ(m->panelRect().right(), 648) << "its right edge lines up with the button's";
    QTest::mouseClick(m, Qt::LeftButton, {}, m->entryRect(0).center().toPoint());
    // No task is at hand to wait on here, so flush() has to come before the callback's result is
    // read.
    flush();
    EXPECT_EQ(chosen, std::vector<Act>{Act::edit});
}

}  // namespace
}  // namespace ovra
