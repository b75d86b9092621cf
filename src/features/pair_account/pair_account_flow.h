#pragma once

// The flow of the account pairing page: the owner signs in with the e-mail of an existing account and the 8-digit
// code the service e-mails, picks one of the account's businesses and one of its free registers (or a new one),
// and the device is paired with the owner's token. Plain state, changed by the page's intents and by the
// requests the flow makes through the owner sign-in and the repository; tested without any widget.
//
//   step          when
//   unavailable   the owner sign-in is not set up in this build          -> the page offers "Type the code"
//   email         step 1                                                   -> sendCode()
//   code          step 2, the code typed on the keypad or the keyboard     -> verify()
//   skeleton      the business list is loading                             -> picker, noBusinesses, or back
//   noBusinesses  the account owns none
//   picker        business and register                                    -> pair()
//
// The owner's session exists only for this: it ends on this device as soon as the pairing succeeds. A token the
// service reports by itself (a session still alive on this device) skips the sign-in steps.

#include "core/async/clock.h"
#include "core/models/staff.h"
#include "core/state/cells/cells.h"
#include "features/pair_account/pair_account_rules.h"
#include "features/pairing/pair_choice.h"
#include "features/pairing/pair_flow.h"

#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

class AppLocalizations;
class OwnerAuth;
class PosRepository;

enum class AccountStep { unavailable, skeleton, email, code, noBusinesses, picker };

// A failed step, kept as the error itself so that its sentence follows the language shown.
struct AccountFailure {
    enum class During { sendCode, verify, pair, openSite };
    During during = During::sendCode;
    std::exception_ptr error;  // none for a web site that could not be opened

    bool operator==(const AccountFailure &) const = default;
};

struct AccountPairingState {
    bool available = false;  // the owner sign-in is set up
    QString email;           // as typed
    bool codeSent = false;
    QString codeDigits;
    int secondsLeft = 0;   // before "Resend code" is offered
    bool busy = false;     // a request of the owner's runs
    bool loading = false;  // the business list loads
    std::optional<AccountFailure> failure;
    std::optional<std::vector<PairBusiness>> businesses;
    std::optional<QString> businessId;  // the owner's picks
    std::optional<QString> registerId;
    bool newRegister = false;
    std::optional<QString> typedName;  // the new register's name, once the owner typed in its field

    [[nodiscard]] AccountStep step() const;
    // The failure says there is no account for the address: the page offers the web site.
    [[nodiscard]] bool offerSite() const;
    // The choice as the picker resolves it (meaningful once a list is held); `defaultNameFor(n)` names register n.
    [[nodiscard]] PairChoice choice(const std::function<QString(int)> &defaultNameFor) const;
    bool operator==(const AccountPairingState &) const = default;
};

// A typed e-mail that is no address: nothing is sent.
class InvalidOwnerEmail final : public std::exception {
public:
    [[nodiscard]] const char *what() const noexcept override { return "not an e-mail address"; }
};

class AccountPairing final : public Notifier<AccountPairingState> {
public:
    AccountPairing();
    ~AccountPairing() override;

    // Takes the owner sign-in, the repository and the clock, follows the sign-ins the service reports, and adopts
    // the session still alive on this device, if any. Called by the cell's builder.
    void start(Ref &ref);

    // The page's intents.
    void setEmail(const QString &email);
    void pressKey(const QString &key);  // "0".."9", "back", "clear"
    void pasteCode(const QString &text);
    void changeEmail();
    void chooseBusiness(const QString &businessId);
    void chooseRegister(const QString &registerId);
    void chooseNewRegister();
    void setTypedName(const QString &name);
    // What runAction reports.
    void setBusy(bool busy);
    // A failure to show, until the next edit or request.
    void failed(AccountFailure failure);

    // Step 1: e-mails the code. InvalidOwnerEmail for an address that is none (nothing sent); the service's
    // failure otherwise (NoOvraAccountException for an unknown address).
    QCoro::Task<> sendCode();
    // Step 2: checks the code, then loads the account's businesses with the new token. The service's or the
    // list's failure reaches the caller, and the page is back on step 2.
    QCoro::Task<> verify();
    // Pairs with the choice (complete: a business and a register or a new one), keeps the reply and ends the
    // owner's session on this device.
    QCoro::Task<> pair(PairChoice choice);

private:
    QCoro::Task<> adoptToken_(QString token);
    QCoro::Task<> adoptFromService_(QString token);
    QCoro::Task<> loadBusinesses_();
    void startCountdown_();
    void update_(const std::function<void(AccountPairingState &)> &change);

    std::shared_ptr<OwnerAuth> auth_;
    std::shared_ptr<PosRepository> repository_;
    Clock *clock_ = nullptr;
    std::optional<QString> ownerToken_;
    bool verifying_ = false;  // a code typed here is checked: the token it gives is adopted by verify()
    TimerHandle countdown_;
    std::unique_ptr<QObject> context_;  // owns the connections to the owner sign-in
};

// The account pairing flow; lives while its page does.
extern const NotifierCell<AccountPairing> accountPairingProvider;

// The sentence of a failed step, in `l10n`'s language:
//   sendCode: "Type a valid email." for no address; for an unknown address "There is no Ovra account with that
//             email." and, when the web address is known, "Create it at <address> and come back"; an API error:
//             describeError; anything else: "We couldn't sign you in. Check the code and try again."
//   verify:   the owner-only text for FORBIDDEN; an API error: describeError; anything else: the sign-in text.
//   pair:     the owner-only text for FORBIDDEN; anything else: describeError.
//   openSite: the sign-in text.
[[nodiscard]] QString accountFailureText(const AccountFailure &failure, const AppLocalizations &l10n,
                                         const QString &webAddress);

// Opens a web address in the system browser; true when it could. Tests give their own.
extern const Cell<std::function<bool(const QUrl &)>> openUrlProvider;

}  // namespace ovra
