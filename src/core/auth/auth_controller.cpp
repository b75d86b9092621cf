/*
 * Moves the sign-in between its phases and carries each change to the stored keys, the API client
 * and the watched state. Operations first await the store or the server, then set the client's
 * credentials, and call setState_ last, so slots run with the new credentials in place. Coroutines
 * that touch members after an await hold a weak pointer to life_ and stop once it has expired,
 * because the controller may be destroyed meanwhile. Refusals from the API arrive through the
 * client's callback and end the shift or the pairing.
 */
#include "core/auth/auth_controller.h"

#include "core/api/api_client.h"
#include "core/async/detach.h"
#include "core/data/pos_repository.h"
#include "core/data/secret_store.h"

#include <QDebug>

namespace ovra {

AuthController::AuthController(ApiClient &client, PosApi &repository, SecretStore &secrets, QObject *parent)
    : QObject(parent), client_(client), repository_(repository), secrets_(secrets) {
    client_.onAuthFailure = [this](const ApiException &error) { onAuthFailure_(error); };
}

AuthController::~AuthController() {
    // The client outlives this controller; it must not call into a dead one.
    client_.onAuthFailure = nullptr;
}

void AuthController::dispose() {
    disposed_ = true;
}

void AuthController::setState_(AuthState next) {
    if (disposed_ || next == state_) return;
    // The new state is in place before either signal, so a slot reading state() does not see the
    // old one. Going from loading to roster emits both signals; a new register name within roster
    // emits only stateChanged.
    const AuthState previous = std::exchange(state_, std::move(next));
    emit stateChanged(previous, state_);
    if (previous.phase != state_.phase) emit phaseChanged(previous.phase, state_.phase);
}

QCoro::Task<> AuthController::restore() {
    const std::weak_ptr<int> life = life_;
    const auto secret = co_await secrets_.read(SecretKeys::deviceSecret);
    if (life.expired()) co_return;
    const auto registerId = co_await secrets_.read(SecretKeys::registerId);
    if (life.expired()) co_return;
    const auto businessName = co_await secrets_.read(SecretKeys::businessName);
    if (life.expired()) co_return;
    const auto registerName = co_await secrets_.read(SecretKeys::registerName);
    if (life.expired()) co_return;
    const auto currency = co_await secrets_.read(SecretKeys::currencyCode);
    // Disposal also stops the client writes here, whereas the other operations leave it to
    // setState_ to ignore the change.
    if (life.expired() || disposed_) co_return;

    client_.setDeviceSecret(secret);
    client_.setRegisterId(registerId);
    AuthState next;
    next.phase = secret && !secret->isEmpty() ? AuthPhase::roster : AuthPhase::unpaired;
    next.businessName = businessName;
    next.registerName = registerName;
    next.currencyCode = currency.value_or(QStringLiteral("DOP"));
    setState_(std::move(next));
}

QCoro::Task<> AuthController::adopt(PairResult result) {
    const std::weak_ptr<int> life = life_;
    co_await secrets_.write(SecretKeys::deviceSecret, result.deviceSecret);
    if (life.expired()) co_return;
    co_await secrets_.write(SecretKeys::businessName, result.businessName);
    if (life.expired()) co_return;
    co_await secrets_.write(SecretKeys::currencyCode, result.currencyCode);
    if (life.expired()) co_return;
    if (result.registerId) {
        co_await secrets_.write(SecretKeys::registerId, *result.registerId);
        if (life.expired()) co_return;
    }
    if (result.registerName) {
        co_await secrets_.write(SecretKeys::registerName, *result.registerName);
        if (life.expired()) co_return;
    }
    // Reached only when the writes above have succeeded: if one throws, the client and the state
    // stay as they were.
    client_.setDeviceSecret(result.deviceSecret);
    client_.setRegisterId(result.registerId);
    // A staff token from an earlier shift must not outlive the change of pairing; the fresh state
    // below has no session either.
    client_.setStaffToken(std::nullopt);
    AuthState next;
    next.phase = AuthPhase::roster;
    next.businessName = result.businessName;
    next.registerName = result.registerName;
    next.currencyCode = result.currencyCode;
    setState_(std::move(next));
}

QCoro::Task<> AuthController::adoptRegister(QString id, QString name) {
    // The client's id decides what counts as unchanged, so a new name under the same id is not
    // taken up. An id that is not set differs from any given one.
    if (id.isEmpty() || client_.registerId() == id) co_return;
    const std::weak_ptr<int> life = life_;
    co_await secrets_.write(SecretKeys::registerId, id);
    if (life.expired()) co_return;
    co_await secrets_.write(SecretKeys::registerName, name);
    if (life.expired()) co_return;
    client_.setRegisterId(id);
    // Copies the state as it is after the awaits, so changes made while the store was writing are
    // kept.
    setState_(state_.copyWith(name));
}

QCoro::Task<> AuthController::openSession(QString employeeId, QString pin) {
    const std::weak_ptr<int> life = life_;
    StaffSession session = co_await repository_.openSession(std::move(employeeId), std::move(pin));
    if (life.expired()) co_return;
    // Must come before the session is moved into the new state, which may leave the token empty.
    client_.setStaffToken(session.token);
    AuthState next = state_;
    next.phase = AuthPhase::shift;
    next.session = std::move(session);
    next.notice.reset();
    setState_(std::move(next));
}

QCoro::Task<> AuthController::endShift(std::optional<AuthNotice> notice) {
    // One sign-out at a time: a second one (the idle check comes round again while the server is slow) would
    // end the shift a second time when its answer comes, bringing back a notice already closed.
    if (state_.phase != AuthPhase::shift || ending_) co_return;
    const std::weak_ptr<int> life = life_;
    ending_ = true;
    // Whatever goes wrong telling the server, the person at the register is signed out here: a shift that
    // cannot end would leave the register open to whoever comes next.
    try {
        // The staff token is still set on the client during this call; dropShift_ removes it
        // afterwards.
        co_await repository_.closeSession();
    } catch (const ApiException &error) {
        qWarning().noquote() << "Closing the session failed, ending it locally: " + error.toString();
    } catch (const std::exception &error) {
        qWarning().noquote() << "Closing the session failed, ending it locally: " + QString::fromUtf8(error.what());
    } catch (...) {
        qWarning().noquote() << "Closing the session failed, ending it locally: unknown error";
    }
    // Even resetting the flag touches the object, so the life check comes first.
    if (life.expired()) co_return;
    ending_ = false;
    dropShift_(notice);
}

void AuthController::dropShift_(std::optional<AuthNotice> notice) {
    // Needs no server and no await, so both endShift and the client's callback can use it. The
    // names and the currency stay, since the device is still paired.
    client_.setStaffToken(std::nullopt);
    AuthState next = state_;
    next.phase = AuthPhase::roster;
    next.session.reset();
    next.notice = notice;
    setState_(std::move(next));
}

QCoro::Task<> AuthController::forgetDevice(std::optional<AuthNotice> notice) {
    const std::weak_ptr<int> life = life_;
    // The secret goes first: if the loop is cut short after that, the next restore() finds no
    // secret and reports unpaired.
    for (const QString &key : {SecretKeys::deviceSecret, SecretKeys::registerId, SecretKeys::businessName,
                               SecretKeys::registerName, SecretKeys::currencyCode}) {
        co_await secrets_.remove(key);
        if (life.expired()) co_return;
    }
    client_.setDeviceSecret(std::nullopt);
    client_.setRegisterId(std::nullopt);
    client_.setStaffToken(std::nullopt);
    // Starts from a fresh state, so the names are dropped and the currency returns to its default.
    AuthState next;
    next.phase = AuthPhase::unpaired;
    next.notice = notice;
    setState_(std::move(next));
}

QCoro::Task<> AuthController::registerDisabled() {
    co_await forgetDevice(AuthNotice::registerDisabled);
}

void AuthController::clearNotice() {
    // The nullopt means "keep the register name", not "remove it".
    if (state_.notice) setState_(state_.copyWith(std::nullopt, true));
}

void AuthController::onAuthFailure_(const ApiException &error) {
    if (error.code() == QLatin1String("DEVICE_NOT_PAIRED")) {
        // The callback is a plain function and cannot await, so the work runs detached and a
        // failure is logged.
        detach(forgetDevice(AuthNotice::deviceRevoked), QStringLiteral("Forgetting the revoked device"));
        return;
    }
    // A refusal can arrive when no shift is open, and then there is nothing to end.
    if (state_.phase != AuthPhase::shift) return;
    // Any code other than SESSION_EXPIRED that gets here is shown as an inactive employee.
    dropShift_(error.code() == QLatin1String("SESSION_EXPIRED") ? AuthNotice::sessionExpired
                                                                : AuthNotice::employeeInactive);
}

}  // namespace ovra
