#pragma once

// The customer-facing window's side of the host: the launch arguments that mark a customer-display process,
// the look every display window gets, and its native channel "ovra_pos/display_window" ("close", "setTitle").
// The register opens and messages display windows through InProcessWindows (app/in_process_windows.h).

#include <QJsonDocument>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace ovra {

class Clock;

// The handler of a display engine's window messages: the answer, or a thrown WindowMessageError.
using DisplayMessageHandler = std::function<QVariant(const QString &method, const QVariant &argument)>;

// True for the arguments (program name first) "<program> multi_window <window id> <JSON>" whose JSON object
// has "type": "customer_display".
[[nodiscard]] bool isCustomerDisplayEngine(const QStringList &arguments);

// The answer of a channel call.
struct ChannelReply {
    enum class Kind { value, none, notImplemented };
    Kind kind = Kind::none;
    QVariant value;
};

// The native channel of one display window. Holds the window weakly: a closed window is not kept alive by it.
class DisplayWindowChannel final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kName = "ovra_pos/display_window";

    explicit DisplayWindowChannel(QWidget *window, QObject *parent = nullptr);
    // "close": closes the window if it still exists and replies true; without a window it replies false, so the
    // caller hides what it can instead of believing it closed. "setTitle": sets a text title, replies nothing.
    // Anything else: not implemented.
    ChannelReply handle(const QString &method, const QVariant &argument);

private:
    QPointer<QWidget> window_;
};

// Gives a new display window its look: the title "Ovra POS · Cliente", its own full-screen space, and the dark
// page colour #121310 before anything is drawn.
void decorateDisplayWindow(QWidget *window);

// The windows the app opens beside the main one. The host installs the callback once; it runs for every
// display window created afterwards.
class MultiWindowHost final {
public:
    using WindowCreated = std::function<void(QWidget *window)>;
    static MultiWindowHost &instance();
    void setWindowCreatedCallback(WindowCreated callback) { created_ = std::move(callback); }
    // Opens a display window running the display's engine on `clock`, and runs the callback for it. The engine
    // installs its message handler through `install` once it is up (nowhere when none is given).
    QWidget *createDisplayWindow(std::function<void(DisplayMessageHandler)> install = {}, Clock *clock = nullptr);

private:
    WindowCreated created_;
};

// The display road of the process: one display window, and the process ends when it closes.
int runCustomerDisplay();

}  // namespace ovra
