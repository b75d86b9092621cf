#pragma once

// Both languages, shared by the rule tests that format texts.

#include "l10n/app_localizations.h"

namespace ovra::test {

inline const AppLocalizationsEn kEn;
inline const AppLocalizationsEs kEs;

}  // namespace ovra::test
