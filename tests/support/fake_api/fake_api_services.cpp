// The fake server's service routes: services and appointments.

#include "fake_api/fake_api_internal.h"

namespace ovra::test {

using namespace fake;

// Serves the service catalogue and the appointments straight from the lists in data_, so an added
// or changed service shows in the next GET. Both writes also take a new servicesVersion from
// nextId, which the GET sends with the list.
void FakeApi::installServiceRoutes() {
    addRoute("GET", "/pos/services", Guard::Pos, [this](Call &) {
        return ok({{"services", listOf(data_.services)},
                   {"categories", Json::array()},
                   {"staff", listOf(data_.professionals)},
                   {"version", js(data_.servicesVersion)}});
    });
    addRoute("POST", "/pos/services", Guard::Pos, [this](Call &c) {
        Json service = c.body();
        // An id sent by the caller is kept; only a body without one gets a generated id.
        if (!service.contains("id")) service["id"] = js(data_.nextId("svc"));
        data_.services.push_back(service);
        data_.servicesVersion = data_.nextId(QStringLiteral("s"));
        return ok({{"service", service}}, 201);
    });
    addRoute("PATCH", "/pos/services/:id", Guard::Pos, [this](Call &c) {
        // find gives a pointer into the stored list, so the merge below edits the service in
        // place.
        Json *service = data_.find(data_.services, c.param("id"));
        if (!service) return fail(404, "POS_SERVICE_INVALID");
        mergeInto(*service, c.body());
        data_.servicesVersion = data_.nextId(QStringLiteral("s"));
        return ok({{"service", *service}});
    });
    addRoute("GET", "/pos/appointments", Guard::Pos, [this](Call &) {
        return ok({{"appointments", listOf(data_.appointments)}});
    });
}

}  // namespace ovra::test
