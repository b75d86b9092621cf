#pragma once

// What the checkout pieces ask of others, each as one cell whose default is the real thing and which tests
// replace.

#include "core/models/credit.h"
#include "core/state/cells/cells.h"
#include "widgets/navigation/screen_context.h"

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace ovra {

// The credit account sheet for a customer: true when an account was saved, false when the sheet was cancelled.
// By default the credit account sheet (features/credit/account/credit_edit_sheet.h), opening a new account; an
// empty one leaves the credit panel without its "Open account" button.
using CreditAccountSheet =
    std::function<QCoro::Task<bool>(QWidget *screen, ScreenContext context, CreditClient client)>;

extern const Cell<CreditAccountSheet> creditAccountSheetProvider;

}  // namespace ovra
