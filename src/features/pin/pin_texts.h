#pragma once

// Every text of the PIN sign-in page, each sentence once with both languages side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::pin_texts {

inline constexpr Text back = common_texts::back;
inline constexpr Text enterYourPin{u"Enter your PIN", u"Escribe tu PIN"};
inline constexpr Text hi{u"Hi, %1", u"Hola, %1"};
inline constexpr Text typeYourPin{u"Type your PIN", u"Escribe tu PIN"};
inline constexpr Text checking{u"Checking…", u"Comprobando…"};
inline constexpr Text wrongPin = common_texts::wrongPin;
inline constexpr PluralText wrongPinLeft{{u"Wrong PIN. %1 attempt left.", u"PIN incorrecto. Te queda %1 intento."},
                                         {u"Wrong PIN. %1 attempts left.", u"PIN incorrecto. Te quedan %1 intentos."}};
inline constexpr Text lockedUntil{u"Too many wrong PINs. Try again at %1.",
                                  u"Demasiados PIN incorrectos. Inténtalo de nuevo a las %1."};
inline constexpr Text inactive = common_texts::accessInactive;

}  // namespace ovra::pin_texts
