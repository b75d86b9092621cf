// Pictures of the roster, the PIN page, the shell and the update gate in light and dark, Spanish and English, at the
// main window's initial and smallest sizes, under <build>/screenshots/, for people to look at.

#include "core/state/admin/admin_cells.h"
#include "core/state/providers.h"
#include "core/state/sync_links.h"
#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "features/gate/app_gate.h"
#include "features/pin/pin_page.h"
#include "features/roster/roster_page.h"
#include "features/shell/connection_banner.h"
#include "features/shell/pos_shell.h"
#include "features/shell/shell_sync.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/screen_rig.h"
#include "support/screenshots/screenshots.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>

namespace ovra::test {
namespace {

// Builds the fixed data and app state behind each screenshot scene, then renders the registered
// scenes and checks the files. A scene creates a ShotScope parented to its navigator, hands the
// page a context from it, makes that page the navigator's content and, where the page must catch
// up with its cells, calls settle(). Scenes share no ShotScope, so each starts from a freshly
// seeded fake API. The PIN scenes pick staff by position, so the order of this list matters: index
// 1 is emp_manager and index 3 is emp_barber.
Roster demoRoster() {
    // Names and roles carry accents and go through fromUtf8; fromLatin1 would turn each accented
    // letter into two wrong characters. Ids and colours are plain ASCII.
    auto entry = [](const char *id, const char *name, const char *role, const char *colour) {
        RosterEntry e;
        e.id = QString::fromLatin1(id);
        e.name = QString::fromUtf8(name);
        e.role.name = QString::fromUtf8(role);
        e.role.color = QString::fromLatin1(colour);
        e.pinLength = 4;
        return e;
    };
    Roster r;
    r.staff = {entry("emp_owner", "Ana Rodríguez", "Dueña", "#B5651D"),
               entry("emp_manager", "Luis Peña", "Encargado", "#2E8B57"),
               entry("emp_cashier", "María Gómez", "Cajera", "#4F7CAC"),
               entry("emp_barber", "Pedro Almonte", "Barbero", "#7B5EA7")};
    r.staff[3].lockedUntil = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
    return r;
}

// A scope over the fake API, paired with the demo business (and, when asked, with the owner signed in), whose
// roster is the demo one and whose outbox holds three sales. It lives as long as the scene's navigator.
class ShotScope final : public QObject {
public:
    // The QObject parent deletes this object, so scenes create it with a bare new. The clock is
    // only borrowed and must outlive the scope.
    ShotScope(QObject *owner, FakeClock &clock, bool signedIn, std::vector<Override> more = {}) : QObject(owner) {
        api.seedDemo();
        // Needs seedDemo() first: front() on an empty register list is undefined.
        const QString registerId = QString::fromStdString(api.data().registers.front()["id"].get<std::string>());
        // The device is added to the same register whose id is stored beside its secret, so the
        // two agree. The store is filled before restore() runs below.
        secrets->values = {{QStringLiteral("pos_device_secret"), api.addDevice(registerId)},
                           {QStringLiteral("pos_register_id"), registerId},
                           {QStringLiteral("pos_business_name"), QStringLiteral("Colmado La Esquina")},
                           {QStringLiteral("pos_register_name"), QStringLiteral("Caja Principal")}};
        AppConfig config;
        config.apiBaseUrl = api.baseAddress();
        std::vector<Override> overrides{
            overrideWithValue(appConfigProvider, config),
            overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)),
            overrideWithValue(clockProvider, static_cast<Clock *>(&clock)),
            overrideWithValue(rosterProvider, demoRoster()),
            overrideWithValue(syncSnapshotProvider, SyncSnapshot{.pending = 3, .catalogReady = true, .online = true})};
        // Scene-specific overrides join the list before the scope is built, since the constructor
        // takes the whole list at once.
        for (Override &o : more) overrides.push_back(std::move(o));
        scope = std::make_unique<Scope>(std::move(overrides));
        AuthController &auth = scope->read(authProvider.notifier())->controller();
        // Waits for restore() to finish before a session is opened, so the two never overlap.
        ovra::test::waitFor(auth.restore());
        if (signedIn) ovra::test::waitFor(auth.openSession(QStringLiteral("emp_owner"), QStringLiteral("2580")));
    }
    [[nodiscard]] ScreenContext context(RootNavigator &navigator) { return ScreenContext(*scope, nav, navigator); }
    // Lets the page take in what its cells hold.
    void settle() {
        // Counts 200 ms of real time, not the fake clock's. Flushing and event handling alternate
        // because handling an event can change cells, and a flush can post new events.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 200) {
            scope->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Members are destroyed in reverse order, so the scope goes before the secret store reference
    // and the fake API it was built on.
    FakeApi api;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::unique_ptr<Scope> scope;
    RecordingNav nav;
};

OVRA_PAGE_SCREENSHOT(roster, "frame-roster") {
    auto *bits = new ShotScope(&scene.navigator, scene.clock, false);
    scene.navigator.replaceAll(new RosterPage(bits->context(scene.navigator)));
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(pin, "frame-pin") {
    auto *bits = new ShotScope(&scene.navigator, scene.clock, false);
    auto *page = new PinPage(bits->context(scene.navigator), QStringLiteral("emp_manager"), demoRoster().staff[1]);
    scene.navigator.replaceAll(page);
    bits->settle();
    // Typed after settling, and two digits of a four-digit PIN, so the picture shows a partly
    // filled entry.
    page->typeDigit(QStringLiteral("1"));
    page->typeDigit(QStringLiteral("3"));
}

OVRA_PAGE_SCREENSHOT(pin_locked, "frame-pin-locked") {
    auto *bits = new ShotScope(&scene.navigator, scene.clock, false);
    RosterEntry locked = demoRoster().staff[3];
    // Replaces the roster's fixed 2030 date with 600 seconds past the scene's clock, so the time
    // left is ten minutes whatever that clock reads.
    locked.lockedUntil = scene.clock.now().addSecs(10 * 60);
    auto *page = new PinPage(bits->context(scene.navigator), QStringLiteral("emp_barber"), locked);
    scene.navigator.replaceAll(page);
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(shell, "frame-shell") {
    auto *bits = new ShotScope(&scene.navigator, scene.clock, true);
    auto *shell = new PosShell(bits->context(scene.navigator));
    scene.navigator.replaceAll(shell);
    shell->resize(scene.navigator.size());
    // A blank widget fills the section, leaving the shell's own frame as the subject.
    shell->setSection(new QWidget, QStringLiteral("/sales"));
    bits->settle();
}

// The send-queue sheet once the queue drained, over the shell: the empty state whole, the online header.
OVRA_PAGE_SCREENSHOT(send_queue, "frame-send-queue") {
    auto *bits = new ShotScope(&scene.navigator, scene.clock, true,
                               {overrideWith(unsentItemsProvider, [](Ref &) -> QCoro::Task<std::vector<OutboxItem>> {
                                   // Only the item list is emptied; the sync snapshot from
                                   // ShotScope still says pending = 3 and online.
                                   co_return std::vector<OutboxItem>{};
                               })});
    auto *shell = new PosShell(bits->context(scene.navigator));
    scene.navigator.replaceAll(shell);
    shell->resize(scene.navigator.size());
    shell->setSection(new QWidget, QStringLiteral("/sales"));
    showQueueSheet(shell, bits->context(scene.navigator));
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(update_gate, "frame-update-gate") {
    auto *bits = new ShotScope(&scene.navigator, scene.clock, false);
    scene.navigator.replaceAll(new UpdateRequiredScreen(bits->context(scene.navigator)));
}

TEST(FrameScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // Six scenes, each in two themes, two languages and two window sizes: 6 × 2 × 2 × 2 = 48.
    // Adding or removing a scene shifts this by 8.
    EXPECT_EQ(files.size(), 48u);
    // QFileInfo reports size 0 for a missing file too, so this catches both unwritten and empty
    // pictures.
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test
