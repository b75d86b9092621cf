/*
 * Holds the wording of the sales screens as compile-time pairs, English first and Spanish second,
 * which the screens pass to the localizations' tr() to get the text to show. Entries set from
 * common_texts share their wording with it, so a change there shows here too, while a literal pair
 * can be reworded for these screens alone. Texts with %1 or %2 are templates: the caller fills
 * them after translation, so both languages must keep the same markers with the same meaning, even
 * if the word order differs.
 */
#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

// What the sales history and the after-sale screens say: the list and its refused-sale sheet, the sale detail
// with its receipt, proofs and professionals, the void sheet, the return and the tax-credit invoice.
namespace ovra::sales_texts {
// The list
inline constexpr Text title = common_texts::sales;
// Promises the current shift only, so it fits just while a shift is open; the next text takes over
// otherwise.
inline constexpr Text subtitle{u"This shift's sales, including the ones waiting to be sent.",
                               u"Las ventas de este turno, también las que esperan enviarse."};
// Without an open shift the list holds every sale this register keeps.
inline constexpr Text subtitleNoShift{u"The sales made on this register, including the ones waiting to be sent.",
                                      u"Las ventas hechas en esta caja, también las que esperan enviarse."};
inline constexpr Text searchHint{u"Search by sale number", u"Buscar por número de venta"};
inline constexpr Text emptyTitle{u"No sales yet", u"Aún no hay ventas"};
inline constexpr Text emptyMessage{u"The sales you make show up here.", u"Las ventas que hagas aparecen aquí."};
// %1 is the search as typed. The quotation marks belong to the text, curly in English and angled
// in Spanish, so the caller adds none.
inline constexpr Text noMatchTitle{u"No sale matches “%1”", u"Ninguna venta coincide con «%1»"};
// The sample shows the shape of a sale number, prefix and dash included, to steer people away from
// searching by name or amount.
inline constexpr Text noMatchMessage{u"Search by the number on the receipt, such as C1-0042.",
                                     u"Busca por el número del recibo, como C1-0042."};
// Longer than the pill's wording for the same refusal, since it also invites the reader to open
// the sale.
inline constexpr Text couldNotRegister{u"Could not register · Review", u"No se pudo registrar · Revisar"};
// The row draws this mark as an icon alone, so the label is what puts it into words.
inline constexpr Text hasProof{u"Has transfer proof", u"Lleva comprobante de transferencia"};
inline constexpr Text tipToReview{u"Tip to review", u"Propina por revisar"};
// Status pills
inline constexpr Text notRegistered = common_texts::notRegistered;
inline constexpr Text toSend = common_texts::toSend;
// This pill and the two before it answer to flags on the list row, not to a stored status;
// saleStatusStyle tests them before it looks at the status.
inline constexpr Text discarded{u"Discarded", u"Descartada"};
inline constexpr Text completed{u"Completed", u"Completada"};
inline constexpr Text awaitingPayment = common_texts::awaitingPayment;
inline constexpr Text voided = common_texts::saleVoided;
// Partly and fully returned sales get the same icon and tone in saleStatusPill, so these two
// labels are the only thing that tells them apart.
inline constexpr Text partlyReturned = common_texts::salePartlyReturned;
inline constexpr Text returned = common_texts::saleReturned;
// Also the label for a status that matches no case in saleStatusPill.
inline constexpr Text cancelled = common_texts::saleCancelled;
// The refused-sale sheet
inline constexpr Text canDecide{u"Retry sending it or discard it with a reason. Nothing is deleted on its own.",
                                u"Reintenta enviarla o descártala con un motivo. Nada se borra solo."};
// The counterpart of the text above for someone who may not decide: it offers no action and says
// who must act.
inline constexpr Text supervisorMust{u"A supervisor has to review this sale. It is kept safe on this device.",
                                     u"Un supervisor debe revisar esta venta. Se guarda a salvo en este dispositivo."};
inline constexpr Text retry{u"Retry", u"Reintentar"};
inline constexpr Text discardSale{u"Discard sale", u"Descartar venta"};
inline constexpr Text discardReason{u"Reason for discarding", u"Motivo para descartar"};
// The detail
inline constexpr Text sale = common_texts::sale;
inline constexpr Text saleNumber = common_texts::saleNumber;
inline constexpr Text print = common_texts::print;
inline constexpr Text send{u"Send", u"Enviar"};
inline constexpr Text printed = common_texts::printed;
inline constexpr Text couldNotPrint = common_texts::couldNotPrint;
inline constexpr Text moreActions = common_texts::moreActions;
inline constexpr Text returnAction{u"Return", u"Devolver"};
inline constexpr Text invoiceAction{u"Tax-credit invoice", u"Factura con crédito fiscal"};
inline constexpr Text voidAction{u"Void", u"Anular"};
// %1 is the name of an action, placed at the start of the sentence: with the return action it
// reads "Return needs a connection."
inline constexpr Text needsConnection{u"%1 needs a connection.", u"%1 necesita conexión."};
inline constexpr Text invoiceNeedsConnection = common_texts::taxCreditNeedsConnection;
// Explains a wait, not a failure: until the server has the sale there is no link to send.
inline constexpr Text sendWaits{u"The receipt link comes once the sale reaches the server.",
                                u"El enlace del recibo llega cuando la venta llegue al servidor."};
// %1 closes the sentence after the colon, so an empty value would leave it hanging.
inline constexpr Text discardedNote{u"This sale was discarded on this register: %1",
                                    u"Esta venta se descartó en esta caja: %1"};
inline constexpr Text waitingNote{u"This sale waits on this register to be sent.",
                                  u"Esta venta espera en esta caja para enviarse."};
// The receipt
inline constexpr Text soldBy = common_texts::soldBy;
inline constexpr Text doneBy{u"Done by %1", u"Lo hizo %1"};
inline constexpr Text andMore = common_texts::andMore;
inline constexpr Text subtotal = common_texts::subtotal;
inline constexpr Text discounts = common_texts::discounts;
inline constexpr Text itbis = common_texts::itbis;
inline constexpr Text total = common_texts::total;
inline constexpr Text tipOf = common_texts::tipFor;
inline constexpr Text tipShared = common_texts::tipShared;
inline constexpr Text totalPaid = common_texts::totalPaid;
// Kept apart from the status label: the Spanish is masculine because it names an amount, while
// words about the sale itself, such as "Descartada", are feminine.
inline constexpr Text returnedRow{u"Returned", u"Devuelto"};
// %1 identifies the appointment and falls mid-sentence in English but at the end in Spanish.
inline constexpr Text depositOf{u"Appointment %1 deposit", u"Abono de la cita %1"};
inline constexpr Text change = common_texts::change;
inline constexpr Text newBalance = common_texts::newBalance;
inline constexpr Text dueOn = common_texts::dueOn;
inline constexpr Text receiptPending = common_texts::receiptPending;
// Proofs
inline constexpr Text transferProof = common_texts::transferProof;
// Says that the proof is still on its way, so that a missing upload is not taken for a lost one.
inline constexpr Text uploadsLater{u"It will upload when there is a connection", u"Se subirá cuando haya conexión"};
inline constexpr Text view{u"View", u"Ver"};
inline constexpr Text couldNotLoadProof{u"Couldn't load the proof.", u"No se pudo cargar el comprobante."};
// Professionals
inline constexpr Text professionals = common_texts::professionals;
inline constexpr Text nobody = common_texts::nobody;
inline constexpr Text correctProfessional{u"Correct professional", u"Corregir profesional"};
// showStaffCorrection fills %1 with the line's name and %2 with the sale number in a single arg()
// call: "Haircut · Sale C1-0042. The sale is closed: the change is recorded."
inline constexpr Text correctionSubtitle{u"%1 · Sale %2. The sale is closed: the change is recorded.",
                                         u"%1 · Venta %2. La venta ya se cerró: el cambio queda registrado."};
inline constexpr Text whoGetsIt{u"Who gets it?", u"¿Quién se la lleva?"};
inline constexpr Text reason = common_texts::reason;
// Shown as the hint of the reason field; it models a reason that names both people.
inline constexpr Text correctionHint{u"E.g. Carla did the cut, not Pedro", u"Ej.: el corte lo hizo Carla, no Pedro"};
inline constexpr Text shareRecalculated{u"Their share is recalculated for the new professional.",
                                        u"Lo que le toca se vuelve a calcular para el nuevo profesional."};
inline constexpr Text keptInHistory{u"It's kept in the change history with your name and the reason.",
                                    u"Queda en el historial de cambios con tu nombre y el motivo."};
inline constexpr Text leaveAsIs{u"Leave it as is", u"Dejarlo como está"};
// Replaces the plain success text when the save succeeds but warns that the period was already
// paid. It opens with "Corrected" so nobody takes the warning for a failure.
inline constexpr Text periodPaid{u"Corrected. That period was already paid: the pending amount reflects it.",
                                 u"Corregido. Ese periodo ya se pagó: el pendiente lo refleja."};
inline constexpr Text corrected{u"Done: professional corrected", u"Listo: profesional corregido"};
// Void
inline constexpr Text voidTitle{u"Void this sale?", u"¿Anular esta venta?"};
// %1 is the sale number; the amounts belong to the lines below it.
inline constexpr Text voidSubtitle{u"Sale %1 will be cancelled.", u"La venta %1 se cancelará."};
inline constexpr Text stockBack{u"The stock goes back to the inventory", u"El stock vuelve al inventario"};
inline constexpr Text cashOut{u"The cash out of %1 is recorded", u"Se registra la salida de %1"};
// %1 is the amount and %2 the way it goes back. This form fits a refund made in one way; the next
// one covers a refund that follows several payments and so names no method.
inline constexpr Text refundBy{u"%1 is given back by %2", u"Se devuelven %1 por %2"};
inline constexpr Text refundAsPaid{u"%1 is given back the way each payment was made",
                                   u"Se devuelven %1 por la misma vía de cada pago"};
inline constexpr Text ncfVoided{u"The tax receipt is voided", u"El comprobante fiscal se anula"};
inline constexpr Text mistakeSelling{u"Mistake while selling", u"Error al vender"};
inline constexpr Text changedMind{u"Customer changed their mind", u"El cliente se arrepintió"};
inline constexpr Text wrongPrice{u"Wrong price", u"Precio equivocado"};
inline constexpr Text voidSale = common_texts::voidSale;
inline constexpr Text keepSale{u"Keep the sale", u"Conservar la venta"};
inline constexpr Text saleVoided{u"Sale voided", u"Venta anulada"};
// Tells of a void made elsewhere, so it must not read as if this register had just done it.
inline constexpr Text alreadyVoided{u"This sale was already voided on another register.",
                                    u"Esta venta ya se anuló en otra caja."};
// Return
inline constexpr Text returnTitle{u"Return", u"Devolver"};
// %1 is the quantity sold and %2 what is left to return: with 3 sold and 1 already returned, "Sold
// 3 · you can return 2".
inline constexpr Text soldCanReturn{u"Sold %1 · you can return %2", u"Vendidas %1 · puedes devolver %2"};
inline constexpr Text restock{u"Put back in inventory", u"Regresar al inventario"};
inline constexpr Text restockHint{u"Items go back on sale", u"Los artículos vuelven a estar a la venta"};
inline constexpr Text refundWith{u"Refund with", u"Reembolsar con"};
inline constexpr Text defective{u"Defective product", u"Producto defectuoso"};
// For a refund that goes wholly against the customer's debt.
inline constexpr Text creditReduces{u"It reduces what they owe; no cash leaves the drawer.",
                                    u"Reduce lo que debe; no sale dinero de la caja."};
// For a refund split between debt and cash, where %1 is the cash part only: if 200 of a 500 refund
// goes out in cash, the text shows 200 and the other 300 comes off the debt.
inline constexpr Text creditCashBack{u"%1 is returned in cash: the rest reduces their debt.",
                                     u"Se devuelven %1 en efectivo: lo demás reduce su deuda."};
inline constexpr Text chooseWhat{u"Choose what to return", u"Elige qué se devuelve"};
// The first pair is the singular and the second the plural, with %1 as the count: "Returning 1
// item", "Returning 3 items".
inline constexpr PluralText returning{{u"Returning %1 item", u"Devuelves %1 artículo"},
                                      {u"Returning %1 items", u"Devuelves %1 artículos"}};
// One of two endings for an amount: this one when the tax comes on top of it, the next when the
// amount already contains it.
inline constexpr Text plusItbis{u"plus ITBIS", u"más ITBIS"};
inline constexpr Text itbisIncluded{u"ITBIS included", u"ITBIS incluido"};
inline constexpr Text returnAmount{u"Return %1", u"Devolver %1"};
inline constexpr Text returnRecorded{u"Return recorded", u"Devolución registrada"};
// An answer lost twice: the inputs stay as sent and only the same write can go again
inline constexpr Text returnMayBeRecorded{
    u"The answer was lost: this return may already be recorded. Try again to make sure; it is never refunded twice.",
    u"Se perdió la respuesta: puede que esta devolución ya esté registrada. Intenta de nuevo para confirmarlo; nunca "
    u"se reembolsa dos veces."};
// The promise of no second refund rests on the retry repeating the very same write, so this text
// must not accompany a form whose inputs can still be changed.
inline constexpr Text voidMayBeRecorded{
    u"The answer was lost: this sale may already be voided. Try again to make sure; it is never refunded twice.",
    u"Se perdió la respuesta: puede que esta venta ya esté anulada. Intenta de nuevo para confirmarlo; nunca se "
    u"reembolsa dos veces."};
// Here the promise is a single B01 instead of a single refund, since issuing an invoice gives no
// money back.
inline constexpr Text invoiceMayBeRecorded{
    u"The answer was lost: the B01 may already be issued. Try again to make sure; only one is issued.",
    u"Se perdió la respuesta: puede que el B01 ya esté emitido. Intenta de nuevo para confirmarlo; solo se emite uno."};
inline constexpr Text tryAgain = common_texts::tryAgain;
// Carries the issued number in %1, unlike the plain confirmation at the end of this group.
inline constexpr Text invoiceIssuedNumber{u"Invoice issued · %1", u"Factura emitida · %1"};
inline constexpr Text returnTooMuch{u"That is more than is left to return on this sale.",
                                    u"Eso es más de lo que queda por devolver en esta venta."};
// Invoice
inline constexpr Text invoiceTitle{u"Tax-credit invoice", u"Factura con crédito fiscal"};
inline constexpr Text invoiceHeading{u"Tax-credit invoice (B01)", u"Factura con crédito fiscal (B01)"};
inline constexpr Text invoiceText{
    u"Choose the customer with an RNC. If the sale had a B02, it is voided and a B01 is issued.",
    u"Elige el cliente con RNC. Si la venta tenía B02, se anula y se emite una B01."};
inline constexpr Text chooseCustomer{u"Choose a customer", u"Elegir un cliente"};
inline constexpr Text needsRnc = common_texts::taxCreditNeedsRnc;
// A warning and not a stop: its second sentence says that issuing stays possible, so a screen
// showing it should not block the action for this reason.
inline constexpr Text rncCheckFails{
    u"This RNC does not pass its check digit: check it with the customer. The B01 can still be issued.",
    u"Este RNC no pasa su dígito verificador: revísalo con el cliente. La B01 se puede emitir igual."};
inline constexpr Text issueB01{u"Issue B01", u"Emitir B01"};
// %1 is the customer the invoice is made out to.
inline constexpr Text invoiceFor{u"Invoice in the name of %1", u"Factura a nombre de %1"};
inline constexpr Text invoiceIssued{u"Invoice issued", u"Factura emitida"};
}  // namespace ovra::sales_texts
