#pragma once

// One recorded sale drawn as a paper receipt: the business, the sale number and time, the lines with their
// professionals and extras, the totals, tips, payments, change, returned amount, credit balance and the fiscal
// number. A view of the record it is given: it reads no cell and sends nothing. The full form is the detail
// screen's; the compact form shows at most four lines and no summary, with room for a stamp if asked.

#include "core/models/sale.h"
#include "l10n/app_localizations.h"

#include <QWidget>

namespace ovra {

struct SaleReceiptOptions {
    QString businessName{};
    bool compact = false;
    int compactLines = 4;
    bool stampSpace = false;
    int stampWidth = 92;  // the room a stamp takes at the top right
};

// The main text of a sold line: "2 × Arroz (5 lb)", or "Queso · 1.250 lb × RD$220.00" for a weighed line.
[[nodiscard]] QString saleLineText(const AppLocalizations &l10n, const SaleLine &line, const QString &currency);

class SaleReceipt final : public QWidget {
    Q_OBJECT
public:
    SaleReceipt(const AppLocalizations &l10n, const Sale &sale, SaleReceiptOptions options = {},
                QWidget *parent = nullptr);
};

}  // namespace ovra
