#include "features/settings_business/register_flow.h"

#include "core/state/settings/pos_settings.h"
#include "features/settings/tax_logic.h"
#include "features/settings_business/pos_settings_form.h"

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
    editPosSettingsForm(*this, change);
}

QCoro::Task<> RegisterFlow::save(Scope &scope) {
    QCoro::Task<> saving = savePosSettingsForm(*this, scope);
    co_await std::move(saving);
}

const Family<int, NotifierCell<RegisterFlow>> registerFlowProvider{
    QStringLiteral("registerFlowProvider"), [](Ref &, const int &) { return std::make_shared<RegisterFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
