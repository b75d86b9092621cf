/*
 * Checks a segmented control, a switch and a stepper with simulated clicks and keys. All three are
 * controlled: input makes them report a wanted value through a callback or signal, while the value
 * they show stays put until the owner sets it. The tests therefore compare what was reported with
 * what is still shown, including at disabled options and at the stepper's minimum.
 */
#include "widgets/kit/selection_controls.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace ovra {
namespace {

enum class Method { cash, card, transfer, credit };

struct SegmentedFixture : ::testing::Test {
    SegmentedFixture() {
        control.resize(300, 48);
        // The trailing false disables the third segment; the empty braces before it leave the
        // field in between at its default.
        control.setSegments(
            {{Method::cash, "Cash"}, {Method::card, "Card"}, {Method::transfer, "Transfer", {}, false}});
        control.onChanged = [this](const Method &m) { reported.push_back(m); };
    }
    // The click point comes from the control's own geometry, so the helper holds for any number or
    // width of segments.
    void tapSegment(int index) {
        QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(index).center().toPoint());
    }
    PosSegmented<Method> control;
    std::vector<Method> reported;
};

TEST_F(SegmentedFixture, ReportsOnlyEnabledOptionsOtherThanTheChosenOne) {
    control.setValue(Method::cash);
    tapSegment(0);  // chosen
    tapSegment(2);  // disabled
    tapSegment(1);
    EXPECT_EQ(reported, (std::vector<Method>{Method::card}));
    EXPECT_EQ(control.selectedIndex(), 0);  // controlled: the owner sets the new value
    control.setValue(Method::card);
    EXPECT_EQ(control.selectedIndex(), 1);
}

TEST_F(SegmentedFixture, AValueMatchingNoOptionShowsNoThumbAndEveryOptionReports) {
    // Credit is not among the fixture's three options, so no index matches and no tap counts as
    // repeating the current choice.
    control.setValue(Method::credit);
    EXPECT_EQ(control.selectedIndex(), -1);
    tapSegment(0);
    tapSegment(1);
    EXPECT_EQ(reported, (std::vector<Method>{Method::cash, Method::card}));
    // An inset of 4 on both sides leaves 292 of the 300 px for three equal segments, so the second
    // starts at about 101.33.
    EXPECT_NEAR(control.segmentRect(1).left(), 4 + 292.0 / 3, 1e-9);
}

TEST_F(SegmentedFixture, ArrowKeysReportTheNeighbouringEnabledOption) {
    control.setSegments({{Method::cash, "Cash"},
                         {Method::card, "Card", {}, false},
                         {Method::transfer, "Transfer"},
                         {Method::credit, "Credit"}});
    control.setValue(Method::cash);
    QTest::keyClick(&control, Qt::Key_Left);   // nothing before the first
    QTest::keyClick(&control, Qt::Key_Right);  // skips the disabled card
    // The Right key reported transfer but left cash selected, so the test moves the value itself
    // before trying the other end.
    control.setValue(Method::credit);
    QTest::keyClick(&control, Qt::Key_Right);  // nothing after the last
    QTest::keyClick(&control, Qt::Key_Left);
    EXPECT_EQ(reported, (std::vector<Method>{Method::transfer, Method::transfer}));
    EXPECT_EQ(control.focusPolicy(), Qt::StrongFocus);
}

TEST(PosSwitch, ReportsTheOppositeAndIgnoresTapsWhenDisabled) {
    PosSwitch toggle;
    // The switch is not shown or laid out, so it gets its size here; mouseClick aims at the
    // widget's centre.
    toggle.resize(toggle.sizeHint());
    toggle.setValue(true);
    QSignalSpy spy(&toggle, &PosSwitch::toggleRequested);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    // The request carried false, yet the switch still holds true, because the owner has not
    // answered it.
    EXPECT_TRUE(toggle.value());
    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}

// One starting point for the stepper; minusWorks is true exactly where value is above min.
struct StepCase {
    const char *name;
    int min;
    int value;
    bool minusWorks;
};
class StepperLimits : public ::testing::TestWithParam<StepCase> {};
TEST_P(StepperLimits, MinusStopsAtMinPlusHasNoBound) {
    const auto &c = GetParam();
    Stepper2 stepper;
    stepper.setMin(c.min);
    stepper.setValue(c.value);
    QSignalSpy spy(&stepper, &Stepper2::changeRequested);
    EXPECT_EQ(stepper.minusButton()->isEnabled(), c.minusWorks);
    QTest::mouseClick(stepper.minusButton(), Qt::LeftButton);
    // The value is not updated between the clicks, so plus counts from the starting value: from 1
    // with min 0 the reports are 0 and 2, not 0 and 1.
    QTest::mouseClick(stepper.plusButton(), Qt::LeftButton);
    QList<int> got;
    for (const auto &args : spy) got << args.at(0).toInt();
    if (c.minusWorks) {
        EXPECT_EQ(got, (QList<int>{c.value - 1, c.value + 1}));
    } else {
        EXPECT_EQ(got, (QList<int>{c.value + 1}));
    }
    // The name is the minus sign U+2212, not the ASCII hyphen, so a search for "-" would not match
    // it.
    EXPECT_EQ(stepper.minusButton()->accessibleName(), QStringLiteral("\u2212"));
}
// below_min shows that a value under the minimum is kept rather than raised: from 0 with min 1,
// plus reports 1, not 2.
INSTANTIATE_TEST_SUITE_P(Stepper, StepperLimits,
                         ::testing::Values(StepCase{"at_min_one", 1, 1, false}, StepCase{"above_min_zero", 0, 1, true},
                                           StepCase{"below_min", 1, 0, false}, StepCase{"large", 0, 1000000, true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra
