/*
 * Holds the state of one approval sheet, from choosing a supervisor to the server's answer. open
 * supplies contexts and hooks, setRoster narrows the roster to those who may authorise, and key
 * collects the PIN until submit posts it. Each change edits a copy of the state and hands it to
 * setState, which ignores it once the flow is closed. Timers from the hooks' clock drive the lock
 * countdown, the wait after a PIN of unknown length and the delayed finish; close cancels them
 * all.
 */
#include "features/approval/approval_flow.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/ui_rules/pin_rules.h"
#include "features/approval/approval_texts.h"
#include "l10n/app_localizations.h"

#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ovra {
namespace texts = approval_texts;

ApprovalSheetFlow::ApprovalSheetFlow(std::vector<ApprovalContext> contexts, std::optional<Json> extra, Hooks hooks) {
    open(std::move(contexts), std::move(extra), std::move(hooks));
}

ApprovalSheetFlow::~ApprovalSheetFlow() = default;

// Comes before setRoster, which filters by the actions derived here. At least one context is
// needed, as submit names the first action separately.
void ApprovalSheetFlow::open(std::vector<ApprovalContext> contexts, std::optional<Json> extra, Hooks hooks) {
    contexts_ = std::move(contexts);
    actions_ = actionsOf(contexts_);
    extra_ = std::move(extra);
    hooks_ = std::move(hooks);
}

void ApprovalSheetFlow::setState(ApprovalSheetState next) {
    if (closed_) return;
    Notifier::setState(std::move(next));
}

QDateTime ApprovalSheetFlow::now_() const {
    return hooks_.clock ? hooks_.clock->now() : QDateTime::currentDateTime();
}

// An absent roster and an empty candidate list differ: without a roster status asks to tap a
// person, while an empty list leaves its text blank.
void ApprovalSheetFlow::setRoster(std::optional<std::vector<RosterEntry>> roster) {
    ApprovalSheetState next = state();
    if (roster)
        next.candidates = approvalCandidates(*roster, actions_);
    else
        next.candidates.reset();
    setState(std::move(next));
}

std::optional<RosterEntry> ApprovalSheetFlow::chosen() const {
    const ApprovalSheetState &now = state();
    if (!now.candidates) return std::nullopt;
    // A picked person who is no longer among the candidates falls through to the preselection.
    if (now.pickedId)
        for (const RosterEntry &entry : *now.candidates)
            if (entry.id == *now.pickedId) return entry;
    return preselectedSupervisor(*now.candidates, hooks_.lastApprover ? hooks_.lastApprover() : std::nullopt);
}

std::optional<int> ApprovalSheetFlow::knownPinLength() const {
    const auto who = chosen();
    // None when the roster gives no length, although type still takes a limit from pinLengthFor in
    // that case.
    if (!who || !who->pinLength) return std::nullopt;
    return pinLengthFor(who);
}

std::optional<QDateTime> ApprovalSheetFlow::lockOf(const RosterEntry &entry) const {
    const auto &locks = state().locks;
    const auto local = locks.find(entry.id);
    // A lock learned from a refusal in this sheet goes before the one in the roster entry. Times
    // already reached count as no lock.
    const std::optional<QDateTime> until = local != locks.end() ? std::optional(local->second) : entry.lockedUntil;
    if (!until || !until->isValid() || *until <= now_()) return std::nullopt;
    return until;
}

bool ApprovalSheetFlow::chosenLocked() const {
    const auto who = chosen();
    return who && lockOf(*who).has_value();
}

QString ApprovalSheetFlow::countdownText() const {
    const auto who = chosen();
    const auto until = who ? lockOf(*who) : std::nullopt;
    qint64 seconds = 0;
    // Whole seconds left plus one: 299.4 s reads 05:00, exactly 125.0 s reads 02:06.
    if (until) seconds = now_().msecsTo(*until) / 1000 + 1;
    return u"%1:%2"_s.arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool ApprovalSheetFlow::keypadEnabled() const {
    return chosen().has_value() && !busy() && !approved() && !chosenLocked();
}

ApprovalSheetFlow::Status ApprovalSheetFlow::status(const AppLocalizations &l10n) const {
    // The order sets the priority: an approval first, then a running lock, then the last error,
    // and only then a prompt.
    const ApprovalSheetState &now = state();
    const auto who = chosen();
    if (now.approval) {
        const QString name = now.approval->approvedByName.isEmpty() && who ? who->name : now.approval->approvedByName;
        return {l10n.tr(texts::authorizedBy).arg(name), Status::Tone::success};
    }
    if (who && lockOf(*who)) return {l10n.tr(texts::lockedFor).arg(countdownText()), Status::Tone::error};
    if (now.message) return {*now.message, Status::Tone::error};
    if (!who) {
        if (now.candidates && now.candidates->empty()) return {QString(), Status::Tone::muted};
        return {l10n.tr(texts::tapWho), Status::Tone::muted};
    }
    return {l10n.tr(texts::enterPin).arg(who->name), Status::Tone::ink};
}

void ApprovalSheetFlow::pick(const RosterEntry &entry) {
    if (busy() || approved() || closed_) return;
    // Stops a waiting submit, so digits typed for one person are not sent for the next.
    pause_.cancel();
    ApprovalSheetState next = state();
    next.pickedId = entry.id;
    next.pin.clear();
    next.message.reset();
    setState(std::move(next));
    watchLock_();
}

void ApprovalSheetFlow::watchLock_() {
    // One countdown at a time: the previous one ends before the newly chosen person is looked at.
    ticker_.cancel();
    const auto who = chosen();
    if (!who || !lockOf(*who) || !hooks_.clock) return;
    const QString id = who->id;
    ticker_ = hooks_.clock->repeating(std::chrono::seconds(1), nullptr, [this, id] {
        if (closed_) return;
        ApprovalSheetState next = state();
        ++next.tick;  // the countdown reads one second less
        setState(std::move(next));
        const auto current = chosen();
        if (!current || current->id != id || !lockOf(*current)) {
            ticker_.cancel();
            // The earlier copy was moved into setState, so the state is read afresh before the
            // expired lock is dropped.
            next = state();
            next.locks.erase(id);
            setState(std::move(next));
        }
    });
}

void ApprovalSheetFlow::key(const QString &key) {
    if (key == u"back"_s) {
        erase();
    } else if (key == u"clear"_s) {
        if (busy() || approved() || pin().isEmpty()) return;
        pause_.cancel();
        ApprovalSheetState next = state();
        next.pin.clear();
        setState(std::move(next));
    } else if (key.size() == 1 && key.front().isDigit() && key.front().unicode() < 128) {
        // Only ASCII digits get here; isDigit alone would also accept digits of other scripts.
        type(key.front());
    }
}

void ApprovalSheetFlow::type(QChar digit) {
    const auto who = chosen();
    if (closed_ || busy() || approved() || !who || lockOf(*who)) return;
    const int length = pinLengthFor(who);
    if (pin().size() >= length) return;
    ApprovalSheetState next = state();
    next.pin.append(digit);
    next.message.reset();
    pause_.cancel();
    const bool known = who->pinLength.has_value();
    const qsizetype typed = next.pin.size();
    setState(std::move(next));
    // With a known length of 4 the fourth digit submits at once. With an unknown length it may be
    // the start of a longer PIN, so only the sixth submits at once and the fourth merely starts
    // the pause below, which the next digit cancels.
    if (typed == length && (known || typed == 6)) {
        ::ovra::detach(submit(), u"Supervisor approval"_s);
        return;
    }
    if (!known && typed >= 4 && hooks_.clock) {
        pause_ = hooks_.clock->singleShot(std::chrono::milliseconds(kPauseMs), nullptr, [this] {
            if (closed_) return;
            ::ovra::detach(submit(), u"Supervisor approval"_s);
        });
    }
}

void ApprovalSheetFlow::erase() {
    if (busy() || approved() || pin().isEmpty()) return;
    // The pause is not started again, so a PIN shortened from five digits to four is not sent
    // until something else triggers it.
    pause_.cancel();
    ApprovalSheetState next = state();
    next.pin.chop(1);
    setState(std::move(next));
}

QCoro::Task<> ApprovalSheetFlow::submit() {
    // Keeps the flow alive across the await, even if its last outside owner lets go meanwhile.
    // This requires the flow to be owned by a shared_ptr.
    auto self = shared_from_this();
    const auto who = chosen();
    if (busy() || approved() || closed_ || !who || pin().size() < 4) co_return;
    pause_.cancel();
    ApprovalSheetState next = state();
    // Set before the request starts: keys, picks and a second submit all return early while it is
    // true.
    next.busy = true;
    next.message.reset();
    setState(next);
    const std::vector<QString> wires = wiresOf(actions_);
    ApprovalPost post{
        .employeeId = who->id, .pin = next.pin, .action = wires.front(), .actions = wires, .context = extra_};
    std::exception_ptr failure;
    std::optional<QString> refusal;  // the server's error code when it refused
    std::optional<Approval> granted;
    try {
        QCoro::Task<Approval> request = hooks_.post(std::move(post));
        const Approval answer = co_await std::move(request);
        // The approval is marked with every action asked for, not just the first.
        granted = answer.withActions(wires);
    } catch (const ApiException &e) {
        failure = std::current_exception();
        refusal = e.code();
    } catch (...) {
        failure = std::current_exception();
    }
    if (closed_) co_return;  // the sheet went away meanwhile: nothing to tell, nothing to remember
    // Read again because the state may have changed during the request, for instance through a new
    // roster. `who` is still the person whose PIN was sent.
    next = state();
    next.busy = false;
    if (granted) {
        if (hooks_.remember) hooks_.remember(who->id);
        next.approval = granted;
        pause_.cancel();
        ticker_.cancel();
        setState(std::move(next));
        if (hooks_.clock) {
            closeDelay_ = hooks_.clock->singleShot(std::chrono::milliseconds(kCloseDelayMs), nullptr, [this] {
                if (closed_ || !approved()) return;
                ApprovalSheetState done = state();
                done.finished = true;
                setState(std::move(done));
            });
        }
        co_return;
    }
    // Every failure empties the PIN, so the next try starts from the first digit.
    next.pin.clear();
    const AppLocalizations &l10n = hooks_.texts();
    bool locked = false;
    if (refusal) {
        const PinProblem problem = pinProblemFor(failure, l10n, now_());
        if (const auto *lock = std::get_if<PinLocked>(&problem)) {
            // Kept per person, so choosing someone else leaves the keypad usable. No message is
            // stored, as status shows the countdown.
            next.locks[who->id] = lock->until;
            next.message.reset();
            locked = true;
        } else if (*refusal == u"FORBIDDEN"_s) {
            next.message = l10n.tr(texts::cannotAuthorize).arg(who->name);
        } else {
            next.message = pinProblemMessage(failure, l10n);
        }
    } else {
        // Not a refusal of the server (an answer without a token, say): say it plainly and let them try again.
        next.message = describeError(failure, l10n);
    }
    // A counter rather than a flag, so two refusals in a row are still two distinct changes.
    ++next.shakes;
    setState(std::move(next));
    // Only after setState, because watchLock_ finds the new lock through state().
    if (locked) watchLock_();
}

// A request already under way is not cancelled; submit sees closed_ when it resumes and leaves
// without touching the state.
void ApprovalSheetFlow::close() {
    closed_ = true;
    ticker_.cancel();
    pause_.cancel();
    closeDelay_.cancel();
}

// Creates an empty flow that does nothing useful until open supplies its contexts and hooks.
// make_shared provides the ownership that shared_from_this in submit relies on.
const Family<QString, NotifierCell<ApprovalSheetFlow>> approvalSheetFlowProvider{
    u"approvalSheetFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<ApprovalSheetFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
