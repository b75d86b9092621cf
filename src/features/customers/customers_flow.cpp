/*
 * Holds the search state and turns it into the one query the list uses. Typing goes through a
 * timer that each new change replaces, while picking or clearing a number and reopening the page
 * write the query at once.
 */
#include "features/customers/customers_flow.h"

#include "core/state/customers/customers.h"

namespace ovra {
using namespace Qt::StringLiterals;

void CustomersSearchFlow::setQuery_(const QString &query) {
    ref().set(customersQueryProvider, query);
}

void CustomersSearchFlow::opened() {
    timer_.cancel();
    setState(CustomersSearchState{});
    setQuery_(QString());
}

void CustomersSearchFlow::typeName(const QString &text, Clock &clock) {
    // The field shown again with the text it already holds (or cleared by a number search) searches nothing.
    if (text == state().name) return;
    CustomersSearchState next = state();
    next.name = text;
    setState(std::move(next));
    timer_.cancel();
    std::weak_ptr<NotifierBase> weak = weak_from_this();
    // The callback may fire after the notifier is gone, so it holds a weak pointer and checks it
    // first. It reads the name as it is by then; " a " trims to one character and writes an empty
    // query.
    timer_ = clock.singleShot(std::chrono::milliseconds(kNameDebounceMs), nullptr, [this, weak] {
        const auto self = weak.lock();
        if (!self || !mounted()) return;
        const QString trimmed = state().name.trimmed();
        setQuery_(trimmed.size() < 2 ? QString() : trimmed);
    });
}

void CustomersSearchFlow::pickNumber(const QString &digits) {
    // A pending name search would otherwise overwrite the digits.
    timer_.cancel();
    setState(CustomersSearchState{.name = QString(), .number = digits});
    setQuery_(digits);
}

void CustomersSearchFlow::clearNumber() {
    CustomersSearchState next = state();
    next.number.clear();
    setState(std::move(next));
    setQuery_(QString());
}

const NotifierCell<CustomersSearchFlow> customersSearchFlowProvider{
    u"customersSearchFlowProvider"_s, [](Ref &) { return std::make_shared<CustomersSearchFlow>(); }, Life::AutoDispose};

}  // namespace ovra
