/*
 * Keeps a graph of cells whose values are built on first read and cached until something they were
 * built from changes. A change raises the cell's version and a scope-wide epoch and queues the
 * cell; a flush posted to the event loop then refreshes watched dependents, calls listeners and
 * resumes waiting coroutines, in that order. Reads pull through `refresh`, which compares the
 * versions an edge saw with the current ones to decide on a rebuild. Auto-disposed cells without
 * watchers go in a second posted pass, and closing the scope ends both passes.
 */
#include "core/state/cells/ref.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>

namespace ovra {

namespace {

// Rethrows to get at the exception's type. A null pointer and an exception outside std::exception
// both end at the fixed text.
QString failureText(std::exception_ptr failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

}  // namespace

// ---- Subscription -------------------------------------------------------------------------------------

void Subscription::cancel() {
    // Moving the record out makes a second cancel a no-op and keeps the record alive while
    // `removeListener` erases the node's own pointer to it.
    auto record = std::move(record_);
    if (!record || !record->active) return;
    if (auto core = core_.lock()) {
        core->removeListener(*record);
    } else {
        record->active = false;
    }
}

// ---- Ref ----------------------------------------------------------------------------------------------

detail::ScopeCore &Ref::requireMounted() const {
    // A callback may keep its Ref past a rebuild. Unmounting nulls `node_`, so such a Ref throws
    // here instead of acting on the newer build.
    if (!node_) throw std::logic_error("a cell's Ref was used after that cell was rebuilt or disposed");
    return *core_;
}

void Ref::invalidateSelf() {
    auto &core = requireMounted();
    core.invalidate(*node_);
}

void Ref::onDispose(std::function<void()> fn) {
    requireMounted();
    disposers_.push_back(std::move(fn));
}

void detail::RefControl::unmount(Ref &ref) {
    if (!ref.node_) return;
    const QString name = ref.node_->name();
    // Detached before the disposers run: one that calls back into this Ref gets the logic_error,
    // which is logged below, and the remaining disposers still run. The name was copied first
    // because the log needs it.
    ref.node_ = nullptr;
    ref.syncPhase_ = false;
    ref.buildDone_ = true;
    auto disposers = std::move(ref.disposers_);
    ref.disposers_.clear();
    for (auto &fn : disposers) {
        try {
            fn();
        } catch (...) {
            qWarning().noquote()
                << QStringLiteral("disposing %1 failed: %2").arg(name, failureText(std::current_exception()));
        }
    }
    // The local list is destroyed on return, so subscriptions are let go after the disposers have
    // run.
    auto subscriptions = std::move(ref.subscriptions_);
    ref.subscriptions_.clear();
}

// ---- Scope --------------------------------------------------------------------------------------------

Scope::Scope(std::vector<Override> overrides) : core_(std::make_shared<detail::ScopeCore>(std::move(overrides))) {}

Scope::~Scope() {
    // Other holders can keep the core alive through its shared pointer, so the cells are released
    // here, not when the last holder lets go.
    core_->close();
}

void Scope::flush() {
    core_->flush();
}

// ---- ScopeCore ----------------------------------------------------------------------------------------

namespace detail {

ScopeCore::ScopeCore(std::vector<Override> overrides) {
    // When a cell is overridden twice, the later builder wins.
    for (auto &o : overrides) overrides_[o.cell] = std::move(o.builder);
}

ScopeCore::~ScopeCore() {
    close();
}

NodeBase *ScopeCore::find(const void *cell) const {
    auto it = nodes_.find(cell);
    return it == nodes_.end() ? nullptr : it->second.get();
}

const std::any *ScopeCore::overrideFor(const void *cell) const {
    auto it = overrides_.find(cell);
    return it == overrides_.end() ? nullptr : &it->second;
}

void ScopeCore::adopt(const void *cell, std::shared_ptr<NodeBase> node) {
    node->key_ = cell;
    // The rising number breaks ties between equal depths in `flush` and gives `close` its reverse
    // order.
    node->createdOrder_ = nextCreated_++;
    nodes_[cell] = std::move(node);
}

void ScopeCore::requireOpen() const {
    if (closed_) throw std::logic_error("the state scope was already closed");
}

void ScopeCore::endBuild(Ref &ref) {
    RefControl::finishBuild(ref);
}

// Brings a node up to date by pulling. A clean node already checked in this epoch returns at once;
// otherwise its dependencies are refreshed first, recursively, and their versions compared. With
// `seenVersion` 4 and a dependency now at 5, the node is rebuilt, unless `matters` returns false:
// then 5 is stored and the cached value stays.
void ScopeCore::refresh(NodeBase &node) {
    if (node.building_) {
        throw std::logic_error(QStringLiteral("%1 depends on itself").arg(node.name_).toStdString());
    }
    if (node.disposed_) return;
    if (!node.built_) {
        build(node);
        return;
    }
    if (!node.dirty_ && node.validatedEpoch_ == epoch_) return;
    const auto startEpoch = epoch_;
    if (!node.dirty_) {
        for (std::size_t i = 0; i < node.dependencies_.size(); ++i) {
            NodeBase *dependency = node.dependencies_[i].dependency;
            refresh(*dependency);
            // Looked up again after the recursive call, since a reference taken before it would
            // dangle if the vector had grown meanwhile.
            Edge &edge = node.dependencies_[i];
            if (dependency->version_ == edge.seenVersion) continue;
            edge.seenVersion = dependency->version_;
            if (!edge.matters || edge.matters()) {
                node.dirty_ = true;
                break;
            }
        }
    }
    if (node.dirty_) build(node);
    // Only what was checked without anything changing meanwhile counts as up to date.
    if (epoch_ == startEpoch) node.validatedEpoch_ = epoch_;
}

void ScopeCore::build(NodeBase &node) {
    auto keep = node.shared_from_this();
    releaseCurrentBuild(node);
    ++node.generation_;
    // Depth starts over because the new build may read other cells; `addEdge` raises it again.
    node.depth_ = 0;
    // Cleared before the builder runs, so an invalidation during the build is kept and not wiped
    // afterwards.
    node.dirty_ = false;
    auto ref = std::make_shared<Ref>(*this, node);
    node.ref_ = ref;
    RefControl::setSyncPhase(*ref, true);
    node.building_ = true;
    try {
        node.runBuild(ref);
    } catch (...) {
        node.building_ = false;
        RefControl::setSyncPhase(*ref, false);
        throw;
    }
    node.building_ = false;
    RefControl::setSyncPhase(*ref, false);
    // An asynchronous build is still running at this point; its Ref is finished through
    // `endBuild`.
    if (!node.buildsAsync()) RefControl::finishBuild(*ref);
    if (!node.built_) {
        // Nobody can have heard of the first value yet.
        node.built_ = true;
        node.notifiedVersion_ = node.version_;
    }
}

void ScopeCore::releaseCurrentBuild(NodeBase &node) {
    // Disposers run first, while the edges to the dependencies still exist.
    if (auto ref = std::move(node.ref_)) RefControl::unmount(*ref);
    node.releaseBuild();
    dropEdges(node);
}

void ScopeCore::dropEdges(NodeBase &node) {
    auto edges = std::move(node.dependencies_);
    node.dependencies_.clear();
    for (auto &edge : edges) {
        // `addEdge` pushes one entry per edge, so one is erased per edge; a cell read twice
        // appears twice. Disposal is posted, which leaves a rebuild time to read the same
        // dependency again before its watchers are recounted.
        auto &dependents = edge.dependency->dependents_;
        auto it = std::find(dependents.begin(), dependents.end(), &node);
        if (it != dependents.end()) dependents.erase(it);
        releaseIfUnwatched(*edge.dependency);
    }
}

void ScopeCore::addEdge(NodeBase &dependent, NodeBase &dependency, std::function<bool()> matters) {
    dependent.dependencies_.push_back(Edge{&dependency, dependency.version_, std::move(matters)});
    dependency.dependents_.push_back(&dependent);
    // One more than the deepest dependency: reading cells of depth 0 and 2 gives max(1, 3) = 3.
    // `flush` relies on this order.
    dependent.depth_ = std::max(dependent.depth_, dependency.depth_ + 1);
}

void ScopeCore::addListener(NodeBase &node, std::shared_ptr<ListenerRecord> record) {
    record->node = &node;
    node.listeners_.push_back(std::move(record));
}

void ScopeCore::removeListener(ListenerRecord &record) {
    // `dispose` and `close` clear `active`, so the node pointer of a disposed cell is not followed
    // from here.
    if (!record.active) return;
    record.active = false;
    NodeBase *node = record.node;
    if (!node) return;
    auto &listeners = node->listeners_;
    listeners.erase(
        std::remove_if(listeners.begin(), listeners.end(), [&record](const auto &l) { return l.get() == &record; }),
        listeners.end());
    releaseIfUnwatched(*node);
}

void ScopeCore::addWaiter(NodeBase &node, std::shared_ptr<Waiter> waiter) {
    node.waiters_.push_back(std::move(waiter));
}

void ScopeCore::markChanged(NodeBase &node) {
    ++node.version_;
    // The new epoch makes clean nodes throughout the scope recheck their edges on the next
    // refresh.
    ++epoch_;
    enqueue(node);
}

void ScopeCore::invalidate(NodeBase &node) {
    if (node.disposed_) return;
    // The version stays as it is: dependents and listeners hear of this only if the rebuild
    // changes it.
    node.dirty_ = true;
    ++epoch_;
    enqueue(node);
}

void ScopeCore::enqueue(NodeBase &node) {
    if (closed_) return;
    // A node sits in the queue once however often it changes, so several changes before a flush
    // lead to one notification.
    if (!node.queued_) {
        node.queued_ = true;
        queue_.push_back(node.shared_from_this());
    }
    scheduleFlush();
}

void ScopeCore::scheduleFlush() {
    if (flushPosted_ || closed_) return;
    flushPosted_ = true;
    // Qt drops the queued call once `context_` is destroyed, so `close` keeps this lambda from
    // running on a closed core.
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
            flushPosted_ = false;
            flush();
        },
        Qt::QueuedConnection);
}

void ScopeCore::flush() {
    // A nested call returns at once; whatever was queued meanwhile is picked up by the outer loop.
    if (flushing_ || closed_) return;
    flushing_ = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{flushing_};

    while (!queue_.empty()) {
        // Shallow cells first, so a cell is settled before those built from it are looked at.
        auto next = std::min_element(queue_.begin(), queue_.end(), [](const auto &a, const auto &b) {
            return a->depth_ != b->depth_ ? a->depth_ < b->depth_ : a->createdOrder_ < b->createdOrder_;
        });
        auto node = *next;
        queue_.erase(next);
        // Cleared before the work, so a change made while this node is handled queues it again.
        node->queued_ = false;
        if (node->disposed_) continue;

        if (node->dirty_ && node->built_ && node->watcherCount() > 0) {
            try {
                refresh(*node);
            } catch (...) {
                qWarning().noquote() << QStringLiteral("rebuilding %1 failed: %2")
                                            .arg(node->name_, failureText(std::current_exception()));
            }
        }
        // Going from version 7 to 9 between flushes gives one round of calls; a rebuild that left
        // the version alone gives none.
        if (node->version_ == node->notifiedVersion_) continue;
        node->notifiedVersion_ = node->version_;

        // Copied because refreshing a dependent drops and adds edges, which edits `dependents_`.
        // Duplicates go, since a dependent can hold several edges here.
        auto dependents = node->dependents_;
        std::sort(dependents.begin(), dependents.end());
        dependents.erase(std::unique(dependents.begin(), dependents.end()), dependents.end());
        for (auto *dependent : dependents) {
            if (dependent->disposed_ || dependent->watcherCount() == 0) continue;  // rebuilt on its next read
            try {
                refresh(*dependent);
            } catch (...) {
                qWarning().noquote() << QStringLiteral("rebuilding %1 failed: %2")
                                            .arg(dependent->name_, failureText(std::current_exception()));
            }
        }

        // Callbacks may subscribe or cancel, so a copy is walked. A listener cancelled earlier in
        // the round is skipped by its flag; one added now waits for the next change.
        auto listeners = node->listeners_;
        for (auto &listener : listeners) {
            if (!listener->active) continue;
            try {
                listener->onChange();
            } catch (...) {
                qWarning().noquote() << QStringLiteral("a listener of %1 failed: %2")
                                            .arg(node->name_, failureText(std::current_exception()));
            }
        }

        if (node->settled() && !node->waiters_.empty()) {
            // Taken out first, so a coroutine that waits again after resuming joins a fresh list.
            auto waiters = std::move(node->waiters_);
            node->waiters_.clear();
            for (auto &waiter : waiters) {
                if (waiter->handle) waiter->handle.resume();
            }
            releaseIfUnwatched(*node);
        }
    }
}

void ScopeCore::releaseIfUnwatched(NodeBase &node) {
    if (closed_ || node.disposed_ || node.life_ != Life::AutoDispose || node.watcherCount() > 0) return;
    disposeCandidates_.push_back(node.weak_from_this());
    if (disposalPosted_) return;
    disposalPosted_ = true;
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
            disposalPosted_ = false;
            runDisposals();
        },
        Qt::QueuedConnection);
}

void ScopeCore::runDisposals() {
    auto candidates = std::move(disposeCandidates_);
    disposeCandidates_.clear();
    for (auto &weak : candidates) {
        auto node = weak.lock();
        // Checked again because a watcher may have come back since the request. A node listed
        // twice is skipped the second time as expired or disposed.
        if (!node || node->disposed_ || node->building_ || node->watcherCount() > 0) continue;
        dispose(*node);
    }
}

void ScopeCore::dispose(NodeBase &node) {
    // Holds the node past the erase below, which may drop its last other owner.
    auto keep = node.shared_from_this();
    node.disposed_ = true;
    ++node.generation_;
    releaseCurrentBuild(node);
    for (auto &listener : node.listeners_) listener->active = false;
    node.listeners_.clear();
    nodes_.erase(node.key_);
}

void ScopeCore::close() {
    if (closed_) return;
    // Set first, so releasing the cells posts no further flush or disposal.
    closed_ = true;
    // A snapshot, as disposers run during the loop and could alter `nodes_`.
    std::vector<std::shared_ptr<NodeBase>> nodes;
    nodes.reserve(nodes_.size());
    for (auto &[key, node] : nodes_) nodes.push_back(node);
    // Cells built later usually build on earlier ones: release them first.
    std::sort(nodes.begin(), nodes.end(),
              [](const auto &a, const auto &b) { return a->createdOrder_ > b->createdOrder_; });
    std::vector<std::shared_ptr<Waiter>> waiters;
    for (auto &node : nodes) {
        node->disposed_ = true;
        ++node->generation_;
        releaseCurrentBuild(*node);
        for (auto &listener : node->listeners_) listener->active = false;
        node->listeners_.clear();
        for (auto &waiter : node->waiters_) waiters.push_back(waiter);
        node->waiters_.clear();
    }
    queue_.clear();
    disposeCandidates_.clear();
    context_.reset();  // drops queued passes
    // Resumed last, with `cancelled` already set, so the woken coroutines find the cells released
    // and can tell that no value is coming.
    for (auto &waiter : waiters) {
        waiter->cancelled = true;
        if (waiter->handle) waiter->handle.resume();
    }
    nodes_.clear();
}

}  // namespace detail
}  // namespace ovra
