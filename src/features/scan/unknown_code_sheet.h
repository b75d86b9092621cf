#pragma once

// The offer to create a product for a code the catalog does not know: a sheet with the code in its title, a
// filled "Create product with this code" button and a full-width "Keep selling" text button under it.

#include "widgets/navigation/screen_context.h"

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace ovra {

class AppLocalizations;

// The sheet's body for `code` (already trimmed), in the given language. Its create button closes the sheet with
// true, "Keep selling" with false.
[[nodiscard]] QWidget *buildUnknownCodeSheet(const AppLocalizations &l10n, const QString &code);

// Shows the sheet on the window of `context`; true only when the cashier chose to create the product (keep
// selling and every dismissal answer false).
QCoro::Task<bool> showUnknownCodeSheet(QWidget *over, ScreenContext context, QString code);

}  // namespace ovra
