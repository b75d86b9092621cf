/*
 * Checks how an appointment read from JSON gets its total and when a payment on it counts as a
 * deposit, then how a deposit record survives being written and read back. One table of JSON
 * objects drives the totals; the plain tests cover absent, null and empty fields.
 */
#include "core/models/appointment.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

using test::parse;

struct TotalCase {
    const char *name;
    const char *json;
    std::int64_t total;
    bool hasDeposit;
};
class AppointmentTotal : public ::testing::TestWithParam<TotalCase> {};
TEST_P(AppointmentTotal, TotalAndDeposit) {
    const auto a = TodayAppointment::fromJson(parse(GetParam().json));
    EXPECT_EQ(a.totalMinor(), GetParam().total);
    EXPECT_EQ(a.hasDeposit(), GetParam().hasDeposit);
}
// The two items and the extra come to 50000 + 30000 + 10000 = 90000. It has to be a bare string
// literal, because the rows glue it between their own pieces by literal concatenation.
#define ITEMS R"("items": [{"price_minor": 50000}, {"price_minor": 30000, "extras": [{"price_minor": 10000}]}])"
// A total_minor that is present wins even when it is 0. A deposit is a payment above nothing and
// below the total: 20000 of 90000 is one, while 90000, 95000 and 100 against a total of 0 are not.
INSTANTIATE_TEST_SUITE_P(TodayAppointment, AppointmentTotal,
                         ::testing::Values(TotalCase{"items_decide", "{" ITEMS "}", 90000, false},
                                           TotalCase{"given_zero_wins", R"({"total_minor": 0, )" ITEMS "}", 0, false},
                                           TotalCase{"partly_paid", R"({"paid_minor": 20000, )" ITEMS "}", 90000, true},
                                           TotalCase{"fully_paid", R"({"paid_minor": 90000, )" ITEMS "}", 90000, false},
                                           TotalCase{"overpaid", R"({"paid_minor": 95000, )" ITEMS "}", 90000, false},
                                           TotalCase{"no_items", R"({"paid_minor": 100})", 0, false}),
                         [](const auto &info) { return std::string(info.param.name); });
#undef ITEMS

TEST(TodayAppointment, ReadsNumberClientAndItems) {
    const auto a = TodayAppointment::fromJson(parse(R"({"id": "a1", "number": 17, "status": "booked",
        "starts_at": "2024-05-01T14:00:00Z", "staff_id": "s1", "staff_name": "Eva",
        "items": [{"service_id": "sv", "service_variant_id": "", "name": "Corte", "price_minor": 500}]})"));
    // The JSON number 17 is kept as text, while an empty service_variant_id reads as no variant.
    EXPECT_EQ(a.number, QString("17"));
    EXPECT_EQ(a.client, std::nullopt);
    EXPECT_EQ(a.items.at(0).serviceVariantId, std::nullopt);
    EXPECT_EQ(a.startsAt, QDateTime(QDate(2024, 5, 1), QTime(14, 0), Qt::UTC));
    EXPECT_EQ(TodayAppointment::fromJson(parse(R"({"number": null, "client": null})")).number, std::nullopt);
    // An empty client object is still a client, with an empty name, unlike an absent or null one.
    const auto empty = TodayAppointment::fromJson(parse(R"({"client": {}})"));
    ASSERT_TRUE(empty.client.has_value());
    EXPECT_EQ(empty.client->name, "");
    EXPECT_EQ(empty.client->phone, std::nullopt);
}

TEST(AppointmentDeposit, RoundTripsThroughTheParkedForm) {
    const AppointmentDeposit d{"a1", QString("17"), 20000};
    EXPECT_EQ(d.toJson().dump(), R"({"appointment_id":"a1","number":"17","amount_minor":20000})");
    EXPECT_EQ(AppointmentDeposit::fromJson(d.toJson()), d);
    const AppointmentDeposit noNumber{"a2", std::nullopt, 5};
    EXPECT_EQ(AppointmentDeposit::fromJson(noNumber.toJson()), noNumber);
}

}  // namespace
}  // namespace ovra
