/*
 * Holds the customer display's wording as compile-time constants, English first and Spanish
 * second, looked up in the snapshot's language rather than the main window's. Entries with %1 are
 * templates the caller has to fill.
 */
#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::customer_display_texts {

inline constexpr Text windowTitle{u"Ovra POS · Customer", u"Ovra POS · Cliente"};
inline constexpr Text welcome{u"Welcome", u"Bienvenido"};
inline constexpr Text yourPurchase{u"Your purchase", u"Tu compra"};
// Singular pair first, plural pair second, with %1 for the count: 1 reads "1 item", 3 reads "3
// items".
inline constexpr PluralText items{{u"%1 item", u"%1 artículo"}, {u"%1 items", u"%1 artículos"}};
// Shared wording is aliased, so a change in common_texts shows here too.
inline constexpr Text subtotal = common_texts::subtotal;
inline constexpr Text discount = common_texts::discount;
// Not a literal translation: the Spanish text names the Dominican tax, ITBIS.
inline constexpr Text tax{u"Tax", u"ITBIS"};
inline constexpr Text total = common_texts::total;
inline constexpr Text scanWithApp{u"Scan with your Ovra app", u"Escanea con tu app de Ovra"};
inline constexpr Text expiresIn{u"Expires in %1", u"Vence en %1"};
inline constexpr Text expired{u"This code expired. The cashier will generate a new one.",
                              u"Este código venció. El cajero generará uno nuevo."};
inline constexpr Text thankYou{u"Thank you!", u"¡Gracias!"};
inline constexpr Text change = common_texts::change;
inline constexpr Text paymentReceived{u"Payment received", u"Pago recibido"};
inline constexpr Text paidWith{u"Paid with %1", u"Pagado con %1"};
inline constexpr Text received = common_texts::received;
inline constexpr Text thanksTitle{u"Thank you for your purchase", u"Gracias por tu compra"};
inline constexpr Text greatDay{u"Have a great day", u"Que tengas un excelente día"};

}  // namespace ovra::customer_display_texts
