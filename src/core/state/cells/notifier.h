#pragma once

#include "core/state/cells/cell.h"
#include "core/state/cells/ref.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace ovra {

template <typename C>
class NotifierCell;
namespace detail {
template <typename C>
class NotifierNode;
}

// What every controller shares: whether it is still the live controller of its cell, and its Ref.
// Controllers are held by std::shared_ptr; a coroutine method keeps its controller alive with
// `auto self = shared_from_this();` and checks mounted() after each co_await.
class NotifierBase : public std::enable_shared_from_this<NotifierBase> {
public:
    virtual ~NotifierBase() = default;
    NotifierBase(const NotifierBase &) = delete;
    NotifierBase &operator=(const NotifierBase &) = delete;

    // False once the cell was disposed or built a new controller.
    [[nodiscard]] bool mounted() const { return mounted_; }
    // The Ref of the build that made this controller; not available in the constructor.
    [[nodiscard]] Ref &ref() const {
        if (!ref_) throw std::logic_error("a controller's ref() is not available before its cell adopted it");
        return *ref_;
    }

protected:
    NotifierBase() = default;
    // Tells the cell's watchers that the state was replaced.
    void stateChanged() {
        if (mounted_ && ref_) detail::RefControl::notifyChanged(*ref_);
    }

private:
    template <typename>
    friend class detail::NotifierNode;
    void attach(std::shared_ptr<Ref> ref) {
        ref_ = std::move(ref);
        mounted_ = true;
    }
    void detach() { mounted_ = false; }

    std::shared_ptr<Ref> ref_;
    bool mounted_ = true;
};

// A controller whose immutable state S is replaced whole. Subclasses add the operations and may override
// setState to adjust every new state (call Notifier::setState to store it).
template <typename S>
class Notifier : public NotifierBase {
public:
    using State = S;

    explicit Notifier(S initial = S{}) : state_(std::move(initial)) {}

    [[nodiscard]] const S &state() const { return state_; }
    // Replaces the state; an equal state notifies nobody. Ignored once the controller is no longer mounted.
    virtual void setState(S next) {
        if (!mounted() || detail::equalValues(state_, next)) return;
        state_ = std::move(next);
        stateChanged();
    }

private:
    S state_;
};

namespace detail {

// Live state of a NotifierCell: the controller (a new one for every build), or its factory's failure.
template <typename C>
class NotifierNode final : public NodeBase {
public:
    using Factory = std::function<std::shared_ptr<C>(Ref &)>;

    NotifierNode(ScopeCore &core, QString name, Life life, std::shared_ptr<const Factory> factory)
        : NodeBase(core, std::move(name), life), factory_(std::move(factory)) {}

    void runBuild(const std::shared_ptr<Ref> &ref) override {
        try {
            auto made = (*factory_)(*ref);
            if (!made) throw std::logic_error(QStringLiteral("%1 made no controller").arg(name()).toStdString());
            made->attach(ref);
            notifier_ = std::move(made);
            failure_ = nullptr;
        } catch (...) {
            notifier_.reset();
            failure_ = std::current_exception();
        }
        core().markChanged(*this);
    }

    void releaseBuild() override {
        if (auto old = std::move(notifier_)) old->detach();
        notifier_.reset();
    }

    [[nodiscard]] const std::shared_ptr<C> &notifier() const {
        if (failure_) std::rethrow_exception(failure_);
        return notifier_;
    }

private:
    std::shared_ptr<const Factory> factory_;
    std::shared_ptr<C> notifier_;
    std::exception_ptr failure_;
};

}  // namespace detail

// The controller of a NotifierCell, as something to read or watch: ref.read(cell.notifier()).
template <typename C>
class NotifierOf final {
public:
    using Value = std::shared_ptr<C>;
    using Node = detail::NotifierNode<C>;

    explicit NotifierOf(const NotifierCell<C> &cell) : cell_(&cell) {}

    // Used by Ref and Scope.
    [[nodiscard]] const void *key() const { return cell_->key(); }
    [[nodiscard]] std::shared_ptr<Node> makeNode(detail::ScopeCore &core, const std::any *override) const {
        return cell_->makeNode(core, override);
    }
    [[nodiscard]] static std::shared_ptr<C> valueOf(const Node &node) { return node.notifier(); }
    // Watchers of the controller care about a new controller, not about its state.
    [[nodiscard]] static std::function<bool()> changeTest(const Node &node) {
        return [node = &node, seen = node.notifier().get()]() mutable {
            try {
                auto *now = node->notifier().get();
                if (now == seen) return false;
                seen = now;
            } catch (...) {
            }
            return true;
        };
    }

private:
    const NotifierCell<C> *cell_;
};

// A cell holding a controller C (derived from Notifier<S>). Reading or watching the cell gives the state S;
// cell.notifier() gives the controller. A rebuild (a watched cell changed, or invalidate) makes a new
// controller and unmounts the old one.
//   inline const NotifierCell<TicketNotifier> ticketProvider{"ticketProvider"};
//   ref.read(ticketProvider.notifier())->addProduct(product);
template <typename C>
class NotifierCell final {
public:
    using Value = typename C::State;
    using Result = std::shared_ptr<C>;
    using Builder = std::function<std::shared_ptr<C>(Ref &)>;
    using OverrideValue = std::shared_ptr<C>;
    using Node = detail::NotifierNode<C>;

    // Makes the controller with its default constructor.
    explicit NotifierCell(QString name, Life life = Life::KeepAlive)
        : NotifierCell(std::move(name), defaultFactory(), life) {}
    // Makes the controller with `factory`, which may read and watch other cells to hand them to it.
    NotifierCell(QString name, Builder factory, Life life = Life::KeepAlive)
        : name_(std::move(name)), factory_(std::make_shared<const Builder>(std::move(factory))), life_(life) {}
    NotifierCell(const NotifierCell &) = delete;
    NotifierCell &operator=(const NotifierCell &) = delete;

    [[nodiscard]] static NotifierCell mustOverride(QString name, Life life = Life::KeepAlive) {
        auto builder = detail::missingOverride<std::shared_ptr<C>>(name);
        return NotifierCell(std::move(name), std::move(builder), life);
    }

    [[nodiscard]] NotifierOf<C> notifier() const { return NotifierOf<C>(*this); }
    [[nodiscard]] const QString &name() const { return name_; }
    [[nodiscard]] Life life() const { return life_; }

    // Used by Ref and Scope.
    [[nodiscard]] const void *key() const { return this; }
    [[nodiscard]] std::shared_ptr<Node> makeNode(detail::ScopeCore &core, const std::any *override) const {
        return std::make_shared<Node>(core, name_, life_, detail::chooseBuilder(factory_, override));
    }
    [[nodiscard]] static Value valueOf(const Node &node) { return node.notifier()->state(); }
    [[nodiscard]] static std::function<bool()> changeTest(const Node &) { return {}; }
    [[nodiscard]] static Builder valueBuilder(std::shared_ptr<C> controller) {
        return [controller = std::move(controller)](Ref &) { return controller; };
    }

private:
    static Builder defaultFactory() {
        return [](Ref &) -> std::shared_ptr<C> {
            if constexpr (std::is_default_constructible_v<C>) {
                return std::make_shared<C>();
            } else {
                throw std::logic_error("this controller needs a factory");
            }
        };
    }

    QString name_;
    std::shared_ptr<const Builder> factory_;
    Life life_;
};

}  // namespace ovra
