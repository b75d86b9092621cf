/*
 * Pins the numbers behind small drawings: a torn receipt edge, dashes, a ticket mark, segment
 * slots, a share bar and guilloche lines. The functions take plain sizes and return geometry, so
 * results are compared with hand-worked coordinates and nothing is painted. Degenerate sizes and
 * fractions are checked next to ordinary ones.
 */
#include "core/ui_rules/kit_geometry.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

struct TeethCase {
    const char *name;
    double width;
    int teeth;
};
// The count is width / 10, rounded and held between 1 and 1000: 305 gives 30.5 and so 31, 4 gives
// 0.4 and still one tooth, 20000 stops at 1000.
class ReceiptTeeth : public ::testing::TestWithParam<TeethCase> {};
TEST_P(ReceiptTeeth, RoundsWidthOverTen) {
    const auto &c = GetParam();
    EXPECT_EQ(ReceiptEdge::toothCount(c.width), c.teeth);
    const QPainterPath path = ReceiptEdge::outline(QSizeF(c.width, 100));
    // top edge, right side, two points per tooth, then closed back to the start
    ASSERT_EQ(path.elementCount(), 3 + 2 * c.teeth + 1);
    const QPointF lastValley = path.elementAt(path.elementCount() - 2);
    EXPECT_NEAR(lastValley.x(), 0, 1e-9);
    EXPECT_NEAR(lastValley.y(), 95, 1e-9);
    // Teeth run from right to left, so element 3 is the tip nearest the right side: at width 300 a
    // tooth is 10 wide and this tip lies at 295.
    const QPointF firstTip = path.elementAt(3);
    EXPECT_NEAR(firstTip.x(), c.width - c.width / c.teeth / 2, 1e-9);
    EXPECT_NEAR(firstTip.y(), 100, 1e-9);
}
INSTANTIATE_TEST_SUITE_P(Receipt, ReceiptTeeth,
                         ::testing::Values(TeethCase{"w300", 300, 30}, TeethCase{"w305_rounds_up", 305, 31},
                                           TeethCase{"narrow", 4, 1}, TeethCase{"sub_pixel", 0.5, 1},
                                           TeethCase{"huge", 20000, 1000}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Dashes, LastDashIsCutAtTheWidth) {
    // Dashes are 4 long with gaps of 3; the second would run from 7 to 11 and is cut at 10.
    EXPECT_EQ(dashSegments(10), (std::vector<std::pair<double, double>>{{0, 4}, {7, 10}}));
    EXPECT_TRUE(dashSegments(0).empty());
}

TEST(TicketMark, ScalesWithItsSize) {
    const auto g = ticketMarkGeometry(100);
    EXPECT_EQ(g.dotCentre, QPointF(50, 70));
    EXPECT_DOUBLE_EQ(g.strokeWidth, 4.4);
    EXPECT_DOUBLE_EQ(g.dotRadius, 7.5);
    EXPECT_NEAR(ticketMarkGeometry(440).strokeWidth, 19.36, 1e-9);
    // the torn bottom ends at the left corner (24, 90) before the path closes
    const QPointF end = g.outline.elementAt(g.outline.elementCount() - 2);
    EXPECT_NEAR(end.x(), 24, 1e-9);
    EXPECT_NEAR(end.y(), 90, 1e-9);
    ASSERT_EQ(g.lines.size(), 3u);
    EXPECT_EQ(g.lines[2], QLineF(36, 52, 54, 52));
}

TEST(SegmentSlots, ShareTheInnerWidthEqually) {
    const auto [x0, w0] = segmentSlot(300, 3, 0);
    const auto [x2, w2] = segmentSlot(300, 3, 2);
    // (300 - 2 * 4) / 3 = 97.333, and slot 2 starts at 4 + 2 * 97.333 = 198.667.
    EXPECT_NEAR(w0, 97.333, 1e-3);
    EXPECT_NEAR(x0 - 4, 0, 1e-9);
    EXPECT_NEAR(x2 - 4, 194.667, 1e-3);
    EXPECT_DOUBLE_EQ(w2, w0);
}

TEST(ShareBar, ClampsTheFraction) {
    EXPECT_DOUBLE_EQ(shareFillWidth(1.5, 200), 200);
    EXPECT_DOUBLE_EQ(shareFillWidth(-0.2, 200), 0);
    EXPECT_DOUBLE_EQ(shareFillWidth(0, 200), 0);
    EXPECT_DOUBLE_EQ(shareFillWidth(0.5, 200), 100);
    // NaN fails both comparisons of a plain clamp, so it needs an answer of its own.
    EXPECT_DOUBLE_EQ(shareFillWidth(std::nan(""), 200), 0);
}

TEST(Guilloche, SpreadsNineLinesDownTheHeight) {
    const QPolygonF first = guillocheLine(0, 90, 90);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_DOUBLE_EQ(first.front().x(), 0);
    EXPECT_DOUBLE_EQ(first.back().x(), 90);
    EXPECT_NEAR(first.front().y(), 5, 1e-9);  // sin(0) * 7 + 0.5 * 90 / 9
    EXPECT_TRUE(guillocheLine(0, 0, 90).isEmpty());
}

}  // namespace
}  // namespace ovra
