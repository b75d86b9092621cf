#pragma once

#include "l10n/text.h"

// The sentences the state layer hands to the screens.
namespace ovra::state_texts {
inline constexpr Text sendNow{u"Send now", u"Enviar ahora"};
}  // namespace ovra::state_texts
