#pragma once

// Every text of the update gate and the start-up cover, each sentence once with both languages side by side.

#include "l10n/text.h"

namespace ovra::gate_texts {

inline constexpr Text updateTitle{u"Update Ovra POS", u"Actualiza Ovra POS"};
inline constexpr Text updateMessage{u"This version is too old to keep selling. Install the latest one from the store.",
                                    u"Esta versión es muy vieja para seguir vendiendo. Instala la última desde la "
                                    u"tienda."};
inline constexpr Text update{u"Update", u"Actualizar"};
inline constexpr Text gettingReady{u"Getting your register ready…", u"Preparando tu caja…"};

}  // namespace ovra::gate_texts
