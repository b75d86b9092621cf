/*
 * Opens, feeds and closes the display window through platform messages. open() shows the window
 * and starts a handshake of repeated pings; the first answer sets listening_ and calls ready_, and
 * from then on send() delivers. A failed delivery clears listening_ and starts the handshake
 * again. The host can be destroyed or its window replaced during a wait, so the coroutines check a
 * QPointer, and where needed wait_ and the window id, before they touch members again.
 */
#include "core/customer_display/customer_display_host.h"

#include "core/async/detach.h"

#include <algorithm>

namespace ovra {

using namespace std::chrono_literals;

QString MultiWindowCustomerDisplayHost::displayArguments() {
    return QStringLiteral(R"({"type":"customer_display"})");
}

MultiWindowCustomerDisplayHost::MultiWindowCustomerDisplayHost(std::shared_ptr<MultiWindowPlatform> platform,
                                                               Clock &clock)
    : platform_(std::move(platform)), clock_(clock) {}

MultiWindowCustomerDisplayHost::~MultiWindowCustomerDisplayHost() {
    dispose();
}

QCoro::Task<> MultiWindowCustomerDisplayHost::open(Ready ready) {
    if (!platform_) throw std::runtime_error("Este equipo no puede abrir otra ventana");
    QPointer<MultiWindowCustomerDisplayHost> self = this;
    // A local copy keeps the platform alive during the waits even if the host goes.
    const auto platform = platform_;
    if (!subscribed_) {
        subscribed_ = true;
        connect(platform.get(), &MultiWindowPlatform::windowsChanged, this,
                [this] { detach(checkStillThere_(), QStringLiteral("Customer display window check")); });
    }
    // A window hidden by an earlier close() is still held here and is only shown again.
    if (!window_) {
        listening_ = false;
        const AppWindowHandle created = co_await platform->createWindow(displayArguments(), true);
        if (!self) co_return;
        // Kept before show(), so if showing fails the next open() retries this window instead of
        // creating a second one.
        window_ = created;
    }
    const AppWindowHandle window = *window_;
    co_await platform->show(window.id);
    if (!self) co_return;
    ready_ = std::move(ready);
    failedSends_ = 0;
    waitUntilListening_(window, 0ms);
}

void MultiWindowCustomerDisplayHost::waitUntilListening_(AppWindowHandle window, std::chrono::milliseconds firstDelay) {
    pingTimer_.cancel();
    tries_ = 0;
    // The new number makes ticks of an earlier handshake stop, including one whose ping is still
    // waiting for its answer.
    const std::uint64_t wait = ++wait_;
    if (firstDelay <= 0ms) {
        detach(tick_(window, wait), QStringLiteral("Customer display ping"));
    } else {
        nextTick_(window, wait, firstDelay);
    }
}

void MultiWindowCustomerDisplayHost::nextTick_(AppWindowHandle window, std::uint64_t wait,
                                               std::chrono::milliseconds delay) {
    pingTimer_ = clock_.singleShot(
        delay, this, [this, window, wait] { detach(tick_(window, wait), QStringLiteral("Customer display ping")); });
}

QCoro::Task<> MultiWindowCustomerDisplayHost::tick_(AppWindowHandle window, std::uint64_t wait) {
    QPointer<MultiWindowCustomerDisplayHost> self = this;
    if (wait != wait_ || !window_ || window_->id != window.id) co_return;
    const auto platform = platform_;
    bool answered = false;
    try {
        co_await platform->invoke(window.id, QStringLiteral("ping"), QVariant());
        // Any answer counts, whatever its value; only an exception means not listening.
        answered = true;
    } catch (...) {
        // Not listening yet (no handler installed), or gone: try again below.
    }
    if (!self || wait != wait_ || !window_ || window_->id != window.id) co_return;
    if (answered) {
        listening_ = true;
        if (ready_) ready_();
        co_return;
    }
    // The 60th failed ping is the last, after 59 pauses of 250 ms, or 14.75 s plus the time the
    // pings take. Sends are then dropped until another open().
    if (++tries_ < kMaxPings) nextTick_(window, wait, kPingInterval);
}

QCoro::Task<> MultiWindowCustomerDisplayHost::send(QString text) {
    // A text dropped here is not lost for good: ready_ makes the controller send the current
    // snapshot.
    if (!window_ || !listening_) co_return;
    QPointer<MultiWindowCustomerDisplayHost> self = this;
    const AppWindowHandle window = *window_;
    const auto platform = platform_;
    bool delivered = true;
    try {
        co_await platform->invoke(window.id, QStringLiteral("snapshot"), text);
    } catch (...) {
        delivered = false;
    }
    if (!self) co_return;
    if (delivered) {
        failedSends_ = 0;
        co_return;
    }
    // When two sends in flight both fail, the first clears listening_ and the second ends here, so
    // the failure is counted and reported once.
    if (!listening_ || !window_ || window_->id != window.id) co_return;
    // The display did not get it: stop sending, tell the controller (it forgets what it sent), and ping again
    // so that the display's answer sends the current snapshot. Never at once, and not for ever.
    listening_ = false;
    emit deliveryFailed();
    if (++failedSends_ < kMaxFailedSends && ready_) waitUntilListening_(window, kPingInterval);
}

QCoro::Task<> MultiWindowCustomerDisplayHost::close() {
    if (!window_) co_return;
    QPointer<MultiWindowCustomerDisplayHost> self = this;
    pingTimer_.cancel();
    // Retires a ping still in flight, whose answer would otherwise set listening_ again on a
    // closing window.
    ++wait_;
    listening_ = false;
    const AppWindowHandle window = *window_;
    const auto platform = platform_;
    bool closedItself = false;
    try {
        const QVariant answer = co_await platform->invoke(window.id, QStringLiteral("close"), QVariant());
        // Only a real boolean true means the window is gone; any other answer leads to hiding it.
        closedItself = answer.typeId() == QMetaType::Bool && answer.toBool();
    } catch (...) {
        // No answer: hide it below.
    }
    if (!self) co_return;
    if (closedItself) {
        if (window_ && window_->id == window.id) window_.reset();
        co_return;
    }
    // Kept hidden: the next open only shows it again.
    co_await platform->hide(window.id);
}

QCoro::Task<> MultiWindowCustomerDisplayHost::checkStillThere_() {
    if (!window_) co_return;
    QPointer<MultiWindowCustomerDisplayHost> self = this;
    const auto platform = platform_;
    const std::vector<AppWindowHandle> windows = co_await platform->windows();
    if (!self || !window_) co_return;
    const std::int64_t id = window_->id;
    if (std::any_of(windows.begin(), windows.end(), [id](const AppWindowHandle &w) { return w.id == id; })) co_return;
    // Forgotten before the signal, so whoever handles closed() already finds no window held.
    forgetWindow_();
    emit closed();
}

void MultiWindowCustomerDisplayHost::forgetWindow_() {
    pingTimer_.cancel();
    ++wait_;
    window_.reset();
    listening_ = false;
}

// Runs when the cell is disposed and again from the destructor. It stops the pings and the
// subscription but leaves the display window as it is.
void MultiWindowCustomerDisplayHost::dispose() {
    pingTimer_.cancel();
    ++wait_;
    if (platform_) disconnect(platform_.get(), nullptr, this, nullptr);
    subscribed_ = false;
}

}  // namespace ovra
