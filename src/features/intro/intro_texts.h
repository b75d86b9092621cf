#pragma once

// The texts of the brand intro, each sentence once with both languages side by side.

#include "l10n/text.h"

namespace ovra::intro_texts {

inline constexpr Text tagline{u"Tap to sell, charge without thinking", u"Vende con un toque, cobra sin pensar"};

}  // namespace ovra::intro_texts
