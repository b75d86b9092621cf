#pragma once

// The customer display's own engine: the root of a display window. It starts on the idle snapshot, installs its
// handler of window messages once it is up ("ping", "snapshot", "close"; anything else is refused), shows each
// snapshot it gets, and talks to its host window only through the native channel ("close", "setTitle"). It
// always paints in the dark palette and speaks the snapshot's language, whatever the main window does.

#include "core/async/clock.h"
#include "core/customer_display/customer_display_snapshot.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace ovra {

class CustomerDisplayView;

// True for a window argument text that is a JSON object whose "type" is "customer_display".
[[nodiscard]] bool isDisplayArguments(const QString &text);
// True for launch arguments (without the program name) "multi_window", a window id, and display arguments.
[[nodiscard]] bool isCustomerDisplayLaunch(const QStringList &arguments);

// The answer of the host window's native channel.
struct NativeReply {
    enum class Kind { value, none, missing };  // missing: the host has no handler for the channel or method
    Kind kind = Kind::missing;
    QVariant value{};
};

// What a display engine gets from the window it runs in.
struct DisplayWindowLink {
    // Answers one window message, or throws WindowMessageError.
    using Handler = std::function<QVariant(const QString &method, const QVariant &argument)>;
    std::function<void(Handler)> installHandler{};
    std::function<NativeReply(const QString &method, const QVariant &argument)> callNative{};
};

class CustomerDisplayApp final : public QWidget {
    Q_OBJECT
public:
    CustomerDisplayApp(DisplayWindowLink link, Clock &clock, QWidget *parent = nullptr);
    ~CustomerDisplayApp() override;

    // One window message, as the main engine sends it.
    QVariant handleMessage(const QString &method, const QVariant &argument);

    [[nodiscard]] const CustomerDisplaySnapshot &snapshot() const { return snapshot_; }
    [[nodiscard]] CustomerDisplayView *view() const { return view_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void connect_();
    bool closeNative_();
    void setTitle_(const QString &title);
    void rebuild_();

    DisplayWindowLink link_;
    CustomerDisplayView *view_;
    CustomerDisplaySnapshot snapshot_;
    std::optional<QString> lastTitle_;
};

}  // namespace ovra
