#pragma once

// Redeeming a pairing code and keeping a pairing reply: the pairing page, the code-entry page and the account
// pairing page all end here. The reply is handed to the sign-in controller (keychain, API client, phase
// roster); while the success page shows, pairCelebrationProvider holds what it celebrates, which lets the
// router keep the roster phase on the pairing pages.

#include "core/models/staff.h"
#include "core/state/cells/cells.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ovra {

class AppLocalizations;
class Clock;
class RouterNav;

// What the pairing pages are built with: the root scope, the router and the clock (the success page's hold).
struct PairDeps {
    Scope &scope;
    RouterNav &nav;
    Clock &clock;
};

// What the success page shows: the business and, when the reply named one, the register.
struct PairCelebration {
    QString businessName;
    std::optional<QString> registerName;

    bool operator==(const PairCelebration &) const = default;
};

// Empty at start, kept for the process. Set by completePairing, emptied by the success page when it leaves.
extern const StateCell<std::optional<PairCelebration>> pairCelebrationProvider;

// The calling screen: it gives the texts in force, says whether it is still there, and reaches the router.
struct PairView {
    QPointer<QWidget> widget;
    RouterNav *nav = nullptr;  // none: no navigation

    [[nodiscard]] bool shown() const { return !widget.isNull(); }
    // The texts of the screen's navigator, English when it has none (any more).
    [[nodiscard]] const AppLocalizations &l10n() const;
};

// Redeems a typed, pasted, linked or scanned code: POST "/devices/pair" {"code"} without device headers,
// then completePairing. Gives nothing on success, else the sentence to show: "Type the 8 characters of the
// code." for a text that is no code (nothing is sent), describeError's text for any failure.
//
// A reply that arrives after the calling screen closed is still kept (the server has issued the device secret
// and will not issue it again); only the success page is skipped, and the router follows the new phase.
QCoro::Task<std::optional<QString>> redeemPairingCode(PairView view, Scope &scope, QString input);

// Keeps a pairing reply and moves on: sets the celebration (only while the screen is shown), hands the reply
// to AuthController::adopt, then goes to "/pair/done" when the screen is still shown. On a failure the
// celebration is emptied again and the failure reaches the caller.
QCoro::Task<> completePairing(PairView view, Scope &scope, PairResult result);

}  // namespace ovra
