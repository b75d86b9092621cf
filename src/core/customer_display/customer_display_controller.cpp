/*
 * Turns changes of the register's state into snapshot texts for the display window. The snapshot
 * cell recomputes and its listener calls schedule(); the timer then runs flush_(), which encodes
 * the current snapshot and hands it to the host. The bool state gates this path: while it is false
 * nothing is scheduled or sent. The host reports back in three ways: its ready callback forces a
 * full send, deliveryFailed forgets the last text, and closed turns the state off.
 */
#include "core/customer_display/customer_display_controller.h"

#include "core/async/detach.h"
#include "core/customer_display/customer_display_mapper.h"
#include "core/state/session_context.h"
#include "core/state/sync_links.h"
#include "core/ticket/ticket_totals.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

namespace ovra {

// An empty language code counts as none chosen. The match is exact: "en" gives "en", while "fr"
// gives "es".
QString displayLocaleCode(const std::optional<AppLocale> &locale, const QLocale &system) {
    const QString code =
        locale && !locale->languageCode.isEmpty() ? locale->languageCode : QLocale::languageToCode(system.language());
    return code == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("es");
}

namespace {

// A failure at start is one console line; the app goes on with the display closed.
QCoro::Task<> autoOpen(std::shared_ptr<CustomerDisplayController> controller) {
    try {
        co_await controller->open();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Pantalla del cliente: ") + QString::fromUtf8(e.what());
    }
}

}  // namespace

CustomerDisplayController::CustomerDisplayController(std::shared_ptr<CustomerDisplayHost> host, Clock &clock)
    : Notifier(false), host_(std::move(host)), clock_(clock), context_(std::make_unique<QObject>()) {
    // context_ is the receiver, so destroying it with the controller cuts both connections and
    // their captured this cannot be called later.
    QObject::connect(host_.get(), &CustomerDisplayHost::closed, context_.get(), [this] {
        cancelPending_();
        if (mounted()) setState(false);
    });
    // What did not arrive is not "sent": the next flush sends it again.
    QObject::connect(host_.get(), &CustomerDisplayHost::deliveryFailed, context_.get(), [this] { lastText_.reset(); });
}

CustomerDisplayController::~CustomerDisplayController() = default;

// With calls at 0, 90, 180 and 270 ms the timer is set for 100, 190 and 280, and the last call has
// 30 ms of the 300 left, so the flush comes at 300. The lower bound of 0 covers a call made after
// the limit has passed.
void CustomerDisplayController::schedule() {
    if (!state()) return;
    const qint64 nowMs = clock_.monotonicMs();
    if (!pendingSinceMs_) pendingSinceMs_ = nowMs;
    const std::chrono::milliseconds untilMaxWait{*pendingSinceMs_ + kMaxWait.count() - nowMs};
    debounce_.cancel();
    debounce_ = clock_.singleShot(std::clamp(untilMaxWait, std::chrono::milliseconds{0}, kDebounce), context_.get(),
                                  [this] { flush_(); });
}

void CustomerDisplayController::cancelPending_() {
    debounce_.cancel();
    pendingSinceMs_.reset();
}

void CustomerDisplayController::flush_() {
    // Reset before the early returns, so the next change starts a new 300 ms limit even when
    // nothing is sent here.
    pendingSinceMs_.reset();
    if (!state() || !mounted()) return;
    const CustomerDisplaySnapshot current = ref().read(customerDisplaySnapshotProvider);
    // The highlight compares with the last snapshot handed to the host, not with the last change,
    // so a burst is judged as a whole.
    CustomerDisplaySnapshot snapshot = current.withHighlight(displayHighlightKey(lastSnapshot_, current));
    QString text = snapshot.encode();
    if (lastText_ == text) return;
    // Stored before the send starts, so that a deliveryFailed from this send clears it.
    // lastSnapshot_ stays in that case, and a resend of the same lines keeps its highlight.
    lastText_ = text;
    lastSnapshot_ = std::move(snapshot);
    ovra::detach(host_->send(std::move(text)), QStringLiteral("Customer display snapshot"));
}

// For a display that has just answered: it may hold nothing, so the text goes out even when it
// equals the last one.
void CustomerDisplayController::flushNow_() {
    cancelPending_();
    lastText_.reset();
    flush_();
}

QCoro::Task<> CustomerDisplayController::open() {
    if (state()) return [](std::shared_ptr<CustomerDisplayController>) -> QCoro::Task<> { co_return; }(nullptr);
    // True before the window exists: a second open() then returns at once, and flush_() lets the
    // first snapshot through when the display answers.
    setState(true);
    lastText_.reset();
    // The host keeps the ready callback and may outlive the controller. The weak pointer is tested
    // first, before mounted() touches this.
    std::weak_ptr<NotifierBase> weak = weak_from_this();
    CustomerDisplayHost::Ready ready = [this, weak] {
        if (!weak.expired() && mounted()) flushNow_();
    };
    return openWindow_(std::static_pointer_cast<CustomerDisplayController>(shared_from_this()),
                       host_->open(std::move(ready)));
}

// Static with its own shared pointer, so the controller outlives the wait and can still take its
// state back on failure.
QCoro::Task<> CustomerDisplayController::openWindow_(std::shared_ptr<CustomerDisplayController> self,
                                                     QCoro::Task<> opening) {
    try {
        co_await std::move(opening);
    } catch (...) {
        if (self->mounted()) self->setState(false);
        throw;
    }
}

QCoro::Task<> CustomerDisplayController::close() {
    if (!state()) co_return;
    auto self = shared_from_this();
    // Off before the wait, so changes that arrive while the window closes are not scheduled.
    setState(false);
    cancelPending_();
    co_await host_->close();
}

const Cell<std::shared_ptr<MultiWindowPlatform>> multiWindowPlatformProvider{
    QStringLiteral("multiWindowPlatformProvider"), [](Ref &) { return std::shared_ptr<MultiWindowPlatform>(); }};

const Cell<std::shared_ptr<CustomerDisplayHost>> customerDisplayHostProvider{
    QStringLiteral("customerDisplayHostProvider"), [](Ref &ref) -> std::shared_ptr<CustomerDisplayHost> {
        auto host = std::make_shared<MultiWindowCustomerDisplayHost>(ref.watch(multiWindowPlatformProvider),
                                                                     *ref.watch(clockProvider));
        // Stops the host's pings and its window subscription when the cell goes, even if a
        // controller still holds the host.
        ref.onDispose([weak = std::weak_ptr<CustomerDisplayHost>(host)] {
            if (auto h = weak.lock()) h->dispose();
        });
        return host;
    }};

const Cell<CustomerDisplaySnapshot> customerDisplaySnapshotProvider{
    QStringLiteral("customerDisplaySnapshotProvider"), [](Ref &ref) {
        const TicketState ticket = ref.watch(ticketProvider);
        const TicketTotals totals = ref.watch(ticketTotalsProvider);
        const DisplayFlow flow = ref.watch(displayFlowProvider);
        const PosContextValue context = ref.watch(posContextProvider);
        const std::optional<AppLocale> locale = ref.watch(localeProvider);
        // Stays empty while the context loads, has failed or holds no value; the mapper then uses
        // its fallbacks for name, logo and currency.
        std::optional<BusinessInfo> business;
        if (!context.isLoading() && !context.hasError() && context.value() && *context.value())
            business = (*context.value())->bootstrap.business;
        return buildCustomerDisplaySnapshot(business, flow, displayLocaleCode(locale), ticket, totals.totals);
    }};

const NotifierCell<CustomerDisplayController> customerDisplayControllerProvider{
    QStringLiteral("customerDisplayControllerProvider"), [](Ref &ref) {
        auto controller = std::make_shared<CustomerDisplayController>(ref.watch(customerDisplayHostProvider),
                                                                      *ref.read(clockProvider));
        std::weak_ptr<CustomerDisplayController> weak = controller;
        ref.listen(customerDisplaySnapshotProvider, [weak](const auto &, const CustomerDisplaySnapshot &) {
            if (auto c = weak.lock()) c->schedule();
        });
        Ref *refPtr = &ref;
        // A ticket with lines already hides the paid and thanks screens in the mapper. Ending the
        // flow as well keeps them from coming back if those lines are removed before the 13
        // seconds are over.
        ref.listen(ticketProvider, [refPtr](const auto &, const TicketState &ticket) {
            if (!ticket.lines.empty() && refPtr->mounted())
                refPtr->read(displayFlowProvider.notifier())->resetAfterSale();
        });
        if (ref.read(displayAutoOpenProvider)) {
            // After the first frame, so the main window is up before the display opens.
            QTimer::singleShot(0, [weak] {
                auto c = weak.lock();
                if (c && c->mounted()) detach(autoOpen(std::move(c)), QStringLiteral("Customer display auto-open"));
            });
        }
        return controller;
    }};

QCoro::Task<> openCustomerDisplay(Scope &scope) {
    // This shared pointer keeps the controller alive until the opening ends.
    auto controller = scope.read(customerDisplayControllerProvider.notifier());
    co_await controller->open();
}

QCoro::Task<> closeCustomerDisplay(Scope &scope) {
    auto controller = scope.read(customerDisplayControllerProvider.notifier());
    co_await controller->close();
}

}  // namespace ovra
