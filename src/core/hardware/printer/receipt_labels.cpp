/*
 * Supplies the fixed words of a printout as one value, so the receipt layouts work from the set
 * they are handed and need no language check of their own. receiptLabelsOf looks at the app's
 * texts and builds the matching set; the layouts then read its fields, and methodLabel turns a
 * payment method into the name to print. Nothing is cached or shared: each call builds a new set.
 * A new label needs a field in the struct and a text in both sets here, because a designated
 * initializer left out gives an empty QString.
 */
#include "core/hardware/printer/receipt_labels.h"

#include "l10n/app_localizations.h"

namespace ovra {

// The initializers follow the order in which the struct declares its fields, and have to: C++20
// rejects designated initializers that are out of order. A new label therefore goes at the
// matching place here, in the struct and in spanish().
ReceiptLabels ReceiptLabels::english() {
    return ReceiptLabels{
        .sale = QStringLiteral("Sale"),
        .cashier = QStringLiteral("Cashier"),
        .customer = QStringLiteral("Customer"),
        .subtotal = QStringLiteral("Subtotal"),
        .discounts = QStringLiteral("Discounts"),
        .itbis = QStringLiteral("ITBIS"),
        .total = QStringLiteral("TOTAL"),
        .received = QStringLiteral("Received"),
        .change = QStringLiteral("Change"),
        .cash = QStringLiteral("Cash"),
        .card = QStringLiteral("Card"),
        .transfer = QStringLiteral("Transfer"),
        .ovraPay = QStringLiteral("Ovra Pay"),
        .onCredit = QStringLiteral("On credit"),
        .other = QStringLiteral("Other"),
        .taxReceipt = QStringLiteral("Tax receipt"),
        .taxReceiptOnSync = QStringLiteral("Tax receipt: issued when synced"),
        .taxReceiptPending = QStringLiteral("Tax receipt pending"),
        .scanReceipt = QStringLiteral("Scan to see your digital receipt"),
        .thanks = QStringLiteral("Thank you for your purchase!"),
        .returnReceipt = QStringLiteral("RETURN RECEIPT"),
        .refunded = QStringLiteral("REFUNDED"),
        .refundMethod = QStringLiteral("Refund method"),
        .xReport = QStringLiteral("X REPORT"),
        .zReport = QStringLiteral("Z REPORT"),
        .shift = QStringLiteral("Shift"),
        .openingFloat = QStringLiteral("Opening float"),
        .cashSales = QStringLiteral("Cash sales"),
        .cashIn = QStringLiteral("Cash in"),
        .cashOut = QStringLiteral("Cash out"),
        .cashRefunds = QStringLiteral("Cash refunds"),
        .expectedCash = QStringLiteral("Expected cash"),
        .countedCash = QStringLiteral("Counted cash"),
        .difference = QStringLiteral("Difference"),
        .sales = QStringLiteral("Sales"),
        .printedWith = QStringLiteral("Printed with Ovra POS"),
        .newBalance = QStringLiteral("New balance"),
        .due = QStringLiteral("Due"),
        .payment = QStringLiteral("PAYMENT"),
        .paymentMethod = QStringLiteral("Payment method"),
        .tip = QStringLiteral("Tip"),
        .totalPaid = QStringLiteral("TOTAL PAID"),
        .by = QStringLiteral("By"),
        .apptDeposit = QStringLiteral("Appt. deposit"),
    };
}

// The layout puts returnReceipt, payment, xReport, zReport, shift and taxReceipt into their items
// without asciiSafe or wrap. Those texts must be written without accents, as in DEVOLUCION, and
// must fit 32 columns by themselves; COMPROBANTE DE DEVOLUCION takes 25. The thanks text can keep
// its opening mark, since wrap folds the closing text and drops it.
ReceiptLabels ReceiptLabels::spanish() {
    return ReceiptLabels{
        .sale = QStringLiteral("Venta"),
        .cashier = QStringLiteral("Cajero"),
        .customer = QStringLiteral("Cliente"),
        .subtotal = QStringLiteral("Subtotal"),
        .discounts = QStringLiteral("Descuentos"),
        .itbis = QStringLiteral("ITBIS"),
        .total = QStringLiteral("TOTAL"),
        .received = QStringLiteral("Recibido"),
        .change = QStringLiteral("Devuelta"),
        .cash = QStringLiteral("Efectivo"),
        .card = QStringLiteral("Tarjeta"),
        .transfer = QStringLiteral("Transferencia"),
        .ovraPay = QStringLiteral("Ovra Pay"),
        .onCredit = QStringLiteral("Fiado"),
        .other = QStringLiteral("Otro"),
        .taxReceipt = QStringLiteral("Comprobante fiscal"),
        .taxReceiptOnSync = QStringLiteral("Comprobante fiscal: se emite al sincronizar"),
        .taxReceiptPending = QStringLiteral("Comprobante fiscal pendiente"),
        .scanReceipt = QStringLiteral("Escanea para ver tu recibo digital"),
        .thanks = QStringLiteral("¡Gracias por su compra!"),
        .returnReceipt = QStringLiteral("COMPROBANTE DE DEVOLUCION"),
        .refunded = QStringLiteral("DEVUELTO"),
        .refundMethod = QStringLiteral("Metodo de reembolso"),
        .xReport = QStringLiteral("CORTE X"),
        .zReport = QStringLiteral("CORTE Z"),
        .shift = QStringLiteral("Turno"),
        .openingFloat = QStringLiteral("Fondo inicial"),
        .cashSales = QStringLiteral("Ventas en efectivo"),
        .cashIn = QStringLiteral("Entradas"),
        .cashOut = QStringLiteral("Salidas"),
        .cashRefunds = QStringLiteral("Devol. en efectivo"),
        .expectedCash = QStringLiteral("Efectivo esperado"),
        .countedCash = QStringLiteral("Efectivo contado"),
        .difference = QStringLiteral("Diferencia"),
        .sales = QStringLiteral("Ventas"),
        .printedWith = QStringLiteral("Impreso con Ovra POS"),
        .newBalance = QStringLiteral("Nuevo saldo"),
        .due = QStringLiteral("Vence"),
        .payment = QStringLiteral("ABONO"),
        .paymentMethod = QStringLiteral("Forma de pago"),
        .tip = QStringLiteral("Propina"),
        .totalPaid = QStringLiteral("TOTAL PAGADO"),
        .by = QStringLiteral("Por"),
        .apptDeposit = QStringLiteral("Abono cita"),
    };
}

ReceiptLabels receiptLabelsOf(const AppLocalizations &texts) {
    return texts.isSpanish() ? ReceiptLabels::spanish() : ReceiptLabels::english();
}

QString methodLabel(PayMethod method, const ReceiptLabels &labels) {
    // Having no default branch lets a compiler that checks enum switches warn when PayMethod gains
    // a value that is not named here.
    switch (method) {
        case PayMethod::cash:
            return labels.cash;
        case PayMethod::card:
            return labels.card;
        case PayMethod::transfer:
            return labels.transfer;
        case PayMethod::ovraPay:
            return QStringLiteral("Ovra Pay");
        // This is credit given by the business to its customer, not a credit card, so it takes the
        // onCredit text ("Fiado" in Spanish).
        case PayMethod::credit:
            return labels.onCredit;
        case PayMethod::other:
            return labels.other;
    }
    // Reached only by a value that matches no case above, such as a number cast to PayMethod. The
    // row then still has a name beside its amount.
    return labels.other;
}

}  // namespace ovra
