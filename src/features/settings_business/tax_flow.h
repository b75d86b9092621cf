#pragma once

// The taxes form without drawing: whether sales carry ITBIS, at a preset rate or one typed in, and whether label
// prices include it; what counts as a change against the saved settings, and the save through the register
// settings (the session context takes the reply, so the open ticket and later sales follow at once).

#include "core/models/bootstrap.h"
#include "core/models/requests.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ovra {

class Scope;

inline constexpr double kTaxPresets[] = {18, 16};

struct TaxFormState {
    PosSettingsSnapshot baseline{};
    bool enabled = true;
    double rate = 18;       // the chosen preset, or the rate the form opened with
    bool useOther = false;  // the rate comes from `otherText`
    QString otherText{};
    bool includes = true;
    bool busy = false;

    // 0 with the tax off; the preset; or the typed rate, none when it does not read.
    [[nodiscard]] std::optional<double> effectiveRate() const;
    // A typed rate that does not read (the field not empty) is said under the field.
    [[nodiscard]] bool otherRateInvalid() const;
    [[nodiscard]] bool dirty() const;
    [[nodiscard]] bool canSave() const { return !busy && dirty() && effectiveRate().has_value(); }
    // Only the keys that differ from the baseline: "itbis_rate", then "prices_include_tax".
    [[nodiscard]] PosSettingsChanges changes() const;
    bool operator==(const TaxFormState &) const = default;
};

// The form as it opens on `baseline`, with the device's last rate for a business that charges none.
[[nodiscard]] TaxFormState openTaxForm(const PosSettingsSnapshot &baseline, double lastRate);

class TaxFlow final : public Notifier<TaxFormState> {
public:
    // Once, as the form is built; remembers the business's rate on this device when it charges one.
    void open(const PosSettingsSnapshot &baseline, double lastRate);
    void setEnabled(bool enabled);
    void choosePreset(double rate);
    void chooseOther();
    void setOtherText(const QString &text);
    void setIncludes(bool includes);
    // Sends the changes (nothing when there is nothing valid to send); the reply becomes the baseline and a
    // positive rate is remembered as the device's last rate. A failure keeps every edit and reaches the caller.
    QCoro::Task<> save(Scope &scope);

private:
    void change_(const std::function<void(TaxFormState &)> &edit);
};

// One flow per taxes page (by the page's serial), disposed with it.
extern const Family<int, NotifierCell<TaxFlow>> taxFlowProvider;

}  // namespace ovra
