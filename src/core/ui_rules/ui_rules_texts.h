#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

// The words the display rules put together with dates and bank details.
namespace ovra::ui_rules_texts {
inline constexpr Text other = common_texts::other;
inline constexpr Text checking = common_texts::checkingAccount;
inline constexpr Text savings = common_texts::savingsAccount;
inline constexpr Text transferShort = common_texts::transferShort;
inline constexpr Text viewDayPrefix{u"View ", u"Ver el "};
inline constexpr Text todayPrefix{u"Today, ", u"Hoy, "};
inline constexpr Text yesterdayPrefix{u"Yesterday, ", u"Ayer, "};
}  // namespace ovra::ui_rules_texts
