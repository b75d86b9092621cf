/*
 * Holds the wording of the business settings screens as compile-time constants, each entry a pair
 * with English first and Spanish second. A page picks the language with a call such as
 * `l10n.tr(texts::noVat)` and then fills any numbered marker with `arg`, so a marker has to stand
 * in both wordings with the same meaning. Names set from `common_texts` give a shared wording a
 * local name. Some sentences state limits or quote other labels in plain words; the compiler
 * cannot tie those to the rule or label they speak of, so they have to be changed together.
 */
#pragma once

// Every sentence of the business settings pages (taxes, tax receipts, register, business, receipt, bills and
// coins), English and Spanish side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::settings_business_texts {

// Shared wording is changed in `common_texts`, which alters it for its other users too; a page
// that needs a sentence of its own gets a literal pair here instead. These are constexpr copies,
// so they depend on no start-up order between source files.
inline constexpr Text keepEditing = common_texts::keepEditing;
inline constexpr Text changesSaved = common_texts::changesSaved;
inline constexpr Text sampleProduct{u"Sample product", u"Producto de ejemplo"};
inline constexpr Text subtotal = common_texts::subtotal;
inline constexpr Text total = common_texts::total;
inline constexpr Text itbis = common_texts::itbis;
// Shown as the placeholder of the typed rate field, so it gives the range before anything is
// entered; `rateInvalid` gives the same range once an entry does not read. A change of bounds has
// to reach both sentences.
inline constexpr Text betweenZeroAndHundred{u"Between 0 and 100", u"Entre 0 y 100"};

// ---- Taxes ----
inline constexpr Text taxTitle = common_texts::taxes;
inline constexpr Text taxSubtitle{
    u"Choose whether you charge VAT, at what rate, and how it is worked out on the ticket.",
    u"Elige si cobras ITBIS, a qué tasa y cómo se calcula en el ticket."};
// `%1` takes the rate as `formatTaxRate` writes it: 18 gives "VAT 18 %". The last percent sign has
// no digit after it, so `QString::arg` leaves it as it is.
inline constexpr Text vatPill{u"VAT %1 %", u"ITBIS %1 %"};
inline constexpr Text noVat{u"No VAT", u"Sin ITBIS"};
inline constexpr Text chargeVat{u"Charge VAT", u"Cobrar ITBIS"};
inline constexpr Text chargeVatHint{u"Turned off, the ticket, the charge and the receipt come out without VAT.",
                                    u"Si lo apagas, el ticket, el cobro y el recibo salen sin ITBIS."};
inline constexpr Text rate{u"Rate", u"Tasa"};
// Short name for the last segment of the rate row; `otherRate` is the full label of the field
// which that segment opens. "Otra" is feminine to agree with "tasa".
inline constexpr Text otherSegment{u"Other", u"Otra"};
inline constexpr Text otherRate{u"Other rate", u"Otra tasa"};
inline constexpr Text rateInvalid{u"Enter a rate between 0 and 100.", u"Escribe una tasa entre 0 y 100."};
inline constexpr Text howWorkedOut{u"How it is worked out", u"Cómo se calcula"};
// With 18 % and a label price of 118, this choice means the customer pays 118, made up of 100
// before tax and 18 of tax.
inline constexpr Text includedTitle{u"The label price already includes VAT",
                                    u"El precio de la etiqueta ya incluye el ITBIS"};
inline constexpr Text includedHint{
    u"What the customer sees on the product is what they pay. VAT is split out inside the total.",
    u"Lo que ves en el producto es lo que paga el cliente. El ITBIS se desglosa dentro del total."};
// With 18 % and a label price of 100, this choice adds 18 and the customer pays 118. It is the
// other value of the setting that `includedTitle` describes, so the two titles have to keep
// excluding each other.
inline constexpr Text addedTitle{u"VAT is added at checkout", u"El ITBIS se suma al cobrar"};
inline constexpr Text addedHint{u"The customer pays the label price plus VAT.",
                                u"El cliente paga el precio de la etiqueta más el ITBIS."};
inline constexpr Text appliesToNew{u"Applies to new sales. Products marked as exempt do not pay VAT.",
                                   u"Aplica a las ventas nuevas. Los productos marcados como exentos no pagan ITBIS."};
inline constexpr Text saveTaxes{u"Save taxes", u"Guardar impuestos"};
inline constexpr Text taxesSaved{u"Taxes saved", u"Impuestos guardados"};
inline constexpr Text taxPreviewLabel{u"What a ticket would look like", u"Así quedaría un ticket"};
inline constexpr Text taxPreviewCaption{u"Product with a label price of %1", u"Producto con %1 en la etiqueta"};
// Title of the question that `TaxSettingsForm::save` asks when the open ticket has lines.
// `openTicketBody` explains it, `chargedStay` is the point listed with it, and the buttons use
// `saveTaxes` and `keepEditing`.
inline constexpr Text openTicketTitle{u"The open ticket will change its total",
                                      u"El ticket abierto va a cambiar de total"};
// The English body is two literals that the compiler joins with nothing between them, so the space
// after "with" has to stay at the end of the first. `ncfBackBody` is joined the same way in both
// languages.
inline constexpr Text openTicketBody{
    u"There is a ticket with products that has not been charged yet. When you save, its total is recalculated with "
    u"the new taxes.",
    u"Hay un ticket con productos sin cobrar. Al guardar, su total se recalcula con los impuestos nuevos."};
inline constexpr Text chargedStay{u"Sales already charged do not change", u"Las ventas ya cobradas no cambian"};

// ---- Register ----
inline constexpr Text registerTitle = common_texts::register_;
inline constexpr Text registerSubtitle{u"Rules for charging and discounting at the counter.",
                                       u"Reglas para cobrar y descontar en el mostrador."};
inline constexpr Text maxDiscount{u"Maximum discount without approval", u"Descuento máximo sin autorización"};
inline constexpr Text maxDiscountHint{u"Going above this percentage asks for a supervisor to approve it.",
                                      u"Pasar de este porcentaje pide que un supervisor lo autorice."};
inline constexpr Text discountInvalid{u"Enter a percentage between 0 and 100.",
                                      u"Escribe un porcentaje entre 0 y 100."};
inline constexpr Text openDrawer{u"Open the drawer on cash sales", u"Abrir el cajón al cobrar en efectivo"};
inline constexpr Text openDrawerHint{u"The cash drawer pops open when a sale is paid in cash.",
                                     u"El cajón se abre solo cuando una venta se paga en efectivo."};
inline constexpr Text requireShift{u"Require an open shift", u"Exigir turno abierto"};
inline constexpr Text requireShiftHint{u"Nobody can charge until the shift is opened.",
                                       u"Nadie puede cobrar hasta abrir el turno."};
inline constexpr Text offlineSales{u"Allow sales without a connection", u"Permitir ventas sin conexión"};
// Describes the off position, while `openDrawerHint` and `requireShiftHint` describe the on
// position. Turning round the meaning of one of these switches means rewriting its hint as well.
inline constexpr Text offlineSalesHint{u"Turned off, the register does not charge when the internet is down.",
                                       u"Si lo apagas, sin internet la caja no cobra."};
inline constexpr Text saveRegister{u"Save register rules", u"Guardar reglas de la caja"};

// ---- Receipt ----
inline constexpr Text receiptTitle = common_texts::receipt;
inline constexpr Text receiptSubtitle{u"What is printed and shown on screen when you charge.",
                                      u"Lo que sale impreso y en pantalla cuando cobras."};
inline constexpr Text header{u"Header", u"Encabezado"};
inline constexpr Text headerHint{u"E.g. Colmado La Esquina · Calle Duarte 12",
                                 u"Ej. Colmado La Esquina · Calle Duarte 12"};
inline constexpr Text footer{u"Footer", u"Pie"};
inline constexpr Text footerHint{u"E.g. Thank you for your purchase", u"Ej. Gracias por su compra"};
// `logoSwitchedOff` quotes this label word for word in both languages, so a new wording here has
// to be copied there.
inline constexpr Text showLogo{u"Show the logo on the receipt", u"Mostrar el logo en el recibo"};
inline constexpr Text showLogoHint{u"It goes at the top of the printed receipt.", u"Sale arriba del recibo impreso."};
inline constexpr Text noLogoYet{u"There is no logo yet.", u"Aún no hay logo."};
inline constexpr Text uploadLogo{u"Upload the logo", u"Subir el logo"};
inline constexpr Text autoPrint{u"Print when charging", u"Imprimir al cobrar"};
inline constexpr Text autoPrintHint{
    u"The receipt prints by itself as soon as the sale is charged. Turned off, it only prints when you ask.",
    u"El recibo sale solo en cuanto se cobra. Apagado, solo se imprime cuando lo pidas."};
inline constexpr Text preview{u"Preview", u"Vista previa"};
// Two numbers round a slash read the same in both languages, but the pair still needs a wording
// for each. Filled in order, 12 and 40 give "12/40".
inline constexpr Text counter{u"%1/%2", u"%1/%2"};
inline constexpr Text saveReceipt{u"Save receipt", u"Guardar recibo"};

// ---- My business ----
inline constexpr Text businessTitle = common_texts::myBusiness;
inline constexpr Text businessSubtitle{
    u"The name, logo and details that show on the receipt and the customer screen.",
    u"El nombre, el logo y los datos que salen en el recibo y en la pantalla del cliente."};
inline constexpr Text logo{u"Logo", u"Logo"};
inline constexpr Text logoHelp{
    u"It shrinks itself before uploading. It shows on the receipt, the customer screen and Settings.",
    u"Se reduce solo antes de subirlo. Sale en el recibo, en la pantalla del cliente y en Ajustes."};
inline constexpr Text logoPending{u"Uploads when you save", u"Se sube al guardar"};
inline constexpr Text changeLogo{u"Change logo", u"Cambiar logo"};
inline constexpr Text chooseLogo{u"Choose logo", u"Elegir logo"};
inline constexpr Text removeLogo{u"Remove logo", u"Quitar logo"};
inline constexpr Text details{u"Business details", u"Datos del negocio"};
inline constexpr Text businessName{u"Business name", u"Nombre del negocio"};
inline constexpr Text nameMissing{u"Enter the business name", u"Escribe el nombre del negocio"};
inline constexpr Text address{u"Address", u"Dirección"};
inline constexpr Text addressHint{u"Street, number and area", u"Calle, número y sector"};
inline constexpr Text contact{u"Phone and tax ID", u"Teléfono y RNC"};
inline constexpr Text phone = common_texts::phone;
inline constexpr Text rnc{u"Tax ID (RNC)", u"RNC"};
inline constexpr Text emptyFact{u"—", u"—"};
// The two lengths are alternatives, not a range: 9 digits for an RNC or 11 for an ID card, so by
// this sentence 10 digits fit neither.
inline constexpr Text rncLength{u"An RNC has 9 digits (11 for an ID card).",
                                u"El RNC lleva 9 dígitos (11 si es una cédula)."};
inline constexpr Text onReceipt{u"On the receipt", u"En el recibo"};
inline constexpr Text logoSwitchedOff{u"“Show the logo on the receipt” is off.",
                                      u"«Mostrar el logo en el recibo» está apagado."};
inline constexpr Text goToReceipt{u"Go to Receipt", u"Ir a Recibo"};
inline constexpr Text onCustomerScreen = common_texts::onCustomerScreen;
inline constexpr Text saveBusiness{u"Save business", u"Guardar negocio"};
inline constexpr Text businessSaved{u"Business saved", u"Negocio guardado"};
inline constexpr Text badImage{u"That image couldn't be read. Try another one.",
                               u"No se pudo leer esa imagen. Prueba con otra."};
// The 20 MB is part of the sentence, not a marker, so a changed size limit has to be written into
// both wordings by hand.
inline constexpr Text imageTooBig{u"That image is too big. Choose one under 20 MB.",
                                  u"Esa imagen es demasiado grande. Elige una de menos de 20 MB."};
inline constexpr Text rncPrefix{u"RNC %1", u"RNC %1"};

// ---- Tax receipts ----
inline constexpr Text ncfTitle = common_texts::taxReceipts;
inline constexpr Text ncfSubtitle{
    u"The tax authority sequences each receipt uses: final consumer (B02) and tax credit (B01).",
    u"Las secuencias de la DGII con las que sale cada recibo: consumidor final (B02) y crédito fiscal (B01)."};
inline constexpr Text b02Card{u"Final consumer (B02)", u"Consumidor final (B02)"};
inline constexpr Text b01Card{u"Tax credit (B01)", u"Crédito fiscal (B01)"};
inline constexpr Text useSequence{u"Use this sequence", u"Usar esta secuencia"};
inline constexpr Text useSequenceHint{u"When off, the register won't issue this receipt.",
                                      u"Apagada, la caja no emite este comprobante."};
inline constexpr Text prefix{u"Prefix", u"Prefijo"};
// By this sentence "B02" is a fit prefix, while an empty one, "b02" in small letters or one of
// seven characters is not.
inline constexpr Text prefixInvalid{u"1 to 6 capital letters or digits.", u"De 1 a 6 letras mayúsculas o dígitos."};
// The "(from)" here and the "(to)" in `lastNumber` are the words that `rangeError` quotes, so the
// three change together in both languages.
inline constexpr Text nextNumber{u"Next number (from)", u"Próximo número (desde)"};
inline constexpr Text nextInvalid{u"Enter a whole number above 0.", u"Escribe un número entero mayor que 0."};
inline constexpr Text lastNumber{u"Last number (to)", u"Último número (hasta)"};
inline constexpr Text noLimit{u"No limit", u"Sin tope"};
// Only a "to" below "from" is refused in these words: from 50 to 50 is a range of one number,
// while from 50 to 49 is the error.
inline constexpr Text rangeError{u"“To” can't be lower than “From”.", u"«Hasta» no puede ser menor que «Desde»."};
inline constexpr Text expiresOn{u"Expires on", u"Vence el"};
inline constexpr Text noDate{u"No date", u"Sin fecha"};
inline constexpr Text expiredNote{u"Expired. Nothing is issued from this sequence anymore. Ask the DGII for a new one.",
                                  u"Vencida. Ya no se emite de esta secuencia. Pide una nueva a la DGII."};
// Today and tomorrow have their own sentences because `expiresInDays` is worded in the plural
// only: it reads right from 2 days up.
inline constexpr Text expiresToday{u"Expires today", u"Vence hoy"};
inline constexpr Text expiresTomorrow{u"Expires tomorrow", u"Vence mañana"};
inline constexpr Text expiresInDays{u"Expires in %1 days", u"Vence en %1 días"};
inline constexpr Text removeDate{u"Remove date", u"Quitar fecha"};
// The day to pick is the last one still usable, so the date itself counts as valid; `expiresToday`
// agrees with this by not yet saying expired.
inline constexpr Text pickExpiryHint{u"Tap the last day the DGII lets you issue from this sequence.",
                                     u"Toca el último día en que la DGII te deja emitir de esta secuencia."};
inline constexpr Text chooseDay{u"Choose the day", u"Elige el día"};
inline constexpr Text expiresDay{u"Expires %1", u"Vence el %1"};
inline constexpr Text receiptCard = common_texts::taxReceipt;
inline constexpr Text defaultB02{u"Issue B02 on every sale", u"Emitir B02 en cada venta"};
inline constexpr Text defaultB02Hint{u"Every sale gets a final-consumer receipt, even if nobody asks for it.",
                                     u"Cada venta sale con comprobante de consumidor final, aunque nadie lo pida."};
inline constexpr Text defaultB02Blocked{u"Set up and turn on the B02 sequence first.",
                                        u"Primero configura y activa la secuencia B02."};
inline constexpr Text saveNcf{u"Save receipts", u"Guardar comprobantes"};
inline constexpr Text ncfSaved{u"Receipts saved", u"Comprobantes guardados"};
inline constexpr Text ncfBackTitle{u"Move the next number back?", u"¿Retroceder el próximo número?"};
// The markers are the sequence, the present next number and the lower one, in that order: B02
// going from 120 to 100 reads "B02: from 120 back to 100." The numbers at risk of being issued
// again are then 100 to 119.
inline constexpr Text ncfBackLine{u"%1: from %2 back to %3.", u"%1: de %2 a %3."};
inline constexpr Text ncfBackBody{
    u"The numbers in between may already be on receipts: the register would issue them again, and the DGII does not "
    u"take a number twice.",
    u"Los números de en medio pueden estar ya en comprobantes: la caja los volvería a emitir, y la DGII no acepta un "
    u"número dos veces."};
inline constexpr Text ncfBackConfirm{u"Move it back", u"Retroceder"};
inline constexpr Text ncfBackKeep{u"Keep the number", u"Mantener el número"};
inline constexpr Text ncfPreviewLabel{u"How it shows on the receipt", u"Así saldrá en el recibo"};
inline constexpr Text sequenceMissing{u"This sequence doesn't exist yet", u"Esta secuencia aún no existe"};
inline constexpr Text leftCount = common_texts::leftCount;
inline constexpr Text notSetUp = common_texts::notSetUp;
// This state, `expired` and `off` are feminine in Spanish because they describe "la secuencia";
// they would not agree with a masculine noun.
inline constexpr Text usedUp{u"Used up", u"Agotada"};
inline constexpr Text expired{u"Expired", u"Vencida"};
inline constexpr Text off{u"Off", u"Apagada"};
inline constexpr Text inOrder{u"In order", u"Al día"};
inline constexpr Text toFix{u"To fix", u"Por corregir"};
// In the alerts `%1` is the sequence, and the Spanish sentences treat it as feminine, so what
// fills it has to fit "está agotada" and "emitirla".
inline constexpr Text alertUsedUp{u"%1 is used up: the register can no longer issue it.",
                                  u"%1 está agotada: la caja ya no puede emitirla."};
// `arg` fills the lowest marker first, so the sequence goes in before the count: B02 and then 20
// give "B02: 20 receipts left."
inline constexpr Text alertLow{u"%1: %2 receipts left. Ask the tax authority for more before they run out.",
                               u"%1: quedan %2 comprobantes. Pide más a la DGII antes de que se acaben."};
inline constexpr Text alertExpired{
    u"%1 has expired: the register can no longer issue it. Ask the DGII for a new sequence.",
    u"%1 venció: la caja ya no puede emitirla. Pide una secuencia nueva a la DGII."};
inline constexpr Text alertExpiresToday{u"%1 expires today. Ask the DGII for the new one before it does.",
                                        u"%1 vence hoy. Pide la nueva a la DGII antes de que pase."};
inline constexpr Text alertExpiresTomorrow{u"%1 expires tomorrow. Ask the DGII for the new one before it does.",
                                           u"%1 vence mañana. Pide la nueva a la DGII antes de que pase."};
// Worded in the plural, so it is for 2 days or more; the two alerts above speak for today and
// tomorrow. `%1` is the sequence and `%2` the days.
inline constexpr Text alertExpiresIn{u"%1 expires in %2 days. Ask the DGII for the new one before it does.",
                                     u"%1 vence en %2 días. Pide la nueva a la DGII antes de que pase."};

// ---- Bills and coins ----
inline constexpr Text cashTitle = common_texts::billsAndCoins;
inline constexpr Text cashSubtitle{
    u"The pieces you count when closing a shift and that are offered when taking cash.",
    u"Las piezas con las que cuentas la caja al cerrar el turno y que se ofrecen al cobrar en efectivo."};
inline constexpr Text bills{u"Bills", u"Billetes"};
inline constexpr Text coins{u"Coins", u"Monedas"};
inline constexpr Text addValue{u"Add another value", u"Añadir otro valor"};
inline constexpr Text valueLabel{u"Bill or coin value", u"Valor del billete o moneda"};
inline constexpr Text valueUnclean{u"Write the value as one number, such as 2000.00.",
                                   u"Escribe el valor como un solo número, por ejemplo 2000.00."};
inline constexpr Text duplicateValue{u"That value is already in the list.", u"Ese valor ya está en la lista."};
inline constexpr Text addToList{u"Add to the list", u"Añadir a la lista"};
inline constexpr Text cashPreviewLabel{u"How the till will be counted", u"Así se contará la caja"};
// The first pair is the singular and the second the plural, each with English before Spanish. Both
// keep `%1`, so 1 gives "1 piece on" and 5 gives "5 pieces on".
inline constexpr PluralText piecesOn{{u"%1 piece on", u"%1 pieza activa"}, {u"%1 pieces on", u"%1 piezas activas"}};
inline constexpr Text keepOne{u"Keep at least one piece on.", u"Deja al menos una pieza activa."};
inline constexpr Text saveCash{u"Save bills and coins", u"Guardar billetes y monedas"};
inline constexpr Text cashSaved{u"Bills and coins saved", u"Billetes y monedas guardados"};

}  // namespace ovra::settings_business_texts
