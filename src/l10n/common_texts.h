/*
 * Keeps constant pairs of English and Spanish wording for use across features. Each pair holds two
 * pointers to UTF-16 literals fixed at compile time, so nothing is set up at start-up and a
 * feature's constexpr copy carries the same pointers. AppLocalizations::tr picks one pointer by
 * the language in force and builds a QString up to the literal's closing null. Order matters:
 * English comes first, and a swapped pair would still compile. A text with a gap marks it "%1" in
 * both languages, and the caller fills it after tr.
 */
#pragma once

#include "l10n/text.h"

// The words and sentences several areas say alike, written once: a feature's table names them
// (`inline constexpr Text close = common_texts::close;`) or a page reads them here.
namespace ovra::common_texts {
// The Spanish speaks to the reader as "tú", here and in other messages below ("Escribe",
// "Necesitas", "Pídeselo"). A new message has to do the same to keep one voice.
inline constexpr Text accessInactive{u"Your access is not active. Talk to the manager.",
                                     u"Tu acceso no está activo. Habla con el encargado."};
// Filled after the language is picked: tr(addNamed).arg("Café") gives "Add Café" or "Añadir Café".
// The argument itself is not translated.
inline constexpr Text addNamed{u"Add %1", u"Añadir %1"};
inline constexpr Text adjustStock{u"Adjust stock", u"Ajustar existencias"};
// Starts in lower case because it ends a longer line; with 3 it reads "and 3 more".
inline constexpr Text andMore{u"and %1 more", u"y %1 más"};
inline constexpr Text anotherQr{u"Generate another QR", u"Generar otro QR"};
inline constexpr Text askAuthorization{u"Ask for authorization", u"Pedir autorización"};
// The Spanish is a verb with a colon, not a participle, so the same text fits a man's or a woman's
// name.
inline constexpr Text authorizedBy{u"Authorized by %1", u"Autorizó: %1"};
inline constexpr Text averageTicket{u"Average ticket", u"Ticket promedio"};
inline constexpr Text awaitingPayment{u"Awaiting payment", u"Esperando pago"};
inline constexpr Text back{u"Back", u"Atrás"};
inline constexpr Text billsAndCoins{u"Bills and coins", u"Billetes y monedas"};
inline constexpr Text blockAccount{u"Block account", u"Bloquear cuenta"};
inline constexpr Text blocked{u"Blocked", u"Bloqueado"};
inline constexpr Text byPaymentMethod{u"By payment method", u"Por método de pago"};
// The two camera messages offer different ways out: a refused permission sends the user to
// Settings, an unavailable camera to typing the code.
inline constexpr Text cameraDenied{u"Allow camera access in Settings to scan codes.",
                                   u"Permite el acceso a la cámara en Ajustes para escanear códigos."};
inline constexpr Text cameraUnavailable{u"The camera is not available. Type the code instead.",
                                        u"La cámara no está disponible. Escribe el código."};
inline constexpr Text cancelCharge{u"Cancel charge", u"Cancelar cobro"};
inline constexpr Text cancelChargeQuestion{u"Cancel the charge?", u"¿Cancelar el cobro?"};
// The gap opens the text and a space follows it, so the argument must be a full sentence with its
// own full stop: "No connection." gives "No connection. The charge is still open: …".
inline constexpr Text cancelFailedStillWaiting{u"%1 The charge is still open: the customer can still pay it.",
                                               u"%1 El cobro sigue abierto: el cliente todavía puede pagarlo."};
inline constexpr Text card{u"Card", u"Tarjeta"};
// The 4 is written into both literals, not filled in, so a field that takes another number of
// digits needs both changed.
inline constexpr Text cardLastDigits{u"Last 4 digits (optional)", u"Últimos 4 dígitos (opcional)"};
inline constexpr Text cash{u"Cash", u"Efectivo"};
inline constexpr Text categories{u"Categories", u"Categorías"};
inline constexpr Text chairRent{u"Chair rent", u"Renta de silla"};
// Same English as chairRent, but the Spanish has the article "la". Merging the two would change
// the Spanish on one side.
inline constexpr Text chairRentAmount{u"Chair rent", u"Renta de la silla"};
// The money handed back to the customer. changeAction has the same English but is the verb
// "Cambiar", so the two cannot stand in for each other.
inline constexpr Text change{u"Change", u"Devuelta"};
inline constexpr Text changeAction{u"Change", u"Cambiar"};
inline constexpr Text changeCashier{u"Change cashier", u"Cambiar cajero"};
inline constexpr Text changeHistory{u"Change history", u"Historial de cambios"};
inline constexpr Text changeMethod{u"Change method", u"Cambiar método"};
inline constexpr Text changesSaved{u"Changes saved", u"Cambios guardados"};
inline constexpr Text charge{u"Charge", u"Cobrar"};
// The argument is put in as it comes, so the caller formats the amount first, currency sign
// included if one is wanted.
inline constexpr Text chargeAmount{u"Charge %1", u"Cobrar %1"};
inline constexpr Text chargeExpired{u"The charge expired", u"El cobro venció"};
inline constexpr Text checkingAccount{u"Checking", u"Corriente"};
inline constexpr Text close{u"Close", u"Cerrar"};
inline constexpr Text code{u"Code", u"Código"};
inline constexpr Text commission{u"Commission", u"Comisión"};
// "continue" and "delete" are C++ keywords and cannot name a constant, hence the Action ending
// here and on deleteAction.
inline constexpr Text continueAction{u"Continue", u"Continuar"};
inline constexpr Text couldNotOpenWhatsApp{u"Could not open WhatsApp.", u"No se pudo abrir WhatsApp."};
inline constexpr Text couldNotPrint{u"Could not print.", u"No se pudo imprimir."};
inline constexpr Text creditBlocked{u"Account blocked: no credit can be given.",
                                    u"Cuenta bloqueada: no se le puede fiar."};
// Names an action, unlike creditBlocked above, which is a full sentence telling why credit is
// refused.
inline constexpr Text creditOverLimit{u"Sell on credit above the limit", u"Fiar por encima del límite"};
inline constexpr Text creditSettings{u"Credit settings", u"Ajustes del fiado"};
inline constexpr Text customer{u"Customer", u"Cliente"};
inline constexpr Text customerNameMissing{u"Type the customer's name.", u"Escribe el nombre del cliente."};
inline constexpr Text customers{u"Customers", u"Clientes"};
inline constexpr Text deleteAction{u"Delete", u"Eliminar"};
inline constexpr Text details{u"Details", u"Datos"};
inline constexpr Text discount{u"Discount", u"Descuento"};
inline constexpr Text discounts{u"Discounts", u"Descuentos"};
inline constexpr Text discountTooLarge{u"The discount is larger than the total.",
                                       u"El descuento es mayor que el total."};
inline constexpr Text done{u"Done", u"Listo"};
inline constexpr Text drawerDidNotOpen{u"The drawer did not open.", u"La gaveta no se abrió."};
// Lower case, so it reads on from text before it; the date must already be formatted for the
// language, for instance with AppLocalizations::locale().
inline constexpr Text dueOn{u"due %1", u"vence %1"};
inline constexpr Text edit{u"Edit", u"Editar"};
inline constexpr Text editProduct{u"Edit product", u"Editar producto"};
// Goes under emptyTicketTitle: the title says what to do, and this line says where the result
// appears.
inline constexpr Text emptyTicketMessage{u"What you add shows up here.", u"Lo que añadas aparece aquí."};
inline constexpr Text emptyTicketTitle{u"Tap a product to start", u"Toca un producto para empezar"};
// The name of the key, not the verb: Spanish keyboards call it "Intro".
inline constexpr Text enterKey{u"Enter", u"Intro"};
inline constexpr Text exact{u"Exact", u"Exacto"};
inline constexpr Text finalConsumer{u"Final consumer", u"Consumidor final"};
inline constexpr Text flashlight{u"Flashlight", u"Linterna"};
inline constexpr Text forTheOwner{u"For the business owner", u"Para el dueño del negocio"};
// Alike in both languages, yet still given twice, because tr reads the pointer of the language in
// force and has no fallback to the other one.
inline constexpr Text itbis{u"ITBIS", u"ITBIS"};
// This title, leaveBody, leaveConfirm and keepEditing make up one question. The two answers repeat
// its words ("without saving", "editing"), so reword them together.
inline constexpr Text leaveTitle{u"Leave without saving?", u"¿Salir sin guardar?"};
inline constexpr Text leaveBody{u"The changes you made on this page will be lost.",
                                u"Los cambios que hiciste en esta página se perderán."};
inline constexpr Text leaveConfirm{u"Leave without saving", u"Salir sin guardar"};
inline constexpr Text keepEditing{u"Keep editing", u"Seguir editando"};
inline constexpr Text keepWaiting{u"Keep waiting", u"Seguir esperando"};
// The marker's place differs by language, which is why the number is not joined on in code: 5
// gives "5 left" and "Quedan 5".
inline constexpr Text leftCount{u"%1 left", u"Quedan %1"};
inline constexpr Text lockedAfterWrongPins{u"Locked after wrong PINs", u"Bloqueado por PIN fallido"};
inline constexpr Text loyaltyAssigned{u"Loyalty card assigned", u"Tarjeta de fidelidad asignada"};
inline constexpr Text minutes{u"%1 min", u"%1 min"};
inline constexpr Text moreActions{u"More actions", u"Más acciones"};
inline constexpr Text myBusiness{u"My business", u"Mi negocio"};
inline constexpr Text name{u"Name", u"Nombre"};
inline constexpr Text newBalance{u"New balance", u"Nuevo saldo"};
inline constexpr Text newCustomer{u"New customer", u"Cliente nuevo"};
inline constexpr Text newRegister{u"New register", u"Nueva caja"};
inline constexpr Text nobody{u"Nobody", u"Nadie"};
inline constexpr Text noCreditAccount{u"No credit account", u"Sin cuenta de fiado"};
inline constexpr Text noCustomersFound{u"No customers found.", u"No se encontraron clientes."};
// The path is plain text inside the sentence. Its first step repeats the wording of settings
// below, so renaming that entry means changing this one too.
inline constexpr Text noPrinter{u"There is no printer set up. Go to Settings → Printer.",
                                u"No hay impresora configurada. Ve a Ajustes → Impresora."};
// The longer line for noServicesYet: that one states that the list is empty, this one says what to
// create and why.
inline constexpr Text noServicesMessage{
    u"Create the haircut, beard and whatever you offer to charge it from the register.",
    u"Crea el corte, la barba y lo que ofreces para cobrarlos desde la caja."};
inline constexpr Text noServicesYet{u"No services yet", u"Todavía no hay servicios"};
// Quotes a permission by name, with escaped straight quotes in English and «» in Spanish. The
// quoted words have to match the name shown where permissions are granted, or the reader cannot
// find it.
inline constexpr Text noSettingsPermission{
    u"Only people with the \"Register settings\" permission can change this. Ask the owner or a supervisor.",
    u"Solo quien tenga el permiso «Ajustes de la caja» puede cambiar esto. Pídeselo al dueño o a un supervisor."};
// Promises that a retry is never recorded twice, so show it only where repeating the same request
// cannot create a second record. The two Spanish pieces are joined by the compiler, and the space
// after the first "se" keeps the words apart.
inline constexpr Text mayBeRecorded{
    u"The answer was lost: this change may already be recorded. Try again to make sure; it is never recorded twice.",
    u"Se perdió la respuesta: puede que este cambio ya esté registrado. Vuelve a intentar para confirmarlo; nunca se "
    u"registra dos veces."};
inline constexpr Text note{u"Note", u"Nota"};
inline constexpr Text noteOptional{u"Note (optional)", u"Nota (opcional)"};
inline constexpr Text notRegistered{u"Not registered", u"No registrada"};
inline constexpr Text notSetUp{u"Not set up", u"Sin configurar"};
// Masculine singular in Spanish. For tips use tipsOff, which agrees with "Propinas"; the English
// is the same, so a mix-up shows only in Spanish.
inline constexpr Text off{u"Off", u"Apagado"};
inline constexpr Text onCredit{u"On credit", u"Fiado"};
inline constexpr Text onCustomerScreen{u"On the customer screen", u"En la pantalla del cliente"};
inline constexpr Text openAccount{u"Open account", u"Abrir cuenta"};
inline constexpr Text openAccountHint{u"Open one to sell on credit: you set the limit and terms.",
                                      u"Ábrela para fiarle: pones su límite y su plazo."};
inline constexpr Text other{u"Other", u"Otro"};
// The shortened unit serves 1 and 12 alike ("Overdue 1 d", "Overdue 12 d"), so no PluralText is
// needed.
inline constexpr Text overdueDays{u"Overdue %1 d", u"Vencido %1 d"};
inline constexpr Text ovraPay{u"Ovra Pay", u"Ovra Pay"};
inline constexpr Text owes{u"Owes %1", u"Debe %1"};
inline constexpr Text phone{u"Phone", u"Teléfono"};
// States the length as a fixed 10, so it must agree with the check that leads to it.
inline constexpr Text phoneDigits{u"Enter all 10 digits of the phone number.", u"Escribe los 10 dígitos del teléfono."};
// English says "tax ID" where Spanish says "RNC", as in taxIdNumber; rncOrIdNumber and
// taxCreditNeedsRnc keep "RNC" in both languages.
inline constexpr Text phoneOrTaxId{u"Phone or tax ID", u"Teléfono o RNC"};
inline constexpr Text pickDates{u"Pick dates", u"Elegir fechas"};
inline constexpr Text price{u"Price", u"Precio"};
inline constexpr Text print{u"Print", u"Imprimir"};
inline constexpr Text printed{u"Printed", u"Impreso"};
inline constexpr Text professionals{u"Professionals", u"Profesionales"};
inline constexpr Text professionalsAndCommissions{u"Professionals and commissions", u"Profesionales y comisiones"};
inline constexpr Text qrHint{u"The customer scans the QR with Ovra and pays. It takes a few seconds.",
                             u"El cliente escanea el QR con Ovra y paga. Toma unos segundos."};
inline constexpr Text quantity{u"Quantity", u"Cantidad"};
inline constexpr Text reason{u"Reason", u"Motivo"};
// "Recibo" in Spanish, while taxReceipt is "Comprobante" under the same English word.
// receiptPending goes with the second of them.
inline constexpr Text receipt{u"Receipt", u"Recibo"};
inline constexpr Text receiptPending{u"Receipt pending", u"Comprobante pendiente"};
inline constexpr Text received{u"Received", u"Recibido"};
// "register" is a reserved word in C++, so the name carries a trailing underscore.
inline constexpr Text register_{u"Register", u"Caja"};
inline constexpr Text registerName{u"Register name", u"Nombre de la caja"};
inline constexpr Text registers{u"Registers", u"Cajas"};
inline constexpr Text remove{u"Remove", u"Quitar"};
inline constexpr Text removedNamed{u"Removed · %1", u"Quitado · %1"};
inline constexpr Text rncOrIdNumber{u"RNC / ID number", u"RNC / Cédula"};
inline constexpr Text salaryAndCommission{u"Salary + commission", u"Sueldo + comisión"};
inline constexpr Text sale{u"Sale", u"Venta"};
// The states of a sale are feminine in Spanish to agree with "Venta"; they do not fit a masculine
// noun such as "cobro".
inline constexpr Text saleCancelled{u"Cancelled", u"Cancelada"};
// Has no "#", unlike shiftNumber: 7 gives "Sale 7" here but "Shift #7" there, so a caller must not
// add the sign to a shift's number.
inline constexpr Text saleNumber{u"Sale %1", u"Venta %1"};
inline constexpr Text salePartlyReturned{u"Partly returned", u"Devuelta parcial"};
inline constexpr Text saleReturn{u"Return", u"Devolución"};
// The Spanish equals that of change, but the English differs, so the two entries must stay apart.
inline constexpr Text saleReturned{u"Returned", u"Devuelta"};
inline constexpr Text sales{u"Sales", u"Ventas"};
inline constexpr Text salesOnHold{u"Sales on hold", u"Ventas en espera"};
inline constexpr Text saleVoided{u"Voided", u"Anulada"};
inline constexpr Text saveChanges{u"Save changes", u"Guardar cambios"};
inline constexpr Text saveCustomer{u"Save customer", u"Guardar cliente"};
inline constexpr Text saved{u"Saved", u"Guardado"};
inline constexpr Text savingsAccount{u"Savings", u"Ahorro"};
inline constexpr Text scanWithCamera{u"Scan with the camera", u"Escanear con la cámara"};
inline constexpr Text searchOrScan{u"Search or scan a code", u"Buscar o escanear un código"};
inline constexpr Text sell{u"Sell", u"Vender"};
inline constexpr Text sellsOnly{u"Sells only", u"Solo vende"};
inline constexpr Text sendNow{u"Send now", u"Enviar ahora"};
inline constexpr Text services{u"Services", u"Servicios"};
inline constexpr Text settings{u"Settings", u"Ajustes"};
inline constexpr Text shiftNumber{u"Shift #%1", u"Turno #%1"};
inline constexpr Text showQr{u"Show Ovra Pay QR", u"Mostrar QR de Ovra Pay"};
inline constexpr Text soldBy{u"Sold by %1", u"Lo vendió %1"};
inline constexpr Text soldOffline{u"Sold offline", u"Vendida sin conexión"};
inline constexpr Text soldOut{u"Sold out", u"Agotado"};
inline constexpr Text stock{u"Stock", u"Stock"};
inline constexpr Text subtotal{u"Subtotal", u"Subtotal"};
inline constexpr Text summary{u"Summary", u"Resumen"};
// Tax credit has two separate conditions, a connection and a customer with an RNC, each with its
// own message so the user knows which one is unmet.
inline constexpr Text taxCreditNeedsConnection{u"You need a connection for tax credit.",
                                               u"Necesitas conexión para crédito fiscal."};
inline constexpr Text taxCreditNeedsRnc{u"Tax credit needs a customer with an RNC.",
                                        u"El crédito fiscal necesita un cliente con RNC."};
inline constexpr Text taxes{u"Taxes", u"Impuestos"};
inline constexpr Text taxIdNumber{u"Tax ID %1", u"RNC %1"};
inline constexpr Text taxReceipt{u"Receipt", u"Comprobante"};
inline constexpr Text taxReceipts{u"Tax receipts", u"Comprobantes fiscales"};
inline constexpr Text team{u"Team", u"Equipo"};
inline constexpr Text timeToPay{u"Time to pay", u"Plazo para pagar"};
inline constexpr Text tip{u"Tip", u"Propina"};
inline constexpr Text tipFor{u"Tip · %1", u"Propina · %1"};
inline constexpr Text tips{u"Tips", u"Propinas"};
// Used in place of tipFor when no single name can fill the gap; both keep the same "Tip · "
// opening.
inline constexpr Text tipShared{u"Tip · shared", u"Propina · repartida"};
inline constexpr Text tipsOff{u"Off", u"Apagadas"};
inline constexpr Text tipsOn{u"On", u"Encendidas"};
inline constexpr Text toSend{u"To send", u"Por enviar"};
inline constexpr Text total{u"Total", u"Total"};
inline constexpr Text totalPaid{u"Total paid", u"Total pagado"};
inline constexpr Text transfer{u"Transfer", u"Transferencia"};
inline constexpr Text transferAccounts{u"Transfer accounts", u"Cuentas para transferencias"};
inline constexpr Text transferProof{u"Transfer proof", u"Comprobante de transferencia"};
inline constexpr Text transferReference{u"Transfer number (optional)", u"Número de transferencia (opcional)"};
// Only the Spanish is shortened, for narrow spots; the English equals that of transfer.
inline constexpr Text transferShort{u"Transfer", u"Transf."};
inline constexpr Text tryAgain{u"Try again", u"Volver a intentar"};
// The sample amount has a decimal point in both languages, so it must stay in a form the amount
// fields accept.
inline constexpr Text amountUnclean{u"Write each amount as one number, such as 150.00",
                                    u"Escribe cada monto como un solo número, por ejemplo 150.00"};
inline constexpr Text typeTheCode{u"Type the code", u"Escribir el código"};
inline constexpr Text unsavedChanges{u"Unsaved changes", u"Cambios sin guardar"};
inline constexpr Text undo{u"Undo", u"Deshacer"};
inline constexpr Text voidSale{u"Void sale", u"Anular venta"};
// Differs from awaitingPayment by the closing ellipsis in Spanish, and by the wording too in
// English.
inline constexpr Text waitingForPayment{u"Waiting for payment…", u"Esperando pago…"};
// The argument completes the sentence, so it has to be a noun phrase already in the right
// language: "el corte" gives "¿Quién hizo el corte?".
inline constexpr Text whoDid{u"Who did %1?", u"¿Quién hizo %1?"};
inline constexpr Text wrongPin{u"Wrong PIN. Try again.", u"PIN incorrecto. Inténtalo de nuevo."};
}  // namespace ovra::common_texts
