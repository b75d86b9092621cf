#pragma once

// What the charge road tells others and asks of others, each as one cell whose default is the real thing and which
// tests replace: the customer display (the bank account of a transfer, the QR to pay, the paid sale) and the sheets
// the charge page opens.

#include "core/models/catalog.h"
#include "core/models/credit.h"
#include "core/models/sale.h"
#include "core/state/cells/cells.h"
#include "widgets/navigation/screen_context.h"
#include "core/state/sales/sale_service.h"
#include "features/checkout/checkout_seams.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace ovra {

// The bank account the customer transfers to, as the display shows it.
struct DisplayTransferInfo {
    QString bankName;
    QString kind;
    QString accountNumber;
    QString holderName;
    std::optional<QString> holderTaxId;
    std::int64_t amountMinor = 0;

    bool operator==(const DisplayTransferInfo &) const = default;
};

struct ChargeDisplay {
    std::function<void(const DisplayTransferInfo &)> showTransfer = [](const DisplayTransferInfo &) {};
    std::function<void()> clearTransfer = [] {};
    // The QR the customer pays, until endAwaitPayment.
    std::function<void(const Sale &)> awaitPayment = [](const Sale &) {};
    std::function<void()> endAwaitPayment = [] {};
    std::function<void(const SaleOutcome &)> paid = [](const SaleOutcome &) {};
};

// Made on the customer display's flow; tests replace it.
extern const Cell<ChargeDisplay> chargeDisplayProvider;

// The customer sheet: the customer chosen, an empty customer for "sale without a customer", or none when the
// sheet was dismissed. Tests replace it.
using CustomerPicker =
    std::function<QCoro::Task<std::optional<std::optional<PosCustomer>>>(QWidget *screen, ScreenContext context)>;

extern const Cell<CustomerPicker> customerPickerProvider;

// The keyboard shortcuts sheet, opened with the charge page's keys first. Tests replace it.
using ChargeShortcutsSheet = std::function<QCoro::Task<>(QWidget *screen, ScreenContext context)>;

extern const Cell<ChargeShortcutsSheet> chargeShortcutsSheetProvider;

}  // namespace ovra
