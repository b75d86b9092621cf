#pragma once

// A register paired with the demo business on the screen rig for the business settings pages: the settings rig (a
// local store on a fresh temporary file, device preferences in a temporary file, the configured printer service over
// an in-memory Bluetooth link, and, when asked, a person signed in with the session context loaded) with the ticket's
// tax taken from the session context as the app takes it.

#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/ticket/ticket_totals.h"
#include "features/settings/settings_fixture.h"

#include <optional>
#include <utility>

namespace ovra::test {

using BusinessRigOptions = SettingsRigOptions;

class BusinessRig : public SettingsRig {
public:
    explicit BusinessRig(BusinessRigOptions options = {}) : SettingsRig(withTicketTax(std::move(options))) {}

private:
    // The ticket's tax right after the rig's own overrides, before the test's.
    static BusinessRigOptions withTicketTax(BusinessRigOptions options) {
        options.overrides.insert(options.overrides.begin(), overrideWith(ticketTaxProvider, ticketTaxOfContext));
        return options;
    }
    static std::optional<TicketTax> ticketTaxOfContext(Ref &ref) {
        const PosContextValue &value = ref.watch(posContextProvider);
        const auto &context = value.value();
        if (value.hasError() || !context || !*context) return std::nullopt;
        const Bootstrap &bootstrap = (*context)->bootstrap;
        return TicketTax{bootstrap.business.itbisRate, bootstrap.settings.pricesIncludeTax};
    }
};

}  // namespace ovra::test
