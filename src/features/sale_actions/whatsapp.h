#pragma once

// The receipt of a sale sent through WhatsApp: the messaging service's click-to-chat link with the number and a
// thank-you text holding the receipt link, opened by the desktop's URL handler. When the phone is unknown the
// cashier types it in a sheet first. A link that does not open says so.

#include "core/models/sale.h"
#include "core/state/cells/cells.h"
#include "widgets/navigation/screen_context.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace ovra {

// Digits only; ten of them get the country code 1 in front.
[[nodiscard]] QString whatsappNumber(const QString &phone);
// The click-to-chat link: `host` (an address such as "https://wa.me"), "/", the number, "?text=" and the message
// percent-encoded as a URI component.
[[nodiscard]] QUrl whatsappLink(const QString &host, const QString &phone, const QString &message);

// Opens an address in the application that handles it; false when it could not. Tests give their own.
extern const Cell<std::function<bool(const QUrl &)>> messagingLauncherProvider;

// Asks for a 10-digit phone; none when dismissed.
QCoro::Task<std::optional<QString>> askPhoneNumber(QWidget *over, ScreenContext context);

// Opens the chat with the sale's receipt link for `phone`; without one, asks for the number first and completes
// once the question is open (the chat follows the answer, while `screen` is still there).
QCoro::Task<> sendReceiptByWhatsApp(QWidget *screen, ScreenContext context, Sale sale,
                                    std::optional<QString> phone = std::nullopt);

}  // namespace ovra
