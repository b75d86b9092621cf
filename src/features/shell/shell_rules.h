#pragma once

// The main shell's sections and the rules that pick which of them show and which is selected.

#include "l10n/app_localizations.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ovra {

enum class PosDestination { sell, sales, customers, shift, stock, reports, settings };

struct DestinationInfo {
    QString path;
    QString icon;          // outline, when not selected
    QString selectedIcon;  // filled, when selected
    std::optional<QString> permission;
};

[[nodiscard]] const std::vector<PosDestination> &allDestinations();
[[nodiscard]] const DestinationInfo &destinationInfo(PosDestination destination);
[[nodiscard]] QString destinationLabel(PosDestination destination, const AppLocalizations &l10n);

// The sections to show, in their fixed order: a section with a permission key only when `can(key)`; stock
// and reports only on wide or tablet windows.
[[nodiscard]] std::vector<PosDestination> visibleDestinations(const std::function<bool(const QString &)> &can,
                                                              bool tablet, bool wide);

// The position of the first section whose path is `location` or is followed in it by "/"; 0 when none.
[[nodiscard]] int selectedDestination(const std::vector<PosDestination> &sections, const QString &location);

// The connection banner.
enum class BannerKind { none, offline, pending, failed };
[[nodiscard]] BannerKind bannerKind(bool online, std::int64_t pending, std::int64_t failed);
[[nodiscard]] QString bannerText(BannerKind kind, std::int64_t pending, std::int64_t failed,
                                 const AppLocalizations &l10n);

// A queued write's label by its outbox kind's wire text; a sale shows its payload's "local_code" ("—"
// when missing).
[[nodiscard]] QString queueEntryLabel(const QString &kind, const QString &localCode, const AppLocalizations &l10n);

}  // namespace ovra
