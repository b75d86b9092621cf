/*
 * Holds the typed PIN, the busy flag and the last problem as one value, replaced whole through
 * setState. Keys pass guards that refuse them while a request runs or a problem blocks; signIn
 * sets busy and hands the PIN on, and refused turns the error into the next state. Locks go
 * through lockUntil_, whose timer lifts them again. start must run before open, signIn and
 * refused, which use the clock or the notifier it stores.
 */
#include "features/pin/pin_flow.h"

#include "core/state/admin/admin_cells.h"
#include "core/state/auth_cells.h"
#include "core/state/sync_links.h"

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;

PinFlow::PinFlow(QString employeeId) : employeeId_(std::move(employeeId)) {}

void PinFlow::start(Ref &ref) {
    clock_ = ref.read(clockProvider);
    auth_ = ref.read(authProvider.notifier());
}

void PinFlow::open(std::optional<RosterEntry> routeEntry) {
    routeEntry_ = std::move(routeEntry);
    // A lock time already reached is passed over, so an old roster entry does not block the pad.
    if (routeEntry_ && routeEntry_->lockedUntil && *routeEntry_->lockedUntil > clock_->now())
        lockUntil_(state(), *routeEntry_->lockedUntil);
}

std::optional<RosterEntry> PinFlow::entry() const {
    if (mounted()) {
        const AsyncValue<Roster> roster = ref().read(rosterProvider);
        if (const Roster *known = roster.value() ? &*roster.value() : nullptr)
            for (const RosterEntry &e : known->staff)
                if (e.id == employeeId_) return e;
    }
    return routeEntry_;
}

bool PinFlow::takesInput() const {
    return !state().busy && !pinInputBlocked(state().problem);
}

bool PinFlow::canSubmit() const {
    return takesInput() && state().pin.size() >= 4;
}

bool PinFlow::typeDigit(const QString &digit) {
    if (!takesInput()) return false;
    // The cap follows the person: a known length of 4 refuses a fifth digit, an unknown length
    // allows 6.
    if (state().pin.size() >= pinLengthFor(entry())) return false;
    PinState next = state();
    next.pin += digit;
    if (next.problem && !std::holds_alternative<PinLocked>(*next.problem)) next.problem.reset();
    setState(next);
    // Only the sixth digit reports full. With a 4-digit PIN the fourth returns false, and the
    // person has to submit.
    return next.pin.size() == 6;
}

void PinFlow::erase() {
    if (state().busy || state().pin.isEmpty()) return;
    PinState next = state();
    next.pin.chop(1);
    setState(std::move(next));
}

QCoro::Task<> PinFlow::signIn() {
    // Kept in the coroutine frame so that the auto-disposed flow outlives the wait even if the
    // page goes away.
    auto self = shared_from_this();
    if (!canSubmit()) co_return;
    PinState next = state();
    // Set before the request starts, so a second submit fails canSubmit.
    next.busy = true;
    setState(next);
    const std::shared_ptr<AuthNotifier> auth = auth_;
    QCoro::Task<> opening = auth->controller().openSession(employeeId_, next.pin);
    co_await std::move(opening);
}

void PinFlow::refused(const std::exception_ptr &error, const AppLocalizations &texts) {
    const PinProblem problem = pinProblemFor(error, texts, clock_->now());
    PinState next = state();
    next.busy = false;
    next.pin.clear();
    if (const auto *locked = std::get_if<PinLocked>(&problem)) {
        lockUntil_(std::move(next), locked->until);
    } else {
        next.problem = problem;
        setState(std::move(next));
    }
    // The roster's length caps typing, so if it is out of date a longer PIN could not be entered
    // until a fresh roster arrives.
    if (std::holds_alternative<PinWrong>(problem) && pinLengthFor(entry()) < 6 && mounted())
        ref().invalidate(rosterProvider);
}

void PinFlow::lockUntil_(PinState next, const QDateTime &until) {
    next.problem = PinLocked{until};
    setState(std::move(next));
    // Otherwise the timer of an earlier lock could lift this one too soon.
    lockTimer_.cancel();
    // A time already past gives 0 rather than a negative delay, so the lock ends when the timer
    // fires.
    const qint64 ms = std::max<qint64>(0, clock_->now().msecsTo(until));
    lockTimer_ = clock_->singleShot(std::chrono::milliseconds(ms), nullptr, [this] {
        PinState open = state();
        open.problem.reset();
        setState(std::move(open));
    });
}

const Family<QString, NotifierCell<PinFlow>> pinFlowProvider{u"pinFlowProvider"_s,
                                                             [](Ref &ref, const QString &employeeId) {
                                                                 auto flow = std::make_shared<PinFlow>(employeeId);
                                                                 flow->start(ref);
                                                                 return flow;
                                                             },
                                                             Life::AutoDispose};

}  // namespace ovra
