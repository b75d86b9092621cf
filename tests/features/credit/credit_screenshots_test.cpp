// Pictures of the credit pages in light and dark, Spanish and English, at both window sizes, under
// <build>/screenshots/, for people to look at: the pay page with a cash payment and its change, the QR payment
// page, the paid page, the account sheet, and a customer's account blocks (banner, balance card, lists).

#include "core/async/detach.h"
#include "features/credit/account/credit_edit_sheet.h"
#include "features/credit/credit_blocks.h"
#include "features/credit/credit_paid_page.h"
#include "features/credit/credit_pay_flow.h"
#include "features/credit/credit_pay_page.h"
#include "features/credit/credit_qr_page.h"
#include "fake_api/fake_api_internal.h"
#include "l10n/app_localizations.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/signed_in_rig.h"
#include "support/screenshots/screenshots.h"
#include "support/wait.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/page_frame.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// The demo business with its credit customers, signed in as the owner.
ShotSession *creditSession(FakeClock &clock) {
    // The session starts without a parent. Each picture hands it to showPage, which makes the page
    // its owner; a caller that skips that step has to delete it.
    return new ShotSession(nullptr, clock,
                           [](FakeApi &api) {
                               fake::seedCreditDemo(api.data());
                               // Set before the session signs in, together with the demo data, so
                               // the pages find QR payments available from their first load.
                               api.data().ovraPayAvailable = true;
                           },
                           {}, {.id = u"emp_owner"_s, .pin = u"2580"_s});
}

// Puts a page into the scene and waits until it is ready for its picture. The builder runs first,
// while the session still has no parent, so it can already use the session to wait for data. Only
// then does the page take ownership.
template <typename Build>
QWidget *showPage(ScreenshotScene &scene, ShotSession *bits, Build build) {
    QWidget *page = build(bits->context(scene.navigator));
    // Qt deletes children in the order in which they were added, so being added last makes the
    // session go last.
    bits->setParent(page);  // after the page's own watchers: they let go of the scope first
    scene.navigator.replaceAll(page);
    // The page takes the navigator's size before the wait, so that the layout settles at the size
    // of the picture.
    page->resize(scene.navigator.size());
    bits->idle();
    return page;
}

// One payment shared by the paid and QR pictures, with figures that agree: RD$1,500.00 received
// for RD$1,200.00 leaves RD$300.00 of change. The queued flag is the only difference between the
// online and the offline picture.
CreditPaymentOutcome paidOutcome(bool queued) {
    CreditPaymentOutcome o;
    o.payment = CreditPayment{.id = u"cp_1"_s,
                              .clientId = u"cust_2"_s,
                              .method = CreditPayMethod::cash,
                              .amountMinor = 120000,
                              .cashReceivedMinor = 150000,
                              .changeMinor = 30000,
                              .createdAt = QDateTime(QDate(2024, 3, 15), QTime(10, 42))};
    o.clientName = u"Carmen Díaz"_s;
    o.clientPhone = u"829-555-0122"_s;
    o.balanceAfterMinor = 241850;
    o.queued = queued;
    return o;
}

OVRA_PAGE_SCREENSHOT(credit_pay_cash, "credit-pay-cash") {
    auto *bits = creditSession(scene.clock);
    showPage(scene, bits, [&](ScreenContext context) {
        // The page is built before the wait, and the amounts are set after it, once the account
        // has loaded.
        auto *page = new CreditPayPage(context, u"cust_2"_s);
        bits->settle([&] { return context.read(creditAccountProvider(u"cust_2"_s)).hasValue(); });
        auto flow = context.read(creditPayFlowProvider(u"cust_2"_s).notifier());
        flow->useAmount(120000);
        // The amount goes in first and the tender second, as at the counter. The tender chip
        // leaves the received box active, and the page can show 150000 - 120000 = 30000 as change.
        flow->useTender(150000);
        return page;
    });
}

OVRA_PAGE_SCREENSHOT(credit_pay_card, "credit-pay-card") {
    auto *bits = creditSession(scene.clock);
    showPage(scene, bits, [&](ScreenContext context) {
        auto *page = new CreditPayPage(context, u"cust_1"_s);
        bits->settle([&] { return context.read(creditAccountProvider(u"cust_1"_s)).hasValue(); });
        auto flow = context.read(creditPayFlowProvider(u"cust_1"_s).notifier());
        // Changing the method leaves the typed texts alone, so it could also come after the
        // amount.
        flow->setMethod(CreditPayMethod::card);
        flow->useAmount(200000);  // more than owed
        return page;
    });
}

OVRA_PAGE_SCREENSHOT(credit_qr, "credit-qr") {
    auto *bits = creditSession(scene.clock);
    // Starts from the cash payment and changes only what the QR page needs.
    CreditPaymentOutcome outcome = paidOutcome(false);
    outcome.payment.method = CreditPayMethod::ovraPay;
    // The end of the wait is counted from the scene's fake clock, 452 seconds or 7:32 ahead. With
    // the real time the countdown would differ on every run.
    outcome.ovraPay = CreditOvraPay{.paymentUrl = u"https://pay.ovra.invalid/credit/cp_1"_s,
                                    .expiresAt = scene.clock.now().addSecs(452)};
    showPage(scene, bits, [&](ScreenContext context) { return new CreditOvraPayPage(context, {.outcome = outcome}); });
}

OVRA_PAGE_SCREENSHOT(credit_paid, "credit-paid") {
    auto *bits = creditSession(scene.clock);
    showPage(scene, bits, [&](ScreenContext context) { return new CreditPaidPage(context, paidOutcome(false)); });
}

// The same payment marked as queued, so that the offline wording can be compared with the online
// page.
OVRA_PAGE_SCREENSHOT(credit_paid_offline, "credit-paid-offline") {
    auto *bits = creditSession(scene.clock);
    showPage(scene, bits, [&](ScreenContext context) { return new CreditPaidPage(context, paidOutcome(true)); });
}

OVRA_PAGE_SCREENSHOT(credit_sheet, "credit-account-sheet") {
    auto *bits = creditSession(scene.clock);
    // An empty widget serves as the page: the sheet is the subject here and needs only something
    // to open over.
    QWidget *page = showPage(scene, bits, [](ScreenContext) { return new QWidget; });
    // Started without waiting for its result, because the picture is taken while the sheet is
    // open. The idle call afterwards gives it time to appear.
    ovra::detach(showCreditEditSheet(page, bits->context(scene.navigator),
                                     CreditClient{.id = u"cust_6"_s, .name = u"Yolanda Reyes"_s}),
                 u"shot"_s);
    bits->idle();
}

OVRA_PAGE_SCREENSHOT(credit_blocks, "credit-blocks") {
    auto *bits = creditSession(scene.clock);
    showPage(scene, bits, [&](ScreenContext context) {
        auto *frame = new PageFrame({.maxWidth = 720});
        std::optional<CreditAccount> account;
        // The listener does nothing with the values; it keeps the provider in use while the
        // account loads. It ends with this function, which is early enough, since the blocks below
        // work on a copy.
        const Subscription keep =
            context.scope().listen(creditAccountProvider(u"cust_2"_s), [](const auto &, const auto &) {});
        bits->settle([&] {
            const auto value = context.read(creditAccountProvider(u"cust_2"_s));
            // Two layers have to hold something: the provider must have a value, and that value
            // must contain an account.
            if (value.value() && *value.value()) account = *value.value();
            return account.has_value();
        });
        // An empty account stands in if none has arrived, so the code below can go on without
        // checking.
        CreditAccount shown = account.value_or(CreditAccount{});
        // The block is set on the copy only. It makes the banner appear without changing the demo
        // data on the fake server.
        shown.row.blocked = true;
        shown.row.blockReason = CreditBlockReason::overdue;
        auto *banner = new CreditBlockedBanner;
        banner->setRow(shown.row, context.texts());
        auto *stub = new CreditBalanceStub;
        stub->setAccount(shown, u"DOP"_s, context.texts());
        auto *sections = new CreditSections;
        sections->setAccount(shown, u"DOP"_s, context.texts());
        // The stretch at the end takes the spare height, which keeps the blocks together at the
        // top at both window sizes.
        addTo(frame->column(), {banner, stub, sections, stretch()});
        return frame;
    });
}

TEST(CreditScreenshots, RenderInBothThemesAndLanguages) {
    // Runs the scenes registered by the macros above, in each combination of size, theme and
    // language.
    const auto files = renderRegisteredScreenshots();
    // A new scene in this file has to raise the seven; the expected total is now 56 files.
    EXPECT_EQ(files.size(), 7u * 8u);  // seven pages, each at two sizes, in two themes and two languages
    // An empty file would mean that a picture was named but not written.
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test
