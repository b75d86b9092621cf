#pragma once

// Every text of the roster, each sentence once with both languages side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::roster_texts {

inline constexpr Text title{u"Who is selling?", u"¿Quién va a vender?"};
inline constexpr Text subtitle{u"Tap your name and enter your PIN.", u"Toca tu nombre y escribe tu PIN."};
inline constexpr Text locked{u"Locked", u"Bloqueado"};
inline constexpr Text lockedTooltip = common_texts::lockedAfterWrongPins;
inline constexpr Text closeNotice = common_texts::close;
inline constexpr Text noStaffTitle{u"There is no staff yet", u"Aún no hay personal"};
inline constexpr Text noStaffMessage{u"Add cashiers in Ovra → Business → Team and they will show up here.",
                                     u"Agrega cajeros en Ovra → Negocio → Equipo y aparecerán aquí."};

// Why the last person was signed out.
inline constexpr Text sessionExpired{u"Your shift ended. Enter your PIN again.",
                                     u"Tu turno terminó. Entra otra vez con tu PIN."};
inline constexpr Text idleTimeout{u"The register locked after a while without use. Your ticket is safe.",
                                  u"La caja se bloqueó tras un rato sin uso. Tu ticket está a salvo."};
inline constexpr Text employeeInactive = common_texts::accessInactive;
inline constexpr Text deviceRevoked{u"This device was unpaired from Ovra. Pair it again to keep selling.",
                                    u"Este dispositivo se desemparejó desde Ovra. Emparéjalo de nuevo para seguir "
                                    u"vendiendo."};
inline constexpr Text registerDisabled{u"This register was deactivated. Pair the device again.",
                                       u"Esta caja fue desactivada. Empareja el dispositivo de nuevo."};

}  // namespace ovra::roster_texts
