/*
 * Keeps the session context of the signed-in person: a new shift token loads it, leaving the shift
 * phase clears it, and later settings changes are folded into it. A load asks the server, falls
 * back to the cached start-up data on a transient failure, and checks after its waits that it is
 * still the newest load for the current token. The apply methods work on the context already held,
 * do nothing without one, and pass their changes to commit_, which publishes the new context and
 * then rewrites the cache entry.
 */
#include "core/state/session_context.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/state/providers.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <utility>

namespace ovra {

namespace {

const QString kCacheKey = QStringLiteral("bootstrap");

// Inactive accounts are dropped and the rest ordered by position. The sort is stable, so positions
// 2, 1, 1 give the two 1s in their given order and then the 2.
std::vector<BankAccount> activeSorted(const std::vector<BankAccount> &accounts) {
    std::vector<BankAccount> out;
    std::copy_if(accounts.begin(), accounts.end(), std::back_inserter(out),
                 [](const BankAccount &a) { return a.active; });
    std::stable_sort(out.begin(), out.end(),
                     [](const BankAccount &a, const BankAccount &b) { return a.position < b.position; });
    return out;
}

// No state and a state without a session both give none, so they compare equal when start() checks
// whether the token changed.
std::optional<QString> tokenOf(const std::optional<AuthState> &state) {
    if (!state || !state->session) return std::nullopt;
    return state->session->token;
}

// The pointer must not be null, since rethrowing a null one is undefined; the callers here pass
// the current exception from inside a catch.
QString whatOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

// commit_ also compares two of these images to see whether anything changed. A start-up field left
// out here is therefore neither restored from the cache nor noticed as a change.
Json bootstrapCacheJson(const Bootstrap &b) {
    Json out = Json::object();
    out["business"] = b.business.toJson();
    out["register"] = b.registerInfo.toJson();
    out["settings"] = b.settings.toJson();
    out["catalog_version"] = b.catalogVersion;
    out["ovra_pay_available"] = b.ovraPayAvailable;
    std::vector<std::string> types;
    for (const NcfType t : b.ncfTypes) {
        const Json wire = ncfTypeToJson(t);
        // A type whose wire form is not a text is left out of the list.
        if (wire.is_string()) types.push_back(wire.get<std::string>());
    }
    std::sort(types.begin(), types.end());
    Json ncf = Json::array();
    for (const auto &t : types) ncf.push_back(t);
    out["ncf_types_available"] = ncf;
    out["open_shift"] = b.openShift ? b.openShift->toJson() : Json(nullptr);
    Json banks = Json::array();
    for (const auto &a : b.bankAccounts) banks.push_back(a.toJson());
    out["bank_accounts"] = banks;
    out["permissions"] = Json::array();
    out["employee"] = Json{{"id", toJson(b.employeeId)}, {"name", toJson(b.employeeName)}};
    out["services"] = Json{{"enabled", b.servicesEnabled}, {"version", toJson(b.servicesVersion)}};
    out["is_owner"] = b.isOwner;
    return out;
}

// Starts as data without a context, not as loading: before a sign-in there is nothing to wait for.
PosContextController::PosContextController() : Notifier<PosContextValue>(PosContextValue::data(std::nullopt)) {}

void PosContextController::start(Ref &ref) {
    ref_ = &ref;
    // The listener holds only a weak pointer, so it does not keep the controller alive and does
    // nothing once the controller is gone.
    std::weak_ptr<NotifierBase> weak = weak_from_this();
    ref.listen(
        authProvider,
        [weak](const std::optional<AuthState> &previous, const AuthState &next) {
            auto self = std::static_pointer_cast<PosContextController>(weak.lock());
            if (!self || !self->mounted()) return;
            if (next.phase == AuthPhase::shift) {
                if (tokenOf(previous) != tokenOf(next))
                    ovra::detach(self->load(), QStringLiteral("Loading the session context"));
                return;
            }
            // A load still under way is not stopped here; it finds in loadIsCurrent_ that the
            // shift phase is over and sets nothing.
            if (previous && previous->phase == AuthPhase::shift) self->setState(PosContextValue::data(std::nullopt));
        },
        true);
}

// The state holds an optional inside an optional: no value yet and a value without a context both
// come out as none.
std::optional<PosContext> PosContextController::current() const {
    const auto &value = state().value();
    return value ? *value : std::nullopt;
}

// The token catches a change of person, the generation a newer load for the same token. If loads 1
// and 2 overlap and the answer to 1 comes last, loads_ is already 2 and load 1 is dropped. The
// mounted checks come first because the Ref is read afterwards.
bool PosContextController::loadIsCurrent_(std::uint64_t generation, const QString &token) const {
    if (!mounted() || !ref_ || !ref_->mounted() || generation != loads_) return false;
    const AuthState auth = ref_->read(authProvider);
    return auth.phase == AuthPhase::shift && tokenOf(auth) == token;
}

QCoro::Task<> PosContextController::load() {
    // start() detaches this task, so the coroutine itself has to keep the controller alive across
    // its waits.
    auto self = std::static_pointer_cast<PosContextController>(shared_from_this());
    if (!mounted() || !ref_) co_return;
    const AuthState auth = ref_->read(authProvider);
    if (!auth.session) {
        setState(PosContextValue::data(std::nullopt));
        co_return;
    }
    const StaffMe me = auth.session->me;
    const QString token = auth.session->token;
    // From here on every earlier load is out of date.
    const std::uint64_t generation = ++loads_;
    // The loading state carries the previous value, so current() still gives the old context
    // during a reload.
    setState(PosContextValue::loading(state().value()));

    // Everything needed from the Ref is read before the first wait, as the Ref may be unmounted
    // afterwards.
    const auto api = ref_->read(posApiProvider);
    const auto db = ref_->read(databaseProvider);
    const auto signIn = ref_->read(authProvider.notifier());
    Bootstrap bootstrap;
    bool fromCache = false;
    std::exception_ptr failure;
    std::optional<ApiException> apiError;
    std::optional<Json> cached;
    try {
        bootstrap = co_await api->bootstrap();
    } catch (const ApiException &e) {
        // Copied out because the fallback below has to wait for the database, and a catch block
        // may not contain co_await.
        apiError = e;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // A load for a person who is no longer signed in, or overtaken by a newer load, sets nothing.
    if (!loadIsCurrent_(generation, token)) co_return;

    try {
        if (!failure) {
            // A failed cache write is only logged: the server's answer is at hand and still
            // becomes the context.
            try {
                co_await db->setJson(kCacheKey, bootstrapCacheJson(bootstrap));
            } catch (...) {
                qWarning().noquote() << "Caching the start-up data failed:" << whatOf(std::current_exception());
            }
            if (!loadIsCurrent_(generation, token)) co_return;
            try {
                co_await signIn->controller().adoptRegister(bootstrap.registerInfo.id, bootstrap.registerInfo.name);
            } catch (...) {
                qWarning().noquote() << "Following the register failed:" << whatOf(std::current_exception());
            }
        } else if (apiError && apiError->isRegisterInvalid()) {
            // The device forgets its pairing; leaving the shift phase ends the loading state.
            ovra::detach(signIn->controller().registerDisabled(), QStringLiteral("Forgetting the disabled register"));
            co_return;
        } else if (apiError && apiError->isTransient()) {
            // Only a transient API error gets this far. Any other error, or an empty cache, leaves
            // the failure set and ends in the error state; an entry that cannot be read replaces
            // the failure with its own error.
            cached = co_await db->getJson(kCacheKey);
            if (cached) {
                bootstrap = Bootstrap::fromJson(*cached);
                fromCache = true;
                failure = nullptr;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The database and register waits above may have outlasted the session, so the check is made
    // once more before any state is set.
    if (!loadIsCurrent_(generation, token)) co_return;
    if (failure) {
        setState(PosContextValue::error(failure));
        co_return;
    }
    PosContext context;
    // The flag has to be read before bootstrap is moved away on the next line.
    context.isOwner = me.isOwner || bootstrap.isOwner;
    context.bootstrap = std::move(bootstrap);
    // Permissions, id and name come from the staff session, because the single cache entry may
    // have been written during another person's shift.
    context.permissions = me.permissions;
    context.employeeId = me.id;
    context.employeeName = me.name;
    context.fromCache = fromCache;
    setState(PosContextValue::data(std::move(context)));
}

// Fields not given in the changes keep their present value.
QCoro::Task<> PosContextController::commit_(Changes changes) {
    const auto context = current();
    if (!context || !mounted() || !ref_) co_return;
    Bootstrap next = context->bootstrap;
    if (changes.business) next.business = *changes.business;
    if (changes.settings) next.settings = *changes.settings;
    if (changes.ncfTypes) next.ncfTypes = *changes.ncfTypes;
    if (changes.servicesEnabled) next.servicesEnabled = *changes.servicesEnabled;
    // Applied on every commit, even without new accounts, so a committed context holds only active
    // accounts in position order.
    next.bankAccounts = activeSorted(changes.bankAccounts ? *changes.bankAccounts : next.bankAccounts);
    const Json image = bootstrapCacheJson(next);
    // When the images match, neither the state nor the store is touched.
    if (image.dump() == bootstrapCacheJson(context->bootstrap).dump()) co_return;
    PosContext updated = *context;
    updated.bootstrap = std::move(next);
    // The state is set before the write, so watchers need not wait for the store; if the write
    // fails, the caller gets the error while the new context stands.
    setState(PosContextValue::data(std::move(updated)));
    const auto db = ref_->read(databaseProvider);
    co_await db->setJson(kCacheKey, image);
}

QCoro::Task<> PosContextController::applySettings(PosSettingsSnapshot snapshot) {
    const auto context = current();
    if (!context) co_return;
    Changes changes;
    changes.settings = context->bootstrap.settings.mergeSnapshot(snapshot.settings, snapshot.hasDenominations);
    BusinessInfo business = context->bootstrap.business.copyWith(snapshot.itbisRate, snapshot.rnc);
    // The profile is laid over the business that already has the snapshot's rate and RNC, so it
    // has to come second.
    if (snapshot.business) business = business.withProfile(*snapshot.business);
    changes.business = business;
    changes.ncfTypes = snapshot.ncfTypesAvailable;
    changes.bankAccounts = snapshot.bankAccounts;
    co_await commit_(std::move(changes));
}

QCoro::Task<> PosContextController::applyStaffSettings(std::optional<bool> requireStaffOnServices,
                                                       std::vector<std::int64_t> tipPresetsBp,
                                                       std::optional<bool> tipsEnabled) {
    const auto context = current();
    if (!context) co_return;
    Changes changes;
    changes.settings =
        context->bootstrap.settings.withStaff(std::move(tipPresetsBp), tipsEnabled, requireStaffOnServices);
    co_await commit_(std::move(changes));
}

// The list replaces the old one as a whole, so callers pass all accounts and not just the changed
// one.
QCoro::Task<> PosContextController::applyBankAccounts(std::vector<BankAccount> accounts) {
    if (!current()) co_return;
    Changes changes;
    changes.bankAccounts = std::move(accounts);
    co_await commit_(std::move(changes));
}

QCoro::Task<> PosContextController::markServicesEnabled() {
    const auto context = current();
    if (!context || context->bootstrap.servicesEnabled) co_return;
    Changes changes;
    changes.servicesEnabled = true;
    co_await commit_(std::move(changes));
}

QCoro::Task<> PosContextController::applyBusiness(BusinessInfo profile) {
    const auto context = current();
    if (!context) co_return;
    Changes changes;
    changes.business = context->bootstrap.business.withProfile(profile);
    co_await commit_(std::move(changes));
}

QCoro::Task<> PosContextController::applyDenominations(std::vector<std::int64_t> denominations) {
    const auto context = current();
    if (!context) co_return;
    Changes changes;
    changes.settings = context->bootstrap.settings.withDenominations(std::move(denominations));
    co_await commit_(std::move(changes));
}

QCoro::Task<> PosContextController::applyCredit(CreditSettings credit) {
    const auto context = current();
    if (!context) co_return;
    Changes changes;
    changes.settings = context->bootstrap.settings.withCredit(credit);
    co_await commit_(std::move(changes));
}

// Works out afresh which types can be issued, and the result replaces the old set. One usable
// sequence is enough: with one exhausted and one active sequence of the same type, the type stays.
// If no sequence is usable, the set becomes empty.
QCoro::Task<> PosContextController::applyNcf(NcfOverview overview) {
    if (!current()) co_return;
    std::set<NcfType> types;
    for (const auto &s : overview.sequences) {
        if (!s.active || s.type == NcfType::none) continue;
        if (s.status == NcfStatus::exhausted || s.status == NcfStatus::expired) continue;
        // The date is checked apart from the status, so a sequence past its date is left out even
        // when its status does not say so.
        if (ncfExpiryOf(s.expiresOn) == NcfExpiry::expired) continue;
        types.insert(s.type);
    }
    Changes changes;
    changes.ncfTypes = std::move(types);
    co_await commit_(std::move(changes));
}

const NotifierCell<PosContextController> posContextProvider{QStringLiteral("posContextProvider"), [](Ref &ref) {
                                                                auto controller =
                                                                    std::make_shared<PosContextController>();
                                                                // Not done in the constructor, because
                                                                // weak_from_this() gives an empty pointer until the
                                                                // shared pointer owns the controller.
                                                                controller->start(ref);
                                                                return controller;
                                                            }};

// Stricter than current(): an error gives false even if an older context is kept, while a reload
// that carries the old context still answers from it.
bool canDo(const PosContextValue &value, const QString &permission) {
    const auto &context = value.value();
    return !value.hasError() && context && *context && (*context)->can(permission);
}

}  // namespace ovra
