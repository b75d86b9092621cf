/*
 * Runs one payment as a small state machine. start() and approve() both go through send_(), which
 * makes one submission, sorts what came back into an outcome and passes it to settle_(). settle_()
 * alone decides between asking and over, and stores an open question in pending_, which approve(),
 * qrPaid(), qrClosed() and acceptPrices() check before they act. rounds_ and lastRefusal_ outlive
 * a single submission, so repeated approval requests can be counted and the last reason reported.
 */
#include "core/state/checkout/submit_session.h"

namespace ovra {

namespace {

std::int64_t submitJsonInt(const Json &value) {
    // Integers are read as such because a double is exact only up to 2^53; a fractional number is
    // cut towards zero, so 1250.9 gives 1250.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number()) return static_cast<std::int64_t>(value.get<double>());
    return 0;
}

}  // namespace

bool isApprovalRefusal(const QString &code) {
    return asksSupervisor(code);
}

bool isPriceRefusal(const QString &code) {
    return code == QLatin1String("PRICE_CHANGED") || code == QLatin1String("POS_SERVICE_PRICE_CHANGED");
}

std::map<QString, std::int64_t> priceChangesOf(const ApiException &error) {
    std::map<QString, std::int64_t> out;
    const Json lines = error.detail("lines");
    if (!lines.is_array()) return out;
    for (const auto &line : lines) {
        // The key must be known to exist before the lookups below: operator[] on a const Json
        // object does not insert a missing key. A malformed line is skipped and the other lines
        // still count.
        if (!line.is_object() || !line.contains("key") || !line.contains("unit_price_minor")) continue;
        const Json &key = line["key"];
        const Json &price = line["unit_price_minor"];
        if (!key.is_string() || !price.is_number()) continue;
        out[QString::fromStdString(key.get<std::string>())] = submitJsonInt(price);
    }
    return out;
}

// The approvals a payment may send with: every round but the last submission's.
SubmitSession::SubmitSession(Clock &clock, SubmitRules rules)
    : clock_(&clock), rules_(std::move(rules)), rounds_(rules_.maxRounds - 1, rules_.maxSameInARow) {
    // Reads the member, since the parameter has been moved from. send_() calls approvalKey without
    // testing it, so it has to be filled here.
    if (!rules_.approvalKey) rules_.approvalKey = approvalsAskedOf;
}

SubmitSession::~SubmitSession() {
    slowNotice_.cancel();
}

void SubmitSession::setState(SubmitState next) {
    // Compared before the move below empties `next`. The observer then reads the stored state, and
    // hears nothing when an equal state is set again.
    const bool changed = !(next == state());
    Notifier::setState(std::move(next));
    if (changed && observer_) observer_(state());
}

void SubmitSession::setPhase_(SubmitPhase phase) {
    SubmitState s = state();
    s.phase = phase;
    // The slow notice belongs to a running submission, so leaving that phase clears it and the
    // next submission begins without it.
    if (phase != SubmitPhase::submitting) s.slow = false;
    setState(s);
}

QCoro::Task<SubmitOutcome> SubmitSession::start() {
    // A session sends one payment: a second start() gets a cancelled outcome and leaves the state
    // as it was.
    if (state().phase != SubmitPhase::idle) co_return SubmitCancelled{};
    // The strong reference lives in the coroutine frame, so the session outlasts the wait even if
    // its owner lets go.
    const std::shared_ptr<NotifierBase> keep = shared_from_this();
    QCoro::Task<SubmitOutcome> sending = send_();
    co_return co_await sending;
}

QCoro::Task<SubmitOutcome> SubmitSession::approve(Approval approval) {
    const auto *asked = asked_<SubmitNeedsApproval>();
    if (!asked) co_return SubmitCancelled{};
    const std::shared_ptr<NotifierBase> keep = shared_from_this();
    // `asked` points into pending_, so the approval must be kept before the reset; it must also be
    // kept before send_(), whose body is to include it.
    if (rules_.keepApproval) rules_.keepApproval(approval, *asked);
    pending_.reset();
    SubmitState s = state();
    ++s.rounds;
    setState(s);
    if (!rounds_.give()) {
        // Every round asked for another approval: stop with the server's last reason, never silently.
        co_return settle_(SubmitRefused{.error = lastRefusal_ ? std::make_exception_ptr(*lastRefusal_) : nullptr,
                                        .refusal = lastRefusal_,
                                        .gaveUp = true});
    }
    QCoro::Task<SubmitOutcome> sending = send_();
    co_return co_await sending;
}

SubmitOutcome SubmitSession::qrPaid(SaleOutcome paid) {
    if (!asked_<SubmitNeedsQr>()) return SubmitCancelled{};
    return settle_(SubmitDone{std::move(paid)});
}

SubmitOutcome SubmitSession::qrClosed() {
    if (!asked_<SubmitNeedsQr>()) return SubmitCancelled{};
    return settle_(SubmitCancelled{});
}

SubmitOutcome SubmitSession::acceptPrices() {
    const auto *changed = asked_<SubmitPricesChanged>();
    if (!changed) return SubmitCancelled{};
    if (rules_.applyPrices) rules_.applyPrices(*changed);
    // The payment ends as cancelled, not resent: the new total needs a fresh payment.
    return settle_(SubmitCancelled{});
}

SubmitOutcome SubmitSession::cancel() {
    if (state().phase == SubmitPhase::over) return SubmitCancelled{};
    return settle_(SubmitCancelled{});
}

SubmitOutcome SubmitSession::settle_(SubmitOutcome outcome) {
    const bool question = std::holds_alternative<SubmitNeedsApproval>(outcome) ||
                          std::holds_alternative<SubmitNeedsQr>(outcome) ||
                          std::holds_alternative<SubmitPricesChanged>(outcome);
    if (question) {
        // Stored before the phase changes, so an observer told of the asking phase already finds
        // the question in pending().
        pending_ = outcome;
        setPhase_(SubmitPhase::asking);
    } else {
        pending_.reset();
        setPhase_(SubmitPhase::over);
    }
    return outcome;
}

QCoro::Task<SubmitOutcome> SubmitSession::send_() {
    setPhase_(SubmitPhase::submitting);
    std::weak_ptr<NotifierBase> weak = weak_from_this();
    // The callback holds a plain `this`, so it tests the weak reference first, and then the phase,
    // since a settled submission must not be marked slow.
    slowNotice_ = clock_->singleShot(kSlowServerAfter, nullptr, [this, weak] {
        if (weak.expired() || state().phase != SubmitPhase::submitting) return;
        SubmitState s = state();
        s.slow = true;
        setState(s);
    });
    std::optional<SaleOutcome> landed;
    std::optional<ApiException> refusal;
    std::exception_ptr failure;
    // Exactly one of the three holders gets filled. They are examined after the try because a
    // coroutine cannot co_await inside a catch block; rules_.submit() throwing before it returns a
    // task lands here too.
    try {
        QCoro::Task<SaleOutcome> submitting = rules_.submit();
        landed = co_await submitting;
    } catch (const ApiException &e) {
        refusal = e;
    } catch (...) {
        failure = std::current_exception();
    }
    slowNotice_.cancel();
    if (landed) {
        // A sale that landed can still be unpaid: awaitingPayment becomes the QR question instead
        // of done.
        if (landed->sale.status == SaleStatus::awaitingPayment) co_return settle_(SubmitNeedsQr{std::move(*landed)});
        co_return settle_(SubmitDone{std::move(*landed)});
    }
    if (!refusal) co_return settle_(SubmitRefused{.error = failure});

    // Kept before the codes are told apart, so that approve() has a reason to give when the rounds
    // run out.
    lastRefusal_ = *refusal;
    const QString code = refusal->code();
    const std::exception_ptr error = std::make_exception_ptr(*refusal);
    if (isApprovalRefusal(code)) {
        const QString key = rules_.approvalKey(*refusal);
        // With the default of 3 in a row, the fourth request for the same key ends the payment
        // here, without putting the question again.
        if (!rounds_.ask(key)) co_return settle_(SubmitRefused{.error = error, .refusal = refusal, .gaveUp = true});
        co_return settle_(SubmitNeedsApproval{.error = *refusal, .key = key});
    }
    if (isPriceRefusal(code)) {
        auto changes = priceChangesOf(*refusal);
        co_return settle_(SubmitPricesChanged{.error = *refusal, .changes = std::move(changes)});
    }
    co_return settle_(SubmitRefused{.error = error, .refusal = refusal, .unknown = isLostAnswer(*refusal)});
}

}  // namespace ovra
