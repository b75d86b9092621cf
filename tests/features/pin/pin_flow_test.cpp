// The PIN sign-in flow alone, without its page: digits against the person's PIN length, a lock from the route's
// entry that ends by itself on the clock, and the sign-in against the fake staff API.

#include "features/pin/pin_flow.h"

#include "core/api/api_error.h"
#include "core/state/providers.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

RosterEntry person(std::optional<std::int64_t> pinLength, std::optional<QDateTime> lockedUntil = std::nullopt) {
    RosterEntry e;
    e.id = u"emp_owner"_s;
    e.name = u"Ana Rodríguez"_s;
    e.pinLength = pinLength;
    e.lockedUntil = lockedUntil;
    return e;
}

// The flow of one person's PIN page, kept alive as its page would keep it.
struct FlowRig {
    explicit FlowRig(std::optional<RosterEntry> entry) {
        keep = rig.scope->listen(pinFlowProvider(u"emp_owner"_s), [](const auto &, const auto &) {});
        flow = rig.scope->read(pinFlowProvider(u"emp_owner"_s).notifier());
        flow->open(std::move(entry));
    }
    // Types the digits; true when the last one asked to send.
    bool type(const QString &digits) {
        bool send = false;
        for (const QChar d : digits) send = flow->typeDigit(QString(d));
        return send;
    }
    ScreenRig rig{ScreenRigOptions{.paired = true}};
    Subscription keep;
    std::shared_ptr<PinFlow> flow;
};

TEST(PinFlow, DigitsStopAtTheKnownLengthAndOnlyASixthSendsByItself) {
    FlowRig four(person(4));
    EXPECT_FALSE(four.type(u"25809"_s));
    EXPECT_EQ(four.flow->state().pin, u"2580"_s);
    EXPECT_TRUE(four.flow->canSubmit());
    four.flow->erase();
    EXPECT_EQ(four.flow->state().pin, u"258"_s);
    EXPECT_FALSE(four.flow->canSubmit());

    FlowRig unknown(person(std::nullopt));
    EXPECT_FALSE(unknown.type(u"12345"_s));
    EXPECT_TRUE(unknown.type(u"6"_s));
    EXPECT_FALSE(unknown.type(u"7"_s));
    EXPECT_EQ(unknown.flow->state().pin, u"123456"_s);
}

TEST(PinFlow, ALockFromTheRouteBlocksInputUntilItsTime) {
    const QDateTime start = FakeClock().now();  // where every fake clock starts
    FlowRig locked(person(4, start.addSecs(120)));
    ASSERT_TRUE(locked.flow->state().problem && std::holds_alternative<PinLocked>(*locked.flow->state().problem));
    EXPECT_FALSE(locked.flow->takesInput());
    EXPECT_FALSE(locked.type(u"1"_s));
    EXPECT_TRUE(locked.flow->state().pin.isEmpty());
    locked.rig.clock.advance(std::chrono::seconds(119));
    EXPECT_FALSE(locked.flow->takesInput());
    locked.rig.clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(locked.flow->takesInput());
    EXPECT_FALSE(locked.flow->state().problem.has_value());

    FlowRig past(person(4, start.addSecs(-1)));
    EXPECT_TRUE(past.flow->takesInput());
}

TEST(PinFlow, AWrongPinClearsTheDigitsAndSaysHowManyTriesAreLeft) {
    FlowRig rig(person(4));
    AuthController &auth = rig.rig.scope->read(authProvider.notifier())->controller();
    ASSERT_TRUE(rig.rig.waitUntil([&] { return auth.state().phase == AuthPhase::roster; }));
    rig.type(u"1111"_s);
    std::exception_ptr refusal;
    try {
        test::waitFor(rig.flow->signIn());
    } catch (...) {
        refusal = std::current_exception();
    }
    ASSERT_NE(refusal, nullptr);
    EXPECT_TRUE(rig.flow->state().busy);  // until the page hands the refusal back
    rig.flow->refused(refusal, *lookupAppLocalizations(u"en"_s));
    EXPECT_EQ(rig.flow->state(), (PinState{.pin = {}, .busy = false, .problem = PinWrong{4}}));

    rig.type(u"2580"_s);
    EXPECT_FALSE(rig.flow->state().problem.has_value());  // the next digit cleared the message
    test::waitFor(rig.flow->signIn());
    EXPECT_EQ(auth.state().phase, AuthPhase::shift);
    EXPECT_TRUE(rig.flow->state().busy);  // the router takes the page away
}

}  // namespace
}  // namespace ovra::test
