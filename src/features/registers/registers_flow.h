#pragma once

// What the registers screen changes on the server, and the flow of the pairing code screen. Nothing here is
// queued: every change goes to the server at once and its refusal reaches the caller.
//
// The pairing code flow issues a code for one register, counts down to its expiry each second (the countdown
// keeps running after the expiry, so the screen stays expired) and issues a new one on request.

#include "core/api/api_error.h"
#include "core/async/clock.h"
#include "core/models/team.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/keyed_write.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace ovra {

class TeamApi;

// The register changes, each straight to the server.
namespace register_changes {
// A new register through `create`, the new register sheet's keyed write for its opening: a save repeated after a
// lost answer makes one register.
QCoro::Task<> create(Scope &scope, QString name, FormCreate<RegisterEntry> create);
QCoro::Task<> rename(Scope &scope, QString registerId, QString name);
QCoro::Task<> setActive(Scope &scope, QString registerId, bool active);
QCoro::Task<> unpair(Scope &scope, QString registerId);
}  // namespace register_changes

struct PairingCodeState {
    std::optional<PairingCode> code;
    std::exception_ptr error;  // the last failure to issue a code
    std::chrono::milliseconds remaining{0};

    [[nodiscard]] bool expired() const { return code && remaining.count() <= 0; }
    bool operator==(const PairingCodeState &) const = default;
};

class PairingCodeFlow final : public Notifier<PairingCodeState> {
public:
    explicit PairingCodeFlow(QString registerId);
    ~PairingCodeFlow() override;
    void start(Ref &ref);

    // Clears the code and asks the server for a new one; an API refusal is kept and thrown.
    QCoro::Task<> issue();

private:
    void tick_();

    QString registerId_;
    std::shared_ptr<TeamApi> api_;
    Clock *clock_ = nullptr;
    TimerHandle countdown_;
    std::unique_ptr<QObject> context_;  // bounds the countdown's callbacks
};

// One flow per register id; lives while its screen does.
extern const Family<QString, NotifierCell<PairingCodeFlow>> pairingCodeFlowProvider;

}  // namespace ovra
