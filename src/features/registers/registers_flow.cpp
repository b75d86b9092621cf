/*
 * Sends register changes to the team API and runs the life of a pairing code. The change functions
 * return no record: they finish on success and throw otherwise, leaving it to the caller to reload
 * the list. PairingCodeFlow must be started before it can issue; issuing clears the old code, asks
 * for a new one and then sets a one-second timer that recomputes the time left.
 */
#include "features/registers/registers_flow.h"

#include "core/data/team_repository.h"
#include "core/models/json.h"
#include "core/state/admin/admin_cells.h"
#include "core/api/api_error.h"
#include "core/state/sync_links.h"

namespace ovra {

using namespace Qt::StringLiterals;

namespace register_changes {

QCoro::Task<> create(Scope &scope, QString name, FormCreate<RegisterEntry> create) {
    const auto api = scope.read(teamApiProvider);
    // A caller without a write gets a one-off one, whose key does not carry over to a later call.
    if (!create) create = newFormCreate<RegisterEntry>();
    const QString trimmed = name.trimmed();
    KeyedWrite<RegisterEntry>::Write creating = [api, trimmed](QString key) {
        return api->createRegister(trimmed, std::move(key));
    };
    QCoro::Task<WriteOutcome<RegisterEntry>> sending =
        create->send(Json{{"name", trimmed.toStdString()}}, std::move(creating));
    const WriteOutcome<RegisterEntry> outcome = co_await std::move(sending);
    // The list as the server has it now: the register may have been made.
    if (std::holds_alternative<WriteUnknown>(outcome)) scope.invalidate(registersProvider);
    (void)recordOrThrow(outcome);
}

QCoro::Task<> rename(Scope &scope, QString registerId, QString name) {
    const auto api = scope.read(teamApiProvider);
    Json changes = Json::object();
    // Only the field being changed goes into the body, so a rename does not send the active flag
    // along, nor setActive the name.
    changes["name"] = toJson(name.trimmed());
    QCoro::Task<RegisterEntry> request = api->updateRegister(registerId, std::move(changes));
    co_await std::move(request);
}

QCoro::Task<> setActive(Scope &scope, QString registerId, bool active) {
    const auto api = scope.read(teamApiProvider);
    Json changes = Json::object();
    changes["active"] = active;
    QCoro::Task<RegisterEntry> request = api->updateRegister(registerId, std::move(changes));
    co_await std::move(request);
}

QCoro::Task<> unpair(Scope &scope, QString registerId) {
    const auto api = scope.read(teamApiProvider);
    QCoro::Task<RegisterEntry> request = api->unpairRegister(registerId);
    co_await std::move(request);
}

}  // namespace register_changes

PairingCodeFlow::PairingCodeFlow(QString registerId)
    : registerId_(std::move(registerId)), context_(std::make_unique<QObject>()) {}

PairingCodeFlow::~PairingCodeFlow() = default;

// Has to run before issue(), which uses api_ and clock_ unchecked; the provider below does this
// for each flow it makes.
void PairingCodeFlow::start(Ref &ref) {
    api_ = ref.read(teamApiProvider);
    clock_ = ref.read(clockProvider);
}

QCoro::Task<> PairingCodeFlow::issue() {
    // Keeps the flow alive across the await, so mounted() can still be asked if the screen has
    // closed by then.
    auto self = shared_from_this();
    PairingCodeState loading = state();
    loading.code.reset();
    loading.error = nullptr;
    setState(loading);
    std::optional<PairingCode> code;
    try {
        QCoro::Task<PairingCode> request = api_->pairingCode(registerId_);
        code = co_await std::move(request);
    } catch (const ApiException &) {
        // The previous countdown keeps running until a code is issued or the screen closes.
        if (mounted()) {
            PairingCodeState failed = state();
            failed.error = std::current_exception();
            setState(failed);
        }
        throw;
    }
    if (!mounted()) co_return;  // the screen closed meanwhile: the reply is dropped
    PairingCodeState issued = state();
    issued.code = code;
    issued.error = nullptr;
    // Always measured from the expiry, not counted down, so late ticks add up to no error: five
    // minutes before expiry gives 300000 ms.
    issued.remaining = std::chrono::milliseconds(clock_->now().msecsTo(code->expiresAt));
    setState(issued);
    countdown_ = clock_->repeating(std::chrono::seconds(1), context_.get(), [this] { tick_(); });
}

void PairingCodeFlow::tick_() {
    // There is no stop at zero: two seconds past expiry remaining is -2000, and expired() stays
    // true.
    if (!mounted() || !state().code) return;  // a new code is on its way
    PairingCodeState next = state();
    next.remaining = std::chrono::milliseconds(clock_->now().msecsTo(next.code->expiresAt));
    setState(next);
}

const Family<QString, NotifierCell<PairingCodeFlow>> pairingCodeFlowProvider{
    u"pairingCodeFlowProvider"_s,
    [](Ref &ref, const QString &registerId) {
        auto flow = std::make_shared<PairingCodeFlow>(registerId);
        flow->start(ref);
        return flow;
    },
    Life::AutoDispose};

}  // namespace ovra
