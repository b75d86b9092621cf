// The customer screens over the fake server: the search as typed, paging, the saved list offline, the customer
// form's create (a duplicate, a refused field, a follow-up edit that fails and is sent again) and the pages'
// main roads.

#include "features/customers/customer_form_flow.h"
#include "features/customers/customer_form_page.h"
#include "features/customers/customer_number_sheet.h"
#include "features/customers/customer_page.h"
#include "features/customers/customers_flow.h"
#include "features/customers/customers_page.h"

#include "core/async/detach.h"
#include "core/state/customers/customers.h"
#include "features/checkout/checkout_seams.h"
#include "features/scan/hid_scanner_listener.h"
#include "support/screen_rig/signed_in_rig.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/phone_pad_field.h"
#include "widgets/lists/list_section.h"
#include "widgets/overlay/pos_menu.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace ovra::test {
namespace {

// Keeps a cell alive as a page watching it would.
template <typename C>
Subscription keepAlive(Scope &scope, const C &cell) {
    return scope.listen(cell, [](const auto &, const auto &) {});
}

std::vector<FakeRequest> requestsTo(const FakeApi &api, const QString &method, const QString &prefix) {
    std::vector<FakeRequest> out;
    for (const auto &r : api.requests())
        if (r.method == method && r.path.startsWith(prefix)) out.push_back(r);
    return out;
}

TEST(CustomersSearch, NameSearchesAfterThePauseFromTwoCharacters) {
    SignedInRig s;
    auto keep = keepAlive(*s.rig.scope, customersSearchFlowProvider);
    auto flow = s.rig.scope->read(customersSearchFlowProvider.notifier());
    flow->typeName(u"  J "_s, s.rig.clock);
    s.rig.clock.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(s.rig.scope->read(customersQueryProvider), QString());
    flow->typeName(u"Jo"_s, s.rig.clock);
    s.rig.clock.advance(std::chrono::milliseconds(299));
    EXPECT_EQ(s.rig.scope->read(customersQueryProvider), QString());
    flow->typeName(u"Jos"_s, s.rig.clock);  // a new key starts the pause again
    s.rig.clock.advance(std::chrono::milliseconds(299));
    EXPECT_EQ(s.rig.scope->read(customersQueryProvider), QString());
    s.rig.clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(s.rig.scope->read(customersQueryProvider), u"Jos"_s);

    flow->pickNumber(u"8095550111"_s);  // a number search clears the name
    EXPECT_EQ(flow->state(), (CustomersSearchState{.name = QString(), .number = u"8095550111"_s}));
    flow->typeName(QString(), s.rig.clock);  // the field emptied to match starts no search of its own
    s.rig.clock.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(s.rig.scope->read(customersQueryProvider), u"8095550111"_s);
    flow->clearNumber();
    EXPECT_EQ(s.rig.scope->read(customersQueryProvider), QString());
}

// The demo book and 54 further customers: two pages of 30.
void longBook(FakeApi &api) {
    addDemoCustomers(api.data(), 54);
}

TEST(CustomersList, PagesAndThenStandsOnTheSavedPageOffline) {
    SignedInRig s(u"en"_s, u"emp_cashier"_s, u"4826"_s, longBook);
    auto keep = keepAlive(*s.rig.scope, customerListProvider);
    auto list = [&] { return s.rig.scope->read(customerListProvider); };
    ASSERT_TRUE(s.rig.waitUntil([&] { return list().hasValue(); }));
    EXPECT_EQ(list().value()->items.size(), 30u);
    ASSERT_TRUE(list().value()->nextCursor.has_value());
    test::waitFor(s.rig.scope->read(customerListProvider.notifier())->loadMore());
    EXPECT_EQ(list().value()->items.size(), 60u);
    EXPECT_FALSE(list().value()->hasMore());

    // Offline: the first page saved for the filter, narrowed on the device, with no further pages.
    s.rig.scope->set(customersQueryProvider, u"0111"_s);
    s.rig.api.failNext(FakeFault::dropBeforeAnswer(), 1000);
    s.rig.online->set(false);
    ASSERT_TRUE(s.rig.waitUntil([&] { return list().hasValue() && list().value()->fromCache; }));
    ASSERT_EQ(list().value()->items.size(), 1u);
    EXPECT_EQ(list().value()->items.front().name, u"José Martínez"_s);
    EXPECT_FALSE(list().value()->hasMore());

    // Nothing saved for another filter: the offline failure.
    s.rig.scope->set(customersFilterProvider, CustomerFilter::overdue);
    ASSERT_TRUE(s.rig.waitUntil([&] { return list().hasError(); }));
}

TEST(CustomersPage, ShowsTheBookAndOpensACustomer) {
    SignedInRig s(u"en"_s, u"emp_owner"_s, u"2580"_s, longBook);
    s.rig.scope->set(customersQueryProvider, u"left over"_s);
    auto *page = s.rig.show(new CustomersPage(s.rig.context()));
    EXPECT_EQ(s.rig.scope->read(customersQueryProvider), QString());  // an earlier search is not carried over
    ASSERT_TRUE(s.rig.waitUntil([&] { return page->list()->rows().size() == 30; }));
    EXPECT_NE(s.rig.find(u"customers-new"_s), nullptr);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"customers-receivable"_s) != nullptr; }));
    s.rig.click(u"customers-receivable"_s);
    EXPECT_EQ(s.rig.scope->read(customersFilterProvider), CustomerFilter::owing);
    ASSERT_TRUE(s.rig.waitUntil([&] { return page->list()->rows().size() == 1; }));
    emit page->list()->listView()->itemActivated(0);
    EXPECT_EQ(s.rig.nav.steps.back().location, u"/customers/cust_1"_s);

    // Offline the saved page shows with its note, and there is no "New customer". The server is out of reach too,
    // so no request still on its way reports the connection back.
    s.rig.api.failNext(FakeFault::dropBeforeAnswer(), 1000);
    s.rig.online->set(false);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"customers-offline"_s) != nullptr; }));
    EXPECT_EQ(s.rig.find(u"customers-new"_s), nullptr);
}

// ---- The customer form ----

struct FormRig {
    FormRig() : s(u"en"_s, u"emp_owner"_s, u"2580"_s) {
        keep = keepAlive(*s.rig.scope, customerFormFlowProvider(u"form"_s));
        flow = s.rig.scope->read(customerFormFlowProvider(u"form"_s).notifier());
        flow->open(std::nullopt, [this]() -> const AppLocalizations & { return s.rig.texts(); });
    }
    CustomerSaveOutcome save() { return test::waitFor(flow->save()); }
    SignedInRig s;
    Subscription keep;
    std::shared_ptr<CustomerFormFlow> flow;
};

TEST(CustomerForm, CreatesThenSendsTheEmailAndNoteInAnEdit) {
    FormRig f;
    f.flow->setName(u"  Lucía Fermín "_s);
    f.flow->setDigits(u"8095550199"_s);
    f.flow->setEmail(u"lucia@correo.do"_s);
    const auto outcome = f.save();
    const auto *result = std::get_if<CustomerFormResult>(&outcome);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->outcome, CustomerFormOutcome::created);
    EXPECT_EQ(result->customerId, f.flow->newId());
    const auto posts = requestsTo(f.s.rig.api, u"POST"_s, u"/pos/customers"_s);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body,
              (Json{{"id", f.flow->newId().toStdString()}, {"name", "Lucía Fermín"}, {"phone", "809-555-0199"}}));
    EXPECT_EQ(posts[0].header("Idempotency-Key"), f.flow->newId().toUtf8());
    const auto patches = requestsTo(f.s.rig.api, u"PATCH"_s, u"/pos/customers/"_s);
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].body, (Json{{"email", "lucia@correo.do"}}));
}

TEST(CustomerForm, AFailedFollowUpKeepsTheFormOnTheCreatedCustomerAndSaveSendsItAgain) {
    FormRig f;
    f.flow->setName(u"Lucía Fermín"_s);
    f.flow->setNote(u"Pide fiado los lunes"_s);
    f.s.rig.api.failNext(FakeFault::error(u"SERVER_ERROR"_s, 500).on(u"PATCH"_s, u"/pos/customers/"_s));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(f.save()));
    const CustomerFormState state = f.flow->state();
    EXPECT_EQ(state.extra.createdId, f.flow->newId());
    ASSERT_TRUE(state.extra.error.has_value());
    EXPECT_TRUE(state.extra.error->startsWith(u"The customer was created, but the email and note were not saved"_s));
    EXPECT_TRUE(f.flow->dirty());  // the note still waits

    const auto again = f.save();
    const auto *result = std::get_if<CustomerFormResult>(&again);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, (CustomerFormResult{.customerId = f.flow->newId(), .outcome = CustomerFormOutcome::created}));
    EXPECT_EQ(requestsTo(f.s.rig.api, u"POST"_s, u"/pos/customers"_s).size(), 1u);  // not created twice
    EXPECT_EQ(requestsTo(f.s.rig.api, u"PATCH"_s, u"/pos/customers/"_s).back().body,
              (Json{{"note", "Pide fiado los lunes"}}));
}

TEST(CustomerForm, ALostAnswerIsAskedAgainAndAnAlreadyRecordedCreateClosesOnTheServersCustomer) {
    FormRig f;
    f.flow->setName(u"Lucía Fermín"_s);
    f.flow->setDigits(u"8095550199"_s);
    // Made, and both answers lost: the form says so and keeps the name and phone it sent.
    f.s.rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, u"/pos/customers"_s), 2);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(f.save()));
    EXPECT_TRUE(f.flow->state().unknown);
    EXPECT_FALSE(f.flow->state().extra.error.has_value());  // the form's notice says it (FormLock)
    f.flow->setName(u"Lucía F."_s);
    EXPECT_EQ(f.flow->state().draft.name, u"Lucía Fermín"_s);
    f.flow->setEmail(u"lucia@correo.do"_s);  // sent apart, after the create: still free
    // Saved again: "already recorded" under the form's key is the customer made, and the form closes on them.
    const auto again = f.save();
    const auto *result = std::get_if<CustomerFormResult>(&again);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, (CustomerFormResult{.customerId = f.flow->newId(), .outcome = CustomerFormOutcome::created}));
    const auto posts = requestsTo(f.s.rig.api, u"POST"_s, u"/pos/customers"_s);
    ASSERT_EQ(posts.size(), 3u);
    for (const auto &post : posts) EXPECT_EQ(post.header("Idempotency-Key"), f.flow->newId().toUtf8());
    int named = 0;
    for (const auto &c : f.s.rig.api.data().customers) named += c.value("name", std::string()) == "Lucía Fermín";
    EXPECT_EQ(named, 1);
    const auto patches = requestsTo(f.s.rig.api, u"PATCH"_s, u"/pos/customers/"_s);
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].body, (Json{{"email", "lucia@correo.do"}}));
}

TEST(CustomerForm, ADuplicateOffersTheExistingCustomer) {
    FormRig f;
    f.flow->setName(u"Otro José"_s);
    f.flow->setDigits(u"8095550111"_s);
    const auto outcome = f.save();
    const auto *existing = std::get_if<PosCustomer>(&outcome);
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->id, u"cust_1"_s);
    EXPECT_FALSE(f.flow->state().busy);
}

TEST(CustomerForm, ARefusedTaxIdSwitchesThePadAndSaysWhy) {
    FormRig f;
    f.flow->setName(u"Lucía Fermín"_s);
    f.s.rig.api.failNext(FakeFault::error(u"INVALID_REQUEST"_s, 400, Json{{"field", "tax_id"}}));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(f.save()));
    EXPECT_TRUE(f.flow->state().extra.taxIdMode);
    EXPECT_EQ(f.flow->state().extra.error, u"A business ID has 9 digits and a personal ID has 11."_s);
}

TEST(CustomerForm, AnEditSendsOnlyTheChangedKeys) {
    SignedInRig s(u"en"_s, u"emp_owner"_s, u"2580"_s);
    auto keep = keepAlive(*s.rig.scope, customerFormFlowProvider(u"edit"_s));
    auto flow = s.rig.scope->read(customerFormFlowProvider(u"edit"_s).notifier());
    Customer carmen;
    carmen.row =
        CustomerRow{.id = u"cust_2"_s, .name = u"Carmen Díaz"_s, .phone = u"829-555-0122"_s, .taxId = u"00112345678"_s};
    flow->open(carmen, [&s]() -> const AppLocalizations & { return s.rig.texts(); });
    EXPECT_FALSE(flow->dirty());
    flow->setName(u"Carmen Díaz "_s);  // the same name written otherwise: nothing to send, nothing to lose
    EXPECT_FALSE(flow->dirty());
    EXPECT_FALSE(flow->canSend());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(test::waitFor(flow->save())));
    EXPECT_TRUE(requestsTo(s.rig.api, u"PATCH"_s, u"/pos/customers/"_s).empty());
    flow->setDigits(QString());  // the phone erased
    const auto outcome = test::waitFor(flow->save());
    ASSERT_TRUE(std::holds_alternative<CustomerFormResult>(outcome));
    EXPECT_EQ(std::get<CustomerFormResult>(outcome).outcome, CustomerFormOutcome::updated);
    EXPECT_EQ(s.rig.api.lastRequest().body, (Json{{"phone", ""}}));
}

TEST(CustomerFormPage, NewFormOfflineCannotSaveAndShowsNoNote) {
    SignedInRig s(u"en"_s, u"emp_owner"_s, u"2580"_s);
    s.rig.api.failNext(FakeFault::dropBeforeAnswer(), 1000);
    s.rig.online->set(false);
    ASSERT_TRUE(s.rig.waitUntil([&] { return !s.rig.scope->read(onlineProvider); }));
    s.rig.show(new CustomerFormSheet(s.rig.context(), std::nullopt));
    auto *save = s.rig.find<AppButton>(u"customer-form-save"_s);
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(s.rig.find(u"customer-form-error"_s), nullptr);
}

// A create whose answer is lost twice: every field greys, the notice under them says the customer may already be
// recorded and the button says "Try again"; pressed, it sends the same customer under the same key and the form
// closes on the one customer the server holds.
TEST(CustomerFormPage, ALostCreateGreysTheFormUntilTryAgainSettlesIt) {
    SignedInRig s(u"en"_s, u"emp_owner"_s, u"2580"_s);
    auto closed = std::make_shared<std::optional<std::optional<CustomerFormResult>>>();
    auto showing = [](QCoro::Task<std::optional<CustomerFormResult>> form,
                      std::shared_ptr<std::optional<std::optional<CustomerFormResult>>> into) -> QCoro::Task<> {
        *into = co_await std::move(form);
    };
    detach(showing(showCustomerForm(s.host, s.rig.context(), std::nullopt), closed), u"form"_s);
    s.rig.finishAnimations();
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"customer-form-name"_s) != nullptr; }));
    auto *name = s.rig.find<PosTextField>(u"customer-form-name"_s);
    s.rig.type(name->lineEdit(), u"Lucia Fermin"_s);
    s.rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, u"/pos/customers"_s), 2);
    s.rig.click(u"customer-form-save"_s);
    auto *notice = s.rig.navigator->findChild<AppText *>(u"form-unknown"_s);
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(s.rig.waitUntil([&] { return notice->isVisible(); }));
    EXPECT_TRUE(notice->text().startsWith(u"The answer was lost: this change may already be recorded"_s));
    for (const QString &field : {u"customer-form-name"_s, u"customer-form-email"_s, u"customer-form-note"_s,
                                 u"customer-form-mode"_s, u"customer-form-pad-false"_s})
        EXPECT_FALSE(s.rig.navigator->findChild<QWidget *>(field)->isEnabled()) << field.toStdString();
    auto *save = s.rig.find<AppButton>(u"customer-form-save"_s);
    EXPECT_EQ(save->text(), u"Try again"_s);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(closed->has_value());

    s.rig.click(save);
    ASSERT_TRUE(s.rig.waitUntil([&] { return closed->has_value(); }));
    ASSERT_TRUE((*closed)->has_value());
    EXPECT_EQ((**closed)->outcome, CustomerFormOutcome::created);
    const auto posts = requestsTo(s.rig.api, u"POST"_s, u"/pos/customers"_s);
    ASSERT_EQ(posts.size(), 3u);
    for (const auto &post : posts) EXPECT_EQ(post.header("Idempotency-Key"), posts[0].header("Idempotency-Key"));
    int named = 0;
    for (const auto &c : s.rig.api.data().customers) named += c.value("name", std::string()) == "Lucia Fermin";
    EXPECT_EQ(named, 1);
}

// Escape closes an untouched form at once; once something is typed it asks first ("Keep editing" stays with the
// text, "Leave without saving" closes with nothing).
TEST(CustomerFormPage, LeavingWithSomethingTypedAsksFirst) {
    SignedInRig s(u"en"_s, u"emp_owner"_s, u"2580"_s);
    auto closed = std::make_shared<std::optional<std::optional<CustomerFormResult>>>();
    auto showing = [](QCoro::Task<std::optional<CustomerFormResult>> form,
                      std::shared_ptr<std::optional<std::optional<CustomerFormResult>>> into) -> QCoro::Task<> {
        *into = co_await std::move(form);
    };
    const auto open = [&] {
        closed->reset();
        detach(showing(showCustomerForm(s.host, s.rig.context(), std::nullopt), closed), u"form"_s);
        s.rig.finishAnimations();
        return s.rig.waitUntil([&] { return s.rig.find(u"customer-form-name"_s) != nullptr; });
    };
    ASSERT_TRUE(open());
    s.rig.press(s.rig.find<PosTextField>(u"customer-form-name"_s)->lineEdit(), Qt::Key_Escape);
    ASSERT_TRUE(s.rig.waitUntil([&] { return closed->has_value(); }));
    EXPECT_EQ(s.rig.find(u"confirm-sheet-confirm"_s), nullptr);

    ASSERT_TRUE(open());
    QLineEdit *name = s.rig.find<PosTextField>(u"customer-form-name"_s)->lineEdit();
    s.rig.type(name, u"Rosa"_s);
    s.rig.press(name, Qt::Key_Escape);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"confirm-sheet-cancel"_s) != nullptr; }));
    s.rig.click(u"confirm-sheet-cancel"_s);
    s.rig.finishAnimations();
    s.rig.settle();
    EXPECT_FALSE(closed->has_value());
    EXPECT_EQ(name->text(), u"Rosa"_s);
    s.rig.press(name, Qt::Key_Escape);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    s.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return closed->has_value(); }));
    EXPECT_FALSE(closed->value().has_value());
    EXPECT_TRUE(requestsTo(s.rig.api, u"POST"_s, u"/pos/customers"_s).empty());
}

// The number goes into the pad from the keyboard once the keyboard leaves the text fields, however fast it is
// typed, and the keyboard-wedge scanner takes none of it for a code.
TEST(CustomerFormPage, ThePhoneIsTypedIntoThePadAndTheScannerReadsNoCode) {
    SignedInRig s(u"en"_s, u"emp_owner"_s, u"2580"_s);
    QStringList scans;
    HidScannerListener scanner({.onScan = [&](const QString &code) { scans << code; }, .clock = &s.rig.clock});
    auto *form = s.rig.show(new CustomerFormSheet(s.rig.context(), std::nullopt));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.focused() != nullptr; }));
    s.rig.type(u"Rosa Pena"_s);  // the name field has the keyboard and takes the digits typed there too
    s.rig.type(u"2"_s);
    s.rig.press(Qt::Key_Backspace);
    s.rig.click(u"phone-text"_s);  // the number box takes the keyboard
    EXPECT_EQ(s.rig.focused(), s.rig.find(u"phone-text"_s));
    s.rig.type(u"8095551234"_s);  // at one instant of the clock: as fast as a scanner types
    s.rig.press(Qt::Key_Return);
    auto *pad = s.rig.find<PhonePadField>(u"customer-form-pad-false"_s);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->digits(), u"8095551234"_s);
    s.rig.press(Qt::Key_Backspace);
    EXPECT_EQ(pad->digits(), u"809555123"_s);
    EXPECT_EQ(form->flow()->state().draft.phone, u"809555123"_s);
    EXPECT_EQ(s.rig.find<PosTextField>(u"customer-form-name"_s)->text(), u"Rosa Pena"_s);
    EXPECT_TRUE(scans.isEmpty()) << scans.join(u' ').toStdString();
}

// Every sentence of a refused save is under the phone pad, below the fold of a small window: the save brings the
// first one into view, each time it is refused.
TEST(CustomerFormPage, ARefusedSaveBringsItsSentenceIntoViewOnASmallWindow) {
    SignedInRig s(u"es"_s, u"emp_owner"_s, u"2580"_s);
    s.rig.navigator->resize(1024, 680);
    detach(showCustomerForm(s.host, s.rig.context(), std::nullopt), u"form"_s);
    s.rig.finishAnimations();
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"customer-form-name"_s) != nullptr; }));
    s.rig.type(s.rig.find<PosTextField>(u"customer-form-name"_s)->lineEdit(), u"   "_s);
    s.rig.type(s.rig.find<PosTextField>(u"customer-form-email"_s)->lineEdit(), u"foo@"_s);
    auto *error = s.rig.navigator->findChild<AppText *>(u"customer-form-error"_s);
    ASSERT_NE(error, nullptr);
    QScrollArea *area = nullptr;
    for (QWidget *up = error->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    ASSERT_NE(area, nullptr);
    const auto inView = [&] {
        if (!error->isVisible()) return false;
        const QRect at(error->mapTo(area->viewport(), QPoint(0, 0)), error->size());
        return area->viewport()->rect().contains(at);
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        area->verticalScrollBar()->setValue(0);  // back at the top, where the name is typed
        s.rig.settle();
        s.rig.click(u"customer-form-save"_s);
        ASSERT_TRUE(s.rig.waitUntil(inView)) << "attempt " << attempt;
    }
    EXPECT_FALSE(error->text().isEmpty());
}

// ---- The customer page ----

TEST(CustomerPage, ShowsTheCardAndPagesPurchases) {
    SignedInRig s(u"en"_s, u"emp_owner"_s, u"2580"_s);
    s.rig.show(new CustomerPage(s.rig.context(), u"cust_1"_s));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"customer-name"_s) != nullptr; }));
    EXPECT_EQ(s.rig.find<AppText>(u"customer-orders"_s)->text(), u"5"_s);
    EXPECT_NE(s.rig.find(u"credit-sections"_s), nullptr);  // an account: its pending sales and payments
    EXPECT_EQ(s.rig.find<AppText>(u"customer-note"_s)->text(),
              u"Paga los viernes. Prefiere que le avisen por WhatsApp."_s);
    EXPECT_EQ(s.rig.find<AppText>(u"customer-primary"_s), nullptr);  // a button, not a text
    auto *primary = s.rig.find<AppButton>(u"customer-primary"_s);
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->text(), u"Collect"_s);  // a balance, and the right to collect it
    ASSERT_TRUE(s.rig.waitUntil([&] {
        return s.rig.find(u"customer-purchases-empty"_s) != nullptr ||
               s.rig.find(u"customer-online-orders"_s) != nullptr;
    }));
    s.rig.click(primary);
    EXPECT_EQ(s.rig.nav.steps.back().location, u"/credit/cust_1/pay"_s);
}

// Chooses the entry labelled `label` in the customer page's menu; false when it is absent or disabled.
bool chooseCustomerMenu(SignedInRig &s, const QString &label) {
    // A menu closed before is gone first: a closing one still shows while it fades.
    s.rig.finishAnimations();
    if (!s.rig.waitUntil([&] { return s.rig.find(u"pos-menu"_s) == nullptr; })) return false;
    s.rig.click(u"customer-more"_s);
    ::ovra::detail::PosMenuRoute *menu = nullptr;
    if (!s.rig.waitUntil([&] { return (menu = s.rig.find<::ovra::detail::PosMenuRoute>(u"pos-menu"_s)) != nullptr; }))
        return false;
    for (const auto &entry : menu->all()) {
        if (entry.label != label) continue;
        if (!entry.enabled) {
            menu->close(std::nullopt);
            return false;
        }
        menu->close(entry.index);
        return true;
    }
    menu->close(std::nullopt);
    return false;
}

// The owner's page of a customer, with an account sheet that records the clients it was opened for.
struct CreditMenuRig {
    explicit CreditMenuRig(const QString &customerId)
        : s(u"en"_s, u"emp_owner"_s, u"2580"_s, {},
            {overrideWithValue(creditAccountSheetProvider,
                               CreditAccountSheet([this](QWidget *, ScreenContext, CreditClient client) {
                                   return record(std::move(client));
                               }))}) {
        s.rig.show(new CustomerPage(s.rig.context(), customerId));
        EXPECT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"customer-name"_s) != nullptr; }));
    }
    QCoro::Task<bool> record(CreditClient client) {
        opened.push_back(client.id);
        co_return true;
    }
    std::vector<QString> opened;
    SignedInRig s;
};

TEST(CustomerPage, AnAccountsLimitOpensTheCreditSheetOnItAndAMissingStatementLinkIsSaid) {
    CreditMenuRig m(u"cust_1"_s);  // José has an account without a statement link
    ASSERT_TRUE(m.s.rig.waitUntil([&] { return m.s.rig.find(u"credit-balance-stub"_s) != nullptr; }));
    EXPECT_FALSE(chooseCustomerMenu(m.s, u"Open credit account"_s));  // not offered with an account
    ASSERT_TRUE(chooseCustomerMenu(m.s, u"Copy statement link"_s));
    ASSERT_TRUE(m.s.rig.waitUntil([&] { return !m.s.rig.toasts().isEmpty(); }));
    EXPECT_EQ(m.s.rig.toasts().back(), u"There is no statement link yet."_s);
    ASSERT_TRUE(chooseCustomerMenu(m.s, u"Edit limit and terms"_s));
    ASSERT_TRUE(m.s.rig.waitUntil([&] { return m.s.rig.find(u"credit-edit-title"_s) != nullptr; }));
    EXPECT_EQ(m.s.rig.find<AppText>(u"credit-edit-title"_s)->text(), u"Limit and terms"_s);
    EXPECT_TRUE(m.opened.empty());
}

TEST(CustomerPage, OpeningAnAccountGoesThroughTheRegistersAccountSheet) {
    CreditMenuRig m(u"cust_2"_s);  // Carmen has no account in this seed
    EXPECT_EQ(m.s.rig.find(u"credit-balance-stub"_s), nullptr);
    ASSERT_TRUE(chooseCustomerMenu(m.s, u"Open credit account"_s));
    ASSERT_TRUE(m.s.rig.waitUntil([&] { return m.opened.size() == 1; }));
    EXPECT_EQ(m.opened.front(), u"cust_2"_s);
}

TEST(CustomerPage, AFailedShowMoreSaysSoInAToast) {
    SignedInRig s(u"en"_s, u"emp_owner"_s, u"2580"_s);
    // Two pages of purchases for Carmen.
    s.rig.api.respondWith(u"GET"_s, u"/pos/customers/cust_2/sales"_s, 200,
                          Json{{"data",
                                {{"items", Json::array({{{"id", "s1"},
                                                         {"code", "V-1"},
                                                         {"status", "completed"},
                                                         {"sold_at", "2026-12-01T10:00:00Z"},
                                                         {"total_minor", 1000}}})},
                                 {"next_cursor", "2"}}}});
    s.rig.show(new CustomerPage(s.rig.context(), u"cust_2"_s));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"customer-purchases-more"_s) != nullptr; }));
    s.rig.api.failNext(FakeFault::error(u"SERVER_ERROR"_s, 500).on(u"GET"_s, u"/pos/customers/cust_2/sales"_s));
    s.rig.click(u"customer-purchases-more"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return !s.rig.toasts().isEmpty(); }));
    EXPECT_EQ(s.rig.toasts().front(), u"Could not load more purchases. Try again."_s);
    // The rows and the button stay (the button comes back once the page renders the failed page).
    EXPECT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"customer-purchases-more"_s) != nullptr; }));
}

}  // namespace
}  // namespace ovra::test

namespace ovra::test {
namespace {

TEST(CustomerNumberSheet, SearchesFromThreeDigitsAndCanGoBackToTheName) {
    SignedInRig s;
    std::optional<std::optional<QString>> answer;
    auto ask = [&]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> sheet = showCustomerNumberSearch(s.host, s.rig.context(), u"80"_s);
        answer = co_await std::move(sheet);
    };
    QCoro::Task<> asking = ask();
    s.rig.settle();
    auto *go = s.rig.find<AppButton>(u"customers-number-go"_s);
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->isEnabled());
    EXPECT_EQ(go->text(), u"Search by phone or tax ID"_s);
    s.rig.find<PhonePadField>(u"customers-number-pad"_s)->pressKey(u"9"_s);
    s.rig.settle();
    EXPECT_TRUE(go->isEnabled());
    EXPECT_EQ(go->text(), u"Search 809"_s);
    s.rig.click(u"customers-number-by-name"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, QString());
}

}  // namespace
}  // namespace ovra::test
