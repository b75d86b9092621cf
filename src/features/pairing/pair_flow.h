#pragma once

// Redeeming a pairing code and keeping a pairing reply. The pairing page (scan road), the code-entry page and the
// account pairing page all end here. The reply is handed to the sign-in controller (keychain, API client, phase
// roster); while the success page shows, pairCelebrationProvider holds what it celebrates, which lets the router
// keep the roster phase on the pairing pages.
//
// A reply that arrives after the page closed is still kept (the server has issued the device secret and will not
// issue it again); only the success page is skipped, and the router follows the new phase to the roster.

#include "core/models/staff.h"
#include "core/state/cells/cells.h"
#include "core/state/auth_cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace ovra {

class AppLocalizations;

// What the success page shows: the business and, when the reply named one, the register.
struct PairCelebration {
    QString businessName;
    std::optional<QString> registerName;

    bool operator==(const PairCelebration &) const = default;
};

// Empty at start, kept for the process. Set when a reply is kept while a pairing page shows, emptied by the
// success page when it leaves.
class PairCelebrationNotifier final : public Notifier<std::optional<PairCelebration>> {
public:
    void celebrate(PairCelebration celebration) { setState(std::move(celebration)); }
    void clear() { setState(std::nullopt); }
};
extern const NotifierCell<PairCelebrationNotifier> pairCelebrationProvider;

// Where a pairing reply goes: the sign-in controller and the celebration, both kept for the process. Read before
// the request, so that a reply arriving after the page closed still reaches them.
struct PairingSink {
    std::shared_ptr<AuthNotifier> auth;
    std::shared_ptr<PairCelebrationNotifier> celebration;

    [[nodiscard]] static PairingSink from(Ref &ref);
};

// Keeps a pairing reply: celebrates it when `celebrate` (a pairing page still shows), then hands it to
// AuthController::adopt. On a failure the celebration is emptied again and the failure reaches the caller.
QCoro::Task<> completePairing(PairingSink sink, PairResult result, bool celebrate);

// A typed, pasted, linked or scanned text that holds no pairing code: nothing is sent.
class NotAPairingCode final : public std::exception {
public:
    [[nodiscard]] const char *what() const noexcept override { return "not a pairing code"; }
};

// The sentence for a failed redemption: "Type the 8 characters of the code." for a text that is no code;
// nothing otherwise (describeError's text is right for every other failure).
[[nodiscard]] std::optional<QString> pairingFailureText(const std::exception_ptr &error, const AppLocalizations &l10n);

// The state of redeeming one code: what was typed (sanitised), whether the request runs, and the last failure.
struct CodePairingState {
    QString code;
    bool busy = false;
    std::optional<QString> error;

    bool operator==(const CodePairingState &) const = default;
};

class CodePairing final : public Notifier<CodePairingState> {
public:
    // What typing and pasting keep (upper case, A-Z and 0-9, at most 8); every edit removes the last failure.
    void setCode(const QString &typed);
    void setBusy(bool busy);
    void setError(const QString &message);
    [[nodiscard]] bool complete() const;

    // Redeems the code held: POST "/devices/pair" {"code"} without device headers, then completePairing
    // (celebrated while a page still watches this flow). Throws NotAPairingCode for an incomplete code, and the
    // request's or the keychain's failure otherwise.
    QCoro::Task<> redeem();
};

// One redemption per road: codePairingProvider(u"code") for the code-entry page, codePairingProvider(u"scan") for
// the pairing page's scan road. Each lives while its page does.
extern const Family<QString, NotifierCell<CodePairing>> codePairingProvider;

}  // namespace ovra
