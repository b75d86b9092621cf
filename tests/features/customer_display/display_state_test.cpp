// The customer display below its screens: the snapshot's JSON form and lenient reading, the mapper and its
// highlight rule, the display flow, the controller's debounce and text compare, and the window link's handshake.
#include "core/customer_display/customer_display_controller.h"
#include "core/customer_display/customer_display_flow.h"
#include "core/customer_display/customer_display_host.h"
#include "core/customer_display/customer_display_mapper.h"

#include "core/models/json.h"
#include "core/state/session_context.h"
#include "core/state/sync_links.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "support/clock/fake_clock.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimeZone>
#include <QTemporaryDir>

#include <functional>
#include <map>

namespace ovra {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// ---- JSON form ----

CustomerDisplaySnapshot fullSnapshot() {
    // Fills everything except paid and transfer, which the first test expects as null. The figures
    // agree with each other: 9000 + 15000 = 24000 for the lines, and 20339 + 3661 = 24000 for
    // subtotal and tax.
    CustomerDisplaySnapshot s;
    s.phase = DisplayPhase::awaitingPayment;
    s.businessName = u"Colmado Rosa"_s;
    s.logoUrl = u"https://cdn.test/logo.png"_s;
    s.currency = u"DOP"_s;
    s.locale = u"en"_s;
    // Two kinds of line: a counted one with no optional fields, and a weighed one with a variant,
    // a unit and an amount. The second leaves its quantity at the default of 1, so the item count
    // is 2 + 1 = 3.
    s.lines = {DisplayLine{.key = u"a"_s, .name = u"Arroz"_s, .quantity = 2, .lineTotalMinor = 9000},
               DisplayLine{.key = u"b"_s,
                           .name = u"Queso"_s,
                           .variantLabel = u"Blanco"_s,
                           .lineTotalMinor = 15000,
                           .unit = u"kilo"_s,
                           .amount = 1.5}};
    s.highlightKey = u"b"_s;
    s.itemCount = 3;
    s.subtotalMinor = 20339;
    s.discountMinor = 0;
    s.taxMinor = 3661;
    s.totalMinor = 24000;
    s.payment = DisplayPayment{.amountMinor = 24000, .qrUrl = u"https://pay.test/x"_s, .expiresAtMs = 1700000000000};
    return s;
}

// The exact text matters beyond this test, because the controller compares encoded texts to decide
// whether anything changed. A key that moved or disappeared would count as a change.
TEST(DisplaySnapshotJson, WritesEveryKeyInOrderWithNulls) {
    EXPECT_EQ(
        fullSnapshot().encode(),
        uR"({"v":1,"phase":"awaiting_payment","business_name":"Colmado Rosa","logo_url":"https://cdn.test/logo.png",)"
        uR"("currency":"DOP","locale":"en","lines":[{"key":"a","name":"Arroz","variant_label":null,"photo_url":null,)"
        uR"("quantity":2,"line_total_minor":9000,"unit":null,"amount":null},{"key":"b","name":"Queso",)"
        uR"("variant_label":"Blanco","photo_url":null,"quantity":1,"line_total_minor":15000,"unit":"kilo",)"
        uR"("amount":1.5}],"highlight_key":"b","item_count":3,"subtotal_minor":20339,"discount_minor":0,)"
        uR"("tax_minor":3661,"total_minor":24000,"payment":{"amount_minor":24000,"qr_url":"https://pay.test/x",)"
        uR"("expires_at_ms":1700000000000},"paid":null,"transfer":null})"_s);
    // Keeps "nothing recorded" apart from zero: the missing amount received is null, while a
    // change of 0 is written as 0.
    const DisplayPaid paid{.totalMinor = 500, .method = u"cash"_s, .changeMinor = 0};
    EXPECT_EQ(QString::fromStdString(paid.toJson().dump()),
              uR"({"total_minor":500,"method":"cash","received_minor":null,"change_minor":0})"_s);
    // The kind is not set here and comes out as "savings", its default.
    const DisplayTransfer transfer{.bankName = u"Banreservas"_s, .accountNumber = u"960-1"_s, .holderName = u"Rosa"_s};
    EXPECT_EQ(QString::fromStdString(transfer.toJson().dump()),
              uR"({"bank_name":"Banreservas","kind":"savings","account_number":"960-1","holder_name":"Rosa",)"
              uR"("holder_tax_id":null,"amount_minor":0})"_s);
}

TEST(DisplaySnapshotJson, ReadsBackToTheSameText) {
    // The default snapshot is included because its empty and missing fields must survive the trip
    // as well as the filled ones do.
    for (CustomerDisplaySnapshot s : {fullSnapshot(), CustomerDisplaySnapshot{}}) {
        s.paid = DisplayPaid{.totalMinor = 1, .receivedMinor = 5};
        s.transfer = DisplayTransfer{.holderTaxId = u"101"_s};
        // Both comparisons are needed: equal text shows that writing is stable, and equal objects
        // show that reading lost no field.
        EXPECT_EQ(CustomerDisplaySnapshot::decode(s.encode()).encode(), s.encode());
        EXPECT_EQ(CustomerDisplaySnapshot::decode(s.encode()), s);
    }
}

// Each case carries its own check, since what matters differs from one text to the next.
struct ReadCase {
    const char *name;
    const char16_t *text;
    std::function<void(const CustomerDisplaySnapshot &)> check;
};
class DisplaySnapshotRead : public ::testing::TestWithParam<ReadCase> {};
TEST_P(DisplaySnapshotRead, ReadsLeniently) {
    GetParam().check(CustomerDisplaySnapshot::decode(QString::fromUtf16(GetParam().text)));
}
INSTANTIATE_TEST_SUITE_P(
    Display, DisplaySnapshotRead,
    ::testing::Values(ReadCase{"only_version_is_idle", uR"({"v":1})",
                               [](const CustomerDisplaySnapshot &s) {
                                   // Missing keys give exactly the default snapshot, so an older
                                   // or shorter message still yields something that can be shown.
                                   EXPECT_EQ(s, CustomerDisplaySnapshot{});
                                   EXPECT_EQ(s.currency, u"DOP"_s);
                                   EXPECT_EQ(s.locale, u"es"_s);
                               }},
                      ReadCase{"null_currency_is_dop_empty_stays", uR"({"currency":null,"business_name":""})",
                               [](const CustomerDisplaySnapshot &s) { EXPECT_EQ(s.currency, u"DOP"_s); }},
                      ReadCase{"empty_currency_stays_empty", uR"({"currency":""})",
                               [](const CustomerDisplaySnapshot &s) { EXPECT_EQ(s.currency, QString()); }},
                      ReadCase{"unknown_phase_is_idle", uR"({"phase":"dancing","v":7,"extra":[1]})",
                               [](const CustomerDisplaySnapshot &s) { EXPECT_EQ(s.phase, DisplayPhase::idle); }},
                      ReadCase{"line_with_only_a_key", uR"({"phase":"ticket","lines":[{"key":"k"}]})",
                               [](const CustomerDisplaySnapshot &s) {
                                   ASSERT_EQ(s.lines.size(), 1u);
                                   // Comparing with a line built from the key alone covers all the
                                   // defaults at once, including the quantity of 1.
                                   EXPECT_EQ(s.lines[0], (DisplayLine{.key = u"k"_s}));
                                   EXPECT_EQ(s.lines[0].quantity, 1);
                               }},
                      ReadCase{"reals_are_cut_toward_zero",
                               uR"({"lines":[{"quantity":2.9,"line_total_minor":-12.9,"amount":2}]})",
                               [](const CustomerDisplaySnapshot &s) {
                                   // Cut toward zero, not rounded: 2.9 becomes 2, and -12.9
                                   // becomes -12, where rounding down would give -13.
                                   EXPECT_EQ(s.lines[0].quantity, 2);
                                   EXPECT_EQ(s.lines[0].lineTotalMinor, -12);
                                   // The measure keeps its fraction elsewhere, so a whole number
                                   // in the JSON has to be read as a real here.
                                   EXPECT_EQ(s.lines[0].amount, 2.0);
                               }},
                      ReadCase{"non_objects_are_no_payment", uR"({"payment":"x","paid":[1],"transfer":3})",
                               [](const CustomerDisplaySnapshot &s) {
                                   // Something that is not an object counts as absent for these
                                   // three parts. Compare the next case, where an empty object
                                   // counts as present.
                                   EXPECT_FALSE(s.payment);
                                   EXPECT_FALSE(s.paid);
                                   EXPECT_FALSE(s.transfer);
                               }},
                      ReadCase{"nested_defaults", uR"({"paid":{},"transfer":{"kind":null}})",
                               [](const CustomerDisplaySnapshot &s) {
                                   // Present, with every field at its default, and therefore
                                   // different from a snapshot without a paid part.
                                   EXPECT_EQ(s.paid, DisplayPaid{});
                                   EXPECT_EQ(s.transfer->kind, u"savings"_s);
                               }}),
    [](const auto &info) { return std::string(info.param.name); });

struct RefusedCase {
    const char *name;
    const char16_t *text;
};
class DisplaySnapshotRefused : public ::testing::TestWithParam<RefusedCase> {};
// The other side of the lenient reading: a missing key or an unknown phase is tolerated, but a
// value of the wrong kind is not. Nothing is salvaged from such a message, because the read ends
// with an exception.
TEST_P(DisplaySnapshotRefused, FailsTheWholeRead) {
    EXPECT_THROW((void)CustomerDisplaySnapshot::decode(QString::fromUtf16(GetParam().text)), JsonTypeError);
}
// The wrong kind is refused at any depth, as the cases within a line and within the payment show.
// The huge number is valid JSON but does not fit a 64-bit amount, so it is refused and not cut.
INSTANTIATE_TEST_SUITE_P(Display, DisplaySnapshotRefused,
                         ::testing::Values(RefusedCase{"number_as_name", uR"({"business_name":5})"},
                                           RefusedCase{"object_as_lines", uR"({"lines":{}})"},
                                           RefusedCase{"text_in_lines", uR"({"lines":["a"]})"},
                                           RefusedCase{"text_as_amount", uR"({"total_minor":"5"})"},
                                           RefusedCase{"bool_in_line", uR"({"lines":[{"quantity":true}]})"},
                                           RefusedCase{"wrong_kind_in_payment", uR"({"payment":{"qr_url":1}})"},
                                           RefusedCase{"huge_number", uR"({"total_minor":1e300})"},
                                           RefusedCase{"not_json", u"{"}, RefusedCase{"not_an_object", u"[1]"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Mapper ----

TicketLine line(const QString &key, std::int64_t price, std::int64_t quantity = 1) {
    // Product id and name are derived from the key, so lines with different keys are different
    // products.
    return TicketLine{.key = key,
                      .productId = u"p-"_s + key,
                      .name = u"Item "_s + key,
                      .unitPriceMinor = price,
                      .quantity = quantity};
}

TicketState ticketOf(std::vector<TicketLine> lines) {
    TicketState t;
    for (auto &l : lines) t.lines.push_back(std::move(l));
    return t;
}

// Uses the same computation as the register, with default tax settings, so the mapper is tested
// against totals of the real shape.
PosTotals totalsOf(const TicketState &ticket) {
    return computeTicketTotals(ticket, TicketTax{}).totals;
}

// The currency is deliberately not the default DOP. That shows whether a snapshot took it from the
// business or fell back.
BusinessInfo business() {
    BusinessInfo b;
    b.name = u"Colmado Rosa"_s;
    b.logoUrl = u"/logo.png"_s;
    b.currencyCode = u"USD"_s;
    return b;
}

TEST(DisplayMapper, ChoosesThePhaseFromTheFlowAndTheTicket) {
    // Two pieces at 3500 make 7000, which differs from the 5000 of the payment below. The two
    // sources of the total can thus be told apart.
    const TicketState ticket = ticketOf({line(u"a"_s, 3500, 2)});
    const PosTotals totals = totalsOf(ticket);
    const DisplayPayment payment{.amountMinor = 5000, .qrUrl = u"q"_s};
    const DisplayPaid paid{.totalMinor = 7000};

    auto awaiting = buildCustomerDisplaySnapshot(
        business(), {.stage = DisplayStage::awaitingPayment, .payment = payment}, u"en"_s, ticket, totals);
    EXPECT_EQ(awaiting.phase, DisplayPhase::awaitingPayment);
    // While a payment is awaited, the total is what the customer is asked to pay, 5000. The
    // subtotal and the lines still come from the ticket.
    EXPECT_EQ(awaiting.totalMinor, 5000);
    EXPECT_EQ(awaiting.subtotalMinor, totals.subtotalMinor);
    EXPECT_EQ(awaiting.lines.size(), 1u);
    EXPECT_EQ(awaiting.currency, u"USD"_s);
    // The builder leaves the highlight empty; picking it takes the previous snapshot, which
    // displayHighlightKey receives.
    EXPECT_FALSE(awaiting.highlightKey);

    const DisplayFlow paidFlow{.stage = DisplayStage::paid, .paid = paid};
    // A ticket with lines wins over the paid stage, so a new sale is shown even if the last one
    // has not left the screen.
    EXPECT_EQ(buildCustomerDisplaySnapshot(business(), paidFlow, u"es"_s, ticket, totals).phase, DisplayPhase::ticket);
    // The same flow with an empty ticket: now the paid phase shows, with the total taken from the
    // summary.
    auto paidShot = buildCustomerDisplaySnapshot(business(), paidFlow, u"es"_s, TicketState{}, zeroTotals());
    EXPECT_EQ(paidShot.phase, DisplayPhase::paid);
    EXPECT_EQ(paidShot.totalMinor, 7000);
    EXPECT_EQ(paidShot.paid, paid);

    // No business is known here, and the snapshot must still be complete: DOP as the currency and
    // an empty name.
    auto thanks = buildCustomerDisplaySnapshot(std::nullopt, {.stage = DisplayStage::thanks, .paid = paid}, u"es"_s,
                                               TicketState{}, zeroTotals());
    EXPECT_EQ(thanks.phase, DisplayPhase::thanks);
    EXPECT_EQ(thanks.totalMinor, 7000);
    // The thanks screen keeps the total of 7000 but not the details of how it was paid.
    EXPECT_FALSE(thanks.paid);
    EXPECT_EQ(thanks.currency, u"DOP"_s);
    EXPECT_EQ(thanks.businessName, QString());

    // A paid stage without a summary has nothing to show and falls back to idle.
    auto idle =
        buildCustomerDisplaySnapshot(business(), {.stage = DisplayStage::paid}, u"es"_s, TicketState{}, zeroTotals());
    EXPECT_EQ(idle.phase, DisplayPhase::idle);
    EXPECT_EQ(idle.totalMinor, 0);

    const DisplayTransfer transfer{.bankName = u"BHD"_s, .amountMinor = 7000};
    auto withTransfer = buildCustomerDisplaySnapshot(business(), {.transfer = transfer}, u"es"_s, ticket, totals);
    // A transfer adds bank details to the ticket and is not a phase of its own.
    EXPECT_EQ(withTransfer.phase, DisplayPhase::ticket);
    EXPECT_EQ(withTransfer.transfer, transfer);
    EXPECT_EQ(withTransfer.totalMinor, 7000);
    // Counts pieces, not lines: one line with a quantity of 2.
    EXPECT_EQ(withTransfer.itemCount, 2);
}

TEST(DisplayMapper, LinesTakeTheTotalsOrThePlainPriceAndTheirMeasure) {
    TicketLine weighed = line(u"w"_s, 7500);
    // 1.5 kilos at 5000 come to 7500, the price the line already has. The customer sees the
    // measure and the line total agree.
    weighed.measure = SaleMeasure{.unit = QStringLiteral("kilo"), .amount = 1.5, .unitPriceMinor = 5000};
    TicketLine overridden = line(u"o"_s, 1000, 3);
    // A price set by hand goes before the listed 1000, which gives 3 x 800 = 2400 where the plain
    // price is used.
    overridden.priceOverrideMinor = 800;
    overridden.lineDiscount = Discount{};
    const TicketState ticket = ticketOf({weighed, overridden});
    const auto withTotals = displayLines(ticket, totalsOf(ticket));
    EXPECT_EQ(withTotals[0].unit, u"kilo"_s);
    EXPECT_EQ(withTotals[0].amount, 1.5);
    EXPECT_EQ(withTotals[0].lineTotalMinor, 7500);
    // With zero totals there is no computed line total to take, so each line falls back to its own
    // price times its quantity.
    const auto withoutTotals = displayLines(ticket, zeroTotals());
    EXPECT_EQ(withoutTotals[1].lineTotalMinor, 2400);
    EXPECT_FALSE(withoutTotals[1].unit);
}

struct HighlightCase {
    const char *name;
    std::vector<std::pair<const char *, int>> previous;  // key, quantity
    // The line that was highlighted in the previous snapshot, which is kept if nothing has
    // changed.
    std::optional<const char *> previousHighlight;
    std::vector<std::pair<const char *, int>> current;
    // Tells "no snapshot so far" from "a snapshot without lines"; an empty previous list could
    // mean either.
    bool noPrevious = false;
    std::optional<const char *> expected;
};
class DisplayHighlight : public ::testing::TestWithParam<HighlightCase> {};
TEST_P(DisplayHighlight, PicksTheLineThatJustChanged) {
    const auto &c = GetParam();
    // The line total follows the quantity, so a case that changes one changes both, as in a real
    // ticket.
    auto shot = [](const std::vector<std::pair<const char *, int>> &lines) {
        CustomerDisplaySnapshot s;
        for (const auto &[key, q] : lines)
            s.lines.push_back({.key = QString::fromLatin1(key), .quantity = q, .lineTotalMinor = q * 100});
        return s;
    };
    std::optional<CustomerDisplaySnapshot> previous;
    if (!c.noPrevious) {
        previous = shot(c.previous);
        if (c.previousHighlight) previous->highlightKey = QString::fromLatin1(*c.previousHighlight);
    }
    // Works on the two snapshots alone, so the rule can be tested without a flow or a window.
    const auto got = displayHighlightKey(previous, shot(c.current));
    if (c.expected) {
        EXPECT_EQ(got, QString::fromLatin1(*c.expected));
    } else {
        EXPECT_FALSE(got);
    }
}
// In the first case "b" has changed and "c" is new, and the lower of the two in the list wins. A
// change higher up still moves the highlight away from "b". With no change the old highlight
// stays, even though it is not the last line. If the highlighted line is gone, or there was no
// snapshot before, the last line is taken; without lines there is none.
INSTANTIATE_TEST_SUITE_P(
    Display, DisplayHighlight,
    ::testing::Values(
        HighlightCase{"lowest_new_or_changed", {{"a", 1}, {"b", 1}}, {}, {{"a", 1}, {"b", 2}, {"c", 1}}, false, "c"},
        HighlightCase{"changed_above", {{"a", 1}, {"b", 1}}, "b", {{"a", 2}, {"b", 1}}, false, "a"},
        HighlightCase{"unchanged_keeps", {{"a", 1}, {"b", 1}}, "a", {{"a", 1}, {"b", 1}}, false, "a"},
        HighlightCase{"removed_goes_last", {{"a", 1}, {"b", 1}}, "b", {{"a", 1}}, false, "a"},
        HighlightCase{"first_snapshot_last_line", {}, {}, {{"a", 1}, {"b", 1}}, true, "b"},
        HighlightCase{"no_lines_none", {{"a", 1}}, "a", {}, false, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// The received amount and the change are optional here because only some payments have them.
SalePayment payment(PayMethod method, std::int64_t amount, std::optional<std::int64_t> received = std::nullopt,
                    std::int64_t change = 0) {
    SalePayment p;
    p.method = method;
    p.amountMinor = amount;
    p.cashReceivedMinor = received;
    p.changeMinor = change;
    return p;
}

TEST(DisplayMapper, PaidSummaryAndQrPayment) {
    SaleOutcome outcome;
    outcome.sale.totalMinor = 1200;
    // Two payments of equal size: the first, in cash, names the method. Its 1000 received less the
    // 600 paid gives the 400 of change.
    outcome.sale.payments = {payment(PayMethod::cash, 600, 1000, 400), payment(PayMethod::card, 600)};
    outcome.changeMinor = 400;
    EXPECT_EQ(displayPaidFromOutcome(outcome),
              (DisplayPaid{.totalMinor = 1200, .method = u"cash"_s, .receivedMinor = 1000, .changeMinor = 400}));

    // Without a change on the outcome or on the sale, the payments are added up: 5 + 7 = 12.
    outcome.changeMinor = 0;
    // The largest payment names the method, here the 1000 by QR in second place. The cash payment
    // records nothing as received, so its own amount, 100, is used.
    outcome.sale.payments = {payment(PayMethod::card, 200, std::nullopt, 5), payment(PayMethod::ovraPay, 1000, {}, 7),
                             payment(PayMethod::cash, 100)};
    EXPECT_EQ(displayPaidFromOutcome(outcome),
              (DisplayPaid{.totalMinor = 1200, .method = u"ovra_pay"_s, .receivedMinor = 100, .changeMinor = 12}));
    // A change recorded on the sale goes before the sum of the payments, so 50 replaces 12.
    outcome.sale.changeMinor = 50;
    EXPECT_EQ(displayPaidFromOutcome(outcome).changeMinor, 50);

    // Without payments, the method and the amount received stay empty and are not given invented
    // values.
    outcome.sale.payments.clear();
    const DisplayPaid none = displayPaidFromOutcome(outcome);
    EXPECT_FALSE(none.method);
    EXPECT_FALSE(none.receivedMinor);

    Sale sale;
    sale.totalMinor = 24000;
    // The time is given in UTC, so the expected milliseconds do not depend on the time zone of the
    // machine that runs the test.
    sale.ovraPay = OvraPayCharge{.paymentUrl = u"https://pay.test/c"_s,
                                 .expiresAt = QDateTime(QDate(2024, 3, 15), QTime(10, 10), Qt::UTC)};
    EXPECT_EQ(displayPaymentFromSale(sale),
              (DisplayPayment{.amountMinor = 24000, .qrUrl = u"https://pay.test/c"_s, .expiresAtMs = 1710497400000}));
}

// ---- Flow, controller and window link on one scope ----

// The platform's further windows, in memory: every message is recorded and answered at once by a script.
class ScriptedWindows final : public MultiWindowPlatform {
public:
    QCoro::Task<AppWindowHandle> createWindow(QString arguments, bool hidden) override {
        // Thrown inside a coroutine, so it reaches the caller when the task is awaited, as a real
        // failure would.
        if (failCreate) throw std::runtime_error("no display");
        const AppWindowHandle handle{.id = nextId++, .arguments = arguments};
        // The window counts as open but is shown only if the caller did not ask for a hidden one.
        open[handle.id] = !hidden;
        log << u"create %1"_s.arg(arguments);
        co_return handle;
    }
    QCoro::Task<> show(std::int64_t id) override {
        open[id] = true;
        log << u"show %1"_s.arg(id);
        co_return;
    }
    QCoro::Task<> hide(std::int64_t id) override {
        open[id] = false;
        log << u"hide %1"_s.arg(id);
        co_return;
    }
    QCoro::Task<std::vector<AppWindowHandle>> windows() override {
        std::vector<AppWindowHandle> out;
        for (const auto &[id, shown] : open) out.push_back({.id = id});
        co_return out;
    }
    // Plays the display's side of the messages. Pings and snapshots are counted or stored apart
    // and kept out of the log, so the log holds only the life of the windows and can be compared
    // as a whole.
    QCoro::Task<QVariant> invoke(std::int64_t id, QString method, QVariant argument) override {
        if (method == u"ping") {
            ++pings;
            // The first pings fail as they would while the new window has no handler yet; with
            // pingsUnanswered at 4, the fifth is the first to succeed.
            if (pings <= pingsUnanswered)
                throw WindowMessageError(WindowMessageError::Kind::noHandler, "no handler yet");
            co_return true;
        }
        if (method == u"snapshot") {
            // Stored before the possible failure, so "sent" also holds the snapshots that were
            // lost. Tests that count it count attempts, not deliveries.
            sent << argument.toString();
            if (failSnapshots > 0) {
                --failSnapshots;
                throw WindowMessageError(WindowMessageError::Kind::failed, "lost");
            }
            co_return true;
        }
        log << u"%1 %2"_s.arg(method).arg(id);
        // The window goes only if it agrees to close. Otherwise it stays in the map and the answer
        // is false, which leads the host to hide it.
        if (method == u"close" && closeAnswer) open.erase(id);
        co_return closeAnswer;
    }
    // Removes the window without a close message, then announces the change, which is how the
    // register can learn of it.
    void closeByHand(std::int64_t id) {
        open.erase(id);
        emit windowsChanged();
    }

    // Window id to whether it is shown; a closed window has no entry.
    std::map<std::int64_t, bool> open;
    QStringList log;
    QStringList sent;
    int pings = 0;
    int pingsUnanswered = 0;
    int failSnapshots = 0;
    bool closeAnswer = true;
    bool failCreate = false;
    // Ids are not used twice, so "show 2" in a log proves that a second window was made.
    std::int64_t nextId = 1;
};

// Joins the real controller, flow and ticket on one scope, with only the windows, clock, session
// and preferences replaced. Time moves when a test moves it, which lets the tests check delays to
// the millisecond.
class DisplayRig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Loaded from a file in a temporary folder, so a test can load the same file again as the
        // next start would.
        preferences = std::make_shared<SharedPreferences>(SharedPreferences::load(dir.filePath(u"prefs.json"_s)));
    }
    // Built on first use, so that a test can set the script of the windows beforehand or replace
    // the preferences.
    Scope &scope() {
        if (!scope_) {
            scope_ = std::make_unique<Scope>(std::vector<Override>{
                overrideWithValue(sharedPreferencesProvider, preferences),
                overrideWithValue(clockProvider, static_cast<Clock *>(&clock)),
                overrideWithValue(posContextProvider, session),
                overrideWithValue(multiWindowPlatformProvider, std::shared_ptr<MultiWindowPlatform>(windows))});
            // Listening creates the controller and keeps it in use, so it follows the ticket and
            // the flow even in tests that never read it.
            keep = scope_->listen(customerDisplayControllerProvider, [](const auto &, bool) {});
        }
        return *scope_;
    }
    std::shared_ptr<CustomerDisplayController> controller() {
        return scope().read(customerDisplayControllerProvider.notifier());
    }
    std::shared_ptr<DisplayFlowNotifier> flow() { return scope().read(displayFlowProvider.notifier()); }
    std::shared_ptr<TicketNotifier> ticket() { return scope().read(ticketProvider.notifier()); }
    // Changes a copy of the state and sets it back, so that those listening are told of the new
    // line.
    void addLine(const QString &key, std::int64_t price) {
        auto t = ticket()->state();
        t.lines.push_back(line(key, price));
        ticket()->setState(t);
    }
    // Lets queued work (cell changes, detached coroutines) run, then moves the fake clock.
    void run(std::chrono::milliseconds by = 0ms) {
        // Several rounds, because one piece of work can queue another. They come before the clock
        // moves: a change still in the queue would otherwise start its delay too late, and the
        // tests that count milliseconds would be off.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            scope().flush();
        }
        clock.advance(by);
        // A second pass for whatever the timers have just started, so that its effects can be seen
        // on return.
        QCoreApplication::processEvents();
        scope().flush();
    }
    // The extra run lets the first ping and its answer through, so with a willing display the
    // first snapshot has been sent on return.
    void openDisplay() {
        test::waitFor(controller()->open());
        run();
    }
    // Needs at least one attempt in "sent"; tests check the size first where that is in doubt.
    [[nodiscard]] CustomerDisplaySnapshot lastSent() const {
        return CustomerDisplaySnapshot::decode(windows->sent.back());
    }

    QTemporaryDir dir;
    std::shared_ptr<SharedPreferences> preferences;
    test::FakeClock clock;
    std::shared_ptr<PosContextController> session = std::make_shared<PosContextController>();
    std::shared_ptr<ScriptedWindows> windows = std::make_shared<ScriptedWindows>();
    // Members are destroyed in reverse order: the subscription goes first, then the scope, and the
    // clock, windows and preferences that the scope uses go after it.
    std::unique_ptr<Scope> scope_;
    Subscription keep;
};

TEST_F(DisplayRig, PaidShowsEightSecondsThenThanksFiveThenRests) {
    const DisplayPaid summary{.totalMinor = 900};
    flow()->paid(summary);
    EXPECT_EQ(flow()->state(), (DisplayFlow{.stage = DisplayStage::paid, .paid = summary}));
    // One millisecond before the end of the eight seconds and then exactly at it, which pins the
    // limit on both sides.
    clock.advance(7999ms);
    EXPECT_EQ(flow()->state().stage, DisplayStage::paid);
    clock.advance(1ms);
    // The thanks stage still carries the summary, because the snapshot takes its total from there.
    EXPECT_EQ(flow()->state(), (DisplayFlow{.stage = DisplayStage::thanks, .paid = summary}));
    clock.advance(5000ms);
    EXPECT_EQ(flow()->state(), DisplayFlow{});
}

TEST_F(DisplayRig, ANewTicketLineEndsThePaidScreensAtOnce) {
    (void)controller();
    flow()->paid({.totalMinor = 900});
    // Three of the eight seconds, so the timer for the paid screen is still running when the line
    // arrives.
    clock.advance(3000ms);
    addLine(u"a"_s, 100);
    run();
    EXPECT_EQ(flow()->state(), DisplayFlow{});
    // Well past the remaining five seconds and the five of the thanks screen. A timer left running
    // would have brought back the thanks stage by now.
    clock.advance(20000ms);
    EXPECT_EQ(flow()->state(), DisplayFlow{});
}

TEST_F(DisplayRig, TransferAndAwaitRules) {
    const DisplayTransfer transfer{.bankName = u"BHD"_s, .amountMinor = 500};
    flow()->showTransfer(transfer);
    EXPECT_EQ(flow()->state().transfer, transfer);
    const DisplayPayment payment{.amountMinor = 500};
    flow()->awaitPayment(payment);
    // Compared as a whole, which also shows that the transfer shown before has been dropped.
    EXPECT_EQ(flow()->state(), (DisplayFlow{.stage = DisplayStage::awaitingPayment, .payment = payment}));
    flow()->showTransfer(transfer);  // ignored while a payment is awaited
    EXPECT_FALSE(flow()->state().transfer);
    flow()->paid({.totalMinor = 500});
    flow()->endAwaitPayment();  // the sale was found paid first: the paid screens run their course
    EXPECT_EQ(flow()->state().stage, DisplayStage::paid);
    // Back to rest, so that the check on clearTransfer starts with nothing held.
    flow()->resetAfterSale();
    // Counts notifications and not values: setting an equal state again should not be announced.
    int changes = 0;
    auto counting = scope().listen(displayFlowProvider, [&](const auto &, const DisplayFlow &) { ++changes; });
    flow()->clearTransfer();  // nothing held: no new state, so no new snapshot
    run();
    EXPECT_EQ(changes, 0);
}

TEST(DisplayLocale, EnglishOnlyForEnglish) {
    // A language chosen in the app goes before that of the system, in both directions.
    EXPECT_EQ(displayLocaleCode(AppLocale{u"en"_s}, QLocale(u"es"_s)), u"en"_s);
    EXPECT_EQ(displayLocaleCode(AppLocale{u"es"_s}, QLocale(u"en"_s)), u"es"_s);
    // A system in a third language gets Spanish, not English; a regional English such as en_US
    // still counts as English.
    EXPECT_EQ(displayLocaleCode(std::nullopt, QLocale(u"fr_FR"_s)), u"es"_s);
    EXPECT_EQ(displayLocaleCode(std::nullopt, QLocale(u"en_US"_s)), u"en"_s);
}

TEST_F(DisplayRig, ABurstOfChangesSendsOnceAHundredMillisecondsAfterTheLast) {
    openDisplay();
    ASSERT_EQ(windows->sent.size(), 1);  // the display answered its first ping: the current snapshot at once
    EXPECT_EQ(lastSent().phase, DisplayPhase::idle);
    // Ten changes 20 ms apart take 200 ms, and each restarts the 100 ms delay. The whole test
    // stays under the 300 ms after which a send would go out anyway.
    for (int i = 0; i < 10; ++i) {
        addLine(u"k%1"_s.arg(i), 100);
        run(20ms);
    }
    EXPECT_EQ(windows->sent.size(), 1);
    // The loop has already let 20 ms pass since the last change, so 79 more make 99 and one more
    // makes 100.
    run(79ms);
    EXPECT_EQ(windows->sent.size(), 1);
    run(1ms);
    ASSERT_EQ(windows->sent.size(), 2);
    EXPECT_EQ(lastSent().lines.size(), 10u);
    // All ten lines are new to the display at once, and the lowest of them is highlighted.
    EXPECT_EQ(lastSent().highlightKey, u"k9"_s);

    // A recomputation to the same values sends nothing.
    controller()->schedule();
    // Far longer than the delay, so the scheduled work has certainly run: the text was the same
    // and nothing went out.
    run(200ms);
    EXPECT_EQ(windows->sent.size(), 2);
}

TEST_F(DisplayRig, AKeptUpBurstStillReachesTheCustomerEveryThreeHundredMilliseconds) {
    openDisplay();
    ASSERT_EQ(windows->sent.size(), 1);
    // A held "+" or a scanner burst: a change every 50 ms for three seconds.
    std::vector<int> linesSeen;
    // Changes every 50 ms would restart a delay of 100 ms for ever. Only the upper limit on the
    // wait lets anything through here.
    for (int i = 0; i < 60; ++i) {
        addLine(u"k%1"_s.arg(i), 100);
        const auto before = windows->sent.size();
        run(50ms);
        // Notes how many lines the display saw at each send, which shows both the rhythm and that
        // no send was out of date.
        if (windows->sent.size() > before) linesSeen.push_back(static_cast<int>(lastSent().lines.size()));
    }
    // A send every 300 ms of the burst, each with every line added until then.
    ASSERT_EQ(linesSeen.size(), 10u);
    // Six changes fit into 300 ms, so the sends carry 6, 12, 18 and so on up to 60 lines.
    for (std::size_t n = 0; n < linesSeen.size(); ++n) EXPECT_EQ(linesSeen[n], static_cast<int>(6 * (n + 1)));
    run(100ms);
    EXPECT_EQ(lastSent().lines.size(), 60u);
}

TEST_F(DisplayRig, OpeningWaitsForTheDisplayAndSendsOnceItAnswers) {
    // Set before opening, because the first ping goes out while the display is being opened.
    windows->pingsUnanswered = 4;
    openDisplay();
    EXPECT_TRUE(scope().read(customerDisplayControllerProvider));
    // The window is made and shown at once, without waiting for an answer; only the snapshots
    // wait.
    EXPECT_EQ(windows->log, QStringList({uR"(create {"type":"customer_display"})"_s, u"show 1"_s}));
    EXPECT_TRUE(windows->sent.isEmpty());
    // The first ping went out on opening, and three more follow at 250 ms intervals, all without
    // an answer.
    run(750ms);
    EXPECT_EQ(windows->pings, 4);
    EXPECT_TRUE(windows->sent.isEmpty());
    run(250ms);
    EXPECT_EQ(windows->pings, 5);
    EXPECT_EQ(windows->sent.size(), 1);
    // Once it is answered, the pinging stops for good.
    run(10000ms);
    EXPECT_EQ(windows->pings, 5);

    // Open again while open: nothing.
    openDisplay();
    // Still the one "create" and the one "show".
    EXPECT_EQ(windows->log.size(), 2);
}

TEST_F(DisplayRig, SixtyUnansweredPingsStopTheLoopButTheDisplayStaysOpen) {
    // More than the loop will ever try, so no ping is answered.
    windows->pingsUnanswered = 1000;
    openDisplay();
    run(60s);
    EXPECT_EQ(windows->pings, 60);
    // Giving up on the handshake does not turn the display off: the window is there, and the state
    // must keep saying so.
    EXPECT_TRUE(scope().read(customerDisplayControllerProvider));
    // A display that has not answered gets no snapshots, however much the ticket changes.
    addLine(u"a"_s, 100);
    run(1s);
    EXPECT_TRUE(windows->sent.isEmpty());
}

TEST_F(DisplayRig, AfterAFailedSendTheHandshakeRestartsAndTheCurrentSnapshotGoesAgain) {
    openDisplay();
    ASSERT_EQ(windows->sent.size(), 1);
    // The next snapshot fails and the one after it goes through.
    windows->failSnapshots = 1;
    addLine(u"a"_s, 100);
    run(100ms);
    ASSERT_EQ(windows->sent.size(), 2);      // sent, and lost
    EXPECT_FALSE(controller()->lastText());  // not counted as delivered
    const int pingsBefore = windows->pings;
    // The retry does not send directly: it first waits 250 ms and pings, and the answer to that
    // ping brings the snapshot.
    run(250ms);
    EXPECT_EQ(windows->pings, pingsBefore + 1);
    ASSERT_EQ(windows->sent.size(), 3);  // the display answered: the same snapshot again
    // Nothing changed in between, so the text is the same. Had the lost one counted as delivered,
    // the comparison of texts would have held it back.
    EXPECT_EQ(windows->sent[2], windows->sent[1]);
    EXPECT_EQ(controller()->lastText(), windows->sent[2]);
    // After the recovery, changes follow the usual delay again.
    addLine(u"b"_s, 100);
    run(100ms);
    EXPECT_EQ(windows->sent.size(), 4);
    EXPECT_EQ(lastSent().lines.size(), 2u);
}

TEST_F(DisplayRig, ADisplayThatRefusesEverySnapshotIsNotAskedForEver) {
    openDisplay();
    // Pings are still answered while every snapshot is refused. Without a limit, the ping and the
    // failed send would follow each other for ever.
    windows->failSnapshots = 1000;
    addLine(u"a"_s, 100);
    run(100ms);
    run(60s);
    // The 1 is the snapshot delivered on opening; the others are the refused ones, up to the
    // limit.
    EXPECT_EQ(windows->sent.size(), MultiWindowCustomerDisplayHost::kMaxFailedSends + 1);
}

TEST_F(DisplayRig, ClosingForgetsAClosedWindowAndHidesOneThatStayed) {
    openDisplay();
    test::waitFor(controller()->close());
    EXPECT_FALSE(scope().read(customerDisplayControllerProvider));
    // The window agreed to close, so there is no "hide" after it.
    EXPECT_EQ(windows->log.back(), u"close 1"_s);
    openDisplay();
    // The first three entries are create, show and close. What follows proves that a new window
    // was made, with id 2.
    EXPECT_EQ(windows->log.mid(3), QStringList({uR"(create {"type":"customer_display"})"_s, u"show 2"_s}));

    // From here the window refuses to close, as on a platform that cannot do it.
    windows->closeAnswer = false;
    test::waitFor(controller()->close());
    // Five entries came before. Hiding is the way out when the window stays, and the host still
    // remembers its id.
    EXPECT_EQ(windows->log.mid(5), QStringList({u"close 2"_s, u"hide 2"_s}));
    openDisplay();
    EXPECT_EQ(windows->log.back(), u"show 2"_s);  // the same window again
    // Every open that the display answers sends the current snapshot, even the very text sent before.
    ASSERT_EQ(windows->sent.size(), 3);
    // On a new opening the text is not compared with the last one sent, because the display may
    // have lost what it showed.
    EXPECT_EQ(windows->sent[2], windows->sent[0]);
}

TEST_F(DisplayRig, ClosingTheWindowByHandTurnsTheDisplayOff) {
    openDisplay();
    // The first window has id 1, since the ids start there.
    windows->closeByHand(1);
    run();
    EXPECT_FALSE(scope().read(customerDisplayControllerProvider));
    openDisplay();
    // The old id has been forgotten, so opening again makes a second window and does not try to
    // show the first.
    EXPECT_EQ(windows->log.back(), u"show 2"_s);
}

TEST_F(DisplayRig, AWindowThatCannotBeMadeLeavesTheDisplayOff) {
    windows->failCreate = true;
    // The failure reaches whoever asked for the display, and the state must not be left at "open".
    EXPECT_THROW(test::waitFor(controller()->open()), std::runtime_error);
    EXPECT_FALSE(scope().read(customerDisplayControllerProvider));
}

TEST_F(DisplayRig, AutoOpenOpensAfterTheFirstFrameOnlyWhenStored) {
    (void)scope();
    // The first start, with nothing stored: a full run of the queue opens no window.
    run();
    EXPECT_TRUE(windows->log.isEmpty());
    // Waiting for the task matters: the file is read again below and must hold the choice by then.
    test::waitFor(scope().read(displayAutoOpenProvider.notifier())->set(true));
    EXPECT_EQ(preferences->getBool("customer_display_auto_open"), true);
    EXPECT_TRUE(windows->log.isEmpty());  // setting it opens nothing

    // The next start, with the choice stored.
    keep.cancel();
    scope_.reset();
    // Read from disk again, not carried over in memory, so this also shows that the choice was
    // really written.
    preferences = std::make_shared<SharedPreferences>(SharedPreferences::load(dir.filePath(u"prefs.json"_s)));
    (void)scope();
    // Building the scope alone opens nothing; the window comes once the event loop has run.
    EXPECT_TRUE(windows->log.isEmpty());
    run();
    EXPECT_EQ(windows->log, QStringList({uR"(create {"type":"customer_display"})"_s, u"show 1"_s}));
    EXPECT_TRUE(scope().read(customerDisplayControllerProvider));
}

}  // namespace
}  // namespace ovra
