#pragma once

// The catalog of a service business (barbershop, salon): services with their variants and add-ons, service
// categories and the professionals who perform them.

#include "core/models/json_fwd.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// A priced variant of a service (a length, a size).
struct ServiceVariant {
    QString id{};
    QString name{};
    std::int64_t priceMinor = 0;
    std::optional<std::int64_t> durationMin{};

    static ServiceVariant fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const ServiceVariant &) const = default;
};

// An add-on that can be added to a service.
struct ServiceExtra {
    std::optional<QString> id{};  // only a non-empty text counts as an id
    QString name{};
    std::int64_t priceMinor = 0;

    static ServiceExtra fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const ServiceExtra &) const = default;
};

// One sellable service.
struct PosService {
    QString id{};
    QString name{};
    std::optional<QString> categoryId{};
    std::optional<QString> categoryName{};
    std::int64_t priceMinor = 0;
    std::optional<std::int64_t> durationMin{};
    std::optional<double> taxRate{};  // percent, 0 to 100 (else nothing); 0 sells the service as a tax-exempt line
    std::optional<QString> color{};
    bool active = true;
    std::optional<std::int64_t> staffShareBp{};  // nothing: the professional's plan decides
    std::vector<QString> staffIds{};             // the professionals who perform it
    std::vector<ServiceVariant> variants{};
    std::vector<ServiceExtra> extras{};

    static PosService fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;

    // The variant's price when one is chosen, else the service's own, plus the chosen extras.
    [[nodiscard]] std::int64_t priceFor(const std::vector<ServiceExtra> &extras,
                                        const std::optional<ServiceVariant> &variant = std::nullopt) const;
    // A variant or an extra to choose: the services grid opens the service sheet instead of adding at once.
    [[nodiscard]] bool hasOptions() const { return !variants.empty() || !extras.empty(); }

    bool operator==(const PosService &) const = default;
};

struct ServiceCategory {
    QString id{};
    QString name{};
    std::int64_t position = 0;

    static ServiceCategory fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const ServiceCategory &) const = default;
};

// A staff member who performs services.
struct Professional {
    QString id{};
    QString name{};
    std::optional<QString> photoUrl{};
    bool active = true;
    std::int64_t position = 0;
    std::optional<QString> employeeId{};  // the register employee linked to this professional
    bool takesAppointments = true;

    static Professional fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const Professional &) const = default;
};

// The whole services catalog as the services endpoint returns it.
struct ServicesCatalog {
    std::vector<PosService> services{};
    std::vector<ServiceCategory> categories{};
    std::vector<Professional> staff{};
    std::optional<QString> version{};  // compared with the version the start-up data announces

    static ServicesCatalog fromJson(const Json &j);

    // Active services in list order.
    [[nodiscard]] std::vector<PosService> activeServices() const;
    // Active professionals by position, then by name.
    [[nodiscard]] std::vector<Professional> activeStaff() const;
    // No active service and no active professional.
    [[nodiscard]] bool isEmpty() const;
    [[nodiscard]] std::optional<PosService> serviceById(const QString &id) const;
    [[nodiscard]] std::optional<Professional> staffById(const QString &id) const;

    bool operator==(const ServicesCatalog &) const = default;
};

}  // namespace ovra
