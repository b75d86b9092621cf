#pragma once

// How a professional's pay plan and its pay period read, wherever a plan is shown: the reports, the staff PDF and
// the staff settings.

#include "core/models/staff.h"

#include <QString>

namespace ovra {

class AppLocalizations;

// "Weekly", "Biweekly", "Monthly".
[[nodiscard]] QString periodLabel(const AppLocalizations &l10n, FixedPeriod period);
// "Commission · 50% services · 12.5% products", "Chair rent · RD$8,000.00 Weekly", "Salary … + 30% services".
[[nodiscard]] QString planLabel(const AppLocalizations &l10n, const StaffPlan &plan);

}  // namespace ovra
