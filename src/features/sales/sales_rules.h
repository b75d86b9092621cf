#pragma once

// How a sale's state reads on the sales list, the sale detail and the customer's purchases: an icon, a label
// and a tone; and the time of a sale as the list writes it.

#include "core/models/sale.h"
#include "core/state/sales_list/sales_list.h"
#include "l10n/app_localizations.h"
#include "widgets/cards/cards.h"

#include <QDateTime>
#include <QString>

namespace ovra {

struct SaleStatusStyle {
    QString icon;
    QString label;
    StatusTone tone = StatusTone::neutral;
    bool operator==(const SaleStatusStyle &) const = default;
};

// The stored status of a sale.
[[nodiscard]] SaleStatusStyle saleStatusPill(const AppLocalizations &l10n, SaleStatus status);
// A row of the list, first match: refused by the server ("Not registered"), waiting to be sent ("To send"),
// given up on this register ("Discarded"), else its stored status.
[[nodiscard]] SaleStatusStyle saleStatusStyle(const AppLocalizations &l10n, const SaleRow &row);

// "3:05 PM" / "15:05".
[[nodiscard]] QString saleTimeText(const AppLocalizations &l10n, const QDateTime &at);

// The distinct methods of a row, in the order of first appearance.
[[nodiscard]] std::vector<PayMethod> distinctMethods(const std::vector<PayMethod> &methods);

}  // namespace ovra
