#pragma once

// The flow of the PIN sign-in page: the digits typed, whether the sign-in request runs, and what the last refusal
// means (a wrong PIN, a lock until a time, an inactive person, any other failure). Plain state, tested without
// any widget; the page renders it and sends it the pad's and the keyboard's keys.
//
// The person shown is the roster's entry with the page's id, else the one the route brought. A lock (from the
// server, or from the route's entry when its "locked_until" lies ahead) blocks input until its time, then ends
// by itself.

#include "core/async/clock.h"
#include "core/models/staff.h"
#include "core/state/cells/cells.h"
#include "core/ui_rules/pin_rules.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace ovra {

class AppLocalizations;
class AuthNotifier;

struct PinState {
    QString pin;
    bool busy = false;  // the sign-in request runs (and stays so after a success: the router leaves the page)
    std::optional<PinProblem> problem;

    bool operator==(const PinState &) const = default;
};

class PinFlow final : public Notifier<PinState> {
public:
    explicit PinFlow(QString employeeId);

    // Takes the clock and the sign-in controller. Called by the cell's builder.
    void start(Ref &ref);
    // The page opened with the route's entry (if any): a lock it carries that lies ahead starts at once.
    void open(std::optional<RosterEntry> routeEntry);

    [[nodiscard]] const QString &employeeId() const { return employeeId_; }
    // The roster's entry with this id, else the route's; none when neither has one.
    [[nodiscard]] std::optional<RosterEntry> entry() const;
    // Whether input is taken now (not busy, not locked, not blocked by an inactive person).
    [[nodiscard]] bool takesInput() const;
    [[nodiscard]] bool canSubmit() const;

    // One digit more (ignored while input is blocked or the PIN is full); a wrong-PIN or other message clears.
    // True when the PIN now has 6 digits: the page submits at once.
    bool typeDigit(const QString &digit);
    void erase();
    // The sign-in: busy, then AuthController::openSession. A refusal reaches the caller (see refused); after a
    // success busy stays, and the phase change takes the router away from the page.
    QCoro::Task<> signIn();
    // A refused sign-in, in one change: busy cleared, the PIN emptied, the problem stored (a lock starts). A wrong
    // PIN of a person whose PIN is shorter than 6 fetches the roster again.
    void refused(const std::exception_ptr &error, const AppLocalizations &texts);

private:
    void lockUntil_(PinState next, const QDateTime &until);

    QString employeeId_;
    std::optional<RosterEntry> routeEntry_;
    Clock *clock_ = nullptr;
    std::shared_ptr<AuthNotifier> auth_;
    TimerHandle lockTimer_;
};

// One flow per person; lives while a PIN page of that person does.
extern const Family<QString, NotifierCell<PinFlow>> pinFlowProvider;

}  // namespace ovra
