#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

// What the actions on a finished sale say (its receipt shared, printed again).
namespace ovra::sale_actions_texts {
inline constexpr Text couldNotOpenWhatsApp = common_texts::couldNotOpenWhatsApp;
inline constexpr Text phoneSubtitle{u"Type the customer's phone to send the receipt.",
                                    u"Escribe el teléfono del cliente para enviarle el recibo."};
inline constexpr Text receiptMessage{u"Thanks for your purchase at %1. Your receipt: %2",
                                     u"Gracias por tu compra en %1. Tu recibo: %2"};
inline constexpr Text sendByWhatsApp{u"Send by WhatsApp", u"Enviar por WhatsApp"};
inline constexpr Text sendReceipt{u"Send receipt", u"Enviar recibo"};
}  // namespace ovra::sale_actions_texts
