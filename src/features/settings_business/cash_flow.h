#pragma once

// The bills and coins form without drawing: the ten standard pieces and any saved before, which are on (at least
// one always), a value of the user's own added, and the list of pieces on saved high to low.

#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <set>
#include <vector>

namespace ovra {

class Scope;

// Bills are pieces of RD$50 and more.
inline constexpr std::int64_t kBillFromMinor = 5000;
// A value of the user's own: RD$0.01 to RD$100,000.00.
inline constexpr std::int64_t kPieceMaxMinor = 10000000;

// The distinct values, high to low.
[[nodiscard]] std::vector<std::int64_t> sortedPieces(std::vector<std::int64_t> values);

struct CashFormState {
    std::vector<std::int64_t> baseline{};
    bool fromCache = false;
    std::vector<std::int64_t> all{};  // every piece shown, high to low
    std::set<std::int64_t> on{};
    QString addText{};
    bool duplicate = false;  // the last value the user tried to add was already shown
    bool saving = false;

    [[nodiscard]] bool dirty() const;
    [[nodiscard]] bool canSave() const { return !saving && dirty(); }
    // The typed value parses to at least one minor unit (the button may then still add nothing above the top).
    [[nodiscard]] bool canAdd() const;
    // The typed value is not one clean amount: refused with a sentence, never added as another value.
    [[nodiscard]] bool unclean() const;
    [[nodiscard]] std::vector<std::int64_t> onList() const;  // high to low
    bool operator==(const CashFormState &) const = default;
};

[[nodiscard]] CashFormState openCashForm(const std::vector<std::int64_t> &saved, bool fromCache);

class CashFlow final : public Notifier<CashFormState> {
public:
    void open(const std::vector<std::int64_t> &saved, bool fromCache);
    // Off unless it is the only piece on; on when off.
    void toggle(std::int64_t value);
    void setAddText(const QString &text);
    // Adds the typed value and switches it on; one already shown is switched on and said to be there.
    void addValue();
    QCoro::Task<> save(Scope &scope);
};

extern const Family<int, NotifierCell<CashFlow>> cashFlowProvider;

}  // namespace ovra
