// Pictures of the roster, the PIN page and the shell in light and dark, Spanish and English, under
// <build>/screenshots/, for people to look at.

#include "features/gate/app_gate.h"
#include "features/pin/pin_page.h"
#include "features/roster/roster_page.h"
#include "features/roster/roster_source.h"
#include "features/shell/pos_shell.h"
#include "features/shell/sync_status.h"
#include "app/placeholder_page.h"
#include "app/route_pages.h"
#include "core/router/router_nav.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/providers.h"
#include "core/state/sync_links.h"
#include "fake_api/memory_secret_store.h"
#include "support/screenshots/screenshots.h"
#include "support/clock/fake_clock.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace ovra::test {
namespace {

class StillNav final : public RouterNav {
public:
    void go(const QString &, std::any) override {}
    void push(const QString &, std::any) override {}
    [[nodiscard]] bool canPop() const override { return true; }
    void pop() override {}
    [[nodiscard]] QString location() const override { return QStringLiteral("/sell"); }
};

class StillSync final : public SyncStatusSource {
public:
    SyncSnapshot state{.pending = 3, .catalogReady = true, .online = true};
    [[nodiscard]] SyncSnapshot snapshot() const override { return state; }
    QCoro::Task<> flush() override { co_return; }
    void ackSynced() override {}
    QCoro::Task<std::vector<OutboxItem>> unfinished() override { co_return std::vector<OutboxItem>{}; }
};

Roster demoRoster() {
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

// Everything a sign-in page needs, owned by the scene's navigator. No request is ever sent.
class SignInBits final : public QObject {
public:
    explicit SignInBits(QObject *owner, bool notice) : QObject(owner) {
        secrets.values = {{QStringLiteral("pos_device_secret"), QStringLiteral("secret")},
                          {QStringLiteral("pos_business_name"), QStringLiteral("Colmado La Esquina")},
                          {QStringLiteral("pos_register_name"), QStringLiteral("Caja 1")}};
        QCoro::waitFor(auth.restore());
        if (notice) auth.clearNotice();
        roster.load();
    }
    MemorySecretStore secrets;
    ApiClient client{QStringLiteral("http://127.0.0.1:9")};
    PosRepository repository{client};
    AuthController auth{client, repository, secrets};
    RosterSource roster{[]() -> QCoro::Task<Roster> { co_return demoRoster(); }};
    StillNav nav;
};

// A scope whose device is paired with the demo business and whose roster is the demo one. No request is sent.
class PairedScope final : public QObject {
public:
    explicit PairedScope(QObject *owner, FakeClock &clock) : QObject(owner) {
        secrets->values = {{QStringLiteral("pos_device_secret"), QStringLiteral("secret")},
                           {QStringLiteral("pos_business_name"), QStringLiteral("Colmado La Esquina")},
                           {QStringLiteral("pos_register_name"), QStringLiteral("Caja 1")}};
        AppConfig config;
        config.apiBaseUrl = QStringLiteral("http://127.0.0.1:9");
        scope = std::make_unique<Scope>(
            std::vector<Override>{overrideWithValue(appConfigProvider, config),
                                  overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)),
                                  overrideWithValue(clockProvider, static_cast<Clock *>(&clock)),
                                  overrideWithValue(rosterProvider, demoRoster())});
        QCoro::waitFor(scope->read(authProvider.notifier())->controller().restore());
    }
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::unique_ptr<Scope> scope;
    StillNav nav;
};

OVRA_SCREENSHOT(roster, "frame-roster") {
    auto *bits = new PairedScope(&scene.navigator, scene.clock);
    scene.navigator.replaceAll(new RosterPage(ScreenContext(*bits->scope, bits->nav, scene.navigator)));
    for (int i = 0; i < 3; ++i) {
        bits->scope->flush();
        QCoreApplication::processEvents();
    }
}

OVRA_SCREENSHOT(pin, "frame-pin") {
    auto *bits = new SignInBits(&scene.navigator, false);
    auto *page =
        new PinPage(PinPageDeps{.auth = bits->auth, .roster = bits->roster, .nav = bits->nav, .clock = scene.clock},
                    QStringLiteral("emp_manager"), demoRoster().staff[1]);
    scene.navigator.replaceAll(page);
    page->typeDigit(QStringLiteral("1"));
    page->typeDigit(QStringLiteral("3"));
}

OVRA_SCREENSHOT(shell, "frame-shell") {
    auto *nav = new StillNav;
    auto *sync = new StillSync;
    sync->setParent(&scene.navigator);
    auto *shell = new PosShell(PosShellDeps{.nav = *nav, .sync = *sync, .can = [](const QString &) { return true; }});
    QObject::connect(shell, &QObject::destroyed, [nav] { delete nav; });
    scene.navigator.replaceAll(shell);
    shell->resize(scene.navigator.size());
    shell->refresh();
    shell->setSection(new PlaceholderPage(placeholderTexts(RouteId::sales), {}), QStringLiteral("/sales"));
}

OVRA_SCREENSHOT(update_gate, "frame-update-gate") {
    class Required final : public UpdateCheck {
    public:
        [[nodiscard]] std::optional<bool> required() const override { return true; }
        void recheck() override {}
    };
    auto *check = new Required;
    check->setParent(&scene.navigator);
    scene.navigator.replaceAll(new UpdateRequiredScreen(*check));
}

TEST(FrameScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    EXPECT_EQ(files.size(), 16u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test
