/*
 * Works out the pairing choice from the offered businesses and the last picks, keeping no state
 * between calls. The business is settled first, because the register and the default name both
 * depend on it.
 */
#include "features/pairing/pair_choice.h"

#include <algorithm>

namespace ovra {

PairChoice resolvePairChoice(const std::vector<PairBusiness> &businesses, const std::optional<QString> &businessId,
                             bool createNew, const std::optional<QString> &registerId,
                             const std::function<QString(int)> &defaultNameFor,
                             const std::optional<QString> &typedName) {
    PairChoice choice;
    choice.several = businesses.size() > 1;
    choice.typedName = typedName.value_or(QString());

    const auto picked = std::find_if(businesses.begin(), businesses.end(),
                                     [&](const PairBusiness &b) { return businessId && b.id == *businessId; });
    if (picked != businesses.end())
        choice.business = *picked;
    else if (businesses.size() == 1)
        choice.business = businesses.front();
    if (!choice.business) return choice;

    // These pointers refer to the registers inside choice.business, so that copy must not be
    // reassigned while they are in use.
    std::vector<const PairRegister *> free;
    for (const PairRegister &r : choice.business->registers)
        if (!r.deviceId) free.push_back(&r);
    const auto remembered = std::find_if(free.begin(), free.end(),
                                         [&](const PairRegister *r) { return registerId && r->id == *registerId; });
    // An explicit wish for a new register wins over a remembered one.
    if (createNew) {
        choice.createNew = true;
    } else if (remembered != free.end()) {
        choice.reg = **remembered;
    } else if (free.size() == 1) {
        choice.reg = *free.front();
    } else if (free.empty()) {
        choice.createNew = true;
    }
    // Taken registers count too: with three registers, one of them free, the suggested name is
    // number 4. A name of spaces counts as empty.
    if (choice.typedName.trimmed().isEmpty() && defaultNameFor)
        choice.typedName = defaultNameFor(int(choice.business->registers.size()) + 1);
    return choice;
}

}  // namespace ovra
