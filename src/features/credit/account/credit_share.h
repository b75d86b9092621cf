#pragma once

// A message to a credit customer through WhatsApp: the account statement from the customer screen, the payment
// thank-you from the paid page. Only the client's phone and name, the prepared message and the statement link of
// the account are read.

#include "core/models/credit.h"
#include "widgets/navigation/screen_context.h"

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace ovra {

// The account's prepared message, else its statement link, else the client's name.
[[nodiscard]] QString creditShareMessage(const CreditAccount &account);

// Asks for a phone when the client has none; a link that does not open says so in a toast.
QCoro::Task<> shareCreditWhatsApp(QWidget *screen, ScreenContext context, CreditAccount account);

}  // namespace ovra
