#include "features/settings_business/tax_flow.h"

#include "core/async/detach.h"
#include "core/state/preferences.h"
#include "core/state/settings/pos_settings.h"
#include "features/settings/tax_logic.h"
#include "features/settings_business/pos_settings_form.h"

namespace ovra {

std::optional<double> TaxFormState::effectiveRate() const {
    if (!enabled) return 0.0;
    if (!useOther) return rate;
    return parseTaxRate(otherText);
}

bool TaxFormState::otherRateInvalid() const {
    return enabled && useOther && !otherText.isEmpty() && !parseTaxRate(otherText);
}

bool TaxFormState::dirty() const {
    const std::optional<double> effective = effectiveRate();
    if (!effective) return true;
    return !sameRate(*effective, baseline.itbisRate) || includes != baseline.settings.pricesIncludeTax;
}

PosSettingsChanges TaxFormState::changes() const {
    PosSettingsChanges out;
    const std::optional<double> effective = effectiveRate();
    if (effective && !sameRate(*effective, baseline.itbisRate)) out.itbisRate = *effective;
    if (includes != baseline.settings.pricesIncludeTax) out.pricesIncludeTax = includes;
    return out;
}

TaxFormState openTaxForm(const PosSettingsSnapshot &baseline, double lastRate) {
    TaxFormState s;
    s.baseline = baseline;
    const double r0 = baseline.itbisRate;
    s.enabled = r0 > 0;
    s.rate = r0 > 0 ? r0 : lastRate;
    s.includes = baseline.settings.pricesIncludeTax;
    bool preset = false;
    for (const double p : kTaxPresets) preset = preset || sameRate(p, s.rate);
    s.useOther = !preset;
    if (s.useOther) s.otherText = formatTaxRate(s.rate);
    return s;
}

void TaxFlow::open(const PosSettingsSnapshot &baseline, double lastRate) {
    setState(openTaxForm(baseline, lastRate));
    if (baseline.itbisRate > 0) {
        auto remembering = ref().read(lastItbisRateProvider.notifier())->set(baseline.itbisRate);
        ovra::detach(std::move(remembering), QStringLiteral("Remember the business's tax rate"));
    }
}

void TaxFlow::change_(const std::function<void(TaxFormState &)> &edit) {
    editPosSettingsForm(*this, edit);
}

void TaxFlow::setEnabled(bool enabled) {
    change_([enabled](TaxFormState &s) { s.enabled = enabled; });
}

void TaxFlow::choosePreset(double rate) {
    change_([rate](TaxFormState &s) {
        s.useOther = false;
        s.rate = rate;
    });
}

void TaxFlow::chooseOther() {
    change_([](TaxFormState &s) { s.useOther = true; });
}

void TaxFlow::setOtherText(const QString &text) {
    change_([&text](TaxFormState &s) { s.otherText = text; });
}

void TaxFlow::setIncludes(bool includes) {
    change_([includes](TaxFormState &s) { s.includes = includes; });
}

QCoro::Task<> TaxFlow::save(Scope &scope) {
    if (!state().canSave()) co_return;
    const double effective = *state().effectiveRate();
    // A positive rate becomes the device's last rate once the server took it.
    std::function<QCoro::Task<>()> remember;
    if (effective > 0)
        remember = [&scope, effective] { return scope.read(lastItbisRateProvider.notifier())->set(effective); };
    QCoro::Task<> saving = savePosSettingsForm(*this, scope, remember);
    co_await std::move(saving);
}

const Family<int, NotifierCell<TaxFlow>> taxFlowProvider{QStringLiteral("taxFlowProvider"),
                                                         [](Ref &, const int &) { return std::make_shared<TaxFlow>(); },
                                                         Life::AutoDispose};

}  // namespace ovra
