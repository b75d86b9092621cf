/*
 * Holds the wording of the keyboard-shortcuts sheet as compile-time constants, each a Text with
 * the English first and the Spanish second. The key names, the row descriptions, the section
 * titles and the sheet's own title and subtitle sit side by side in one namespace. Entries set
 * from common_texts take their wording from there, so a change to the shared text reaches this
 * sheet as well.
 */
#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

// The keyboard-shortcuts sheet.
namespace ovra::shortcuts_texts {
inline constexpr Text backToRegister{u"Back to the register", u"Volver a la caja"};
// The name as printed on the key, which differs by keyboard: "Supr" on a Spanish one.
inline constexpr Text keyDelete{u"Del", u"Supr"};
// Only the key's own name follows the shared text. rowArrows spells "Enter" and "Intro" inside its
// sentence, so a new name for the key has to be written there by hand.
inline constexpr Text keyEnter = common_texts::enterKey;
inline constexpr Text rowAmount{u"Type the amount received", u"Escribe el monto recibido"};
inline constexpr Text rowArrows{u"Move the highlighted tile; Enter adds it",
                                u"Mueve la ficha resaltada; Intro la añade"};
inline constexpr Text rowBackToTicket{u"Back to the ticket", u"Vuelve al ticket"};
inline constexpr Text rowBackspace{u"Delete the last digit", u"Borra la última cifra"};
inline constexpr Text rowCharge = common_texts::charge;
inline constexpr Text rowConfirm{u"Confirm the payment", u"Confirma el cobro"};
inline constexpr Text rowCustomer = common_texts::customer;
inline constexpr Text rowDelete{u"Remove the last line, with Undo", u"Quita la última línea, con Deshacer"};
inline constexpr Text rowDiscount{u"Ticket discount", u"Descuento del ticket"};
inline constexpr Text rowEnter{u"Adds the product: exact code or a single result",
                               u"Añade el producto: código exacto o un solo resultado"};
inline constexpr Text rowEscape{u"Closes the top sheet; if none, clears the search",
                                u"Cierra la hoja de arriba; si no hay, limpia el buscador"};
inline constexpr Text rowHelp{u"This help", u"Esta ayuda"};
inline constexpr Text rowJump{u"Jump to the search", u"Ir al buscador"};
inline constexpr Text rowMethod{u"Pick the payment method, in the order shown",
                                u"Elige el método de pago, en el orden en que se ven"};
inline constexpr Text rowPark{u"Put the sale on hold", u"Poner la venta en espera"};
inline constexpr Text rowParked = common_texts::salesOnHold;
inline constexpr Text rowPlusMinus{u"Add or remove 1 on the last line (empty search)",
                                   u"Suma o resta 1 a la última línea (buscador vacío)"};
inline constexpr Text rowQuantity{u"Quantity before the asterisk: 3* adds 3, 1.5* a weighed item",
                                  u"Cantidad delante del asterisco: 3* añade 3, 1.5* un pesable"};
inline constexpr Text rowTab{u"When splitting: switch between the amount and what was received",
                             u"Al dividir el pago: alterna entre el importe y lo recibido"};
inline constexpr Text rowType{u"Type and it goes to the search, even without focus",
                              u"Escribe y va al buscador, aunque no tenga el foco"};
// Same source as rowCharge: the word serves both as a section title and as a row of the sheet.
// Having two names lets one be reworded without touching the other.
inline constexpr Text sectionCharge = common_texts::charge;
inline constexpr Text sectionSell = common_texts::sell;
inline constexpr Text shortcutsSubtitle{u"Run the register without leaving the keyboard.",
                                        u"Trabaja la caja sin soltar el teclado."};
inline constexpr Text shortcutsTitle{u"Keyboard shortcuts", u"Atajos de teclado"};
}  // namespace ovra::shortcuts_texts
