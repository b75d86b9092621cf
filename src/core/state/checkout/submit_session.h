#pragma once

// One payment on its way to the server, and the questions the server asks before it takes it:
//
//   start() ──> done (recorded online or kept here to send later)
//           ──> needs approval ──> approve(a supervisor's approval): kept, then sent again   | cancel()
//           ──> needs QR       ──> qrPaid(the paid sale): done                                | qrClosed()
//           ──> prices changed ──> acceptPrices(): the new prices are taken, the payment ends | cancel()
//           ──> refused        (the server said no, or the payment could not be sent at all)
//
// Every submission goes through `SubmitRules::submit`, which builds the body afresh (the approvals kept since the
// last round go with it) under the same idempotency key: the session never makes a second sale of one payment.
// The rules are those of every keyed write (keyed_write.h, included here), written once there:
//   - approval rounds: `ApprovalRounds` — the same approval asked for the fourth time in a row, or a tenth round,
//     stops the payment with the server's last reason;
//   - which codes ask for a supervisor: `asksSupervisor`;
//   - lost answers: `askAgainWhileLost` asks again at once under the same key with the same body where the body
//     is built (the sale service's post); a submission that still ends in a lost answer (`isLostAnswer`) is
//     `SubmitRefused` with `unknown` set: the server may hold the sale, and the same ids go again.
// While a submission runs past `kSlowServerAfter` without an answer, the state says so.
//
// Plain C++ and QCoro: the caller (a screen's flow, a test) shows the questions and hands the answers back.
//
// Every other keyed online write (a return, a void, an invoice, a payout and its void, a credit payment, a QR
// cancel, a create) is a `KeyedWrite`: asked again at once after a lost answer, "ALREADY_EXISTS" as the server's
// record, inputs locked while the outcome is unknown, and `KeyedWrite::run` drives its approval rounds.

#include "core/api/api_error.h"
#include "core/async/clock.h"
#include "core/models/sale.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/sales/sale_service.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <variant>

namespace ovra {

// How long a submission runs before the caller is told the server is slow: well inside the connect (15 s) and
// receive (30 s) time-outs that end it.
inline constexpr std::chrono::seconds kSlowServerAfter{5};

// The server recorded the payment, or it was kept here to be sent later (`outcome.queued`).
struct SubmitDone {
    SaleOutcome outcome;
};
// The server wants a supervisor's approval first; `error` carries what it asked (its details).
struct SubmitNeedsApproval {
    ApiException error;
    QString key;  // the approvals asked, as SubmitRules::approvalKey reads them
};
// The sale waits for the customer to pay it by QR.
struct SubmitNeedsQr {
    SaleOutcome outcome;
};
// The server's prices differ from the ones sent: line key to its new unit price.
struct SubmitPricesChanged {
    ApiException error;
    std::map<QString, std::int64_t> changes;
};
// The payment did not land: a refusal of the server (`refusal`), or a failure before it could be sent (`error`
// only, a proof that could not be stored, say). `gaveUp`: the approvals went round too often.
// `unknown`: the answer was lost even when asked again; the server may hold the payment (the same ids go again).
struct SubmitRefused {
    std::exception_ptr error;
    std::optional<ApiException> refusal;
    bool gaveUp = false;
    bool unknown = false;
};
// The cashier ended the payment at a question.
struct SubmitCancelled {};

using SubmitOutcome =
    std::variant<SubmitDone, SubmitNeedsApproval, SubmitNeedsQr, SubmitPricesChanged, SubmitRefused, SubmitCancelled>;

enum class SubmitPhase {
    idle,        // not started
    submitting,  // a submission is on its way
    asking,      // waiting for the cashier's answer to a question
    over,        // done, refused or cancelled
};

struct SubmitState {
    SubmitPhase phase = SubmitPhase::idle;
    bool slow = false;  // the submission on its way has not been answered for kSlowServerAfter
    int rounds = 0;     // approvals given so far

    bool operator==(const SubmitState &) const = default;
};

struct SubmitRules {
    // One submission, its body built afresh.
    std::function<QCoro::Task<SaleOutcome>()> submit;
    // Keeps an approval where the next submission finds it.
    std::function<void(const Approval &approval, const SubmitNeedsApproval &asked)> keepApproval;
    // Takes the new prices.
    std::function<void(const SubmitPricesChanged &changed)> applyPrices{};
    // Which approvals a refusal asks for, as one comparable text; by default approvalsAskedOf (the "actions"
    // detail, else "action", sorted and joined with ",").
    std::function<QString(const ApiException &error)> approvalKey{};
    int maxRounds = 10;     // the most approval rounds of one payment
    int maxSameInARow = 3;  // the same approval asked for once more than this stops the payment
};

// What the server's refusal codes mean for the session.
[[nodiscard]] bool isApprovalRefusal(const QString &code);
[[nodiscard]] bool isPriceRefusal(const QString &code);
// Line key to its new unit price from the refusal's "lines" detail (a later entry for a key wins).
[[nodiscard]] std::map<QString, std::int64_t> priceChangesOf(const ApiException &error);

class SubmitSession final : public Notifier<SubmitState> {
public:
    SubmitSession(Clock &clock, SubmitRules rules);
    ~SubmitSession() override;

    // Sends the payment; completes with the first outcome.
    QCoro::Task<SubmitOutcome> start();

    // ---- The cashier's answers (each only while the session asks that question; otherwise ignored) ----

    // A supervisor approved: the approval is kept and the payment sent again.
    QCoro::Task<SubmitOutcome> approve(Approval approval);
    // The customer paid the QR charge: done, with the paid sale.
    SubmitOutcome qrPaid(SaleOutcome paid);
    // The QR charge was cancelled or expired: nothing was sold.
    SubmitOutcome qrClosed();
    // The new prices are taken; this payment ends (the cashier sees the new amount before paying again).
    SubmitOutcome acceptPrices();
    // No approval, no new prices: the payment ends.
    SubmitOutcome cancel();

    // The question the session waits on; none unless asking.
    [[nodiscard]] const std::optional<SubmitOutcome> &pending() const { return pending_; }
    // Called with every new state (a screen mirrors the slow notice, say).
    void observe(std::function<void(const SubmitState &)> observer) { observer_ = std::move(observer); }

    void setState(SubmitState next) override;

private:
    QCoro::Task<SubmitOutcome> send_();
    SubmitOutcome settle_(SubmitOutcome outcome);
    void setPhase_(SubmitPhase phase);
    template <typename T>
    [[nodiscard]] const T *asked_() const {
        return pending_ ? std::get_if<T>(&*pending_) : nullptr;
    }

    Clock *clock_;
    SubmitRules rules_;
    std::function<void(const SubmitState &)> observer_;
    std::optional<SubmitOutcome> pending_;
    ApprovalRounds rounds_;
    std::optional<ApiException> lastRefusal_;
    TimerHandle slowNotice_;
};

}  // namespace ovra
