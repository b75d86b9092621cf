#pragma once

// What the settings hub shows, worked out from the cells it watches: the identity card and the groups of rows
// with their values, by the signed-in person's permissions. Plain functions, tested without widgets.

#include "core/auth/auth_state.h"
#include "core/models/fiscal.h"
#include "core/models/shift.h"
#include "core/state/session_context.h"
#include "l10n/app_localizations.h"

#include <QString>

#include <optional>
#include <vector>

namespace ovra {

struct HubIdentity {
    QString name;
    std::optional<QString> logoUrl;
    QString subtitle;                    // register name, and " · " device name when there is one
    std::optional<QString> cashierName;  // the signed-in staff member; none without a staff session
    bool operator==(const HubIdentity &) const = default;
};

[[nodiscard]] HubIdentity hubIdentity(const AuthState &auth, const std::optional<PosContext> &context);

// What a row does when tapped.
enum class HubTap { none, push, go, toggleDisplay, unpair };
// What a row carries at its right instead of a chevron.
enum class HubTrailing { none, soundsSwitch, autoOpenSwitch };
enum class HubTone { normal, warning, danger };

struct HubRow {
    QString key;  // element key, "settings-row-" + a word
    QString icon;
    QString title;
    std::optional<QString> value;
    HubTone tone = HubTone::normal;
    HubTap tap = HubTap::push;
    QString location;
    HubTrailing trailing = HubTrailing::none;
    bool operator==(const HubRow &) const = default;
};

struct HubGroup {
    QString key;  // "settings-group-" + a word
    QString title;
    std::vector<HubRow> rows;
    bool operator==(const HubGroup &) const = default;
};

struct HubInputs {
    std::optional<PosContext> context;
    bool printerConfigured = false;
    std::optional<Shift> shift;
    std::optional<NcfOverview> ncf;  // none while it loads or after a failure
    bool displayOpen = false;
    // The window is wide (at least 900 and wider than high) or tablet-sized (shortest side at least 600).
    bool wideOrTablet = true;
};

// The groups in order: Hardware, Business, Services and professionals (when one of its rows shows), Experience
// (the sounds row; the theme and language blocks are the page's), Customer display, Cash, Device (with
// "device.manage").
[[nodiscard]] std::vector<HubGroup> hubGroups(const HubInputs &in, const AppLocalizations &l10n);

}  // namespace ovra
