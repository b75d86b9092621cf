#pragma once

// The register rules form without drawing: the largest discount without approval (typed as a percentage) and
// three switches; only the changed keys in a save through the register settings.

#include "core/models/bootstrap.h"
#include "core/models/requests.h"
#include "core/state/cells/cells.h"
#include "core/state/form_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ovra {

class Scope;

// The form, beside the settings it was filled from (the same in the saved value and the draft).
struct RegisterForm {
    PosSettingsSnapshot baseline{};
    QString discount{};
    bool openDrawer = true;
    bool requireShift = true;
    bool offlineSales = true;

    [[nodiscard]] std::optional<double> discountValue() const;
    // A typed discount that does not read (the field not empty) is said under the field.
    [[nodiscard]] bool discountInvalid() const { return !discount.isEmpty() && !discountValue(); }
    // "max_discount_percent", "open_drawer_on_cash", "require_open_shift", "allow_offline_sales": the changed ones.
    [[nodiscard]] PosSettingsChanges changes() const;
    // Something to send (an unreadable discount is nothing to send).
    [[nodiscard]] bool differs() const { return !changes().empty(); }
    [[nodiscard]] bool canSend() const { return differs() && discountValue().has_value(); }
    // Nothing to send from either against the same settings (the same discount written otherwise).
    [[nodiscard]] bool sameValue(const RegisterForm &other) const {
        return baseline == other.baseline && !differs() && !other.differs();
    }
    bool operator==(const RegisterForm &) const = default;
};

[[nodiscard]] RegisterForm openRegisterForm(const PosSettingsSnapshot &baseline);

class RegisterFlow final : public FormNotifier<RegisterForm> {
public:
    // The scope the save goes through and the register settings as the form opens on them.
    void open(Scope &scope, const PosSettingsSnapshot &baseline);
    // Sends the changed keys; the reply becomes the saved value. A failure keeps every edit and reaches the caller.
    QCoro::Task<> save();

private:
    Scope *scope_ = nullptr;
};

extern const Family<int, NotifierCell<RegisterFlow>> registerFlowProvider;

}  // namespace ovra
