/*
 * Holds the wording of the credit screens as compile-time constants, each pairing an English
 * sentence with its Spanish one, in that order. Code picks the language with AppLocalizations::tr
 * and then fills the %1, %2 and %3 marks with QString::arg. Entries set from common_texts or
 * sale_actions_texts copy a shared wording under a local name, so a change there shows here too,
 * while a change to a literal here stays within credit.
 */
#pragma once

// Every sentence of credit collection: the pay page, the QR payment page, the paid page, the account sheet, the
// account blocks and the small credit views.

#include "features/sale_actions/sale_actions_texts.h"
#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::credit_texts {

// ---- Methods ----
inline constexpr Text cash = common_texts::cash;
inline constexpr Text card = common_texts::card;
inline constexpr Text transfer = common_texts::transfer;
inline constexpr Text transferShort = common_texts::transferShort;
inline constexpr Text ovraPay = common_texts::ovraPay;
// The local name differs from the shared one, so a search for this wording has to look for
// saleReturn as well.
inline constexpr Text returned = common_texts::saleReturn;

// ---- Display elements ----
inline constexpr Text overduePill = common_texts::overdueDays;
// A short pill label, separate from blockedLateness and blockedManual below, which are the full
// sentences of the blocked banner.
inline constexpr Text blockedPill = common_texts::blocked;

// ---- Pay page ----
inline constexpr Text collectTitle{u"Collect payment", u"Abonar"};
// Both languages must carry the same marks: a sentence without its %1 would drop the value given
// to arg.
inline constexpr Text owesName{u"Owes · %1", u"Debe · %1"};
inline constexpr Text allChip{u"All (%1)", u"Todo (%1)"};
inline constexpr Text overdueChip{u"Overdue (%1)", u"Lo vencido (%1)"};
inline constexpr Text halfChip{u"Half", u"La mitad"};
inline constexpr Text paymentAmount{u"Payment amount", u"Importe del abono"};
inline constexpr Text received = common_texts::received;
inline constexpr Text overBalance{u"They can't pay more than they owe (%1).",
                                  u"No puede abonar más de lo que debe (%1)."};
inline constexpr Text cardReference = common_texts::cardLastDigits;
inline constexpr Text transferReference = common_texts::transferReference;
inline constexpr Text qrNote = common_texts::qrHint;
inline constexpr Text exact = common_texts::exact;
inline constexpr Text enterAmount{u"Enter the amount", u"Escribe el importe"};
// The example amount is the same in both languages, with a point before the decimals; keep it in a
// form the amount entry accepts.
inline constexpr Text amountUnclean{u"Write each amount as one number, such as 618.00",
                                    u"Escribe cada importe como un solo número, por ejemplo 618.00"};
inline constexpr Text collectAmount{u"Collect %1", u"Abonar %1"};
inline constexpr Text showQr = common_texts::showQr;
inline constexpr Text noAccountTitle = common_texts::noCreditAccount;
inline constexpr Text openOne = common_texts::openAccountHint;
inline constexpr Text receivedBelow{u"What they gave is less than the payment.",
                                    u"Lo que te dieron es menos que el abono."};
// States that the payment was not recorded, unlike paymentMayBeRecorded below, where the outcome
// is unknown. Both promise that trying again never collects twice, so the sentences hold only as
// long as a retry cannot charge a second time.
inline constexpr Text paymentFailed{u"The payment could not be recorded. Try again: it is never paid twice.",
                                    u"No se pudo registrar el abono. Vuelve a intentarlo: nunca se cobra dos veces."};
inline constexpr Text qrLost{u"The QR of this payment was lost on the way. Press again for a new one.",
                             u"El QR de este abono se perdió en el camino. Vuelve a tocar para uno nuevo."};
// Adjacent literals are joined with nothing between them, so the space before each closing quote
// is what keeps "never" and "collected" apart.
inline constexpr Text paymentMayBeRecorded{
    u"The answer was lost: this collection may already be on the account. Try again to make sure; it is never "
    u"collected twice.",
    u"Se perdió la respuesta: puede que este abono ya esté en la cuenta. Intenta de nuevo para confirmarlo; nunca "
    u"se cobra dos veces."};
inline constexpr Text close = common_texts::close;

// ---- QR page ----
inline constexpr Text qrTitle{u"Ovra Pay payment", u"Abono con Ovra Pay"};
inline constexpr Text waitingForPayment = common_texts::waitingForPayment;
inline constexpr Text cancelCharge = common_texts::cancelCharge;
inline constexpr Text chargeExpired = common_texts::chargeExpired;
inline constexpr Text anotherQr = common_texts::anotherQr;
inline constexpr Text changeMethod = common_texts::changeMethod;
inline constexpr Text cancelTitle = common_texts::cancelChargeQuestion;
// Tells the cashier both effects of cancelling, on the QR and on the payment; change the two
// languages together if either effect changes.
inline constexpr Text cancelBody{u"The QR stops working and the payment is cancelled.",
                                 u"El QR deja de valer y el abono se cancela."};
inline constexpr Text keepWaiting = common_texts::keepWaiting;
inline constexpr Text cancelFailedStillWaiting = common_texts::cancelFailedStillWaiting;
inline constexpr Text noQrCharge{u"This payment has no QR to show.", u"Este abono no tiene QR para mostrar."};

// ---- Paid page ----
inline constexpr Text paymentRecorded{u"Payment recorded", u"Abono registrado"};
// Capitals are written into the text here, whereas captions such as creditLimit, balance and aging
// are stored in normal case and raised with toUpper() when drawn.
inline constexpr Text paymentCaps{u"PAYMENT", u"ABONO"};
inline constexpr Text paymentStamp{u"Payment", u"Abono"};
inline constexpr Text change = common_texts::change;
inline constexpr Text newBalance = common_texts::newBalance;
inline constexpr Text soldOffline = common_texts::soldOffline;
inline constexpr Text offlineNote{u"Offline: the payment will be sent when the connection is back.",
                                  u"Sin conexión: el abono se enviará solo cuando vuelva la red."};
inline constexpr Text couldNotPrint = common_texts::couldNotPrint;
inline constexpr Text tryAgain = common_texts::tryAgain;
inline constexpr Text done = common_texts::done;
inline constexpr Text print = common_texts::print;
inline constexpr Text sendByWhatsApp = sale_actions_texts::sendByWhatsApp;
// The marks stand for the name, the amount paid and the new balance, in that order. With Ana, 200
// and 300 it reads "Hi Ana, we received your payment of 200. Your new balance is 300. Thank you."
inline constexpr Text thanksMessage{u"Hi %1, we received your payment of %2. Your new balance is %3. Thank you.",
                                    u"Hola %1, recibimos tu abono de %2. Tu nuevo saldo es %3. Gracias."};
inline constexpr Text noPayment{u"There is no payment to show.", u"No hay abono que mostrar."};
inline constexpr Text couldNotOpenWhatsApp = sale_actions_texts::couldNotOpenWhatsApp;

// ---- Account sheet ----
inline constexpr Text openTitle{u"Open a credit account", u"Abrir cuenta de fiado"};
inline constexpr Text editTitle{u"Limit and terms", u"Límite y plazo"};
// Shares a single arg call with editSubtitle, which passes the client's name, so both need exactly
// one %1 for it.
inline constexpr Text openSubtitle{u"%1 will be able to take purchases and pay later, up to their limit.",
                                   u"%1 podrá llevarse compras y pagarlas después, hasta su límite."};
inline constexpr Text editSubtitle{u"What %1 can owe and how many days they have to pay.",
                                   u"Lo que %1 puede deber y en cuántos días tiene que pagar."};
inline constexpr Text creditLimit{u"Credit limit", u"Límite de fiado"};
inline constexpr Text timeToPay = common_texts::timeToPay;
// Labels one choice of the days-to-pay control: a value of 15 becomes "15 days" or "15 días".
inline constexpr Text days{u"%1 days", u"%1 días"};
inline constexpr Text openAccount = common_texts::openAccount;
inline constexpr Text saveChanges = common_texts::saveChanges;
// Shown as a success toast once the save has returned, just before the sheet closes.
inline constexpr Text accountUpdated{u"Account updated", u"Cuenta actualizada"};

// ---- Account blocks ----
inline constexpr Text blockedLateness{u"Blocked for lateness: selling on credit needs authorization.",
                                      u"Bloqueada por atraso: fiar necesita autorización."};
// The banner uses this for every block whose reason is not lateness.
inline constexpr Text blockedManual = common_texts::creditBlocked;
inline constexpr Text balance{u"Balance", u"Saldo"};
// The first mark is what is still available and the second the whole limit: 300 left of 1,000
// reads "Available 300 of 1,000". Swapping them in one language would swap the amounts there.
inline constexpr Text availableOf{u"Available %1 of %2", u"Disponible %1 de %2"};
inline constexpr Text nearLimit{u"Near the limit", u"Cerca del límite"};
inline constexpr Text aging{u"Aging", u"Antigüedad"};
// These four labels are paired by hand with the amounts d0_30, d31_60, d61_90 and d90Plus in
// creditAgingChips, so a new day range has to change in both places.
inline constexpr Text aging0{u"0–30 d", u"0–30 d"};
inline constexpr Text aging31{u"31–60 d", u"31–60 d"};
inline constexpr Text aging61{u"61–90 d", u"61–90 d"};
inline constexpr Text aging90{u"90+ d", u"+90 d"};
inline constexpr Text pending{u"Pending", u"Pendiente"};
inline constexpr Text owesNothing{u"Owes nothing.", u"No debe nada."};
inline constexpr Text payments{u"Payments", u"Abonos"};
inline constexpr Text noPayments{u"No payments yet.", u"Todavía no hay abonos."};
// The singular needs its own sentence because the plural below has a fixed "days";
// creditOverdueText chooses between them.
inline constexpr Text overdueOneDay{u"overdue 1 day", u"vencida hace 1 día"};
// Not the wording of overduePill above, which copies the entry of the same name in common_texts.
inline constexpr Text overdueDays{u"overdue %1 days", u"vencida hace %1 días"};
inline constexpr Text dueOn = common_texts::dueOn;
// Asked only before blocking, together with blockBody, debtNotErased and the two button labels;
// unblocking asks no such question.
inline constexpr Text blockTitle{u"Block %1?", u"¿Bloquear a %1?"};
inline constexpr Text blockBody{u"No credit can be given until you unblock it. They can still make payments.",
                                u"No se le podrá fiar hasta que la desbloquees. Puede seguir abonando."};
inline constexpr Text debtNotErased{u"Their debt is not erased", u"No se borra su deuda"};
inline constexpr Text blockAccount = common_texts::blockAccount;
inline constexpr Text leaveAsIs{u"Leave it as is", u"Dejarla como está"};
// Chosen over accountUnblocked by the flag of the account that came back from the save, not by the
// button pressed.
inline constexpr Text accountBlocked{u"Account blocked", u"Cuenta bloqueada"};
inline constexpr Text accountUnblocked{u"Account unblocked", u"Cuenta desbloqueada"};
// Covers a missing link and an empty one alike.
inline constexpr Text noStatementLink{u"There is no statement link yet.",
                                      u"Todavía no hay enlace de estado de cuenta."};
inline constexpr Text linkCopied{u"Link copied", u"Enlace copiado"};

}  // namespace ovra::credit_texts
