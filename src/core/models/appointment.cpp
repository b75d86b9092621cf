/*
 * Reads appointments and deposits from JSON and adds up prices in minor units. Totals build up
 * from extras to item to appointment through checkedAdd(), but a total stated by the server
 * replaces that sum, and hasDeposit() is measured against whichever applies. Only the deposit is
 * also written back to JSON.
 */
#include "core/models/appointment.h"

#include "core/models/json.h"
#include "core/money/pos_totals.h"

namespace ovra {

using namespace rules;

AppointmentClient AppointmentClient::fromJson(const Json &j) {
    return AppointmentClient{idText(j, "id"), textOrEmpty(j, "name"), optionalText(j, "phone")};
}

AppointmentItem AppointmentItem::fromJson(const Json &j) {
    AppointmentItem i;
    i.serviceId = optionalText(j, "service_id");
    i.serviceVariantId = optionalText(j, "service_variant_id");
    i.name = textOrEmpty(j, "name");
    i.priceMinor = integer(j, "price_minor");
    i.extras = recordList<ServiceExtra>(j, "extras");
    return i;
}

std::int64_t AppointmentItem::totalMinor() const {
    std::int64_t sum = priceMinor;
    for (const auto &extra : extras) sum = checkedAdd(sum, extra.priceMinor);
    return sum;
}

TodayAppointment TodayAppointment::fromJson(const Json &j) {
    (void)strictOptionalText(j, "status");
    TodayAppointment a;
    a.givenTotalMinor = integerOrNothing(j, "total_minor");
    a.id = idText(j, "id");
    // A null number leaves the field empty instead of going through idText().
    if (!field(j, "number").is_null()) a.number = idText(j, "number");
    // Without a start time, two readings of the same record can compare unequal, as each takes the
    // current time.
    a.startsAt = timeOrNothing(j, "starts_at").value_or(QDateTime::currentDateTime());
    a.client = optionalNested<AppointmentClient>(j, "client");
    a.staffId = optionalText(j, "staff_id");
    a.staffName = optionalText(j, "staff_name");
    a.items = recordList<AppointmentItem>(j, "items");
    a.paidMinor = integer(j, "paid_minor");
    return a;
}

std::int64_t TodayAppointment::totalMinor() const {
    // A stated total of 0 is used as well; only an absent one falls back to the items.
    if (givenTotalMinor) return *givenTotalMinor;
    std::int64_t sum = 0;
    for (const auto &item : items) sum = checkedAdd(sum, item.totalMinor());
    return sum;
}

bool TodayAppointment::hasDeposit() const {
    // With a total of 8000, a payment of 3000 is a deposit, while 0 or 8000 is not.
    return paidMinor > 0 && paidMinor < totalMinor();
}

AppointmentDeposit AppointmentDeposit::fromJson(const Json &j) {
    return AppointmentDeposit{idText(j, "appointment_id"), optionalText(j, "number"), integer(j, "amount_minor")};
}

Json AppointmentDeposit::toJson() const {
    Json j = Json::object();
    // Qualified because the member toJson() hides the free functions of that name in here.
    j["appointment_id"] = ovra::toJson(appointmentId);
    j["number"] = ovra::toJson(number);
    j["amount_minor"] = amountMinor;
    return j;
}

}  // namespace ovra
