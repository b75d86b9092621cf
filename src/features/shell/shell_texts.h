/*
 * Holds the shell's wording as compile-time constants, English first and Spanish second, which
 * shell_rules.cpp turns into display strings through tr(). Names set from common_texts are shared
 * wording, so a change there reaches the other users of the same constant. A PluralText holds the
 * singular pair and then the plural pair, with %1 marking where the count goes.
 */
#pragma once

// Every text of the shell (section names, connection banner, send queue), each sentence once with both languages
// side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::shell_texts {

inline constexpr Text sell = common_texts::sell;
inline constexpr Text sales = common_texts::sales;
inline constexpr Text customers = common_texts::customers;
// The shift section is shown under the shared register wording. The trailing underscore is there
// because register is a reserved word in C++.
inline constexpr Text shift = common_texts::register_;
inline constexpr Text stock = common_texts::stock;
inline constexpr Text reports = common_texts::summary;
inline constexpr Text settings = common_texts::settings;

inline constexpr Text offline{u"Offline", u"Sin conexión"};
// bannerText() uses this only when the pending count is not 0, and the plain offline text
// otherwise. A count of 1 takes the first pair, 4 the second.
inline constexpr PluralText offlineToSend{{u"Offline · %1 sale to send", u"Sin conexión · %1 venta por enviar"},
                                          {u"Offline · %1 sales to send", u"Sin conexión · %1 ventas por enviar"}};
inline constexpr PluralText waiting{{u"%1 sale waiting to send", u"%1 venta por enviar"},
                                    {u"%1 sales waiting to send", u"%1 ventas por enviar"}};
// Filled with the failed count, unlike the two above, which take the pending count.
inline constexpr PluralText notRegistered{
    {u"%1 sale could not be registered · Review", u"%1 venta no se pudo registrar · Revisar"},
    {u"%1 sales could not be registered · Review", u"%1 ventas no se pudieron registrar · Revisar"}};
inline constexpr Text everythingSynced{u"Everything is synced", u"Todo sincronizado"};
inline constexpr Text nothingWaiting{u"Nothing is waiting to be sent.", u"No hay nada esperando para enviarse."};
inline constexpr Text notRegisteredPill = common_texts::notRegistered;
inline constexpr Text toSendPill = common_texts::toSend;
inline constexpr Text sendNow = common_texts::sendNow;
inline constexpr Text queueTitle{u"Sales to send", u"Ventas por enviar"};
inline constexpr Text queueOnline{u"These are sent in the order they were made.",
                                  u"Se envían en el orden en que se hicieron."};
inline constexpr Text queueOffline{u"You can keep selling. They are sent when the connection is back.",
                                   u"Puedes seguir vendiendo. Se envían cuando vuelva la conexión."};

// Queued writes, by the outbox kind.
inline constexpr Text queuedOpening{u"Register opening", u"Apertura de caja"};
inline constexpr Text queuedCash{u"Cash movement", u"Movimiento de efectivo"};
// The one queued-write text that queueEntryLabel() passes through arg(), to insert the sale's
// local code or a dash; the others are used as they stand.
inline constexpr Text queuedSale = common_texts::saleNumber;
inline constexpr Text queuedRefund{u"Return or void", u"Devolución o anulación"};
inline constexpr Text queuedClosing{u"Register closing", u"Cierre de caja"};
inline constexpr Text queuedCreditPayment{u"Credit payment", u"Abono de fiado"};
inline constexpr Text queuedProof = common_texts::transferProof;

}  // namespace ovra::shell_texts
