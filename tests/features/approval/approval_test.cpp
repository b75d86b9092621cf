// Supervisor approval: who may authorise, who is chosen, when the PIN goes out, the refusals, the lock countdown,
// the details of each case, and the sheet driven over the fake server.

#include "features/approval/approval.h"
#include "features/approval/approval_elements.h"
#include "features/approval/approval_flow.h"
#include "features/approval/supervisor_approval_sheet.h"
#include "support/screen_rig/signed_in_rig.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/auth/auth_controller.h"
#include "core/money/pos_totals.h"
#include "core/prefs/shared_preferences.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"
#include "core/state/sync_links.h"
#include "widgets/overlay/app_sheet.h"
#include "core/state/session_context.h"
#include "l10n/app_localizations.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/screen_rig.h"
#include "support/screenshots/screenshots.h"
#include "support/spin.h"
#include "support/wait.h"
#include "widgets/base/app_text.h"
#include "widgets/navigation/overlay_result.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace ovra::test {
namespace {

// Both tables are made once, before the first test runs, and are read through `*en` and `*es`, so
// the parameterised cases below can check one input against two languages.
const auto en = lookupAppLocalizations(u"en"_s);
const auto es = lookupAppLocalizations(u"es"_s);

// The name is the id in capitals, so person "b" shows up as "B" in the status texts that the flow
// tests compare. Leaving out the permissions gives an entry with no list at all, which is
// different from an empty set. Passing no PIN length makes the flow treat the length as unknown.
RosterEntry person(const char *id, std::optional<std::set<QString>> permissions = std::nullopt,
                   std::optional<std::int64_t> pinLength = 4) {
    RosterEntry e;
    e.id = QString::fromLatin1(id);
    e.name = QString::fromLatin1(id).toUpper();
    e.pinLength = pinLength;
    e.permissions = std::move(permissions);
    return e;
}

// ---- who may authorise, who is chosen ----

TEST(ApprovalRules, CandidatesFollowThePermissionOfEveryAction) {
    // A missing permission list lets the person authorise, while an empty set authorises nothing.
    // The two must stay apart: reading "no list" as "no rights" would leave `free` out of both
    // candidate lists below.
    const RosterEntry noList = person("free");
    // This person holds seven rights but not the one for assigning staff to oneself, so `boss`
    // passes for a void and fails for that single action.
    const RosterEntry allButStaff = person(
        "boss", std::set<QString>{u"pos.discount.unlimited"_s, u"pos.price.override"_s, u"pos.void"_s, u"pos.refund"_s,
                                  u"pos.invoice"_s, u"pos.credit.override"_s, u"pos.credit.manage"_s});
    const RosterEntry empty = person("none", std::set<QString>{});
    EXPECT_TRUE(canAuthorize(noList, ApprovalAction::staffSelfAssign));
    EXPECT_FALSE(canAuthorize(allButStaff, ApprovalAction::staffSelfAssign));
    EXPECT_TRUE(canAuthorize(allButStaff, ApprovalAction::voidSale));
    EXPECT_FALSE(canAuthorize(empty, ApprovalAction::discount));

    // One person has to cover all the actions asked for together. For discount plus staff
    // assignment only `free` remains, since `boss` lacks the second right and `none` lacks both.
    // For a discount alone `free` and `boss` both qualify, which gives two.
    const auto both =
        approvalCandidates({noList, allButStaff, empty}, {ApprovalAction::discount, ApprovalAction::staffSelfAssign});
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both.front().id, u"free"_s);
    EXPECT_EQ(approvalCandidates({noList, allButStaff, empty}, {ApprovalAction::discount}).size(), 2u);
}

// `last` is the approver id stored on the device and `expected` the id that should be chosen. An
// empty `expected` means the choice is left to a tap.
struct PreselectCase {
    const char *name;
    std::vector<const char *> candidates;
    std::optional<QString> last;
    std::optional<QString> expected;
};
class Preselect : public ::testing::TestWithParam<PreselectCase> {};
TEST_P(Preselect, ChoosesTheOnlyOneOrTheLastApprover) {
    std::vector<RosterEntry> candidates;
    for (const char *id : GetParam().candidates) candidates.push_back(person(id));
    // Only the ids are compared, and a missing choice becomes an empty optional, so "nobody
    // chosen" can be checked in the same way as a person.
    const auto chosen = preselectedSupervisor(candidates, GetParam().last);
    EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, GetParam().expected);
}
// The stored id counts only when it picks among several candidates. With "a" alone, "a" is chosen
// although "b" is stored; with "a" and "b", a stored "zz" matches neither and nobody is chosen.
// With no candidates the stored "a" must not bring anyone back.
INSTANTIATE_TEST_SUITE_P(
    Approval, Preselect,
    ::testing::Values(PreselectCase{"only_one_wins_over_the_stored_id", {"a"}, u"b"_s, u"a"_s},
                      PreselectCase{"two_and_no_stored_id", {"a", "b"}, std::nullopt, std::nullopt},
                      PreselectCase{"two_and_a_stranger_stored", {"a", "b"}, u"zz"_s, std::nullopt},
                      PreselectCase{"two_and_the_second_stored", {"a", "b"}, u"b"_s, u"b"_s},
                      PreselectCase{"nobody", {}, u"a"_s, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Order matters here because the wire names are compared as a list: discount, staff, discount
// becomes discount, staff.
TEST(ApprovalRules, ActionsOfARequestKeepTheirFirstOccurrence) {
    const std::vector<ApprovalContext> contexts{{.action = ApprovalAction::discount},
                                                {.action = ApprovalAction::staffSelfAssign},
                                                {.action = ApprovalAction::discount}};
    EXPECT_EQ(wiresOf(actionsOf(contexts)), (std::vector<QString>{u"discount"_s, u"pos.staff.self_assign"_s}));
    EXPECT_EQ(contextsOf({.action = ApprovalAction::voidSale}).size(), 1u);
    // The listed infos take the place of the request's own action: the result is 3, not 4, so the
    // void is not added to them. The repeated discount is still counted here; only `actionsOf`
    // drops repeats.
    EXPECT_EQ(contextsOf({.action = ApprovalAction::voidSale, .infos = contexts}).size(), 3u);
    // The wire name and the enumerator differ for a void, so converting by the enumerator's
    // spelling would not work.
    EXPECT_EQ(approvalActionFromWire(u"void"_s), ApprovalAction::voidSale);
    EXPECT_EQ(labelOf(ApprovalAction::discount, *en), u"A discount above your limit"_s);
    EXPECT_EQ(kindOf(ApprovalAction::invoice, *es), u"Crédito fiscal B01"_s);
}

// `details` is the JSON that comes with the error code. A null value stands for an error without
// details.
struct ProblemCase {
    const char *name;
    const char *code;
    Json details;
    const char *english;
    const char *spanish;
};
class Refusals : public ::testing::TestWithParam<ProblemCase> {};
TEST_P(Refusals, ReadInBothLanguages) {
    const auto &c = GetParam();
    // The exception carries "x" as its own message, and no expected text contains it. The wording
    // must therefore come from the code and the details, in the language passed in.
    const auto error = std::make_exception_ptr(ApiException(QString::fromLatin1(c.code), u"x"_s, 401, c.details));
    EXPECT_EQ(pinProblemMessage(error, *en), QString::fromUtf8(c.english));
    EXPECT_EQ(pinProblemMessage(error, *es), QString::fromUtf8(c.spanish));
}
// The number of attempts chooses between singular and plural, as in "1 attempt" and "3 attempts".
// The string "3" is not accepted as a count, so the message falls back to the one without a
// number.
INSTANTIATE_TEST_SUITE_P(
    Approval, Refusals,
    ::testing::Values(ProblemCase{"one_left", "PIN_INVALID", Json{{"attempts_left", 1}}, "Wrong PIN. 1 attempt left.",
                                  "PIN incorrecto. Te queda 1 intento."},
                      ProblemCase{"three_left", "PIN_INVALID", Json{{"attempts_left", 3}},
                                  "Wrong PIN. 3 attempts left.", "PIN incorrecto. Te quedan 3 intentos."},
                      ProblemCase{"count_not_a_whole_number", "PIN_INVALID", Json{{"attempts_left", "3"}},
                                  "Wrong PIN. Try again.", "PIN incorrecto. Inténtalo de nuevo."},
                      ProblemCase{"inactive", "EMPLOYEE_INACTIVE", nullptr,
                                  "Your access is not active. Talk to the manager.",
                                  "Tu acceso no está activo. Habla con el encargado."}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- details of each case ----

struct DetailCase {
    const char *name;
    // A function and not a finished context, because the detail text is fixed in one language when
    // it is built. Each case is therefore built twice, once with each table.
    std::function<ApprovalContext(const AppLocalizations &)> build;
    const char *english;
    const char *spanish;
};

class ApprovalDetailsTexts : public ::testing::TestWithParam<DetailCase> {};

TEST_P(ApprovalDetailsTexts, ReadAsTheCasesDoInBothLanguages) {
    const auto &c = GetParam();
    // A missing detail is compared as an empty string, so a builder that returns none fails the
    // comparison instead of reading an empty optional.
    EXPECT_EQ(c.build(*en).detail.value_or(QString()), QString::fromUtf8(c.english));
    EXPECT_EQ(c.build(*es).detail.value_or(QString()), QString::fromUtf8(c.spanish));
}

// Amounts are in minor units, so 1000 reads as RD$10.00. A discount of 1000 on a gross of 3000 is
// 33.33 %, shown as 33.3 %. With a gross of 0 there is nothing to divide by and the percentage is
// left out. A price equal to the current one, or not typed yet, reads as the current price and not
// as a change.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApprovalDetailsTexts,
    ::testing::Values(
        DetailCase{"discount_total_a_third",
                   [](const AppLocalizations &l) { return ApprovalDetails::discountTotal(l, u"DOP"_s, 1000, 3000); },
                   "33.3 % · RD$10.00 off", "33.3 % · RD$10.00 de descuento"},
        DetailCase{"discount_total_without_gross",
                   [](const AppLocalizations &l) { return ApprovalDetails::discountTotal(l, u"DOP"_s, 1000, 0); },
                   "RD$10.00 off", "RD$10.00 de descuento"},
        DetailCase{
            "price_from_to",
            [](const AppLocalizations &l) { return ApprovalDetails::price(l, u"DOP"_s, 12500, u"Tinte"_s, 9900); },
            "Tinte · from RD$125.00 to RD$99.00", "Tinte · de RD$125.00 a RD$99.00"},
        DetailCase{
            "price_unchanged_is_the_current_price",
            [](const AppLocalizations &l) { return ApprovalDetails::price(l, u"DOP"_s, 10000, u"Jabón"_s, 10000); },
            "Jabón · current price RD$100.00", "Jabón · precio actual RD$100.00"},
        DetailCase{"price_not_typed_yet",
                   [](const AppLocalizations &l) { return ApprovalDetails::price(l, u"DOP"_s, 12500, u"Tinte"_s); },
                   "Tinte · current price RD$125.00", "Tinte · precio actual RD$125.00"},
        DetailCase{
            "line_discount_percent_as_typed",
            [](const AppLocalizations &l) {
                // The percentage is taken from the first amount: 12.5 % of 20000 is 2500, shown as
                // RD$25.00.
                return ApprovalDetails::discount(l, 20000, u"DOP"_s, Discount{DiscountType::percent, 12.5}, u"Corte"_s);
            },
            "Corte · 12.5 % · RD$25.00 off", "Corte · 12.5 % · RD$25.00 de descuento"},
        // A 15 % ticket discount after a line discount: taken from 1,097.50, not from the gross 1,122.50.
        DetailCase{"ticket_discount_on_its_base",
                   [](const AppLocalizations &l) {
                       // 15 % of 109750 is 16462.5 minor units, and the half goes up to give
                       // RD$164.63. Taken from the gross, the result would be RD$168.38, so the
                       // caller has to pass the amount left after the line discounts.
                       return ApprovalDetails::discount(l, 109750, u"DOP"_s, Discount{DiscountType::percent, 15});
                   },
                   "15 % · RD$164.63 off", "15 % · RD$164.63 de descuento"},
        DetailCase{"fixed_discount",
                   [](const AppLocalizations &l) {
                       // For a fixed discount the value is itself in minor units, so 1500 is
                       // RD$15.00, and no percentage is put in front.
                       return ApprovalDetails::discount(l, 20000, u"DOP"_s, Discount{DiscountType::fixed, 1500});
                   },
                   "RD$15.00 off", "RD$15.00 de descuento"},
        DetailCase{
            "credit_over_by",
            [](const AppLocalizations &l) { return ApprovalDetails::creditOverLimit(l, 7000, 15000, u"DOP"_s, false); },
            "Over by RD$80.00", "Excede en RD$80.00"},
        DetailCase{"credit_with_room_is_over_by_nothing",
                   [](const AppLocalizations &l) {
                       // The excess is the amount minus the room left, 15000 - 7000 = 8000 in the
                       // case above, and it stops at zero: 20000 - 50000 must not show a negative
                       // sum. When the last argument is true, as in the next case, the overdue
                       // text replaces the sum altogether.
                       return ApprovalDetails::creditOverLimit(l, 50000, 20000, u"DOP"_s, false);
                   },
                   "Over by RD$0.00", "Excede en RD$0.00"},
        DetailCase{
            "credit_overdue",
            [](const AppLocalizations &l) { return ApprovalDetails::creditOverLimit(l, 0, 20000, u"DOP"_s, true); },
            "Account has an overdue balance", "Cuenta con saldo vencido"},
        DetailCase{"sale_return",
                   [](const AppLocalizations &l) {
                       return ApprovalDetails::sale(l, ApprovalAction::refund, u"DOP"_s, u"C1-0007"_s);
                   },
                   "Return from sale C1-0007", "Devolver de la venta C1-0007"},
        DetailCase{"credit_unblock",
                   [](const AppLocalizations &l) { return ApprovalDetails::creditBlock(l, false, u"Rosa"_s); },
                   "Unblock Rosa", "Desbloquear a Rosa"},
        DetailCase{
            "credit_account_limit",
            [](const AppLocalizations &l) { return ApprovalDetails::creditAccount(l, u"Rosa"_s, u"DOP"_s, 500000); },
            "Rosa · limit RD$5,000.00", "Rosa · límite RD$5,000.00"}),
    [](const auto &info) { return std::string(info.param.name); });

// 12.25 rounds up to 12.3, and 9.96 rounds to 10.0, which is written without its decimal.
// `totalMinor` of a credit case stays the full 20000 even though the text says it is over by
// nothing. A discount leaves `totalMinor` empty.
TEST(ApprovalDetailsNumbers, PercentsRoundToOneDecimalAndTheCreditAmountStays) {
    EXPECT_EQ(ApprovalDetails::percentText(12.25), u"12.3"_s);
    EXPECT_EQ(ApprovalDetails::percentText(10.0), u"10"_s);
    EXPECT_EQ(ApprovalDetails::percentText(9.96), u"10"_s);
    EXPECT_EQ(ApprovalDetails::creditOverLimit(*en, 50000, 20000, u"DOP"_s, false).totalMinor, 20000);
    EXPECT_FALSE(ApprovalDetails::discount(*en, 10000, u"DOP"_s, Discount{DiscountType::percent, 12}).totalMinor);
}

// The first two arguments of `setState` are the digits typed and the known PIN length. Without a
// length there are at least four boxes, and a fifth digit adds a box. The current box is the next
// one to fill, so it is -1 once five digits fill five boxes. The shake starts and ends at no
// offset, so the boxes come to rest where they were.
TEST(ApprovalElements, PinBoxesGrowWithAnUnknownLengthAndShakeDiesOut) {
    PinBoxes boxes;
    boxes.setState(0, std::nullopt, false, false, {});
    EXPECT_EQ(boxes.boxCount(), 4);
    EXPECT_EQ(boxes.currentBox(), 0);
    boxes.setState(5, std::nullopt, false, false, {});
    EXPECT_EQ(boxes.boxCount(), 5);
    EXPECT_EQ(boxes.currentBox(), -1);
    boxes.setState(2, 4, false, false, {});
    EXPECT_EQ(boxes.boxCount(), 4);
    EXPECT_EQ(boxes.currentBox(), 2);
    EXPECT_DOUBLE_EQ(PinBoxes::shakeOffset(0), 0);
    EXPECT_NEAR(PinBoxes::shakeOffset(1), 0, 1e-9);
    EXPECT_GT(std::abs(PinBoxes::shakeOffset(0.1)), 3);
}

// ---- the flow, with a server the test answers ----

struct FakeServer {
    // Posts are kept in the order they arrive, so a test can check both how many went out and what
    // the first one carried.
    std::vector<ApprovalPost> calls;
    // When true, an answer waits until the test completes `gate`, which keeps the request out for
    // as long as the test needs.
    bool hold = false;
    OverlayResult<int> gate;
    // Null means the request succeeds. Otherwise this exception is thrown in place of an answer.
    std::exception_ptr error;
    // The action list names something no test asks for, so a flow that passed the server's list on
    // unchanged would be noticed.
    Approval approval{u"tok-1"_s, u"b"_s, u"B"_s, QDateTime(), {u"something_else"_s}};
    std::vector<QString> remembered;
};

// The post is recorded before the first wait, so a test can count calls right after the last digit
// without turning the event loop. The error is looked at only after the gate opens. `post` is
// taken by value because the coroutine may go on after its caller has returned; `server` is a
// plain pointer and must outlive the wait.
QCoro::Task<Approval> answer(FakeServer *server, ApprovalPost post) {
    server->calls.push_back(std::move(post));
    if (server->hold) co_await server->gate;
    if (server->error) std::rethrow_exception(server->error);
    co_return server->approval;
}

// Runs the sheet's logic without any widgets: the test types through `flow`, moves time with
// `clock` and decides the answers through `server`.
struct FlowRig {
    explicit FlowRig(std::vector<RosterEntry> roster,
                     std::vector<ApprovalContext> contexts = {{.action = ApprovalAction::discount}},
                     std::optional<QString> last = std::nullopt) {
        // The hooks keep the addresses of `clock` and `server` inside this object, so a rig must
        // stay where it was built. `flow` is declared after both and is released before them.
        FakeServer *s = &server;
        flow = std::make_shared<ApprovalSheetFlow>(
            std::move(contexts), std::nullopt,
            ApprovalSheetFlow::Hooks{.clock = &clock,
                                     .post = [s](ApprovalPost p) { return answer(s, std::move(p)); },
                                     .lastApprover = [last] { return last; },
                                     .remember = [s](const QString &id) { s->remembered.push_back(id); },
                                     .texts = []() -> const AppLocalizations & { return *en; }});
        // The roster arrives after the flow has been built. From here on the candidates are known,
        // and a lone candidate or the stored approver is already chosen when the constructor
        // returns.
        flow->setRoster(std::move(roster));
    }
    void typeDigits(const char *digits) {
        for (const char *d = digits; *d; ++d) flow->key(QString(QLatin1Char(*d)));
    }
    // The condition never holds, so this runs for its whole limit. It gives a late answer time to
    // arrive in tests that expect nothing to happen.
    void spin() {
        spinUntil([] { return false; }, 30);
    }
    FakeClock clock;
    FakeServer server;
    std::shared_ptr<ApprovalSheetFlow> flow;
    // The refusals the boxes shook for, and the approval the sheet closes with once the close delay passed.
    [[nodiscard]] int shakes() const { return flow->state().shakes; }
    // Stays empty while the flow is merely approved. It gives the approval only once the flow has
    // finished, which is how the tests tell the two stages apart.
    [[nodiscard]] std::optional<Approval> done() const {
        return flow->state().finished ? flow->state().approval : std::nullopt;
    }
};

TEST(ApprovalFlow, AKnownLengthSubmitsAtItsLastDigitAndNoFurtherDigitIsTaken) {
    FlowRig rig({person("b")});  // the only candidate is chosen
    rig.typeDigits("123");
    EXPECT_TRUE(rig.server.calls.empty());
    // The "4" completes the four-digit PIN and sends it. The "5" comes right behind and must
    // neither change the PIN nor cause a second post.
    rig.typeDigits("45");
    ASSERT_EQ(rig.server.calls.size(), 1u);
    EXPECT_EQ(rig.server.calls.front().pin, u"1234"_s);
    EXPECT_EQ(rig.server.calls.front().employeeId, u"b"_s);
    ASSERT_TRUE(spinUntil([&] { return rig.flow->approved(); }));
    EXPECT_EQ(rig.flow->status(*en).text, u"Authorized by B"_s);
    // The server's own action list gives way to the request's.
    EXPECT_EQ(rig.flow->approval()->actions, std::vector<QString>{u"discount"_s});
    // The approver is remembered as soon as the approval is in, before the sheet is due to close.
    EXPECT_EQ(rig.server.remembered, std::vector<QString>{u"b"_s});
    EXPECT_FALSE(rig.done());
    // The approved state stays on view for 700 ms: at 699 the flow is not finished, and one more
    // millisecond ends it.
    rig.clock.advance(std::chrono::milliseconds(699));
    EXPECT_FALSE(rig.done());
    rig.clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(rig.done());
    EXPECT_EQ(rig.done()->approvalToken, u"tok-1"_s);
}

TEST(ApprovalFlow, AnUnknownLengthWaitsAPauseAfterFourOrFiveDigitsAndSendsSixAtOnce) {
    FlowRig rig({person("b", std::nullopt, std::nullopt)});
    rig.typeDigits("1234");
    // The pause is 900 ms, so nothing may leave after 899.
    rig.clock.advance(std::chrono::milliseconds(899));
    EXPECT_TRUE(rig.server.calls.empty());
    rig.typeDigits("5");  // restarts the pause
    rig.clock.advance(std::chrono::milliseconds(899));
    EXPECT_TRUE(rig.server.calls.empty());
    // 1798 ms have gone by since the "4" but only 900 since the "5". Had the pause not restarted,
    // "1234" would have been sent before this point.
    rig.clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(rig.server.calls.size(), 1u);
    EXPECT_EQ(rig.server.calls.front().pin, u"12345"_s);

    FlowRig six({person("b", std::nullopt, std::nullopt)});
    // Six digits are sent without the clock moving at all, so this length does not wait for the
    // pause.
    six.typeDigits("123456");
    ASSERT_EQ(six.server.calls.size(), 1u);
    EXPECT_EQ(six.server.calls.front().pin, u"123456"_s);
}

TEST(ApprovalFlow, ALockWithoutAnEndLastsFiveMinutesAndThenTheKeypadWorksAgain) {
    FlowRig rig({person("b")});
    // The error has no details and so names no end for the lock. The flow has to supply the five
    // minutes itself.
    rig.server.error = std::make_exception_ptr(ApiException(u"PIN_LOCKED"_s, u"locked"_s, 423));
    rig.typeDigits("1111");
    ASSERT_TRUE(spinUntil([&] { return !rig.flow->busy() && rig.flow->chosenLocked(); }));
    rig.clock.advance(std::chrono::milliseconds(1));  // the first redraw comes a moment after the answer
    EXPECT_EQ(rig.flow->countdownText(), u"05:00"_s);
    EXPECT_EQ(rig.flow->status(*en).text, u"Too many attempts. Try again in 05:00"_s);
    EXPECT_FALSE(rig.flow->keypadEnabled());
    EXPECT_TRUE(rig.flow->pin().isEmpty());
    rig.clock.advance(std::chrono::milliseconds(599));
    EXPECT_EQ(rig.flow->countdownText(), u"05:00"_s);  // 299.4 s left
    // 1.6 s have now passed, which leaves 298.4 s. The display shows the whole seconds plus one,
    // 299, and that is 04:59.
    rig.clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(rig.flow->countdownText(), u"04:59"_s);
    rig.typeDigits("1");
    EXPECT_TRUE(rig.flow->pin().isEmpty());
    // Together with the 1.6 s before, this makes 300.6 s, past the end of the five minutes. The
    // lock must lift by the clock alone, with no new roster and no tap.
    rig.clock.advance(std::chrono::seconds(299));
    EXPECT_FALSE(rig.flow->chosenLocked());
    EXPECT_TRUE(rig.flow->keypadEnabled());
    EXPECT_EQ(rig.flow->status(*en).text, u"B, enter your PIN"_s);
}

// `leftMs` is the time between the clock's present moment and the end of the lock.
struct CountdownCase {
    const char *name;
    qint64 leftMs;
    const char *shown;
};

class LockCountdown : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(LockCountdown, ShowsTheWholeSecondsLeftPlusOne) {
    const auto &c = GetParam();
    FakeClock clock;
    RosterEntry locked = person("b");
    // The roster is needed to build the rig, whose own clock does not exist yet, so the end of the
    // lock is set from a separate clock. Setting the rig's clock to the same moment afterwards
    // makes the time left exactly `leftMs`.
    locked.lockedUntil = clock.now().addMSecs(c.leftMs);
    FlowRig rig({locked});
    rig.clock.setNow(clock.now());
    EXPECT_EQ(rig.flow->countdownText(), QString::fromLatin1(c.shown));
}

// Whole seconds plus one: 125000 ms gives 125 + 1 = 126, or 02:06, and 500 ms gives 0 + 1. At 0 ms
// the lock is over and the extra second is not added, so it shows 00:00.
INSTANTIATE_TEST_SUITE_P(Cases, LockCountdown,
                         ::testing::Values(CountdownCase{"exactly_125_s", 125000, "02:06"},
                                           CountdownCase{"just_under_300_s", 299400, "05:00"},
                                           CountdownCase{"half_a_second", 500, "00:01"},
                                           CountdownCase{"just_passed", 0, "00:00"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ApprovalFlow, ForbiddenNamesTheSupervisorEmptiesThePinAndShakes) {
    // With two candidates the stored "b" decides who is chosen. Neither has a permission list, so
    // both pass the check on the device and the refusal comes from the server.
    FlowRig rig({person("a"), person("b")}, {{.action = ApprovalAction::voidSale}}, u"b"_s);
    rig.server.error = std::make_exception_ptr(ApiException(u"FORBIDDEN"_s, u"no"_s, 403));
    rig.typeDigits("1234");
    ASSERT_TRUE(spinUntil([&] { return rig.shakes() == 1; }));
    EXPECT_EQ(rig.flow->status(*en).text, u"B can't authorize this."_s);
    EXPECT_TRUE(rig.flow->pin().isEmpty());
    // A refusal empties the PIN but leaves the same person chosen, so another try needs no new
    // tap.
    EXPECT_EQ(rig.flow->chosen()->id, u"b"_s);
    EXPECT_FALSE(rig.flow->busy());
    rig.typeDigits("9");  // the next digit clears the message
    EXPECT_FALSE(rig.flow->message());
}

TEST(ApprovalFlow, AFailureThatIsNoRefusalClearsBusyAndSaysSo) {
    FlowRig rig({person("b")});
    // This is not an `ApiException`, so there is no code to look up. The flow must still let go of
    // busy, or the keypad would stay shut. The test asks only for some message, not for its
    // wording.
    rig.server.error = std::make_exception_ptr(std::runtime_error("no token"));
    rig.typeDigits("1234");
    ASSERT_TRUE(spinUntil([&] { return rig.shakes() == 1; }));
    EXPECT_FALSE(rig.flow->busy());
    EXPECT_TRUE(rig.flow->keypadEnabled());
    ASSERT_TRUE(rig.flow->message());
    EXPECT_FALSE(rig.flow->message()->isEmpty());
}

TEST(ApprovalFlow, ClosingWhileTheRequestIsOutIgnoresTheLateAnswer) {
    FlowRig rig({person("b")});
    rig.server.hold = true;
    rig.typeDigits("1234");
    EXPECT_TRUE(rig.flow->busy());
    rig.typeDigits("5");  // nothing gets in while busy
    EXPECT_EQ(rig.server.calls.size(), 1u);
    // The order matters: the flow closes first and the answer is let through afterwards, so it
    // reaches a flow that has already ended.
    rig.flow->close();
    rig.server.gate.complete(1);
    rig.spin();
    // One second is longer than the 700 ms close delay, so a close timer started by the late
    // answer would have fired before the checks below.
    rig.clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(rig.flow->approved());
    EXPECT_TRUE(rig.server.remembered.empty());
    EXPECT_FALSE(rig.done());
}

TEST(ApprovalFlow, ATapChangesWhoIsChosenAndClearsThePin) {
    FlowRig rig({person("a"), person("b")});
    // Two candidates and no stored approver leave nobody chosen, so the keypad is off and the
    // digit typed below is dropped.
    EXPECT_FALSE(rig.flow->chosen());
    EXPECT_FALSE(rig.flow->keypadEnabled());
    EXPECT_EQ(rig.flow->status(*en).text, u"Tap the person who authorizes"_s);
    rig.typeDigits("1");
    EXPECT_TRUE(rig.flow->pin().isEmpty());
    rig.flow->pick(person("a"));
    rig.typeDigits("12");
    rig.flow->pick(person("b"));
    EXPECT_TRUE(rig.flow->pin().isEmpty());
    EXPECT_EQ(rig.flow->chosen()->id, u"b"_s);

    // Here the candidate list is present but empty, which is not the same as a list that has not
    // been loaded. With nobody to tap, the status line stays empty.
    FlowRig nobody({person("none", std::set<QString>{})});
    EXPECT_TRUE(nobody.flow->candidates()->empty());
    EXPECT_TRUE(nobody.flow->status(*en).text.isEmpty());
}

// ---- the sheet over the fake server ----

using SheetRig = SignedInRig;

// A label that is not on screen reads as an empty string, so a wait can poll for a text before its
// label exists.
QString textOf(ScreenRig &rig, const QString &name) {
    auto *t = rig.find<AppText>(name);
    return t ? t->text() : QString();
}

TEST(SupervisorSheet, AManagerApprovesADiscountWithTheirPin) {
    SheetRig s;
    ScreenRig &rig = s.rig;
    std::optional<Authorization> result;
    // The lambda captures nothing and takes what it needs as parameters. Parameters are kept in
    // the coroutine's own frame, whereas captures would belong to the lambda object and could be
    // gone when the sheet answers.
    const auto ask = [](std::optional<Authorization> *out, QWidget *host, ScreenContext context,
                        ApprovalContext info) -> QCoro::Task<> {
        *out =
            co_await authorize(host, context, ApprovalAction::discount, std::move(info), u"pos.discount.unlimited"_s);
    };
    // The call is detached because it does not end until the sheet closes, and the test has to go
    // on clicking meanwhile. 2000 of 10000 gives the 20 % checked below.
    detach(ask(&result, s.host, rig.context(), ApprovalDetails::discountTotal(rig.texts(), u"DOP"_s, 2000, 10000)),
           u"test"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"approval-chip-emp_manager"_s) != nullptr; }));
    EXPECT_EQ(textOf(rig, u"approval-detail"_s), u"20 % · RD$20.00 off"_s);
    EXPECT_EQ(textOf(rig, u"approval-asked-by"_s), u"Asked by: María Gómez · Caja principal"_s);
    EXPECT_EQ(rig.find(u"approval-chip-emp_cashier"_s), nullptr);  // no right to approve discounts
    EXPECT_EQ(textOf(rig, u"approval-status"_s), u"Tap the person who authorizes"_s);
    rig.click(u"approval-chip-emp_manager"_s);
    EXPECT_EQ(textOf(rig, u"approval-status"_s), u"Luis Peña, enter your PIN"_s);
    rig.press(rig.find(u"approval-sheet"_s), Qt::Key_9);  // a hardware key types too
    // Takes the 9 away again. The posted PIN, 1357, shows that both hardware keys reached the
    // flow.
    rig.press(rig.find(u"approval-sheet"_s), Qt::Key_Backspace);
    for (const char *k : {"1", "3", "5"}) rig.click(u"keypad-key-"_s + QString::fromLatin1(k));
    rig.click(u"keypad-key-7"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return textOf(rig, u"approval-status"_s) == u"Authorized by Luis Peña"_s; }));
    const FakeRequest &post = rig.api.lastRequest();
    EXPECT_EQ(post.path, u"/pos/approvals"_s);
    EXPECT_EQ(post.body["pin"], "1357");
    EXPECT_EQ(post.body["action"], "discount");
    // A single action is sent as `action` alone. The list form is used when several go together,
    // as the wrong-PIN test shows.
    EXPECT_FALSE(post.body.contains("actions"));
    EXPECT_EQ(s.preferences->getString(kLastApproverKey), u"emp_manager"_s);
    rig.clock.advance(std::chrono::milliseconds(700));
    ASSERT_TRUE(rig.waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->granted);
    ASSERT_TRUE(result->approval);
    EXPECT_EQ(result->approval->actions, std::vector<QString>{u"discount"_s});
}

TEST(SupervisorSheet, ATapAndTheDigitsRightBehindItTakeWithNoTurnBetween) {
    // Input that arrives in one burst is delivered before anything queued behind it: the keypad must already
    // follow the tap when the first digit lands.
    std::optional<Authorization> result;  // outlives the rig: the sheet answers into it when the rig goes
    SheetRig s;
    ScreenRig &rig = s.rig;
    const auto ask = [](std::optional<Authorization> *out, QWidget *host, ScreenContext context) -> QCoro::Task<> {
        QCoro::Task<Authorization> asking = authorize(
            host, context, ApprovalAction::discount, {.action = ApprovalAction::discount}, u"pos.discount.unlimited"_s);
        *out = co_await std::move(asking);
    };
    detach(ask(&result, s.host, rig.context()), u"test"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"approval-chip-emp_manager"_s) != nullptr; }));
    // `QTest::mouseClick` hands the events straight to the widget, so no wait separates the tap
    // from the four digits. If the keypad were enabled by a queued update, the first digits would
    // be lost and the PIN would not be 1357.
    QTest::mouseClick(rig.find(u"approval-chip-emp_manager"_s), Qt::LeftButton);
    for (const char *k : {"1", "3", "5", "7"})
        QTest::mouseClick(rig.find(u"keypad-key-"_s + QString::fromLatin1(k)), Qt::LeftButton);
    ASSERT_TRUE(rig.waitUntil([&] { return textOf(rig, u"approval-status"_s) == u"Authorized by Luis Peña"_s; }));
    EXPECT_EQ(rig.api.lastRequest().body["pin"], "1357");
    rig.clock.advance(std::chrono::milliseconds(700));
    ASSERT_TRUE(rig.waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->granted);
}

TEST(SupervisorSheet, AWrongPinIsSaidAndSeveralActionsGoTogether) {
    SheetRig s(u"es"_s);
    ScreenRig &rig = s.rig;
    // The write is waited for, so the stored id is in place before the sheet is opened.
    ovra::test::waitFor(s.preferences->setString(kLastApproverKey, u"emp_owner"_s));
    // Two levels are needed: the outer one is filled when the sheet has closed, and the inner one
    // is empty when it closed without an approval.
    std::optional<std::optional<Approval>> result;
    ApprovalRequest request;
    request.infos = {{.action = ApprovalAction::discount},
                     {.action = ApprovalAction::staffSelfAssign},
                     {.action = ApprovalAction::discount}};
    // The extra values travel in the post under `context`, which is checked further down.
    request.extra = Json::object({{"client_sale_id", Json("sale-1")}});
    const auto ask = [](std::optional<std::optional<Approval>> *out, QWidget *host, ScreenContext context,
                        ApprovalRequest request) -> QCoro::Task<> {
        *out = co_await requestSupervisorApproval(host, context, std::move(request));
    };
    detach(ask(&result, s.host, rig.context(), request), u"test"_s);
    // Only the owner holds both rights; she is the one candidate and is chosen.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"approval-chip-emp_owner"_s) != nullptr; }));
    // The manager may approve discounts but lacks the staff right, and the sheet offers only
    // people who can approve the whole request.
    EXPECT_EQ(rig.find(u"approval-chip-emp_manager"_s), nullptr);
    EXPECT_EQ(textOf(rig, u"approval-status"_s), u"Ana Rodríguez, escribe tu PIN"_s);
    for (const char *k : {"1", "1", "1", "1"}) rig.click(u"keypad-key-"_s + QString::fromLatin1(k));
    ASSERT_TRUE(
        rig.waitUntil([&] { return textOf(rig, u"approval-status"_s) == u"PIN incorrecto. Te quedan 4 intentos."_s; }));
    const FakeRequest &post = rig.api.lastRequest();
    // Three infos go in and two actions go out, in the order they first appeared.
    EXPECT_EQ(post.body["actions"], Json::array({Json("discount"), Json("pos.staff.self_assign")}));
    EXPECT_EQ(post.body["context"], Json::object({{"client_sale_id", Json("sale-1")}}));
    // Closing after a refusal must still finish the waiting call, with no approval inside.
    rig.click(u"approval-close"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
}

TEST(SupervisorSheet, SomeoneWhoHoldsTheRightNeverSeesTheSheet) {
    SheetRig s;
    // The signed-in cashier holds `pos.discount`, unlike `pos.discount.unlimited` in the tests
    // above, so the call returns granted with no second person involved.
    const auto auth = ovra::test::waitFor(authorize(s.host, s.rig.context(), ApprovalAction::discount,
                                                    {.action = ApprovalAction::discount}, u"pos.discount"_s));
    EXPECT_EQ(auth, Authorization::grantedAlone());
    EXPECT_EQ(s.rig.find(u"approval-sheet"_s), nullptr);
}

// ---- screenshots ----

class ShotScope final : public QObject {
public:
    // Being a child of `owner`, this object lives as long as that does, which keeps the scope and
    // `nav` valid for the sheet after `shotSheet` has returned.
    ShotScope(QObject *owner, Clock &clock) : QObject(owner) {
        api.seedDemo();
        const QString registerId = u"reg_1"_s;
        // The device secret and register id go into the store before the scope is built, so that
        // sign-in finds a paired device and can reach the roster phase.
        secrets->values[u"pos_device_secret"_s] = api.addDevice(registerId);
        secrets->values[u"pos_register_id"_s] = registerId;
        AppConfig config;
        config.apiBaseUrl = api.baseAddress();
        scope = std::make_unique<Scope>(
            std::vector<Override>{overrideWithValue(appConfigProvider, config),
                                  overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)),
                                  overrideWithValue(clockProvider, &clock)});
        AuthController &auth = scope->read(authProvider.notifier())->controller();
        // The session is opened only after the roster phase has been reached, since the controller
        // gets there on its own in the background.
        settleScopeUntil(*scope, [&] { return auth.state().phase == AuthPhase::roster; });
        ovra::test::waitFor(auth.openSession(u"emp_cashier"_s, u"4826"_s));
        // The callback does nothing; the subscription is there to keep the roster in use, so the
        // value waited for on the next line is still loaded when the sheet reads it.
        keep = scope->listen(rosterProvider, [](const auto &, const auto &) {});
        settleScopeUntil(*scope, [&] { return scope->read(rosterProvider).hasValue(); });
    }
    // Members are destroyed from the bottom up: `keep` goes before `scope`, and `scope` before the
    // fake server it talks to.
    FakeApi api;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::unique_ptr<Scope> scope;
    Subscription keep;
    RecordingNav nav;
};

SupervisorApprovalScreen *shotSheet(ScreenshotScene &scene, std::vector<ApprovalContext> contexts) {
    auto *bits = new ShotScope(&scene.navigator, scene.clock);
    ScreenContext context(*bits->scope, bits->nav, scene.navigator);
    SupervisorApprovalScreen *sheet = nullptr;
    detach(showAppFullScreen<Approval>(&scene.page,
                                       [&]() -> QWidget * {
                                           // The builder writes to a local variable through a
                                           // reference, so it has to run before this function
                                           // returns. The wait below holds on until `sheet` is
                                           // set.
                                           sheet = new SupervisorApprovalScreen(context, contexts, std::nullopt);
                                           return sheet;
                                       }),
           u"shot"_s);
    // Callers take `candidates()->front()` straight away, so the list must have been loaded by the
    // time the sheet is handed back.
    settleScopeUntil(*bits->scope, [&] { return sheet && sheet->flow()->candidates().has_value(); });
    return sheet;
}

OVRA_PAGE_SCREENSHOT(approval_entering, "approval-sheet") {
    auto *sheet = shotSheet(scene, {ApprovalDetails::discountTotal(scene.l10n, u"DOP"_s, 25000, 125000),
                                    ApprovalContext{.action = ApprovalAction::staffSelfAssign}});
    sheet->flow()->pick(sheet->flow()->candidates()->front());
    // Two digits are too few to send anything, so the picture shows a PIN half typed. The discount
    // above, 25000 of 125000, reads as 20 %.
    sheet->flow()->key(u"2"_s);
    sheet->flow()->key(u"5"_s);
}

OVRA_PAGE_SCREENSHOT(approval_approved, "approval-sheet-approved") {
    auto *sheet = shotSheet(
        scene, {ApprovalDetails::sale(scene.l10n, ApprovalAction::voidSale, u"DOP"_s, u"C1-000123"_s, 1875000)});
    sheet->flow()->pick(sheet->flow()->candidates()->front());
    for (const char *k : {"2", "5", "8", "0"}) sheet->flow()->key(QString::fromLatin1(k));
    // The wait ends at approved and not at finished, so the picture is of the sheet in its
    // approved state, before it closes. The four digits must be a PIN that the fake server accepts
    // for the first candidate.
    spinUntil([&] { return sheet->flow()->approved(); }, 5000);
}

TEST(ApprovalScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // The count is fixed, so another registered screenshot means changing it here. The size check
    // below also catches a file that was never written, because `QFileInfo` reports 0 for one that
    // does not exist.
    EXPECT_EQ(files.size(), 16u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test
