#pragma once

#include "core/models/sale.h"
#include "l10n/app_localizations.h"
#include "l10n/text.h"

#include <QString>

namespace ovra {

// How a payment method reads wherever a sale is shown (the charge page, the shift summary, the customer display,
// the sales history): "Cash", "Card", "Transfer", "Ovra Pay", "On credit", "Other". The short form is for a
// narrow method switch ("Transf." in Spanish); every other method reads the same in both forms.
[[nodiscard]] Text payMethodText(PayMethod method, bool shortForm = false);
[[nodiscard]] QString payMethodLabel(PayMethod method, const AppLocalizations &l10n, bool shortForm = false);

// The method's icon name (Material Symbols).
[[nodiscard]] QString payMethodIcon(PayMethod method);

}  // namespace ovra
