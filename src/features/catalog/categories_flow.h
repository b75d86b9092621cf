#pragma once

// The categories screen's state: the entries in the order shown, the colour of each place, and the reorders.
// A drag shows its order at once; the orders go to the server one at a time, the latest one after the running one
// (drags made meanwhile merge into it). A refused order makes the screen read the list again, so it always ends on
// an order the server holds.

#include "core/models/team.h"
#include "core/state/cells/cells.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace ovra {

class AppLocalizations;

// ---- Colour tones ----
[[nodiscard]] const QStringList &toneHexes();
[[nodiscard]] QStringList toneNames(const AppLocalizations &l10n);
// The tone of a stored colour: its index when the upper-cased text is one of the codes; none otherwise.
[[nodiscard]] std::optional<int> toneIndexOf(const std::optional<QString> &color);
// The colour of the entry at `index` of the shown list: its own when colours are supported and it reads as six
// hexadecimal digits (an optional leading "#"), else the palette colour of its place.
[[nodiscard]] QColor categoryTone(const std::vector<CategoryEntry> &items, int index, bool supportsColor);

// ---- Reorder ----
// The list after moving the entry at `from` to `to`, where `to` counts places before the entry was taken out.
[[nodiscard]] std::vector<CategoryEntry> movedCategory(std::vector<CategoryEntry> items, int from, int to);

struct CategoriesViewState {
    std::optional<CategoriesData> data{};  // the last list read from the server
    std::vector<CategoryEntry> items{};    // in the order shown
    bool sending = false;
    bool operator==(const CategoriesViewState &) const = default;
};

class CategoriesFlow final : public Notifier<CategoriesViewState> {
public:
    CategoriesFlow() : Notifier<CategoriesViewState>(CategoriesViewState{}) {}
    // A fresh list from the server replaces the order shown.
    void received(const CategoriesData &data);
    // Shows the moved order and sends it, or leaves it for the running send to send next. Completes when this
    // call's sending is over; throws the refusal (the list is then read again).
    QCoro::Task<> reorder(int from, int to);

private:
    bool pending_ = false;
    bool resync_ = false;
};
extern const NotifierCell<CategoriesFlow> categoriesFlowProvider;  // Life::AutoDispose

// ---- The edit sheet ----
// Whether the sheet has something to save: a non-blank name that differs (trimmed) from the stored one, or, with
// colours, a colour that differs from the stored one.
[[nodiscard]] bool categoryChanged(const CategoryEntry &entry, const QString &name, const std::optional<QString> &color,
                                   bool supportsColor);

}  // namespace ovra
