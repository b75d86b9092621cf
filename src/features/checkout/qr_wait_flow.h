#pragma once

// The QR wait of one payment, whatever it pays (a sale, a credit payment), as a flow its QR page renders: the
// countdown to the charge's expiry, a status request every few seconds (also after expiry: a late payment still
// counts), and what a status answer means. Its timers run on the scope's clock, so tests drive it with the fake
// one. A poll is skipped while the previous one is still on its way; a missing, pending or unknown status keeps
// waiting, a closed one ends the wait with the answer "cancelled", a paid one ends it as the flow settles it.
//
// Each wait says what it pays through: when its charge expires, how it asks for the status, what an answer
// means and what a payment does (the charge clears the ticket; a credit payment reads the account again). The
// cancellation on the server differs between them and stays each wait's own.

#include "core/api/api_error.h"
#include "core/async/clock.h"
#include "core/async/detach.h"
#include "core/state/cells/cells.h"
#include "core/state/sync_links.h"
#include "features/checkout/qr_wait_timers.h"

#include <QDateTime>
#include <QDebug>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>
#include <utility>

namespace ovra {

template <class Outcome>
struct QrWaitState {
    Outcome outcome{};  // the payment that waits, as its page handed it
    QDateTime now{};
    QDateTime expiresAt{};
    bool expired = false;
    bool polling = false;     // a status request is on its way
    bool cancelling = false;  // the charge is being cancelled on the server
    int pollsStarted = 0;
    std::optional<Outcome> paid{};    // the customer paid: the page after the wait shows this
    std::optional<QString> answer{};  // the wait ended without a payment: "cancelled" or "retry"

    [[nodiscard]] bool over() const { return paid.has_value() || answer.has_value(); }
    [[nodiscard]] qint64 secondsLeft() const { return now.secsTo(expiresAt); }
    bool operator==(const QrWaitState &) const = default;
};

// What one status answer means for the wait.
enum class QrWaitVerdict { waiting, paid, closed };

template <class Outcome, class Status>
class QrWaitFlow : public Notifier<QrWaitState<Outcome>> {
public:
    using State = QrWaitState<Outcome>;

    ~QrWaitFlow() override { timers_.stop(); }

    // Starts the wait for `outcome`'s payment: the countdown every second, a status request every `pollEvery`.
    void begin(Outcome outcome, std::chrono::milliseconds pollEvery) {
        Clock *clock = this->ref().read(clockProvider);
        State s;
        s.now = clock->now();
        s.expiresAt = expiryOf_(outcome).value_or(s.now.addSecs(600));
        s.expired = s.now >= s.expiresAt;
        s.outcome = std::move(outcome);
        this->setState(std::move(s));
        timers_.start(
            clock, this->weak_from_this(), pollEvery, [this] { tick(); }, [this] { poll(); });
    }

    void tick() {
        if (!this->mounted()) return;
        State s = this->state();
        s.now = this->ref().read(clockProvider)->now();
        s.expired = s.now >= s.expiresAt;
        this->setState(std::move(s));
    }

    void poll() {
        // Against a slow server the polls never pile up: a tick is skipped while one is on its way.
        if (!this->mounted() || this->state().over() || this->state().polling) return;
        ovra::detach(check_(), what_);
    }

protected:
    // `what` names the status request in the log.
    explicit QrWaitFlow(QString what) : what_(std::move(what)) {}

    // When the charge expires, when the server said.
    [[nodiscard]] virtual std::optional<QDateTime> expiryOf_(const Outcome &outcome) const = 0;
    virtual QCoro::Task<Status> askStatus_(const Outcome &outcome) = 0;
    [[nodiscard]] virtual QrWaitVerdict verdictOf_(const Status &status) const = 0;
    // The payment came: `next` is the state with the poll ended; the flow sets what the wait ends with.
    virtual QCoro::Task<> settlePaid_(State next, Status status) = 0;

    QrWaitTimers timers_;

private:
    QCoro::Task<> check_() {
        auto self = this->shared_from_this();
        State s = this->state();
        s.polling = true;
        ++s.pollsStarted;
        this->setState(s);
        std::optional<Status> status;
        QCoro::Task<Status> asking = askStatus_(s.outcome);
        try {
            status = co_await std::move(asking);
        } catch (const ApiException &) {
            // Asked again at the next tick.
        } catch (const std::exception &e) {
            qWarning().noquote() << what_ + u':' << e.what();
        }
        if (!this->mounted()) co_return;
        State next = this->state();
        next.polling = false;
        const QrWaitVerdict verdict = status ? verdictOf_(*status) : QrWaitVerdict::waiting;
        if (next.over() || verdict == QrWaitVerdict::waiting) {
            next.now = this->ref().read(clockProvider)->now();
            this->setState(std::move(next));
            co_return;
        }
        timers_.stopPolling();
        if (verdict == QrWaitVerdict::closed) {
            next.answer = QStringLiteral("cancelled");
            this->setState(std::move(next));
            co_return;
        }
        QCoro::Task<> settling = settlePaid_(std::move(next), std::move(*status));
        co_await std::move(settling);
    }

    QString what_;
};

}  // namespace ovra
