/*
 * Checks the list and grid layouts as plain geometry, with no widget on screen. A random probe
 * takes the item rectangles as the reference and compares the range and hit answers with a walk
 * over all of them. The other tests pin rectangles, column counts and content heights to sums
 * worked out by hand, so the reference itself is held to something. The last ones step an index
 * through a small grid and a list, including from -1, which stands for no current item.
 */
#include "widgets/lists/virtual_layout.h"

#include <gtest/gtest.h>

#include <random>

namespace ovra {
namespace {

// What a layout answers, checked against the plain reading of its own item rectangles.
void expectAgreesWithItsRects(const VirtualLayout &layout, std::mt19937 &random) {
    // Both ranges reach past the content, so bands and points also fall above, below and beside
    // the items, where the right answer is an empty band or no item.
    std::uniform_real_distribution<double> y(-50, layout.contentHeight() + 50);
    std::uniform_real_distribution<double> x(-10, layout.width() + 10);
    for (int n = 0; n < 300; ++n) {
        double top = y(random), bottom = y(random);
        if (bottom < top) std::swap(top, bottom);
        std::vector<int> meeting;
        for (int i = 0; i < layout.count(); ++i) {
            const QRectF r = layout.itemRect(i);
            // Strict on both sides: an item that only touches the band with an edge does not meet
            // it, so the range is free to leave that item out.
            if (r.bottom() > top && r.top() < bottom) meeting.push_back(i);
        }
        const IndexRange range = layout.itemsIn(top, bottom);
        // The range holds every item that meets the band, and whole rows of a grid at most beyond them.
        for (int i : meeting) ASSERT_TRUE(range.contains(i)) << i << " in [" << top << ", " << bottom << ")";
        if (meeting.empty()) {
            for (int i = range.first; i < range.last; ++i) {
                const QRectF r = layout.itemRect(i);
                ASSERT_FALSE(r.bottom() > top && r.top() < bottom);
            }
        }
        const QPointF point(x(random), y(random));
        // Stays -1 for a point in a gap, in the padding or outside the content, and indexAt must
        // say the same. The layouts probed here have spacing between their items, so no two
        // rectangles compete for one point.
        int under = -1;
        for (int i = 0; i < layout.count(); ++i)
            if (layout.itemRect(i).contains(point)) under = i;
        ASSERT_EQ(layout.indexAt(point), under) << point.x() << "," << point.y();
    }
}

TEST(VirtualLayout, UniformRowsAgreeWithTheirRects) {
    VirtualListLayout list({.rowHeight = 50, .spacing = 10, .padding = QMargins(16, 20, 16, 20)});
    list.setWidth(400);
    list.setCount(237);
    // One gap fewer than rows: 20 + 11850 + 2360 + 20 = 14250.
    EXPECT_DOUBLE_EQ(list.contentHeight(), 20 + 237 * 50 + 236 * 10 + 20);
    EXPECT_EQ(list.itemRect(3), QRectF(16, 20 + 3 * 60, 368, 50));
    std::mt19937 random(7);
    expectAgreesWithItsRects(list, random);
}

TEST(VirtualLayout, RowsOfTheirOwnHeightsAgreeWithTheirRects) {
    VirtualListLayout list({.spacing = 4, .padding = QMargins(0, 8, 0, 8)});
    list.setWidth(300);
    // Heights depend on the index: 80, 41, 42, 80, 44 and so on. No single row pitch fits them, so
    // a position cannot come from multiplying the index.
    list.setRowHeights([](int i) { return i % 3 == 0 ? 80 : 40 + i % 7; });
    list.setCount(211);
    std::mt19937 random(11);
    expectAgreesWithItsRects(list, random);
    EXPECT_DOUBLE_EQ(list.itemRect(1).top(), 8 + 80 + 4);
}

TEST(VirtualLayout, GridTilesAgreeWithTheirRects) {
    VirtualGridLayout grid(
        {.minTileWidth = 150, .tileHeight = 120, .spacing = 12, .padding = QMargins(20, 20, 20, 20)});
    grid.setWidth(1000);
    // The padding leaves 960 px, which six tiles of 150 and five gaps of 12 fill exactly. 103
    // tiles make 17 full rows and a last row of one, so the probe also meets empty places in a
    // row.
    grid.setCount(103);
    std::mt19937 random(3);
    expectAgreesWithItsRects(grid, random);
}

TEST(VirtualLayout, GridColumnsFollowTheWidthAndShareTheSpareRoom) {
    VirtualGridLayout grid({.minTileWidth = 160, .tileHeight = 180, .spacing = 12, .padding = QMargins(20, 0, 20, 0)});
    grid.setCount(100000);
    grid.setWidth(1366);
    EXPECT_EQ(grid.columns(), 7);  // (1326 + 12) / 172
    EXPECT_NEAR(grid.tileWidth(), (1326 - 6 * 12) / 7.0, 1e-9);
    EXPECT_NEAR(grid.itemRect(6).right(), 1366 - 20, 1);
    // 984 px inside the padding: (984 + 12) / 172 gives five whole columns, hence 20000 rows for
    // the 100000 items already set.
    grid.setWidth(1024);
    EXPECT_EQ(grid.columns(), 5);
    EXPECT_DOUBLE_EQ(grid.contentHeight(), 20000 * 180 + 19999 * 12);
    grid.setWidth(100);  // narrower than one tile: still one column
    EXPECT_EQ(grid.columns(), 1);
    // Ten tiles of 100 would fit into 1000 px, so the four columns come from the cap and not from
    // the width.
    grid.setMetrics({.minTileWidth = 100, .tileHeight = 100, .spacing = 0, .maxColumns = 4});
    grid.setWidth(1000);
    EXPECT_EQ(grid.columns(), 4);
}

TEST(VirtualLayout, ABandAt100000ItemsTakesOnlyTheRowsOnScreen) {
    VirtualGridLayout grid({.minTileWidth = 160, .tileHeight = 180, .spacing = 12});
    grid.setWidth(1366);
    grid.setCount(100000);
    // Five px above the row is still inside the 12 px gap, so the row before must stay out. Rows
    // are 192 px apart and the band ends 855 px below the row's top, so it meets five rows; the
    // limit below leaves room for one more.
    const double top = grid.itemRect(70000).top() - 5;
    const IndexRange shown = grid.itemsIn(top, top + 860);
    EXPECT_EQ(shown.first, 70000 / grid.columns() * grid.columns());  // from the start of item 70000's row
    EXPECT_TRUE(shown.contains(70000));
    EXPECT_LE(shown.size(), 6 * grid.columns());
}

// The name becomes the end of the test's name, where only letters, digits and underscores may
// stand.
struct MoveCase {
    const char *name;
    int current;
    ItemStep step;
    int expected;
};

class GridMoves : public ::testing::TestWithParam<MoveCase> {};

// Ten tiles in rows of four:   0 1 2 3 / 4 5 6 7 / 8 9
TEST_P(GridMoves, StopAtTheEdges) {
    VirtualGridLayout grid({.minTileWidth = 100, .tileHeight = 100, .spacing = 0});
    grid.setWidth(400);
    grid.setCount(10);
    ASSERT_EQ(grid.columns(), 4);
    // The page is 200 px high, two rows of 100, so a page step is eight items: 1 goes to 9 and
    // back. Down from 6 would land on 10, which does not exist, and stops at the last item, 9.
    EXPECT_EQ(grid.move(GetParam().current, GetParam().step, 200), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    VirtualLayout, GridMoves,
    ::testing::Values(MoveCase{"right", 1, ItemStep::next, 2},
                      MoveCase{"right_wraps_to_next_row", 3, ItemStep::next, 4},
                      MoveCase{"right_at_end", 9, ItemStep::next, 9},
                      MoveCase{"left_at_start", 0, ItemStep::previous, 0}, MoveCase{"down", 1, ItemStep::down, 5},
                      MoveCase{"down_into_short_row", 6, ItemStep::down, 9},
                      MoveCase{"down_on_last_row", 9, ItemStep::down, 9},
                      MoveCase{"up_on_first_row", 2, ItemStep::up, 2}, MoveCase{"up", 9, ItemStep::up, 5},
                      MoveCase{"page_down", 1, ItemStep::pageDown, 9}, MoveCase{"page_up", 9, ItemStep::pageUp, 1},
                      MoveCase{"home", 7, ItemStep::first, 0}, MoveCase{"end", 2, ItemStep::last, 9},
                      MoveCase{"from_none", -1, ItemStep::down, 0}, MoveCase{"end_from_none", -1, ItemStep::last, 9}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VirtualLayout, ListMovesUpAndDownAndLeavesLeftAndRight) {
    VirtualListLayout list({.rowHeight = 40, .spacing = 10});
    list.setWidth(300);
    list.setCount(100);
    EXPECT_EQ(list.move(5, ItemStep::down, 500), 6);
    EXPECT_EQ(list.move(0, ItemStep::up, 500), 0);
    EXPECT_EQ(list.move(99, ItemStep::down, 500), 99);
    EXPECT_EQ(list.move(5, ItemStep::next, 500), 5);
    EXPECT_EQ(list.move(5, ItemStep::pageDown, 500), 15);  // a page of 500 px holds ten slots of 50
    EXPECT_EQ(list.move(15, ItemStep::pageUp, 500), 5);
    // 95 + 10 passes the end and 3 - 10 the start; both stop at the nearest item there is.
    EXPECT_EQ(list.move(95, ItemStep::pageDown, 500), 99);
    EXPECT_EQ(list.move(3, ItemStep::pageUp, 500), 0);
    // With no items there is nothing to move to, so even a step from no current item stays at -1.
    VirtualListLayout none;
    EXPECT_EQ(none.move(-1, ItemStep::down, 500), -1);
}

}  // namespace
}  // namespace ovra
