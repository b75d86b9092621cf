/*
 * Holds fixed sentences as compile-time constants, each an English and Spanish pair in that order.
 * A count of one has a sentence of its own, because verb and pronoun change with the number; the
 * plural sentences carry %1 where the count goes.
 */
#pragma once

#include "l10n/text.h"

// The sentences of the error texts that are not rows of the error-code table.
namespace ovra::api_texts {
inline constexpr Text generic{u"Something went wrong. Try again.", u"Algo salió mal. Inténtalo de nuevo."};
inline constexpr Text serverDown{u"Ovra is not answering right now. Try again in a moment.",
                                 u"Ovra no responde ahora mismo. Inténtalo en un momento."};
inline constexpr Text oneSaleUnsent{u"1 sale of this shift has not been sent yet. Send it before closing the register.",
                                    u"1 venta de este turno aún no se ha enviado. Envíala antes de cerrar la caja."};
// The %1 has to stay in both languages: for a count of 3 the English text begins "3 sales of this
// shift have".
inline constexpr Text salesUnsent{
    u"%1 sales of this shift have not been sent yet. Send them before closing the register.",
    u"%1 ventas de este turno aún no se han enviado. Envíalas antes de cerrar la caja."};
inline constexpr Text oneWriteUnsent{
    u"1 operation of this shift has not been sent yet. Send it before closing the register.",
    u"1 operación de este turno aún no se ha enviado. Envíala antes de cerrar la caja."};
inline constexpr Text writesUnsent{
    u"%1 operations of this shift (sales, payments or cash movements) have not been sent yet. Send them before "
    u"closing the register.",
    u"%1 operaciones de este turno (ventas, abonos o movimientos de caja) aún no se han enviado. Envíalas antes de "
    u"cerrar la caja."};
}  // namespace ovra::api_texts
