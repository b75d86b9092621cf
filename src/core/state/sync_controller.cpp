/*
 * Runs the register's background traffic with the server and publishes its progress as one
 * SyncState. Events (a change of online state or auth phase, a resume, a timer tick) start flush,
 * catalog, stock and services coroutines, which check for themselves whether the register may talk
 * and do nothing otherwise. Results go through update_ into the state, and fresh catalog, stock or
 * service data bumps the catalog revision. Flush results and probes feed the online state, whose
 * listener in turn starts the next flush or sets the next probe. Coroutines that await hold a
 * shared pointer to the controller and check mounted() before they use ref_ again. The cells at
 * the end build the engines and the controller, and start must run once the controller is owned by
 * a shared_ptr.
 */
#include "core/state/sync_controller.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/state/providers.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/platform/online_state.h"
#include "core/state/sync_links.h"
#include "core/sync/app_lifecycle.h"
#include "core/sync/reachability.h"

#include <QDebug>

#include <chrono>
#include <exception>
#include <typeinfo>
#include <utility>

namespace ovra {

namespace {

// Ticks of both timers go through the ordinary refresh methods, so a tick while offline or before
// pairing costs no request.
constexpr std::chrono::seconds kCatalogEvery{300};
constexpr std::chrono::seconds kStockEvery{60};

}  // namespace

// Presence decides, not the value: {.failed = 0} does set the count to 0 and {.syncing = false}
// does clear the flag, because an optional holding 0 or false still counts as given.
SyncState SyncState::copyWith(const Changes &c) const {
    SyncState next = *this;
    if (c.pending) next.pending = *c.pending;
    if (c.failed) next.failed = *c.failed;
    if (c.syncing) next.syncing = *c.syncing;
    if (c.justSynced) next.justSynced = *c.justSynced;
    if (c.waitingFor) next.waitingFor = *c.waitingFor;
    if (c.catalogVersion) next.catalogVersion = *c.catalogVersion;
    if (c.catalogReady) next.catalogReady = *c.catalogReady;
    if (c.catalogLocalError) next.catalogLocalError = *c.catalogLocalError;
    if (c.catalogLoading) next.catalogLoading = *c.catalogLoading;
    return next;
}

SyncController::SyncController() = default;

// The cell's disposal hook normally ran dispose_ already, so everything in dispose_ has to stand
// being done twice.
SyncController::~SyncController() {
    dispose_();
}

// Nobody awaits these tasks, so a caller cannot learn the outcome here; what matters to the
// screens must reach them through the state.
template <typename Task>
void SyncController::startDetached_(Task task, const char *label) {
    ovra::detach(std::move(task), QString::fromLatin1(label));
}

// The members are filled before anything is registered, because the callbacks and init_ use them.
// init_ comes last: a QCoro task runs at once up to its first suspension, so it already needs the
// store, the clock and the context.
void SyncController::start(Ref &ref) {
    ref_ = &ref;
    db_ = ref.read(databaseProvider);
    engine_ = ref.read(syncEngineProvider);
    clock_ = ref.read(clockProvider);
    context_ = std::make_unique<QObject>();
    // Callbacks hold the controller weakly. A shared pointer kept in a listener or timer would
    // keep the controller alive after its cell is gone.
    std::weak_ptr<NotifierBase> weak = weak_from_this();
    auto alive = [weak]() -> std::shared_ptr<SyncController> {
        auto self = std::static_pointer_cast<SyncController>(weak.lock());
        return self && self->mounted() ? self : nullptr;
    };

    onAppResumed(context_.get(), [alive] {
        if (auto self = alive()) self->appResumed();
    });
    // The store pushes the pending count itself, which is why flush, retry and discard update the
    // failed count but never this one.
    db_->watchPendingCount(context_.get(), [alive](std::int64_t count) {
        if (auto self = alive()) self->update_({.pending = count});
    });
    ref.listen(onlineProvider, [alive](const std::optional<bool> &previous, bool online) {
        auto self = alive();
        // Only a real change counts: without a previous value there was no transition, and a
        // repeated value must not start another flush or probe.
        if (!self || !previous || *previous == online) return;
        if (!online) {
            // Whoever found the server unreachable, the register keeps asking it until it answers. A probe already
            // set (after a stopped flush, on the queue's own back-off) stays.
            if (!self->probeTimer_.active()) self->scheduleProbe_(backoffFor(self->probeMisses_));
            return;
        }
        // The old probe is cleared before the flush starts, since that flush may find the server
        // gone again and set a new probe, which a later cancel would remove.
        self->probeTimer_.cancel();
        self->probeMisses_ = 0;
        self->startDetached_(self->flush(), "Sync on reconnection");
        self->startDetached_(self->refreshCatalog(), "Catalog refresh on reconnection");
    });
    // Any request tells whether the server answered: a dead server shows as soon as a request finds it dead, and
    // the next answer clears it.
    ref.read(apiClientProvider)->onReachability =
        [weakOnline = std::weak_ptr<OnlineController>(ref.read(onlineProvider.notifier()))](bool answered) {
            // The API client holds this callback, so the online controller is referenced weakly
            // and a late answer is dropped once it is gone.
            const auto online = weakOnline.lock();
            if (!online) return;
            if (answered) {
                online->reportReachable();
            } else {
                online->reportUnreachable();
            }
        };
    ref.listen(authProvider, [alive](const std::optional<AuthState> &previous, const AuthState &next) {
        auto self = alive();
        // Other changes of the auth state within the same phase start nothing.
        if (!self || !previous || previous->phase == next.phase) return;
        // Sign-in allows all three kinds of traffic. Pairing alone reaches only the roster phase,
        // where canTalk_ is still false, so there the catalog is the one thing worth asking for.
        if (next.phase == AuthPhase::shift) {
            self->startDetached_(self->refreshCatalog(), "Catalog refresh on sign-in");
            self->startDetached_(self->flush(), "Sync on sign-in");
            self->startDetached_(self->refreshStock(), "Stock refresh on sign-in");
        } else if (previous->phase == AuthPhase::unpaired && next.phase == AuthPhase::roster) {
            self->startDetached_(self->refreshCatalog(), "Catalog refresh after pairing");
        }
    });
    catalogTimer_ = clock_->repeating(kCatalogEvery, context_.get(), [alive] {
        if (auto self = alive()) self->startDetached_(self->refreshCatalog(), "Timed catalog refresh");
    });
    stockTimer_ = clock_->repeating(kStockEvery, context_.get(), [alive] {
        if (auto self = alive()) self->startDetached_(self->refreshStock(), "Timed stock refresh");
    });
    // Uses the weak pointer directly and not alive(), which returns null for an unmounted
    // controller and would then skip the cleanup.
    ref.onDispose([weak] {
        if (auto self = std::static_pointer_cast<SyncController>(weak.lock())) self->dispose_();
    });
    startDetached_(init_(), "Reading the sync state");
}

// Cancels the timers, then deletes the QObject that the watches and timers were registered with,
// so their callbacks end with it.
void SyncController::dispose_() {
    catalogTimer_.cancel();
    stockTimer_.cancel();
    probeTimer_.cancel();
    context_.reset();
}

// Does nothing once unmounted, so a coroutine may call it after an await without a check of its
// own.
void SyncController::update_(const SyncState::Changes &changes) {
    if (mounted()) setState(state().copyWith(changes));
}

// Says nothing about the connection. sendNow depends on that split: it must pass this test while
// offline in order to probe.
bool SyncController::canTalk_() const {
    return mounted() && ref_->read(authProvider).phase == AuthPhase::shift;
}

// Wider than canTalk_: the catalog may be refreshed in the roster phase, before anyone has signed
// in.
bool SyncController::paired_() const {
    if (!mounted()) return false;
    const AuthPhase phase = ref_->read(authProvider).phase;
    return phase == AuthPhase::roster || phase == AuthPhase::shift;
}

bool SyncController::online_() const {
    return mounted() && ref_->read(onlineProvider);
}

// Publishes what the store already holds before any request, so a register that starts offline
// still shows its local catalog as ready.
QCoro::Task<> SyncController::init_() {
    auto self = shared_from_this();
    const auto db = db_;
    const bool hasCatalog = co_await db->hasCatalog();
    const std::optional<std::int64_t> version = co_await db->catalogVersion();
    if (!mounted()) co_return;
    update_({.catalogVersion = version, .catalogReady = hasCatalog});
    // Started while the server was already believed unreachable: no change will come to set the first probe.
    if (!online_() && !probeTimer_.active()) scheduleProbe_(backoffFor(probeMisses_));
    co_await refreshFailed_();
    // The auth listener reacts to changes only, so a register that is already signed in at start
    // gets its first refreshes here.
    if (canTalk_()) {
        startDetached_(refreshCatalog(), "Catalog refresh at start");
        startDetached_(refreshStock(), "Stock refresh at start");
    }
}

// Takes no shared pointer to the controller itself; init_, flush, retry and discard each hold one
// across this await, and a new caller must do the same.
QCoro::Task<> SyncController::refreshFailed_() {
    const auto db = db_;
    const auto failed = co_await db->failed();
    update_({.failed = static_cast<std::int64_t>(failed.size())});
}

// Raises syncing, lets the engine send, then turns the stop reason into an online report, a probe
// or neither. Exceptions are kept and rethrown only after syncing is cleared, so callers still see
// a store error.
QCoro::Task<FlushResult> SyncController::flush() {
    if (!canTalk_() || !online_()) co_return FlushResult{};
    auto self = shared_from_this();
    const auto engine = engine_;
    update_({.syncing = true});
    FlushResult result;
    std::exception_ptr error;
    std::chrono::seconds delay{0};
    try {
        result = co_await engine->flush();
        if (result.stop == FlushStop::network) delay = co_await engine->nextDelay();
        // A busy server's own word on when to come back stands in for the queue's back-off.
        if (result.stop == FlushStop::network && result.retryAfter) delay = retryAfterDelay(*result.retryAfter);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // A store error must not leave the banner saying a flush is running.
        update_({.syncing = false});
        std::rethrow_exception(error);
    }
    if (!mounted()) co_return result;

    const auto online = ref_->read(onlineProvider.notifier());
    // The online listener sets a probe only when none is active, while scheduleProbe_ replaces the
    // handle, so probeTimer_ ends up with this delay whichever of the two runs first.
    if (result.stop == FlushStop::network) {
        online->reportUnreachable();
        // The server is asked again on the queue's back-off; its answer brings the register online and flushes.
        scheduleProbe_(delay);
    } else if (result.sent > 0 || result.stop == FlushStop::none) {
        online->reportReachable();
    }

    // The failed count must be fresh before justSynced is worked out: with everything sent but one
    // item refused, failed is 1 and justSynced stays false. An error here waits until the state is
    // updated, or syncing would stay true.
    try {
        co_await refreshFailed_();
    } catch (...) {
        error = std::current_exception();
    }
    // Everything is synced only when nothing sits refused either.
    update_({.syncing = false, .justSynced = result.allSent && state().failed == 0, .waitingFor = result.stop});
    if (error) std::rethrow_exception(error);
    co_return result;
}

QCoro::Task<FlushResult> SyncController::sendNow() {
    if (!canTalk_()) co_return FlushResult{};
    auto self = shared_from_this();
    // probe_ reports the register reachable before it returns true; flush repeats the online check
    // and would otherwise come back empty.
    if (!online_()) {
        const bool answered = co_await probe_();
        if (!answered) co_return FlushResult{.stop = FlushStop::network};
    }
    co_return co_await flush();
}

QCoro::Task<bool> SyncController::probe_() {
    if (!mounted()) co_return false;
    auto self = shared_from_this();
    const std::shared_ptr<ApiClient> client = ref_->read(apiClientProvider);
    const bool answered = co_await serverAnswers(client);
    // The answer is still returned after disposal, but no longer reported, because ref_ may not be
    // used then.
    if (!mounted()) co_return answered;
    if (answered) ref_->read(onlineProvider.notifier())->reportReachable();
    co_return answered;
}

// Only timed probes count as misses, not the one sendNow makes. From 0 misses, the first
// unanswered probe makes it 1 and the next waits backoffFor(1), then backoffFor(2), until the
// register is online and the listener resets the count.
QCoro::Task<> SyncController::probeOnTimer_() {
    if (!mounted() || online_()) co_return;
    auto self = shared_from_this();
    const bool answered = co_await probe_();
    // Another request may have brought the register online during the wait; counting a miss then
    // would lengthen the back-off of the next outage.
    if (answered || !mounted() || online_()) co_return;
    ++probeMisses_;
    if (!probeTimer_.active()) scheduleProbe_(backoffFor(probeMisses_));
}

// There is one probe timer, so a new delay takes the place of the earlier one; callers that want
// to keep a probe already set check active() first.
void SyncController::scheduleProbe_(std::chrono::seconds delay) {
    std::weak_ptr<NotifierBase> weak = weak_from_this();
    probeTimer_ = clock_->singleShot(delay, context_.get(), [weak] {
        auto me = std::static_pointer_cast<SyncController>(weak.lock());
        if (!me || !me->mounted()) return;
        me->startDetached_(me->probeOnTimer_(), "Asking whether the server answers");
    });
}

// The caller waits for the store only. The item leaves the failed count first, and the flush then
// runs on its own, or does nothing while offline.
QCoro::Task<> SyncController::retry(QString itemId) {
    auto self = shared_from_this();
    const auto db = db_;
    co_await db->retryFailed(itemId);
    co_await refreshFailed_();
    if (mounted()) startDetached_(flush(), "Sync after a retry");
}

QCoro::Task<> SyncController::discard(QString itemId, QString reason) {
    auto self = shared_from_this();
    const auto db = db_;
    // Logged before the store is touched, so the reason is on record even if the write fails.
    qWarning().noquote() << QStringLiteral("Discarded outbox item %1: %2").arg(itemId, reason);
    // The sale's local copy goes with it: it no longer waits to be sent, and it says it was given up.
    co_await db->discardLocalSale(itemId, reason);
    co_await refreshFailed_();
}

void SyncController::ackSynced() {
    if (state().justSynced) update_({.justSynced = false});
}

void SyncController::appResumed() {
    if (!mounted()) return;
    startDetached_(flush(), "Sync on return to the foreground");
    startDetached_(refreshCatalog(), "Catalog refresh on return to the foreground");
    startDetached_(refreshStock(), "Stock refresh on return to the foreground");
}

// Overlapping refreshes share one counter: with two running it is 2, the first to end leaves 1 and
// catalogLoading stays true, and the second leaves 0 and clears it.
QCoro::Task<> SyncController::refreshCatalog(bool force) {
    if (!paired_() || !online_()) co_return;
    auto self = shared_from_this();
    std::shared_ptr<CatalogSync> catalog;
    std::int64_t version = 0;
    // The sell page says that the catalog is loading while any refresh runs.
    ++catalogRefreshes_;
    bool counted = true;
    // Takes this refresh off the counter once, however often it is called. The success path calls
    // it before refreshServices, and an exception from there reaches a handler that calls it
    // again.
    const auto stillLoading = [this, &counted] {
        if (counted) --catalogRefreshes_;
        counted = false;
        return catalogRefreshes_ > 0;
    };
    update_({.catalogLoading = true});
    try {
        catalog = ref_->read(catalogSyncProvider);
        version = co_await catalog->sync(force);
        const bool loading = stillLoading();
        // The state is set before the revision is bumped, so whoever reloads on the bump finds the
        // new version. The bump follows each successful sync, even if the version is the same.
        if (mounted()) {
            update_({.catalogVersion = version,
                     .catalogReady = true,
                     .catalogLocalError = false,
                     .catalogLoading = loading});
            bumpCatalogRevision(*ref_);
        }
        if (canTalk_()) co_await refreshServices(force);
    } catch (const ApiException &e) {
        qWarning().noquote() << QStringLiteral("Catalog sync failed: %1").arg(e.code());
        // A failed request leaves the version, catalogReady and catalogLocalError as they were, so
        // a catalog stored earlier stays in use.
        update_({.catalogLoading = stillLoading()});
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Catalog sync failed locally: %1\n(%2)")
                                    .arg(QString::fromUtf8(e.what()), QString::fromLatin1(typeid(e).name()));
        update_({.catalogLocalError = true, .catalogLoading = stillLoading()});
    }
}

QCoro::Task<> SyncController::refreshStock() {
    if (!canTalk_() || !online_()) co_return;
    auto self = shared_from_this();
    const auto stock = ref_->read(stockSyncProvider);
    std::int64_t received = 0;
    try {
        received = co_await stock->sync();
    } catch (const ApiException &e) {
        qWarning().noquote() << QStringLiteral("Stock sync failed: %1").arg(e.code());
        co_return;
    }
    // Without received rows the revision stays put, which spares a reload at each quiet tick of
    // the stock timer.
    if (received > 0 && mounted()) bumpCatalogRevision(*ref_);
}

QCoro::Task<> SyncController::refreshServices(bool force) {
    // refreshCatalog checks canTalk_ before calling, but the connection may have dropped since its
    // sync, and this method can also be called directly.
    if (!canTalk_() || !online_()) co_return;
    auto self = shared_from_this();
    bool changed = false;
    try {
        changed = co_await syncServices(*ref_, force);
    } catch (const ApiException &e) {
        qWarning().noquote() << QStringLiteral("Services sync failed: %1").arg(e.code());
        co_return;
    }
    if (changed && mounted()) bumpCatalogRevision(*ref_);
}

// ---- Cells ----

namespace {

// Keeps the repository and the store alive for as long as the object made over them.
template <typename T>
struct Holding {
    template <typename... Args>
    Holding(std::shared_ptr<PosApi> a, std::shared_ptr<PosDatabase> d, Args &&...args)
        : api(std::move(a)), db(std::move(d)), value(*api, *db, std::forward<Args>(args)...) {}
    // Declared before value on purpose: members are built in this order and destroyed in reverse,
    // so the references value receives are valid for its whole life.
    std::shared_ptr<PosApi> api;
    std::shared_ptr<PosDatabase> db;
    T value;
};

}  // namespace

const Cell<std::shared_ptr<SyncEngine>> syncEngineProvider{
    QStringLiteral("syncEngineProvider"), [](Ref &ref) {
        auto api = ref.watch(posApiProvider);
        auto db = ref.watch(databaseProvider);
        Clock *clock = ref.watch(clockProvider);
        // A flush still running when this build ends (the engine lives on with it) must not read a clock that may
        // be gone with the scope: from then on it dates what it stores by the system clock.
        auto live = std::make_shared<bool>(true);
        ref.onDispose([live] { *live = false; });
        auto held = std::make_shared<Holding<SyncEngine>>(
            api, db, storeSentHook(*db, [clock, live] { return *live ? clock->now() : QDateTime::currentDateTime(); }));
        // The returned pointer shares ownership of the whole Holding while pointing at its value.
        // A flush that keeps its engine pointer thus also keeps the repository and the store,
        // which the sent hook uses by reference.
        return std::shared_ptr<SyncEngine>(held, &held->value);
    }};

const Cell<std::shared_ptr<CatalogSync>> catalogSyncProvider{
    QStringLiteral("catalogSyncProvider"), [](Ref &ref) {
        auto api = ref.watch(posApiProvider);
        auto db = ref.watch(databaseProvider);
        // A refresh still running when this build ends must not reach through its Ref: the handle is
        // cleared at disposal, and the Ref itself goes with the build.
        auto handle = std::make_shared<Ref *>(&ref);
        ref.onDispose([handle] { *handle = nullptr; });
        SettingsHandler onSettings = [handle](PosSettingsSnapshot snapshot) -> QCoro::Task<> {
            Ref *live = *handle;
            // After disposal the settings are dropped, and a task that finishes at once is
            // returned so the running sync can await it as usual. The inner lambda captures
            // nothing, so its coroutine does not depend on a closure that is already destroyed.
            if (!live || !live->mounted()) return []() -> QCoro::Task<> { co_return; }();
            return live->read(posContextProvider.notifier())->applySettings(std::move(snapshot));
        };
        auto held = std::make_shared<Holding<CatalogSync>>(api, db, onSettings);
        return std::shared_ptr<CatalogSync>(held, &held->value);
    }};

const Cell<std::shared_ptr<StockSync>> stockSyncProvider{QStringLiteral("stockSyncProvider"), [](Ref &ref) {
                                                             auto api = ref.watch(posApiProvider);
                                                             auto db = ref.watch(databaseProvider);
                                                             Clock *clock = ref.watch(clockProvider);
                                                             auto held =
                                                                 std::make_shared<Holding<StockSync>>(api, db, *clock);
                                                             // Same shared ownership as the engine: refreshStock
                                                             // holds this pointer across its await, and with it
                                                             // the repository and the store.
                                                             return std::shared_ptr<StockSync>(held, &held->value);
                                                         }};

const NotifierCell<SyncController> syncControllerProvider{QStringLiteral("syncControllerProvider"), [](Ref &ref) {
                                                              auto controller = std::make_shared<SyncController>();
                                                              // Called after make_shared and not from the
                                                              // constructor, where weak_from_this would still be
                                                              // empty and the callbacks would never find the
                                                              // controller.
                                                              controller->start(ref);
                                                              return controller;
                                                          }};

}  // namespace ovra
