#pragma once

// The fixed texts printed on receipts and shift reports, in English and Spanish. Printers usually have no
// accents, so the Spanish set is written the way it prints (the layout folds what is left to plain ASCII).

#include "core/models/sale.h"

#include <QString>

namespace ovra {

class AppLocalizations;

struct ReceiptLabels {
    QString sale;
    QString cashier;
    QString customer;
    QString subtotal;
    QString discounts;
    QString itbis;
    QString total;
    QString received;
    QString change;
    QString cash;
    QString card;
    QString transfer;
    QString ovraPay;
    QString onCredit;
    QString other;
    QString taxReceipt;
    QString taxReceiptOnSync;
    QString taxReceiptPending;
    QString scanReceipt;
    QString thanks;
    QString returnReceipt;
    QString refunded;
    QString refundMethod;
    QString xReport;
    QString zReport;
    QString shift;
    QString openingFloat;
    QString cashSales;
    QString cashIn;
    QString cashOut;
    QString cashRefunds;
    QString expectedCash;
    QString countedCash;
    QString difference;
    QString sales;
    QString printedWith;  // the settings' test print
    QString newBalance;
    QString due;
    QString payment;
    QString paymentMethod;
    QString tip;
    QString totalPaid;
    QString by;
    QString apptDeposit;

    [[nodiscard]] static ReceiptLabels english();
    [[nodiscard]] static ReceiptLabels spanish();

    bool operator==(const ReceiptLabels &) const = default;
};

// The Spanish set for the Spanish texts, the English set for any other.
[[nodiscard]] ReceiptLabels receiptLabelsOf(const AppLocalizations &texts);

// How a pay method is named on a receipt. The QR payment service keeps its name in both languages.
[[nodiscard]] QString methodLabel(PayMethod method, const ReceiptLabels &labels);

}  // namespace ovra
