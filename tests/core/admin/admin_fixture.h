#pragma once

// A paired, signed-in register on the fake staff API, with a local store on a fresh temporary file that holds the
// server's catalog, and a state scope over both. The catalog refresh that changes start is counted, not run.

#include "support/spin.h"
#include "core/api/api_client.h"
#include "core/data/pos_repository.h"
#include "core/db/catalog_revision.h"
#include "core/db/pos_database.h"
#include "core/state/admin/catalog_admin.h"
#include "core/state/providers.h"

#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace ovra::test {

class AdminFixture : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        api.seedDemo();
        client->setDeviceSecret(api.addDevice(QStringLiteral("reg_1")));
        client->setRegisterId(QStringLiteral("reg_1"));
        client->setStaffToken(api.addSession(QStringLiteral("emp_owner")));
        db = std::make_shared<PosDatabase>(PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()),
                                                                .tempDirectory = dir.filePath(QStringLiteral("tmp")),
                                                                .now = {}});
        {
            // Its own client: the scope's client keeps no connection open, so goOffline() is felt at once.
            ApiClient seeding(api.baseAddress());
            seeding.setDeviceSecret(client->deviceSecret());
            seeding.setRegisterId(client->registerId());
            PosRepository repository(seeding);
            test::waitFor(db->applyCatalog(test::waitFor(repository.catalog(std::nullopt))));
        }
        api.clearRequests();
        scope = std::make_unique<Scope>(overrides());
    }
    void TearDown() override { scope.reset(); }

    // The scope's overrides; a test may leave out the counted refresh to run the real one.
    std::vector<Override> overrides(bool countRefreshes = true) {
        std::vector<Override> out{overrideWithValue(apiClientProvider, client), overrideWithValue(databaseProvider, db),
                                  overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets))};
        if (countRefreshes)
            out.push_back(overrideWithValue(catalogRefreshProvider, CatalogRefresh([this]() -> QCoro::Task<> {
                                                ++refreshes;
                                                co_return;
                                            })));
        return out;
    }

    [[nodiscard]] std::int64_t revision() const { return scope->read(catalogRevisionProvider); }
    // The active product of that id in the local catalog.
    std::optional<CatalogProduct> localProduct(const QString &id) {
        for (auto &p : test::waitFor(db->allProducts()))
            if (p.id == id) return p;
        return std::nullopt;
    }
    QString firstCategoryId() {
        const auto local = test::waitFor(db->categories());
        return local.empty() ? QString() : local.front().id;
    }
    // The server stops listening: every request fails for want of a connection.
    void goOffline() {
        for (auto *server : api.servers()) server->close();
    }

    // Lets queued work (cell passes, detached coroutines, network replies) run for a while.
    void settle(int rounds = 20) { test::settleScope(*scope, rounds); }
    // Runs the event loop until `done` holds, with a generous bound (the fake server answers on this loop).
    template <typename F>
    bool settleUntil(F done) {
        return test::settleScopeUntil(*scope, done);
    }

    QTemporaryDir dir;
    FakeApi api;
    std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>(api.baseAddress());
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<PosDatabase> db;
    std::unique_ptr<Scope> scope;
    int refreshes = 0;
};

}  // namespace ovra::test
