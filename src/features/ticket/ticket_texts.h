#pragma once

// Every text of the ticket panel and its sheets, each sentence once with both languages side by side.

#include "l10n/text.h"

namespace ovra::ticket_texts {

// Panel
inline constexpr Text finalConsumer{u"Final consumer", u"Consumidor final"};
inline constexpr Text owes{u"Owes %1", u"Debe %1"};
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
inline constexpr Text whoServesSubtitle{u"Applies to every service in the ticket you haven't changed by hand.",
                                        u"Pasa a todos los servicios del ticket que no hayas cambiado a mano."};
inline constexpr Text emptyTitle{u"Tap a product to start", u"Toca un producto para empezar"};
inline constexpr Text emptyMessage{u"What you add shows up here.", u"Lo que añadas aparece aquí."};
inline constexpr Text noneLeft{u"None left in the system", u"No queda ninguno en el sistema"};
inline constexpr Text oneLeft{u"Only 1 left in the system", u"En el sistema solo queda 1"};
inline constexpr Text someLeft{u"Only %1 left in the system", u"En el sistema solo quedan %1"};
inline constexpr Text priceChanged{u"Price changed", u"Precio cambiado"};
inline constexpr Text soldBy{u"Sold by %1", u"Lo vendió %1"};
inline constexpr Text noSeller{u"No seller", u"Sin vendedor"};
inline constexpr Text whoSoldTitle{u"Who sold it?", u"¿Quién lo vendió?"};
inline constexpr Text whoSoldSubtitle{u"Whoever sells a product earns their product commission.",
                                      u"Quien vende un producto se lleva su comisión de productos."};
inline constexpr Text whoDidIt{u"Who did it?", u"¿Quién lo hizo?"};
inline constexpr Text whoDidTitle{u"Who did %1?", u"¿Quién hizo %1?"};
inline constexpr Text whoDidSubtitle{u"Only this line. For the whole ticket, change the professional above.",
                                     u"Solo esta línea. Para todo el ticket, cambia el barbero arriba."};
inline constexpr Text belongedTo{u"%1: belonged to %2", u"%1: era de %2"};
inline constexpr Text nobody{u"Nobody", u"Nadie"};
inline constexpr Text deleteKey{u"Delete", u"Supr"};
inline constexpr Text removed{u"Removed · %1", u"Quitado · %1"};
inline constexpr Text undo{u"Undo", u"Deshacer"};
inline constexpr Text subtotal{u"Subtotal", u"Subtotal"};
inline constexpr Text discounts{u"Discounts", u"Descuentos"};
inline constexpr Text itbis{u"ITBIS", u"ITBIS"};
inline constexpr Text total{u"Total", u"Total"};
inline constexpr Text totalsError{u"The discount is larger than the total.", u"El descuento es mayor que el total."};
inline constexpr Text charge{u"Charge %1", u"Cobrar %1"};
inline constexpr Text chargeTooltip{u"Charge (F9)", u"Cobrar (F9)"};

// Line editor and ticket discount
inline constexpr Text quantity{u"Quantity", u"Cantidad"};
inline constexpr Text discount{u"Discount", u"Descuento"};
inline constexpr Text noDiscount{u"No discount", u"Sin descuento"};
inline constexpr Text aboveLimit{u"This discount is above your limit. A supervisor must authorize it.",
                                 u"Este descuento pasa de tu límite. Un supervisor debe autorizarlo."};
inline constexpr Text askAuthorization{u"Ask for authorization", u"Pedir autorización"};
inline constexpr Text authorizedBy{u"Authorized by %1", u"Autorizó: %1"};
inline constexpr Text price{u"Price", u"Precio"};
inline constexpr Text note{u"Note", u"Nota"};
inline constexpr Text apply{u"Apply", u"Aplicar"};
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
inline constexpr Text salesOnHold{u"Sales on hold", u"Ventas en espera"};
inline constexpr Text nothingOnHold{u"Nothing on hold", u"Nada en espera"};
inline constexpr Text nothingOnHoldMessage{u"Tickets you put on hold show up here.",
                                           u"Los tickets que pongas en espera aparecen aquí."};
inline constexpr Text noLabel{u"No label", u"Sin etiqueta"};
inline constexpr PluralText items{{u"%1 item", u"%1 artículo"}, {u"%1 items", u"%1 artículos"}};
inline constexpr Text deleteParked{u"Delete", u"Eliminar"};

}  // namespace ovra::ticket_texts
