#pragma once

#include "core/state/cells/graph.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace ovra {

template <typename T>
class AsyncCell;
template <typename T>
class StateCell;
class CellWatcher;
class Scope;

// Keeps a callback subscribed to a cell; unsubscribes when destroyed or cancelled. Move-only.
class Subscription final {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ScopeCore> core, std::shared_ptr<detail::ListenerRecord> record)
        : core_(std::move(core)), record_(std::move(record)) {}
    Subscription(Subscription &&) noexcept = default;
    Subscription &operator=(Subscription &&other) noexcept {
        if (this != &other) {
            cancel();
            core_ = std::move(other.core_);
            record_ = std::move(other.record_);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel();
    [[nodiscard]] bool active() const { return record_ && record_->active; }

private:
    std::weak_ptr<detail::ScopeCore> core_;
    std::shared_ptr<detail::ListenerRecord> record_;
};

namespace detail {
struct RefControl;

template <typename T>
bool equalValues(const T &a, const T &b) {
    if constexpr (std::equality_comparable<T>) {
        return a == b;
    } else {
        return false;
    }
}

template <typename R>
using ValueOf = typename R::Value;
}  // namespace detail

// A builder's or controller's way into the scope it lives in. A Ref belongs to one build of one cell:
// after that cell is rebuilt or disposed it is no longer mounted() and every other call throws
// std::logic_error. Check mounted() after each co_await.
class Ref final {
public:
    // Made by the scope for each build; not for direct use.
    Ref(detail::ScopeCore &core, detail::NodeBase &node) : core_(&core), node_(&node) {}
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;

    // The cell's value now, without subscribing ("at the moment of use").
    template <typename R>
    detail::ValueOf<R> read(const R &cell);
    // The cell's value; this cell is rebuilt when it changes. Only in the synchronous part of a builder.
    template <typename R>
    detail::ValueOf<R> watch(const R &cell);
    // select(value); this cell is rebuilt only when the selected part changes.
    template <typename R, typename Select>
    auto watch(const R &cell, Select select)
        -> std::decay_t<std::invoke_result_t<Select &, const detail::ValueOf<R> &>>;
    // Calls fn(previous, next) after each change, for as long as this build lives.
    template <typename R, typename Fn>
    void listen(const R &cell, Fn fn, bool fireImmediately = false);
    // The async cell's data once it settled (rethrows its error). Called while this cell is still
    // building, it also subscribes: this cell is rebuilt when that data changes.
    template <typename T>
    QCoro::Task<T> future(const AsyncCell<T> &cell);
    // Makes the cell build again (at once in the next pass when watched, otherwise on its next read).
    template <typename R>
    void invalidate(const R &cell);
    void invalidateSelf();
    // Sets a settable cell; an equal value changes nothing.
    template <typename T>
    void set(const StateCell<T> &cell, T value);
    // Runs fn when this build ends (rebuild or disposal).
    void onDispose(std::function<void()> fn);
    [[nodiscard]] bool mounted() const { return node_ != nullptr; }

private:
    friend struct detail::RefControl;

    detail::ScopeCore &requireMounted() const;

    detail::ScopeCore *core_;
    detail::NodeBase *node_;
    bool syncPhase_ = false;
    bool buildDone_ = false;
    std::vector<std::function<void()>> disposers_;
    std::vector<Subscription> subscriptions_;
};

// The live state of every cell for one app (or one test). Cells are global definitions; their values
// live here. Overrides given at creation replace cells' builders in this scope only.
class Scope final {
public:
    explicit Scope(std::vector<Override> overrides = {});
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    // The cell's value now (built on first use).
    template <typename R>
    detail::ValueOf<R> read(const R &cell);
    // Calls fn(previous, next) after each change while the subscription lives; with fireImmediately also
    // once at once with no previous value. Changes are announced in the queued pass (or by flush()), so
    // several quick changes may arrive as one. The subscription keeps an AutoDispose cell alive.
    template <typename R, typename Fn>
    [[nodiscard]] Subscription listen(const R &cell, Fn fn, bool fireImmediately = false);
    // The async cell's data once it settled (rethrows its error).
    template <typename T>
    QCoro::Task<T> future(const AsyncCell<T> &cell);
    template <typename R>
    void invalidate(const R &cell);
    template <typename T>
    void set(const StateCell<T> &cell, T value);
    // True while the cell has live state in this scope.
    template <typename R>
    [[nodiscard]] bool contains(const R &cell) const {
        return core_->find(cell.key()) != nullptr;
    }
    // Runs the pending change pass now instead of on the next event-loop turn.
    void flush();

private:
    friend class CellWatcher;
    std::shared_ptr<detail::ScopeCore> core_;
};

// Replaces the cell's value in one scope (for an async cell: its data; for a controller cell: the controller).
template <typename C>
Override overrideWithValue(const C &cell, typename C::OverrideValue value) {
    return Override{cell.key(), typename C::Builder(C::valueBuilder(std::move(value)))};
}

// Replaces the cell's builder in one scope.
template <typename C>
Override overrideWith(const C &cell, typename C::Builder builder) {
    return Override{cell.key(), std::move(builder)};
}

namespace detail {

struct RefControl {
    static void setSyncPhase(Ref &ref, bool on) { ref.syncPhase_ = on; }
    static void finishBuild(Ref &ref) { ref.buildDone_ = true; }
    static bool building(const Ref &ref) { return ref.node_ && !ref.buildDone_; }
    static bool syncPhase(const Ref &ref) { return ref.node_ && ref.syncPhase_; }
    static NodeBase *node(const Ref &ref) { return ref.node_; }
    static void addSubscription(Ref &ref, Subscription sub) { ref.subscriptions_.push_back(std::move(sub)); }
    static void unmount(Ref &ref);
    static void notifyChanged(Ref &ref) {
        if (ref.node_) ref.core_->markChanged(*ref.node_);
    }
};

// The node of a cell in this scope, made (with the scope's override, if any) on first use.
template <typename R>
typename R::Node &obtain(ScopeCore &core, const R &cell) {
    core.requireOpen();
    if (auto *existing = core.find(cell.key())) return static_cast<typename R::Node &>(*existing);
    auto node = cell.makeNode(core, core.overrideFor(cell.key()));
    auto &made = *node;
    core.adopt(cell.key(), std::move(node));
    return made;
}

// The value now, without subscribing; an unwatched AutoDispose cell goes away on the next turn.
template <typename R>
ValueOf<R> readOnce(ScopeCore &core, const R &cell) {
    auto &node = obtain(core, cell);
    core.refresh(node);
    core.releaseIfUnwatched(node);
    return R::valueOf(node);
}

// Subscribes fn(previous, next) to project(value); equal projections notify nobody.
template <typename R, typename Project, typename Fn>
Subscription subscribe(ScopeCore &core, const R &cell, Project project, Fn fn, bool fireImmediately) {
    using P = std::decay_t<std::invoke_result_t<Project &, const ValueOf<R> &>>;
    auto &node = obtain(core, cell);
    core.refresh(node);
    std::optional<P> current;
    try {
        current.emplace(project(R::valueOf(node)));
    } catch (...) {
        // A cell in error has no value to start from; the first value that comes is news.
    }
    auto callback = std::make_shared<Fn>(std::move(fn));
    auto record = std::make_shared<ListenerRecord>();
    record->onChange = [node = &node, project, callback, previous = current]() mutable {
        P next = project(R::valueOf(*node));
        if (previous && equalValues(*previous, next)) return;
        std::optional<P> before = std::move(previous);
        previous = next;
        (*callback)(before, next);
    };
    core.addListener(node, record);
    Subscription subscription(core.weak_from_this(), record);
    if (fireImmediately && current) (*callback)(std::optional<P>{}, *current);
    return subscription;
}

}  // namespace detail

template <typename R>
detail::ValueOf<R> Ref::read(const R &cell) {
    return detail::readOnce(requireMounted(), cell);
}

template <typename R>
detail::ValueOf<R> Ref::watch(const R &cell) {
    auto &core = requireMounted();
    if (!syncPhase_) throw std::logic_error("watch() is only allowed in the synchronous part of a builder");
    auto &node = detail::obtain(core, cell);
    core.refresh(node);
    core.addEdge(*node_, node, R::changeTest(node));
    return R::valueOf(node);
}

template <typename R, typename Select>
auto Ref::watch(const R &cell, Select select)
    -> std::decay_t<std::invoke_result_t<Select &, const detail::ValueOf<R> &>> {
    using P = std::decay_t<std::invoke_result_t<Select &, const detail::ValueOf<R> &>>;
    auto &core = requireMounted();
    if (!syncPhase_) throw std::logic_error("watch() is only allowed in the synchronous part of a builder");
    auto &node = detail::obtain(core, cell);
    core.refresh(node);
    std::optional<P> seen;
    try {
        seen.emplace(select(R::valueOf(node)));
    } catch (...) {
    }
    auto matters = [node = &node, select, seen]() mutable {
        try {
            P now = select(R::valueOf(*node));
            if (seen && detail::equalValues(*seen, now)) return false;
            seen = std::move(now);
        } catch (...) {
        }
        return true;
    };
    core.addEdge(*node_, node, std::move(matters));
    return select(R::valueOf(node));
}

template <typename R, typename Fn>
void Ref::listen(const R &cell, Fn fn, bool fireImmediately) {
    auto &core = requireMounted();
    subscriptions_.push_back(detail::subscribe(
        core, cell, [](const detail::ValueOf<R> &v) { return v; }, std::move(fn), fireImmediately));
}

template <typename R>
void Ref::invalidate(const R &cell) {
    auto &core = requireMounted();
    if (auto *node = core.find(cell.key())) core.invalidate(*node);
}

template <typename R>
detail::ValueOf<R> Scope::read(const R &cell) {
    return detail::readOnce(*core_, cell);
}

template <typename R, typename Fn>
Subscription Scope::listen(const R &cell, Fn fn, bool fireImmediately) {
    return detail::subscribe(
        *core_, cell, [](const detail::ValueOf<R> &v) { return v; }, std::move(fn), fireImmediately);
}

template <typename R>
void Scope::invalidate(const R &cell) {
    core_->requireOpen();
    if (auto *node = core_->find(cell.key())) core_->invalidate(*node);
}

}  // namespace ovra
