#pragma once

// The services side of the register: the local services catalog and when it is refreshed from the server,
// whether the service features (professionals, staff on tickets) are on, the professionals a ticket may name,
// today's appointments, the staff directory, and the saves of staff settings, professionals and services.
// The staff pay report and payouts, which follow the report period, live in core/state/settings/staff_pay.

#include "core/state/checkout/keyed_write.h"
#include "core/models/appointment.h"
#include "core/models/catalog.h"
#include "core/models/requests.h"
#include "core/models/services_catalog.h"
#include "core/models/staff.h"
#include "core/state/cells/cells.h"
#include "core/state/session_context.h"
#include "core/ticket/staff_assignment.h"

#include <QDate>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// Replaces the local services catalog from the server when services are enabled and the stored version is missing
// or differs from the start-up data's (always with `force`). Gives whether it did. Server errors reach the caller.
QCoro::Task<bool> syncServices(Ref &ref, bool force);

// The services catalog in the local store, read again after every catalog change.
extern const AsyncCell<ServicesCatalog> servicesCatalogProvider;
// Services are on when the start-up data says so, or when the local catalog holds an active service or
// professional.
extern const Cell<bool> servicesOnProvider;
// The active professionals of the local catalog and the signed-in employee; empty while the catalog has not loaded.
extern const Cell<StaffDefaults> staffDefaultsProvider;
// Today's appointments (today on the app's clock), fetched each time a screen starts watching.
extern const AsyncCell<std::vector<TodayAppointment>> todayAppointmentsProvider;
// The professionals and the employees they can be linked to, fetched each time a screen starts watching.
extern const AsyncCell<StaffDirectory> staffDirectoryProvider;

// The customer an appointment is for (id, name and phone only), or none when it names no client.
[[nodiscard]] std::optional<PosCustomer> customerOfAppointment(const TodayAppointment &appointment);

// The request day text of a date: "yyyy-MM-dd".
[[nodiscard]] QString appointmentsDay(const QDate &date);

// Saves the tip and staff-rule settings (only the flags that are given, the presets always) and brings the session
// context up to date.
QCoro::Task<> saveStaffSettings(Scope &scope, std::optional<bool> requireStaffOnServices,
                                std::vector<std::int64_t> tipPresetsBp, std::optional<bool> tipsEnabled);
// Creates (no id) or updates a professional, mirrors it into the local catalog and turns services on.
// A create goes through `create`, the form's keyed write (one per opening; none: one for this call): a retried
// create is one professional, "ALREADY_EXISTS" gives the one the server made, an unknown outcome fails
// "WRITE_OUTCOME_UNKNOWN".
QCoro::Task<StaffMember> saveStaffMember(Scope &scope, StaffMemberRequest member, std::optional<QString> staffId,
                                         FormCreate<StaffMember> create = nullptr);
// Creates (no id) or updates a service, mirrors it into the local catalog and turns services on. A create goes
// through `create` as saveStaffMember's does; its key is also the new service's "id".
QCoro::Task<PosService> saveService(Scope &scope, Json body, std::optional<QString> serviceId,
                                    FormCreate<PosService> create = nullptr);

// The professional as the local catalog keeps it.
[[nodiscard]] Professional professionalOf(const StaffMember &member);

// Whether the signed-in person may manage staff; false without a context.
[[nodiscard]] bool canManageStaff(const std::optional<PosContext> &context);

}  // namespace ovra
