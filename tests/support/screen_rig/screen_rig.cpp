/*
 * Runs a screen inside a real but undisplayed navigator, against an in-process API with demo data
 * and replaceable providers. The constructor seeds the API, stores the pairing secrets, builds the
 * scope and then shows the navigator. The input helpers send Qt events and then call settle, so a
 * test can check the result straight after. settle and waitUntil pump the scope and the event loop
 * together.
 */
#include "support/screen_rig/screen_rig.h"

#include "core/platform/online_state.h"
#include "core/state/providers.h"
#include "core/state/sync_links.h"
#include "core/theme/theme_state.h"
#include "widgets/base/app_theme_binding.h"
#include "widgets/navigation/overlay_entry.h"
#include "widgets/overlay/app_toast.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>

namespace ovra::test {

// Only go moves the current location; push and pop are recorded and leave it alone.
void RecordingNav::go(const QString &location, std::any extra) {
    steps.push_back({QStringLiteral("go"), location, std::move(extra)});
    here = location;
}

void RecordingNav::push(const QString &location, std::any extra) {
    steps.push_back({QStringLiteral("push"), location, std::move(extra)});
}

void RecordingNav::pop() {
    steps.push_back({QStringLiteral("pop"), QString(), {}});
}

QStringList RecordingNav::log() const {
    QStringList out;
    // A pop has no location, so its entry is the bare word "pop".
    for (const auto &s : steps) out << (s.location.isEmpty() ? s.kind : s.kind + QLatin1Char(' ') + s.location);
    return out;
}

void SwitchableOnline::set(bool online) {
    // Setting the same state again emits nothing.
    if (online == online_) return;
    online_ = online;
    emit onChanged(online);
}

ScreenRig::ScreenRig(ScreenRigOptions options) {
    bindApplicationTheme();
    ThemeState::instance().reset();
    if (options.secrets) secrets = options.secrets;
    pairingCode = api.seedDemo();
    // Runs before pairing, so a test's seed can change the register and business that the secrets
    // below are read from. A paired rig needs at least one register left.
    if (options.seed) options.seed(api);
    if (options.paired) {
        const QString registerId = QString::fromStdString(api.data().registers.front()["id"].get<std::string>());
        secrets->values[QStringLiteral("pos_device_secret")] = api.addDevice(registerId);
        secrets->values[QStringLiteral("pos_register_id")] = registerId;
        secrets->values[QStringLiteral("pos_business_name")] =
            QString::fromStdString(api.data().business.value("name", std::string()));
        secrets->values[QStringLiteral("pos_register_name")] =
            QString::fromStdString(api.data().registers.front().value("name", std::string()));
    }
    AppConfig config;
    config.apiBaseUrl = api.baseAddress();
    // Comes after the base address is filled in, so a test can replace that too.
    if (options.config) options.config(config);
    std::vector<Override> overrides{
        overrideWithValue(appConfigProvider, config),
        overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)),
        overrideWithValue(connectivityProvider, std::shared_ptr<ConnectivityWatcher>(online)),
        overrideWithValue(clockProvider, static_cast<Clock *>(&clock)),
    };
    for (auto &o : options.overrides) overrides.push_back(std::move(o));
    scope = std::make_unique<Scope>(std::move(overrides));

    navigator = std::make_unique<RootNavigator>(lookupAppLocalizations(options.language));
    navigator->setClock(clock);
    navigator->resize(options.size);
    // The navigator counts as shown and gets laid out, but no window appears on the display.
    navigator->setAttribute(Qt::WA_DontShowOnScreen);
    navigator->show();
    // Qt reports a focus widget only within an active window, and focused() relies on it.
    QApplication::setActiveWindow(navigator.get());
}

// The order matters: the widgets go first, settle runs the work they left queued while the scope
// still exists, and only then does the scope go. The theme is shared by the whole process, so it
// is reset for the next rig.
ScreenRig::~ScreenRig() {
    for (OverlayEntry *e : navigator->entries()) e->removeNow();
    navigator.reset();
    settle();
    scope.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ThemeState::instance().reset();
}

// The condition is checked before the time, so one that already holds returns true without running
// any events.
bool ScreenRig::waitUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs) return false;
        if (scope) scope->flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents may hold back deleteLater deletions until control returns to an outer
        // loop, so they are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void ScreenRig::settle() {
    // The second pass picks up work that the first one queued.
    for (int pass = 0; pass < 2; ++pass) {
        if (scope) scope->flush();
        // A marker posted now runs after everything posted before it.
        bool reached = false;
        // Being the call's context, the marker cancels it when destroyed, so a wait that times out
        // leaves no call writing to a dead variable.
        QObject marker;
        QMetaObject::invokeMethod(
            &marker, [&reached] { reached = true; }, Qt::QueuedConnection);
        waitUntil([&reached] { return reached; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void ScreenRig::finishAnimations() {
    for (int round = 0; round < 3; ++round) {  // ending one motion may start another
        // Jumps running animations to their end. Those that repeat are left alone, as an endless
        // one has no end to jump to.
        for (QAbstractAnimation *a : navigator->findChildren<QAbstractAnimation *>())
            if (a->state() == QAbstractAnimation::Running && a->loopCount() == 1) a->setCurrentTime(a->totalDuration());
        settle();
    }
}

void ScreenRig::click(QWidget *widget) {
    // ASSERT_NE returns from this helper only: the test is marked as failed but its next line
    // still runs.
    ASSERT_NE(widget, nullptr) << "nothing to click";
    // A widget just shown gets its place with the next layout pass: click where it will be.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

void ScreenRig::click(const QString &name) {
    QWidget *widget = find(name);
    ASSERT_NE(widget, nullptr) << "no visible " << name.toStdString();
    click(widget);
}

void ScreenRig::type(QWidget *widget, const QString &text) {
    ASSERT_NE(widget, nullptr) << "nowhere to type";
    QTest::keyClicks(widget, text);
    settle();
}

void ScreenRig::type(const QString &text) {
    type(focused(), text);
}

void ScreenRig::press(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    ASSERT_NE(widget, nullptr) << "nowhere to press";
    QTest::keyClick(widget, key, modifiers);
    settle();
}

void ScreenRig::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    press(focused(), key, modifiers);
}

QWidget *ScreenRig::focused() const {
    QWidget *w = QApplication::focusWidget();
    // Focus outside this rig's navigator counts as none, so type and press fail instead of sending
    // keys elsewhere.
    return w && navigator->isAncestorOf(w) ? w : nullptr;
}

QStringList ScreenRig::toasts() const {
    QStringList out;
    for (auto *t : findAll<detail::AppToastView>(QStringLiteral("app-toast"))) out << t->message();
    return out;
}

void ScreenRig::useLanguage(const QString &language) {
    navigator->setLocalizations(lookupAppLocalizations(language));
    settle();
}

}  // namespace ovra::test
