/*
 * Fills the register form from the saved settings, works out which keys differ and sends only
 * those. Each reply is turned into a fresh form by openRegisterForm, so the next comparison starts
 * from the settings that came back. open must run before save, which does nothing without a scope.
 */
#include "features/settings_business/register_flow.h"

#include "core/state/settings/pos_settings.h"
#include "core/ui_rules/tax_logic.h"

namespace ovra {

std::optional<double> RegisterForm::discountValue() const {
    return parseTaxRate(discount);
}

PosSettingsChanges RegisterForm::changes() const {
    PosSettingsChanges out;
    const PosSettings &saved = baseline.settings;
    const std::optional<double> value = discountValue();
    // Compared as rates and not as typed text, so 10 typed as "10.00" is no change. An unreadable
    // discount is left out here while the switches are still compared; canSend is what holds back
    // the save.
    if (value && !sameRate(*value, saved.maxDiscountPercent)) out.maxDiscountPercent = *value;
    if (openDrawer != saved.openDrawerOnCash) out.openDrawerOnCash = openDrawer;
    if (requireShift != saved.requireOpenShift) out.requireOpenShift = requireShift;
    if (offlineSales != saved.allowOfflineSales) out.allowOfflineSales = offlineSales;
    return out;
}

RegisterForm openRegisterForm(const PosSettingsSnapshot &baseline) {
    const PosSettings &s = baseline.settings;
    return RegisterForm{.baseline = baseline,
                        .discount = formatTaxRate(s.maxDiscountPercent),
                        .openDrawer = s.openDrawerOnCash,
                        .requireShift = s.requireOpenShift,
                        .offlineSales = s.allowOfflineSales};
}

void RegisterFlow::open(Scope &scope, const PosSettingsSnapshot &baseline) {
    scope_ = &scope;
    load(openRegisterForm(baseline));
}

QCoro::Task<> RegisterFlow::save() {
    if (!scope_ || !draft().canSend()) co_return;
    Scope *scope = scope_;
    // The form arrives by value, so it lives in the coroutine while the request is under way.
    Send send = [scope](RegisterForm form) -> QCoro::Task<RegisterForm> {
        QCoro::Task<PosSettingsSnapshot> sending = savePosSettings(*scope, form.changes());
        co_return openRegisterForm(co_await std::move(sending));
    };
    QCoro::Task<> saving = FormNotifier::save(std::move(send));
    co_await std::move(saving);
}

const Family<int, NotifierCell<RegisterFlow>> registerFlowProvider{
    QStringLiteral("registerFlowProvider"), [](Ref &, const int &) { return std::make_shared<RegisterFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
