/*
 * Holds the wording as compile-time constants that the ticket widgets translate through
 * AppLocalizations when they build or render. Each Text gives the English first and the Spanish
 * second, and the position alone tells them apart. Entries taken from common_texts are shared with
 * other screens, so a change of their wording belongs there. Placeholders such as %1 are filled by
 * the code that shows the text, and both languages must carry the same ones.
 */
#pragma once

// Every text of the ticket panel and its sheets, each sentence once with both languages side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::ticket_texts {

// Panel
inline constexpr Text finalConsumer = common_texts::finalConsumer;
inline constexpr Text owes = common_texts::owes;
// The shortcut is written into the text, here and in chargeTooltip, so changing a key binding
// means changing both languages by hand.
inline constexpr Text customerTooltip{u"Customer for this sale (F4)", u"Cliente de esta venta (F4)"};
inline constexpr Text ticketOptions{u"Ticket options", u"Opciones del ticket"};
inline constexpr Text putOnHold{u"Put on hold", u"Poner en espera"};
inline constexpr Text ticketDiscount{u"Ticket discount", u"Descuento al ticket"};
inline constexpr Text coupon{u"Coupon", u"Cupón"};
inline constexpr Text clearTicket{u"Clear ticket", u"Vaciar ticket"};
inline constexpr Text clearTitle{u"Clear the ticket?", u"¿Vaciar el ticket?"};
inline constexpr Text clearBody{u"All the lines are removed.", u"Se quitan todas las líneas."};
inline constexpr Text keepSelling{u"Keep selling", u"Seguir con la venta"};
inline constexpr Text ticketProfessional{u"Ticket professional", u"Barbero del ticket"};
inline constexpr Text chooseProfessional{u"Choose professional", u"Elegir barbero"};
inline constexpr Text whoServesTitle{u"Who's serving this ticket?", u"¿Quién atiende este ticket?"};
// The two literals are separate arguments, not one joined string: the comma between them must
// stay, or the Spanish would be appended to the English.
inline constexpr Text whoServesSubtitle{u"Applies to every service in the ticket you haven't changed by hand.",
                                        u"Pasa a todos los servicios del ticket que no hayas cambiado a mano."};
inline constexpr Text emptyTitle = common_texts::emptyTicketTitle;
inline constexpr Text emptyMessage = common_texts::emptyTicketMessage;
// The stock warning has three wordings because the sentence changes with the count: none, exactly
// one, and a number put in for %1. With 3 left, the last one reads "Only 3 left in the system".
inline constexpr Text noneLeft{u"None left in the system", u"No queda ninguno en el sistema"};
inline constexpr Text oneLeft{u"Only 1 left in the system", u"En el sistema solo queda 1"};
inline constexpr Text someLeft{u"Only %1 left in the system", u"En el sistema solo quedan %1"};
inline constexpr Text priceChanged{u"Price changed", u"Precio cambiado"};
inline constexpr Text soldBy = common_texts::soldBy;
inline constexpr Text noSeller{u"No seller", u"Sin vendedor"};
inline constexpr Text whoSoldTitle{u"Who sold it?", u"¿Quién lo vendió?"};
inline constexpr Text whoSoldSubtitle{u"Whoever sells a product earns their product commission.",
                                      u"Quien vende un producto se lleva su comisión de productos."};
inline constexpr Text whoDidIt{u"Who did it?", u"¿Quién lo hizo?"};
inline constexpr Text whoDidTitle = common_texts::whoDid;
inline constexpr Text whoDidSubtitle{u"Only this line. For the whole ticket, change the professional above.",
                                     u"Solo esta línea. Para todo el ticket, cambia el barbero arriba."};
// Takes two values, and their numbers fix the order in both languages: "%1: belonged to %2" filled
// with "Cut" and "Ana" gives "Cut: belonged to Ana".
inline constexpr Text belongedTo{u"%1: belonged to %2", u"%1: era de %2"};
inline constexpr Text nobody = common_texts::nobody;
inline constexpr Text deleteKey{u"Delete", u"Supr"};
inline constexpr Text removed = common_texts::removedNamed;
inline constexpr Text undo = common_texts::undo;
inline constexpr Text subtotal = common_texts::subtotal;
inline constexpr Text discounts = common_texts::discounts;
inline constexpr Text itbis = common_texts::itbis;
inline constexpr Text total = common_texts::total;
inline constexpr Text totalsError = common_texts::discountTooLarge;
inline constexpr Text charge = common_texts::chargeAmount;
inline constexpr Text chargeTooltip{u"Charge (F9)", u"Cobrar (F9)"};

// Line editor and ticket discount
inline constexpr Text quantity = common_texts::quantity;
inline constexpr Text discount = common_texts::discount;
inline constexpr Text noDiscount{u"No discount", u"Sin descuento"};
// The bare percent sign has no digit after it, so QString::arg would not take it for a
// placeholder. The sentence is shown as it stands.
inline constexpr Text percentAboveHundred{u"A discount can't be more than 100 %.",
                                          u"Un descuento no puede pasar de 100 %."};
inline constexpr Text aboveLimit{u"This discount is above your limit. A supervisor must authorize it.",
                                 u"Este descuento pasa de tu límite. Un supervisor debe autorizarlo."};
inline constexpr Text askAuthorization = common_texts::askAuthorization;
// Expects one value: the discount section fills it with the name of the supervisor who approved.
inline constexpr Text authorizedBy = common_texts::authorizedBy;
inline constexpr Text price = common_texts::price;
inline constexpr Text note = common_texts::note;
inline constexpr Text apply{u"Apply", u"Aplicar"};
// Takes the place of "Apply" on the button itself while a typed amount is refused, so it has to
// stay short enough for a button.
inline constexpr Text amountUnclean = common_texts::amountUnclean;
inline constexpr Text removeLine{u"Remove line", u"Quitar línea"};
inline constexpr Text reason{u"Reason (optional)", u"Motivo (opcional)"};
inline constexpr Text removeDiscount{u"Remove discount", u"Quitar descuento"};

// Coupon
inline constexpr Text couponSubtitle{u"The code is checked when you charge.", u"El código se valida al cobrar."};
inline constexpr Text couponCode{u"Coupon code", u"Código del cupón"};
inline constexpr Text removeCoupon{u"Remove coupon", u"Quitar cupón"};

// On hold
inline constexpr Text parkSubtitle{u"The ticket is saved on this device and you can resume it later.",
                                   u"El ticket se guarda en este dispositivo y lo retomas después."};
inline constexpr Text label{u"Label (optional)", u"Etiqueta (opcional)"};
inline constexpr Text salesOnHold = common_texts::salesOnHold;
inline constexpr Text nothingOnHold{u"Nothing on hold", u"Nada en espera"};
inline constexpr Text nothingOnHoldMessage{u"Tickets you put on hold show up here.",
                                           u"Los tickets que pongas en espera aparecen aquí."};
inline constexpr Text noLabel{u"No label", u"Sin etiqueta"};
// The first pair is the singular and the second the plural, each in both languages: 1 gives "1
// item" and 3 gives "3 items". Both forms keep %1, so the number is shown in either case.
inline constexpr PluralText items{{u"%1 item", u"%1 artículo"}, {u"%1 items", u"%1 artículos"}};
inline constexpr Text deleteParked = common_texts::deleteAction;

}  // namespace ovra::ticket_texts
