// Pictures of the customers page, a customer's page (one who owes and is overdue, one blocked), the customer form and
// the number search in light and dark, Spanish and English, at both window sizes, under <build>/screenshots/, for
// people to look at.

#include "core/async/detach.h"
#include "core/state/customers/customers.h"
#include "fake_api/fake_api_internal.h"
#include "features/customers/customer_form_page.h"
#include "features/customers/customer_number_sheet.h"
#include "features/customers/customer_page.h"
#include "features/customers/customers_page.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/signed_in_rig.h"
#include "support/screenshots/screenshots.h"
#include "widgets/base/page_frame.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QScrollArea>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

ShotSession *ownerBook(FakeClock &clock) {
    // The demo dates its customers' purchases on the real clock.
    clock.setNow(QDateTime::currentDateTime());
    return new ShotSession(nullptr, clock, {}, {}, {.id = u"emp_owner"_s, .pin = u"2580"_s});
}

// The book with the demo's credit customers: Carmen owes and is overdue, Miguel is blocked by hand.
ShotSession *creditBook(FakeClock &clock) {
    clock.setNow(QDateTime::currentDateTime());
    return new ShotSession(nullptr, clock, [](FakeApi &api) { fake::seedCreditDemo(api.data()); }, {},
                           {.id = u"emp_owner"_s, .pin = u"2580"_s});
}

QWidget *showBook(ScreenshotScene &scene, ShotSession *bits) {
    QWidget *page = new CustomersPage(bits->context(scene.navigator));
    bits->setParent(page);
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    bits->settle(
        [bits] {
            const auto list = bits->scope->read(customerListProvider);
            return list.hasValue() && !list.isLoading();
        },
        3000);
    bits->idle();
    return page;
}

QWidget *showCustomer(ScreenshotScene &scene, ShotSession *bits, const QString &id) {
    QWidget *page = new CustomerPage(bits->context(scene.navigator), id);
    bits->setParent(page);
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    bits->settle([bits, id] { return bits->scope->read(customerSalesProvider(id)).hasValue(); }, 3000);
    bits->idle();
    return page;
}

OVRA_PAGE_SCREENSHOT(customers, "customers") {
    showBook(scene, ownerBook(scene.clock));
}

OVRA_PAGE_SCREENSHOT(customer, "customers-customer") {
    showCustomer(scene, ownerBook(scene.clock), u"cust_1"_s);
}

OVRA_PAGE_SCREENSHOT(customer_owing, "customers-customer-owing") {
    showCustomer(scene, creditBook(scene.clock), u"cust_2"_s);
}

// Carmen's page scrolled down to her pending sales and payments.
OVRA_PAGE_SCREENSHOT(customer_owing_lists, "customers-customer-owing-lists") {
    auto *bits = creditBook(scene.clock);
    QWidget *page = showCustomer(scene, bits, u"cust_2"_s);
    auto *frame = page->findChild<PageFrame *>();
    auto *sections = page->findChild<QWidget *>(u"credit-sections"_s);
    if (frame && sections) frame->scrollArea()->ensureWidgetVisible(sections, 0, 0);
    bits->idle();
}

OVRA_PAGE_SCREENSHOT(customer_blocked, "customers-customer-blocked") {
    showCustomer(scene, creditBook(scene.clock), u"cust_5"_s);
}

OVRA_PAGE_SCREENSHOT(customer_loyal, "customers-customer-loyalty") {
    showCustomer(scene, ownerBook(scene.clock), u"cust_2"_s);
}

OVRA_PAGE_SCREENSHOT(customer_form, "customers-form") {
    auto *bits = ownerBook(scene.clock);
    QWidget *page = showBook(scene, bits);
    ovra::detach(showCustomerForm(page, bits->context(scene.navigator), std::nullopt), u"shot"_s);
    bits->idle();
}

OVRA_PAGE_SCREENSHOT(customer_number, "customers-number-search") {
    auto *bits = ownerBook(scene.clock);
    QWidget *page = showBook(scene, bits);
    ovra::detach(showCustomerNumberSearch(page, bits->context(scene.navigator), u"809555"_s), u"shot"_s);
    bits->idle();
}

TEST(CustomerBookScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    EXPECT_EQ(files.size(), 64u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test
