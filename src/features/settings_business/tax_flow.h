#pragma once

// The taxes form without drawing: whether sales carry ITBIS, at a preset rate or one typed in, and whether label
// prices include it; what counts as a change against the saved settings, and the save through the register
// settings (the session context takes the reply, so the open ticket and later sales follow at once).

#include "core/models/bootstrap.h"
#include "core/models/requests.h"
#include "core/state/cells/cells.h"
#include "core/state/form_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ovra {

class Scope;

inline constexpr double kTaxPresets[] = {18, 16};

// The form, beside the settings it was filled from (the same in the saved value and the draft).
struct TaxForm {
    PosSettingsSnapshot baseline{};
    bool enabled = true;
    double rate = 18;       // the chosen preset, or the rate the form opened with
    bool useOther = false;  // the rate comes from `otherText`
    QString otherText{};
    bool includes = true;

    // 0 with the tax off; the preset; or the typed rate, none when it does not read.
    [[nodiscard]] std::optional<double> effectiveRate() const;
    // A typed rate that does not read (the field not empty) is said under the field.
    [[nodiscard]] bool otherRateInvalid() const;
    // The form says something other than the baseline: a rate or a way of pricing to send, or a rate that does not
    // read.
    [[nodiscard]] bool differs() const;
    [[nodiscard]] bool canSend() const { return differs() && effectiveRate().has_value(); }
    // Only the keys that differ from the baseline: "itbis_rate", then "prices_include_tax".
    [[nodiscard]] PosSettingsChanges changes() const;
    // Both say what the same settings say (18 typed as another rate, a preset chosen and chosen back).
    [[nodiscard]] bool sameValue(const TaxForm &other) const {
        return baseline == other.baseline && !differs() && !other.differs();
    }
    bool operator==(const TaxForm &) const = default;
};

// The form as it opens on `baseline`, with the device's last rate for a business that charges none.
[[nodiscard]] TaxForm openTaxForm(const PosSettingsSnapshot &baseline, double lastRate);

class TaxFlow final : public FormNotifier<TaxForm> {
public:
    // Once, as the form is built, with the scope the save goes through; remembers the business's rate on this
    // device when it charges one.
    void open(Scope &scope, const PosSettingsSnapshot &baseline, double lastRate);
    void setEnabled(bool enabled);
    void choosePreset(double rate);
    void chooseOther();
    void setOtherText(const QString &text);
    void setIncludes(bool includes);
    // Sends the changes (nothing when there is nothing valid to send); the reply becomes the saved value and a
    // positive rate is remembered as the device's last rate. A failure keeps every edit and reaches the caller.
    QCoro::Task<> save();

private:
    Scope *scope_ = nullptr;
};

// One flow per taxes page (by the page's serial), disposed with it.
extern const Family<int, NotifierCell<TaxFlow>> taxFlowProvider;

}  // namespace ovra
