#pragma once

// A customer as the customer picker lists it: name, phone and tax id, optionally the credit line, and the
// loyalty points. The whole card is one tap target.

#include "core/models/catalog.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace ovra {

class AppLocalizations;

struct CustomerTileOptions {
    std::function<void()> onTap{};
    bool showCredit = false;
    QString currency = QStringLiteral("DOP");
};

// The card; named "customer-<id>".
[[nodiscard]] QWidget *makeCustomerTile(const PosCustomer &customer, const AppLocalizations &l10n,
                                        CustomerTileOptions options);

// "809-555-0101 · 001-1234567-8", either alone without the separator, or empty.
[[nodiscard]] QString customerContactLine(const PosCustomer &customer);
// "No credit account", "Owes RD$150.00 · available RD$350.00", or "Owes RD$150.00 · account blocked".
[[nodiscard]] QString customerCreditLine(const PosCustomer &customer, const AppLocalizations &l10n,
                                         const QString &currency);

}  // namespace ovra
