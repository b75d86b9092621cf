/*
 * Drives the sign-in state of a register through its phases (loading, unpaired, roster, shift)
 * against a fake server and an in-memory secret store. Pairing fills the store, restore() reads it
 * back, and a session opened with a PIN starts the shift. Each test then checks that the
 * controller's state, the credentials held by the API client and the stored secrets agree.
 * Refusals are provoked by changing the fake's data or arming a fault, and they must move the
 * controller without help from the caller.
 */
#include "core/auth/auth_controller.h"

#include "core/api/api_client.h"
#include "core/data/pos_repository.h"

#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::FakeApi;
using test::FakeFault;

// The order of the members matters: each is built from those above it, the client from the fake's
// address, the controller from client, repository and store. They are destroyed in reverse, so the
// controller goes before what it refers to.
struct Fixture {
    FakeApi api;
    ApiClient client{api.baseAddress()};
    PosRepository repo{client};
    test::MemorySecretStore secrets;
    AuthController auth{client, repo, secrets};
    QString pairingCode = api.seedDemo();

    // A paired device (through the real pairing endpoint), restored as at start-up.
    void pairAndRestore() {
        // The order is fixed: the server hands out the secret for the code, adopt() writes it to
        // the store, and restore() reads it from there.
        const PairResult paired = test::waitFor(repo.pair(pairingCode, std::nullopt));
        test::waitFor(auth.adopt(paired));
        test::waitFor(auth.restore());
    }
    // Needs a paired device, so call pairAndRestore() first.
    void signIn() { test::waitFor(auth.openSession("emp_cashier", "4826")); }
};

TEST(AuthController, StartsLoadingAndRestoresTheStoredPairing) {
    struct Case {
        const char *name;
        std::map<QString, QString> stored;
        AuthPhase phase;
        const char *currency;
    };
    // The stored device secret decides between unpaired and roster. A missing currency falls back
    // to DOP, as in the third case, which has a secret and a register but no currency.
    const Case cases[] = {
        {"nothing_stored", {}, AuthPhase::unpaired, "DOP"},
        {"empty_secret", {{SecretKeys::deviceSecret, ""}}, AuthPhase::unpaired, "DOP"},
        {"secret_without_currency",
         {{SecretKeys::deviceSecret, "s1"}, {SecretKeys::registerId, "reg_1"}},
         AuthPhase::roster,
         "DOP"},
        {"secret_with_currency",
         {{SecretKeys::deviceSecret, "s1"}, {SecretKeys::currencyCode, "USD"}},
         AuthPhase::roster,
         "USD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        EXPECT_EQ(f.auth.state().phase, AuthPhase::loading);
        // Set after the controller was built, which works because nothing is read from the store
        // until restore().
        f.secrets.values = c.stored;
        test::waitFor(f.auth.restore());
        EXPECT_EQ(f.auth.state().phase, c.phase);
        EXPECT_EQ(f.auth.state().currencyCode, c.currency);
        // With no stored secret the client must hold no value at all, which is why the comparison
        // is between optionals.
        EXPECT_EQ(f.client.deviceSecret(), c.stored.count(SecretKeys::deviceSecret)
                                               ? std::optional(c.stored.at(SecretKeys::deviceSecret))
                                               : std::nullopt);
    }
}

TEST(AuthController, FailedRestoreStaysLoading) {
    Fixture f;
    // Makes one single read fail in the store. The error reaches the caller, and the phase does
    // not turn to unpaired, so an unreadable store is not taken for a device without a pairing.
    f.secrets.failOnKey = SecretKeys::businessName;
    EXPECT_THROW(test::waitFor(f.auth.restore()), SecretStoreError);
    EXPECT_EQ(f.auth.state().phase, AuthPhase::loading);
}

TEST(AuthController, AdoptWithoutRegisterWritesNoRegisterAndSendsNone) {
    Fixture f;
    // The register fields are left out and so stay unset.
    test::waitFor(f.auth.adopt(PairResult{.deviceSecret = "sec", .businessName = "Biz", .currencyCode = "DOP"}));
    // The log compares the writes in order and in full, so an extra write for the register would
    // fail here.
    EXPECT_EQ(f.secrets.log, QStringList({"write pos_device_secret=sec", "write pos_business_name=Biz",
                                          "write pos_currency_code=DOP"}));
    EXPECT_EQ(f.auth.state().phase, AuthPhase::roster);
    EXPECT_EQ(f.auth.state().businessName, "Biz");
    EXPECT_FALSE(f.client.registerId().has_value());
    // Whether the roster call succeeds does not matter; it is made so that the fake has a request
    // whose headers can be checked.
    try {
        test::waitFor(f.repo.roster());
    } catch (const ApiException &) {
    }
    EXPECT_FALSE(f.api.lastRequest().hasHeader("X-Pos-Register"));
}

TEST(AuthController, PinSignInAndSignOutThroughTheServer) {
    Fixture f;
    f.pairAndRestore();
    ASSERT_EQ(f.auth.state().phase, AuthPhase::roster);
    EXPECT_EQ(f.auth.state().registerName, "Caja principal");

    try {
        test::waitFor(f.auth.openSession("emp_cashier", "0000"));
        ADD_FAILURE() << "a wrong PIN signed in";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.code(), "PIN_INVALID");
        // The server's count comes through with the error: four tries are left after this first
        // wrong PIN.
        EXPECT_EQ(e.detail("attempts_left"), Json(4));
    }
    EXPECT_EQ(f.auth.state().phase, AuthPhase::roster);

    f.signIn();
    EXPECT_EQ(f.auth.state().phase, AuthPhase::shift);
    ASSERT_TRUE(f.auth.state().session.has_value());
    EXPECT_EQ(f.auth.state().session->me.name, "María Gómez");
    // The client must carry the same token as the session, or later requests would go out for
    // nobody or for someone else.
    EXPECT_EQ(f.client.staffToken(), f.auth.state().session->token);

    test::waitFor(f.auth.endShift());
    EXPECT_EQ(f.api.lastRequest().method, "DELETE");
    EXPECT_EQ(f.api.lastRequest().path, "/sessions/current");
    // The sign-out leaves the register header out, although this device has a register.
    EXPECT_FALSE(f.api.lastRequest().hasHeader("X-Pos-Register"));
    EXPECT_EQ(f.auth.state().phase, AuthPhase::roster);
    EXPECT_FALSE(f.client.staffToken().has_value());
    EXPECT_FALSE(f.auth.state().session.has_value());

    // Counted before the call, so that a second sign-out with no shift open shows as an unchanged
    // number.
    const auto before = f.api.requests().size();
    test::waitFor(f.auth.endShift());  // outside a shift: no request, no change
    EXPECT_EQ(f.api.requests().size(), before);
}

TEST(AuthController, EndShiftWhenTheServerCannotBeToldStillEndsIt) {
    Fixture f;
    f.pairAndRestore();
    f.signIn();
    // Five drops in a row, so another attempt at the sign-out would get no answer either.
    f.api.failNext(FakeFault::dropBeforeAnswer(), 5);
    test::waitFor(f.auth.endShift(AuthNotice::idleTimeout));
    EXPECT_EQ(f.auth.state().phase, AuthPhase::roster);
    EXPECT_EQ(f.auth.state().notice, AuthNotice::idleTimeout);
    // The token is gone although the server never confirmed, so a lost connection cannot keep
    // someone signed in at the register.
    EXPECT_FALSE(f.client.staffToken().has_value());
}

TEST(AuthController, ASignOutAskedAgainWhileTheFirstIsUnderWayEndsTheShiftOnce) {
    Fixture f;
    f.pairAndRestore();
    f.signIn();
    const auto before = f.api.requests().size();
    QCoro::Task<> first = f.auth.endShift(AuthNotice::idleTimeout);
    // The first call has already run up to its wait for the server, so this one finds a sign-out
    // under way.
    QCoro::Task<> second = f.auth.endShift(AuthNotice::idleTimeout);
    test::waitFor(std::move(first));
    EXPECT_EQ(f.auth.state().notice, AuthNotice::idleTimeout);
    // Clearing the notice between the two waits is the actual check: if the second call ended the
    // shift again, it would set idleTimeout once more.
    f.auth.clearNotice();  // read and closed
    test::waitFor(std::move(second));
    EXPECT_FALSE(f.auth.state().notice.has_value());
    // The one added request is the first call's sign-out; the second call sent none.
    EXPECT_EQ(f.api.requests().size(), before + 1);
    f.signIn();  // and the next sign-out goes through
    test::waitFor(f.auth.endShift());
    EXPECT_EQ(f.auth.state().phase, AuthPhase::roster);
}

// ---- The server's refusals reach the controller before the caller sees them ----

TEST(AuthController, ExpiredOrInactiveStaffGoesBackToTheRoster) {
    struct Case {
        const char *name;
        // Applied after the sign-in, so the controller still believes in the session until the
        // next request is refused.
        std::function<void(FakeApi &)> breakIt;
        const char *code;
        AuthNotice notice;
    };
    const Case cases[] = {
        {"session_gone", [](FakeApi &api) { api.data().sessions.clear(); }, "SESSION_EXPIRED",
         AuthNotice::sessionExpired},
        {"employee_deactivated", [](FakeApi &api) { api.data().employee("emp_cashier")->active = false; },
         "EMPLOYEE_INACTIVE", AuthNotice::employeeInactive},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.pairAndRestore();
        f.signIn();
        c.breakIt(f.api);
        try {
            test::waitFor(f.repo.bootstrap());
            ADD_FAILURE() << "the refused request succeeded";
        } catch (const ApiException &e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(f.auth.state().phase, AuthPhase::roster);  // already, when the caller sees the error
        }
        EXPECT_EQ(f.auth.state().notice, c.notice);
        EXPECT_EQ(f.auth.state().registerName, "Caja principal");
        EXPECT_FALSE(f.client.staffToken().has_value());
        // Only the staff member is signed out. The device keeps its secret and its register name,
        // so the next person can sign in without pairing again.
        EXPECT_TRUE(f.client.deviceSecret().has_value());
    }
}

TEST(AuthController, SessionExpiredOutsideAShiftChangesNothing) {
    Fixture f;
    f.pairAndRestore();
    // A copy of the whole state, so that a stray notice would be caught as well as a changed
    // phase.
    const AuthState before = f.auth.state();
    f.api.failNext(FakeFault::error("SESSION_EXPIRED", 401));
    EXPECT_THROW(test::waitFor(f.repo.roster()), ApiException);
    EXPECT_EQ(f.auth.state(), before);
}

TEST(AuthController, RevokedDeviceForgetsEverything) {
    Fixture f;
    f.pairAndRestore();
    f.signIn();
    // Removes the device itself on the server, not just the session, so this refusal ends the
    // pairing and the shift together.
    f.api.data().devices.clear();
    EXPECT_THROW(test::waitFor(f.repo.bootstrap()), ApiException);
    EXPECT_EQ(f.auth.state().phase, AuthPhase::unpaired);
    EXPECT_EQ(f.auth.state().notice, AuthNotice::deviceRevoked);
    // The currency goes back to the default, while the business and register names end up with no
    // value.
    EXPECT_EQ(f.auth.state().currencyCode, "DOP");
    EXPECT_FALSE(f.auth.state().businessName.has_value());
    EXPECT_FALSE(f.auth.state().registerName.has_value());
    EXPECT_TRUE(f.secrets.values.empty());
    EXPECT_FALSE(f.client.deviceSecret() || f.client.registerId() || f.client.staffToken());
}

TEST(AuthController, AdoptRegisterOnlyForANewRegister) {
    Fixture f;
    f.pairAndRestore();
    // Pairing has written to the store already; the log is emptied so that it shows only what
    // adoptRegister() writes.
    f.secrets.log.clear();
    // The paired register's own id with another name: the id decides, so the new name is not
    // stored.
    test::waitFor(f.auth.adoptRegister("reg_1", "Otra"));
    test::waitFor(f.auth.adoptRegister("", "Otra"));
    EXPECT_TRUE(f.secrets.log.isEmpty());
    test::waitFor(f.auth.adoptRegister("reg_2", "Caja 2"));
    EXPECT_EQ(f.secrets.log, QStringList({"write pos_register_id=reg_2", "write pos_register_name=Caja 2"}));
    EXPECT_EQ(f.client.registerId(), "reg_2");
    EXPECT_EQ(f.auth.state().registerName, "Caja 2");
}

TEST(AuthController, RegisterDisabledAndNoticeClearing) {
    Fixture f;
    f.pairAndRestore();
    std::vector<std::pair<AuthPhase, AuthPhase>> phases;
    // The list is a local captured by reference, and the signal carries the old phase first, then
    // the new one.
    QObject::connect(&f.auth, &AuthController::phaseChanged, &f.auth,
                     [&](AuthPhase a, AuthPhase b) { phases.emplace_back(a, b); });
    test::waitFor(f.auth.registerDisabled());
    EXPECT_EQ(f.auth.state().phase, AuthPhase::unpaired);
    EXPECT_EQ(f.auth.state().notice, AuthNotice::registerDisabled);
    f.auth.clearNotice();
    EXPECT_FALSE(f.auth.state().notice.has_value());
    // Exactly one change, roster to unpaired. Clearing the notice altered the state but must not
    // be announced as a phase change.
    EXPECT_EQ(phases, (std::vector<std::pair<AuthPhase, AuthPhase>>{{AuthPhase::roster, AuthPhase::unpaired}}));
}

TEST(AuthController, DisposedControllerSetsNoState) {
    Fixture f;
    // This secret alone would lead to the roster phase, as the restore cases above show, so a
    // phase that stays at loading is the effect of dispose().
    f.secrets.values[SecretKeys::deviceSecret] = "s1";
    f.auth.dispose();
    test::waitFor(f.auth.restore());
    EXPECT_EQ(f.auth.state().phase, AuthPhase::loading);
}

}  // namespace
}  // namespace ovra
