/*
 * Recognises a display launch, then runs the window: a message enters through the installed
 * handler, handleMessage decodes it into `snapshot_`, and rebuild_ passes that to the view and the
 * window title. Failures go back to the sender as WindowMessageError. A filter on the application,
 * shared by all display windows, switches the palette around their paints.
 */
#include "features/customer_display/customer_display_app.h"

#include "core/customer_display/customer_display_host.h"
#include "core/models/json.h"
#include "core/theme/app_theme.h"
#include "features/customer_display/customer_display_texts.h"
#include "features/customer_display/customer_display_view.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace ovra {

using namespace Qt::StringLiterals;

namespace {

// Marks the top-level widget of a display. The filter looks it up through window(), so child
// widgets need no mark of their own.
constexpr const char *kDisplayWindowProperty = "ovraCustomerDisplay";

// The colour tokens are process-wide and follow the main window's appearance. A display window paints in the
// dark palette all the same: each paint of one of its widgets is delivered here with the tokens reading dark, and
// the main window's brightness is back the moment that paint returns.
class DisplayBrightness final : public QObject {
public:
    // One filter serves every display window. With two windows the count goes 0, 1, 2 and only the
    // first step installs it; closing them goes 2, 1, 0 and only the last deletes it, which also
    // removes it from the application. Each retain needs exactly one release.
    static void retain() {
        if (count_++ == 0) {
            instance_ = new DisplayBrightness;
            qApp->installEventFilter(instance_);
        }
    }
    static void release() {
        if (--count_ == 0) {
            delete instance_;
            instance_ = nullptr;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        if (!static_cast<QWidget *>(watched)->window()->property(kDisplayWindowProperty).toBool()) return false;
        // The event is handed to the widget directly, not sent through the application, so this
        // filter does not see it again. Returning true then stops the normal delivery, which would
        // paint the widget a second time in the main window's brightness.
        const Brightness saved = AppColors::brightness();
        AppColors::setBrightness(Brightness::dark);
        // QObject::event is public; the widget's own override paints.
        static_cast<QObject *>(watched)->event(event);
        AppColors::setBrightness(saved);
        return true;
    }

private:
    static inline int count_ = 0;
    static inline DisplayBrightness *instance_ = nullptr;
};

}  // namespace

// Text that does not parse gives false. The type is checked to be a string before it is read, so
// {"type": 5} also gives false instead of throwing.
bool isDisplayArguments(const QString &text) {
    const Json j = parseJson(text.toStdString());
    if (j.is_discarded() || !j.is_object()) return false;
    const auto it = j.find("type");
    return it != j.end() && it->is_string() && it->get<std::string>() == "customer_display";
}

// The size is tested first, which keeps at(2) in range. The window id at index 1 is not examined.
bool isCustomerDisplayLaunch(const QStringList &arguments) {
    return arguments.size() >= 3 && arguments.at(0) == u"multi_window" && isDisplayArguments(arguments.at(2));
}

CustomerDisplayApp::CustomerDisplayApp(DisplayWindowLink link, Clock &clock, QWidget *parent)
    : QWidget(parent), link_(std::move(link)) {
    setObjectName(u"customer-display"_s);
    // Closing the window destroys it, and the destructor gives back the filter retained below.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty(kDisplayWindowProperty, true);
    DisplayBrightness::retain();
    view_ = new CustomerDisplayView(clock, this);
    resize(1024, 680);
    rebuild_();
    // Once the engine is up; until then the main engine's pings go unanswered and are tried again.
    QTimer::singleShot(0, this, [this] { connect_(); });
}

CustomerDisplayApp::~CustomerDisplayApp() {
    DisplayBrightness::release();
}

void CustomerDisplayApp::connect_() {
    if (!link_.installHandler) return;
    // The link may keep the handler longer than the window lives; the guarded pointer turns a late
    // message into a noWindow error.
    link_.installHandler([self = QPointer<CustomerDisplayApp>(this)](const QString &method, const QVariant &argument) {
        if (!self) throw WindowMessageError(WindowMessageError::Kind::noWindow, "the display window is gone");
        return self->handleMessage(method, argument);
    });
}

QVariant CustomerDisplayApp::handleMessage(const QString &method, const QVariant &argument) {
    if (method == u"ping") return true;
    if (method == u"snapshot") {
        if (argument.typeId() != QMetaType::QString)
            throw WindowMessageError(WindowMessageError::Kind::failed, "the snapshot is not a text");
        // `snapshot_` is assigned only after decoding succeeds, so a rejected snapshot leaves the
        // previous one on screen.
        try {
            snapshot_ = CustomerDisplaySnapshot::decode(argument.toString());
        } catch (const JsonTypeError &e) {
            throw WindowMessageError(WindowMessageError::Kind::failed, e.what());
        }
        rebuild_();
        return true;
    }
    if (method == u"close") return closeNative_();
    throw WindowMessageError(WindowMessageError::Kind::noHandler, ("Sin manejador para " + method).toStdString());
}

// True only when the host replied with a value that reads as true; no channel, a missing handler
// or an empty reply all give false.
bool CustomerDisplayApp::closeNative_() {
    if (!link_.callNative) return false;
    const NativeReply reply = link_.callNative(u"close"_s, QVariant());
    return reply.kind == NativeReply::Kind::value && reply.value.toBool();
}

void CustomerDisplayApp::setTitle_(const QString &title) {
    // Snapshots can arrive often, so the host is called only when the title changes. `lastTitle_`
    // starts unset, which lets the first title through.
    if (lastTitle_ == title) return;
    lastTitle_ = title;
    if (link_.callNative) (void)link_.callNative(u"setTitle"_s, title);
}

void CustomerDisplayApp::rebuild_() {
    view_->setSnapshot(snapshot_);
    setTitle_(displayTexts(snapshot_.locale).tr(customer_display_texts::windowTitle));
}

void CustomerDisplayApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
}

}  // namespace ovra
