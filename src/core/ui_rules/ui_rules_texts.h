#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

// The words the display rules put together with dates and bank details, the PIN sign-in's status lines
// and a pay plan's words.
namespace ovra::ui_rules_texts {
inline constexpr Text other = common_texts::other;
inline constexpr Text checking = common_texts::checkingAccount;
inline constexpr Text savings = common_texts::savingsAccount;
inline constexpr Text transferShort = common_texts::transferShort;
inline constexpr Text viewDayPrefix{u"View ", u"Ver el "};
inline constexpr Text todayPrefix{u"Today, ", u"Hoy, "};
inline constexpr Text yesterdayPrefix{u"Yesterday, ", u"Ayer, "};
inline constexpr Text agoToday{u"today", u"hoy"};
inline constexpr Text agoYesterday{u"yesterday", u"ayer"};
inline constexpr Text daysAgo{u"%1 days ago", u"hace %1 días"};

// The status line of a PIN sign-in.
inline constexpr Text typeYourPin{u"Type your PIN", u"Escribe tu PIN"};
inline constexpr Text pinChecking{u"Checking…", u"Comprobando…"};
inline constexpr Text wrongPin = common_texts::wrongPin;
inline constexpr PluralText wrongPinLeft{{u"Wrong PIN. %1 attempt left.", u"PIN incorrecto. Te queda %1 intento."},
                                         {u"Wrong PIN. %1 attempts left.", u"PIN incorrecto. Te quedan %1 intentos."}};
inline constexpr Text lockedUntil{u"Too many wrong PINs. Try again at %1.",
                                  u"Demasiados PIN incorrectos. Inténtalo de nuevo a las %1."};
inline constexpr Text inactive = common_texts::accessInactive;

// A pay plan and its period.
inline constexpr Text planCommission{u"Commission · %1% services · %2% products",
                                     u"Comisión · %1 % servicios · %2 % productos"};
inline constexpr Text planChairRent{u"Chair rent · %1 %2", u"Renta de silla · %1 %2"};
inline constexpr Text planSalary{u"Salary %1 %2 + %3% services", u"Sueldo %1 %2 + %3 % servicios"};
inline constexpr Text weekly{u"Weekly", u"Semanal"};
inline constexpr Text biweekly{u"Biweekly", u"Quincenal"};
inline constexpr Text monthly{u"Monthly", u"Mensual"};

// The short units after a price.
inline constexpr Text unitDozen{u"doz", u"doc"};
inline constexpr Text unitBox{u"box", u"caja"};
inline constexpr Text unitBag{u"bag", u"bolsa"};
inline constexpr Text unitCarton{u"carton", u"cartón"};
inline constexpr Text unitTray{u"tray", u"band."};
}  // namespace ovra::ui_rules_texts
