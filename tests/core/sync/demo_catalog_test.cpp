// The demo backend starts on new ports every run, and its product pictures with it: a register that kept an earlier
// run's catalog must get the new picture addresses, not keep the dead ones (every tile showed its letter).

#include "sync_fixture.h"

#include "core/sync/catalog_sync.h"
#include "fake_api/demo_photos.h"

#include <gtest/gtest.h>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

class DemoRuns : public SyncFixture {
public:
    // The picture addresses the register's store holds, by product.
    std::map<QString, QString> storedPhotos() {
        std::map<QString, QString> out;
        for (const CatalogProduct &p : test::waitFor(db->allProducts()))
            if (p.photoUrl) out[p.id] = *p.photoUrl;
        return out;
    }
    void syncWith(FakeApi &server) {
        ApiClient runClient{server.baseAddress()};
        runClient.setDeviceSecret(server.addDevice(u"reg_1"_s));
        runClient.setRegisterId(u"reg_1"_s);
        PosRepository runRepo{runClient};
        CatalogSync sync(runRepo, *db, {});
        (void)test::waitFor(sync.sync(false));
    }
};

TEST_F(DemoRuns, ALaterRunsPictureAddressesReachARegisterThatKeptTheCatalog) {
    applyDemoPhotos(api.data(), u"http://127.0.0.1:40001/photos"_s);
    syncWith(api);
    const auto first = storedPhotos();
    ASSERT_FALSE(first.empty());
    for (const auto &[id, url] : first) EXPECT_TRUE(url.startsWith(u"http://127.0.0.1:40001/"_s)) << url.toStdString();

    // The next run: the same demo business, its pictures served on another port.
    FakeApi next;
    next.seedDemo();
    applyDemoPhotos(next.data(), u"http://127.0.0.1:40002/photos"_s);
    syncWith(next);
    const auto second = storedPhotos();
    EXPECT_EQ(second.size(), first.size());
    for (const auto &[id, url] : second) EXPECT_TRUE(url.startsWith(u"http://127.0.0.1:40002/"_s)) << url.toStdString();

    // A run that serves them where the register already has them keeps the version: nothing new is downloaded.
    FakeApi same;
    same.seedDemo();
    applyDemoPhotos(same.data(), u"http://127.0.0.1:40002/photos"_s);
    EXPECT_EQ(same.data().catalogVersion, next.data().catalogVersion);
    syncWith(same);
    for (const auto &r : same.requests()) {
        if (r.path != u"/pos/catalog"_s) continue;
        EXPECT_EQ(r.queryValue(u"since_version"_s).value_or(QString()).toLongLong(), same.data().catalogVersion);
    }
    EXPECT_EQ(storedPhotos(), second);
}

}  // namespace
}  // namespace ovra::test
