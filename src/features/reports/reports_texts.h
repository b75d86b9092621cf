/*
 * Holds the wording of the reports, pay, payout, history and PDF screens as compile-time
 * constants, English first and Spanish second in each pair. Entries set from common_texts share
 * their wording with other users of that text, so a change there shows in all of them.
 * Placeholders such as %1 are filled after translation, so both languages must keep the same
 * numbers, though they may place them differently. Counted things use PluralText, which the
 * callers translate together with a count.
 */
#pragma once

// Every sentence of the reports and staff-pay screens and of the staff PDF, English and Spanish side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::reports_texts {

// The reports screen
inline constexpr Text title = common_texts::summary;
inline constexpr Text salesSubtitle{u"How sales are going: by period, hours, products and cashiers.",
                                    u"Cómo van tus ventas: por periodo, horas, productos y cajeros."};
inline constexpr Text staffSubtitle{u"What each professional generated, what they're owed and what's left to pay them.",
                                    u"Lo que generó cada profesional, lo que le toca y lo que falta por pagarle."};
// The same common text as salesCount below, so the tab and the figure card cannot drift apart.
// Give one its own pair before wording it differently.
inline constexpr Text tabSales = common_texts::sales;
inline constexpr Text tabStaff = common_texts::professionals;
inline constexpr Text today{u"Today", u"Hoy"};
inline constexpr Text yesterday{u"Yesterday", u"Ayer"};
inline constexpr Text thisWeek{u"This week", u"Esta semana"};
inline constexpr Text thisMonth{u"This month", u"Este mes"};
inline constexpr Text lastMonth{u"Last month", u"Mes pasado"};
inline constexpr Text pickDates = common_texts::pickDates;
inline constexpr Text noSales{u"No sales in this period", u"Sin ventas en este periodo"};
inline constexpr Text noSalesMessage{u"When there are sales you will see the figures for these dates here.",
                                     u"Cuando haya ventas verás aquí las cifras de estas fechas."};
// Heads the first card that figureCards builds; the next entries, up to collectedOnCredit, label
// the others.
inline constexpr Text sold{u"Sold", u"Vendido"};
inline constexpr Text salesCount = common_texts::sales;
inline constexpr Text averageTicket = common_texts::averageTicket;
inline constexpr Text itbis = common_texts::itbis;
// Shown as a pair with collectedOnCredit: one is what was sold on credit, the other what came in
// for it.
inline constexpr Text creditToday{u"Credit today", u"Fiado hoy"};
inline constexpr Text collectedOnCredit{u"Collected on credit", u"Cobrado de fiado"};
inline constexpr Text topProducts{u"Top 5 products", u"Top 5 productos"};
// The leading space is part of the text. Put straight after a number it reads "12 units"; without
// it the two would run together.
inline constexpr Text units{u" units", u" unid."};
inline constexpr Text byMethod = common_texts::byPaymentMethod;
inline constexpr Text cashiers{u"Cashiers", u"Cajeros"};
// The first pair is the singular with its 1 written in, so it has no placeholder; the second takes
// the count as %1. The other plural texts here follow the same shape.
inline constexpr PluralText sales{{u"1 sale", u"1 venta"}, {u"%1 sales", u"%1 ventas"}};

// The sales chart
inline constexpr Text salesByHour{u"Sales by hour", u"Ventas por hora"};
inline constexpr Text salesByDay{u"Sales by day", u"Ventas por día"};
inline constexpr Text salesByWeek{u"Sales by week", u"Ventas por semana"};
inline constexpr Text bestDay{u"Best day", u"Mejor día"};
inline constexpr Text bestWeek{u"Best week", u"Mejor semana"};

// The professionals report
inline constexpr Text noStaff{u"No professionals yet", u"Sin profesionales todavía"};
inline constexpr Text noStaffMessage{
    u"Add professionals in Settings to see what each one did and is owed here.",
    u"Añade profesionales en Ajustes para ver aquí lo que hizo y lo que le toca a cada uno."};
inline constexpr Text generated{u"Generated", u"Generado"};
// Matches theirShare in English only. The Spanish here speaks of several people ("Les toca") and
// theirShare of one ("Le toca"), so the two cannot be merged.
inline constexpr Text theirShareTotal{u"Their share", u"Les toca"};
inline constexpr Text tips = common_texts::tips;
inline constexpr Text toPay{u"To pay", u"Por pagar"};
inline constexpr Text eachProfessional{u"Each professional", u"Cada profesional"};
inline constexpr Text theirShare{u"Their share", u"Le toca"};
inline constexpr PluralText services{{u"1 service", u"1 servicio"}, {u"%1 services", u"%1 servicios"}};
// Used in staffMetaLine beside the services count. The summary row uses productsSold instead,
// which says outright that the products were sold.
inline constexpr PluralText products{{u"1 product", u"1 producto"}, {u"%1 products", u"%1 productos"}};
// unassignedText adds a dot and the gross amount after this, so it must read well without a full
// stop.
inline constexpr PluralText unassigned{{u"1 service without a professional", u"1 servicio sin profesional"},
                                       {u"%1 services without a professional", u"%1 servicios sin profesional"}};
// pendingLook fills this with an amount stripped of its minus, since the wording already says who
// owes. It needs a placeholder in both languages.
inline constexpr Text owes = common_texts::owes;
// For a pending amount of exactly zero; anything above takes the next text and anything below
// takes owes.
inline constexpr Text upToDate{u"Up to date", u"Al día"};
inline constexpr Text pending{u"Pending %1", u"Pendiente %1"};
// Explains why the figures may not match what was handed over. overlapLine writes the name, period
// and amount of such a payout.
inline constexpr Text overlapNotice{u"A payout covers part of these dates and isn't subtracted here.",
                                    u"Hay un pago que cubre parte de estas fechas y no se resta aquí."};
// These three name the pay models in payModelLabel. The summary has its own texts for the money
// rows, such as chairRentRow and salaryRow.
inline constexpr Text commission = common_texts::commission;
inline constexpr Text chairRent = common_texts::chairRent;
inline constexpr Text salaryCommission = common_texts::salaryAndCommission;

// Payout methods
inline constexpr Text fromRegister{u"From the register", u"De la caja"};
// Says "separate" to set it apart from cash taken out of the register, which is a different payout
// method with its own shift check.
inline constexpr Text cashSeparate{u"Cash (separate)", u"Efectivo aparte"};
inline constexpr Text transfer = common_texts::transfer;
inline constexpr Text other = common_texts::other;

// The pay detail
inline constexpr Text changeHistory = common_texts::changeHistory;
inline constexpr Text sharePdf{u"Share PDF", u"Compartir PDF"};
inline constexpr Text summary = common_texts::summary;
inline constexpr PluralText productsSold{{u"1 product sold", u"1 producto vendido"},
                                         {u"%1 products sold", u"%1 productos vendidos"}};
inline constexpr Text theirCommission{u"Their commission", u"Su comisión"};
// summaryRows always gives this row a negative amount, so label and sign agree.
inline constexpr Text takenOffForReturns{u"Taken off for returns", u"Descontado por devoluciones"};
inline constexpr Text chairRentRow = common_texts::chairRentAmount;
// Used for the fixed amount of a plan that is not chair rent, where it adds to the pay instead of
// lowering it.
inline constexpr Text salaryRow{u"Salary for the period", u"Sueldo del periodo"};
inline constexpr Text totalOwed{u"Total owed", u"Le toca en total"};
// Its amount is shown negative under the total, so the two rows can be read as a subtraction.
inline constexpr Text alreadyPaid{u"Already paid", u"Ya pagado"};
inline constexpr Text pendingToPay{u"Pending to pay", u"Pendiente por pagar"};
inline constexpr Text owesTheBusiness{u"Owes the business", u"Le debe al negocio"};
// Goes with plans for which showsProrationNote is true, namely chair rent and salary with
// commission, and therefore names both rent and salary.
inline constexpr Text prorationNote{
    u"Rent or salary is prorated by the days in the period and calculated with the current plan.",
    u"La renta o el sueldo se reparten por días del periodo y se calculan con el plan actual."};
inline constexpr Text statServices = common_texts::services;
inline constexpr Text statCommission = common_texts::commission;
inline constexpr Text byService{u"By service", u"Por servicio"};
inline constexpr Text whatTheyDid{u"What they did", u"Lo que hizo"};
inline constexpr Text noLines{u"No services or sales in this period.", u"No hizo servicios ni vendió en este periodo."};
// auditDetail puts the order number into this text, so it must keep a placeholder.
inline constexpr Text saleNumber = common_texts::saleNumber;
inline constexpr Text corrected{u"Corrected", u"Corregido"};
inline constexpr Text changedByHand{u"Changed by hand", u"Cambiado a mano"};
inline constexpr Text refunded{u"Refunded %1", u"Devuelto %1"};
// Only a % followed by a digit is a placeholder, so the second sign stays as written: 40 and 500
// give "40% of 500". Spanish puts a space before the sign.
inline constexpr Text shareOf{u"%1% of %2", u"%1 % de %2"};
inline constexpr Text seeMore{u"See more", u"Ver más"};
inline constexpr Text payments{u"Payments", u"Pagos"};
inline constexpr Text noPayouts{u"Nothing has been paid for this period yet.",
                                u"Todavía no se le ha pagado nada de este periodo."};
// Starts in lower case because it is worded to continue a line, not to open one.
inline constexpr Text recordedBy{u"recorded by %1", u"registró %1"};
inline constexpr Text voided{u"Voided", u"Anulado"};
inline constexpr Text paymentOptions{u"Payment options", u"Opciones del pago"};
inline constexpr Text voidPayment{u"Void payment", u"Anular pago"};
inline constexpr Text markAsPaidAmount{u"Mark as paid %1", u"Marcar como pagado %1"};
inline constexpr Text voidTitle{u"Void this payment?", u"¿Anular este pago?"};
inline constexpr Text voidBody{u"The %1 payment stops counting.", u"El pago de %1 deja de contar."};
inline constexpr Text voidPointPending{u"That amount goes back to their pending balance.",
                                       u"Ese monto vuelve a su pendiente."};
// Conditional on purpose: the money returns to the register only while the shift is open.
// voidedCashNotReturned covers the closed case, where the cash has to be entered by hand.
inline constexpr Text voidPointRegister{u"If the shift is still open, the money goes back to the register.",
                                        u"Si el turno sigue abierto, el dinero vuelve a la caja."};
inline constexpr Text keepPayment{u"Keep the payment", u"Mantener el pago"};
inline constexpr Text voidedCashNotReturned{
    u"Payment voided. The shift is closed: record the cash coming back in by hand.",
    u"Pago anulado. El turno ya cerró: registra la entrada del efectivo a mano."};
// The Spanish equals auditPayoutVoided, but the English differs: "Payment voided" here and "Payout
// voided" in the history.
inline constexpr Text payoutVoided{u"Payment voided", u"Pago anulado"};
inline constexpr Text pdfMessage{u"Your report, %1 (%2).", u"Tu reporte, %1 (%2)."};
inline constexpr Text pdfFailed{u"The PDF couldn't be prepared. Try again.",
                                u"No se pudo preparar el PDF. Vuelve a intentar."};
inline constexpr Text pdfSaved{u"PDF saved: %1", u"PDF guardado: %1"};
inline constexpr Text savePdfTitle{u"Save the PDF", u"Guardar el PDF"};

// The payout form
inline constexpr Text markAsPaid{u"Mark as paid", u"Marcar como pagado"};
// %1 is the person paid and %2 what the payment is for, in that order in both languages.
inline constexpr Text payoutSubtitle{u"Record what you pay %1 for %2.", u"Registras lo que le pagas a %1 por %2."};
inline constexpr Text amountYouPay{u"Amount you pay", u"Monto que le pagas"};
inline constexpr Text owesAmount = common_texts::owes;
// The amount opens the English sentence but sits inside the Spanish one, which works because
// placeholders go by number and not by position.
inline constexpr Text stillPending{u"%1 is still pending for this period.", u"Le falta por cobrar %1 en este periodo."};
inline constexpr Text howYouPay{u"How you pay", u"Cómo se lo pagas"};
inline constexpr Text registerWithShift{u"Comes out of the cash of shift #%1.", u"Sale del efectivo del turno #%1."};
// Matches the registerWithoutShift check: the register can be a payout source only with an open
// shift.
inline constexpr Text registerNoShift{u"Open a shift to take it from the register.",
                                      u"Abre un turno para sacarlo de la caja."};
// Describes the method payoutMethodOf falls back to without an open shift or without permission to
// use the register.
inline constexpr Text cashOption{u"Cash that doesn't come out of this register.",
                                 u"Efectivo que no sale de esta caja."};
inline constexpr Text transferOption{u"From the business account to theirs.",
                                     u"Desde la cuenta del negocio a la suya."};
inline constexpr Text otherOption{u"Check, owner's account or another way.", u"Cheque, cuenta del dueño u otra forma."};
// Replaces the optional note's wording when the amount passes what is pending, because checkPayout
// then requires the same note as a reason.
inline constexpr Text reasonLabel{u"Reason (more than pending)", u"Motivo (pasa de lo pendiente)"};
inline constexpr Text noteLabel = common_texts::noteOptional;
inline constexpr Text reasonHint{u"E.g.: advance on next week", u"Ej.: adelanto de la próxima semana"};
inline constexpr Text noteHint{u"E.g.: week of the 10th to 16th", u"Ej.: semana del 10 al 16"};
// Belongs to the reasonMissing flag, which is also raised by a note of one or two characters, not
// only by an empty one.
inline constexpr Text reasonMissing{u"Write why you're paying more than what's pending.",
                                    u"Escribe por qué le pagas más de lo pendiente."};
inline constexpr Text consequenceRecorded{u"A payment of %1 is recorded and their pending amount goes down.",
                                          u"Queda registrado el pago de %1 y baja su pendiente."};
inline constexpr Text consequenceDrawer{u"%1 comes out of the drawer as a cash-out of the shift.",
                                        u"Salen %1 de la gaveta como salida de caja del turno."};
inline constexpr Text consequenceVoid{u"If you make a mistake, you can void it from their report.",
                                      u"Si te equivocas, lo puedes anular desde su reporte."};
inline constexpr Text notYet{u"Not yet", u"Todavía no"};
// Promises that a repeated try records nothing twice, so the text stays true only while a retry is
// treated as the same payment. The Spanish is two literals joined by the compiler; the space
// ending the first keeps the words apart.
inline constexpr Text payoutMayBeRecorded{
    u"The answer was lost: this payment may already be recorded. Try again to make sure; it is never recorded twice.",
    u"Se perdió la respuesta: puede que este pago ya esté registrado. Intenta de nuevo para confirmarlo; nunca se "
    u"registra dos veces."};
inline constexpr Text tryAgain = common_texts::tryAgain;
inline constexpr Text payoutDone{u"Done: payment to %1 recorded", u"Listo: pago a %1 registrado"};
// %1 and %2 are the start and end of the payout already there, not of the one being entered.
inline constexpr Text payoutOverlap{u"There's already a payout from %1 to %2 that overlaps this one.",
                                    u"Ya hay un pago del %1 al %2 que se pisa con este."};
// The sample has no thousands comma, the same form in which payoutStartText fills the field.
inline constexpr Text amountUnreadable{u"Write the amount as a number, such as 1500.00.",
                                       u"Escribe el monto como número, por ejemplo 1500.00."};

// The change history
inline constexpr Text historySubtitle{
    u"Every change to plans, commissions, sales and payouts stays here with who did it and why.",
    u"Cada cambio de planes, comisiones, ventas y pagos queda aquí con quién lo hizo y por qué."};
inline constexpr PluralText changes{{u"1 change", u"1 cambio"}, {u"%1 changes", u"%1 cambios"}};
inline constexpr Text noChanges{u"No changes yet", u"Sin cambios todavía"};
inline constexpr Text noChangesMessage{
    u"When someone changes a plan, corrects a sale or records a payout, it shows here.",
    u"Cuando alguien cambie un plan, corrija una venta o registre un pago, sale aquí."};
// From here to auditSelfProduct are the titles auditTitle picks by action code. A code without a
// text here appears raw, in neither language.
inline constexpr Text auditPlanChanged{u"Pay plan changed", u"Cambió el plan de pago"};
inline constexpr Text auditShareOverride{u"A service % changed", u"Cambió el % de un servicio"};
// Kept apart from the next text because the codes differ: this one is for attribution_override,
// the next for attribution_corrected.
inline constexpr Text auditAttributionOverride{u"Who gets a sale was changed by hand",
                                               u"Se cambió a mano quién se lleva una venta"};
inline constexpr Text auditAttributionCorrected{u"Who gets a sale was corrected",
                                                u"Se corrigió quién se lleva una venta"};
inline constexpr Text auditPayoutCreated{u"Payout recorded", u"Pago registrado"};
inline constexpr Text auditPayoutVoided{u"Payout voided", u"Pago anulado"};
inline constexpr Text auditTakesAppointments{u"«Takes appointments» changed", u"Cambió «Atiende citas»"};
inline constexpr Text auditEmployeeLinked{u"Linked to an employee", u"Se ligó a un empleado"};
// Chosen only when the entry's kind is "tip"; any other self-attribution gets the product text
// below.
inline constexpr Text auditSelfTip{u"Kept a tip as cashier and barber",
                                   u"Se quedó una propina siendo cajero y barbero"};
inline constexpr Text auditSelfProduct{u"Kept a product as cashier and barber",
                                       u"Se quedó un producto siendo cajero y barbero"};
// %1 is the earlier holder and %2 the new one. Either may be replaced by the word for nobody, so
// the sentence has to work with it on both sides.
inline constexpr Text fromTo{u"from %1 to %2", u"de %1 a %2"};
inline constexpr Text nobody = common_texts::nobody;
// Lower case, like approvedBy, because auditMeta places both after the date and a dot on the same
// line.
inline constexpr Text byActor{u"by %1", u"por %1"};
inline constexpr Text approvedBy{u"approved by %1", u"aprobó %1"};
inline constexpr Text reason{u"Reason: %1", u"Motivo: %1"};

// The staff PDF
inline constexpr Text pdfTitle{u"%1's report", u"Reporte de %1"};
inline constexpr Text pdfPlan{u"Plan: %1", u"Plan: %1"};
// The column headings are typed in capitals here, accents included, rather than relying on a
// conversion when printing.
inline constexpr Text pdfDateSale{u"DATE · SALE", u"FECHA · VENTA"};
inline constexpr Text pdfItem{u"ITEM", u"CONCEPTO"};
inline constexpr Text pdfAmount{u"AMOUNT", u"IMPORTE"};
inline constexpr Text pdfTheirShare{u"THEIR SHARE", u"LE TOCA"};
// Bare mark without an amount, unlike refunded above, which states how much was given back.
inline constexpr Text pdfRefunded{u"(refunded)", u"(devuelto)"};
inline constexpr Text pdfGenerated{u"Generated with Ovra POS · %1", u"Generado con Ovra POS · %1"};
// %1 is the current page and %2 the number of pages, so the total must be known before the text is
// filled in.
inline constexpr Text pdfPage{u"Page %1 of %2", u"Página %1 de %2"};
// staffPdfFileName cleans the person's name but uses its prefix unchanged, so keep this to plain
// lower-case letters, without spaces or accents.
inline constexpr Text pdfFilePrefix{u"report", u"reporte"};

}  // namespace ovra::reports_texts
