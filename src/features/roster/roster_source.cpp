/*
 * Holds the latest roster as an AsyncValue and emits changed() when it changes. load, invalidate
 * and refresh lead to run_, which awaits the fetch and stores its data or error. Each refresh or
 * clear raises generation_, so only the newest fetch may store its result.
 */
#include "features/roster/roster_source.h"

#include "core/async/detach.h"

namespace ovra {

RosterSource::RosterSource(Fetch fetch, QObject *parent) : QObject(parent), fetch_(std::move(fetch)) {}

std::optional<RosterEntry> RosterSource::entry(const QString &employeeId) const {
    if (!value_.value()) return std::nullopt;
    for (const RosterEntry &e : value_.value()->staff)
        if (e.id == employeeId) return e;
    return std::nullopt;
}

void RosterSource::load() {
    if (started_ && (value_.isLoading() || value_.hasValue())) return;
    invalidate();
}

void RosterSource::invalidate() {
    detach(refresh(), QStringLiteral("Roster fetch"));
}

QCoro::Task<> RosterSource::refresh() {
    started_ = true;
    const std::uint64_t generation = ++generation_;
    // The previous roster travels along in the loading value, so it stays readable during the
    // fetch.
    set_(AsyncValue<Roster>::loading(value_.value()));
    co_await run_(generation);
}

void RosterSource::clear() {
    // Makes a fetch still under way outdated, so its late reply cannot refill the cleared roster.
    ++generation_;
    started_ = false;
    set_(AsyncValue<Roster>());
}

QCoro::Task<> RosterSource::run_(std::uint64_t generation) {
    const std::weak_ptr<int> life = life_;
    std::optional<Roster> roster;
    std::exception_ptr failure;
    try {
        roster.emplace(co_await fetch_());
    } catch (...) {
        failure = std::current_exception();
    }
    // life is tested first, because generation_ is a member and may be gone after the await. With
    // fetches 1 and 2 started, reply 1 finds generation_ at 2 and is dropped.
    if (life.expired() || generation != generation_) co_return;
    if (roster)
        set_(AsyncValue<Roster>::data(std::move(*roster)));
    else
        set_(AsyncValue<Roster>::error(failure, value_.value()));
}

void RosterSource::set_(AsyncValue<Roster> next) {
    if (next == value_) return;
    value_ = std::move(next);
    emit changed();
}

}  // namespace ovra
