#pragma once

#include "l10n/text.h"

namespace ovra::customer_display_texts {

inline constexpr Text windowTitle{u"Ovra POS · Customer", u"Ovra POS · Cliente"};
inline constexpr Text welcome{u"Welcome", u"Bienvenido"};
inline constexpr Text yourPurchase{u"Your purchase", u"Tu compra"};
inline constexpr PluralText items{{u"%1 item", u"%1 artículo"}, {u"%1 items", u"%1 artículos"}};
inline constexpr Text subtotal{u"Subtotal", u"Subtotal"};
inline constexpr Text discount{u"Discount", u"Descuento"};
inline constexpr Text tax{u"Tax", u"ITBIS"};
inline constexpr Text total{u"Total", u"Total"};
inline constexpr Text scanWithApp{u"Scan with your Ovra app", u"Escanea con tu app de Ovra"};
inline constexpr Text expiresIn{u"Expires in %1", u"Vence en %1"};
inline constexpr Text expired{u"This code expired. The cashier will generate a new one.",
                              u"Este código venció. El cajero generará uno nuevo."};
inline constexpr Text thankYou{u"Thank you!", u"¡Gracias!"};
inline constexpr Text change{u"Change", u"Devuelta"};
inline constexpr Text paymentReceived{u"Payment received", u"Pago recibido"};
inline constexpr Text paidWith{u"Paid with %1", u"Pagado con %1"};
inline constexpr Text received{u"Received", u"Recibido"};
inline constexpr Text thanksTitle{u"Thank you for your purchase", u"Gracias por tu compra"};
inline constexpr Text greatDay{u"Have a great day", u"Que tengas un excelente día"};

inline constexpr Text methodCash{u"Cash", u"Efectivo"};
inline constexpr Text methodCard{u"Card", u"Tarjeta"};
inline constexpr Text methodTransfer{u"Transfer", u"Transferencia"};
inline constexpr Text methodOvraPay{u"Ovra Pay", u"Ovra Pay"};
inline constexpr Text methodCredit{u"On credit", u"Fiado"};

}  // namespace ovra::customer_display_texts
