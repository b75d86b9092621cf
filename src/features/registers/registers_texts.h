/*
 * Holds the wording of the register screens as compile-time constants, with no logic of its own. A
 * plain entry pairs the English text with the Spanish one, in that order, so swapping the two
 * shows the wrong language. Entries set from common_texts share their wording with the other users
 * of that constant and are changed there. Where a text has %1, the code that shows it fills the
 * place with arg.
 */
#pragma once

// Every sentence of the registers screen, its sheets and the pairing code screen.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::registers_texts {

inline constexpr Text title = common_texts::registers;
inline constexpr Text subtitle{u"Each register is a checkout. Link another device with a code or a QR.",
                               u"Cada caja es un puesto de cobro. Vincula otro equipo con un código o un QR."};
inline constexpr Text noPermission = common_texts::noSettingsPermission;
// The singular pair spells out its 1 and has no placeholder; the plural pair takes the number, so
// 3 reads "3 registers" or "3 cajas".
inline constexpr PluralText count{{u"1 register", u"1 caja"}, {u"%1 registers", u"%1 cajas"}};
inline constexpr Text create{u"Create register", u"Crear caja"};
inline constexpr Text thisRegister{u"This register", u"Esta caja"};
inline constexpr Text onDevice{u"On %1", u"En %1"};
inline constexpr Text noDevice{u"No device linked", u"Sin equipo vinculado"};
inline constexpr Text active{u"Active", u"Activa"};
// Names the state a register is in; turnedOffToast has nearly the same words but reports the
// action just done, so the two are kept apart.
inline constexpr Text turnedOff{u"Turned off", u"Desactivada"};
inline constexpr Text shiftOpen{u"Shift %1 open", u"Turno %1 abierto"};
// Keep %1 in both languages. nextRegisterName raises the number until the name is free; without
// the placeholder each number would give the same name, and its loop would not end once that name
// was taken.
inline constexpr Text defaultName{u"Register %1", u"Caja %1"};
inline constexpr Text back{u"Back", u"Volver"};

inline constexpr Text newTitle = common_texts::newRegister;
inline constexpr Text newText{u"Give it a name you will recognize at the counter.",
                              u"Ponle un nombre que reconozcas en el mostrador."};
inline constexpr Text nameLabel = common_texts::registerName;
inline constexpr Text created{u"Register created", u"Caja creada"};
inline constexpr Text manageText{u"Rename it, link another device or turn it off.",
                                 u"Cambia su nombre, vincula otro equipo o desactívala."};
inline constexpr Text currentNote{u"You are working on this register: it cannot be turned off or unlinked from here.",
                                  u"Estás trabajando en esta caja: no se puede desactivar ni desvincular desde aquí."};
inline constexpr Text linkDevice{u"Link another device", u"Vincular otro equipo"};
inline constexpr Text unlinkDevice{u"Unlink the device", u"Desvincular el equipo"};
inline constexpr Text turnOff{u"Turn register off", u"Desactivar caja"};
inline constexpr Text turnOn{u"Turn register on", u"Activar caja"};
inline constexpr Text saveName{u"Save name", u"Guardar nombre"};
inline constexpr Text nameSaved{u"Name saved", u"Nombre guardado"};
inline constexpr Text turnedOffToast{u"Register turned off", u"Caja desactivada"};
inline constexpr Text turnedOnToast{u"Register turned on", u"Caja activada"};
inline constexpr Text unlinkedToast{u"Device unlinked", u"Equipo desvinculado"};
// The name stands inside the English question and at the end of the Spanish one, so it has to go
// in through %1 and cannot be appended: "Turn Register 2 off?", "¿Desactivar Register 2?".
inline constexpr Text turnOffTitle{u"Turn %1 off?", u"¿Desactivar %1?"};
inline constexpr Text turnOffText{u"Nobody can charge on it until you turn it back on.",
                                  u"Nadie podrá cobrar en ella hasta que la actives otra vez."};
inline constexpr Text keepOn{u"Keep it on", u"Mantener activa"};
inline constexpr Text unlinkTitle{u"Unlink the device from %1?", u"¿Desvincular el equipo de %1?"};
inline constexpr Text unlinkText{u"The device stops charging on this register and asks for a code again.",
                                 u"El equipo deja de cobrar en esta caja y vuelve a pedir un código."};
inline constexpr Text unlinkHistory{u"The register and its shift history stay",
                                    u"La caja y su historial de turnos se quedan"};
inline constexpr Text unlinkRelink{u"You can link another device any time",
                                   u"Podrás vincular otro equipo cuando quieras"};
inline constexpr Text unlinkConfirm{u"Unlink device", u"Desvincular equipo"};
inline constexpr Text keepLinked{u"Keep linked", u"Mantener vinculado"};

// The pairing code screen.
inline constexpr Text pairTitle{u"Link another device to %1", u"Vincular otro equipo a %1"};
inline constexpr Text pairText{
    u"On the other device open Ovra POS, choose to link with a code and type it, or scan the QR.",
    u"En el otro equipo abre Ovra POS, elige vincular con un código y escríbelo, o escanea el QR."};
inline constexpr Text code = common_texts::code;
// The place takes a time already written out, such as the "1:05" that countdownText gives for 65
// seconds, not a bare number of seconds.
inline constexpr Text expiresIn{u"Expires in %1", u"Caduca en %1"};
inline constexpr Text expired{u"The code expired", u"El código caducó"};
inline constexpr Text qrLabel{u"QR to link the device", u"QR para vincular el equipo"};
inline constexpr Text renew{u"Generate a new code", u"Generar código nuevo"};
inline constexpr Text done = common_texts::done;
inline constexpr Text close = common_texts::close;

}  // namespace ovra::registers_texts
