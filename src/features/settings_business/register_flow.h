#pragma once

// The register rules form without drawing: the largest discount without approval (typed as a percentage) and
// three switches; only the changed keys in a save through the register settings.

#include "core/models/bootstrap.h"
#include "core/models/requests.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ovra {

class Scope;

struct RegisterFormState {
    PosSettingsSnapshot baseline{};
    QString discount{};
    bool openDrawer = true;
    bool requireShift = true;
    bool offlineSales = true;
    bool busy = false;

    [[nodiscard]] std::optional<double> discountValue() const;
    // A typed discount that does not read (the field not empty) is said under the field.
    [[nodiscard]] bool discountInvalid() const { return !discount.isEmpty() && !discountValue(); }
    // "max_discount_percent", "open_drawer_on_cash", "require_open_shift", "allow_offline_sales": the changed ones.
    [[nodiscard]] PosSettingsChanges changes() const;
    [[nodiscard]] bool dirty() const { return !changes().empty(); }
    [[nodiscard]] bool canSave() const { return !busy && dirty() && discountValue().has_value(); }
    bool operator==(const RegisterFormState &) const = default;
};

[[nodiscard]] RegisterFormState openRegisterForm(const PosSettingsSnapshot &baseline);

class RegisterFlow final : public Notifier<RegisterFormState> {
public:
    void open(const PosSettingsSnapshot &baseline);
    void edit(const std::function<void(RegisterFormState &)> &change);
    QCoro::Task<> save(Scope &scope);
};

extern const Family<int, NotifierCell<RegisterFlow>> registerFlowProvider;

}  // namespace ovra
