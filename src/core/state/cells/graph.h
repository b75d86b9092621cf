#pragma once

// The non-template core of the state cells: the per-scope dependency graph, its queued change pass and
// the disposal of unwatched cells. Cell kinds, Ref and Scope build on it; nothing outside this folder uses
// the detail:: types directly.

#include <QObject>
#include <QString>

#include <any>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace ovra {

// How long a cell's live state is kept in a scope once nobody watches it.
enum class Life {
    KeepAlive,   // until the scope ends
    AutoDispose  // dropped one event-loop turn after its last watcher left; a later read builds it afresh
};

// A cell that must be replaced by an override was read without one.
class UnimplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The awaited cell went away (its scope closed) before it settled.
class CellDisposedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Ref;

// Replaces a cell's builder in one scope; made by overrideWithValue() and overrideWith().
struct Override {
    const void *cell = nullptr;
    std::any builder;  // the cell kind's Builder
};

namespace detail {

class ScopeCore;
class NodeBase;

// A building cell watches another one.
struct Edge {
    NodeBase *dependency = nullptr;
    std::uint64_t seenVersion = 0;
    // Decides whether a new version of the dependency matters to the watcher (selects, futures);
    // empty means every new version does.
    std::function<bool()> matters;
};

// A callback subscribed to a cell (listen, CellWatcher). Inactive records are skipped and dropped.
struct ListenerRecord {
    NodeBase *node = nullptr;
    bool active = true;
    std::function<void()> onChange;
};

// A coroutine waiting for an async cell to settle.
struct Waiter {
    std::coroutine_handle<> handle;
    bool cancelled = false;
};

// The live state of one cell in one scope. Kinds derive from it and keep the value.
class NodeBase : public std::enable_shared_from_this<NodeBase> {
public:
    NodeBase(ScopeCore &core, QString name, Life life) : core_(core), name_(std::move(name)), life_(life) {}
    virtual ~NodeBase() = default;
    NodeBase(const NodeBase &) = delete;
    NodeBase &operator=(const NodeBase &) = delete;

    [[nodiscard]] const QString &name() const { return name_; }
    [[nodiscard]] ScopeCore &core() const { return core_; }
    [[nodiscard]] bool disposed() const { return disposed_; }
    [[nodiscard]] std::uint64_t generation() const { return generation_; }
    [[nodiscard]] std::size_t watcherCount() const { return dependents_.size() + listeners_.size() + waiters_.size(); }

    // Builds the value through `ref` and reports a change with ScopeCore::markChanged.
    virtual void runBuild(const std::shared_ptr<Ref> &ref) = 0;
    // Releases what the previous build made (a controller), before a rebuild or disposal.
    virtual void releaseBuild() {}
    // False while an async cell is loading; waiters are woken only once it settled.
    [[nodiscard]] virtual bool settled() const { return true; }
    // True when the build goes on after runBuild returned (async cells).
    [[nodiscard]] virtual bool buildsAsync() const { return false; }

private:
    friend class ScopeCore;

    ScopeCore &core_;
    const void *key_ = nullptr;
    QString name_;
    Life life_;
    bool built_ = false;
    bool dirty_ = false;
    bool building_ = false;
    bool disposed_ = false;
    bool queued_ = false;
    std::uint64_t version_ = 0;
    std::uint64_t notifiedVersion_ = 0;
    std::uint64_t validatedEpoch_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t createdOrder_ = 0;
    int depth_ = 0;
    std::vector<Edge> dependencies_;
    std::vector<NodeBase *> dependents_;  // one entry per edge
    std::vector<std::shared_ptr<ListenerRecord>> listeners_;
    std::vector<std::shared_ptr<Waiter>> waiters_;
    std::shared_ptr<Ref> ref_;
};

// Everything one Scope keeps: live nodes, overrides, the pending change pass and pending disposals.
class ScopeCore final : public std::enable_shared_from_this<ScopeCore> {
public:
    explicit ScopeCore(std::vector<Override> overrides);
    ~ScopeCore();
    ScopeCore(const ScopeCore &) = delete;
    ScopeCore &operator=(const ScopeCore &) = delete;

    [[nodiscard]] NodeBase *find(const void *cell) const;
    [[nodiscard]] const std::any *overrideFor(const void *cell) const;
    void adopt(const void *cell, std::shared_ptr<NodeBase> node);
    void requireOpen() const;
    // An async build finished (its result may still be dropped); futures it awaits no longer subscribe.
    static void endBuild(Ref &ref);

    // Brings a node up to date: builds it the first time, rebuilds it when a watched cell changed in a way
    // that matters or when it was invalidated. Throws std::logic_error on a dependency cycle.
    void refresh(NodeBase &node);
    // Records that `dependent` (now building) watches `dependency`.
    void addEdge(NodeBase &dependent, NodeBase &dependency, std::function<bool()> matters);
    void addListener(NodeBase &node, std::shared_ptr<ListenerRecord> record);
    void removeListener(ListenerRecord &record);
    void addWaiter(NodeBase &node, std::shared_ptr<Waiter> waiter);
    // The node's value changed: its watchers hear of it in the next pass.
    void markChanged(NodeBase &node);
    // Rebuild the node: at once in the next pass when watched, otherwise on its next read.
    void invalidate(NodeBase &node);
    // Schedules disposal for the next event-loop turn when the node is AutoDispose and unwatched.
    void releaseIfUnwatched(NodeBase &node);
    // Runs the pending change pass now (it otherwise runs as a queued call). No-op inside a pass.
    void flush();
    // Ends the scope: every node is released and disposed, waiting coroutines get CellDisposedError.
    void close();

private:
    void build(NodeBase &node);
    void releaseCurrentBuild(NodeBase &node);
    void dropEdges(NodeBase &node);
    void enqueue(NodeBase &node);
    void scheduleFlush();
    void runDisposals();
    void dispose(NodeBase &node);

    std::unordered_map<const void *, std::any> overrides_;
    std::unordered_map<const void *, std::shared_ptr<NodeBase>> nodes_;
    std::vector<std::shared_ptr<NodeBase>> queue_;
    std::vector<std::weak_ptr<NodeBase>> disposeCandidates_;
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
    std::uint64_t epoch_ = 1;
    std::uint64_t nextCreated_ = 1;
    bool flushPosted_ = false;
    bool disposalPosted_ = false;
    bool flushing_ = false;
    bool closed_ = false;
};

}  // namespace detail
}  // namespace ovra
