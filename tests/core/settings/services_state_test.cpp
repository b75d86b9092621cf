/*
 * Tests the services and staff side of the state: refreshing the local catalog, the cells derived
 * from it, saves of services, staff and their settings, and staff payouts. The catalog lives in
 * the database, and cells that show it reload when catalogRevisionProvider changes, so a test that
 * writes to the database directly must raise the revision itself. The context decides whether
 * services are on and names the catalog version that a refresh compares with the stored one. Saves
 * go to the fake server first and touch the local catalog and the context only on success. Payouts
 * instead make the report cells load again.
 */
#include "core/state/services_state.h"
#include "core/state/settings/staff_pay.h"
#include "core/state/reports/report_cells.h"

#include "setup_fixture.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::FakeFault;
using test::FakeRequest;

// syncServices runs with the Ref of a cell, as the sync controller's own.
const AsyncCell<bool> syncPlain{QStringLiteral("syncPlain"),
                                [](Ref &ref) -> QCoro::Task<bool> { co_return co_await syncServices(ref, false); },
                                Life::AutoDispose};
// The force flag is set inside the cell's body, so there is one cell for each of its two values.
const AsyncCell<bool> syncForced{QStringLiteral("syncForced"),
                                 [](Ref &ref) -> QCoro::Task<bool> { co_return co_await syncServices(ref, true); },
                                 Life::AutoDispose};

// Active and linked to no employee unless told otherwise, as most cases care only about id and
// position.
Professional professional(const char *id, const char *name, std::int64_t position, bool active = true,
                          std::optional<QString> employeeId = std::nullopt) {
    return Professional{.id = id, .name = name, .active = active, .position = position, .employeeId = employeeId};
}

class ServicesStateTest : public test::SetupFixture {
public:
    // A nullopt version stands for start-up data that names no catalog version, which is a case of
    // its own for the refresh.
    PosContext servicesContext(bool enabled, std::optional<QString> version, QString employeeId = "emp_owner") {
        PosContext c = ownerContext();
        c.bootstrap.servicesEnabled = enabled;
        c.bootstrap.servicesVersion = std::move(version);
        c.employeeId = std::move(employeeId);
        return c;
    }
    // Writes straight to the database and does not raise the revision, so a catalog cell that has
    // already loaded keeps its old value until something else makes it reload.
    void storeServices(std::optional<QString> version, std::vector<Professional> staff = {},
                       std::vector<PosService> services = {}) {
        ServicesCatalog catalog;
        catalog.version = std::move(version);
        catalog.staff = std::move(staff);
        catalog.services = std::move(services);
        test::waitFor(db->applyServices(std::move(catalog)));
    }
    // Returns whether the catalog was replaced. The invalidation makes the refresh run on each
    // call; otherwise a second call could get the earlier answer without a request.
    bool sync(bool force) {
        const auto &cell = force ? syncForced : syncPlain;
        scope->invalidate(cell);
        return test::waitFor(scope->future(cell));
    }
    ServicesCatalog catalog() { return test::waitFor(scope->future(servicesCatalogProvider)); }
    std::int64_t revision() { return scope->read(catalogRevisionProvider); }
};

// ---- Services refresh ----

TEST_F(ServicesStateTest, RefreshRunsOnlyWhenTheVersionsCallForIt) {
    // A refresh needs services to be on. Given that, it runs when forced, when nothing is stored,
    // when the start-up data names no version, or when the two versions differ.
    struct Case {
        const char *name;
        bool enabled;
        std::optional<QString> announced;
        std::optional<QString> local;  // none: nothing stored
        bool force;
        bool replaced;
    };
    const Case cases[] = {
        {"services_off", false, "s1", std::nullopt, false, false},
        {"services_off_even_forced", false, "s1", std::nullopt, true, false},
        {"same_version", true, "s1", "s1", false, false},
        {"same_version_forced", true, "s1", "s1", true, true},
        {"nothing_stored", true, "s1", std::nullopt, false, true},
        {"start_up_names_no_version", true, std::nullopt, "s1", false, true},
        {"versions_differ", true, "s2", "s1", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.local) {
            // pro_old is not in the server's catalog, so its absence later shows that the refresh
            // replaced the stored data and did not merge into it.
            storeServices(c.local, {professional("pro_old", "Viejo", 0)});
        } else {
            // Storing an empty catalog removes what the previous case left, and the delete then
            // takes away the services_meta row too, so the case begins with no stored version at
            // all.
            storeServices(std::nullopt);
            test::waitFor(
                db->run([](SqlConnection &s) { s.exec("DELETE FROM kv_entries WHERE key = 'services_meta'"); }));
        }
        useContext(servicesContext(c.enabled, c.announced));
        api.clearRequests();
        EXPECT_EQ(sync(c.force), c.replaced);
        EXPECT_EQ(count("GET", "/pos/services"), c.replaced ? 1 : 0);
        if (c.replaced) {
            // The server's catalog replaces the stored one whole.
            EXPECT_EQ(test::waitFor(db->servicesVersion()), QStringLiteral("s1"));
            const auto stored = test::waitFor(db->servicesCatalog());
            EXPECT_FALSE(stored.staffById("pro_old").has_value());
            EXPECT_TRUE(stored.staffById("pro_pedro").has_value());
        }
    }
}

TEST_F(ServicesStateTest, RefreshWithoutAContextDoesNothingAndServerErrorsRise) {
    // No context has been set yet, so even a forced refresh returns false and sends nothing.
    EXPECT_FALSE(sync(true));
    EXPECT_EQ(count("GET", "/pos/services"), 0);

    useContext(servicesContext(true, "s9"));
    api.failNext(FakeFault::error("INTERNAL", 500).on("GET", "/pos/services"));
    // Done by hand because sync waits for a value, while this load is expected to end in an
    // exception.
    scope->invalidate(syncForced);
    const auto failure = failureOf(scope->future(syncForced));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code(), "INTERNAL");
}

// ---- Read cells ----

TEST_F(ServicesStateTest, ServicesAreOnWhenTheStartUpSaysSoOrTheLocalCatalogHoldsSomething) {
    // Services are on when the context enables them or when at least one active professional is
    // stored; an inactive one does not count.
    struct Case {
        const char *name;
        bool hasContext;
        bool enabled;
        std::vector<Professional> stored;
        bool on;
    };
    const Case cases[] = {
        {"no_context_empty_catalog", false, false, {}, false},
        {"enabled_empty_catalog", true, true, {}, true},
        {"off_with_one_active_professional", true, false, {professional("pro_1", "Pedro", 0)}, true},
        {"off_with_only_inactive_professional", true, false, {professional("pro_1", "Pedro", 0, false)}, false},
    };
    auto keep = scope->listen(servicesOnProvider, [](const auto &, const bool &) {});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeServices("v", c.stored);
        // storeServices went round the cells, so the revision has to be raised for the catalog to
        // be read again.
        scope->set(catalogRevisionProvider, revision() + 1);
        if (c.hasContext) {
            useContext(servicesContext(c.enabled, "v"));
        } else {
            context()->setState(PosContextValue::data(std::nullopt));
        }
        // Waits for the catalog of this case, recognised by its staff count, before the derived
        // cell is checked; until then servicesOnProvider may still reflect the case before.
        EXPECT_TRUE(settleUntil([&] {
            const auto loaded = scope->read(servicesCatalogProvider);
            return !loaded.isLoading() && loaded.value()->staff.size() == c.stored.size();
        }));
        settle();
        EXPECT_EQ(scope->read(servicesOnProvider), c.on);
    }
}

TEST_F(ServicesStateTest, StaffDefaultsFollowTheCatalogAndTheSignedInEmployee) {
    // Stored out of position order on purpose, with Beatriz at 1 ahead of Alba at 0. The inactive
    // pro_gone is the only one linked to emp_owner, which matters in the second half.
    storeServices("v", {professional("pro_b", "Beatriz", 1, true, "emp_barber"), professional("pro_a", "Alba", 0),
                        professional("pro_gone", "Ido", 2, false, "emp_owner")});
    useContext(servicesContext(true, "v", "emp_barber"));
    auto keep = scope->listen(staffDefaultsProvider, [](const auto &, const StaffDefaults &) {});
    // Nothing yet while the catalog loads.
    EXPECT_EQ(scope->read(staffDefaultsProvider), StaffDefaults{});
    ASSERT_TRUE(settleUntil([&] { return scope->read(staffDefaultsProvider).enabled(); }));
    StaffDefaults defaults = scope->read(staffDefaultsProvider);
    // Three are stored but the inactive one is left out.
    ASSERT_EQ(defaults.staff.size(), 2u);
    EXPECT_EQ(defaults.staff[0].id, "pro_a");  // by position
    EXPECT_EQ(defaults.employeeId, QStringLiteral("emp_barber"));
    ASSERT_TRUE(defaults.employeeStaff().has_value());
    // The match runs over the employee link: emp_barber is linked to pro_b, although pro_a comes
    // first in the list.
    EXPECT_EQ(defaults.employeeStaff()->id, "pro_b");

    // The owner is linked to no active professional.
    useContext(servicesContext(true, "v", "emp_owner"));
    settle();
    defaults = scope->read(staffDefaultsProvider);
    EXPECT_EQ(defaults.employeeId, QStringLiteral("emp_owner"));
    // pro_gone has the owner's link but is inactive, so it must not be offered as the owner's own
    // professional.
    EXPECT_FALSE(defaults.employeeStaff().has_value());

    context()->setState(PosContextValue::data(std::nullopt));
    settle();
    EXPECT_FALSE(scope->read(staffDefaultsProvider).employeeId.has_value());
}

TEST_F(ServicesStateTest, TodaysAppointmentsAreAskedForTheClocksDay) {
    // At 23:30 a conversion to UTC from a zone behind it would already give 10 July. The query has
    // to name the clock's own day, the 9th.
    clock.setNow(QDateTime(QDate(2024, 7, 9), QTime(23, 30)));
    api.data().appointments = {Json{{"id", "apt_1"},
                                    {"starts_at", "2024-07-09T15:00:00.000Z"},
                                    {"client", {{"id", "cust_1"}, {"name", "José"}, {"phone", "809-555-0111"}}},
                                    {"items", Json::array()}},
                               Json{{"id", "apt_2"}, {"starts_at", "2024-07-09T16:00:00.000Z"}, {"client", nullptr}}};
    const auto appointments = test::waitFor(scope->future(todayAppointmentsProvider));
    EXPECT_EQ(last("GET", "/pos/appointments")->queryValue("date"), QStringLiteral("2024-07-09"));
    ASSERT_EQ(appointments.size(), 2u);

    // The first appointment has a client object and gives a customer with its id, name and phone;
    // the second has a null client and gives none.
    const auto customer = customerOfAppointment(appointments[0]);
    ASSERT_TRUE(customer.has_value());
    EXPECT_EQ(*customer, (PosCustomer{.id = "cust_1", .name = "José", .phone = QStringLiteral("809-555-0111")}));
    EXPECT_FALSE(customerOfAppointment(appointments[1]).has_value());
}

TEST(CanManageStaff, NeedsAContextWithTheStaffPermission) {
    EXPECT_FALSE(canManageStaff(std::nullopt));
    PosContext c;
    EXPECT_FALSE(canManageStaff(c));
    // Neither a longer name that starts with pos.staff nor another permission is enough; only
    // pos.staff itself counts.
    c.permissions = {QStringLiteral("pos.staff.view"), QStringLiteral("pos.settings")};
    EXPECT_FALSE(canManageStaff(c));
    c.permissions.insert(QStringLiteral("pos.staff"));
    EXPECT_TRUE(canManageStaff(c));
}

// ---- Saves ----

TEST_F(ServicesStateTest, SavingAServiceOrProfessionalShowsInTheCatalogAndTurnsServicesOn) {
    storeServices("v");
    useContext(servicesContext(false, "v"));
    // The two listeners keep the catalog and the staff directory in use, so that both reload by
    // themselves after a save. The waits below make sure the first loads are over before anything
    // is counted.
    auto keep = scope->listen(servicesCatalogProvider, [](const auto &, const auto &) {});
    auto directory = scope->listen(staffDirectoryProvider, [](const auto &, const auto &) {});
    settle();
    ASSERT_TRUE(catalog().services.empty());
    ASSERT_TRUE(settleUntil([&] { return count("GET", "/pos/staff") == 1; }));

    const auto service =
        test::waitFor(saveService(*scope, Json{{"name", "Corte clásico"}, {"price_minor", 45000}}, std::nullopt));
    // The new service's id is its create's key.
    const QString key = QString::fromUtf8(last("POST", "/pos/services")->header("Idempotency-Key"));
    EXPECT_FALSE(key.isEmpty());
    // The id in the body equals the key in the header, so a repeated create names the same record
    // in both places.
    EXPECT_EQ(last("POST", "/pos/services")->body,
              (Json{{"name", "Corte clásico"}, {"price_minor", 45000}, {"id", key.toStdString()}}));
    EXPECT_EQ(service.id, key);
    settle();
    ASSERT_EQ(catalog().services.size(), 1u);
    EXPECT_EQ(catalog().services[0].id, service.id);
    // The context began with services off; the first saved service has to turn them on without a
    // new start-up.
    EXPECT_TRUE(current()->bootstrap.servicesEnabled);

    const auto member = test::waitFor(saveStaffMember(
        *scope, StaffMemberRequest{.name = "Rosa", .employeeId = QString("emp_cashier"), .active = true},
        std::nullopt));
    settle();
    const auto stored = catalog().staffById(member.id);
    ASSERT_TRUE(stored.has_value());
    // The stored entry must equal the answer converted by professionalOf, so the local catalog
    // holds just what the server confirmed.
    EXPECT_EQ(*stored, professionalOf(member));
    EXPECT_EQ(stored->employeeId, QStringLiteral("emp_cashier"));
    EXPECT_TRUE(settleUntil([&] { return count("GET", "/pos/staff") == 2; }));

    // Updates go to the record's own path.
    (void)test::waitFor(saveService(*scope, Json{{"price_minor", 50000}}, service.id));
    EXPECT_EQ(last("PATCH", "/pos/services/" + service.id)->body, (Json{{"price_minor", 50000}}));
    (void)test::waitFor(saveStaffMember(
        *scope, StaffMemberRequest{.name = "Rosa", .employeeId = QString("emp_cashier"), .active = false}, member.id));
    settle();
    EXPECT_EQ(catalog().services[0].priceMinor, 50000);
    // Turning a member off keeps the entry in the catalog with active set to false; it is not
    // removed.
    EXPECT_FALSE(catalog().staffById(member.id)->active);
}

TEST_F(ServicesStateTest, AFailedSaveChangesNothingLocally) {
    storeServices("v");
    useContext(servicesContext(false, "v"));
    const PosContext before = *current();
    const auto revisionBefore = revision();
    // One fault for each of the two saves below, whatever path they use.
    api.failNext(FakeFault::error("POS_SERVICE_INVALID", 422), 2);
    EXPECT_TRUE(failureOf(saveService(*scope, Json{{"name", ""}}, std::nullopt)).has_value());
    EXPECT_TRUE(failureOf(saveStaffMember(*scope, StaffMemberRequest{}, std::nullopt)).has_value());
    settle(2);
    EXPECT_EQ(*current(), before);
    // An unchanged revision means that no cell was told to reload a catalog that had not changed.
    EXPECT_EQ(revision(), revisionBefore);
    EXPECT_TRUE(test::waitFor(db->servicesCatalog()).isEmpty());
}

TEST_F(ServicesStateTest, StaffSettingsSendOnlyWhatIsGivenAndReachTheContext) {
    // The two optionals are left out of the request when absent, whereas presets are sent each
    // time, so an empty list goes out as an empty array and clears the presets.
    struct Case {
        const char *name;
        std::optional<bool> requireStaff;
        std::vector<std::int64_t> presets;
        std::optional<bool> tips;
        Json sent;
    };
    const Case cases[] = {
        {"all",
         false,
         {500, 1000},
         true,
         Json{{"tip_presets_bp", {500, 1000}}, {"tips_enabled", true}, {"require_staff_on_services", false}}},
        {"presets_only", std::nullopt, {}, std::nullopt, Json{{"tip_presets_bp", Json::array()}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useContext(ownerContext());
        test::waitFor(saveStaffSettings(*scope, c.requireStaff, c.presets, c.tips));
        const auto *patch = last("PATCH", "/pos/settings");
        ASSERT_NE(patch, nullptr);
        // Comparing the text instead of the objects makes the order of the keys part of the check.
        EXPECT_EQ(patch->body.dump(), c.sent.dump());  // keys in order
        settle(2);
        const PosSettings settings = current()->bootstrap.settings;
        EXPECT_EQ(settings.tipPresetsBp, c.presets);
        // Checked only when the case gave a value, because a key that was not sent leaves the
        // context's own setting in place.
        if (c.tips) {
            EXPECT_EQ(settings.tipsEnabled, *c.tips);
        }
        if (c.requireStaff) {
            EXPECT_EQ(settings.requireStaffOnServices, *c.requireStaff);
        }
    }
}

// ---- Staff pay ----

TEST(PayoutBody, KeysInOrderAndANoteOnlyWhenOneIsLeftAfterTrimming) {
    const ReportRange range{.preset = ReportPreset::custom, .from = QDate(2024, 3, 1), .to = QDate(2024, 3, 7)};
    EXPECT_EQ(payoutBody(150000, "pay-1", PayoutMethod::cashRegister, "   ", range).dump(),
              R"({"id":"pay-1","period_from":"2024-03-01","period_to":"2024-03-07","amount_minor":150000,)"
              R"("method":"cash_register"})");
    EXPECT_EQ(payoutBody(1, "pay-2", PayoutMethod::transfer, "  quincena ", range).at("note"), "quincena");
    EXPECT_EQ(payoutBody(1, "p", PayoutMethod::cash, "", range).at("method"), "cash");
    EXPECT_EQ(payoutBody(1, "p", PayoutMethod::other, "", range).at("method"), "other");
}

TEST_F(ServicesStateTest, PayoutsFollowTheReportPeriodAndRefreshTheReport) {
    useContext(servicesContext(true, "s1"));
    // The later date is given first; the range puts the two in order, so the requests below ask
    // from 2024-03-01 to 2024-03-07.
    test::waitFor(scope->read(reportRangeProvider.notifier())->pickCustom(QDate(2024, 3, 7), QDate(2024, 3, 1)));
    // Both cells have listeners, so each loads once now and again whenever a payout or the period
    // changes. The counts of 1, 2 and 3 below rest on these first loads being complete.
    auto report = scope->listen(staffReportProvider, [](const auto &, const auto &) {});
    auto detail = scope->listen(staffDetailProvider("pro_pedro"), [](const auto &, const auto &) {});
    ASSERT_TRUE(settleUntil(
        [&] { return count("GET", "/pos/reports/staff") == 1 && count("GET", "/pos/reports/staff/pro_pedro") == 1; }));
    const FakeRequest *asked = last("GET", "/pos/reports/staff");
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->queryValue("from"), QStringLiteral("2024-03-01"));
    EXPECT_EQ(asked->queryValue("to"), QStringLiteral("2024-03-07"));
    EXPECT_EQ(last("GET", "/pos/reports/staff/pro_pedro")->queryValue("to"), QStringLiteral("2024-03-07"));

    const ReportRange range = scope->read(reportRangeProvider);
    // The key given here serves both as the request's header and as the payout's id, which is
    // checked below.
    KeyedWrite<StaffPayout> write({}, QStringLiteral("pay-form-1"));
    const StaffPayout payout = recordOrThrow(test::waitFor(recordPayout(*scope, write, 80000, PayoutMethod::cash, " ",
                                                                        range, QStringLiteral("pro_pedro"))))
                                   .value();
    const FakeRequest *post = last("POST", "/pos/staff/pro_pedro/payouts");
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->header("Idempotency-Key"), "pay-form-1");
    // The note passed in was a single blank, so no note is sent.
    EXPECT_FALSE(post->body.contains("note"));
    EXPECT_EQ(post->body.at("period_from"), "2024-03-01");
    EXPECT_EQ(payout.id, "pay-form-1");
    EXPECT_TRUE(settleUntil(
        [&] { return count("GET", "/pos/reports/staff") == 2 && count("GET", "/pos/reports/staff/pro_pedro") == 2; }));

    // Cancelling returns the server's warnings, here none, and makes the report load a third time.
    EXPECT_TRUE(test::waitFor(cancelPayout(*scope, payout.id, QStringLiteral("pro_pedro"))).empty());
    EXPECT_TRUE(settleUntil([&] { return count("GET", "/pos/reports/staff") == 3; }));

    // The canned warnings mix a text with the number 3. Only the text is returned, so an entry of
    // another type is skipped and does not make the cancellation fail.
    api.respondWith("POST", "/pos/staff/payouts/pay-x/void", 200,
                    Json{{"data", {{"payout", {{"id", "pay-x"}}}, {"warnings", {"Ya pagado en caja", 3}}}}});
    EXPECT_EQ(test::waitFor(cancelPayout(*scope, "pay-x", QStringLiteral("pro_pedro"))),
              std::vector<QString>({"Ya pagado en caja"}));

    // A new period fetches both again.
    test::waitFor(scope->read(reportRangeProvider.notifier())->pick(ReportPreset::today));
    // The expected day comes from the test's clock, not from the machine's date, so the check
    // doesn't depend on when it runs.
    const QString today = clock.now().date().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(settleUntil([&] {
        return last("GET", "/pos/reports/staff")->queryValue("from") == today &&
               last("GET", "/pos/reports/staff/pro_pedro")->queryValue("from") == today;
    }));
}

}  // namespace
}  // namespace ovra
