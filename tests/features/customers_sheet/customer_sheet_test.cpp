// The customer sheet: the search as the cashier types, the new-customer form, putting the customer on the ticket,
// and the sheet driven over the fake server.

#include "core/router/route_args.h"
#include "features/customers_sheet/customer_sheet.h"
#include "features/customers_sheet/customer_sheet_flow.h"
#include "widgets/kit/customer_flash.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/state/customer_pick.h"
#include "core/state/sync_links.h"
#include "core/ticket/ticket_controller.h"
#include "fake_api/fake_api_internal.h"
#include "support/screen_rig/signed_in_rig.h"
#include "l10n/app_localizations.h"
#include "support/clock/fake_clock.h"
#include "support/screenshots/screenshots.h"
#include "support/spin.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/states.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/navigation/overlay_result.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

#include <map>

using namespace Qt::StringLiterals;

namespace ovra::test {
namespace {

// Exercises the customer picker at three depths: the search flow with hand-released answers, the
// new-customer flow with a scripted create, and the whole sheet on a signed-in rig over the fake
// API. The flows get their server through Hooks, so a test decides what comes back and, for the
// search, when. Sheet tests open it through SheetRoad, which leaves the coroutine's answer in a
// shared slot that the test polls. The search pause runs on a fake clock, so after typing a test
// advances 300 ms before it waits for results. The scenes near the end register themselves, and
// the last test renders them.
const auto en = lookupAppLocalizations(u"en"_s);

// A server whose answers the test releases one by one, per text.
struct SearchServer {
    // Filled before the gate is awaited, so a test can see that a question was asked while its
    // answer is still held back.
    std::vector<QString> asked;
    // Created on first use by operator[], from answer() or from release(). A std::map leaves its
    // entries in place when others are added, so a later question does not move a gate that is
    // being awaited.
    std::map<QString, OverlayResult<int>> gates;
    // Looked up after the gate opens, so a test may set an entry at any time before the release; a
    // text without one is answered with a customer.
    std::map<QString, std::exception_ptr> errors;
};

// The text is taken by value so that it lives in the coroutine frame while the gate is closed; the
// server is a plain pointer and must outlive each open question.
QCoro::Task<std::vector<PosCustomer>> answer(SearchServer *server, QString text) {
    server->asked.push_back(text);
    co_await server->gates[text];
    // Thrown after the wait, so a refusal can arrive as late as a success and overtake or trail
    // other answers in the same way.
    if (server->errors.count(text)) std::rethrow_exception(server->errors[text]);
    // The id carries the question, so a test can tell whose answer is on show: "jos" gives
    // "c-jos".
    co_return std::vector<PosCustomer>{PosCustomer{.id = u"c-"_s + text, .name = text}};
}

struct SearchRig {
    SearchRig() {
        // The search hook keeps this address, so the rig has to stay where it was built; a copy or
        // a move would leave the flow asking the old server.
        SearchServer *s = &server;
        flow = std::make_shared<CustomerSearchFlow>(
            CustomerSearchFlow::Hooks{.clock = &clock,
                                      .search = [s](QString text) { return answer(s, std::move(text)); },
                                      .texts = []() -> const AppLocalizations & { return *en; }});
    }
    // Goes over each gate the map holds, so one that a test has already released is completed a
    // second time here.
    ~SearchRig() {
        // A question the test left open is answered as a real server's would come at last: nothing waits for ever.
        for (const auto &entry : server.gates) entry.second.complete(1);
        // The condition never holds, which makes this a bounded pause: the resumed coroutines get
        // to run while the server and the clock still exist.
        spinUntil([] { return false; }, 20);
    }
    // Opens one gate and gives the event loop a turn, so the flow's state can be checked as soon
    // as this returns. The 1 has no meaning, since answer() drops the awaited value.
    void release(const QString &text) {
        server.gates[text].complete(1);
        spinUntil([] { return false; }, 20);
    }
    FakeClock clock;
    SearchServer server;
    // Declared after the clock and the server so that it is destroyed before them; its hooks point
    // at both.
    std::shared_ptr<CustomerSearchFlow> flow;
};

TEST(CustomerSearch, TwoCharactersSearchAfterAPauseAndOneShowsTheDefaultContent) {
    SearchRig rig;
    rig.flow->setNameText(u"j"_s);
    // A second is well past the 300 ms pause, so the silence comes from the length of the text and
    // not from the time.
    rig.clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(rig.server.asked.empty());
    EXPECT_TRUE(rig.flow->showsDefault());
    rig.flow->setNameText(u"jo"_s);
    rig.clock.advance(std::chrono::milliseconds(299));
    EXPECT_TRUE(rig.server.asked.empty());
    rig.flow->setNameText(u"jo "_s);  // the same text once trimmed: the pause starts again
    rig.clock.advance(std::chrono::milliseconds(299));
    EXPECT_TRUE(rig.server.asked.empty());
    // The last edit is now 299 + 1 = 300 ms old, although "jo" was first typed 599 ms ago: the
    // pause counts from the latest edit.
    rig.clock.advance(std::chrono::milliseconds(1));
    // One question for the two edits, and with the trailing space gone.
    EXPECT_EQ(rig.server.asked, std::vector<QString>{u"jo"_s});
    // The gate for "jo" is still closed, which holds the flow in its loading state long enough to
    // check it.
    EXPECT_TRUE(rig.flow->state().loading);
    rig.release(u"jo"_s);
    ASSERT_EQ(rig.flow->state().results.size(), 1u);
    EXPECT_FALSE(rig.flow->state().loading);
}

// The answers are released in the opposite order to the questions, so a flow that simply showed
// the latest arrival would end with the refusal of "jo".
TEST(CustomerSearch, OnlyTheAnswerToTheTextStillTypedIsShownSuccessOrError) {
    SearchRig rig;
    rig.server.errors[u"jo"_s] = std::make_exception_ptr(ApiException(u"RATE_LIMITED"_s, u"slow"_s, 429));
    rig.flow->setNameText(u"jo"_s);
    rig.clock.advance(std::chrono::milliseconds(300));
    // Typed while "jo" is still unanswered: the second question goes out without waiting for the
    // first, which is why both are in the asked list.
    rig.flow->setNameText(u"jos"_s);
    rig.clock.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(rig.server.asked, (std::vector<QString>{u"jo"_s, u"jos"_s}));
    rig.release(u"jos"_s);
    ASSERT_EQ(rig.flow->state().results.size(), 1u);
    EXPECT_EQ(rig.flow->state().results.front().id, u"c-jos"_s);
    rig.release(u"jo"_s);  // the late refusal of the older text changes nothing
    EXPECT_FALSE(rig.flow->state().error);
    ASSERT_EQ(rig.flow->state().results.size(), 1u);
    EXPECT_EQ(rig.flow->state().results.front().id, u"c-jos"_s);

    // A refusal for the current text is shown.
    rig.server.errors[u"josé"_s] = std::make_exception_ptr(ApiException(u"RATE_LIMITED"_s, u"slow"_s, 429));
    // The same kind of refusal as before, but now its text is the one in the field, so it counts.
    rig.flow->setNameText(u"josé"_s);
    rig.clock.advance(std::chrono::milliseconds(300));
    rig.release(u"josé"_s);
    EXPECT_TRUE(rig.flow->state().error.has_value());
}

TEST(CustomerSearch, DigitsInTheNameCarryOverToTheNumberSearch) {
    SearchRig rig;
    rig.flow->setNameText(u"809-555 01"_s);
    EXPECT_TRUE(rig.flow->offersNumberSearch());
    // Keeps the digits of the name and drops the rest: "809-555 01" loses its hyphen and its space
    // and becomes "80955501".
    rig.flow->switchToNumber();
    EXPECT_EQ(rig.flow->state().mode, CustomerSearchMode::number);
    EXPECT_EQ(rig.flow->text(), u"80955501"_s);
    rig.clock.advance(std::chrono::milliseconds(300));
    // A single entry: the pause started by the name text was dropped with the switch, and the
    // digits got a pause of their own.
    EXPECT_EQ(rig.server.asked, std::vector<QString>{u"80955501"_s});
    // A plain change of mode carries nothing over, unlike switchToNumber(): the name is empty on
    // arrival, and the number is gone when the mode is changed back.
    rig.flow->setMode(CustomerSearchMode::name);
    EXPECT_TRUE(rig.flow->state().nameText.isEmpty());
    rig.flow->setMode(CustomerSearchMode::number);
    EXPECT_TRUE(rig.flow->state().numberText.isEmpty());
}

TEST(CustomerSearch, ClosingDropsThePauseAndLateAnswers) {
    SearchRig rig;
    rig.flow->setNameText(u"ana"_s);
    rig.flow->close();
    // The pause was still running at close(), and a second would have been enough to let it end
    // and ask.
    rig.clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(rig.server.asked.empty());
}

// ---- the new-customer form ----

struct CreateServer {
    // Filled before an error is thrown, so refused attempts are counted as well.
    std::vector<NewCustomer> bodies;
    std::vector<std::exception_ptr> errors;  // one per attempt, none once used up
};

QCoro::Task<PosCustomer> create(CreateServer *server, NewCustomer body) {
    server->bodies.push_back(body);
    // The body of this attempt is already stored, so attempt n finds its error at n - 1. With
    // {OFFLINE, nullptr} the first call throws errors[0], the second finds a null and succeeds,
    // and a third would be past the end and succeed too.
    if (server->bodies.size() <= server->errors.size() && server->errors[server->bodies.size() - 1])
        std::rethrow_exception(server->errors[server->bodies.size() - 1]);
    // Echoes the id that the form chose, so the customer made has the id of the form.
    co_return PosCustomer{.id = body.id, .name = body.name, .phone = body.phone, .taxId = body.taxId};
}

// The hook holds the server's address, so the server has to outlive the form.
std::shared_ptr<NewCustomerFlow> formOver(CreateServer &server, const QString &prefill) {
    CreateServer *s = &server;
    return std::make_shared<NewCustomerFlow>(
        prefill, NewCustomerFlow::Hooks{.create = [s](NewCustomer c) { return create(s, std::move(c)); },
                                        .texts = []() -> const AppLocalizations & { return *en; }});
}

TEST(NewCustomerForm, EveryAttemptOfOneFormSendsTheSameId) {
    CreateServer server;
    server.errors = {std::make_exception_ptr(ApiException(u"OFFLINE"_s, u"down"_s, 0)), nullptr};
    // The spaces around the prefill are dropped before it becomes the name.
    auto form = formOver(server, u"  Ana Peña "_s);
    EXPECT_EQ(form->state().name, u"Ana Peña"_s);
    form->setDigits(u"8095550199"_s);
    EXPECT_FALSE(ovra::test::waitFor(form->save()).has_value());
    EXPECT_TRUE(form->state().error.has_value());
    EXPECT_FALSE(form->state().saving);
    // Saved again with nothing edited in between: the first failure has to leave the form ready
    // for another try.
    const auto made = ovra::test::waitFor(form->save());
    ASSERT_TRUE(made);
    ASSERT_EQ(server.bodies.size(), 2u);
    // The id belongs to the form and not to the attempt, so a server that did record the first try
    // can recognise the second.
    EXPECT_EQ(server.bodies[0].id, server.bodies[1].id);
    // Typed as bare digits and sent in groups: 8095550199 goes out as 809-555-0199.
    EXPECT_EQ(server.bodies[1].phone, u"809-555-0199"_s);
    EXPECT_FALSE(server.bodies[1].taxId);
    EXPECT_NE(formOver(server, {})->id(), form->id());  // a new form, a new customer
}

TEST(NewCustomerForm, ChecksTheNameAndPhoneAndOffersTheExistingCustomer) {
    CreateServer server;
    auto form = formOver(server, u"809"_s);  // a number typed in the search is no name
    EXPECT_TRUE(form->state().name.isEmpty());
    // Name and phone are both missing here; the name is checked first, so its message is the one
    // shown.
    EXPECT_FALSE(ovra::test::waitFor(form->save()));
    EXPECT_EQ(form->state().error, u"Type the customer's name."_s);
    form->setName(u"Rosa"_s);
    // Five digits out of ten, with a valid name, so the phone check is the one that stops the
    // save.
    form->setDigits(u"80955"_s);
    EXPECT_FALSE(ovra::test::waitFor(form->save()));
    EXPECT_EQ(form->state().error, u"Enter all 10 digits of the phone number."_s);
    EXPECT_TRUE(server.bodies.empty());
    form->setDigits(u"8495550144"_s);
    // No body has reached the server yet, so this first entry meets the next save. The details of
    // the error carry the customer already on file, which the form then offers.
    server.errors = {std::make_exception_ptr(ApiException(
        u"CUSTOMER_EXISTS"_s, u"exists"_s, 409,
        Json{{"customer", Json{{"id", "cust_4"}, {"name", "Rosa Hernández"}, {"phone", "849-555-0144"}}}}))};
    // Saving still gives no customer: the existing one is an offer in the state, and choosing it
    // is a separate step.
    EXPECT_FALSE(ovra::test::waitFor(form->save()));
    ASSERT_TRUE(form->state().existing);
    EXPECT_EQ(form->state().existing->id, u"cust_4"_s);
    EXPECT_EQ(form->state().error, u"A customer with that phone or tax ID already exists."_s);
}

TEST(CustomerFlashLight, FlashesOnANewCustomerOnlyAndFadesOut) {
    CustomerFlash flash(new QWidget, u"a"_s);
    EXPECT_FALSE(flash.flashing());  // the first display
    flash.setCustomerId(std::nullopt);
    EXPECT_FALSE(flash.flashing());  // no customer
    // Comes straight after "no customer", so going from none to someone counts as a change.
    flash.setCustomerId(u"b"_s);
    EXPECT_TRUE(flash.flashing());
    // The fade may already have begun by the time the opacity is read, hence the tolerance.
    EXPECT_NEAR(flash.flashOpacity(), 1.0, 0.05);
    flash.setCustomerId(u"b"_s);  // the same one again restarts nothing
    settleAnimations(&flash);
    EXPECT_EQ(flash.flashOpacity(), 0);
}

// ---- the sheet and the ticket ----

QString textOf(ScreenRig &rig, const QString &name) {
    auto *t = rig.find<AppText>(name);
    return t ? t->text() : QString();
}

// Opens the sheet and collects its answer, which has three levels. An empty outer optional means
// the sheet has not answered yet; an empty inner one means it closed leaving the customer as it
// was; a choice without a customer means final consumer.
struct SheetRoad {
    using Answer = std::optional<std::optional<CustomerChoice>>;
    explicit SheetRoad(SignedInRig &s) : s(s) {
        // The answer's slot is shared with the waiting coroutine: a sheet still open when the test ends is closed
        // with the rig, after this road is gone.
        const auto ask = [](std::shared_ptr<Answer> out, QWidget *host, ScreenContext context) -> QCoro::Task<> {
            *out = co_await showCustomerSheet(host, context);
        };
        // Detached because the sheet answers much later, after the test has clicked through it;
        // waiting here would block the test.
        detach(ask(slot, s.host, s.rig.context()), u"test"_s);
        // Waits for the default content, so a test can look for the sheet's widgets right away. It
        // is an EXPECT because gtest's ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"customer-final-consumer"_s) != nullptr; }));
    }
    SignedInRig &s;
    std::shared_ptr<Answer> slot = std::make_shared<Answer>();
    // Bound to the slot above, so the two members have to keep this order.
    Answer &result = *slot;
};

// The picker lists customers with the customer card: the credit line (muted while nothing is overdue, amber
// when something is), "No credit account", and the loyalty points.
TEST(CustomerSheetPage, TilesShowTheCreditLineAndThePoints) {
    SignedInRig s(u"en"_s, u"emp_cashier"_s, u"4826"_s, [](FakeApi &api) {
        auto &customers = api.data().customers;
        // This customer is the "cust_2" tile that the search for "carm" finds further down.
        customers[1]["loyalty"] = {{"card_token", "card_carmen"}, {"balance", 120}};
        // José owes, nothing of it past due.
        for (auto &account : api.data().creditAccounts) {
            if (account.value("customer_id", std::string()) != "cust_1") continue;
            // The days are cleared before the two helpers run, so both work from the changed
            // sales.
            for (auto &open : account["open_sales"]) open["days_overdue"] = 0;
            fake::settleCreditAccount(account);
            fake::syncCustomerCredit(api.data(), account);
        }
        // The amounts agree with each other: 80000 owed plus 20000 available is the 100000 limit.
        // The whole balance is overdue, which is what turns the line amber.
        api.data().creditAccounts.push_back({{"customer_id", "cust_3"},
                                             {"client", customers[2]},
                                             {"balance_minor", 80000},
                                             {"limit_minor", 100000},
                                             {"available_minor", 20000},
                                             {"overdue_minor", 80000},
                                             {"terms_days", 15},
                                             {"blocked", false},
                                             {"note", nullptr}});
    });
    ScreenRig &rig = s.rig;
    SheetRoad road(s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"customer-owing"_s) != nullptr; }));
    // Searches inside one tile because the credit labels share an object name; a search over the
    // whole sheet could return another customer's line.
    const auto creditOf = [&](const QString &id) -> AppText * {
        QWidget *tile = rig.find(u"customer-tile-"_s + id);
        return tile ? tile->findChild<AppText *>(u"customer-credit"_s) : nullptr;
    };
    ASSERT_NE(creditOf(u"cust_1"_s), nullptr);
    EXPECT_EQ(creditOf(u"cust_1"_s)->text(), u"Owes RD$1,250.00 · available RD$3,750.00"_s);
    // Colour roles are compared by address, so the check does not depend on the theme in use.
    EXPECT_EQ(creditOf(u"cust_1"_s)->colorRole(), &AppColors::muted);  // owing is not overdue
    ASSERT_NE(creditOf(u"cust_3"_s), nullptr);
    EXPECT_EQ(creditOf(u"cust_3"_s)->colorRole(), &AppColors::warning);

    rig.type(rig.find<PosTextField>(u"customer-search"_s)->lineEdit(), u"carm"_s);
    rig.clock.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"customer-tile-cust_2"_s) != nullptr; }));
    ASSERT_NE(creditOf(u"cust_2"_s), nullptr);
    EXPECT_EQ(creditOf(u"cust_2"_s)->text(), u"No credit account"_s);
    EXPECT_EQ(rig.find(u"customer-tile-cust_2"_s)->findChild<AppText *>(u"customer-contact"_s)->text(),
              u"829-555-0122 · 00112345673"_s);
    QStringList pills;
    for (auto *pill : rig.find(u"customer-tile-cust_2"_s)->findChildren<StatusPill *>()) pills << pill->shownText();
    EXPECT_EQ(pills, QStringList{u"120 PTS"_s});
    dismissSheet(rig.find(u"customer-results"_s));
}

// On a 1366 × 768 window the owing list is longer than the sheet: every card keeps its height (the list scrolls),
// so the name, the phone and the credit line stand one under the other; a blocked account says so in its card.
TEST(CustomerSheetPage, EveryCardKeepsItsLinesApartAndABlockedAccountSaysSo) {
    SignedInRig s(u"en"_s, u"emp_cashier"_s, u"4826"_s, [](FakeApi &api) { fake::seedCreditDemo(api.data()); });
    ScreenRig &rig = s.rig;
    // Resized before the sheet opens, so the sheet is laid out for the small window from the
    // start.
    rig.navigator->resize(1366, 768);
    SheetRoad road(s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"customer-tile-cust_5"_s) != nullptr; }));
    // Positions are measured below, so the opening animation has to be over and the layout at
    // rest.
    rig.finishAnimations();
    rig.settle();
    const QList<QWidget *> tiles = rig.navigator->findChildren<QWidget *>(QRegularExpression(u"^customer-tile-"_s));
    // Guards the loop: with no tiles found it would check nothing and pass.
    ASSERT_GE(tiles.size(), 4);
    for (QWidget *tile : tiles) {
        // A layout short of room would squeeze the cards below this height instead of letting the
        // list scroll.
        EXPECT_GE(tile->height(), tile->minimumSizeHint().height()) << tile->objectName().toStdString();
        QList<AppText *> texts = tile->findChildren<AppText *>();
        // findChildren() follows the object tree and not the screen, so the labels are put in
        // order from top to bottom before neighbours are compared.
        std::sort(texts.begin(), texts.end(), [tile](AppText *a, AppText *b) {
            return a->mapTo(tile, QPoint(0, 0)).y() < b->mapTo(tile, QPoint(0, 0)).y();
        });
        for (qsizetype i = 1; i < texts.size(); ++i) {
            // The bottom edge of the upper label, in the tile's own coordinates. It may touch the
            // next label but not pass its top, so two labels side by side would fail here as well.
            const int above = texts[i - 1]->mapTo(tile, QPoint(0, 0)).y() + texts[i - 1]->height();
            EXPECT_LE(above, texts[i]->mapTo(tile, QPoint(0, 0)).y())
                << tile->objectName().toStdString() << ": " << texts[i - 1]->text().toStdString() << " over "
                << texts[i]->text().toStdString();
        }
    }
    auto *blocked = rig.find(u"customer-tile-cust_5"_s)->findChild<AppText *>(u"customer-credit"_s);
    ASSERT_NE(blocked, nullptr);
    // The block takes the place of the available amount in the line.
    EXPECT_EQ(blocked->text(), u"Owes RD$800.00 · account blocked"_s);
    EXPECT_EQ(blocked->colorRole(), &AppColors::danger);
    dismissSheet(rig.find(u"customer-results"_s));
}

TEST(CustomerSheetPage, FindsACustomerByNameAndPutsHimOnTheTicket) {
    SignedInRig s;
    ScreenRig &rig = s.rig;
    SheetRoad road(s);
    // José owes on credit: he is listed; nobody has bought on this device yet.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"customer-owing"_s) != nullptr; }));
    EXPECT_NE(rig.find(u"customer-tile-cust_1"_s), nullptr);
    EXPECT_EQ(rig.find(u"customer-recent"_s), nullptr);
    auto *field = rig.find<PosTextField>(u"customer-search"_s);
    ASSERT_NE(field, nullptr);
    rig.type(field->lineEdit(), u"carm"_s);
    rig.clock.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"customer-tile-cust_2"_s) != nullptr; }));
    EXPECT_EQ(rig.api.lastRequest().queryValue(u"q"_s), u"carm"_s);
    rig.click(u"customer-tile-cust_2"_s);
    // The click closes the sheet, but the slot is filled when the waiting coroutine resumes, so
    // the answer is polled for.
    ASSERT_TRUE(rig.waitUntil([&] { return road.result.has_value(); }));
    ASSERT_TRUE(road.result->has_value());
    ASSERT_TRUE((*road.result)->customer);
    EXPECT_EQ((*road.result)->customer->name, u"Carmen Díaz"_s);

    // The sheet hands back a choice; this call is what puts it on the ticket and announces it.
    assignCustomer(rig.context(), (*road.result)->customer);
    EXPECT_EQ(rig.scope->read(ticketProvider).customer->id, u"cust_2"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    EXPECT_EQ(rig.toasts().front(), u"Customer for this sale: Carmen Díaz"_s);
    assignCustomer(rig.context(), (*road.result)->customer);  // the same one again says nothing new
    EXPECT_EQ(rig.toasts().front(), u"Customer for this sale: Carmen Díaz"_s);
    // The ticket already has Carmen, so the toast speaks of a change and not of a first customer.
    assignCustomer(rig.context(), PosCustomer{.id = u"cust_4"_s, .name = u"Rosa"_s});
    // value(0) gives an empty string while there is no toast, so the condition can be polled
    // without checking the list first.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().value(0) == u"Changed to Rosa"_s; }));
    rig.finishAnimations();
    // The action takes the customer off the ticket; it does not go back to Carmen, who was there
    // before Rosa.
    rig.click(u"app-toast-action"_s);
    EXPECT_FALSE(rig.scope->read(ticketProvider).customer.has_value());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().value(0) == u"Sale without a customer"_s; }));
}

// The results are a list of the kit: the skeleton while the search runs, the server's refusal with "Try again"
// (which searches the same text again), "No customers found", then the tiles.
TEST(CustomerSheetPage, TheResultsShowTheRefusalWithTryAgainThenNoneThenTheTiles) {
    SignedInRig s;
    ScreenRig &rig = s.rig;
    SheetRoad road(s);
    // Tied to the one route, so no other request can use up the fault before the search does.
    rig.api.failNext(FakeFault::error(u"RATE_LIMITED"_s, 429).on(u"GET"_s, u"/pos/customers"_s));
    rig.type(rig.find<PosTextField>(u"customer-search"_s)->lineEdit(), u"carm"_s);
    rig.clock.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"customer-error"_s) != nullptr; }));
    auto *error = rig.find<ErrorState>(u"customer-error"_s);
    EXPECT_FALSE(error->messageText()->text().isEmpty());
    EXPECT_EQ(rig.find(u"customer-final-consumer"_s), nullptr);
    // No clock advance follows: trying again asks at once, without the typing pause.
    rig.click(error->retryButton());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"customer-tile-cust_2"_s) != nullptr; }));
    EXPECT_EQ(rig.find(u"customer-error"_s), nullptr);
    EXPECT_EQ(rig.api.lastRequest().queryValue(u"q"_s), u"carm"_s);

    rig.type(rig.find<PosTextField>(u"customer-search"_s)->lineEdit(), u"zzz"_s);
    rig.clock.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"customer-no-results"_s) != nullptr; }));
    EXPECT_EQ(rig.find<AppText>(u"customer-no-results"_s)->text(), u"No customers found."_s);
    EXPECT_EQ(rig.find(u"customer-tile-cust_2"_s), nullptr);
    dismissSheet(rig.find(u"customer-results"_s));
}

TEST(CustomerSheetPage, ANewCustomerThatExistsOffersTheExistingOne) {
    SignedInRig s(u"es"_s);
    ScreenRig &rig = s.rig;
    SheetRoad road(s);
    rig.click(u"customer-new"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"new-customer-name"_s) != nullptr; }));
    EXPECT_EQ(textOf(rig, u"customer-sheet-title"_s), u"Cliente nuevo"_s);
    rig.type(rig.find<PosTextField>(u"new-customer-name"_s)->lineEdit(), u"Rosa H"_s);
    // This number belongs to a customer the fake already has, under a longer name than the one
    // typed, so the match is made on the phone.
    for (const char *d : {"8", "4", "9", "5", "5", "5", "0", "1", "4", "4"})
        rig.click(u"keypad-key-"_s + QString::fromLatin1(d));
    rig.click(u"new-customer-save"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"new-customer-existing"_s) != nullptr; }));
    EXPECT_EQ(textOf(rig, u"new-customer-error"_s), u"Ya existe un cliente con ese teléfono o RNC."_s);
    // Picking the offered customer answers the sheet just as a tile would.
    rig.click(u"new-customer-existing"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return road.result.has_value(); }));
    EXPECT_EQ((*road.result)->customer->id, u"cust_4"_s);
}

// A new customer whose create's answer is lost twice: the name, the mode and the pad grey, the notice under them
// says the customer may already be recorded and Save says "Try again"; pressed, the same customer goes under the
// same key, and the ticket gets the one customer the server holds.
TEST(CustomerSheetPage, ALostCreateGreysTheFormUntilTryAgainSettlesIt) {
    SignedInRig s(u"en"_s);
    ScreenRig &rig = s.rig;
    SheetRoad road(s);
    rig.click(u"customer-new"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"new-customer-name"_s) != nullptr; }));
    rig.type(rig.find<PosTextField>(u"new-customer-name"_s)->lineEdit(), u"Rosa Hidalgo"_s);
    for (const char *d : {"8", "0", "9", "5", "5", "5", "7", "7", "1", "2"})
        rig.click(u"keypad-key-"_s + QString::fromLatin1(d));
    // The server records the customer and then drops the connection, twice in a row, so the first
    // save ends without any answer.
    rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, u"/pos/customers"_s), 2);
    rig.click(u"new-customer-save"_s);
    // The label is in the tree before it is shown, so it is fetched through the navigator and then
    // watched until it becomes visible.
    auto *notice = rig.navigator->findChild<AppText *>(u"form-unknown"_s);
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] { return notice->isVisible(); }));
    EXPECT_TRUE(notice->text().startsWith(u"The answer was lost: this change may already be recorded"_s));
    for (const QString &input : {u"new-customer-name"_s, u"new-customer-mode"_s, u"new-customer-pad-false"_s})
        EXPECT_FALSE(rig.navigator->findChild<QWidget *>(input)->isEnabled()) << input.toStdString();
    EXPECT_FALSE(rig.find<AppText>(u"new-customer-error"_s));  // said once, by the notice
    auto *save = rig.find<AppButton>(u"new-customer-save"_s);
    EXPECT_EQ(save->text(), u"Try again"_s);
    // A click on a busy or disabled button would do nothing, so the form has to be ready for the
    // second try.
    ASSERT_TRUE(rig.waitUntil([&] { return save->isEnabled() && !save->isBusy(); }));

    rig.click(save);
    ASSERT_TRUE(rig.waitUntil([&] { return road.result.has_value(); }));
    ASSERT_TRUE((*road.result)->customer.has_value());
    std::vector<QByteArray> keys;
    for (const auto &r : rig.api.requests())
        if (r.method == u"POST"_s && r.path == u"/pos/customers"_s) keys.push_back(r.header("Idempotency-Key"));
    // Two sends lost to the fault and one answered after "Try again".
    ASSERT_EQ(keys.size(), 3u);
    for (const QByteArray &key : keys) EXPECT_EQ(key, keys[0]);
    int named = 0;
    // Each comparison adds 0 or 1, which makes the sum the number of customers with that name.
    for (const auto &c : rig.api.data().customers) named += c.value("name", std::string()) == "Rosa Hidalgo";
    EXPECT_EQ(named, 1);
}

TEST(CustomerSheetPage, AScannedLoyaltyCardGoesOnTheTicketAndClosesTheSheet) {
    SignedInRig s;
    ScreenRig &rig = s.rig;
    SheetRoad road(s);
    rig.click(u"customer-scan"_s);
    ASSERT_EQ(rig.nav.log(), QStringList{u"push /scan/card"_s});
    // The pointer form of any_cast gives null for another type instead of throwing, so the check
    // below can report it.
    const auto *back = std::any_cast<ScanCardReturn>(&rig.nav.steps.back().extra);
    ASSERT_NE(back, nullptr);
    // The test plays the scanner by calling the callback that went along with the route. The
    // spaces and the "ovra:card:" prefix are dropped, which leaves ABC123.
    back->onCode(u" ovra:card:ABC123 "_s);
    ASSERT_TRUE(rig.waitUntil([&] { return road.result.has_value(); }));
    EXPECT_FALSE(road.result->has_value());  // the customer does not change
    EXPECT_EQ(rig.scope->read(ticketProvider).loyaltyCardToken, u"ABC123"_s);
    EXPECT_EQ(rig.toasts().value(0), u"Loyalty card assigned"_s);
}

TEST(CustomerSheetPage, OfflineOnlyFinalConsumerAndRecentCustomersRemain) {
    SignedInRig s;
    ScreenRig &rig = s.rig;
    // The server is out of reach too: a request that got through would bring the register back online.
    rig.api.failNext(FakeFault::dropBeforeAnswer(), 1000);
    rig.online->set(false);
    rig.settle();
    SheetRoad road(s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"customer-offline"_s) != nullptr; }));
    EXPECT_EQ(rig.find(u"customer-scan"_s), nullptr);
    EXPECT_EQ(rig.find(u"customer-new"_s), nullptr);
    EXPECT_EQ(rig.find(u"customer-owing"_s), nullptr);
    rig.click(u"customer-final-consumer"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return road.result.has_value(); }));
    // The inner optional is filled here and the customer inside is empty: the sale is set to final
    // consumer, whereas the scanned card left the customer alone.
    ASSERT_TRUE(road.result->has_value());
    EXPECT_FALSE((*road.result)->customer);
}

// ---- screenshots ----

CustomerSheet *shotSheet(ScreenshotScene &scene, ShotSession *&session, bool online = true) {
    // The demo's credit customers: one owing, one overdue, one near its limit, one blocked.
    session = new ShotSession(&scene.navigator, scene.clock, [](FakeApi &api) { fake::seedCreditDemo(api.data()); });
    // Set before the sheet opens, so it is built for the right connection state from the start.
    session->online->set(online);
    const ScreenContext context = session->context(scene.navigator);
    detach(showCustomerSheet(&scene.page, context), u"shot"_s);
    CustomerSheet *sheet = nullptr;
    // Online, the owing customers load after the sheet appears, so the picture waits for them;
    // offline that section is absent and waiting for it would run into the limit.
    session->settle([&] {
        sheet = scene.navigator.findChild<CustomerSheet *>();
        return sheet && (!online || scene.navigator.findChild<QWidget *>(u"customer-owing"_s));
    });
    return sheet;
}

OVRA_PAGE_SCREENSHOT(customers_default, "customer-sheet") {
    ShotSession *session = nullptr;
    shotSheet(scene, session);
}

OVRA_PAGE_SCREENSHOT(customers_results, "customer-sheet-results") {
    ShotSession *session = nullptr;
    CustomerSheet *sheet = shotSheet(scene, session);
    scene.navigator.findChild<PosTextField *>(u"customer-search"_s)->setText(u"ma"_s);
    scene.clock.advance(std::chrono::milliseconds(300));
    // Waits for the flow's results and not merely for the clock, since the fake server still has
    // to answer.
    session->settle([&] { return !sheet->search()->state().results.empty(); });
}

OVRA_PAGE_SCREENSHOT(customers_form, "customer-sheet-new") {
    ShotSession *session = nullptr;
    CustomerSheet *sheet = shotSheet(scene, session);
    scene.navigator.findChild<PosTextField *>(u"customer-search"_s)->setText(u"Rosa H"_s);
    if (auto *button = scene.navigator.findChild<QAbstractButton *>(u"customer-new"_s)) button->click();
    // The form is created first and then gets another round to lay itself out before the picture
    // is taken.
    session->settle([&] { return sheet->form() != nullptr; }, 500);
    session->settle();
}

OVRA_PAGE_SCREENSHOT(customers_offline, "customer-sheet-offline") {
    ShotSession *session = nullptr;
    shotSheet(scene, session, false);
    session->settle();
}

TEST(CustomerSheetScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // Four scenes make 32 files, eight for each, so the number changes when a scene is added or
    // removed.
    EXPECT_EQ(files.size(), 32u);
    // QFileInfo gives size 0 for a missing file too, so this also catches a picture that was not
    // written.
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test
