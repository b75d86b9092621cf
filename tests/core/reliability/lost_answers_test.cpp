// End to end, over real loopback HTTP and a real SQLite file: every write that carries an idempotency key, with
// its answer lost after the server committed, a server error, or nobody at the port. Whatever happens the server
// holds the write once, the register ends as after a clean run, and the cashier ends with the write done (a
// refusal that a lost connection explains is tried again, as the cashier would, under the same key). Then the
// roads around an unreachable server: the queue drains by itself on a working network, a dead server shows at
// once, a shift does not close over unsent sales, and a sale the server accepted survives a failed local copy.

#include "core/api/api_error.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/customers/credit.h"
#include "core/state/settings/business_setup.h"
#include "core/state/settings/staff_pay.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"
#include "core/sync/sync_engine.h"
#include "l10n/app_localizations.h"

#include "sales_fixture.h"
#include "signed_in_fixture.h"

#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <tuple>

namespace ovra {
namespace {

using namespace std::chrono_literals;
using test::FakeFault;

// The server stops listening and drops the connections it holds: a request finds nobody at the port.
void closePort(test::FakeApi &api) {
    for (auto *server : api.servers()) server->close();
    for (auto *socket : api.findChildren<QTcpSocket *>()) socket->abort();
}

void reopenPort(test::FakeApi &api) {
    for (auto *server : api.servers()) {
        if (!server->isListening()) {
            ASSERT_TRUE(server->listen(QHostAddress::LocalHost, api.port()));
        }
    }
}

enum class Fault { none, answerLost, serverError, unavailable, deadPort };

// How many connections to one server the register's network layer keeps open at most.
constexpr int kHeldConnections = 6;

struct TransportFault {
    const char *name;
    Fault fault;
};

const TransportFault kTransportFaults[] = {
    {"clean", Fault::none},
    {"answer_lost_after_commit", Fault::answerLost},
    {"server_error_500", Fault::serverError},
    {"unavailable_503", Fault::unavailable},
    {"dead_port", Fault::deadPort},
};

class LostAnswers;

// One keyed write as the cashier makes it. `act` does it once and gives what the cashier is shown on success (an
// ApiException is a refusal shown); `check` looks at the server and the register as a clean run leaves them.
struct WriteCase {
    const char *name;
    const char *method;
    const char *route;  // where the fault is injected
    std::function<void(LostAnswers &)> prepare;
    std::function<QString(LostAnswers &)> act;
    std::function<void(LostAnswers &, const QString &shown)> check;
};

void PrintTo(const std::tuple<WriteCase, TransportFault> &c, std::ostream *os) {
    *os << std::get<0>(c).name << '/' << std::get<1>(c).name;
}

class LostAnswers : public test::SignedInFixture,
                    public ::testing::WithParamInterface<std::tuple<WriteCase, TransportFault>> {
public:
    void inject(Fault fault, const char *method, const char *route) {
        switch (fault) {
            case Fault::none:
                break;
            case Fault::answerLost:
                api.failNext(FakeFault::closeAfterCommit().on(method, route));
                break;
            case Fault::serverError:
                api.failNext(FakeFault::error("INTERNAL", 500).on(method, route));
                break;
            case Fault::unavailable:
                api.failNext(FakeFault::error("UNAVAILABLE", 503).on(method, route));
                break;
            case Fault::deadPort:
                closePort(api);
                break;
        }
    }
    void heal() {
        api.clearFaults();
        reopenPort(api);
    }
    // What the register queued reaches the server, as its probes and flushes would send it.
    void sendQueued() {
        for (int round = 0; round < 5 && test::waitFor(db->pendingCount()) > 0; ++round) {
            settleUntil([&] { return !syncState().syncing; });
            (void)test::waitFor(sync()->sendNow());
        }
        settleUntil([&] { return !syncState().syncing; });
        EXPECT_EQ(test::waitFor(db->pendingCount()), 0);
        EXPECT_EQ(test::waitFor(db->failed()).size(), 0u);
    }

    // ---- Server facts ----
    static int serverCount(const std::vector<Json> &list, const char *key, const QString &value) {
        int n = 0;
        for (const auto &item : list)
            if (item.value(key, Json()) == toJson(value)) ++n;
        return n;
    }
    Json &serverSale() { return *api.data().find(api.data().sales, QStringLiteral("sale_r")); }
    std::vector<Json> serverShifts() {
        std::vector<Json> out;
        for (const auto &s : api.data().shifts)
            if (s.value("register_id", Json()) == "reg_1") out.push_back(s);
        return out;
    }

    // ---- Preparations ----
    Shift openShiftOnline() {
        const Shift shift = test::waitFor(shifts()->open(50000));
        drain();
        return shift;
    }
    void sellableSaleOnServer() {
        api.data().sales.push_back(
            Json{{"id", "sale_r"},
                 {"code", "V-00001"},
                 {"status", "completed"},
                 {"lines", Json::array({{{"id", "line_1"},
                                         {"name", "Agua"},
                                         {"quantity", 2},
                                         {"unit_price_minor", 5000},
                                         {"line_total_minor", 10000},
                                         {"refunded_quantity", 0}}})},
                 {"payments", Json::array({{{"id", "pay_9"}, {"method", "cash"}, {"amount_minor", 10000}}})},
                 {"totals", {{"total_minor", 10000}, {"refunded_minor", 0}}}});
    }
    static CreditAccountRow creditRow() {
        CreditAccountRow r;
        r.client = CreditClient{
            .id = "cust_1", .name = "José Martínez", .phone = QString("809-555-0111"), .taxId = std::nullopt};
        r.limitMinor = 500000;
        r.balanceMinor = 125000;
        r.availableMinor = 375000;
        return r;
    }
};

const WriteCase kWrites[] = {
    {"credit_payment", "POST", "/pos/credit/payments",
     [](LostAnswers &f) { test::waitFor(saveCreditRow(*f.db, LostAnswers::creditRow())); },
     [](LostAnswers &f) {
         const auto outcome = test::waitFor(f.scope->read(creditPaymentServiceProvider)
                                                ->submit(LostAnswers::creditRow(), 1500, std::int64_t{2000}, "CP1",
                                                         CreditPayMethod::cash, std::nullopt));
         return QStringLiteral("paid %1, owes %2").arg(outcome.payment.id).arg(outcome.balanceAfterMinor.value_or(-1));
     },
     [](LostAnswers &f, const QString &shown) {
         EXPECT_EQ(shown, "paid CP1, owes 123500");
         EXPECT_EQ(f.serverCount(f.api.data().creditPayments, "id", "CP1"), 1);
         EXPECT_EQ(f.api.data().creditAccounts[0].at("balance_minor"), 123500);
         EXPECT_EQ(test::waitFor(loadCreditRow(*f.db, "cust_1"))->balanceMinor, 123500);
     }},
    {"shift_open", "POST", "/pos/shifts", [](LostAnswers &) {},
     [](LostAnswers &f) {
         const Shift shift = test::waitFor(f.shifts()->open(50000));
         return QStringLiteral("open %1").arg(shift.isOpen);
     },
     [](LostAnswers &f, const QString &shown) {
         EXPECT_EQ(shown, "open 1");
         const auto onServer = f.serverShifts();
         ASSERT_EQ(onServer.size(), 1u);
         EXPECT_EQ(onServer[0].at("status"), "open");
         ASSERT_TRUE(f.scope->read(shiftProvider).has_value());
         EXPECT_EQ(toJson(f.scope->read(shiftProvider)->id), onServer[0].at("id"));
         EXPECT_EQ(onServer[0].at("opening_float_minor"), 50000);
     }},
    {"cash_movement", "POST", "/pos/shifts/", [](LostAnswers &f) { (void)f.openShiftOnline(); },
     [](LostAnswers &f) {
         test::waitFor(f.shifts()->addCashMovement(5000, "in", "cambio"));
         return QStringLiteral("recorded");
     },
     [](LostAnswers &f, const QString &shown) {
         EXPECT_EQ(shown, "recorded");
         const auto onServer = f.serverShifts();
         ASSERT_EQ(onServer.size(), 1u);
         ASSERT_EQ(onServer[0].at("cash_movements").size(), 1u);
         EXPECT_EQ(onServer[0].at("cash_movements")[0].at("amount_minor"), 5000);
     }},
    {"shift_close", "POST", "/pos/shifts/", [](LostAnswers &f) { (void)f.openShiftOnline(); },
     [](LostAnswers &f) {
         const ClosedShift closed = test::waitFor(f.shifts()->close(52000, Json::array(), std::nullopt));
         return QStringLiteral("closed %1, counted %2").arg(!closed.shift.isOpen).arg(*closed.shift.countedCashMinor);
     },
     [](LostAnswers &f, const QString &shown) {
         EXPECT_EQ(shown, "closed 1, counted 52000");
         const auto onServer = f.serverShifts();
         ASSERT_EQ(onServer.size(), 1u);
         EXPECT_EQ(onServer[0].at("status"), "closed");
         EXPECT_EQ(onServer[0].at("counted_cash_minor"), 52000);
         EXPECT_FALSE(f.scope->read(shiftProvider).has_value());
         EXPECT_FALSE(test::waitFor(f.db->openShift()).has_value());
         EXPECT_EQ(test::waitFor(f.shifts()->suggestedFloat()), 52000);
     }},
    {"sale_return", "POST", "/pos/sales/sale_r/returns", [](LostAnswers &f) { f.sellableSaleOnServer(); },
     [](LostAnswers &f) {
         const SaleReturnRequest request{.refundId = QStringLiteral("RF1"),
                                         .lines = {{.orderItemId = QStringLiteral("line_1"), .quantity = 1}}};
         const Sale sale = test::waitFor(f.scope->read(posApiProvider)->returnSale("sale_r", request));
         return QStringLiteral("%1, refunded %2").arg(wire(sale.status)).arg(sale.refundedMinor);
     },
     [](LostAnswers &f, const QString &shown) {
         EXPECT_EQ(shown, "partially_refunded, refunded 5000");
         EXPECT_EQ(f.serverSale().at("lines")[0].at("refunded_quantity"), 1);
         EXPECT_EQ(f.serverSale().at("totals").at("refunded_minor"), 5000);
     }},
    {"sale_void", "POST", "/pos/sales/sale_r/void", [](LostAnswers &f) { f.sellableSaleOnServer(); },
     [](LostAnswers &f) {
         const SaleVoidRequest request{.refundId = QStringLiteral("VD1"), .reason = QStringLiteral("Cobro duplicado")};
         const Sale sale = test::waitFor(f.scope->read(posApiProvider)->voidSale("sale_r", request));
         return QStringLiteral("%1, refunded %2").arg(wire(sale.status)).arg(sale.refundedMinor);
     },
     [](LostAnswers &f, const QString &shown) {
         EXPECT_EQ(shown, "voided, refunded 10000");
         EXPECT_EQ(f.serverSale().at("status"), "voided");
     }},
    {"staff_payout", "POST", "/pos/staff/pro_pedro/payouts", [](LostAnswers &) {},
     [](LostAnswers &f) {
         const ReportRange range{.preset = ReportPreset::custom, .from = QDate(2024, 3, 1), .to = QDate(2024, 3, 15)};
         KeyedWrite<StaffPayout> write({}, "PO1");
         const StaffPayout payout = recordOrThrow(test::waitFor(recordPayout(*f.scope, write, 2000, PayoutMethod::cash,
                                                                             "", range, "pro_pedro")))
                                        .value();
         return QStringLiteral("paid %1: %2").arg(payout.id).arg(payout.amountMinor);
     },
     [](LostAnswers &f, const QString &shown) {
         EXPECT_EQ(shown, "paid PO1: 2000");
         EXPECT_EQ(f.serverCount(f.api.data().payouts, "id", "PO1"), 1);
     }},
    {"bank_account", "POST", "/pos/bank-accounts", [](LostAnswers &) {},
     [](LostAnswers &f) {
         const Json body{{"bank", "Banco BHD"}, {"holder", "Colmado"}, {"number", "4455667788"}, {"type", "savings"}};
         const auto accounts = test::waitFor(createBankAccount(*f.scope, body, newFormCreate<BankAccount>()));
         return QStringLiteral("%1 accounts").arg(accounts.size());
     },
     [](LostAnswers &f, const QString &shown) {
         EXPECT_EQ(shown, "2 accounts");
         EXPECT_EQ(f.serverCount(f.api.data().bankAccounts, "number", "4455667788"), 1);
     }},
};

// No answer came: the client's own "no connection" or a 5xx, or a keyed write that asked again and still heard
// nothing ("WRITE_OUTCOME_UNKNOWN", which says the change may already be recorded).
bool unanswered(const ApiException &e) {
    return e.isTransient() || e.code() == QLatin1String(kWriteOutcomeUnknown);
}

TEST_P(LostAnswers, ServerHoldsTheWriteOnceAndTheCashierEndsWithItDone) {
    const auto &[write, fault] = GetParam();
    write.prepare(*this);
    api.clearRequests();

    inject(fault.fault, write.method, write.route);
    std::optional<QString> shown;
    std::optional<ApiException> refused;
    try {
        shown = write.act(*this);
    } catch (const ApiException &e) {
        refused = e;
    }
    heal();
    if (refused) {
        // Only a write the server never did, or whose answer never came, may be shown as not done; never that the
        // server already has it.
        EXPECT_NE(fault.fault, Fault::none) << refused->toString().toStdString();
        EXPECT_TRUE(unanswered(*refused)) << refused->toString().toStdString();
        // The cashier tries again: the same form, the same key. A connection the register held before the port went
        // dead may not have heard of it yet (its network thread runs on its own time on a busy machine): a try sent
        // on it is refused as offline with nothing reaching the server, and the cashier tries once more.
        for (int tries = 1;; ++tries) {
            try {
                shown = write.act(*this);
                break;
            } catch (const ApiException &again) {
                if (fault.fault != Fault::deadPort || !unanswered(again) || tries == kHeldConnections) throw;
            }
        }
    }
    sendQueued();
    ASSERT_TRUE(shown.has_value());
    write.check(*this, *shown);

    // Every send of the write, repeats included, went out under one key.
    QSet<QByteArray> keys;
    for (const auto &r : api.requests()) {
        if (r.method == QLatin1String("POST") && r.path.startsWith(QLatin1String(write.route)))
            keys.insert(r.header("Idempotency-Key"));
    }
    EXPECT_EQ(keys.size(), 1);
    EXPECT_FALSE(keys.contains(QByteArray()));
}

INSTANTIATE_TEST_SUITE_P(Reliability, LostAnswers,
                         ::testing::Combine(::testing::ValuesIn(kWrites), ::testing::ValuesIn(kTransportFaults)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// ---- A shift the server closed, or opened, without the register hearing of it ----

class ShiftKnowledge : public test::SignedInFixture {
public:
    void signOutAndIn() {
        test::waitFor(auth().endShift());
        settle();
        signIn();
        ASSERT_TRUE(settleUntil([&] { return context()->current().has_value() && !syncState().syncing; }));
        drain();
    }
};

TEST_F(ShiftKnowledge, ShiftTheServerClosedIsLetGoAtTheNextSignIn) {
    const Shift shift = test::waitFor(shifts()->open(50000));
    drain();
    // The close and the register's second ask under the same key both lose their answers.
    api.failNext(FakeFault::closeAfterCommit().on("POST", "/pos/shifts/"), 2);
    EXPECT_EQ(failureCode(shifts()->close(50000, Json::array(), std::nullopt)), "OFFLINE");
    EXPECT_EQ(api.data().shifts.back().at("status"), "closed");
    EXPECT_TRUE(scope->read(shiftProvider).has_value());  // the register cannot know yet

    // The cashier signs out without trying again; the server, asked at the next sign-in, has no open shift.
    signOutAndIn();
    ASSERT_TRUE(settleUntil([&] { return !scope->read(shiftProvider).has_value(); }));
    EXPECT_FALSE(test::waitFor(db->openShift()).has_value());
    EXPECT_EQ(lastRequestTo("/pos/shifts/current").method, "GET");
    EXPECT_EQ(shift.id, api.data().shifts.back().at("id").get<std::string>().c_str());
}

TEST_F(ShiftKnowledge, AShiftUnderACloseIsNotLetGoWhileTheCloseAsksAgain) {
    const Shift shift = test::waitFor(shifts()->open(50000));
    drain();
    // The close's first send loses its answer (the server did close the shift); its second ask hangs.
    api.failNext(FakeFault::dropAfterCommit().on("POST", "/pos/shifts/"));
    api.failNext(FakeFault::hang().on("POST", "/pos/shifts/"));
    QCoro::Task<ClosedShift> closing = shifts()->close(50000, Json::array(), std::nullopt);
    const auto closeAsks = [&] {
        int n = 0;
        for (const auto &r : api.requests()) n += r.method == "POST" && r.path.endsWith("/close") ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(settleUntil([&] { return closeAsks() == 2; }));
    // The start-up data comes again meanwhile, and the server has no open shift for the register now.
    test::waitFor(context()->load());
    ASSERT_TRUE(settleUntil([&] { return lastRequestTo("/pos/shifts/current").method == "GET"; }));
    settle();
    EXPECT_TRUE(scope->read(shiftProvider).has_value());  // the close still owns it
    api.dropHungConnections();
    EXPECT_EQ(failureCode(std::move(closing)), "OFFLINE");
    // Neither answer came: the shift stays open here for the cashier to close again.
    ASSERT_TRUE(scope->read(shiftProvider).has_value());
    EXPECT_EQ(scope->read(shiftProvider)->id, shift.id);
    api.clearFaults();
}

TEST_F(ShiftKnowledge, ShiftOpenedOnTheDeviceIsKeptWhileItsOpeningWaits) {
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("POST", "/pos/shifts"), 50);
    const Shift local = test::waitFor(shifts()->open(50000));
    drain();
    ASSERT_EQ(test::waitFor(db->pendingCount()), 1);
    signOutAndIn();
    ASSERT_TRUE(scope->read(shiftProvider).has_value());
    EXPECT_EQ(scope->read(shiftProvider)->id, local.id);
    EXPECT_EQ(test::waitFor(db->openShift())->id, local.id);
    api.clearFaults();
}

TEST_F(ShiftKnowledge, OpeningTheServerAlreadyRecordedAdoptsItsOpenShift) {
    api.data().shifts.push_back(Json{{"id", "sh_srv"},
                                     {"number", 7},
                                     {"status", "open"},
                                     {"register_id", "reg_1"},
                                     {"opened_at", "2024-03-15T13:00:00Z"},
                                     {"opening_float_minor", 50000}});
    api.failNext(FakeFault::error("ALREADY_EXISTS", 409).on("POST", "/pos/shifts"));
    const Shift shift = test::waitFor(shifts()->open(50000));
    EXPECT_EQ(shift.id, "sh_srv");
    EXPECT_EQ(shift.number, 7);
    EXPECT_EQ(lastRequestTo("/pos/shifts/current").method, "GET");
    EXPECT_EQ(test::waitFor(db->pendingCount()), 0);
}

// ---- The roads around an unreachable server ----

class UnreachableServer : public test::SalesFixture {
public:
    void SetUp() override {
        SalesFixture::SetUp();
        if (HasFatalFailure()) return;
        (void)sync();
        landSignInWork();
        api.clearRequests();
    }
    int onServer(const QString &clientSaleId) {
        int n = 0;
        for (const auto &sale : api.data().sales)
            if (sale.value("client_sale_id", Json()) == toJson(clientSaleId)) ++n;
        return n;
    }
};

TEST_F(UnreachableServer, QueueDrainsByItselfWhileTheLinkStaysUp) {
    const int linkQuestions = monitor->questions();
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("POST", "/pos/sales"));
    ASSERT_TRUE(submit(saleOf("T1", 10000)).queued);
    EXPECT_FALSE(online());
    settle();
    api.clearRequests();

    // Nothing about the link changes; only time passes. The register asks the server and, as it answers, sends.
    clock.advance(2s);
    ASSERT_TRUE(settleUntil([&] { return onServer("T1") == 1 && syncState().pending == 0 && !syncState().syncing; }));
    EXPECT_TRUE(online());
    ASSERT_FALSE(api.requests().empty());
    EXPECT_EQ(api.requests().front().path, "/config");
    EXPECT_FALSE(api.requests().front().hasHeader("X-Staff-Device"));
    EXPECT_EQ(monitor->questions(), linkQuestions);
}

TEST_F(UnreachableServer, ProbesBackOffWhileTheServerIsDeadAndTheFirstAnswerClearsTheBanner) {
    const std::size_t timers = clock.pendingTimers();
    closePort(api);
    // A background refresh finds the server dead: the register shows it at once.
    test::waitFor(sync()->refreshStock());
    settle();
    EXPECT_FALSE(online());

    // Probes on the queue's back-off: 2 s, then 4 s after that miss.
    clock.advance(2s);
    ASSERT_TRUE(settleUntil([&] { return clock.pendingTimers() == timers + 1; }));  // the next probe
    EXPECT_FALSE(online());
    reopenPort(api);
    clock.advance(3s);
    settle();
    EXPECT_FALSE(online());
    clock.advance(1s);
    ASSERT_TRUE(settleUntil([&] { return online(); }));
}

TEST_F(UnreachableServer, CloseWaitsForTheShiftsQueuedSalesThenClosesWithThemCounted) {
    (void)openShift(50000);
    ASSERT_FALSE(submit(saleOf("C1", 10000)).queued);
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("POST", "/pos/sales"));
    ASSERT_TRUE(submit(saleOf("C2", 2500)).queued);

    // The close sends what is queued first; the server still cannot take the sale, so the shift stays open.
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("POST", "/pos/sales"));
    std::optional<UnsentShiftError> refused;
    try {
        (void)test::waitFor(shifts()->close(60000, Json::array(), std::nullopt));
    } catch (const UnsentShiftError &e) {
        refused = e;
    }
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->sales(), 1);
    EXPECT_EQ(refused->writes(), 1);
    EXPECT_EQ(describeError(*refused, AppLocalizationsEn()),
              "1 sale of this shift has not been sent yet. Send it before closing the register.");
    EXPECT_EQ(describeError(*refused, AppLocalizationsEs()),
              "1 venta de este turno aún no se ha enviado. Envíala antes de cerrar la caja.");
    EXPECT_EQ(sendNowLabel(AppLocalizationsEs()), "Enviar ahora");
    EXPECT_TRUE(scope->read(shiftProvider).has_value());
    for (const auto &r : api.requests()) {
        EXPECT_FALSE(r.path.endsWith(QLatin1String("/close")));
    }

    // "Send now", then the close goes through and its report counts both sales.
    EXPECT_EQ(test::waitFor(sync()->sendNow()).sent, 1);
    const ClosedShift closed = test::waitFor(shifts()->close(60000, Json::array(), std::nullopt));
    EXPECT_EQ(onServer("C2"), 1);
    const Json &serverShift = api.data().shifts.back();
    EXPECT_EQ(serverShift.at("summary").at("orders"), 2);
    EXPECT_EQ(serverShift.at("summary").at("total_minor"), 12500);
    EXPECT_EQ(*closed.shift.expectedCashMinor, 62500);
    EXPECT_EQ(*closed.shift.differenceMinor, -2500);
    EXPECT_FALSE(scope->read(shiftProvider).has_value());
}

TEST(UnsentShiftText, NamesSalesOrEveryOperationInBothLanguages) {
    struct Case {
        std::int64_t sales, writes;
        const char *english;
        const char *spanish;
    };
    const Case cases[] = {
        {3, 3, "3 sales of this shift have not been sent yet. Send them before closing the register.",
         "3 ventas de este turno aún no se han enviado. Envíalas antes de cerrar la caja."},
        {0, 1, "1 operation of this shift has not been sent yet. Send it before closing the register.",
         "1 operación de este turno aún no se ha enviado. Envíala antes de cerrar la caja."},
        {1, 4,
         "4 operations of this shift (sales, payments or cash movements) have not been sent yet. Send them before "
         "closing the register.",
         "4 operaciones de este turno (ventas, abonos o movimientos de caja) aún no se han enviado. Envíalas antes de "
         "cerrar la caja."},
    };
    for (const auto &c : cases) {
        const UnsentShiftError error(c.sales, c.writes);
        EXPECT_EQ(describeError(error, AppLocalizationsEn()), QString::fromUtf8(c.english));
        EXPECT_EQ(describeError(std::make_exception_ptr(error), AppLocalizationsEs()), QString::fromUtf8(c.spanish));
        EXPECT_FALSE(error.isTransient());
    }
}

TEST(UnsentShiftWrites, CountsOnlyWhatBelongsToTheShift) {
    auto item = [](const char *id, const char *kind, Json payload, const char *status = "pending") {
        OutboxItem out;
        out.id = QString::fromLatin1(id);
        out.kind = QString::fromLatin1(kind);
        out.payload = std::move(payload);
        out.status = QString::fromLatin1(status);
        return out;
    };
    const std::vector<OutboxItem> items{
        item("S1", "sale.create", {{"shift_id", "sh_1"}}),
        item("S2", "sale.create", {{"shift_id", "sh_0"}}),
        item("S3", "sale.create", {{"shift_id", "sh_1"}}, "failed"),
        item("M1", "cash_movement", {{"shift_id", "sh_1"}}),
        item("P1", "credit_payment.create", {{"shift_id", "sh_1"}}),
        item("P2", "credit_payment.create", Json::object()),
        item("sh_1", "shift.open", {{"id", "sh_1"}}),
        item("S1-proof", "proof.attach", {{"sale_id", "S1"}}),
    };
    EXPECT_EQ(unsentWritesOf(items, "sh_1"), (UnsentWrites{.sales = 1, .writes = 4}));
    EXPECT_EQ(unsentWritesOf(items, "sh_9"), (UnsentWrites{}));
}

TEST_F(UnreachableServer, AcceptedSaleIsDoneEvenWhenItsLocalCopyFailsAndTheCopyFollowsLater) {
    sql("ALTER TABLE sales_local RENAME TO sales_local_away;");
    const SaleOutcome outcome = submit(saleOf("K1", 10000));
    EXPECT_FALSE(outcome.queued);
    EXPECT_EQ(onServer("K1"), 1);
    EXPECT_EQ(toJson(outcome.sale.id), api.data().sales.back().at("id"));
    EXPECT_EQ(scope->read(syncEngineProvider)->owedBookkeeping(), 1u);
    EXPECT_TRUE(online());

    sql("ALTER TABLE sales_local_away RENAME TO sales_local;");
    (void)test::waitFor(sync()->flush());
    EXPECT_EQ(scope->read(syncEngineProvider)->owedBookkeeping(), 0u);
    const auto copy = test::waitFor(db->localSale("K1"));
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->at("pending_sync"), false);
    EXPECT_EQ(copy->at("id"), api.data().sales.back().at("id"));
    EXPECT_EQ(onServer("K1"), 1);
}

}  // namespace
}  // namespace ovra
