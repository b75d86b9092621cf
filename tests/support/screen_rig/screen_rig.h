#pragma once

// One rig for every page test: the page's cells in a scope made as the app makes it (over the in-process fake
// API, an in-memory keychain, a fake clock and a connection the test switches), a shown root navigator, a router
// stand-in that records where the page goes, and the hands of a person: find, click, type, press.
//
//   ScreenRig rig({.paired = true});
//   auto *page = rig.show(new RosterPage(rig.context()));
//   ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"roster-tile-emp_owner"_s); }));
//   rig.click(u"roster-tile-emp_owner"_s);
//   EXPECT_EQ(rig.nav.log(), QStringList{u"push /pin/emp_owner"_s});
//
// Waiting is always on a condition with a time-out (waitUntil), or until the work queued so far has run
// (settle); never a fixed number of event-loop turns.

#include "core/config/app_config.h"
#include "core/platform/connectivity_watcher.h"
#include "core/router/router_nav.h"
#include "core/state/cells/cells.h"
#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "support/clock/fake_clock.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_context.h"

#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace ovra::test {

// Records every navigation; pages are never really swapped.
class RecordingNav final : public RouterNav {
public:
    struct Step {
        QString kind;  // "go", "push", "pop"
        QString location;
        std::any extra;
    };
    void go(const QString &location, std::any extra) override;
    void push(const QString &location, std::any extra) override;
    [[nodiscard]] bool canPop() const override { return poppable; }
    void pop() override;
    [[nodiscard]] QString location() const override { return here; }

    // "go /pair/done", "push /pin/emp_owner", "pop", in order.
    [[nodiscard]] QStringList log() const;
    void clear() { steps.clear(); }

    std::vector<Step> steps;
    bool poppable = true;
    QString here = QStringLiteral("/");
};

// A connection the test switches.
class SwitchableOnline final : public ConnectivityWatcher {
public:
    QCoro::Task<bool> isOnline() override { co_return online_; }
    void set(bool online);

private:
    bool online_ = true;
};

struct ScreenRigOptions {
    QString language = QStringLiteral("en");
    QSize size{1366, 860};
    // The keychain holds a pairing with the demo business's first register (the sign-in phase reads "roster").
    bool paired = false;
    // Changes to the configuration (the fake API's address is already in it).
    std::function<void(AppConfig &)> config{};
    // Further overrides of the page's cells, after the rig's own.
    std::vector<Override> overrides{};
    // Runs on the fake API's data after it was seeded, before anything reads the scope.
    std::function<void(FakeApi &)> seed{};
    // The keychain, when the test shares it with something made before the rig.
    std::shared_ptr<MemorySecretStore> secrets{};
};

class ScreenRig final {
public:
    explicit ScreenRig(ScreenRigOptions options = {});
    ~ScreenRig();
    ScreenRig(const ScreenRig &) = delete;
    ScreenRig &operator=(const ScreenRig &) = delete;

    // What every page is built with: the rig's scope, recording router and navigator.
    [[nodiscard]] ScreenContext context() { return ScreenContext(*scope, nav, *navigator); }

    // Shows `page` on top of the navigator and lets it lay out.
    template <typename P>
    P *show(P *page) {
        navigator->push(page);
        settle();
        return page;
    }

    // Waits until `done` holds, running the scope's passes, the event loop and deferred deletions; false after
    // `timeoutMs` (the bound only keeps a broken test from hanging).
    bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000);
    // Runs everything queued so far (cell passes, queued calls, deferred deletions), twice over, so that what
    // it queued in turn ran as well. For checks that something did not happen.
    void settle();
    // Ends every running finite animation under the navigator.
    void finishAnimations();

    // The first visible widget with this object name (and type), or nullptr.
    template <typename T = QWidget>
    T *find(const QString &name) const {
        for (T *w : navigator->findChildren<T *>(name))
            if (w->isVisibleTo(navigator.get())) return w;
        return nullptr;
    }
    // Every visible one.
    template <typename T = QWidget>
    QList<T *> findAll(const QString &name = {}) const {
        QList<T *> out;
        for (T *w : navigator->findChildren<T *>(name))
            if (w->isVisibleTo(navigator.get())) out.append(w);
        return out;
    }
    // A left click in the middle of the widget, then settle. Fails the test when there is none.
    void click(QWidget *widget);
    void click(const QString &name);
    // Types the text into the widget (or the focused widget), key by key, then settle.
    void type(QWidget *widget, const QString &text);
    void type(const QString &text);
    // One key press on the widget (or the focused widget), then settle.
    void press(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The widget that has the keyboard focus.
    [[nodiscard]] QWidget *focused() const;
    // The messages of the toasts on screen, top first.
    [[nodiscard]] QStringList toasts() const;
    // The texts in force.
    void useLanguage(const QString &language);
    [[nodiscard]] const AppLocalizations &texts() const { return navigator->localizations(); }

    FakeApi api;
    QString pairingCode;  // a fresh code of the demo's first register
    FakeClock clock;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<SwitchableOnline> online = std::make_shared<SwitchableOnline>();
    RecordingNav nav;
    std::unique_ptr<Scope> scope;
    std::unique_ptr<RootNavigator> navigator;
};

}  // namespace ovra::test
