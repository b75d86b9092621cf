#pragma once

// The bills and coins form without drawing: the ten standard pieces and any saved before, which are on (at least
// one always), a value of the user's own added, and the list of pieces on saved high to low.

#include "core/state/cells/cells.h"
#include "core/state/form_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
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

// The form's value is the pieces on. The pieces shown and the add field are the page's view of it: they are the same
// in the saved value and in the draft, so they are never a change to save.
struct CashForm {
    std::set<std::int64_t> on{};
    std::vector<std::int64_t> all{};  // every piece shown, high to low
    QString addText{};
    bool duplicate = false;  // the last value the user tried to add was already shown

    // The typed value parses to at least one minor unit (the button may then still add nothing above the top).
    [[nodiscard]] bool canAdd() const;
    // The typed value is not one clean amount: refused with a sentence, never added as another value.
    [[nodiscard]] bool unclean() const;
    [[nodiscard]] std::vector<std::int64_t> onList() const;  // high to low
    bool operator==(const CashForm &) const = default;
};

// The ten standard pieces and the saved ones shown, the saved ones on.
[[nodiscard]] CashForm cashFormOf(const std::vector<std::int64_t> &saved);

class CashFlow final : public FormNotifier<CashForm> {
public:
    // The scope the save goes through and the saved pieces (the session's copy when `fromCache`).
    void open(Scope &scope, const std::vector<std::int64_t> &saved, bool fromCache);
    [[nodiscard]] bool fromCache() const { return fromCache_; }
    // Off unless it is the only piece on; on when off.
    void toggle(std::int64_t value);
    void setAddText(const QString &text);
    // Adds the typed value and switches it on; one already shown is switched on and said to be there.
    void addValue();
    // Sends the pieces on; the server's list becomes the saved value.
    QCoro::Task<> save();

private:
    // Changes the page's view in the saved value and the draft alike.
    void setView_(const std::function<void(CashForm &)> &change);

    Scope *scope_ = nullptr;
    bool fromCache_ = false;
};

extern const Family<int, NotifierCell<CashFlow>> cashFlowProvider;

}  // namespace ovra
