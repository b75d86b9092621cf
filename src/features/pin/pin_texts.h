#pragma once

// Every text of the PIN sign-in page, each sentence once with both languages side by side.

#include "l10n/text.h"

namespace ovra::pin_texts {

inline constexpr Text back{u"Back", u"Atrás"};
inline constexpr Text enterYourPin{u"Enter your PIN", u"Escribe tu PIN"};
inline constexpr Text hi{u"Hi, %1", u"Hola, %1"};
inline constexpr Text typeYourPin{u"Type your PIN", u"Escribe tu PIN"};
inline constexpr Text checking{u"Checking…", u"Comprobando…"};
inline constexpr Text wrongPin{u"Wrong PIN. Try again.", u"PIN incorrecto. Inténtalo de nuevo."};
inline constexpr PluralText wrongPinLeft{{u"Wrong PIN. %1 attempt left.", u"PIN incorrecto. Te queda %1 intento."},
                                         {u"Wrong PIN. %1 attempts left.", u"PIN incorrecto. Te quedan %1 intentos."}};
inline constexpr Text lockedUntil{u"Too many wrong PINs. Try again at %1.",
                                  u"Demasiados PIN incorrectos. Inténtalo de nuevo a las %1."};
inline constexpr Text inactive{u"Your access is not active. Talk to the manager.",
                               u"Tu acceso no está activo. Habla con el encargado."};
inline constexpr Text digitsTyped{u"%1 digits typed", u"%1 dígitos escritos"};

}  // namespace ovra::pin_texts
