#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

// The sentences of the cards' own faces.
namespace ovra::cards_texts {
inline constexpr Text close = common_texts::close;
inline constexpr Text somethingWentWrong{u"Something went wrong", u"Algo salió mal"};
inline constexpr Text tryAgain = common_texts::tryAgain;
}  // namespace ovra::cards_texts
