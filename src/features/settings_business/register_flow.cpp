#include "features/settings_business/register_flow.h"

#include "core/state/settings/pos_settings.h"
#include "features/settings/tax_logic.h"

namespace ovra {

std::optional<double> RegisterFormState::discountValue() const {
    return parseTaxRate(discount);
}

PosSettingsChanges RegisterFormState::changes() const {
    PosSettingsChanges out;
    const PosSettings &saved = baseline.settings;
    const std::optional<double> value = discountValue();
    if (value && !sameRate(*value, saved.maxDiscountPercent)) out.maxDiscountPercent = *value;
    if (openDrawer != saved.openDrawerOnCash) out.openDrawerOnCash = openDrawer;
    if (requireShift != saved.requireOpenShift) out.requireOpenShift = requireShift;
    if (offlineSales != saved.allowOfflineSales) out.allowOfflineSales = offlineSales;
    return out;
}

RegisterFormState openRegisterForm(const PosSettingsSnapshot &baseline) {
    const PosSettings &s = baseline.settings;
    return RegisterFormState{.baseline = baseline,
                             .discount = formatTaxRate(s.maxDiscountPercent),
                             .openDrawer = s.openDrawerOnCash,
                             .requireShift = s.requireOpenShift,
                             .offlineSales = s.allowOfflineSales};
}

void RegisterFlow::open(const PosSettingsSnapshot &baseline) {
    setState(openRegisterForm(baseline));
}

void RegisterFlow::edit(const std::function<void(RegisterFormState &)> &change) {
    if (state().busy) return;
    RegisterFormState next = state();
    change(next);
    setState(std::move(next));
}

QCoro::Task<> RegisterFlow::save(Scope &scope) {
    if (!state().canSave()) co_return;
    auto self = shared_from_this();
    const PosSettingsChanges changes = state().changes();
    RegisterFormState busy = state();
    busy.busy = true;
    setState(std::move(busy));
    std::exception_ptr failure;
    std::optional<PosSettingsSnapshot> reply;
    try {
        QCoro::Task<PosSettingsSnapshot> sending = savePosSettings(scope, changes);
        reply = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (mounted()) {
        RegisterFormState next = state();
        next.busy = false;
        if (reply) next.baseline = *reply;
        setState(std::move(next));
    }
    if (failure) std::rethrow_exception(failure);
}

const Family<int, NotifierCell<RegisterFlow>> registerFlowProvider{
    QStringLiteral("registerFlowProvider"), [](Ref &, const int &) { return std::make_shared<RegisterFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
