/*
 * Holds the wording of the kit's controls as compile-time pairs, English first and Spanish second,
 * which callers pass to the localizations' tr() to get the sentence to show.
 */
#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

// The sentences of the kit's own controls.
namespace ovra::kit_texts {
inline constexpr Text transferTo{u"TRANSFER TO", u"TRANSFIERE A"};
inline constexpr Text accountNumber{u"ACCOUNT NUMBER", u"NÚMERO DE CUENTA"};
inline constexpr Text accountHolder{u"ACCOUNT HOLDER", u"TITULAR"};
inline constexpr Text amountToTransfer{u"AMOUNT TO TRANSFER", u"MONTO A TRANSFERIR"};
// The entries set from common_texts are copies of shared wording: a change there reaches them,
// while a new literal here would part this control from the rest.
inline constexpr Text change = common_texts::change;
inline constexpr Text anotherReason{u"Another reason", u"Otro motivo"};
inline constexpr Text done = common_texts::done;
inline constexpr Text pickDates = common_texts::pickDates;
inline constexpr Text pickDatesHint{u"Tap the first day, then the last one.", u"Toca el primer día y luego el último."};
inline constexpr Text phone = common_texts::phone;
inline constexpr Text phonePrefixWarning{u"Dominican numbers start with 809, 829 or 849.",
                                         u"Los números de RD empiezan por 809, 829 o 849."};
// %1 is the place for the number and has to stay in both languages.
inline constexpr Text digitsTyped{u"%1 digits typed", u"%1 dígitos escritos"};
inline constexpr Text stockLeft = common_texts::leftCount;
inline constexpr Text stockOver{u"%1 over", u"%1 de más"};
inline constexpr Text soldOut = common_texts::soldOut;
inline constexpr Text taxIdHint{u"Tax ID or national ID", u"RNC o cédula"};
inline constexpr Text previousMonth{u"Previous month", u"Mes anterior"};
inline constexpr Text nextMonth{u"Next month", u"Mes siguiente"};
// The limit is written out in both sentences, so a change to the number of days allowed has to be
// made here as well.
inline constexpr Text rangeTooLong{u"The maximum is 366 days per query.", u"El máximo es de 366 días por consulta."};
inline constexpr Text chooseFirstDay{u"Choose the first day", u"Elige el primer día"};
inline constexpr Text oneLess{u"One less", u"Uno menos"};
inline constexpr Text oneMore{u"One more", u"Uno más"};
}  // namespace ovra::kit_texts
