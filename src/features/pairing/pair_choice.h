#pragma once

// The owner's choice of business and register when pairing with an account: which business, whether an
// existing free register is taken over or a new one is made, and the new register's name.

#include "core/models/staff.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ovra {

struct PairChoice {
    std::optional<PairBusiness> business;  // none while nothing is chosen
    std::optional<PairRegister> reg;       // the free register to take over; none for none yet or a new one
    bool createNew = false;                // a new register is to be made
    QString typedName;                     // the new register's name
    bool several = false;                  // the owner has more than one business

    bool operator==(const PairChoice &) const = default;
};

// Resolves the owner's last picks against the businesses on offer. `businessId` and `registerId` are the ids
// picked last; `createNew` whether "new register" was picked; `defaultNameFor(n)` names register number n;
// `typedName` the name typed so far.
//  - business: the one with `businessId`, else the only one, else none;
//  - register: with `createNew`, none (a new one); else the free register `registerId`, else the only free one,
//    else none when several are free (the owner picks), else none and a new one when none is free;
//  - an empty typed name becomes defaultNameFor(all registers of the business + 1).
[[nodiscard]] PairChoice resolvePairChoice(const std::vector<PairBusiness> &businesses,
                                           const std::optional<QString> &businessId, bool createNew,
                                           const std::optional<QString> &registerId,
                                           const std::function<QString(int)> &defaultNameFor,
                                           const std::optional<QString> &typedName);

}  // namespace ovra
