/*
 * Tests the cell that loads the point-of-sale settings and the function that saves them. A load
 * gives a snapshot from the server or, when the server can't be reached, one built from the
 * context and marked offline, which settingsEditable then refuses to edit. A save sends the
 * changed keys, and both the context and the stored bootstrap copy follow after it returns, so
 * tests settle before reading either.
 */
#include "core/state/settings/pos_settings.h"

#include "setup_fixture.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::FakeFault;

class PosSettingsTest : public test::SetupFixture {
public:
    // Does not invalidate the cell, so the context and any faults must be in place before the
    // first call.
    PosSettingsSnapshot settings() { return test::waitFor(scope->future(posSettingsProvider)); }
    std::optional<ApiException> settingsFailure() {
        // The cases in a loop share one scope, so without this a case could see the failure of the
        // one before it.
        scope->invalidate(posSettingsProvider);
        return failureOf(scope->future(posSettingsProvider));
    }
};

TEST_F(PosSettingsTest, ReadsTheServersSettings) {
    // Set on the fake server and not in the context, so that the value read back speaks for the
    // request.
    api.data().settings["max_discount_percent"] = 12.5;
    useContext(ownerContext());
    const auto snapshot = settings();
    EXPECT_FALSE(snapshot.offline);
    EXPECT_EQ(snapshot.settings.maxDiscountPercent, 12.5);
    EXPECT_TRUE(settingsEditable(current(), snapshot));
}

TEST_F(PosSettingsTest, UnreachableServerGivesTheContextsSettingsReadOnly) {
    PosContext c = ownerContext();
    // Without B02 among the types, hasB02 has to be false in the offline snapshot.
    c.bootstrap.ncfTypes = {NcfType::b01};
    useContext(c);
    goOffline();
    const auto snapshot = settings();
    EXPECT_TRUE(snapshot.offline);
    EXPECT_FALSE(snapshot.hasB02);
    EXPECT_EQ(snapshot.settings, c.bootstrap.settings);
    EXPECT_EQ(snapshot.itbisRate, 16);
    EXPECT_EQ(snapshot.rnc, QStringLiteral("130000001"));
    // What the context does not supply in this form stays absent, so a reader can tell "not known"
    // from an empty list.
    EXPECT_FALSE(snapshot.business.has_value());
    EXPECT_FALSE(snapshot.ncfTypesAvailable.has_value());
    EXPECT_FALSE(snapshot.bankAccounts.has_value());
    EXPECT_FALSE(snapshot.hasDenominations);
    EXPECT_FALSE(settingsEditable(current(), snapshot));

    c.bootstrap.ncfTypes = {NcfType::b01, NcfType::b02};
    // Calls the conversion directly on the changed copy; the live context still has B01 only.
    EXPECT_TRUE(settingsFromContext(c).hasB02);
}

TEST_F(PosSettingsTest, FailuresThatTheContextCannotCover) {
    // A refusal is passed on even with a context at hand, while a busy or lost server is an error
    // only when there is no context to take the settings from.
    struct Case {
        const char *name;
        bool withContext;
        std::optional<FakeFault> fault;  // none: the server is gone
        const char *code;
    };
    const Case cases[] = {
        {"refused_with_context", true, FakeFault::error("FORBIDDEN", 403), "FORBIDDEN"},
        {"bad_request_with_context", true, FakeFault::error("VALIDATION_ERROR", 422), "VALIDATION_ERROR"},
        {"busy_without_context", false, FakeFault::error("UNAVAILABLE", 503), "UNAVAILABLE"},
        {"offline_without_context", false, std::nullopt, "OFFLINE"},  // last: the server stays gone
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withContext) {
            useContext(ownerContext());
        } else {
            context()->setState(PosContextValue::data(std::nullopt));
        }
        if (c.fault) {
            api.failNext(c.fault->on("GET", "/pos/settings"));
        } else {
            goOffline();
        }
        const auto failure = settingsFailure();
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->code(), QString::fromUtf8(c.code));
    }
}

TEST_F(PosSettingsTest, SavingSendsOnlyTheChangedKeysAndUpdatesTheContext) {
    useContext(ownerContext());
    const auto saved = test::waitFor(savePosSettings(*scope, PosSettingsChanges{.maxDiscountPercent = 15}));
    const auto *patch = last("PATCH", "/pos/settings");
    ASSERT_NE(patch, nullptr);
    // A single key is sent, so settings changed elsewhere in the meantime are not overwritten with
    // old values.
    EXPECT_EQ(patch->body, (Json{{"max_discount_percent", 15}}));
    EXPECT_EQ(saved.settings.maxDiscountPercent, 15);
    EXPECT_FALSE(saved.offline);
    settle(2);
    EXPECT_EQ(current()->bootstrap.settings.maxDiscountPercent, 15);
    // The device's copy of the start-up data follows.
    const auto cached = test::waitFor(db->getJson(QStringLiteral("bootstrap")));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->at("settings").at("max_discount_percent"), 15);
}

TEST_F(PosSettingsTest, AFailedSaveLeavesTheContextAsItWas) {
    useContext(ownerContext());
    const PosContext before = *current();
    // A 503 counts as a failure here even though a context is present: a write has no copy that
    // could stand in for it.
    for (const auto &fault : {FakeFault::error("FORBIDDEN", 403), FakeFault::error("UNAVAILABLE", 503)}) {
        api.failNext(FakeFault(fault).on("PATCH", "/pos/settings"));
        const auto failure = failureOf(savePosSettings(*scope, PosSettingsChanges{.maxDiscountPercent = 40}));
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->code(), fault.code);
        settle(2);
        EXPECT_EQ(*current(), before);
    }
}

}  // namespace
}  // namespace ovra
