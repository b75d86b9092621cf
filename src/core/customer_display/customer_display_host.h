#pragma once

// The main window's link to the customer display window. The display runs an engine of its own; the two sides
// exchange only window messages through the multi-window platform: "ping" (answered true once the display
// listens), "snapshot" (a JSON text) and "close" (true when the display window closed itself).

#include "core/async/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ovra {

// A further window of the application: its id and the argument text it was created with.
struct AppWindowHandle {
    std::int64_t id = 0;
    QString arguments{};
    bool operator==(const AppWindowHandle &) const = default;
};

// A window message that got no answer: the window is gone, its engine has no handler yet, or the handler refused.
class WindowMessageError : public std::runtime_error {
public:
    enum class Kind { noWindow, noHandler, failed };
    WindowMessageError(Kind kind, const std::string &message) : std::runtime_error(message), kind_(kind) {}
    [[nodiscard]] Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// What the host needs of the platform's multi-window support. Messages carry at most one argument (a text or
// nothing) and are delivered through the event loop, never as a direct call.
class MultiWindowPlatform : public QObject {
    Q_OBJECT
public:
    // A new window running its own engine from `arguments`; hidden at launch when asked.
    virtual QCoro::Task<AppWindowHandle> createWindow(QString arguments, bool hidden) = 0;
    virtual QCoro::Task<> show(std::int64_t id) = 0;
    virtual QCoro::Task<> hide(std::int64_t id) = 0;
    [[nodiscard]] virtual QCoro::Task<std::vector<AppWindowHandle>> windows() = 0;
    // The window engine's answer; throws WindowMessageError.
    virtual QCoro::Task<QVariant> invoke(std::int64_t id, QString method, QVariant argument) = 0;

signals:
    // The set of windows changed (one opened or closed).
    void windowsChanged();
};

// The window link the display controller uses.
class CustomerDisplayHost : public QObject {
    Q_OBJECT
public:
    using Ready = std::function<void()>;

    // Creates (or shows again) the display window and, without waiting, pings it until it answers; then calls
    // `ready`. Fails when the window cannot be created or shown.
    virtual QCoro::Task<> open(Ready ready) = 0;
    // Sends one snapshot text while the display listens; never fails (a failed delivery is told by
    // deliveryFailed).
    virtual QCoro::Task<> send(QString text) = 0;
    // Asks the display to close; hides the window when it cannot. Fails only when hiding fails.
    virtual QCoro::Task<> close() = 0;
    virtual void dispose() {}

signals:
    // The display window was found gone (closed by hand).
    void closed();
    // A snapshot did not reach the display; the host pings it again and calls `ready` when it answers.
    void deliveryFailed();
};

class MultiWindowCustomerDisplayHost final : public CustomerDisplayHost {
    Q_OBJECT
public:
    static constexpr int kMaxPings = 60;
    static constexpr std::chrono::milliseconds kPingInterval{250};
    // A display that takes pings but refuses every snapshot is asked again at most this many times in a row.
    static constexpr int kMaxFailedSends = 60;
    // The argument text of every display window.
    static QString displayArguments();

    // Without a platform (a build or a test without further windows) open() fails.
    MultiWindowCustomerDisplayHost(std::shared_ptr<MultiWindowPlatform> platform, Clock &clock);
    ~MultiWindowCustomerDisplayHost() override;

    QCoro::Task<> open(Ready ready) override;
    QCoro::Task<> send(QString text) override;
    QCoro::Task<> close() override;
    void dispose() override;

    [[nodiscard]] bool listening() const { return listening_; }
    [[nodiscard]] std::optional<AppWindowHandle> window() const { return window_; }

private:
    void waitUntilListening_(AppWindowHandle window, std::chrono::milliseconds firstDelay);
    void nextTick_(AppWindowHandle window, std::uint64_t wait, std::chrono::milliseconds delay);
    QCoro::Task<> tick_(AppWindowHandle window, std::uint64_t wait);
    QCoro::Task<> checkStillThere_();
    void forgetWindow_();

    std::shared_ptr<MultiWindowPlatform> platform_;
    Clock &clock_;
    bool subscribed_ = false;
    std::optional<AppWindowHandle> window_;
    bool listening_ = false;
    Ready ready_;
    TimerHandle pingTimer_;
    std::uint64_t wait_ = 0;  // each handshake gets a number; an older one stops
    int tries_ = 0;
    int failedSends_ = 0;
};

}  // namespace ovra
