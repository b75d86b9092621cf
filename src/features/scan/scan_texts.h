/*
 * Holds constexpr pairs of an English and a Spanish string, which the unknown-code sheet resolves
 * through AppLocalizations::tr before showing them. A "%1" is still in the translated string, and
 * the caller fills it afterwards with QString::arg. Both strings of a pair must therefore keep the
 * same placeholders, or one language would lose the code or the product.
 */
#pragma once

// Every text of the scan road: what a scan says on the ticket, the unknown-code sheet and the camera page.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::scan_texts {

// A scan's outcome.
inline constexpr Text productAdded{u"%1 added", u"%1 añadido"};
// An alias of the shared text, not a second copy, so a change of wording there shows here too.
inline constexpr Text loyaltyAssigned = common_texts::loyaltyAssigned;
inline constexpr Text notInCatalog{u"Code %1 is not in your catalog", u"El código %1 no está en tu catálogo"};
inline constexpr Text readAgain{u"Code %1 was not read whole. Scan it again.",
                                u"El código %1 no se leyó completo. Escanéalo de nuevo."};

// The unknown-code sheet.
inline constexpr Text unknownTitle{u"No product has the code %1", u"No hay ningún producto con el código %1"};
// Shown without an arg call, so a "%1" added here would reach the cashier unreplaced.
inline constexpr Text unknownSubtitle{u"Create it now? It goes on sale right away.",
                                      u"¿Lo creas ahora? Queda a la venta al instante."};
inline constexpr Text createProduct{u"Create product with this code", u"Crear producto con este código"};
inline constexpr Text keepSelling{u"Keep selling", u"Seguir vendiendo"};

// The camera page.
inline constexpr Text scanProductsTitle{u"Scan products", u"Escanear productos"};
inline constexpr Text scanCardTitle{u"Scan the loyalty card", u"Escanea la tarjeta de fidelidad"};
inline constexpr Text scanProductsHint{u"Point at a barcode. Each reading is added to the ticket.",
                                       u"Apunta a un código de barras. Cada lectura se añade al ticket."};
inline constexpr Text done = common_texts::done;
inline constexpr Text flashlight = common_texts::flashlight;
inline constexpr Text close = common_texts::close;
inline constexpr Text cameraDenied = common_texts::cameraDenied;
inline constexpr Text cameraUnavailable = common_texts::cameraUnavailable;

}  // namespace ovra::scan_texts
