#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

// The sentences the state layer hands to the screens.
namespace ovra::state_texts {
inline constexpr Text sendNow = common_texts::sendNow;
}  // namespace ovra::state_texts
