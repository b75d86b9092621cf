/*
 * Turns the saved register settings into an editable tax form, and the edited form back into the
 * smallest set of changes. `open` has to run first: it stores the scope and loads the draft that
 * the setters then edit. `save` sends what differs and rebuilds the form from the reply, so the
 * next comparison runs against what the server answered.
 */
#include "features/settings_business/tax_flow.h"

#include "core/async/detach.h"
#include "core/state/preferences.h"
#include "core/state/settings/pos_settings.h"
#include "core/ui_rules/tax_logic.h"

namespace ovra {

std::optional<double> TaxForm::effectiveRate() const {
    // Off gives 0 before the text is looked at, so an unreadable entry does not stop the tax from
    // being turned off.
    if (!enabled) return 0.0;
    if (!useOther) return rate;
    return parseTaxRate(otherText);
}

bool TaxForm::otherRateInvalid() const {
    return enabled && useOther && !otherText.isEmpty() && !parseTaxRate(otherText);
}

bool TaxForm::differs() const {
    const std::optional<double> effective = effectiveRate();
    if (!effective) return true;
    return !sameRate(*effective, baseline.itbisRate) || includes != baseline.settings.pricesIncludeTax;
}

PosSettingsChanges TaxForm::changes() const {
    PosSettingsChanges out;
    const std::optional<double> effective = effectiveRate();
    // Turning the tax off sends a rate of 0; there is no separate key for the switch.
    if (effective && !sameRate(*effective, baseline.itbisRate)) out.itbisRate = *effective;
    if (includes != baseline.settings.pricesIncludeTax) out.pricesIncludeTax = includes;
    return out;
}

TaxForm openTaxForm(const PosSettingsSnapshot &baseline, double lastRate) {
    TaxForm s;
    s.baseline = baseline;
    const double r0 = baseline.itbisRate;
    s.enabled = r0 > 0;
    // With 0 saved and a last rate of 16, the form opens off with 16 ready for when the tax is
    // turned on; 10 saved opens as another rate.
    s.rate = r0 > 0 ? r0 : lastRate;
    s.includes = baseline.settings.pricesIncludeTax;
    bool preset = false;
    for (const double p : kTaxPresets) preset = preset || sameRate(p, s.rate);
    s.useOther = !preset;
    if (s.useOther) s.otherText = formatTaxRate(s.rate);
    return s;
}

void TaxFlow::open(Scope &scope, const PosSettingsSnapshot &baseline, double lastRate) {
    scope_ = &scope;
    load(openTaxForm(baseline, lastRate));
    if (baseline.itbisRate > 0) {
        auto remembering = ref().read(lastItbisRateProvider.notifier())->set(baseline.itbisRate);
        ovra::detach(std::move(remembering), QStringLiteral("Remember the business's tax rate"));
    }
}

void TaxFlow::setEnabled(bool enabled) {
    edit([enabled](TaxForm &s) { s.enabled = enabled; });
}

void TaxFlow::choosePreset(double rate) {
    edit([rate](TaxForm &s) {
        s.useOther = false;
        s.rate = rate;
    });
}

void TaxFlow::chooseOther() {
    // `otherText` is not filled here, so a form opened on a preset has no rate to send until one
    // is typed.
    edit([](TaxForm &s) { s.useOther = true; });
}

void TaxFlow::setOtherText(const QString &text) {
    edit([&text](TaxForm &s) { s.otherText = text; });
}

void TaxFlow::setIncludes(bool includes) {
    edit([includes](TaxForm &s) { s.includes = includes; });
}

QCoro::Task<> TaxFlow::save() {
    if (!scope_ || !draft().canSend()) co_return;
    Scope *scope = scope_;
    Send send = [scope](TaxForm form) -> QCoro::Task<TaxForm> {
        // Relies on the `canSend` check above: an empty optional must not be dereferenced.
        const double effective = *form.effectiveRate();
        QCoro::Task<PosSettingsSnapshot> sending = savePosSettings(*scope, form.changes());
        const PosSettingsSnapshot reply = co_await std::move(sending);
        // A positive rate becomes the device's last rate once the server took it.
        if (effective > 0) {
            QCoro::Task<> remembering = scope->read(lastItbisRateProvider.notifier())->set(effective);
            co_await std::move(remembering);
        }
        // Saving with the tax off keeps the earlier remembered rate for the next time it is turned
        // on.
        co_return openTaxForm(reply, effective > 0 ? effective : scope->read(lastItbisRateProvider));
    };
    QCoro::Task<> saving = FormNotifier::save(std::move(send));
    co_await std::move(saving);
}

const Family<int, NotifierCell<TaxFlow>> taxFlowProvider{QStringLiteral("taxFlowProvider"),
                                                         [](Ref &, const int &) { return std::make_shared<TaxFlow>(); },
                                                         Life::AutoDispose};

}  // namespace ovra
