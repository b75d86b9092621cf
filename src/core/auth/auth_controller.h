#pragma once

// The sign-in state machine: whether this device is paired, and whether a staff member is signed in. It keeps
// three things in step: the AuthState that screens and the router watch, the keychain (through SecretStore)
// that survives restarts, and the API client's credentials. Nothing else writes the device credentials.

#include "core/auth/auth_state.h"
#include "core/models/staff.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ovra {

class ApiClient;
class ApiException;
class PosApi;
class SecretStore;

// The keychain keys of the pairing, in the order they are read and deleted.
namespace SecretKeys {
inline const QString deviceSecret = QStringLiteral("pos_device_secret");
inline const QString registerId = QStringLiteral("pos_register_id");
inline const QString businessName = QStringLiteral("pos_business_name");
inline const QString registerName = QStringLiteral("pos_register_name");
inline const QString currencyCode = QStringLiteral("pos_currency_code");
}  // namespace SecretKeys

class AuthController final : public QObject {
    Q_OBJECT
public:
    // Starts in phase loading and installs itself as the client's auth-failure callback.
    AuthController(ApiClient &client, PosApi &repository, SecretStore &secrets, QObject *parent = nullptr);
    ~AuthController() override;

    [[nodiscard]] const AuthState &state() const { return state_; }
    // Stops every later state change (the cell that owned the controller is gone); operations already running
    // still finish their store and client writes.
    void dispose();
    [[nodiscard]] bool mounted() const { return !disposed_; }

    // Reads the stored pairing: roster with a non-empty device secret, unpaired without.
    QCoro::Task<> restore();
    // Takes a new pairing (code, QR or owner account).
    QCoro::Task<> adopt(PairResult result);
    // Follows the register that the start-up data reports; nothing when the id is empty or unchanged.
    QCoro::Task<> adoptRegister(QString id, QString name);
    // PIN sign-in; the server's refusal reaches the caller and nothing changes.
    QCoro::Task<> openSession(QString employeeId, QString pin);
    // Staff sign-out. In phase shift only; the shift ends on the device even when the server cannot be told.
    QCoro::Task<> endShift(std::optional<AuthNotice> notice = std::nullopt);
    // Forgets the pairing: keychain keys, client credentials, and back to unpaired.
    QCoro::Task<> forgetDevice(std::optional<AuthNotice> notice = std::nullopt);
    QCoro::Task<> registerDisabled();
    void clearNotice();

signals:
    // Every new state. `phaseChanged` only when the phase differs.
    void stateChanged(const ovra::AuthState &previous, const ovra::AuthState &next);
    void phaseChanged(ovra::AuthPhase previous, ovra::AuthPhase next);

private:
    void onAuthFailure_(const ApiException &error);
    void dropShift_(std::optional<AuthNotice> notice);
    void setState_(AuthState next);

    ApiClient &client_;
    PosApi &repository_;
    SecretStore &secrets_;
    AuthState state_;
    bool disposed_ = false;
    bool ending_ = false;  // a sign-out is telling the server
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace ovra
