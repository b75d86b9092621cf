/*
 * Carries the owner from e-mail to paired device by keeping one state value, replacing it through
 * update_(), and letting step() derive the page's step from it. A token comes either from verify()
 * or from the sign-in service by itself, and both ways meet in adoptToken_(), which loads the
 * business list. pair() then uses the token kept in ownerToken_, so it does nothing until a token
 * has been adopted. Public requests throw their failures to the caller, while adoptFromService_()
 * has no caller to tell and puts a refusal in the state itself. The coroutines hold a shared
 * pointer to the flow, since the page can close while they are suspended.
 */
#include "features/pair_account/pair_account_flow.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/async/detach.h"
#include "core/data/pos_repository.h"
#include "core/owner_auth/owner_auth.h"
#include "core/state/providers.h"
#include "core/state/sync_links.h"
#include "core/ui_rules/phone_keys.h"
#include "features/pair_account/pair_account_texts.h"
#include "l10n/app_localizations.h"

#include <QDesktopServices>
#include <QTimer>

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = pair_account_texts;

// The order of the tests is the rule: the first that holds wins. With codeSent and loading both
// true and no list held, the step is the skeleton; if the load then fails, loading drops and the
// same state reads as the code step again. A list already held keeps the picker up even while
// loading is true.
AccountStep AccountPairingState::step() const {
    if (!available) return AccountStep::unavailable;
    if (loading && !businesses) return AccountStep::skeleton;
    if (!businesses) return codeSent ? AccountStep::code : AccountStep::email;
    if (businesses->empty()) return AccountStep::noBusinesses;
    return AccountStep::picker;
}

// The same exception raised while verifying or pairing does not offer the site; only a failed
// sendCode does.
bool AccountPairingState::offerSite() const {
    if (!failure || failure->during != AccountFailure::During::sendCode) return false;
    return failureAs<NoOvraAccountException>(failure->error) != nullptr;
}

// Without a list there is nothing to resolve the picks against, so the choice is empty and
// choiceComplete() is false for it.
PairChoice AccountPairingState::choice(const std::function<QString(int)> &defaultNameFor) const {
    if (!businesses) return {};
    return resolvePairChoice(*businesses, businessId, newRegister, registerId, defaultNameFor, typedName);
}

AccountPairing::AccountPairing() = default;

AccountPairing::~AccountPairing() = default;

// Works on a copy and publishes it once, so a change that sets several fields is seen as a single
// new state. The change runs before this returns, which is why callers may capture their arguments
// by reference.
void AccountPairing::update_(const std::function<void(AccountPairingState &)> &change) {
    AccountPairingState next = state();
    change(next);
    setState(std::move(next));
}

void AccountPairing::start(Ref &ref) {
    auth_ = ref.read(ownerAuthProvider);
    repository_ = ref.read(repositoryProvider);
    clock_ = ref.read(clockProvider);
    // Receiver of the connections and of the delayed call below: once it is destroyed, none of
    // those lambdas can run with a dangling this.
    context_ = std::make_unique<QObject>();
    AccountPairingState initial;
    initial.available = auth_->available();
    // Every new sign-in the service reports is adopted, unless a code typed here is being checked: that one
    // adopts its own token and reports its own failures.
    QObject::connect(auth_.get(), &OwnerAuth::tokens, context_.get(), [this](const QString &token) {
        if (verifying_) return;
        ovra::detach(adoptFromService_(token), u"Owner sign-in"_s);
    });
    QObject::connect(auth_.get(), &OwnerAuth::availableChanged, context_.get(),
                     [this] { update_([this](AccountPairingState &s) { s.available = auth_->available(); }); });
    // A session still alive on this device skips the sign-in steps.
    if (const auto token = auth_->currentToken()) {
        // The skeleton is shown from the first state on, so the e-mail step does not flash before
        // the list arrives.
        initial.loading = true;
        // Put off to the next turn of the event loop: run here, the state changes of the adoption
        // would be overwritten by the setState that ends start().
        QTimer::singleShot(0, context_.get(),
                           [this, t = *token] { ovra::detach(adoptFromService_(t), u"Owner sign-in"_s); });
    }
    setState(std::move(initial));
}

// Only a real edit clears the failure; setting the same text again leaves the message in place.
void AccountPairing::setEmail(const QString &email) {
    update_([&](AccountPairingState &s) {
        if (s.email != email) s.failure.reset();
        s.email = email;
    });
}

// Keys are ignored while a request runs, so the digits shown stay those being checked.
void AccountPairing::pressKey(const QString &key) {
    if (state().busy) return;
    update_([&](AccountPairingState &s) {
        s.codeDigits = applyPhoneKey(s.codeDigits, key, kOwnerCodeLength);
        s.failure.reset();
    });
}

// The pasted digits replace what was typed instead of being added to it. "Code: 1234 5678" gives
// "12345678", and of ten digits the first eight are kept. Only ASCII digits count, whereas
// QChar::isDigit would also accept those of other scripts.
void AccountPairing::pasteCode(const QString &text) {
    if (state().busy) return;
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9') digits.append(c);
    if (digits.isEmpty()) return;  // nothing usable on the clipboard
    update_([&](AccountPairingState &s) {
        s.codeDigits = digits.left(kOwnerCodeLength);
        s.failure.reset();
    });
}

// Goes back to the e-mail step with the address kept for correction. The countdown is stopped too,
// as it belongs to the code being given up.
void AccountPairing::changeEmail() {
    if (state().busy) return;
    countdown_.cancel();
    update_([](AccountPairingState &s) {
        s.codeSent = false;
        s.codeDigits.clear();
        s.failure.reset();
        s.secondsLeft = 0;
    });
}

// A register belongs to one business, so changing the business drops the register pick. The typed
// name is kept.
void AccountPairing::chooseBusiness(const QString &businessId) {
    update_([&](AccountPairingState &s) {
        s.businessId = businessId;
        s.registerId.reset();
        s.newRegister = false;
    });
}

// registerId and newRegister exclude each other: this method and chooseNewRegister() each clear
// the other's field.
void AccountPairing::chooseRegister(const QString &registerId) {
    update_([&](AccountPairingState &s) {
        s.registerId = registerId;
        s.newRegister = false;
    });
}

void AccountPairing::chooseNewRegister() {
    update_([](AccountPairingState &s) {
        s.newRegister = true;
        s.registerId.reset();
    });
}

void AccountPairing::setTypedName(const QString &name) {
    update_([&](AccountPairingState &s) { s.typedName = name; });
}

// Starting a request clears the last failure, but ending one does not, so a failure reported
// around the end of the request stays visible.
void AccountPairing::setBusy(bool busy) {
    update_([&](AccountPairingState &s) {
        s.busy = busy;
        if (busy) s.failure.reset();
    });
}

void AccountPairing::failed(AccountFailure failure) {
    update_([&](AccountPairingState &s) { s.failure = std::move(failure); });
}

void AccountPairing::startCountdown_() {
    // A resend starts a new count; with the old timer still running the seconds would drop twice
    // as fast.
    countdown_.cancel();
    update_([](AccountPairingState &s) { s.secondsLeft = kResendSeconds; });
    countdown_ = clock_->repeating(std::chrono::seconds(1), nullptr, [this] {
        // From 60 the first tick gives 59 and the sixtieth gives 0, where the timer stops itself.
        update_([](AccountPairingState &s) { s.secondsLeft = std::clamp(s.secondsLeft - 1, 0, kResendSeconds); });
        if (state().secondsLeft == 0) countdown_.cancel();
    });
}

// The state changes only after the service has accepted the request. A failed first send therefore
// stays on the e-mail step, and a failed resend keeps the code step, its digits and its countdown.
QCoro::Task<> AccountPairing::sendCode() {
    auto self = shared_from_this();
    const QString email = state().email.trimmed();
    if (!isOwnerEmail(email)) throw InvalidOwnerEmail();
    // A local copy keeps the service alive until the suspended call has ended, whatever happens to
    // the flow's members.
    const std::shared_ptr<OwnerAuth> auth = auth_;
    QCoro::Task<> sending = auth->sendCode(email);
    co_await std::move(sending);
    if (!mounted()) co_return;
    update_([](AccountPairingState &s) {
        s.codeSent = true;
        s.codeDigits.clear();
    });
    startCountdown_();
}

QCoro::Task<> AccountPairing::verify() {
    auto self = shared_from_this();
    const std::shared_ptr<OwnerAuth> auth = auth_;
    const QString email = state().email.trimmed();
    const QString code = state().codeDigits;
    // Raised before the service is called, because its tokens signal may report this very sign-in;
    // the handler in start() then leaves the token to this coroutine.
    verifying_ = true;
    std::optional<QString> token;
    std::exception_ptr failure;
    try {
        QCoro::Task<QString> verifying = auth->verifyCode(email, code);
        token = co_await std::move(verifying);
    } catch (...) {
        // The exception is held back so that verifying_ is lowered on success and on failure
        // alike. Left raised, it would make the flow ignore every later token from the service.
        failure = std::current_exception();
    }
    verifying_ = false;
    if (failure) std::rethrow_exception(failure);
    if (!mounted()) co_return;
    QCoro::Task<> adopting = adoptToken_(*token);
    co_await std::move(adopting);
}

QCoro::Task<> AccountPairing::adoptToken_(QString token) {
    // The token is recorded before the load starts, so the same token reported twice, even during
    // the load, asks for the list once.
    if (ownerToken_ == token) co_return;
    ownerToken_ = token;
    QCoro::Task<> loading = loadBusinesses_();
    co_await std::move(loading);
}

QCoro::Task<> AccountPairing::adoptFromService_(QString token) {
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        QCoro::Task<> adopting = adoptToken_(token);
        co_await std::move(adopting);
    } catch (...) {
        failure = std::current_exception();
    }
    // adoptToken_() returns early for a token already held and leaves loading untouched, so the
    // flag raised by start() has to be lowered here as well.
    update_([](AccountPairingState &s) { s.loading = false; });
    if (!failure) co_return;
    // A token the service reported by itself: the server's refusal is told on the step shown; a list that cannot
    // be read just returns to it, quietly.
    if (failureAs<ApiException>(failure)) failed(AccountFailure{AccountFailure::During::verify, failure});
}

QCoro::Task<> AccountPairing::loadBusinesses_() {
    auto self = shared_from_this();
    update_([](AccountPairingState &s) {
        s.loading = true;
        s.failure.reset();
    });
    const std::shared_ptr<PosRepository> repository = repository_;
    const QString token = ownerToken_.value_or(QString());
    std::vector<PairBusiness> list;
    try {
        QCoro::Task<std::vector<PairBusiness>> fetching = repository->pairBusinesses(token);
        list = co_await std::move(fetching);
    } catch (...) {
        // A failed list drops the token, so the same token reported again is loaded again.
        ownerToken_.reset();
        update_([](AccountPairingState &s) { s.loading = false; });
        throw;
    }
    // An empty list is stored like any other: a held but empty list means noBusinesses, while no
    // list at all means a sign-in step.
    update_([&](AccountPairingState &s) {
        s.loading = false;
        s.businesses = std::move(list);
    });
}

QCoro::Task<> AccountPairing::pair(PairChoice choice) {
    auto self = shared_from_this();
    // An incomplete choice or a missing token ends the call silently, without a request or an
    // error. Past this line choice.business and *ownerToken_ may be dereferenced.
    if (!choiceComplete(choice) || !ownerToken_) co_return;
    const std::shared_ptr<PosRepository> repository = repository_;
    const std::shared_ptr<OwnerAuth> auth = auth_;
    // Taken before the request, while ref() can still be used; after the wait the page may be
    // gone, and the reply must still be stored.
    PairingSink sink = PairingSink::from(ref());
    const QString token = *ownerToken_;
    QCoro::Task<PairResult> pairing =
        repository->pairWithAccount(token, choice.business->id, pairedDeviceName(choice), std::nullopt,
                                    choice.reg ? std::optional<QString>(choice.reg->id) : std::nullopt,
                                    choice.createNew ? std::optional<QString>(choice.typedName) : std::nullopt);
    // A failure leaves here as an exception, before the sign-out, so token and session remain and
    // the owner can press the button again.
    PairResult result = co_await std::move(pairing);
    // The server has issued this device's secret and will not issue it again: the reply is kept even when the
    // page was closed meanwhile (the success page is then skipped).
    QCoro::Task<> completing = completePairing(std::move(sink), std::move(result), self->mounted());
    co_await std::move(completing);
    // The owner's session was only for this: it ends on this device now.
    ovra::detach(auth->signOutLocal(), u"Owner sign-out"_s);
}

QString accountFailureText(const AccountFailure &failure, const AppLocalizations &l10n, const QString &webAddress) {
    using D = AccountFailure::During;
    // Tested first because a site that could not be opened carries no error to look into.
    if (failure.during == D::openSite || !failure.error) return l10n.tr(texts::signInFailed);
    if (failureAs<InvalidOwnerEmail>(failure.error)) return l10n.tr(texts::invalidEmail);
    if (failureAs<NoOvraAccountException>(failure.error)) {
        // Without a web address there is nowhere to send the owner: the sentence stops after the first part.
        return webAddress.isEmpty() ? l10n.tr(texts::noAccount) : l10n.tr(texts::noAccountCreateAt).arg(webAddress);
    }
    if (const auto *api = failureAs<ApiException>(failure.error)) {
        // FORBIDDEN means "not the owner" only once a token is in use, that is while loading the
        // list or pairing. While sending the code it gets the general API sentence.
        if (failure.during != D::sendCode && api->code() == u"FORBIDDEN"_s) return l10n.tr(texts::ownerOnly);
        return describeError(*api, l10n);
    }
    // The sign-in sentence tells the owner to check the code, which would mislead here, since the
    // code was accepted long before.
    if (failure.during == D::pair) return describeError(failure.error, l10n);
    return l10n.tr(texts::signInFailed);
}

// start() runs before the flow is handed out, so a reader never meets a flow without its services
// or first state.
const NotifierCell<AccountPairing> accountPairingProvider{u"accountPairingProvider"_s,
                                                          [](Ref &ref) {
                                                              auto flow = std::make_shared<AccountPairing>();
                                                              flow->start(ref);
                                                              return flow;
                                                          },
                                                          Life::AutoDispose};

const Cell<std::function<bool(const QUrl &)>> openUrlProvider{
    u"openUrlProvider"_s, [](Ref &) -> std::function<bool(const QUrl &)> {
        return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    }};

}  // namespace ovra
