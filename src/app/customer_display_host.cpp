/*
 * Builds customer display windows and carries messages to and from them within one process.
 * MultiWindowHost makes the window, wires its engine to the window's native channel and runs the
 * created callback; InProcessWindows numbers the windows, stores the message handler an engine
 * installs and drops the entry when the window is destroyed. Messages to a window go through
 * invoke() to that handler, and calls from the engine go through callChannel() to the
 * DisplayWindowChannel. runCustomerDisplay() uses the same window without storing a handler, as a
 * process of its own.
 */
#include "app/customer_display_host.h"

#include "app/in_process_windows.h"
#include "core/customer_display/customer_display_flow.h"
#include "features/customer_display/customer_display_app.h"

#include "core/async/clock.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QJsonObject>
#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

// The display keeps the dark look whatever the register's appearance is.
QColor displayBackground() {
    return AppColors::of(AppColors::Token::paper, Brightness::dark);
}

// The engine's way to its host window's native channel (the channel the creation callback gave the window).
DisplayMessageHandler nothing() {
    return {};
}

// Looks the channel up by object name among the window's children on each call. A window that is
// gone, a window without a channel and a method the channel does not know all give missing.
NativeReply callChannel(const QPointer<QWidget> &window, const QString &method, const QVariant &argument) {
    auto *channel =
        window ? window->findChild<DisplayWindowChannel *>(QString::fromLatin1(DisplayWindowChannel::kName)) : nullptr;
    if (!channel) return {NativeReply::Kind::missing, {}};
    const ChannelReply reply = channel->handle(method, argument);
    switch (reply.kind) {
        case ChannelReply::Kind::value:
            return {NativeReply::Kind::value, reply.value};
        case ChannelReply::Kind::none:
            return {NativeReply::Kind::none, {}};
        case ChannelReply::Kind::notImplemented:
            break;
    }
    return {NativeReply::Kind::missing, {}};
}

}  // namespace

bool isCustomerDisplayEngine(const QStringList &arguments) {
    // The main engine does not run inside a display window, so the launch arguments decide alone.
    return isCustomerDisplayLaunch(arguments.mid(1));
}

DisplayWindowChannel::DisplayWindowChannel(QWidget *window, QObject *parent) : QObject(parent), window_(window) {
    setObjectName(QString::fromLatin1(kName));
}

ChannelReply DisplayWindowChannel::handle(const QString &method, const QVariant &argument) {
    if (method == QLatin1String("close")) {
        if (!window_) return {ChannelReply::Kind::value, false};
        window_->close();
        return {ChannelReply::Kind::value, true};
    }
    if (method == QLatin1String("setTitle")) {
        // An argument that is not text is ignored, and the reply is the same.
        if (window_ && argument.typeId() == QMetaType::QString) window_->setWindowTitle(argument.toString());
        return {ChannelReply::Kind::none, {}};
    }
    return {ChannelReply::Kind::notImplemented, {}};
}

void decorateDisplayWindow(QWidget *window) {
    window->setWindowTitle(u"Ovra POS · Cliente"_s);
    // A window with the maximise button can take a full-screen space of its own.
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, displayBackground());
    window->setPalette(palette);
    // Makes Qt fill the widget with the palette's Window colour before its own painting.
    window->setAutoFillBackground(true);
}

MultiWindowHost &MultiWindowHost::instance() {
    static MultiWindowHost host;
    return host;
}

QWidget *MultiWindowHost::createDisplayWindow(std::function<void(DisplayMessageHandler)> install, Clock *clock) {
    // The link has to exist before the window it calls into, so the callback captures this shared
    // holder, which is filled once the window is built. A native call made during construction
    // finds it empty and gets missing.
    auto holder = std::make_shared<QPointer<QWidget>>();
    DisplayWindowLink link{.installHandler = std::move(install),
                           .callNative = [holder](const QString &method, const QVariant &argument) {
                               return callChannel(*holder, method, argument);
                           }};
    auto *window = new CustomerDisplayApp(std::move(link), clock ? *clock : systemClock());
    *holder = window;
    // Runs before the window is returned, and createWindow() and runCustomerDisplay() call show()
    // only after that, so the callback can set title and palette first.
    if (created_) created_(window);
    return window;
}

// ---- In-process windows ----

InProcessWindows::~InProcessWindows() {
    for (auto &[id, entry] : entries_) {
        // The loop closes no window; it only stops the destroyed signal from reaching entries_
        // once this object is being torn down.
        if (entry.window) entry.window->disconnect(this);
    }
}

QCoro::Task<AppWindowHandle> InProcessWindows::createWindow(QString arguments, bool hidden) {
    if (!isDisplayArguments(arguments)) throw std::runtime_error("Solo se abren ventanas de la pantalla del cliente");
    const std::int64_t id = nextId_++;
    QPointer<InProcessWindows> self = this;
    QWidget *window = MultiWindowHost::instance().createDisplayWindow(
        [self, id](DisplayMessageHandler handler) {
            if (!self) return;
            const auto it = self->entries_.find(id);
            if (it != self->entries_.end()) it->second.handler = std::move(handler);
        },
        displayClock_);
    // The install callback stores a handler only in an existing entry, so the engine must install
    // after this line; until it does, invoke() reports noHandler.
    entries_[id] = Entry{.arguments = arguments, .window = window, .handler = nothing()};
    connect(window, &QObject::destroyed, this, [this, id] {
        entries_.erase(id);
        emit windowsChanged();
    });
    if (!hidden) window->show();
    emit windowsChanged();
    co_return AppWindowHandle{.id = id, .arguments = arguments};
}

QCoro::Task<> InProcessWindows::show(std::int64_t id) {
    QWidget *w = window(id);
    if (!w) throw WindowMessageError(WindowMessageError::Kind::noWindow, "no such window");
    w->show();
    w->raise();
    co_return;
}

QCoro::Task<> InProcessWindows::hide(std::int64_t id) {
    QWidget *w = window(id);
    if (!w) throw WindowMessageError(WindowMessageError::Kind::noWindow, "no such window");
    w->hide();
    co_return;
}

QCoro::Task<std::vector<AppWindowHandle>> InProcessWindows::windows() {
    std::vector<AppWindowHandle> out;
    for (const auto &[id, entry] : entries_) {
        if (entry.window) out.push_back({.id = id, .arguments = entry.arguments});
    }
    co_return out;
}

QCoro::Task<QVariant> InProcessWindows::invoke(std::int64_t id, QString method, QVariant argument) {
    // Only what could cross to another engine: a method name and a text or nothing.
    if (argument.isValid() && argument.typeId() != QMetaType::QString)
        throw WindowMessageError(WindowMessageError::Kind::failed, "a window message carries a text or nothing");
    QPointer<InProcessWindows> self = this;
    // Delivered on a later turn of the event loop, never as a direct call.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    // The wait lets other events run, so this object or the window may be gone by now; that is why
    // the entry is looked up after the wait and not before it.
    if (!self) throw WindowMessageError(WindowMessageError::Kind::noWindow, "the windows are gone");
    const auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.window)
        throw WindowMessageError(WindowMessageError::Kind::noWindow, "no such window");
    if (!it->second.handler) throw WindowMessageError(WindowMessageError::Kind::noHandler, "no handler yet");
    // A copy, so the function stays alive even if the call destroys the window and erases its
    // entry.
    const DisplayWindowLink::Handler handler = it->second.handler;
    co_return handler(method, argument);
}

QWidget *InProcessWindows::window(std::int64_t id) const {
    const auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.window.data();
}

int runCustomerDisplay() {
    // Without a QApplication there is no event loop to run, hence exit code 1.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) return 1;
    QWidget *window = MultiWindowHost::instance().createDisplayWindow();
    app->setQuitOnLastWindowClosed(true);
    window->show();
    return app->exec();
}

}  // namespace ovra
