#pragma once

#include "core/state/cells/ref.h"

#include <QString>

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ovra {

namespace detail {

// Live state of a Cell or StateCell: the value, or the failure of its builder (rethrown on every read
// until the cell builds again).
template <typename T>
class ValueNode final : public NodeBase {
public:
    using Builder = std::function<T(Ref &)>;

    ValueNode(ScopeCore &core, QString name, Life life, std::shared_ptr<const Builder> builder)
        : NodeBase(core, std::move(name), life), builder_(std::move(builder)) {}

    void runBuild(const std::shared_ptr<Ref> &ref) override {
        std::optional<T> next;
        try {
            next.emplace((*builder_)(*ref));
        } catch (...) {
            value_.reset();
            failure_ = std::current_exception();
            core().markChanged(*this);
            return;
        }
        const bool same = !failure_ && value_ && equalValues(*value_, *next);
        failure_ = nullptr;
        value_ = std::move(next);
        if (!same) core().markChanged(*this);
    }

    [[nodiscard]] const T &value() const {
        if (failure_) std::rethrow_exception(failure_);
        return *value_;
    }

    void assign(T next) {
        if (!failure_ && value_ && equalValues(*value_, next)) return;
        failure_ = nullptr;
        value_ = std::move(next);
        core().markChanged(*this);
    }

private:
    std::shared_ptr<const Builder> builder_;
    std::optional<T> value_;
    std::exception_ptr failure_;
};

// Shared by the cell kinds: the builder of this scope (the override's, if any) as a shared object, so a
// coroutine it started can keep it alive.
template <typename Builder>
std::shared_ptr<const Builder> chooseBuilder(const std::shared_ptr<const Builder> &own, const std::any *override) {
    if (!override) return own;
    return std::make_shared<const Builder>(std::any_cast<const Builder &>(*override));
}

template <typename T>
std::function<T(Ref &)> missingOverride(const QString &name) {
    return [message = QStringLiteral("%1 sin sobreescribir").arg(name).toStdString()](Ref &) -> T {
        throw UnimplementedError(message);
    };
}

}  // namespace detail

namespace detail {

// What Cell and StateCell share: the name, the builder and the lifetime, and how a scope makes and reads
// their live state. The two stay distinct types, since only a StateCell can be set from outside.
template <typename T>
class ValueCellBase {
public:
    using Value = T;
    using Result = T;
    using Builder = std::function<T(Ref &)>;
    using OverrideValue = T;
    using Node = ValueNode<T>;

    ValueCellBase(QString name, Builder builder, Life life)
        : name_(std::move(name)), builder_(std::make_shared<const Builder>(std::move(builder))), life_(life) {}
    ValueCellBase(const ValueCellBase &) = delete;
    ValueCellBase &operator=(const ValueCellBase &) = delete;

    [[nodiscard]] const QString &name() const { return name_; }
    [[nodiscard]] Life life() const { return life_; }

    // Used by Ref and Scope.
    [[nodiscard]] const void *key() const { return this; }
    [[nodiscard]] std::shared_ptr<Node> makeNode(ScopeCore &core, const std::any *override) const {
        return std::make_shared<Node>(core, name_, life_, chooseBuilder(builder_, override));
    }
    [[nodiscard]] static T valueOf(const Node &node) { return node.value(); }
    [[nodiscard]] static std::function<bool()> changeTest(const Node &) { return {}; }
    [[nodiscard]] static Builder valueBuilder(T value) {
        return [value = std::move(value)](Ref &) { return value; };
    }

protected:
    ~ValueCellBase() = default;

private:
    QString name_;
    std::shared_ptr<const Builder> builder_;
    Life life_;
};

}  // namespace detail

// A value built lazily, once, from other cells; rebuilt only when a watched cell changes or it is
// invalidated. A builder that throws makes every read rethrow until the cell builds again.
//   inline const Cell<AppConfig> appConfigProvider{"appConfigProvider", [](Ref &) { return AppConfig{}; }};
template <typename T>
class Cell final : public detail::ValueCellBase<T> {
public:
    using typename detail::ValueCellBase<T>::Builder;

    Cell(QString name, Builder builder, Life life = Life::KeepAlive)
        : detail::ValueCellBase<T>(std::move(name), std::move(builder), life) {}

    // A cell that every scope must override; reading it without the override throws UnimplementedError
    // "<name> sin sobreescribir" (and so does every cell built from it).
    [[nodiscard]] static Cell mustOverride(QString name, Life life = Life::KeepAlive) {
        auto builder = detail::missingOverride<T>(name);
        return Cell(std::move(name), std::move(builder), life);
    }
};

// A value that can be set from outside (Ref::set / Scope::set). Its builder gives the starting value; when
// the builder watches other cells, a change there resets the value.
//   inline const StateCell<QString> searchQueryProvider{"searchQueryProvider", QString()};
template <typename T>
class StateCell final : public detail::ValueCellBase<T> {
public:
    using typename detail::ValueCellBase<T>::Builder;

    StateCell(QString name, Builder builder, Life life = Life::KeepAlive)
        : detail::ValueCellBase<T>(std::move(name), std::move(builder), life) {}
    StateCell(QString name, T initial, Life life = Life::KeepAlive)
        : StateCell(std::move(name), detail::ValueCellBase<T>::valueBuilder(std::move(initial)), life) {}

    [[nodiscard]] static StateCell mustOverride(QString name, Life life = Life::KeepAlive) {
        auto builder = detail::missingOverride<T>(name);
        return StateCell(std::move(name), std::move(builder), life);
    }
};

namespace detail {
template <typename T>
void assign(ScopeCore &core, const StateCell<T> &cell, T value) {
    auto &node = obtain(core, cell);
    core.refresh(node);
    node.assign(std::move(value));
    core.releaseIfUnwatched(node);
}
}  // namespace detail

template <typename T>
void Ref::set(const StateCell<T> &cell, T value) {
    detail::assign(requireMounted(), cell, std::move(value));
}

template <typename T>
void Scope::set(const StateCell<T> &cell, T value) {
    detail::assign(*core_, cell, std::move(value));
}

}  // namespace ovra
