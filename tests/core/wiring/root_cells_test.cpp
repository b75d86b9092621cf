/*
 * Checks how the application's root cells are wired inside a Scope. Roots without a value of their
 * own must be overridden when the scope is created, and the cells built on them fail or work
 * accordingly. Client, repository and sign-in controller are built once and shared, so a refusal
 * seen by the client can change the sign-in state. Sign-in is followed both with a key store that
 * pauses its reads and against a fake server.
 */
#include "core/hardware/printer/printer_service.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"

#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ovra {
namespace {

using test::FakeApi;
using test::FakeFault;

// A keychain whose every read waits until the test lets it go, so the time before the stored pairing is
// known can be seen.
class GatedSecretStore final : public SecretStore {
public:
    // Does the real storing and logs the reads, so a test can fill it beforehand and count reads
    // afterwards.
    test::MemorySecretStore inner;

    // Suspends the reading coroutine without exception, because await_ready answers false, and
    // leaves its handle with the store. There is one slot, so reads have to come one after
    // another: a second read parked at the same time would replace the first handle.
    struct Gate {
        GatedSecretStore *store;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { store->waiting_ = h; }
        void await_resume() const noexcept {}
    };

    // The key is taken by value and so lives in the coroutine frame; a reference could dangle by
    // the time the gate opens.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        co_await Gate{this};
        co_return co_await inner.read(key);
    }
    // Writing and removing are not held back; only reads matter for the time before the pairing is
    // known.
    QCoro::Task<> write(QString key, QString value) override { co_await inner.write(key, value); }
    QCoro::Task<> remove(QString key) override { co_await inner.remove(key); }

    [[nodiscard]] bool waiting() const { return static_cast<bool>(waiting_); }
    // Lets every waiting read go, one after the other, until none waits.
    void releaseAll() {
        while (waiting_) std::exchange(waiting_, {}).resume();
    }

private:
    // Empty when no read is parked. releaseAll clears it before resuming, because the resumed code
    // may park its next read here at once; clearing it afterwards would lose that read and leave
    // its coroutine suspended.
    std::coroutine_handle<> waiting_;
};

// A printer that says it is set up and prints everything.
class ReadyPrinter final : public PrinterService {
public:
    // Unlike the default printer, this one answers true, which is how a test can tell that the
    // override took effect.
    [[nodiscard]] bool configured() const override { return true; }
    QCoro::Task<PrintOutcome> printSale(Sale) override { co_return PrintOutcome::ok; }
    QCoro::Task<PrintOutcome> printRefund(Sale, std::int64_t) override { co_return PrintOutcome::ok; }
    QCoro::Task<PrintOutcome> printCreditPayment(std::shared_ptr<const CreditPaymentReceipt>) override {
        co_return PrintOutcome::ok;
    }
    QCoro::Task<PrintOutcome> printShiftReport(Shift, ShiftSummary, bool) override { co_return PrintOutcome::ok; }
    QCoro::Task<PrintOutcome> openDrawer() override { co_return PrintOutcome::ok; }
};

// The message is compared in full, since it names the cell that was not overridden. An exception
// of another type is not caught here and fails the test by itself.
void expectUnimplemented(const std::function<void()> &read, const std::string &message) {
    try {
        read();
        ADD_FAILURE() << "expected UnimplementedError \"" << message << "\"";
    } catch (const UnimplementedError &e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

TEST(RootCells, CellsWithoutTheirOverrideFailWithTheirNameAndOnlyThose) {
    Scope scope;
    const std::string prefs = "sharedPreferencesProvider sin sobreescribir";
    const std::string db = "databaseProvider sin sobreescribir";
    expectUnimplemented([&] { (void)scope.read(sharedPreferencesProvider); }, prefs);
    // A dependent cell reports the root it needs, not its own name, so the message points at the
    // override to add.
    expectUnimplemented([&] { (void)scope.read(lastItbisRateProvider); }, prefs);
    expectUnimplemented([&] { (void)scope.read(soundsProvider); }, prefs);
    expectUnimplemented([&] { (void)scope.read(localeProvider); }, prefs);
    // Asking for the notifier builds the cell as well and fails in the same way.
    expectUnimplemented([&] { (void)scope.read(appearanceProvider.notifier()); }, prefs);
    expectUnimplemented([&] { (void)scope.read(databaseProvider); }, db);
    expectUnimplemented([&] { (void)scope.read(databaseProvider); }, db);  // every read, not just the first

    // The configuration and the printer have builders of their own.
    EXPECT_EQ(scope.read(appConfigProvider), AppConfig::fromEnvironment());
    const auto printer = scope.read(printerServiceProvider);
    ASSERT_NE(printer, nullptr);
    EXPECT_FALSE(printer->configured());
    // The type is checked besides the answer, as another printer could also say it is not
    // configured.
    EXPECT_NE(dynamic_cast<NoPrinterService *>(printer.get()), nullptr);
}

TEST(RootCells, OverridesGivenAtScopeCreationReplaceTheRoots) {
    // Declared first and so destroyed last: the scope and the database are gone before their
    // directory is deleted.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto preferences = std::make_shared<SharedPreferences>(SharedPreferences::load(dir.filePath("prefs.json")));
    PosDatabase::Options databaseOptions;
    databaseOptions.path = dir.filePath("pos.sqlite");
    auto database = std::make_shared<PosDatabase>(databaseOptions);
    AppConfig config;
    config.apiBaseUrl = QStringLiteral("https://api.example.test");
    int printersMade = 0;

    // Three roots get finished objects, while the printer gets a builder, whose calls are counted
    // to show that its result is kept.
    Scope scope({overrideWithValue(sharedPreferencesProvider, preferences),
                 overrideWithValue(appConfigProvider, config),
                 overrideWith(printerServiceProvider,
                              [&](Ref &) -> std::shared_ptr<PrinterService> {
                                  ++printersMade;
                                  return std::make_shared<ReadyPrinter>();
                              }),
                 overrideWithValue(databaseProvider, database)});

    EXPECT_EQ(scope.read(sharedPreferencesProvider), preferences);
    EXPECT_EQ(scope.read(databaseProvider), database);
    EXPECT_EQ(scope.read(appConfigProvider), config);
    // The client adds the staff API path to the configured address, so the configuration holds the
    // bare host.
    EXPECT_EQ(scope.read(apiClientProvider)->baseUrl(), "https://api.example.test/api/staff/v1");
    EXPECT_TRUE(scope.read(printerServiceProvider)->configured());
    (void)scope.read(printerServiceProvider);
    EXPECT_EQ(printersMade, 1);  // kept, not made again
    // The preference cells work on the overriding store.
    EXPECT_EQ(scope.read(lastItbisRateProvider), 18);
}

TEST(RootCells, OneClientOneRepositoryUnderBothNames) {
    // Keeps the test on an in-memory key store instead of the default one.
    Scope scope({overrideWithValue(secretStoreProvider, std::make_shared<test::MemorySecretStore>())});
    const auto client = scope.read(apiClientProvider);
    const auto repository = scope.read(repositoryProvider);
    const auto api = scope.read(posApiProvider);
    EXPECT_EQ(scope.read(apiClientProvider), client);
    // The repository is also the PosApi. It is cast before comparing because a base part may sit
    // at a different address than the whole object; equal pointers mean one object under both
    // names.
    EXPECT_EQ(api.get(), static_cast<PosApi *>(repository.get()));
    EXPECT_EQ(scope.read(repositoryProvider), repository);
}

TEST(RootCells, AuthIsBuiltOnceAndRestoresInTheBackground) {
    auto secrets = std::make_shared<GatedSecretStore>();
    // A device secret and a register id together make a stored pairing; they are in place before
    // anything reads them.
    secrets->inner.values = {{SecretKeys::deviceSecret, "dev-secret"}, {SecretKeys::registerId, "reg_1"}};
    Scope scope({overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets))});
    std::vector<std::pair<AuthPhase, AuthPhase>> phases;
    // The first report may have no earlier state, and updates within one phase are of no interest,
    // so just real phase changes are logged.
    auto sub = scope.listen(authProvider, [&](const std::optional<AuthState> &before, const AuthState &after) {
        if (before && before->phase != after.phase) phases.emplace_back(before->phase, after.phase);
    });

    // The first readers see loading: the controller is handed out before the pairing has been read.
    const auto controller = scope.read(authProvider.notifier());
    EXPECT_EQ(scope.read(authProvider).phase, AuthPhase::loading);
    // The restore has already started and is parked at its first read, so loading is a true
    // intermediate state and not a cell that has yet to begin.
    EXPECT_TRUE(secrets->waiting());
    EXPECT_EQ(scope.read(authProvider.notifier()), controller);

    // The restore continues inside this call, on this thread, through all its reads.
    secrets->releaseAll();
    scope.flush();
    // A restored pairing leads to the roster and not to a shift: the device is known, but nobody
    // has signed in.
    EXPECT_EQ(scope.read(authProvider).phase, AuthPhase::roster);
    EXPECT_EQ(controller->controller().state().phase, AuthPhase::roster);
    EXPECT_EQ(scope.read(apiClientProvider)->deviceSecret(), "dev-secret");
    EXPECT_EQ(scope.read(apiClientProvider)->registerId(), "reg_1");
    EXPECT_EQ(phases, (std::vector<std::pair<AuthPhase, AuthPhase>>{{AuthPhase::loading, AuthPhase::roster}}));
    // One restore only: each pairing key was read once.
    EXPECT_EQ(secrets->inner.log.count("read " + SecretKeys::deviceSecret), 1);
    // The phase change did not rebuild the cell, so references to the controller taken earlier
    // stay good.
    EXPECT_EQ(scope.read(authProvider.notifier()), controller);
}

TEST(RootCells, ARefusedSessionReachesTheSignInControllerThroughTheClient) {
    FakeApi api;
    const QString code = api.seedDemo();
    AppConfig config;
    config.apiBaseUrl = api.baseAddress();
    Scope scope({overrideWithValue(appConfigProvider, config),
                 overrideWithValue(secretStoreProvider, std::make_shared<test::MemorySecretStore>())});

    // A reference into the controller that the scope keeps, so it must not be used after the scope
    // ends.
    auto &auth = scope.read(authProvider.notifier())->controller();
    const auto repository = scope.read(repositoryProvider);
    // The steps depend on one another: the code yields a pairing, the controller adopts it, and
    // then an employee can open a session on that device.
    const PairResult paired = test::waitFor(repository->pair(code, std::nullopt));
    test::waitFor(auth.adopt(paired));
    test::waitFor(auth.openSession("emp_cashier", "4826"));
    scope.flush();
    // Stops here if sign-in failed, since losing a session means nothing without one.
    ASSERT_EQ(scope.read(authProvider).phase, AuthPhase::shift);

    // Queued after sign-in, because the fault hits the next request whichever it is.
    api.failNext(FakeFault::error("SESSION_EXPIRED", 401));
    const auto posApi = scope.read(posApiProvider);
    // The refusal goes two ways: the caller gets the exception, and the sign-in controller drops
    // the session without the caller's help.
    EXPECT_THROW(test::waitFor(posApi->currentShift()), ApiException);
    scope.flush();
    const AuthState state = scope.read(authProvider);
    // Back to the roster and not to pairing: the session ended while the device stays paired, so
    // the staff token is the part that goes.
    EXPECT_EQ(state.phase, AuthPhase::roster);
    EXPECT_EQ(state.notice, AuthNotice::sessionExpired);
    EXPECT_FALSE(scope.read(apiClientProvider)->staffToken().has_value());
}

TEST(NoPrinterService, EveryOperationIsNotConfigured) {
    Scope scope;
    const auto printer = scope.read(printerServiceProvider);
    EXPECT_FALSE(printer->configured());
    // Held as functions and not as started tasks, so an operation begins inside the loop under its
    // own trace name. The two reports differ in the last flag alone.
    const std::vector<std::pair<const char *, std::function<QCoro::Task<PrintOutcome>()>>> operations = {
        {"sale", [&] { return printer->printSale(Sale{}); }},
        {"refund", [&] { return printer->printRefund(Sale{}, 500); }},
        {"credit_payment", [&] { return printer->printCreditPayment(nullptr); }},
        {"x_report", [&] { return printer->printShiftReport(Shift{}, ShiftSummary{}, false); }},
        {"z_report", [&] { return printer->printShiftReport(Shift{}, ShiftSummary{}, true); }},
        {"drawer", [&] { return printer->openDrawer(); }},
    };
    for (const auto &[name, run] : operations) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::waitFor(run()), PrintOutcome::notConfigured);
    }
}

}  // namespace
}  // namespace ovra
