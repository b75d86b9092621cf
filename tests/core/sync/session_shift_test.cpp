/*
 * Runs the register's session context and shift controller in the real cell graph, against the
 * fake API and a temporary store, and checks the pure helpers behind them on hand-made values. A
 * fixture test signs in, lets the event loop work, then compares three views of the same step: the
 * cells, the store's rows and the requests the fake server got. Session tests sign in themselves,
 * because the cache, fault or trigger that the load has to meet must be in place first; shift
 * tests start out signed in. Sign-in settles for a fixed number of rounds, so a loaded context is
 * waited for with settleUntil before anything reads it.
 */
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/money/pos_totals.h"
#include "core/state/shift_summary.h"
#include "core/ticket/ticket_controller.h"

#include "scope_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ovra {
namespace {

using test::FakeFault;

// The tests see the context in two ways: current() asks the controller for the loaded context, if
// there is one, while value() reads the cell with its loading and error states.
class SessionTest : public test::ScopeFixture {
public:
    std::optional<PosContext> current() { return context()->current(); }
    PosContextValue value() { return scope->read(posContextProvider); }
    // True for an error as well as for a context, so a test that waits on this must still check
    // which of the two it got.
    bool loaded() {
        const auto v = value();
        return !v.isLoading();
    }
};

// ---- Session context ----

TEST_F(SessionTest, SignInLoadsTheContextAndSigningOutClearsIt) {
    (void)value();
    signIn();
    ASSERT_TRUE(settleUntil([&] { return current().has_value(); }));
    EXPECT_EQ(current()->employeeId, "emp_cashier");
    EXPECT_FALSE(current()->fromCache);
    EXPECT_TRUE(current()->can("pos.cash.manage"));
    EXPECT_FALSE(current()->can("pos.settings"));
    EXPECT_TRUE(canDo(value(), "pos.cash.manage"));
    // The load also leaves its answer in the store under "bootstrap", the entry that a later load
    // falls back to when the server cannot be reached.
    EXPECT_TRUE(test::waitFor(db->getJson("bootstrap")).has_value());

    // This ends the person's session. The cash shift is closed elsewhere, through
    // shifts()->close().
    test::waitFor(auth().endShift());
    settle();
    EXPECT_FALSE(current().has_value());
    // canDo() takes the cell's value as it is, so without a context the answer is a plain false.
    EXPECT_FALSE(canDo(value(), "pos.cash.manage"));
}

// Plants a cached image with marks of its own, then makes the bootstrap request fail with 503. The
// shift "shift_9" exists nowhere but in that image, so finding it proves where the context came
// from.
TEST_F(SessionTest, UnreachableServerFallsBackToTheCacheWithTheSessionsPermissions) {
    Bootstrap cached;
    cached.business.name = "Colmado";
    cached.registerInfo = RegisterInfo{.id = "reg_1", .name = "Caja", .code = "C1"};
    cached.openShift = Shift{.id = "shift_9", .number = 9, .openedAt = now, .openingFloatMinor = 1000};
    Json image = bootstrapCacheJson(cached);
    image["permissions"] = Json::array({"pos.settings"});  // never trusted
    test::waitFor(db->setJson("bootstrap", image));
    (void)value();
    // The fault has to be set before the sign-in, since the sign-in is what sets off the load.
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("GET", "/pos/bootstrap"));
    signIn();
    ASSERT_TRUE(settleUntil([&] { return current().has_value(); }));
    EXPECT_TRUE(current()->fromCache);
    // The two permission checks work as a pair: pos.settings is in the image but is not granted,
    // and pos.sell is granted though the image lacks it. The permissions therefore come from the
    // session.
    EXPECT_FALSE(current()->can("pos.settings"));
    EXPECT_TRUE(current()->can("pos.sell"));
    ASSERT_TRUE(current()->bootstrap.openShift.has_value());
    EXPECT_EQ(current()->bootstrap.openShift->id, "shift_9");
}

// The cases share one store and one scope, so each must undo what it did. None may load
// successfully either: a good load would leave a cached bootstrap, and a later case with an
// unreachable server would fall back to it instead of failing.
TEST_F(SessionTest, LoadFailuresEndInTheErrorState) {
    struct Case {
        const char *name;
        FakeFault fault;
        const char *breakStore;   // SQL run before the sign-in
        const char *repairStore;  // and after it
    };
    const Case cases[] = {
        {"unreachable_without_cache", FakeFault::error("UNAVAILABLE", 503), "", ""},
        {"refused", FakeFault::error("FORBIDDEN", 403), "", ""},
        // Not an API error: the cache cannot be read. The state must not stay loading for ever.
        {"cache_unreadable", FakeFault::error("UNAVAILABLE", 503), "ALTER TABLE kv_entries RENAME TO kv_away;",
         "ALTER TABLE kv_away RENAME TO kv_entries;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        (void)value();
        // The table is const, so a copy of the fault is aimed at the bootstrap request.
        api.failNext(FakeFault(c.fault).on("GET", "/pos/bootstrap"));
        sql(c.breakStore);
        signIn();
        // Waits for the end of loading, not for a context, because here the load has to end
        // without one.
        ASSERT_TRUE(settleUntil([&] { return loaded(); }));
        EXPECT_TRUE(value().hasError());
        EXPECT_FALSE(current().has_value());
        // The table goes back under its own name before the sign-out and the next case, which use
        // the same store.
        sql(c.repairStore);
        test::waitFor(auth().endShift());
        settle();
    }
}

// Saving the cache is a side step of the load: when it fails, the answer in hand must still become
// the context, and not one marked as coming from the cache.
TEST_F(SessionTest, FailedCacheWriteKeepsTheServersAnswer) {
    (void)value();
    // The trigger makes SQLite abort each insert into kv_entries, while reads of the table go on
    // working.
    sql("CREATE TRIGGER block_kv BEFORE INSERT ON kv_entries BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    signIn();
    ASSERT_TRUE(settleUntil([&] { return loaded(); }));
    ASSERT_TRUE(current().has_value());
    EXPECT_FALSE(current()->fromCache);
}

TEST_F(SessionTest, LoadForAPersonNoLongerSignedInIsDropped) {
    (void)value();
    api.failNext(FakeFault::hang().on("GET", "/pos/bootstrap"));  // the first load waits
    signIn();
    // The cashier leaves and the owner signs in before the first answer arrives.
    test::waitFor(auth().endShift());
    settle();
    // The fault was set for one request and the cashier's load has used it, so the owner's load
    // gets a normal answer.
    signIn("emp_owner", "2580");
    ASSERT_TRUE(settleUntil([&] { return current().has_value(); }));
    EXPECT_EQ(current()->employeeId, "emp_owner");
    api.clearFaults();
    // Far more rounds than the default 40, to give anything left of the cashier's load time to
    // land. The owner must still be the one in the context afterwards.
    settle(200);
    EXPECT_EQ(current()->employeeId, "emp_owner");
}

TEST_F(SessionTest, ApplyOperationsChangeTheContextAndItsCache) {
    (void)value();
    test::waitFor(context()->applyBankAccounts({}));  // no context yet: nothing
    signIn();
    ASSERT_TRUE(settleUntil([&] { return current().has_value(); }));
    // The inactive account comes first by position and the active ones are given in reverse, so
    // both rules show: "off" is dropped, and the other two are sorted by position into b1, b2.
    test::waitFor(context()->applyBankAccounts({BankAccount{.id = "off", .active = false, .position = 0},
                                                BankAccount{.id = "b2", .active = true, .position = 2},
                                                BankAccount{.id = "b1", .active = true, .position = 1}}));
    settle();
    ASSERT_EQ(current()->bootstrap.bankAccounts.size(), 2u);
    EXPECT_EQ(current()->bootstrap.bankAccounts[0].id, "b1");

    // Both sequences are active, but the b01 one expired in 2000, so b02 alone stays available.
    NcfOverview overview;
    overview.sequences = {NcfSequence{.type = NcfType::b01, .active = true, .expiresOn = QDate(2000, 1, 1)},
                          NcfSequence{.type = NcfType::b02, .active = true}};
    test::waitFor(context()->applyNcf(overview));
    settle();
    EXPECT_EQ(current()->bootstrap.ncfTypes, std::set<NcfType>({NcfType::b02}));
    // The stored image must follow the change too, or a later start from the cache would offer the
    // expired type again.
    EXPECT_EQ(test::waitFor(db->getJson("bootstrap"))->at("ncf_types_available"), Json::array({"B02"}));
}

TEST(BootstrapCache, ReadsBackWhatItWrote) {
    Bootstrap b;
    b.isOwner = true;
    b.servicesEnabled = true;
    b.servicesVersion = "s7";
    b.business.name = "Barbería";
    b.registerInfo = RegisterInfo{.id = "reg_1", .name = "Caja", .code = "C2"};
    b.catalogVersion = 12;
    b.ovraPayAvailable = true;
    b.ncfTypes = {NcfType::b02, NcfType::b01};
    b.employeeId = "emp_1";
    b.employeeName = "Ana";
    b.bankAccounts = {BankAccount{.id = "b1", .active = true, .position = 1}};
    const Json image = bootstrapCacheJson(b);
    // The types are held in a set, so they are written in its order and not in the order given
    // above: b02, b01 becomes B01, B02.
    EXPECT_EQ(image.at("ncf_types_available"), Json::array({"B01", "B02"}));
    // Permissions are written as an empty list, in keeping with the rule that a cached context
    // takes them from the session.
    EXPECT_EQ(image.at("permissions"), Json::array());
    const Bootstrap back = Bootstrap::fromJson(image);
    // Writing what was read must give the same text, so reading loses nothing that the image
    // holds.
    EXPECT_EQ(bootstrapCacheJson(back).dump(), image.dump());
    EXPECT_TRUE(back.permissions.empty());
    EXPECT_FALSE(back.serverTime.has_value());
}

// ---- Shift controller ----

class ShiftTest : public SessionTest {
public:
    // The shift and sync cells are read before the sign-in so that they are already there when the
    // session opens. With the sync controller running, a sign-in starts background work of its
    // own.
    void SetUp() override {
        SessionTest::SetUp();
        (void)scope->read(shiftProvider);
        (void)scope->read(syncControllerProvider);
        signIn();
        // Waits out the sign-in's flush, so that a test does not begin in the middle of it.
        settleUntil([&] { return current().has_value() && !syncState().syncing; });
    }
    std::optional<Shift> shift() { return scope->read(shiftProvider); }
};

TEST_F(ShiftTest, OpensOnlineAndClosesWithACount) {
    const Shift opened = test::waitFor(shifts()->open(50000));
    EXPECT_EQ(opened.number, 1);
    EXPECT_EQ(shift(), opened);
    const ClosedShift closed = test::waitFor(shifts()->close(62000, Json::array(), QStringLiteral("ok")));
    EXPECT_FALSE(closed.shift.isOpen);
    // The close itself: a background refresh may have asked something since.
    const auto close = std::find_if(api.requests().rbegin(), api.requests().rend(), [](const test::FakeRequest &r) {
        return r.path.endsWith(QLatin1String("/close"));
    });
    ASSERT_NE(close, api.requests().rend());
    EXPECT_EQ(close->body.at("close_note"), "ok");
    EXPECT_FALSE(shift().has_value());
    // The close has to clear the store as well as the cell, or the next start would find the shift
    // still open.
    EXPECT_FALSE(test::waitFor(db->openShift()).has_value());
    // The next float is suggested from the cash counted at the close, 62000, and not from the
    // 50000 the shift opened with.
    EXPECT_EQ(test::waitFor(shifts()->suggestedFloat()), 62000);
}

// What the closed shift left on the ticket is not the next shift's: its lines wait on hold under the shift's
// cashier, and a ticket without lines (a customer, a discount) is emptied.
TEST_F(ShiftTest, TheCloseParksTheTicketsLinesAndEmptiesTheRest) {
    const auto ticket = scope->read(ticketProvider.notifier());
    for (const bool withLine : {true, false}) {
        SCOPED_TRACE(withLine ? "with a line" : "a customer and a discount only");
        const Shift opened = test::waitFor(shifts()->open(0));
        ticket->setCustomer(PosCustomer{.id = QStringLiteral("cust_1"), .name = QStringLiteral("Carmen")});
        ticket->setTicketDiscount(Discount{.type = DiscountType::percent, .value = 10});
        if (withLine) ticket->addFree(QStringLiteral("Recarga"), 10000, false);
        // Copied before the close empties the ticket, to compare with the lines that were parked.
        const TicketState left = ticket->state();
        // The entry parked in the first pass is still there in the second, so the check is on
        // growth: 0 to 1 with a line, then 1 to 1 without.
        const auto before = test::waitFor(db->parked()).size();
        (void)test::waitFor(shifts()->close(0, Json::array()));
        EXPECT_TRUE(ticket->state().isEmpty());
        EXPECT_FALSE(ticket->state().customer.has_value());
        EXPECT_FALSE(ticket->state().ticketDiscount.has_value());
        const std::vector<ParkedEntry> parked = test::waitFor(db->parked());
        ASSERT_EQ(parked.size(), before + (withLine ? 1 : 0));
        if (withLine) {
            EXPECT_EQ(parked.back().label, opened.openedByName);
            EXPECT_EQ(TicketState::fromJson(parked.back().json).lines, left.lines);
        }
    }
}

TEST_F(ShiftTest, OpensOfflineWithTheNextNumberAndQueuesTheOpening) {
    // The hint holds the last number known, so an opening without the server takes the one after
    // it: 41 gives 42.
    test::waitFor(db->setKv("shift_number_hint", "41"));
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("POST", "/pos/shifts"));
    const Shift opened = test::waitFor(shifts()->open(30000));
    EXPECT_EQ(opened.number, 42);
    EXPECT_TRUE(opened.isOpen);
    EXPECT_EQ(opened.openedByName, "María Gómez");
    const auto pending = test::waitFor(db->pending());
    ASSERT_EQ(pending.size(), 1u);
    // The outbox entry carries the shift's own id, which is what lets a repeated send be
    // recognised as the same opening.
    EXPECT_EQ(pending[0].id, opened.id);
    EXPECT_EQ(pending[0].kind, "shift.open");
    EXPECT_EQ(pending[0].payload.at("opening_float_minor"), 30000);
    EXPECT_EQ(test::waitFor(db->openShift())->id, opened.id);
}

// The server opens the shift but its answer is lost: the shift opens here at once and its opening waits in the
// outbox under the shift's id; sent from there it is the same opening (the server says it has it). One shift on the
// server, every send under one key.
TEST_F(ShiftTest, AnOpeningWhoseAnswerIsLostIsOneShiftUnderOneKey) {
    api.failNext(FakeFault::closeAfterCommit().on("POST", "/pos/shifts"));
    const Shift opened = test::waitFor(shifts()->open(30000));
    EXPECT_TRUE(opened.isOpen);
    // The register cannot tell a lost answer from a lost request, so the opening is queued
    // although the server already has the shift.
    ASSERT_EQ(test::waitFor(db->pending()).size(), 1u);
    (void)test::waitFor(scope->read(syncControllerProvider.notifier())->sendNow());
    EXPECT_EQ(test::waitFor(db->pendingCount()), 0);
    ASSERT_EQ(api.data().shifts.size(), 1u);
    EXPECT_EQ(api.data().shifts[0].at("id"), toJson(opened.id));
    QStringList keys;
    for (const auto &r : api.requests())
        if (r.method == QLatin1String("POST") && r.path == QLatin1String("/pos/shifts"))
            keys << QString::fromUtf8(r.header("Idempotency-Key"));
    // Two sends: the direct one whose answer was lost, and the one from the outbox.
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0], opened.id);
    EXPECT_EQ(keys[1], opened.id);
}

// The first pass tries a cash movement and the second a close. Reaching ADD_FAILURE means that the
// call went through.
TEST_F(ShiftTest, WithoutAnOpenShiftMovementsAndClosingAreRefused) {
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0)
                test::waitFor(shifts()->addCashMovement(5000, "in", "cambio"));
            else
                (void)test::waitFor(shifts()->close(0, Json::array()));
            ADD_FAILURE() << "no error";
        } catch (const StateError &e) {
            EXPECT_STREQ(e.what(), "No hay turno abierto");
        }
    }
    // The refusal must come before anything is queued, or the outbox would hold work for a shift
    // that does not exist.
    EXPECT_TRUE(test::waitFor(db->unfinished()).empty());
}

TEST_F(ShiftTest, CashMovementIsQueuedAndSentAtOnce) {
    const Shift opened = test::waitFor(shifts()->open(50000));
    test::waitFor(shifts()->addCashMovement(5000, "out", "hielo"));
    // Recording the movement starts a send by itself; the test calls no flush and just waits for
    // the sync to end.
    settleUntil([&] { return !syncState().syncing; });
    EXPECT_TRUE(test::waitFor(db->unfinished()).empty());
    const Json *server = api.data().find(api.data().shifts, opened.id);
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(server->at("cash_movements").size(), 1u);
    EXPECT_EQ(server->at("cash_movements")[0].at("reason"), "hielo");
}

// Each shift has its own counter, kept under "sale_seq_" and the shift's id, with "none" standing
// in when no shift is open. Opening a shift therefore starts again at 1.
TEST_F(ShiftTest, SaleSequenceCountsPerShift) {
    EXPECT_EQ(test::waitFor(shifts()->nextSaleSeq()), 1);  // under "none"
    const Shift opened = test::waitFor(shifts()->open(0));
    EXPECT_EQ(test::waitFor(shifts()->nextSaleSeq()), 1);
    EXPECT_EQ(test::waitFor(shifts()->nextSaleSeq()), 2);
    // The stored value is the last number handed out, not the next one.
    EXPECT_EQ(test::waitFor(db->getKv("sale_seq_" + opened.id)), "2");
    EXPECT_EQ(test::waitFor(db->getKv("sale_seq_none")), "1");
}

// The arguments are register code, sequence and shift number, but the code puts the shift before
// the sequence: 7 in shift 12 gives C1-12-007. Three digits is a minimum width, so 1234 is not
// cut.
TEST(LocalSaleCode, PadsTheSequenceToThreeDigits) {
    EXPECT_EQ(localSaleCode("C1", 7, 12), "C1-12-007");
    EXPECT_EQ(localSaleCode("C1", 1234, 12), "C1-12-1234");
    EXPECT_EQ(localSaleCode("C2", 1, 0), "C2-0-001");
}

// ---- Shift summary ----

TEST(LocalShiftSummary, KeptAmountsBeyond64BitsAreRefusedNotWrapped) {
    const Shift shift{.id = "s"};
    // Builds a kept sale from raw JSON text, so that a test can put in numbers a typed amount
    // could not hold.
    const auto copy = [](const char *totals, const char *payments) {
        return Json::parse(std::string(R"({"status":"completed","totals":)") + totals + R"(,"payments":)" + payments +
                           "}");
    };
    // A number no 64-bit amount holds, in a kept server answer.
    EXPECT_THROW((void)localShiftSummary(shift, {copy(R"({"total_minor":1e300})", "[]")}), std::runtime_error);
    // Two sales whose cash adds up beyond 64 bits.
    const Json big =
        copy(R"({"total_minor":9223372036854775807})", R"([{"method":"cash","amount_minor":9223372036854775807}])");
    // 9223372036854775807 is the largest signed 64-bit value, so one such sale still fits and it
    // is the addition of the second that must be refused.
    EXPECT_THROW((void)localShiftSummary(shift, {big, big}), PosTotalsError);
}

// The sales also carry awkward input: a missing tax or discount counts as zero, and the stray 7
// among the payments is passed over.
TEST(LocalShiftSummary, CountsSalesMethodsAndVoids) {
    const Shift shift{.id = "s", .openingFloatMinor = 200000};
    const std::vector<Json> sales = {
        Json::parse(R"({"status":"completed","totals":{"total_minor":100000,"tax_minor":15254},
                        "payments":[{"method":"cash","amount_minor":100000}]})"),
        Json::parse(R"({"status":"completed","totals":{"total_minor":50000,"ticket_discount_minor":500},
                        "payments":[{"method":"card","amount_minor":40000},
                                    {"method":"appointment_deposit","amount_minor":10000}, 7]})"),
        Json::parse(R"({"status":"voided","totals":{"total_minor":30000},
                        "payments":[{"method":"cash","amount_minor":30000}]})"),
    };
    const ShiftSummary s = localShiftSummary(shift, sales);
    EXPECT_EQ(s.salesOrders, 2);
    // 100000 + 50000; the voided 30000 stays out and appears in the void figures alone.
    EXPECT_EQ(s.salesTotalMinor, 150000);
    EXPECT_EQ(s.salesTaxMinor, 15254);
    EXPECT_EQ(s.salesDiscountsMinor, 500);
    // The voided sale's cash is missing here too, and the appointment deposit is counted under
    // other.
    EXPECT_EQ(s.byMethod, (std::vector<MethodTotal>{
                              {PayMethod::cash, 100000}, {PayMethod::card, 40000}, {PayMethod::other, 10000}}));
    EXPECT_EQ(s.cashSalesMinor, 100000);
    // Opening float plus cash sales: 200000 + 100000. Card and deposit money is not expected in
    // the drawer.
    EXPECT_EQ(s.expectedCashMinor, 300000);
    EXPECT_EQ(s.voidsCount, 1);
    EXPECT_EQ(s.voidsTotalMinor, 30000);
}

TEST(CountCash, TotalsAndCloseNoteRule) {
    // Pairs of face value and count: 2 x 100000 + 3 x 5000 = 215000.
    EXPECT_EQ(countedTotal({{100000, 2}, {5000, 3}}), 215000);
    // A note is required once the difference passes 10000 in either direction; exactly 10000 over
    // or short still closes without one.
    const std::vector<std::pair<std::int64_t, bool>> table = {
        {-10001, true}, {-10000, false}, {10000, false}, {10001, true}, {0, false}};
    for (const auto &[difference, required] : table) EXPECT_EQ(closeNoteRequired(difference), required) << difference;
}

TEST_F(ShiftTest, SummaryIsComputedLocallyWhenOffline) {
    const Shift opened = test::waitFor(shifts()->open(20000));
    test::waitFor(db->saveLocalSale(
        "x",
        Json::parse(
            R"({"status":"completed","totals":{"total_minor":5000},"payments":[{"method":"cash","amount_minor":5000}]})"),
        opened.id, now));
    // The server is gone for good: a probe for it must not bring the register back online meanwhile.
    api.failNext(FakeFault::dropBeforeAnswer(), 1000);
    // Puts the register offline by hand, so that the summary is worked out from the sale saved
    // above.
    scope->read(onlineProvider.notifier())->reportUnreachable();
    settle();
    auto sub = scope->listen(shiftSummaryProvider, [](const auto &, const auto &) {});
    ASSERT_TRUE(settleUntil([&] { return !scope->read(shiftSummaryProvider).isLoading(); }));
    const ShiftSummary summary = scope->read(shiftSummaryProvider).requireValue();
    // The float of 20000 plus the saved cash sale of 5000.
    EXPECT_EQ(summary.expectedCashMinor, 25000);
    EXPECT_EQ(summary.salesOrders, 1);
}

}  // namespace
}  // namespace ovra
