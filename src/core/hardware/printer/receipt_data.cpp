/*
 * Formats minor-unit amounts through formatMoney with the sale's currency code.
 */
#include "core/hardware/printer/receipt_data.h"

#include "core/money/money.h"

namespace ovra {

QString ReceiptData::money(std::int64_t minor) const {
    return formatMoney(minor, sale.currencyCode);
}

}  // namespace ovra
