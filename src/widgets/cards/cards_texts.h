#pragma once

#include "l10n/text.h"

// The sentences of the kit's small building blocks.
namespace ovra::cards_texts {
inline constexpr Text somethingWentWrong{u"Something went wrong", u"Algo salió mal"};
inline constexpr Text tryAgain{u"Try again", u"Volver a intentar"};
}  // namespace ovra::cards_texts
