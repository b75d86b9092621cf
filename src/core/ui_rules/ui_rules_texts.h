#pragma once

#include "l10n/text.h"

// The words the display rules put together with dates and bank details.
namespace ovra::ui_rules_texts {
inline constexpr Text other{u"Other", u"Otro"};
inline constexpr Text checking{u"Checking", u"Corriente"};
inline constexpr Text savings{u"Savings", u"Ahorro"};
inline constexpr Text viewDayPrefix{u"View ", u"Ver el "};
inline constexpr Text todayPrefix{u"Today, ", u"Hoy, "};
inline constexpr Text yesterdayPrefix{u"Yesterday, ", u"Ayer, "};
}  // namespace ovra::ui_rules_texts
