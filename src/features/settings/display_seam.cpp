#include "features/settings/display_seam.h"

#include <stdexcept>

namespace ovra {

const StateCell<bool> settingsDisplayOpenProvider{QStringLiteral("settingsDisplayOpenProvider"), false};

QCoro::Task<> setCustomerDisplayOpen(Scope &scope, bool open) {
    if (!open) {
        scope.set(settingsDisplayOpenProvider, false);
        co_return;
    }
    throw std::runtime_error("The customer display is not available in this build");
}

}  // namespace ovra
