// A credit customer's page in the whole frame, through the real router and the fake server's demo accounts:
// Carmen, who owes, found in the customers page, paying in cash from her page (the receipt printed, "Done" back on
// her page with the new balance); and a cashier blocking and unblocking her account with a supervisor's approval.

#include "../../app/frame_fixture.h"

#include "core/hardware/printer/printer_service.h"
#include "core/router/routes.h"
#include "fake_api/fake_api_internal.h"
#include "features/customers/customers_page.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/lists/list_section.h"
#include "widgets/overlay/pos_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// A printer that is set up and keeps the credit receipts it was asked to print.
class CustomerRoadPrinter final : public PrinterService {
public:
    [[nodiscard]] bool configured() const override { return true; }
    QCoro::Task<PrintOutcome> printSale(Sale) override { co_return PrintOutcome::ok; }
    QCoro::Task<PrintOutcome> printRefund(Sale, std::int64_t) override { co_return PrintOutcome::ok; }
    QCoro::Task<PrintOutcome> printCreditPayment(std::shared_ptr<const CreditPaymentReceipt> receipt) override {
        receipts.push_back(*receipt);
        co_return PrintOutcome::ok;
    }
    QCoro::Task<PrintOutcome> printShiftReport(Shift, ShiftSummary, bool) override { co_return PrintOutcome::ok; }
    QCoro::Task<PrintOutcome> openDrawer() override {
        ++drawers;
        co_return PrintOutcome::ok;
    }
    std::vector<CreditPaymentReceipt> receipts;
    int drawers = 0;
};

// The frame over the demo's credit customers, signed in as `employee`.
struct CreditCustomerFrame {
    CreditCustomerFrame(const QString &employee, const QString &pin)
        : rig(u"en"_s, true, PosAppOptions{.intro = false}, {},
              {overrideWithValue(printerServiceProvider, std::shared_ptr<PrinterService>(printer))}) {
        fake::seedCreditDemo(rig.api.data());
        rig.api.data().settings["auto_print"] = true;
        rig.startServices();
        EXPECT_TRUE(spinUntil([&] { return rig.location() == u"/roster"_s; }));
        test::waitFor(rig.auth().openSession(employee, pin));
        EXPECT_TRUE(spinUntil([&] { return rig.location() == u"/sell"_s; })) << rig.location().toStdString();
    }
    QString text(const QString &name) const {
        auto *t = rig.find<AppText>(name);
        return t ? t->text() : QString();
    }
    // Opens the customer page's menu and chooses the entry labelled `label`; false when it is absent or disabled.
    bool choose(const QString &label) {
        // A menu closed before is gone first: a closing one still shows while it fades.
        settleAll(rig.app.get());
        if (!spinUntil([&] { return rig.find(u"pos-menu"_s) == nullptr; })) return false;
        // The action bar is rebuilt whenever the page's data changes: wait for the one on screen.
        QWidget *more = nullptr;
        if (!spinUntil([&] { return (more = rig.find(u"customer-more"_s)) != nullptr; }, 5000)) return false;
        rig.click(more);
        ::ovra::detail::PosMenuRoute *menu = nullptr;
        if (!spinUntil([&] { return (menu = rig.find<::ovra::detail::PosMenuRoute>(u"pos-menu"_s)) != nullptr; }))
            return false;
        for (const auto &entry : menu->all()) {
            if (entry.label != label) continue;
            if (!entry.enabled) return false;
            menu->close(entry.index);
            return true;
        }
        return false;
    }
    // The supervisor Luis approves with his PIN on the approval sheet.
    void approveAsLuis() {
        ASSERT_TRUE(spinUntil([&] { return rig.find(u"approval-chip-emp_manager"_s) != nullptr; }, 5000));
        rig.click(rig.find(u"approval-chip-emp_manager"_s));
        QWidget *sheet = rig.find(u"approval-sheet"_s);
        ASSERT_NE(sheet, nullptr);
        for (const char *k : {"1", "3", "5", "7"})
            rig.click(sheet->findChild<QWidget *>(u"keypad-key-"_s + QString::fromLatin1(k)));
        ASSERT_TRUE(spinUntil([&] { return text(u"approval-status"_s) == u"Authorized by Luis Peña"_s; }, 5000));
        rig.clock.advance(std::chrono::milliseconds(700));
        ASSERT_TRUE(spinUntil([&] { return rig.find(u"approval-sheet"_s) == nullptr; }, 5000));
    }
    std::vector<Json> accountSaves() const {
        std::vector<Json> out;
        for (const auto &r : rig.api.requests())
            if (r.method == u"PUT"_s && r.path == u"/pos/credit/accounts/cust_2"_s) out.push_back(r.body);
        return out;
    }

    std::shared_ptr<CustomerRoadPrinter> printer = std::make_shared<CustomerRoadPrinter>();
    FrameRig rig;
};

TEST(CustomerCreditRoad, CarmenPaysInCashFromHerPageAndDoneComesBackToHerNewBalance) {
    CreditCustomerFrame f(u"emp_owner"_s, u"2580"_s);
    f.rig.app->router()->go(u"/customers"_s);
    CustomersPage *book = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (book = f.rig.find<CustomersPage>(u"customers-page"_s)) != nullptr; }));
    int carmen = -1;
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto &rows = book->list()->rows();
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].id == u"cust_2"_s) carmen = int(i);
            return carmen >= 0;
        },
        5000));
    emit book->list()->listView()->itemActivated(carmen);
    ASSERT_TRUE(spinUntil([&] { return f.rig.location() == u"/customers/cust_2"_s; }));

    // Her page shows the credit area's account: the balance card with its pills, the pending sales and payments.
    ASSERT_TRUE(spinUntil([&] { return f.rig.find(u"credit-balance-stub"_s) != nullptr; }, 5000));
    EXPECT_EQ(f.text(u"credit-balance"_s), u"RD$3,618.50"_s);
    EXPECT_NE(f.rig.find(u"credit-pending-sale_c1"_s), nullptr);
    EXPECT_NE(f.rig.find(u"credit-payment-cpay_demo_1"_s), nullptr);
    EXPECT_EQ(f.rig.find(u"credit-blocked-banner"_s), nullptr);  // not blocked

    auto *collect = f.rig.find<AppButton>(u"customer-primary"_s);
    ASSERT_NE(collect, nullptr);
    EXPECT_EQ(collect->text(), u"Collect"_s);
    f.rig.click(collect);
    ASSERT_TRUE(spinUntil([&] { return f.rig.find(u"pay-balance"_s) != nullptr; }, 5000));
    EXPECT_EQ(f.rig.location(), u"/credit/cust_2/pay"_s);
    auto *pad = f.rig.find<AmountKeypad>(u"pay-pad"_s);
    ASSERT_NE(pad, nullptr);
    for (const char *k : {"5", "0", "0"}) f.rig.click(pad->keyButton(QString::fromLatin1(k)));
    auto *pay = f.rig.find<AppButton>(u"pay-submit"_s);
    ASSERT_TRUE(spinUntil([&] { return pay->isEnabled(); }));
    f.rig.click(pay);

    ASSERT_TRUE(spinUntil([&] { return f.rig.find(u"credit-paid-page"_s) != nullptr; }, 5000));
    EXPECT_EQ(f.rig.location(), u"/credit/cust_2/paid"_s);
    EXPECT_EQ(f.text(u"credit-paid-balance"_s), u"RD$3,118.50"_s);
    ASSERT_TRUE(spinUntil([&] { return f.printer->receipts.size() == 1; }, 5000));
    EXPECT_EQ(f.printer->receipts[0].amountMinor, 50000);
    EXPECT_EQ(f.printer->receipts[0].newBalanceMinor, 311850);
    EXPECT_EQ(f.printer->drawers, 1);  // cash

    f.rig.click(f.rig.find(u"credit-paid-done"_s));
    ASSERT_TRUE(spinUntil([&] { return f.rig.location() == u"/customers/cust_2"_s; }))
        << f.rig.location().toStdString();
    ASSERT_TRUE(spinUntil([&] { return f.text(u"credit-balance"_s) == u"RD$3,118.50"_s; }, 5000))
        << f.text(u"credit-balance"_s).toStdString();
    // Her page has the keyboard again: Esc goes back to the customers.
    settleAll(f.rig.app.get());
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return f.rig.location() == u"/customers"_s; })) << f.rig.location().toStdString();
}

TEST(CustomerCreditRoad, ACashierBlocksAndUnblocksCarmenWithTheSupervisorsApproval) {
    CreditCustomerFrame f(u"emp_cashier"_s, u"4826"_s);  // María may not manage credit
    f.rig.app->router()->push(Routes::customerFor(u"cust_2"_s));
    ASSERT_TRUE(spinUntil([&] { return f.rig.find(u"credit-balance-stub"_s) != nullptr; }, 5000));

    ASSERT_TRUE(f.choose(u"Block account"_s));
    ASSERT_TRUE(spinUntil([&] { return f.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }, 5000));
    f.rig.click(f.rig.find(u"confirm-sheet-confirm"_s));
    f.approveAsLuis();
    ASSERT_TRUE(spinUntil([&] { return f.rig.find(u"credit-blocked-banner"_s) != nullptr; }, 5000));
    EXPECT_EQ(f.text(u"credit-blocked-text"_s), u"Account blocked: no credit can be given."_s);
    ASSERT_EQ(f.accountSaves().size(), 1u);
    EXPECT_EQ(f.accountSaves()[0]["blocked"], true);
    EXPECT_TRUE(f.accountSaves()[0].contains("approval_token"));

    // Unblocking asks no question, only the supervisor.
    ASSERT_TRUE(f.choose(u"Unblock account"_s));
    f.approveAsLuis();
    ASSERT_TRUE(spinUntil([&] { return f.rig.find(u"credit-blocked-banner"_s) == nullptr; }, 5000));
    EXPECT_EQ(f.rig.find(u"confirm-sheet-confirm"_s), nullptr);
    ASSERT_EQ(f.accountSaves().size(), 2u);
    EXPECT_EQ(f.accountSaves()[1]["blocked"], false);
    EXPECT_EQ(f.rig.location(), u"/customers/cust_2"_s);
}

}  // namespace
}  // namespace ovra::test
