#pragma once

// The customers page's search without its widgets: the name typed (searched after a 300 ms pause, from two
// characters) and the number search (digits, or none). Both end in customersQueryProvider, which the list cell
// watches; the page writes nothing else.

#include "core/async/clock.h"
#include "core/state/cells/cells.h"

#include <QString>

namespace ovra {

struct CustomersSearchState {
    QString name;    // as typed
    QString number;  // digits; empty: no number search
    bool operator==(const CustomersSearchState &) const = default;
};

class CustomersSearchFlow final : public Notifier<CustomersSearchState> {
public:
    static constexpr int kNameDebounceMs = 300;

    CustomersSearchFlow() : Notifier<CustomersSearchState>(CustomersSearchState{}) {}
    // The page opened: a search from an earlier visit is not carried over (the filter is).
    void opened();
    // A change of the name field; the query follows after the pause.
    void typeName(const QString &text, Clock &clock);
    // The number sheet's answer: digits search by number, the empty text ends the number search.
    void pickNumber(const QString &digits);
    void clearNumber();

private:
    void setQuery_(const QString &query);
    TimerHandle timer_;
};

extern const NotifierCell<CustomersSearchFlow> customersSearchFlowProvider;

}  // namespace ovra
