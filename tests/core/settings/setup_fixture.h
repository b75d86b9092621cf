#pragma once

// The app's cell graph over the fake staff API, a store on a temporary file, preferences in a temporary file, a
// keychain in memory and a fake clock: a paired register with the owner's staff session. A test puts the session
// context it needs in place, or signs in for real.

#include "support/spin.h"
#include "core/api/api_client.h"
#include "core/db/pos_database.h"
#include "core/prefs/shared_preferences.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/sync_links.h"

#include "clock/fake_clock.h"
#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os) {
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace ovra::test {

class SetupFixture : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        api.seedDemo();
        secrets->values = {{QStringLiteral("pos_device_secret"), api.addDevice(QStringLiteral("reg_1"))},
                           {QStringLiteral("pos_register_id"), QStringLiteral("reg_1")}};
        client = std::make_shared<ApiClient>(api.baseAddress());
        db = std::make_shared<PosDatabase>(PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()),
                                                                .tempDirectory = dir.filePath(QStringLiteral("tmp")),
                                                                .now = [this] { return clock.now(); }});
        prefs =
            std::make_shared<SharedPreferences>(SharedPreferences::load(dir.filePath(QStringLiteral("prefs.json"))));
        scope = std::make_unique<Scope>(std::vector<Override>{
            overrideWithValue(apiClientProvider, client),
            overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)),
            overrideWithValue(databaseProvider, db), overrideWithValue(sharedPreferencesProvider, prefs),
            overrideWithValue(clockProvider, static_cast<Clock *>(&clock))});
        (void)scope->read(authProvider);
        (void)scope->read(posContextProvider);
        settle();
        ASSERT_TRUE(client->deviceSecret().has_value());
        client->setStaffToken(api.addSession(QStringLiteral("emp_owner")));
    }
    void TearDown() override { scope.reset(); }

    // Lets queued work (cell passes, detached coroutines, network replies) run for a while.
    void settle(int rounds = 40) { test::settleScope(*scope, rounds); }

    // Runs the event loop until `done` holds, with a generous bound (the fake server answers on this loop).
    template <typename F>
    bool settleUntil(F done) {
        return test::settleScopeUntil(*scope, done);
    }

    std::shared_ptr<PosContextController> context() { return scope->read(posContextProvider.notifier()); }
    std::optional<PosContext> current() { return context()->current(); }

    // A context as a sign-in would have loaded it: the owner of a business with two transfer accounts (one turned
    // off), credit on, B02 and B01 receipts.
    static PosContext ownerContext() {
        PosContext c;
        c.isOwner = true;
        c.employeeId = QStringLiteral("emp_owner");
        c.employeeName = QStringLiteral("Ana");
        c.permissions = {QStringLiteral("pos.settings"), QStringLiteral("pos.staff")};
        Bootstrap &b = c.bootstrap;
        b.business.id = QStringLiteral("biz_1");
        b.business.name = QStringLiteral("Colmado La Esquina");
        b.business.rnc = QStringLiteral("130000001");
        b.business.itbisRate = 16;
        b.registerInfo = RegisterInfo{.id = QStringLiteral("reg_1"), .name = QStringLiteral("Caja"), .code = "C1"};
        b.settings.maxDiscountPercent = 25;
        b.settings.defaultNcfType = NcfType::b02;
        b.settings.denominations = {200000, 100000, 50000};
        b.settings.creditEnabled = true;
        b.settings.creditDefaultLimitMinor = 900000;
        b.settings.creditDefaultTermsDays = 30;
        b.settings.creditOverdueBlockDays = std::nullopt;
        b.ncfTypes = {NcfType::b01, NcfType::b02};
        b.bankAccounts = {BankAccount{.id = QStringLiteral("bank_a"), .accountNumber = "111", .position = 0},
                          BankAccount{.id = QStringLiteral("bank_b"), .accountNumber = "222", .position = 1}};
        return c;
    }
    void useContext(PosContext c) {
        context()->setState(PosContextValue::data(std::move(c)));
        settle(2);
    }

    // The server goes away: it stops listening, and connections still open are cut before any answer.
    void goOffline() {
        for (auto *server : api.servers()) server->close();
        api.failNext(FakeFault::dropBeforeAnswer(), 100000);
    }

    // "METHOD path" of every request the server got, optionally only those with the method.
    [[nodiscard]] QStringList calls(const QString &method = {}) const {
        QStringList out;
        for (const auto &r : api.requests())
            if (method.isEmpty() || r.method == method) out << r.method + QLatin1Char(' ') + r.path;
        return out;
    }
    [[nodiscard]] int count(const QString &method, const QString &path) const {
        int n = 0;
        for (const auto &r : api.requests()) n += (r.method == method && r.path == path) ? 1 : 0;
        return n;
    }
    [[nodiscard]] const FakeRequest *last(const QString &method, const QString &path) const {
        const FakeRequest *found = nullptr;
        for (const auto &r : api.requests())
            if (r.method == method && r.path == path) found = &r;
        return found;
    }

    // The failure a task raised, or nothing when it succeeded.
    template <typename T>
    static std::optional<ApiException> failureOf(QCoro::Task<T> task) {
        try {
            (void)test::waitFor(std::move(task));
        } catch (const ApiException &e) {
            return e;
        }
        return std::nullopt;
    }

    QTemporaryDir dir;
    FakeApi api;
    FakeClock clock;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<PosDatabase> db;
    std::shared_ptr<SharedPreferences> prefs;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::unique_ptr<Scope> scope;
};

}  // namespace ovra::test
