#pragma once

// Every text of the PIN sign-in page, each sentence once with both languages side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::pin_texts {

inline constexpr Text back = common_texts::back;
inline constexpr Text enterYourPin{u"Enter your PIN", u"Escribe tu PIN"};
inline constexpr Text hi{u"Hi, %1", u"Hola, %1"};

}  // namespace ovra::pin_texts
