// Collecting a credit payment in the whole frame, through the real router: the pay page opened from the customer
// page's place in the stack, a cash payment, the paid page in its place, and "Done" back to where it started.

#include "../../app/frame_fixture.h"

#include "core/router/routes.h"
#include "features/credit/credit_paid_page.h"
#include "features/credit/credit_pay_page.h"
#include "widgets/base/app_button.h"
#include "widgets/kit/amount_keypad.h"

#include <gtest/gtest.h>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

TEST(CreditRoad, ACashPaymentFromTheCustomersPlaceEndsOnThePaidPageAndDoneGoesBack) {
    FrameRig rig(u"es"_s);
    rig.startServices();
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/roster"_s; }));
    test::waitFor(rig.auth().openSession(u"emp_owner"_s, u"2580"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/sell"_s; })) << rig.location().toStdString();

    rig.app->router()->push(Routes::creditPayFor(u"cust_1"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"pay-balance"_s) != nullptr; }, 5000)) << rig.location().toStdString();
    auto *pad = rig.find<AmountKeypad>(u"pay-pad"_s);
    ASSERT_NE(pad, nullptr);
    for (const char *k : {"2", "5", "0"}) rig.click(pad->keyButton(QString::fromLatin1(k)));
    auto *pay = rig.find<AppButton>(u"pay-submit"_s);
    ASSERT_TRUE(spinUntil([&] { return pay->isEnabled(); }));
    EXPECT_EQ(pay->text(), u"Abonar RD$250.00"_s);
    rig.click(pay);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"credit-paid-page"_s) != nullptr; }, 5000))
        << rig.location().toStdString();
    EXPECT_EQ(rig.location(), u"/credit/cust_1/paid"_s);
    EXPECT_EQ(rig.find<AppText>(u"credit-paid-balance"_s)->text(), u"RD$1,000.00"_s);
    EXPECT_EQ(rig.api.data().creditPayments.size(), 1u);

    rig.click(rig.find(u"credit-paid-done"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/sell"_s; })) << rig.location().toStdString();
}

}  // namespace
}  // namespace ovra::test
