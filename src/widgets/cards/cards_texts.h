#pragma once

#include "l10n/text.h"

// The sentences of the cards' own faces.
namespace ovra::cards_texts {
inline constexpr Text close{u"Close", u"Cerrar"};
inline constexpr Text somethingWentWrong{u"Something went wrong", u"Algo salió mal"};
inline constexpr Text tryAgain{u"Try again", u"Volver a intentar"};
}  // namespace ovra::cards_texts
