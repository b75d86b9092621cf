/*
 * Holds the wording of the services views as constants, English first and Spanish second, which
 * callers resolve through AppLocalizations::tr.
 */
#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::services_texts {

inline constexpr Text todaysAppointments{u"Today's appointments", u"Citas de hoy"};
// Shared wording is aliased, so a change in common_texts shows here too.
inline constexpr Text minutes = common_texts::minutes;
// The caller fills %1 with a formatted price, so both languages must keep the placeholder.
inline constexpr Text from{u"From %1", u"Desde %1"};
inline constexpr Text chargeAppointment{u"Charge an appointment", u"Cobrar una cita"};
inline constexpr Text appointmentsSubtitle{
    u"Tap one to build the ticket with its services, professional and client.",
    u"Toca una para armar el ticket con sus servicios, su barbero y su cliente."};
inline constexpr Text noAppointments{u"No appointments left to charge", u"No quedan citas por cobrar"};
inline constexpr Text noAppointmentsMessage{
    u"Today's appointments waiting to be charged show up here with their client and professional.",
    u"Cuando haya citas de hoy por cobrar, salen aquí con su cliente y su barbero."};
inline constexpr Text finalConsumer = common_texts::finalConsumer;
inline constexpr Text inTicket{u"In the ticket", u"En el ticket"};
// Here %1 is the amount already paid, formatted with its currency.
inline constexpr Text paid{u"Paid %1", u"Abonó %1"};
inline constexpr Text chooseType{u"Choose the type", u"Elige el tipo"};
inline constexpr Text addOns{u"Add-ons", u"Extras"};
inline constexpr Text whoDoesIt{u"Who does it?", u"¿Quién lo hace?"};
// An alias like minutes, under a shorter name.
inline constexpr Text add = common_texts::addNamed;

}  // namespace ovra::services_texts
