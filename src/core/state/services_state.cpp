/*
 * Keeps the local services catalog in step with the server and derives from it what the screens
 * need. Saving a professional or a service goes to the server first, then into the database, then
 * marks services as enabled, and last raises the catalog revision. The catalog cell watches that
 * revision and reads the database again, which in turn refreshes the services switch and the staff
 * defaults. Appointments and the staff directory bypass the database and come straight from the
 * API.
 */
#include "core/state/services_state.h"

#include "core/state/providers.h"
#include "core/state/sync_links.h"

namespace ovra {

namespace {

// The number itself carries no meaning; its change makes the catalog cell reload. Call this after
// the database write has finished, or the reload may read the old rows.
void bumpRevision(Scope &scope) {
    scope.set(catalogRevisionProvider, scope.read(catalogRevisionProvider) + 1);
}

}  // namespace

// Returns true only after a fresh catalog has been stored. It does not raise the revision itself,
// so the result is how the caller learns that the stored data changed.
QCoro::Task<bool> syncServices(Ref &ref, bool force) {
    const auto context = ref.read(posContextProvider.notifier())->current();
    if (!context || !context->bootstrap.servicesEnabled) co_return false;
    const auto db = ref.read(databaseProvider);
    const auto api = ref.read(posApiProvider);
    const std::optional<QString> announced = context->bootstrap.servicesVersion;
    const std::optional<QString> local = co_await db->servicesVersion();
    // A missing version on either side counts as a difference. Local "7" against announced "7"
    // skips the download, while "7" against "8", or no announced version at all, fetches the
    // catalog.
    const bool needed = force || !local || !announced || *local != *announced;
    if (!needed) co_return false;
    // The whole catalog arrives before anything is written, so a failed request leaves the stored
    // one as it was.
    ServicesCatalog catalog = co_await api->services();
    co_await db->applyServices(std::move(catalog));
    co_return true;
}

const AsyncCell<ServicesCatalog> servicesCatalogProvider{QStringLiteral("servicesCatalogProvider"),
                                                         [](Ref &ref) -> QCoro::Task<ServicesCatalog> {
                                                             (void)ref.watch(catalogRevisionProvider);
                                                             const auto db = ref.watch(databaseProvider);
                                                             co_return co_await db->servicesCatalog();
                                                         }};

// Services count as on when the bootstrap says so or when the stored catalog has content. Until
// the catalog has a value, the bootstrap flag alone decides.
const Cell<bool> servicesOnProvider{QStringLiteral("servicesOnProvider"), [](Ref &ref) {
                                        const bool enabled =
                                            ref.watch(posContextProvider, [](const PosContextValue &v) {
                                                const auto &context = v.value();
                                                return context && *context && (*context)->bootstrap.servicesEnabled;
                                            });
                                        // Watched before the early return, so the dependency on
                                        // the catalog exists whichever way the result is reached.
                                        const auto catalog = ref.watch(servicesCatalogProvider);
                                        if (enabled) return true;
                                        return catalog.hasValue() && !catalog.value()->isEmpty();
                                    }};

const Cell<StaffDefaults> staffDefaultsProvider{
    QStringLiteral("staffDefaultsProvider"), [](Ref &ref) {
        const std::optional<QString> employee =
            ref.watch(posContextProvider, [](const PosContextValue &v) -> std::optional<QString> {
                const auto &context = v.value();
                // An empty employee id is turned into no id, so users of the defaults need to test
                // only for absence.
                if (!context || !*context || (*context)->employeeId.isEmpty()) return std::nullopt;
                return (*context)->employeeId;
            });
        const auto catalog = ref.watch(servicesCatalogProvider);
        // Without a catalog value the defaults are entirely empty: the employee id is withheld
        // too, even when the context already has one.
        if (!catalog.hasValue()) return StaffDefaults{};
        return StaffDefaults{.staff = catalog.value()->activeStaff(), .employeeId = employee};
    }};

// 7 March 2025 becomes "2025-03-07", with month and day padded to two digits.
QString appointmentsDay(const QDate &date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

const AsyncCell<std::vector<TodayAppointment>> todayAppointmentsProvider{
    QStringLiteral("todayAppointmentsProvider"),
    [](Ref &ref) -> QCoro::Task<std::vector<TodayAppointment>> {
        const auto api = ref.read(posApiProvider);
        // The day is fixed when the load starts. The clock is read, not watched, so passing
        // midnight does not by itself load the next day.
        const QString day = appointmentsDay(ref.read(clockProvider)->now().date());
        co_return co_await api->appointments(day);
    },
    Life::AutoDispose};

const AsyncCell<StaffDirectory> staffDirectoryProvider{QStringLiteral("staffDirectoryProvider"),
                                                       [](Ref &ref) -> QCoro::Task<StaffDirectory> {
                                                           const auto api = ref.read(posApiProvider);
                                                           co_return co_await api->staffDirectory();
                                                       },
                                                       Life::AutoDispose};

// An appointment without a client gives no customer. Otherwise only id, name and phone are filled
// in, and the other customer fields keep their defaults.
std::optional<PosCustomer> customerOfAppointment(const TodayAppointment &appointment) {
    if (!appointment.client) return std::nullopt;
    PosCustomer customer;
    customer.id = appointment.client->id;
    customer.name = appointment.client->name;
    customer.phone = appointment.client->phone;
    return customer;
}

// The server is updated first, so a refusal throws before the local context changes. The presets
// are copied into the patch because applyStaffSettings needs them again at the end. The server's
// snapshot is applied before the staff values.
QCoro::Task<> saveStaffSettings(Scope &scope, std::optional<bool> requireStaffOnServices,
                                std::vector<std::int64_t> tipPresetsBp, std::optional<bool> tipsEnabled) {
    PosSettingsChanges patch;
    patch.tipPresetsBp = tipPresetsBp;
    patch.tipsEnabled = tipsEnabled;
    patch.requireStaffOnServices = requireStaffOnServices;
    const auto api = scope.read(posApiProvider);
    const PosSettingsSnapshot snapshot = co_await api->updateSettings(std::move(patch));
    const auto context = scope.read(posContextProvider.notifier());
    co_await context->applySettings(snapshot);
    co_await context->applyStaffSettings(requireStaffOnServices, std::move(tipPresetsBp), tipsEnabled);
}

Professional professionalOf(const StaffMember &member) {
    Professional p;
    p.id = member.id;
    p.name = member.name;
    p.photoUrl = member.photoUrl;
    p.active = member.active;
    p.position = member.position;
    p.employeeId = member.employeeId;
    p.takesAppointments = member.takesAppointments;
    return p;
}

// A staff id selects an update; without one the member is created through a keyed write. Either
// path must yield a member before the local steps begin, so an exception from the server call
// leaves the database and the revision untouched.
QCoro::Task<StaffMember> saveStaffMember(Scope &scope, StaffMemberRequest body, std::optional<QString> staffId,
                                         FormCreate<StaffMember> create) {
    const auto api = scope.read(posApiProvider);
    const auto db = scope.read(databaseProvider);
    StaffMember member;
    if (staffId) {
        member = co_await api->updateStaff(*staffId, std::move(body));
    } else {
        // A caller may pass its own create object; a null one is replaced by a new one for this
        // call.
        if (!create) create = newFormCreate<StaffMember>();
        // The closure owns a copy of the body and receives the key as an argument, so the request
        // content stays the same whatever key send supplies.
        KeyedWrite<StaffMember>::Write creating = [api, body](QString key) {
            return api->createStaff(body, std::move(key));
        };
        QCoro::Task<WriteOutcome<StaffMember>> sending = create->send(body.toJson(), std::move(creating));
        const WriteOutcome<StaffMember> outcome = co_await std::move(sending);
        // Perhaps made: the directory as the server has it.
        if (std::holds_alternative<WriteUnknown>(outcome)) scope.invalidate(staffDirectoryProvider);
        // An outcome without a record cannot be stored locally, so it becomes a 409 error instead
        // of a successful return.
        std::optional<StaffMember> made = recordOrThrow(outcome);
        if (!made)
            throw ApiException(QStringLiteral("ALREADY_EXISTS"), QStringLiteral("Made earlier, not named."), 409);
        member = std::move(*made);
    }
    // The professional is stored before the revision is raised, so the reloaded catalog includes
    // it. The directory is invalidated separately because it comes from the API and does not watch
    // the revision.
    co_await db->saveProfessional(professionalOf(member));
    co_await scope.read(posContextProvider.notifier())->markServicesEnabled();
    bumpRevision(scope);
    scope.invalidate(staffDirectoryProvider);
    co_return member;
}

QCoro::Task<PosService> saveService(Scope &scope, Json body, std::optional<QString> serviceId,
                                    FormCreate<PosService> create) {
    const auto api = scope.read(posApiProvider);
    const auto db = scope.read(databaseProvider);
    PosService service;
    if (serviceId) {
        service = co_await api->updateService(*serviceId, std::move(body));
    } else {
        if (!create) create = newFormCreate<PosService>();
        // The inputs handed to send omit any id in the body, because the id is not something the
        // user entered: the closure sets it from the key, replacing one already there.
        Json inputs = body;
        inputs.erase("id");
        KeyedWrite<PosService>::Write creating = [api, body](QString key) {
            Json keyed = body;
            keyed["id"] = key.toStdString();  // the new service's id is its create's key
            return api->createService(std::move(keyed));
        };
        QCoro::Task<WriteOutcome<PosService>> sending = create->send(std::move(inputs), std::move(creating));
        const WriteOutcome<PosService> outcome = co_await std::move(sending);
        std::optional<PosService> made = recordOrThrow(outcome);
        if (!made)
            throw ApiException(QStringLiteral("ALREADY_EXISTS"), QStringLiteral("Made earlier, not named."), 409);
        service = std::move(*made);
    }
    // Store first, raise the revision last, as for staff. The staff directory is left alone, since
    // a service does not change it.
    co_await db->saveService(service);
    co_await scope.read(posContextProvider.notifier())->markServicesEnabled();
    bumpRevision(scope);
    co_return service;
}

// Without a context the answer is false, so nobody manages staff before a context exists.
bool canManageStaff(const std::optional<PosContext> &context) {
    return context && context->can(QStringLiteral("pos.staff"));
}

}  // namespace ovra
