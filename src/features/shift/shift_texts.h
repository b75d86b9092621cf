/*
 * Holds the wording of the shift screens as compile-time pairs, English first and Spanish second.
 * Code passes a constant to l10n.tr, which gives the string for the current language, and then
 * fills markers such as %1 with QString::arg. A marker has to appear in both languages, or the
 * value is lost in one of them. Entries set equal to a common_texts constant take their wording
 * from there, so editing that constant changes every screen that shares it.
 */
#pragma once

// Every sentence of the register's shift screens: opening with a float, the shift section, cash in and out, the
// X report, the drawer and the cash count that closes the shift.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::shift_texts {

// Opening the register.
inline constexpr Text openTitle{u"Open the register", u"Abrir la caja"};
// Adjacent sentences in one entry are separated by a comma. Without it the compiler would join the
// two literals into one string and the second language would be gone.
inline constexpr Text openSubtitle{u"Type the cash you start the shift with.",
                                   u"Escribe el efectivo con el que empiezas el turno."};
inline constexpr Text askSupervisor{u"Ask a supervisor to open the register.",
                                    u"Pide a un supervisor que abra la caja."};
inline constexpr Text startingCash{u"Starting cash", u"Fondo inicial"};
inline constexpr Text lastCountHint{u"What you counted when you last closed.", u"Lo que contaste en el último cierre."};
// The amount goes in already formatted as text, so the currency sign and the decimals are not part
// of the sentence.
inline constexpr Text openWith{u"Open register with %1", u"Abrir caja con %1"};
inline constexpr Text supervisorOpensTitle{u"A supervisor opens the register", u"Un supervisor abre la caja"};
// An alias, not a second wording: to reword it for the shift screens alone, replace it with a pair
// of its own.
inline constexpr Text changeCashier = common_texts::changeCashier;

// The shift section.
inline constexpr Text closedTitle{u"The register is closed", u"La caja está cerrada"};
inline constexpr Text closedMessage{u"Open a shift with the starting cash to start selling.",
                                    u"Abre un turno con el fondo inicial para empezar a vender."};
inline constexpr Text openRegister{u"Open register", u"Abrir caja"};
// The trailing underscore in the shared name is needed because register is a reserved word in C++.
inline constexpr Text shiftTitle = common_texts::register_;
inline constexpr Text shiftSubtitle{u"Cash in the drawer, sales and movements of this shift.",
                                    u"Efectivo en la gaveta, ventas y movimientos de este turno."};
inline constexpr Text registerOpen{u"Register open", u"Caja abierta"};
// Takes three values. QString::arg replaces the lowest-numbered marker first, so chained calls
// must supply number, start and last part in that order; both languages keep the same numbering.
inline constexpr Text shiftLine{u"Shift #%1 · since %2 · %3", u"Turno #%1 · desde %2 · %3"};
inline constexpr Text expectedCash{u"Expected cash", u"Efectivo esperado"};
inline constexpr Text sales = common_texts::sales;
// The first pair is for exactly one and spells the number out, so it has no marker; the second
// carries %1. One sale reads "1 sale" and five read "5 sales".
inline constexpr PluralText salesCount{{u"1 sale", u"1 venta"}, {u"%1 sales", u"%1 ventas"}};
inline constexpr Text cash = common_texts::cash;
inline constexpr Text otherMethods{u"Other methods", u"Otros métodos"};
inline constexpr Text creditTitle{u"Credit this shift", u"Fiado del turno"};
inline constexpr Text creditPayments{u"Payments %1", u"Abonos %1"};
// States the rule behind the expected cash figure: selling on credit puts no money in the drawer,
// while a customer paying off credit in cash does. The text must change if that calculation does.
inline constexpr Text creditNote{u"Credit sales don't add to expected cash; cash payments do.",
                                 u"Lo fiado no suma al efectivo esperado; los abonos en efectivo sí."};
inline constexpr Text byMethod = common_texts::byPaymentMethod;
inline constexpr Text cashIn{u"Cash in", u"Entrada de efectivo"};
inline constexpr Text cashOut{u"Cash out", u"Salida de efectivo"};
inline constexpr Text xReport{u"X report", u"Corte X"};
inline constexpr Text openDrawer{u"Open drawer", u"Abrir gaveta"};
inline constexpr Text closeRegister{u"Close register", u"Cerrar caja"};
inline constexpr Text drawerNoPrinter{u"Set up the printer in Settings first.",
                                      u"Configura la impresora en Ajustes primero."};
inline constexpr Text drawerFailed = common_texts::drawerDidNotOpen;
inline constexpr Text drawerOpened{u"Drawer opened", u"Gaveta abierta"};

// Cash in and out.
inline constexpr Text reasonChange{u"Change", u"Cambio"};
inline constexpr Text reasonOwnerDeposit{u"Owner deposit", u"Aporte del dueño"};
inline constexpr Text reasonSupplier{u"Supplier payment", u"Pago a suplidor"};
inline constexpr Text reasonOwnerWithdrawal{u"Owner withdrawal", u"Retiro del dueño"};
inline constexpr Text reason = common_texts::reason;
// This and the next entry label the save button of the cash movement sheet and are filled again at
// each render with the current amount. The Spanish forms are much longer, so the button has to
// have room for them.
inline constexpr Text addAmount{u"Add %1", u"Registrar entrada de %1"};
inline constexpr Text takeOutAmount{u"Take out %1", u"Registrar salida de %1"};
inline constexpr Text movementSaved{u"Movement saved", u"Movimiento guardado"};
// Shown under the amount while the flow reports it as unclean. The example in the sentence uses a
// point for decimals and no thousands separator.
inline constexpr Text amountUnclean{u"Write the amount as one number, such as 250.00.",
                                    u"Escribe el monto como un solo número, por ejemplo 250.00."};
// This and the next entry answer the two failures that saving a movement tells apart, FormNotReady
// and StateError. Both say outright that nothing was saved, so the cashier knows to repeat it.
inline constexpr Text movementNotReady{u"Write an amount and a reason: the movement was not saved.",
                                       u"Escribe un monto y un motivo: el movimiento no se guardó."};
inline constexpr Text movementNoShift{u"No shift is open: the movement was not saved.",
                                      u"No hay turno abierto: el movimiento no se guardó."};

// The X report.
inline constexpr Text shiftNumber = common_texts::shiftNumber;
inline constexpr Text openingFloat{u"Opening float", u"Fondo inicial"};
inline constexpr Text cashSales{u"Cash sales", u"Ventas en efectivo"};
inline constexpr Text cashTips{u"Cash tips", u"Propinas en efectivo"};
inline constexpr Text cashRefunds{u"Cash refunds", u"Devoluciones en efectivo"};
inline constexpr Text itbis = common_texts::itbis;
inline constexpr Text tips{u"Tips (for professionals)", u"Propinas (de los profesionales)"};
inline constexpr Text depositsApplied{u"Appointment deposits applied", u"Abonos de citas aplicados"};
inline constexpr Text discounts = common_texts::discounts;
inline constexpr Text print = common_texts::print;
// This entry and the two after it match the three print outcomes: ok, notConfigured and failed.
inline constexpr Text printed = common_texts::printed;
inline constexpr Text noPrinter = common_texts::noPrinter;
inline constexpr Text printFailed = common_texts::couldNotPrint;

// Transfers.
inline constexpr Text transfers{u"Transfers", u"Transferencias"};
// Chosen by the number of transfers of one account: 1 gives "1 transfer" and 3 gives "3
// transfers".
inline constexpr PluralText transferCount{{u"1 transfer", u"1 transferencia"}, {u"%1 transfers", u"%1 transferencias"}};
inline constexpr Text withProof{u"With proof", u"Con comprobante"};
inline constexpr Text withoutProof{u"Without proof", u"Sin comprobante"};
inline constexpr Text noAccount{u"No account chosen", u"Sin cuenta elegida"};

// The cash count.
inline constexpr Text countTitle{u"Count the register", u"Contar la caja"};
inline constexpr Text countOfflineTitle{u"Closing the register needs a connection", u"Cerrar caja necesita conexión"};
inline constexpr Text countOfflineMessage{u"Reconnect to count and close the register.",
                                          u"Reconecta para contar y cerrar la caja."};
inline constexpr Text counted{u"Counted", u"Contado"};
inline constexpr Text expected{u"Expected: %1", u"Esperado: %1"};
inline constexpr Text missing{u"%1 missing", u"Faltan %1"};
inline constexpr Text over{u"%1 over", u"Sobran %1"};
inline constexpr Text exact{u"It adds up exactly!", u"¡Cuadra exacto!"};
// Two limits have separate sentences: this one is for a count that cannot be added up, the next
// for an expected amount that cannot be compared with the count.
inline constexpr Text countTooLarge{u"That count is too large to add up.",
                                    u"Ese conteo es demasiado grande para sumarlo."};
inline constexpr Text countOutOfRange{u"The expected cash is too large to compare with the count.",
                                      u"El efectivo esperado es demasiado grande para compararlo con el conteo."};
// The marker in this and the next two entries takes what is being counted, such as a formatted
// bill or coin value.
inline constexpr Text addOne{u"Add one %1", u"Sumar uno de %1"};
inline constexpr Text removeOne{u"Remove one %1", u"Restar uno de %1"};
inline constexpr Text howMany{u"How many %1?", u"¿Cuántos de %1?"};
// The required and the optional label are separate entries, so the field itself can say whether a
// note is needed.
inline constexpr Text noteRequired{u"Explain the difference (required)", u"Explica la diferencia (obligatorio)"};
inline constexpr Text noteOptional = common_texts::noteOptional;
inline constexpr Text closeWith{u"Close register with %1", u"Cerrar caja con %1"};
inline constexpr Text registerClosed{u"Register closed", u"Caja cerrada"};
inline constexpr Text close = common_texts::close;

}  // namespace ovra::shift_texts
