/*
 * Holds the state behind the open, count and cash movement forms and runs their requests. A setter
 * copies the state, changes the copy and hands it to setState, so a page sees a finished change.
 * The coroutines keep their flow alive through shared_from_this while they wait, and report a form
 * that is not ready by throwing. The setters do not look at the busy flag; setting, clearing and
 * obeying it is left to the caller.
 */
#include "features/shift/shift_flows.h"

#include "core/async/detach.h"
#include "core/money/money.h"
#include "core/state/auth_cells.h"
#include "core/state/shift_controller.h"
#include "core/ui_rules/amount_keys.h"

namespace ovra {

using namespace Qt::StringLiterals;

// Detached, so the page can be used before the suggestion arrives.
void OpenShiftFlow::start(Ref &ref) {
    ovra::detach(loadSuggestion_(ref.read(shiftProvider.notifier())), u"Suggested float"_s);
}

QCoro::Task<> OpenShiftFlow::loadSuggestion_(std::shared_ptr<ShiftController> shifts) {
    auto self = shared_from_this();
    const std::optional<std::int64_t> suggestion = co_await shifts->suggestedFloat();
    // Setting state on a flow that is no longer mounted is avoided here. The state is copied after
    // the wait, not before it, so digits typed in the meantime are kept.
    if (!mounted()) co_return;  // the page left before the answer
    OpenShiftState next = state();
    next.suggested = suggestion;
    setState(std::move(next));
}

void OpenShiftFlow::pressKey(const QString &key) {
    OpenShiftState next = state();
    // The first key starts from an empty text, not from the suggestion: with 5000 suggested,
    // pressing 7 applies 7 to an empty amount.
    next.typed = applyAmountKey(next.typed.value_or(QString()), key);
    setState(std::move(next));
}

void OpenShiftFlow::setBusy(bool busy) {
    OpenShiftState next = state();
    next.busy = busy;
    setState(std::move(next));
}

QCoro::Task<> OpenShiftFlow::open() {
    auto self = shared_from_this();
    const auto shifts = ref().read(shiftProvider.notifier());
    // Checked here as well as on the page, so another caller cannot open a shift with a malformed
    // amount.
    if (state().floatUnclean()) throw FormNotReady("The opening float is not one clean amount");
    co_await shifts->open(state().floatMinor());
}

const NotifierCell<OpenShiftFlow> openShiftFlowProvider{u"openShiftFlowProvider"_s,
                                                        [](Ref &ref) {
                                                            // start is called once the shared pointer exists,
                                                            // because loadSuggestion_ uses shared_from_this,
                                                            // which would throw inside the constructor.
                                                            auto flow = std::make_shared<OpenShiftFlow>();
                                                            flow->start(ref);
                                                            return flow;
                                                        },
                                                        Life::AutoDispose};

// False means the counts refused the note. The changed copy is then dropped without setState, so
// the state stays as it was.
bool CountCashFlow::addOne(std::int64_t valueMinor) {
    CountCashState next = state();
    if (!next.counts.add(valueMinor)) return false;
    setState(std::move(next));
    return true;
}

void CountCashFlow::removeOne(std::int64_t valueMinor) {
    CountCashState next = state();
    next.counts.remove(valueMinor);
    setState(std::move(next));
}

bool CountCashFlow::setCount(std::int64_t valueMinor, std::int64_t count) {
    CountCashState next = state();
    if (!next.counts.set(valueMinor, count)) return false;
    setState(std::move(next));
    return true;
}

void CountCashFlow::setNote(const QString &note) {
    CountCashState next = state();
    next.note = note;
    setState(std::move(next));
}

void CountCashFlow::setBusy(bool busy) {
    CountCashState next = state();
    next.busy = busy;
    setState(std::move(next));
}

QCoro::Task<CloseOutcome> CountCashFlow::close() {
    auto self = shared_from_this();
    // One copy serves the whole close, so the total, the list of denominations and the note belong
    // to the same count.
    const CountCashState now = state();
    const auto shifts = ref().read(shiftProvider.notifier());
    const auto printer = ref().read(printerServiceProvider);
    CloseOutcome outcome;
    // If this throws, nothing is printed and the caller gets the exception instead of an outcome.
    outcome.closed =
        co_await shifts->close(now.counts.totalMinor(), now.counts.denominationsJson(), closeNoteOf(now.note));
    // The shift is closed whatever the printer does: a failed print is only told.
    outcome.printed = co_await printer->printShiftReport(outcome.closed.shift, outcome.closed.summary, true);
    co_return outcome;
}

QCoro::Task<> CountCashFlow::signOut() {
    auto self = shared_from_this();
    const auto auth = ref().read(authProvider.notifier());
    co_await auth->controller().endShift();
}

const NotifierCell<CountCashFlow> countCashFlowProvider{u"countCashFlowProvider"_s, Life::AutoDispose};

std::int64_t CashMovementState::amountMinor() const {
    // Text that cannot be read counts as 0, which save refuses as an amount.
    return parseMinor(typed).value_or(0);
}

namespace {
// An empty field is missing, not unclean, so a form nobody has filled in yet shows no error.
bool unclean(const QString &typed) {
    const std::optional<AmountProblem> problem = readMoney(typed).problem;
    return problem && *problem != AmountProblem::missing;
}
}  // namespace

bool OpenShiftState::floatUnclean() const {
    // With nothing typed the answer is false, so the suggested float can be opened as it is.
    return typed && unclean(*typed);
}

bool CashMovementState::amountUnclean() const {
    return unclean(typed);
}

void CashMovementFlow::pressKey(const QString &key) {
    CashMovementState next = state();
    next.typed = applyAmountKey(next.typed, key);
    setState(std::move(next));
}

void CashMovementFlow::setReason(const QString &reason) {
    CashMovementState next = state();
    next.reason = reason;
    setState(std::move(next));
}

void CashMovementFlow::setBusy(bool busy) {
    CashMovementState next = state();
    next.busy = busy;
    setState(std::move(next));
}

// kind is taken by value, so the coroutine owns the text while it waits; it must be exactly "in"
// or "out".
QCoro::Task<> CashMovementFlow::save(QString kind) {
    auto self = shared_from_this();
    const CashMovementState now = state();
    // The movement's own rules, whatever its caller: an amount above 0, a reason, money in or out.
    if (now.amountUnclean() || !movementReady(now.amountMinor(), now.reason) || (kind != u"in"_s && kind != u"out"_s))
        throw FormNotReady("The cash movement cannot be saved as it stands");
    const auto shifts = ref().read(shiftProvider.notifier());
    // The reason is sent without the spaces around it.
    QCoro::Task<> adding = shifts->addCashMovement(now.amountMinor(), std::move(kind), now.reason.trimmed());
    co_await std::move(adding);
}

const NotifierCell<CashMovementFlow> cashMovementFlowProvider{u"cashMovementFlowProvider"_s, Life::AutoDispose};

}  // namespace ovra
