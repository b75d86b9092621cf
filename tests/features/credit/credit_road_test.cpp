// Collecting a credit payment in the whole frame, through the real router: the pay page opened from the customer
// page's place in the stack, a cash payment, the paid page in its place, and "Done" back to where it started.

#include "../../app/frame_fixture.h"

#include "core/router/routes.h"
#include "features/credit/credit_paid_page.h"
#include "features/credit/credit_pay_page.h"
#include "widgets/base/app_button.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/selection_controls.h"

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

// A QR payment started from the customer's page: once the customer pays, the paid page comes out of its printer
// slot with its stamp, and "Done" goes back to the customer's page, not to a pay page still set for another QR.
TEST(CreditRoad, AQrPaymentFromTheCustomersPageEndsThereWithOnePaymentOnTheServer) {
    FrameRig rig;
    rig.clock.setNow(QDateTime::currentDateTime());
    rig.api.data().ovraPayAvailable = true;
    rig.startServices();
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/roster"_s; }));
    test::waitFor(rig.auth().openSession(u"emp_owner"_s, u"2580"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/sell"_s; })) << rig.location().toStdString();

    rig.app->router()->push(Routes::customerFor(u"cust_1"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/customers/cust_1"_s; })) << rig.location().toStdString();
    rig.app->router()->push(Routes::creditPayFor(u"cust_1"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"pay-balance"_s) != nullptr; }, 5000)) << rig.location().toStdString();
    auto *methods = rig.find<PosSegmented<CreditPayMethod>>(u"pay-methods"_s);
    ASSERT_NE(methods, nullptr);
    methods->onChanged(CreditPayMethod::ovraPay);
    auto *pad = rig.find<AmountKeypad>(u"pay-pad"_s);
    for (const char *k : {"5", "0", "0"}) rig.click(pad->keyButton(QString::fromLatin1(k)));
    auto *pay = rig.find<AppButton>(u"pay-submit"_s);
    ASSERT_TRUE(spinUntil([&] { return pay->isEnabled(); }));
    rig.click(pay);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"credit-qr-page"_s) != nullptr; }, 5000))
        << rig.location().toStdString();
    for (int i = 0; i < 6 && !rig.find(u"credit-paid-page"_s); ++i) {
        rig.clock.advance(std::chrono::seconds(3));
        spinUntil([&] { return rig.find(u"credit-paid-page"_s) != nullptr; }, 1000);
    }
    auto *paid = rig.find<CreditPaidPage>(u"credit-paid-page"_s);
    ASSERT_NE(paid, nullptr) << rig.location().toStdString();
    EXPECT_EQ(rig.find<AppText>(u"credit-paid-balance"_s)->text(), u"RD$750.00"_s);
    ASSERT_EQ(rig.api.data().creditPayments.size(), 1u);
    EXPECT_EQ(rig.api.data().creditPayments.front()["status"], "captured");

    // The entrance: the slot above the receipt, and the stamp landing on the receipt's top right corner.
    ASSERT_TRUE(spinUntil([&] { return paid->entranceProgress() >= 1.0; }, 3000));
    QWidget *slot = rig.find(u"credit-paid-slot"_s);
    QWidget *receipt = rig.find(u"credit-paid-receipt"_s);
    QWidget *stamp = rig.find(u"credit-paid-stamp"_s);
    ASSERT_TRUE(slot && receipt && stamp);
    EXPECT_LE(slot->mapTo(paid, QPoint(0, slot->height())).y(), receipt->mapTo(paid, QPoint(0, 0)).y());
    const QRect receiptBox(receipt->mapTo(paid, QPoint(0, 0)), receipt->size());
    const QRect stampBox(stamp->mapTo(paid, QPoint(0, 0)), stamp->size());
    EXPECT_TRUE(receiptBox.contains(stampBox)) << stampBox.x() << "," << stampBox.y();
    EXPECT_EQ(receiptBox.right() - stampBox.right(), 12);
    EXPECT_EQ(stampBox.top() - receiptBox.top(), 12);

    rig.click(rig.find(u"credit-paid-done"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/customers/cust_1"_s; })) << rig.location().toStdString();
    settleAll(rig.app.get());
    EXPECT_EQ(rig.find(u"credit-pay-page"_s), nullptr);
    EXPECT_EQ(rig.api.data().creditPayments.size(), 1u);
}

}  // namespace
}  // namespace ovra::test
