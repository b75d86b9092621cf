#pragma once

#include "l10n/app_localizations.h"

class QWidget;

namespace ovra {

// The texts in force for `widget`: those of the root navigator it lies under. Every screen lies under one,
// so asking from anywhere else is a programming error and throws std::logic_error at once.
[[nodiscard]] const AppLocalizations &localizationsOf(const QWidget *widget);

}  // namespace ovra
