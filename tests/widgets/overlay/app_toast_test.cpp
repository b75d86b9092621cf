/*
 * Raises toasts over a fixture page, moves time by hand and checks what is on screen.
 * AppToast::of(widget) gives a handle, its info, success or error call puts a view up, and the
 * tests then look that view up afresh to read its text, tone and card or to send it mouse events.
 * A toast leaves in two stages: dismissed() turns true while the view can still be found, and the
 * view goes once the leave motion's time has passed as well.
 */
#include "widgets/base/app_button.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/widget_fixture.h"

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

namespace ovra {
namespace {

using detail::AppToastView;

class Toast : public test::WidgetFixture {
protected:
    QList<AppToastView *> toasts() const { return live<AppToastView>(QStringLiteral("app-toast")); }
    // Null means none or several, so ASSERT_NE(only(), nullptr) claims exactly one toast. The
    // lookup runs on each call because a new toast replaces the view that a kept pointer would
    // name.
    AppToastView *only() const {
        const auto all = toasts();
        return all.size() == 1 ? all.front() : nullptr;
    }
    // Moves time only by the leave motion, so the toast must already be dismissed for this to
    // remove it.
    void leaveFully() { clock.advance(std::chrono::milliseconds(kToastLeaveMs)); }
};

TEST_F(Toast, ANewToastReplacesTheOldOneAtOnceAndItsTimerNeverFires) {
    AppToast::of(page).info(QStringLiteral("first"));
    AppToast::of(page).success(QStringLiteral("second"));
    ASSERT_NE(only(), nullptr);
    EXPECT_EQ(only()->message(), QStringLiteral("second"));
    clock.advance(3900ms);
    EXPECT_EQ(only()->message(), QStringLiteral("second")) << "the first toast's 4 s must not touch the second";
    EXPECT_FALSE(only()->dismissed());
}

TEST_F(Toast, LeavesAfterFourSecondsThenItsLeaveMotion) {
    AppToast::of(page).info(QStringLiteral("saved"));
    // 3999 + 1 = 4000 ms brackets the limit: one step before it the toast stays, on it the leaving
    // starts.
    clock.advance(3999ms);
    ASSERT_NE(only(), nullptr);
    EXPECT_FALSE(only()->dismissed());
    clock.advance(1ms);
    ASSERT_NE(only(), nullptr);
    EXPECT_TRUE(only()->dismissed()) << "leaving, still on screen";
    leaveFully();
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(Toast, ATapLeavesAtOnceAndNothingHappensAtFourSeconds) {
    AppToast::of(page).info(QStringLiteral("tap me"));
    clock.advance(1000ms);
    AppToastView *toast = only();
    ASSERT_NE(toast, nullptr);
    QTest::mouseClick(toast, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(toast->dismissed());
    leaveFully();
    EXPECT_TRUE(toasts().isEmpty());
    // 1000 ms, the leave motion and 5000 ms together pass the 4000 ms mark, and zero pending
    // timers shows that the tap left no stay timer behind.
    clock.advance(5000ms);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(Toast, AToastKeptAcrossAWaitSpeaksOnlyWhileItsWidgetIsThere) {
    auto *sheet = new QWidget(page);
    const AppToast overSheet = AppToast::of(sheet);
    const AppToast overWindow = AppToast::of(navigator.get());
    delete sheet;
    overSheet.info(QStringLiteral("from the closed sheet"));
    EXPECT_TRUE(toasts().isEmpty()) << "nothing is said over a widget that is gone";
    overWindow.success(QStringLiteral("done"));
    ASSERT_NE(only(), nullptr) << "the window is still there";
    EXPECT_EQ(only()->message(), QStringLiteral("done"));
}

struct SwipeCase {
    const char *name;
    // Offset from press to release; y grows downwards, so -80 is a swipe up.
    QPoint by;
    bool gone;
};
class ToastSwipe : public Toast, public ::testing::WithParamInterface<SwipeCase> {};
TEST_P(ToastSwipe, OnlyUpwardsTakesItAway) {
    AppToast::of(page).info(QStringLiteral("swipe"));
    settle();
    AppToastView *toast = only();
    ASSERT_NE(toast, nullptr);
    const QPoint start(40, toast->height() / 2);
    QTest::mousePress(toast, Qt::LeftButton, {}, start);
    // Built by hand so that it reports a drag as Qt does: no button changed, the left one still
    // held.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + GetParam().by),
                     toast->mapToGlobal(QPointF(start + GetParam().by)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(toast, &move);
    QTest::mouseRelease(toast, Qt::LeftButton, {}, start + GetParam().by);
    EXPECT_EQ(toasts().isEmpty(), GetParam().gone);
    // After an upward swipe the view is already gone without moving the clock, so the pointer may
    // be read only in the other cases.
    if (!GetParam().gone) {
        EXPECT_FALSE(toast->dismissed());
    }
}
INSTANTIATE_TEST_SUITE_P(Toast, ToastSwipe,
                         ::testing::Values(SwipeCase{"up", QPoint(0, -80), true},
                                           SwipeCase{"down", QPoint(0, 80), false},
                                           SwipeCase{"sideways", QPoint(120, 0), false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Toast, TonesPickTheirIconAndColour) {
    showAppToast(page, QStringLiteral("plain"));
    EXPECT_EQ(only()->iconName(), QStringLiteral("info_outline"));
    EXPECT_EQ(only()->toneColor(), AppColors::accent());
    AppToast::of(page).error(QStringLiteral("bad"));
    EXPECT_EQ(only()->iconName(), QStringLiteral("priority_high"));
    EXPECT_EQ(only()->toneColor(), AppColors::danger());
    AppToast::of(page).success(QStringLiteral("good"));
    EXPECT_EQ(only()->iconName(), QStringLiteral("check"));
    EXPECT_EQ(only()->toneColor(), AppColors::success());
}

TEST_F(Toast, TheActionButtonShowsOnlyWithALabelAndLeavesBeforeActing) {
    int runs = 0;
    AppToast::of(page).success(QStringLiteral("no label"), std::nullopt, [&] { ++runs; });
    EXPECT_EQ(only()->actionButton(), nullptr);

    std::vector<std::string> log;
    AppToast::of(page).success(QStringLiteral("Removed · Latte"), QStringLiteral("Undo"), [&] {
        // only() must still find the toast here, so the log proves that the action runs during the
        // leave motion, neither before the dismissal nor after the view is gone.
        log.push_back(only() && only()->dismissed() ? "action after dismiss" : "action before dismiss");
    });
    AppButton *undo = only()->actionButton();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
    EXPECT_GE(undo->height(), 48);
    EXPECT_GE(undo->width(), 48);
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(log, std::vector<std::string>{"action after dismiss"});
    leaveFully();
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_EQ(runs, 0);
}

TEST_F(Toast, PlacementKeepsToTheWidthLimitsAndTheTop) {
    AppToast::of(page).info(QString(QStringLiteral("A long message that wraps ")).repeated(8));
    settle();
    QRect card = only()->cardRect();
    EXPECT_EQ(card.width(), 480);
    EXPECT_EQ(card.top(), 10);
    EXPECT_EQ(card.left() + card.width() / 2, navigator->width() / 2);
    EXPECT_GT(card.height(), 34 + 22) << "the message wraps onto several lines";

    // 400 less 16 on each side leaves a card 368 wide, from 16 to 383; QRect::right() is the last
    // pixel inside, hence the + 1 below. Nothing settles in between, so the resize itself must
    // move the card.
    navigator->resize(400, 700);
    card = only()->cardRect();
    EXPECT_EQ(card.left(), 16);
    EXPECT_EQ(card.right() + 1, 400 - 16);
}

TEST_F(Toast, AToastFromASheetShowsAboveItAndOutlivesIt) {
    auto sheet = showAppSheet<int>(page, [] { return new AppSheet({.title = QStringLiteral("Sheet")}); });
    auto *route = navigator->topRoute();
    ASSERT_NE(route, nullptr);
    AppToast::of(route->findChild<AppSheet *>()).info(QStringLiteral("from the sheet"));
    // Qt paints later siblings over earlier ones, so a higher index means the toast lies above the
    // sheet's route.
    const QObjectList order = navigator->children();
    EXPECT_GT(order.indexOf(only()), order.indexOf(route));
    ThemeState::instance().setReducedMotion(true);
    dismissSheet(route->findChild<AppSheet *>());
    EXPECT_FALSE(QCoro::waitFor(sheet).has_value());
    flush();
    ASSERT_NE(only(), nullptr);
    EXPECT_EQ(only()->message(), QStringLiteral("from the sheet"));
}

}  // namespace
}  // namespace ovra
