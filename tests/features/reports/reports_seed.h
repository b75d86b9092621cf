/*
 * Replaces the fake server's sales, payouts and change history with one fixed set, so that tests
 * can rely on exact counts and order numbers. One function turns a gross amount, a tip and a staff
 * id into a sale, and the seeding function calls it with a running number whose parity also picks
 * cash or card. The three lists are emptied first, so a test adds its own payouts after seeding,
 * not before.
 */
#pragma once

// The reports tests' fake server data on the fake clock's week (Monday 11 to Friday 15 March 2024): Wednesday is
// the best day; Pedro has 45 services with a tip a day, Carla 2, one service has nobody; 25 changes in the history.

#include "fake_api/fake_api.h"

#include <QDateTime>

namespace ovra::test {

inline Json marchSale(int number, QDateTime at, const char *staff, std::int64_t gross, std::int64_t tip = 0) {
    Json items = Json::array({{{"name", "Corte de pelo"}, {"kind", "service"}, {"qty", 1}, {"gross_minor", gross}}});
    // Without a professional the key is left out of the item, not set to null.
    if (staff) items[0]["staff_id"] = staff;
    // Tax is taken as already inside the gross amount at 18%: 50000 × 18 / 118 gives 7627 in whole
    // units. The tip is added to the total but is not taxed.
    return {{"at", at.toUTC().toString(Qt::ISODateWithMs).toStdString()},
            {"order_number", QStringLiteral("V-%1").arg(number).toStdString()},
            {"customer_name", nullptr},
            {"items", items},
            {"total_minor", gross + tip},
            {"tax_minor", gross * 18 / 118},
            {"method", number % 2 ? "cash" : "card"},
            {"cashier", "María Gómez"},
            {"tip_minor", tip},
            {"tip_staff_id", tip > 0 && staff ? Json(staff) : Json(nullptr)}};
}

inline void seedMarch(FakeApi &api) {
    FakeData &d = api.data();
    d.reportSales.clear();
    d.payouts.clear();
    d.audit.clear();
    int number = 100;
    for (int day = 11; day <= 15; ++day) {
        // Four days of 5 and one of 25 make Pedro's 45 sales. The first sale of each day carries
        // the tip, and i % 9 keeps the hours between 9 and 17.
        const int count = day == 13 ? 25 : 5;
        for (int i = 0; i < count; ++i)
            d.reportSales.push_back(marchSale(++number, QDateTime(QDate(2024, 3, day), QTime(9 + i % 9, 10)),
                                              "pro_pedro", 50000, i == 0 ? 10000 : 0));
    }
    d.reportSales.push_back(marchSale(++number, QDateTime(QDate(2024, 3, 15), QTime(9, 40)), "pro_carla", 30000));
    d.reportSales.push_back(marchSale(++number, QDateTime(QDate(2024, 3, 15), QTime(9, 50)), "pro_carla", 30000));
    d.reportSales.push_back(marchSale(++number, QDateTime(QDate(2024, 3, 14), QTime(11, 0)), nullptr, 20000));
    for (int i = 0; i < 25; ++i)
        d.audit.push_back({{"id", QStringLiteral("aud_%1").arg(i).toStdString()},
                           {"action", "plan_changed"},
                           {"created_at", "2024-03-01T12:00:00Z"},
                           {"staff_id", i < 23 ? "pro_pedro" : "pro_carla"},
                           {"staff_name", "Pedro Almonte"},
                           {"actor_name", "Ana Rodríguez"}});
}

}  // namespace ovra::test
