#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

// The words the display rules put together with dates and bank details, and the PIN sign-in's status lines.
namespace ovra::ui_rules_texts {
inline constexpr Text other = common_texts::other;
inline constexpr Text checking = common_texts::checkingAccount;
inline constexpr Text savings = common_texts::savingsAccount;
inline constexpr Text transferShort = common_texts::transferShort;
inline constexpr Text viewDayPrefix{u"View ", u"Ver el "};
inline constexpr Text todayPrefix{u"Today, ", u"Hoy, "};
inline constexpr Text yesterdayPrefix{u"Yesterday, ", u"Ayer, "};

// The status line of a PIN sign-in.
inline constexpr Text typeYourPin{u"Type your PIN", u"Escribe tu PIN"};
inline constexpr Text pinChecking{u"Checking…", u"Comprobando…"};
inline constexpr Text wrongPin = common_texts::wrongPin;
inline constexpr PluralText wrongPinLeft{{u"Wrong PIN. %1 attempt left.", u"PIN incorrecto. Te queda %1 intento."},
                                         {u"Wrong PIN. %1 attempts left.", u"PIN incorrecto. Te quedan %1 intentos."}};
inline constexpr Text lockedUntil{u"Too many wrong PINs. Try again at %1.",
                                  u"Demasiados PIN incorrectos. Inténtalo de nuevo a las %1."};
inline constexpr Text inactive = common_texts::accessInactive;
}  // namespace ovra::ui_rules_texts
