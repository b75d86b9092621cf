#pragma once

// Today's appointments of a service business as the appointments endpoint returns them, and the deposit that an
// appointment paid ahead carries onto the open ticket.

#include "core/models/json_fwd.h"
#include "core/models/services_catalog.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// The person the appointment is for.
struct AppointmentClient {
    QString id;
    QString name;
    std::optional<QString> phone;

    static AppointmentClient fromJson(const Json &j);
    bool operator==(const AppointmentClient &) const = default;
};

// One booked service.
struct AppointmentItem {
    std::optional<QString> serviceId;
    std::optional<QString> serviceVariantId;
    QString name;
    std::int64_t priceMinor = 0;  // the price of the service or of its variant
    std::vector<ServiceExtra> extras;

    static AppointmentItem fromJson(const Json &j);
    // The price plus the prices of its extras.
    [[nodiscard]] std::int64_t totalMinor() const;
    bool operator==(const AppointmentItem &) const = default;
};

// One appointment of the day.
struct TodayAppointment {
    std::optional<std::int64_t> givenTotalMinor;  // the total as the server states it
    QString id;
    std::optional<QString> number;
    QDateTime startsAt;  // the time of reading when the server sent none
    std::optional<AppointmentClient> client;
    std::optional<QString> staffId;  // the professional booked
    std::optional<QString> staffName;
    std::vector<AppointmentItem> items;
    std::int64_t paidMinor = 0;  // the deposit already paid

    static TodayAppointment fromJson(const Json &j);
    // The server's total when it gave one, else the sum of the items.
    [[nodiscard]] std::int64_t totalMinor() const;
    // Partly paid: more than 0 and less than the total. A fully paid appointment has no deposit to carry.
    [[nodiscard]] bool hasDeposit() const;
    bool operator==(const TodayAppointment &) const = default;
};

// A deposit carried by the open ticket, subtracted from what is charged.
struct AppointmentDeposit {
    QString appointmentId;
    std::optional<QString> number;  // shown with the deposit on the charge page
    std::int64_t amountMinor = 0;

    // The form a parked ticket stores: {"appointment_id", "number", "amount_minor"}.
    static AppointmentDeposit fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const AppointmentDeposit &) const = default;
};

}  // namespace ovra
