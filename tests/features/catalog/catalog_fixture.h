#pragma once

// A paired register signed in as the demo owner (Ana, who may manage products), on the screen rig over the fake
// API with a local store of its own that holds the server's catalog.

#include "core/auth/auth_controller.h"
#include "core/data/pos_repository.h"
#include "core/db/catalog_revision.h"
#include "core/db/pos_database.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/sync_controller.h"
#include "core/ticket/catalog_cells.h"
#include "support/fake_api/fake_api.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"

#include <QTemporaryDir>

namespace ovra::test {
using namespace Qt::StringLiterals;

// The local store's cells over `db`, then `more`.
inline std::vector<Override> catalogRigOverrides(const std::shared_ptr<PosDatabase> &db, std::vector<Override> more) {
    std::vector<Override> out{
        overrideWithValue(databaseProvider, db),
        overrideWith(catalogStoreProvider, [db](Ref &) { return catalogStoreFor(db); }),
        overrideWith(catalogChangesProvider, [](Ref &ref) { return ref.watch(catalogRevisionProvider); })};
    for (auto &o : more) out.push_back(std::move(o));
    return out;
}

struct CatalogRig {
    explicit CatalogRig(const QString &language = u"en"_s, QSize size = {1366, 860}, std::vector<Override> more = {})
        : db(std::make_shared<PosDatabase>(PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()),
                                                                .tempDirectory = dir.filePath(u"tmp"_s)})),
          rig({.language = language,
               .size = size,
               .paired = true,
               .overrides = catalogRigOverrides(db, std::move(more))}) {
        AuthController &auth = rig.scope->read(authProvider.notifier())->controller();
        test::waitFor(auth.restore());
        test::waitFor(auth.openSession(u"emp_owner"_s, u"2580"_s));
        EXPECT_TRUE(rig.waitUntil([&] {
            const PosContextValue ctx = rig.scope->read(posContextProvider);
            return ctx.value() && ctx.value()->has_value();
        }));
        // The catalog refresh the sign-in starts has landed: one still on its way would later store the server's
        // catalog as it was when asked, over what a test saved since.
        EXPECT_TRUE(rig.waitUntil([&] { return rig.scope->read(syncControllerProvider).catalogReady; }));
        landCatalogRefreshes();
        // The server's catalog in the local store, as a catalog refresh leaves it.
        const auto client = rig.scope->read(apiClientProvider);
        PosRepository repository(*client);
        test::waitFor(db->applyCatalog(test::waitFor(repository.catalog(std::nullopt))));
        rig.api.clearRequests();
    }

    // Waits for the catalog refreshes running now (the sign-in's, or the one a saved change starts) to be stored.
    void landCatalogRefreshes() {
        EXPECT_TRUE(rig.waitUntil([&] { return !rig.scope->read(syncControllerProvider).catalogLoading; }));
    }

    // The requests sent so far whose path starts with `prefix`, as "METHOD path".
    [[nodiscard]] QStringList sent(const QString &prefix = u"/pos/products"_s) const {
        QStringList out;
        for (const auto &r : rig.api.requests())
            if (r.path.startsWith(prefix)) out << r.method + u' ' + r.path;
        return out;
    }
    [[nodiscard]] const Json *serverProduct(const QString &id) {
        return rig.api.data().find(rig.api.data().products, id);
    }

    QTemporaryDir dir;
    std::shared_ptr<PosDatabase> db;
    ScreenRig rig;
};

}  // namespace ovra::test
