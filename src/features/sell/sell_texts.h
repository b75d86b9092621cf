/*
 * Holds the sell screen's wording as compile-time pairs, which code passes to the localizations to
 * get the sentence in the current language. In each pair the English comes first and the Spanish
 * second; both have the same type, so swapping them still compiles. A %1 is filled in by the
 * caller and has to appear in both languages, or the value is lost in one of them. Names set from
 * common_texts share their wording with that header, so a change there shows up here too.
 */
#pragma once

// Every sentence of the sell screen, English and Spanish side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::sell_texts {

// Search and centre
inline constexpr Text searchHint = common_texts::searchOrScan;
inline constexpr Text clearSearch{u"Clear search", u"Borrar búsqueda"};
// To word this differently on the sell screen alone, give it its own pair here instead of editing
// common_texts.
inline constexpr Text scanWithCamera = common_texts::scanWithCamera;
// The key is written into both sentences, so moving the shortcut means changing both by hand.
inline constexpr Text shortcutsTooltip{u"Keyboard shortcuts (F1)", u"Atajos de teclado (F1)"};
inline constexpr Text all{u"All", u"Todo"};
inline constexpr Text services = common_texts::services;
inline constexpr Text freeAmountTile{u"Free amount", u"Monto libre"};
// %1 sits inside the brackets and takes the count, as in "On hold (2)".
inline constexpr Text onHold{u"On hold (%1)", u"En espera (%1)"};
inline constexpr Text noServicesTitle = common_texts::noServicesYet;
inline constexpr Text noServicesMessage = common_texts::noServicesMessage;
inline constexpr Text favorites{u"Favorites", u"Favoritos"};
inline constexpr Text nothingFound{u"Nothing found", u"No se encontró nada"};
inline constexpr Text nothingFoundMessage{u"Try another name, code or category.",
                                          u"Prueba otro nombre, código o categoría."};
// For a device that has no catalog yet and needs a connection to get one. The notSaved pair below
// covers a different failure, where the download arrived but storing it did not work, so the two
// give different advice.
inline constexpr Text connectTitle{u"Connect to download your catalog", u"Conéctate para descargar tu catálogo"};
inline constexpr Text connectMessage{u"The first time, Ovra POS needs internet to download your products.",
                                     u"La primera vez, Ovra POS necesita internet para bajar tus productos."};
inline constexpr Text notSavedTitle{u"Your catalog could not be saved on this device",
                                    u"No se pudo guardar el catálogo en este dispositivo"};
inline constexpr Text notSavedMessage{
    u"Your catalog arrived but the phone could not save it. Try again; if it persists, reinstall Ovra POS.",
    u"Tu catálogo llegó, pero el teléfono no pudo guardarlo. Vuelve a intentarlo; si sigue, reinstala Ovra POS."};
inline constexpr Text tryAgain = common_texts::tryAgain;
// Speaks of a first download, with no products to show yet; catalogUpdating is the short line for
// a refresh while products are already there.
inline constexpr Text catalogLoadingTitle{u"Downloading your catalog", u"Descargando tu catálogo"};
inline constexpr Text catalogLoadingMessage{u"Your products appear here as soon as they are saved on this device.",
                                            u"Tus productos aparecen aquí en cuanto se guarden en este dispositivo."};
inline constexpr Text catalogUpdating{u"Updating the catalog…", u"Actualizando el catálogo…"};

// Ticket bar
inline constexpr PluralText items{{u"%1 item", u"%1 artículo"}, {u"%1 items", u"%1 artículos"}};
// The spaces at both ends are part of the text. It has no %1, so it joins the item count before it
// and the amount after it, as in "3 items · Charge 150.00"; trimming it would run the parts
// together.
inline constexpr Text barCharge{u" · Charge ", u" · Cobrar "};

// Keyboard
inline constexpr Text noMatch{u"No product matches “%1”", u"Ningún producto coincide con «%1»"};
inline constexpr Text wholeQuantity{
    u"The quantity must be a whole number; decimals are for weighed products",
    u"Esa cantidad debe ser un número entero; los decimales son para productos pesables"};
// Matches the weighedTooLarge outcome of quantityRoad, which is about the amount typed and not
// about the price.
inline constexpr Text weighedTooLarge{u"That amount is too large for a product sold by weight",
                                      u"Esa cantidad es demasiado grande para un producto pesable"};
inline constexpr Text removed = common_texts::removedNamed;
inline constexpr Text undo = common_texts::undo;
inline constexpr Text ticketEmpty{u"The ticket is empty", u"El ticket está vacío"};
inline constexpr Text discountTooLarge = common_texts::discountTooLarge;

// Sold-out confirmation
inline constexpr Text soldOutTitle{u"Sell without stock?", u"¿Vender sin stock?"};
// %1 opens the sentence in both languages, so the product's name appears exactly as it was
// entered, capital or not.
inline constexpr Text soldOutBody{u"%1 shows no stock. You can still sell it.",
                                  u"%1 no tiene stock. Puedes venderlo igual."};
// Repeats the act from the title instead of a bare "Yes", so the button can be understood without
// the question.
inline constexpr Text soldOutConfirm{u"Sell without stock", u"Vender sin stock"};
inline constexpr Text cancel{u"Cancel", u"Cancelar"};

// Product sheet
inline constexpr Text options{u"Options", u"Opciones"};
inline constexpr Text quantity = common_texts::quantity;
inline constexpr Text price = common_texts::price;
inline constexpr Text askAuthorization = common_texts::askAuthorization;
inline constexpr Text note = common_texts::note;
// %1 takes an amount that is already formatted; the text itself adds no currency sign.
inline constexpr Text addWithTotal{u"Add · %1", u"Añadir · %1"};
// The example uses a decimal point in both languages, so the Spanish sentence should not be
// changed to a comma on its own.
inline constexpr Text priceUnclean{u"Write the price as one number, such as 150.00",
                                   u"Escribe el precio como un solo número, por ejemplo 150.00"};
inline constexpr Text editProduct = common_texts::editProduct;

// Free amount sheet
inline constexpr Text freeAmountTitle{u"Free amount", u"Monto libre"};
inline constexpr Text conceptField{u"Concept (optional)", u"Concepto (opcional)"};
// ITBIS is the name of a tax and stays untranslated.
inline constexpr Text exempt{u"Exempt from ITBIS", u"Exento de ITBIS"};
inline constexpr Text addAmount = common_texts::addNamed;
inline constexpr Text freeSale{u"Free sale", u"Venta libre"};

// Stand-in ticket column
inline constexpr Text ticketTitle{u"Ticket", u"Ticket"};
inline constexpr Text ticketEmptyHint = common_texts::emptyTicketTitle;
inline constexpr Text total = common_texts::total;
inline constexpr Text charge = common_texts::charge;

}  // namespace ovra::sell_texts
