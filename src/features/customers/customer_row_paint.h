#pragma once

// One row of the customer list, painted (no widget per row, so the list stays light at any length):
//   (JM)  José Martínez                               RD$1,250.00
//         3 orders · yesterday                        ▬▬▬▬▬▭▭▭▭
//         [OVERDUE 12 D] [BLOCKED]
// The trailing column is the credit balance with its usage bar, else the amount spent with "spent", else empty.

#include "core/models/customer.h"
#include "widgets/lists/virtual_view.h"

#include <QDateTime>
#include <QRectF>

class QPainter;

namespace ovra {

class AppLocalizations;

inline constexpr int kCustomerRowHeight = 84;  // two lines and a pill row under an initials disc of 44

// The pills under the meta line: "Overdue n d" and "Blocked", for an account that is late or blocked.
[[nodiscard]] QStringList customerRowPills(const AppLocalizations &l10n, const CustomerRow &row);

void paintCustomerRow(QPainter &p, const CustomerRow &row, const QRectF &box, const ItemState &state,
                      const AppLocalizations &l10n, const QString &currency, const QDateTime &now);

}  // namespace ovra
