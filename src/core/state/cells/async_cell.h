#pragma once

#include "core/state/cells/async_value.h"
#include "core/state/cells/cell.h"
#include "core/state/cells/ref.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace ovra {

namespace detail {

template <typename T>
class AsyncNode;

template <typename T>
QCoro::Task<> deliverBuild(std::weak_ptr<AsyncNode<T>> weak, std::uint64_t generation, QCoro::Task<T> task,
                           std::shared_ptr<Ref> ref, std::shared_ptr<const std::function<QCoro::Task<T>(Ref &)>> keep);

// Live state of an AsyncCell. Each build gets a generation; a result that comes back for an older
// generation (superseded, or the cell was disposed) is dropped.
template <typename T>
class AsyncNode final : public NodeBase {
public:
    using Builder = std::function<QCoro::Task<T>(Ref &)>;

    AsyncNode(ScopeCore &core, QString name, Life life, std::shared_ptr<const Builder> builder)
        : NodeBase(core, std::move(name), life), builder_(std::move(builder)) {}

    void runBuild(const std::shared_ptr<Ref> &ref) override {
        std::optional<QCoro::Task<T>> task;
        try {
            task.emplace((*builder_)(*ref));
        } catch (const UnimplementedError &) {
            missing_ = std::current_exception();
            ScopeCore::endBuild(*ref);
            core().markChanged(*this);
            return;
        } catch (...) {
            ScopeCore::endBuild(*ref);
            update(AsyncValue<T>::error(std::current_exception(), value_.value()));
            return;
        }
        update(AsyncValue<T>::loading(value_.value()));
        deliverBuild<T>(std::static_pointer_cast<AsyncNode>(shared_from_this()), generation(), std::move(*task), ref,
                        builder_);
    }
    [[nodiscard]] bool buildsAsync() const override { return true; }
    [[nodiscard]] bool settled() const override { return missing_ || !value_.isLoading(); }

    [[nodiscard]] const AsyncValue<T> &value() const {
        if (missing_) std::rethrow_exception(missing_);
        return value_;
    }

    // The outcome of the build of `generation`; an error keeps the data the cell had.
    void complete(std::uint64_t generation, std::optional<T> data, std::exception_ptr failure) {
        if (disposed() || generation != this->generation()) return;
        if (data) {
            update(AsyncValue<T>::data(std::move(*data)));
        } else {
            update(AsyncValue<T>::error(failure, value_.value()));
        }
    }

private:
    void update(AsyncValue<T> next) {
        if (equalValues(value_, next)) return;
        value_ = std::move(next);
        core().markChanged(*this);
    }

    std::shared_ptr<const Builder> builder_;
    AsyncValue<T> value_;
    std::exception_ptr missing_;
};

template <typename T>
QCoro::Task<> deliverBuild(std::weak_ptr<AsyncNode<T>> weak, std::uint64_t generation, QCoro::Task<T> task,
                           std::shared_ptr<Ref> ref, std::shared_ptr<const std::function<QCoro::Task<T>(Ref &)>>) {
    // `ref` and the builder stay alive here for as long as the builder's coroutine runs.
    std::optional<T> data;
    std::exception_ptr failure;
    try {
        T value = co_await task;
        data.emplace(std::move(value));
    } catch (...) {
        failure = std::current_exception();
    }
    ScopeCore::endBuild(*ref);
    if (auto node = weak.lock()) node->complete(generation, std::move(data), failure);
}

template <typename T>
QCoro::Task<T> readyTask(T value) {
    co_return value;
}

struct WaiterAwaitable {
    Waiter *waiter;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->handle = handle; }
    void await_resume() const noexcept {}
};

[[noreturn]] inline void throwDisposed(const QString &name) {
    throw CellDisposedError(QStringLiteral("%1 was disposed while awaited").arg(name).toStdString());
}

// One look at the node: its data when settled (rethrowing its error), nothing while it is loading, in
// which case `waiter` is registered to be woken when it settles.
template <typename T>
std::optional<T> settledData(const std::weak_ptr<AsyncNode<T>> &weak, const QString &name,
                             const std::shared_ptr<std::optional<AsyncValue<T>>> &consumed,
                             const std::shared_ptr<Waiter> &waiter) {
    auto node = weak.lock();
    if (!node || node->disposed()) throwDisposed(name);
    node->core().refresh(*node);
    AsyncValue<T> current = node->value();
    if (current.isLoading()) {
        node->core().addWaiter(*node, waiter);
        return std::nullopt;
    }
    if (consumed && !*consumed) *consumed = current;
    node->core().releaseIfUnwatched(*node);
    if (current.hasError()) std::rethrow_exception(current.error());
    return std::move(*current.value());
}

// Waits until the async node settled. `consumed`, when given, records the settled value handed out, so a
// building watcher can tell later whether the data it used has changed.
template <typename T>
QCoro::Task<T> awaitSettled(std::weak_ptr<AsyncNode<T>> weak, QString name,
                            std::shared_ptr<std::optional<AsyncValue<T>>> consumed) {
    std::shared_ptr<Waiter> waiter;
    std::optional<T> data;
    WaiterAwaitable wake{nullptr};
    for (;;) {
        waiter = std::make_shared<Waiter>();
        data = settledData(weak, name, consumed, waiter);
        if (data) break;
        wake.waiter = waiter.get();
        co_await wake;
        if (waiter->cancelled) break;
    }
    if (!data) throwDisposed(name);
    co_return std::move(*data);
}

}  // namespace detail

// A value that is loaded asynchronously: its state is an AsyncValue<T> (loading keeping the previous data,
// data, or error). A rebuild starts loading again with the old data kept; a superseded load is dropped.
//   inline const AsyncCell<Catalog> catalogProvider{"catalogProvider",
//       [](Ref &ref) -> QCoro::Task<Catalog> { auto api = ref.watch(posApiProvider); co_return co_await ...; }};
// A builder coroutine may use its Ref after co_await (the scope keeps it alive), but must check
// ref.mounted() first; watch() only works before the first co_await.
template <typename T>
class AsyncCell final {
public:
    using Value = AsyncValue<T>;
    using Result = QCoro::Task<T>;
    using Builder = std::function<QCoro::Task<T>(Ref &)>;
    using OverrideValue = T;
    using Node = detail::AsyncNode<T>;

    AsyncCell(QString name, Builder builder, Life life = Life::KeepAlive)
        : name_(std::move(name)), builder_(std::make_shared<const Builder>(std::move(builder))), life_(life) {}
    AsyncCell(const AsyncCell &) = delete;
    AsyncCell &operator=(const AsyncCell &) = delete;

    // Reading it without an override throws UnimplementedError "<name> sin sobreescribir".
    [[nodiscard]] static AsyncCell mustOverride(QString name, Life life = Life::KeepAlive) {
        auto message = QStringLiteral("%1 sin sobreescribir").arg(name).toStdString();
        return AsyncCell(
            std::move(name), [message](Ref &) -> QCoro::Task<T> { throw UnimplementedError(message); }, life);
    }

    [[nodiscard]] const QString &name() const { return name_; }
    [[nodiscard]] Life life() const { return life_; }

    // Used by Ref and Scope.
    [[nodiscard]] const void *key() const { return this; }
    [[nodiscard]] std::shared_ptr<Node> makeNode(detail::ScopeCore &core, const std::any *override) const {
        return std::make_shared<Node>(core, name_, life_, detail::chooseBuilder(builder_, override));
    }
    [[nodiscard]] static AsyncValue<T> valueOf(const Node &node) { return node.value(); }
    [[nodiscard]] static std::function<bool()> changeTest(const Node &) { return {}; }
    [[nodiscard]] static Builder valueBuilder(T value) {
        return [value = std::move(value)](Ref &) { return detail::readyTask<T>(value); };
    }

private:
    QString name_;
    std::shared_ptr<const Builder> builder_;
    Life life_;
};

template <typename T>
QCoro::Task<T> Ref::future(const AsyncCell<T> &cell) {
    auto &core = requireMounted();
    auto &node = detail::obtain(core, cell);
    std::shared_ptr<std::optional<AsyncValue<T>>> consumed;
    if (detail::RefControl::building(*this)) {
        core.refresh(node);
        consumed = std::make_shared<std::optional<AsyncValue<T>>>();
        // Rebuild this cell only when the settled data it was handed changes, not on every reload.
        core.addEdge(*node_, node, [watched = &node, consumed]() -> bool {
            const auto &now = watched->value();
            if (now.isLoading() || !*consumed) return false;
            if (detail::equalValues(**consumed, now)) return false;
            *consumed = now;
            return true;
        });
    }
    return detail::awaitSettled<T>(std::static_pointer_cast<detail::AsyncNode<T>>(node.shared_from_this()), cell.name(),
                                   std::move(consumed));
}

template <typename T>
QCoro::Task<T> Scope::future(const AsyncCell<T> &cell) {
    auto &node = detail::obtain(*core_, cell);
    return detail::awaitSettled<T>(std::static_pointer_cast<detail::AsyncNode<T>>(node.shared_from_this()), cell.name(),
                                   nullptr);
}

}  // namespace ovra
