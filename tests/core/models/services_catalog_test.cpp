/*
 * Checks how services, staff and categories are read from JSON, written back as text, priced and
 * looked up. JSON literals go through parse into the fromJson readers, and the results are
 * compared by field or as whole objects, so the records' own equality is part of what is relied
 * on. A table of small cases pins what the service reader does with members that are missing or of
 * the wrong type, and the last test shows where that leniency ends in a JsonTypeError. The tests
 * share no state and need no order.
 */
#include "core/models/json.h"
#include "core/models/services_catalog.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ovra {
namespace {

using test::parse;

// Keeps the incoming order, so one comparison can check both who is in a list and how it is
// sorted.
std::vector<QString> names(const std::vector<Professional> &staff) {
    std::vector<QString> out;
    for (const auto &p : staff) out.push_back(p.name);
    return out;
}

TEST(PosService, RoundTripsAsTheCacheRow) {
    const PosService cut{.id = "42",
                         .name = "Corte",
                         .categoryId = "c1",
                         .categoryName = "Cabello",
                         .priceMinor = 50000,
                         .durationMin = 30,
                         .taxRate = 16.5,
                         .color = "#aa0000",
                         .active = false,
                         .staffShareBp = 4000,
                         .staffIds = {"p1", "p2"},
                         .variants = {{"v1", "Largo", 80000, 45}},
                         .extras = {{"e1", "Lavado", 15000}, {std::nullopt, "Cera", 5000}}};
    // The dump is compared as exact text, so member names, their order and the form of numbers are
    // all fixed. Reordering members would pass the round trip below but fail here. An extra
    // without an id is written with a null id rather than without the member.
    EXPECT_EQ(
        cut.toJson().dump(),
        R"({"id":"42","name":"Corte","category_id":"c1","category_name":"Cabello","price_minor":50000,)"
        R"("duration_min":30,"tax_rate":16.5,"color":"#aa0000","active":false,"staff_share_bp":4000,)"
        R"("staff_ids":["p1","p2"],"variants":[{"id":"v1","name":"Largo","price_minor":80000,"duration_min":45}],)"
        R"("extras":[{"id":"e1","name":"Lavado","price_minor":15000},{"id":null,"name":"Cera","price_minor":5000}]})");
    EXPECT_EQ(PosService::fromJson(cut.toJson()), cut);

    // Members holding nothing stay nothing.
    const PosService bare{.id = "1", .name = "Barba"};
    EXPECT_EQ(PosService::fromJson(bare.toJson()), bare);

    // The initialisers are positional, so moving a field in Professional changes what this line
    // builds.
    const Professional pro{"p1", "Ana", "https://x/a.jpg", false, 2, "e1", false};
    EXPECT_EQ(Professional::fromJson(pro.toJson()), pro);
    const ServiceCategory category{"c1", "Cabello", 3};
    EXPECT_EQ(ServiceCategory::fromJson(category.toJson()), category);
}

TEST(PosService, PricesAChoice) {
    const PosService cut{.priceMinor = 50000, .variants = {{"v1", "Largo", 80000, std::nullopt}}};
    // With no extras and no variant chosen, the base price is the answer.
    EXPECT_EQ(cut.priceFor({}), 50000);
    // The variant's price replaces the base price and the extras are added on top: 80000 + 15000 +
    // 5000 = 100000. Adding the variant to the base would give 150000.
    EXPECT_EQ(cut.priceFor({{"e1", "Lavado", 15000}, {"e2", "Cera", 5000}}, cut.variants[0]), 100000);
    EXPECT_FALSE(PosService{}.hasOptions());
    EXPECT_TRUE(cut.hasOptions());
    // The inner braces make one default-built extra, and that alone counts as having options.
    EXPECT_TRUE(PosService{.extras = {{}}}.hasOptions());
    // Absurd server prices saturate instead of wrapping around.
    EXPECT_EQ(PosService{.priceMinor = INT64_MAX}.priceFor({{std::nullopt, "x", 1}}), INT64_MAX);
}

TEST(ServicesCatalog, ActiveListsLookupsAndEmptiness) {
    // The input mixes a number id with a text one, repeats id 1, and gives two staff members the
    // same position, so that id conversion, duplicates and sorting all show in the checks below.
    const auto catalog = ServicesCatalog::fromJson(parse(R"({
        "version": "v7",
        "services": [{"id": 1, "name": "Corte"}, {"id": "2", "name": "Tinte", "active": false}, {"id": 1, "name": "Dup"}],
        "categories": [{"id": "c", "name": "Cabello", "position": 1}],
        "staff": [{"id": "a", "name": "Zoe", "position": 1}, {"id": "b", "name": "Ana", "position": 1},
                  {"id": "c", "name": "Beto", "position": 0}, {"id": "d", "name": "Aaron", "active": false}]})"));
    EXPECT_EQ(catalog.version, "v7");
    // The inactive service is dropped, but the two that share an id both stay: the list filters
    // and does not remove duplicates.
    ASSERT_EQ(catalog.activeServices().size(), 2u);
    EXPECT_EQ(catalog.activeServices()[1].name, "Dup");
    // Staff are ordered by position and then by name. Beto has 0 and comes first; Ana and Zoe
    // share 1, so the name puts Ana ahead although Zoe is first in the input. Aaron is inactive
    // and left out.
    EXPECT_EQ(names(catalog.activeStaff()), (std::vector<QString>{"Beto", "Ana", "Zoe"}));
    // The number 1 was read as the text "1", and the first of the two services with that id wins.
    EXPECT_EQ(catalog.serviceById("1")->name, "Corte");
    EXPECT_EQ(catalog.serviceById("9"), std::nullopt);
    // Lookup by id also finds inactive staff, unlike activeStaff.
    EXPECT_EQ(catalog.staffById("d")->name, "Aaron");
    EXPECT_FALSE(catalog.isEmpty());

    // Emptiness looks at active entries: one inactive service and one inactive staff member still
    // make an empty catalog.
    EXPECT_TRUE(ServicesCatalog::fromJson(parse(R"({"services": [{"active": false}], "staff": [{"active": false}]})"))
                    .isEmpty());
    // One staff member is enough without any service, and a missing "active" counts as active.
    EXPECT_FALSE(ServicesCatalog::fromJson(parse(R"({"staff": [{"id": "p"}]})")).isEmpty());
}

// The name becomes the suffix of the generated test, so it must be unique within the table and use
// only letters, digits and underscores.
struct ServicesCatalogLenientCase {
    const char *name;
    const char *json;
    std::function<void(const PosService &)> check;
};

class ServiceLenientReading : public ::testing::TestWithParam<ServicesCatalogLenientCase> {};

TEST_P(ServiceLenientReading, TakesTheRule) {
    GetParam().check(PosService::fromJson(parse(GetParam().json)));
}

// Neighbouring cases show where each rule turns. A rate of 0 or 0.0 is a real zero rate, while the
// text "0" is no rate at all. A service id given as a number becomes its JSON text, so 3.0 keeps
// its fraction, and a missing id becomes the text "null".
INSTANTIATE_TEST_SUITE_P(
    Services, ServiceLenientReading,
    ::testing::Values(ServicesCatalogLenientCase{"integer_zero_rate", R"({"tax_rate": 0})",
                                                 [](const PosService &s) { EXPECT_EQ(s.taxRate, 0.0); }},
                      ServicesCatalogLenientCase{"real_zero_rate", R"({"tax_rate": 0.0})",
                                                 [](const PosService &s) { EXPECT_EQ(s.taxRate, 0.0); }},
                      ServicesCatalogLenientCase{"text_rate_is_nothing", R"({"tax_rate": "0"})",
                                                 [](const PosService &s) { EXPECT_EQ(s.taxRate, std::nullopt); }},
                      ServicesCatalogLenientCase{"number_id_as_digits", R"({"id": 42})",
                                                 [](const PosService &s) { EXPECT_EQ(s.id, "42"); }},
                      ServicesCatalogLenientCase{"real_id_keeps_fraction", R"({"id": 3.0})",
                                                 [](const PosService &s) { EXPECT_EQ(s.id, "3.0"); }},
                      ServicesCatalogLenientCase{"missing_id_reads_null", R"({})",
                                                 [](const PosService &s) { EXPECT_EQ(s.id, "null"); }},
                      ServicesCatalogLenientCase{"extra_number_id_is_nothing",
                                                 R"({"extras": [{"id": 5, "name": "Lavado"}, {"id": ""}]})",
                                                 [](const PosService &s) {
                                                     // ASSERT stops the check here if the count is off,
                                                     // so the indexing below never runs past the end.
                                                     ASSERT_EQ(s.extras.size(), 2u);
                                                     // An extra's id accepts no number, although the
                                                     // service's own id turns 42 into "42".
                                                     EXPECT_EQ(s.extras[0].id, std::nullopt);
                                                     // An empty text also counts as no id.
                                                     EXPECT_EQ(s.extras[1].id, std::nullopt);
                                                 }},
                      ServicesCatalogLenientCase{"null_active_is_active", R"({"active": null})",
                                                 [](const PosService &s) { EXPECT_TRUE(s.active); }},
                      ServicesCatalogLenientCase{"text_price_read_as_integer",
                                                 R"({"price_minor": "1500", "duration_min": "30"})",
                                                 [](const PosService &s) {
                                                     // The same kind of text is treated differently by
                                                     // field: the price takes "1500" as 1500, but a
                                                     // duration of "30" reads as nothing.
                                                     EXPECT_EQ(s.priceMinor, 1500);
                                                     EXPECT_EQ(s.durationMin, std::nullopt);
                                                 }},
                      ServicesCatalogLenientCase{"staff_ids_keep_only_texts", R"({"staff_ids": ["a", 2, null, ""]})",
                                                 [](const PosService &s) {
                                                     // The number and the null are skipped, while the
                                                     // empty text is still a text and stays.
                                                     EXPECT_EQ(s.staffIds, (std::vector<QString>{"a", ""}));
                                                 }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PosService, NumberForNameFailsTheWholeCatalog) {
    // A number as a name is not skipped like an extra's number id. The exception leaves fromJson,
    // so the first service is lost as well.
    EXPECT_THROW((void)ServicesCatalog::fromJson(parse(R"({"services": [{"id": "1"}, {"name": 5}]})")), JsonTypeError);
}

}  // namespace
}  // namespace ovra
