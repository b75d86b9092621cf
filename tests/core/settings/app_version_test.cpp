/*
 * Decides when the register must be updated: the installed version is compared with the minimum
 * that the server gives under /config. Only a readable, newer minimum demands an update; a failure
 * or an odd value lets the register carry on. The answer is kept until the provider is
 * invalidated, so tests change the fake server's reply first and then invalidate before asking
 * again.
 */
#include "core/state/settings/app_version.h"

#include "setup_fixture.h"

#include "core/platform/first_paint.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace ovra {
namespace {

struct VersionCase {
    const char *name;
    const char *installed;
    const char *minimum;
    // Strictly older; equal versions give false.
    bool below;
};

class VersionBelow : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionBelow, ComparesTheFirstThreeNumbers) {
    const auto &c = GetParam();
    EXPECT_EQ(isVersionBelow(QString::fromUtf8(c.installed), QString::fromUtf8(c.minimum)), c.below);
}

// Pieces compare as numbers, so 1.2.0 is below 1.10.0 because 2 < 10. A piece that is not a plain
// number counts as 0: "1.2.1-beta" reads as 1.2.0, and "latest" as 0.0.0, which nothing is below.
// A number too large to hold also reads as 0, turning the installed version into 1.0.0, below
// 1.1.0.
INSTANTIATE_TEST_SUITE_P(
    AppVersion, VersionBelow,
    ::testing::Values(VersionCase{"numeric_not_textual", "1.2.0", "1.10.0", true},
                      VersionCase{"newer_installed", "1.10.0", "1.2.0", false},
                      VersionCase{"equal", "2.3.4", "2.3.4", false}, VersionCase{"older_major", "1.9.9", "2.0.0", true},
                      VersionCase{"missing_part_is_zero", "1.2", "1.2.0", false},
                      VersionCase{"missing_part_below", "1.2", "1.2.1", true},
                      VersionCase{"build_metadata_ignored", "1.2.0+15", "1.2.0", false},
                      VersionCase{"build_metadata_on_minimum", "1.2.0", "1.2.0+99", false},
                      VersionCase{"prerelease_piece_reads_zero", "1.2.0", "1.2.1-beta", false},
                      VersionCase{"only_three_numbers_count", "2.0.0.9", "2.0.0.10", false},
                      VersionCase{"word_piece_reads_zero", "1.x.0", "1.2.0", true},
                      VersionCase{"garbage_minimum", "1.2.0", "latest", false},
                      VersionCase{"empty_minimum", "1.2.0", "", false},
                      VersionCase{"empty_installed", "", "0.0.1", true},
                      VersionCase{"huge_piece_reads_zero", "1.99999999999999999999.0", "1.1.0", true},
                      VersionCase{"empty_piece_reads_zero", "1..0", "1.0.1", true}),
    [](const auto &info) { return std::string(info.param.name); });

class UpdateRequiredTest : public test::SetupFixture {
public:
    // Replaces the base fixture's scope with one that keeps the fake client but fixes the
    // installed version at 1.4.2, the number the minimums below are measured against.
    void SetUp() override {
        SetupFixture::SetUp();
        scope.reset();
        scope = std::make_unique<Scope>(std::vector<Override>{overrideWithValue(apiClientProvider, client),
                                                              overrideWithValue(appVersionProvider, QString("1.4.2"))});
    }
    void answerMinimum(Json minimum) {
        Json data = Json::object();
        // A discarded value leaves the key out, which is a different case from sending a JSON
        // null.
        if (!minimum.is_discarded()) data["min_supported_version_pos"] = std::move(minimum);
        api.respondWith("GET", "/config", 200, Json{{"data", data}});
    }
    bool required() { return test::waitFor(scope->future(updateRequiredProvider)); }
};

TEST_F(UpdateRequiredTest, OnlyANewerMinimumTextRequiresAnUpdate) {
    struct Case {
        const char *name;
        Json minimum;  // discarded: the key is absent
        bool required;
    };
    // The number 2 would be newer than 1.4.2 if it were read as a version, but only text counts.
    const Case cases[] = {
        {"newer", "1.5.0", true},
        {"same", "1.4.2", false},
        {"older", "1.3.9", false},
        {"empty", "", false},
        {"number", 2, false},
        {"null", nullptr, false},
        {"absent", Json(Json::value_t::discarded), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answerMinimum(c.minimum);
        // Without this, the first case's answer would be returned for all the others.
        scope->invalidate(updateRequiredProvider);
        EXPECT_EQ(required(), c.required);
    }
    // Asked without the device's or the register's headers.
    ASSERT_FALSE(api.requests().empty());
    EXPECT_FALSE(api.lastRequest().hasHeader("X-Staff-Device"));
    EXPECT_FALSE(api.lastRequest().hasHeader("X-Pos-Register"));
}

// Covers an error status, a success whose body is not JSON, and no connection at all. The first
// check needs no invalidation because nothing has been asked yet.
TEST_F(UpdateRequiredTest, AnUnreachableOrFailingServerNeverBlocks) {
    api.failNext(test::FakeFault::error("INTERNAL", 500));
    EXPECT_FALSE(required());
    api.failNext(test::FakeFault::raw(200, "<html>maintenance</html>"));
    scope->invalidate(updateRequiredProvider);
    EXPECT_FALSE(required());
    goOffline();
    scope->invalidate(updateRequiredProvider);
    EXPECT_FALSE(required());
}

TEST_F(UpdateRequiredTest, RetryingSeesANewMinimum) {
    answerMinimum("1.0.0");
    EXPECT_FALSE(required());
    answerMinimum("2.0.0");
    EXPECT_FALSE(required());  // kept until checked again
    scope->invalidate(updateRequiredProvider);
    EXPECT_TRUE(required());
}

TEST_F(UpdateRequiredTest, AsksOnlyOnceTheFirstWindowHasPainted) {
    answerMinimum("2.0.0");
    const auto asked = [this] {
        return std::count_if(api.requests().begin(), api.requests().end(),
                             [](const test::FakeRequest &request) { return request.path == "/config"; });
    };
    first_paint::hold();
    // Asked while painting is still held, so the request has to wait; settling gives it every
    // chance to go out too early.
    QCoro::Task<bool> answer = scope->future(updateRequiredProvider);
    test::settleScope(*scope, 20);
    // Counted before the release but checked after it, so the hold is already lifted when the
    // checks run.
    const auto askedWhileHeld = asked();
    first_paint::release();
    EXPECT_EQ(askedWhileHeld, 0);
    EXPECT_TRUE(test::waitFor(std::move(answer)));
    // The release sends the waiting request once, not a second time.
    EXPECT_EQ(asked(), 1);
}

// The application version is shared by the whole process, so the old value is put back at the end
// for other tests. Each half uses a new scope, since a scope may keep the version it has already
// read.
TEST(AppVersionCell, FallsBackWhenTheApplicationNamesNoVersion) {
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    {
        Scope scope;
        EXPECT_EQ(scope.read(appVersionProvider), "1.0.0");
    }
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.4"));
    {
        Scope scope;
        EXPECT_EQ(scope.read(appVersionProvider), "3.1.4");
    }
    QCoreApplication::setApplicationVersion(before);
}

}  // namespace
}  // namespace ovra
