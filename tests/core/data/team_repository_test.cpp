/*
 * Drives TeamRepository through an ApiClient pointed at a FakeApi, checking both the request that
 * goes out and how unusual answers are read. Each test builds its own TeamFixture; respondWith
 * then sets a canned answer, and lastRequest shows what was sent.
 */
#include "core/data/team_repository.h"

#include "fake_api/fake_api.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

struct TeamFixture {
    // Order matters: client takes its address from api and team is built on client, so they are
    // created in this order and torn down in reverse.
    test::FakeApi api;
    ApiClient client{api.baseAddress()};
    TeamRepository team{client};

    TeamFixture() {
        api.seedDemo();
        client.setDeviceSecret(api.addDevice("reg_1"));
        client.setRegisterId(QStringLiteral("reg_1"));
        client.setStaffToken(api.addSession("emp_owner"));
    }
};

TEST(TeamRepository, SetPinSendsThePinAndReadsSignedOutStrictly) {
    TeamFixture f;
    f.api.addSession("emp_cashier");
    const PinSet done = test::waitFor(f.team.setPin("emp_cashier", "8642"));
    const auto &r = f.api.lastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/pos/team/emp_cashier/pin");
    EXPECT_EQ(r.body, Json({{"pin", "8642"}}));
    EXPECT_TRUE(r.hasHeader("X-Staff-Device") && r.hasHeader("X-Pos-Register"));
    EXPECT_FALSE(r.hasHeader("Idempotency-Key"));
    EXPECT_TRUE(done.signedOut);

    // Only a JSON true counts: the text "true", false and null all read as not signed out.
    for (const Json &signedOut : {Json("true"), Json(false), Json(nullptr)}) {
        f.api.respondWith("POST", "/pos/team/emp_cashier/pin", 200,
                          {{"data", {{"member", {{"id", "emp_cashier"}}}, {"signed_out", signedOut}}}});
        EXPECT_FALSE(test::waitFor(f.team.setPin("emp_cashier", "8642")).signedOut);
    }
}

TEST(TeamRepository, RegistersAndReorderedCategories) {
    TeamFixture f;
    // The 5 is not an object and is skipped, leaving one register.
    f.api.respondWith("GET", "/pos/registers", 200, Json::parse(R"({"data":{"registers":[{"id":"r1"},5]}})"));
    EXPECT_EQ(test::waitFor(f.team.registers()).size(), 1u);
    f.api.respondWith("GET", "/pos/registers", 200, Json::parse(R"({"data":{}})"));
    EXPECT_TRUE(test::waitFor(f.team.registers()).empty());

    // This id sits directly under data, so it must not be taken for the new register's own.
    f.api.respondWith("POST", "/pos/registers", 200, Json::parse(R"({"data":{"id":"whole-answer"}})"));
    EXPECT_NE(test::waitFor(f.team.createRegister("Caja 3")).id, "whole-answer");
    EXPECT_EQ(f.api.lastRequest().body, Json({{"name", "Caja 3"}}));

    // Not in alphabetical order, so a sorted body would fail.
    std::vector<QString> order{"cat_snacks", "cat_bebidas"};
    test::waitFor(f.team.reorderCategories(order));
    EXPECT_EQ(f.api.lastRequest().method, "PUT");
    EXPECT_EQ(f.api.lastRequest().path, "/pos/categories/order");
    EXPECT_EQ(f.api.lastRequest().body, Json::parse(R"({"ids":["cat_snacks","cat_bebidas"]})"));
}

}  // namespace
}  // namespace ovra
