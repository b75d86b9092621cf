/*
 * Gives the charge screens their wording as compile-time constants, each a pair with the English
 * first and the Spanish second. Many entries are aliases of constants in common_texts,
 * checkout_texts or sale_actions_texts, so a change of wording there shows up here too, and
 * wording meant for these screens alone has to replace the alias. Callers pick the language with
 * tr() and then fill the place markers with arg(). Both languages of an entry must therefore carry
 * the same markers with the same meaning, whatever order the sentence puts them in.
 */
#pragma once

// Every sentence of the charge road: the gate before charging, the charge page, the QR payment page, the sale
// done page, the transfer proof and the receipt by WhatsApp.

#include "l10n/common_texts.h"
#include "features/sale_actions/sale_actions_texts.h"
#include "l10n/text.h"
#include "features/checkout/checkout_texts.h"

namespace ovra::charge_texts {

// ---- Gate before charging ----
inline constexpr Text forTheCashier = checkout_texts::forTheCashier;

// ---- Charge page ----
inline constexpr Text title = common_texts::charge;
inline constexpr Text pausedTitle{u"Sales are paused without internet", u"Sin internet no se puede cobrar"};
inline constexpr Text pausedMessage{u"The owner turned off offline sales. Reconnect to keep charging.",
                                    u"El dueño apagó las ventas sin conexión. Reconecta para seguir cobrando."};
inline constexpr Text backToTicket{u"Back to the ticket", u"Volver al ticket"};
inline constexpr Text emptyTitle = common_texts::emptyTicketTitle;
inline constexpr Text emptyMessage = common_texts::emptyTicketMessage;
inline constexpr Text totalToCharge{u"Total to charge", u"Total a cobrar"};
// The first pair is the wording for one and the second for several: 1 reads "1 item" and 3 reads
// "3 items". Both keep %1, so the count can be filled in without knowing which form was picked.
inline constexpr PluralText items{{u"%1 item", u"%1 artículo"}, {u"%1 items", u"%1 artículos"}};
// A fragment, not a sentence: it brings its own separator and trailing space and has no place
// marker, so the text around it is joined on directly. Trimming the spaces would run the words
// together.
inline constexpr Text itbis{u" · ITBIS ", u" · ITBIS "};
// The minus sign is part of the wording, so %2 has to be a positive amount: 500 reads "−500",
// while -500 would show two signs.
inline constexpr Text depositLine{u"Appointment %1 deposit −%2", u"Abono de la cita %1 −%2"};
inline constexpr Text includesTip{u"Includes a %1 tip", u"Incluye propina de %1"};
// %1 is the part already paid and %2 the whole: with 300 paid of 1,000 it reads "Paid 300 of
// 1,000".
inline constexpr Text paidOf{u"Paid %1 of %2", u"Pagado %1 de %2"};
inline constexpr Text onCredit = common_texts::onCredit;
inline constexpr Text qrHint = common_texts::qrHint;
inline constexpr Text amountOfThisPayment{u"Amount of this payment", u"Importe de este pago"};
inline constexpr Text leftToPay{u"Left to pay: %1", u"Falta por pagar: %1"};
inline constexpr Text exact = common_texts::exact;
inline constexpr Text received = common_texts::received;
inline constexpr Text tapABill{u"Tap a bill or type what they gave you", u"Toca un billete o escribe lo que te dieron"};
inline constexpr Text cardReference = common_texts::cardLastDigits;
inline constexpr Text transferReference = common_texts::transferReference;
inline constexpr Text addBankAccounts{u"Add your bank accounts", u"Añadir tus cuentas bancarias"};
inline constexpr Text deletePayment = common_texts::deleteAction;
inline constexpr Text receipt = common_texts::taxReceipt;
inline constexpr Text ncfNone{u"None", u"Ninguno"};
inline constexpr Text needConnectionForB01 = common_texts::taxCreditNeedsConnection;
// One label does two jobs: it names the buyer of a sale without a customer and offers the action
// that adds one. customerIs is its counterpart once there is a name.
inline constexpr Text finalConsumer{u"Final consumer · Add customer", u"Consumidor final · Añadir cliente"};
inline constexpr Text customerIs{u"Customer · %1", u"Cliente · %1"};
inline constexpr Text taxId = common_texts::taxIdNumber;
inline constexpr Text taxCreditNeedsRnc = common_texts::taxCreditNeedsRnc;
inline constexpr Text removeCustomer{u"Remove customer from the sale", u"Quitar cliente de la venta"};
inline constexpr Text payWithOne{u"Pay with one method", u"Pagar con un solo método"};
inline constexpr Text splitPayment{u"Split payment", u"Dividir pago"};
inline constexpr Text missing{u"Missing %1", u"Faltan %1"};
inline constexpr Text addPaymentOf{u"Add payment of %1", u"Añadir pago de %1"};
inline constexpr Text putOnCredit{u"Put %1 on credit", u"Fiar %1"};
// %1 is the money taken now and %2 the rest that becomes debt: a total of 1,000 with 600 in hand
// reads "Charge 600 and put 400 on credit". Swapped values would still read well and be wrong, so
// keep the order.
inline constexpr Text chargeAndCredit{u"Charge %1 and put %2 on credit", u"Cobrar %1 y fiar %2"};
inline constexpr Text showQr = common_texts::showQr;
inline constexpr Text chargeAmount = common_texts::chargeAmount;
inline constexpr Text amountUnclean = common_texts::amountUnclean;
inline constexpr Text enterKey = common_texts::enterKey;
inline constexpr Text close = common_texts::close;
inline constexpr Text transferTo{u"Transfer to", u"Transferir a"};

// ---- Submit loop ----
inline constexpr PluralText priceChanged{{u"The price of 1 product changed", u"Cambió el precio de 1 producto"},
                                         {u"The price of %1 products changed", u"Cambió el precio de %1 productos"}};
// Three values in a fixed order: the appointment, what it is worth, and what the ticket charges.
// For a worth of 1,500 and a charge of 1,200 the last two are 1,500 and then 1,200.
inline constexpr Text appointmentUnder{u"Appointment %1 is %2 and %3 is being charged",
                                       u"La cita %1 vale %2 y se están cobrando %3"};
inline constexpr Text somethingFailed{u"Something went wrong. Try again.", u"Algo salió mal. Vuelve a intentarlo."};

// ---- QR payment page ----
inline constexpr Text waitingForPayment = common_texts::waitingForPayment;
// The QR page uses this twice: on the button that cancels the wait and as the confirming answer in
// the sheet that follows, so the wording has to work in both places.
inline constexpr Text cancelCharge = common_texts::cancelCharge;
inline constexpr Text chargeExpired = common_texts::chargeExpired;
inline constexpr Text anotherQr = common_texts::anotherQr;
inline constexpr Text changeMethod = common_texts::changeMethod;
inline constexpr Text cancelTitle = common_texts::cancelChargeQuestion;
// Shown under cancelTitle when the QR page asks before cancelling. An expired charge that is
// closed or replaced skips the question, so this text can speak of a QR that still works.
inline constexpr Text cancelBody{u"The QR stops working and the sale is cancelled.",
                                 u"El QR deja de valer y la venta se cancela."};
inline constexpr Text keepWaiting = common_texts::keepWaiting;
// %1 arrives as formatted money with its currency. The QR page shows this after a cancelled split
// payment, and not at all when the cash part adds up to 0.
inline constexpr Text giveBack{u"Give back %1 in cash", u"Devuelve %1 en efectivo"};
// The QR page fills this with the description of the error through arg(), so the shared wording
// needs a place marker for it.
inline constexpr Text cancelFailedStillWaiting = common_texts::cancelFailedStillWaiting;
// Stands in for the QR when the sale carries no charge, or a charge whose payment address is
// empty.
inline constexpr Text noQrCharge{u"This sale has no QR to show.", u"Esta venta no tiene QR para mostrar."};

// ---- Sale done page ----
inline constexpr Text saleComplete{u"Sale complete!", u"¡Venta lista!"};
inline constexpr Text paid{u"Paid", u"Pagado"};
inline constexpr Text customerName{u"Customer: %1", u"Cliente: %1"};
inline constexpr Text soldOffline = common_texts::soldOffline;
inline constexpr Text soldOfflineNote{
    u"It is sent to Ovra when the connection is back. The tax receipt is issued then.",
    u"Se envía a Ovra cuando vuelva la conexión. El comprobante fiscal se emite entonces."};
// English joins the possessive to %1 and Spanish uses "de", so %1 has to be the bare name without
// any ending.
inline constexpr Text newBalance{u"%1's new balance: %2", u"Nuevo saldo de %1: %2"};
inline constexpr Text onTheirAccount{u"On their account", u"A su cuenta"};
inline constexpr Text due = common_texts::dueOn;
inline constexpr Text change = common_texts::change;
inline constexpr Text couldNotPrint = common_texts::couldNotPrint;
inline constexpr Text tryAgain = common_texts::tryAgain;
inline constexpr Text newSale{u"New sale", u"Nueva venta"};
inline constexpr Text print = common_texts::print;
inline constexpr Text sendByWhatsApp = sale_actions_texts::sendByWhatsApp;
inline constexpr Text noSale{u"There is no sale to show.", u"No hay venta que mostrar."};
inline constexpr Text saleNumber = common_texts::saleNumber;
inline constexpr Text andMore = common_texts::andMore;
inline constexpr Text subtotal = common_texts::subtotal;
inline constexpr Text discounts = common_texts::discounts;
// The label of a row, unlike itbis above, which is a fragment with separators for use inside a
// line. The two are not interchangeable.
inline constexpr Text itbisRow = common_texts::itbis;
inline constexpr Text total = common_texts::total;
inline constexpr Text tipFor = common_texts::tipFor;
inline constexpr Text tipShared = common_texts::tipShared;
inline constexpr Text totalPaid = common_texts::totalPaid;
inline constexpr Text receiptPending = common_texts::receiptPending;

// ---- Receipt by WhatsApp ----

// ---- Transfer proof ----
inline constexpr Text proofHeading = common_texts::transferProof;
// Lower case on purpose of its use: the proof field joins it to proofHeading with a middle dot and
// then turns the whole heading to capitals.
inline constexpr Text optional{u"optional", u"opcional"};
// %1: the paste shortcut as this platform's keyboards say it ("Ctrl+V").
inline constexpr Text proofHint{u"Drop the photo or PDF here, choose a file, or paste a screenshot with %1.",
                                u"Suelta aquí la foto o el PDF, elige un archivo o pega una captura con %1."};
inline constexpr Text chooseFile{u"Choose a file", u"Elegir archivo"};
inline constexpr Text pasteScreenshot{u"Paste screenshot", u"Pegar captura"};
inline constexpr Text changeProof = common_texts::changeAction;
inline constexpr Text removeProof = common_texts::remove;
// The limit is written out in both languages and is not taken from the code that checks the size,
// so a new limit means editing both sentences. Shown for ProofProblem::tooBig.
inline constexpr Text proofTooBig{u"That file is over 5 MB. Pick a smaller one.",
                                  u"Ese archivo pesa más de 5 MB. Elige uno más liviano."};
// The accepted formats are spelled out here by hand, so a format added to or dropped from the
// check behind ProofProblem::badType has to be changed here as well.
inline constexpr Text proofBadType{u"Only photos (JPG, PNG, WebP) or PDF.", u"Solo fotos (JPG, PNG, WebP) o PDF."};
// The fallback of the proof field: it also covers errors that are no ProofException at all, so it
// must stay general and not name a cause.
inline constexpr Text proofUnreadable{u"Couldn't read that file. Try another one.",
                                      u"No se pudo leer ese archivo. Prueba con otro."};

// ---- A slow server ----
inline constexpr Text serverSlowKeptHere{
    u"The server is slow to answer. If no answer comes, the sale is kept on this register and sent later.",
    u"El servidor tarda en responder. Si no responde, la venta se guarda en esta caja y se envía después."};
// The answer to a sale that must be online stayed lost: the charge keeps its ids and its inputs until it knows.
inline constexpr Text saleMayBeRecorded{
    u"The answer was lost: this sale may already be recorded. Try again to make sure; the customer is never charged "
    u"twice.",
    u"Se perdió la respuesta: puede que esta venta ya esté registrada. Vuelve a intentar para confirmarlo; al cliente "
    u"nunca se le cobra dos veces."};
// Unlike serverSlowKeptHere, this makes no promise that the sale is kept on the register; it asks
// for another try instead.
inline constexpr Text serverSlowQr{
    u"The server is slow to answer. If no answer comes, try again: the customer is never charged twice.",
    u"El servidor tarda en responder. Si no responde, vuelve a intentarlo: al cliente nunca se le cobra dos veces."};

}  // namespace ovra::charge_texts
