// Redeeming a pairing code against the fake staff API, without any page: what is sent, what is stored, what is
// celebrated, and what reaches the caller when it fails.

#include "pairing_fixture.h"

#include "core/api/api_client.h"
#include "core/api/api_error.h"
#include "core/data/secret_store.h"

namespace ovra::test {
namespace {

class Flow : public PairingFixture {
protected:
    // The code page's redemption, kept alive as its page would keep it.
    std::shared_ptr<CodePairing> open() {
        keep = scope->listen(codePairingProvider(QStringLiteral("code")), [](const auto &, const auto &) {});
        return scope->read(codePairingProvider(QStringLiteral("code")).notifier());
    }
    // The redemption's failure, or none.
    std::exception_ptr redeem(const std::shared_ptr<CodePairing> &flow, const QString &typed) {
        flow->setCode(typed);
        try {
            test::waitFor(flow->redeem());
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
    Subscription keep;
};

TEST_F(Flow, AValidCodeIsStoredAndCelebratedWhileItsPageShows) {
    auto flow = open();
    const QString typed = code.toLower().left(4) + QStringLiteral("-") + code.toLower().mid(4);
    EXPECT_EQ(redeem(flow, typed), nullptr);

    const FakeRequest &sent = api.lastRequest();
    EXPECT_EQ(sent.path, QStringLiteral("/devices/pair"));
    EXPECT_EQ(sent.body, Json({{"code", code.toStdString()}}));  // normalised, no platform
    EXPECT_FALSE(sent.hasHeader("x-device-secret"));
    EXPECT_TRUE(secrets->values.count(QStringLiteral("pos_device_secret")));
    EXPECT_EQ(client->deviceSecret(), std::optional(secrets->values[QStringLiteral("pos_device_secret")]));
    EXPECT_EQ(auth().state().phase, AuthPhase::roster);
    ASSERT_TRUE(celebration());
    EXPECT_EQ(celebration()->businessName, auth().state().businessName.value_or(QString()));
    EXPECT_EQ(celebration()->registerName, auth().state().registerName);
}

TEST_F(Flow, AnIncompleteCodeIsRefusedBeforeAnyRequest) {
    auto flow = open();
    const std::exception_ptr failure = redeem(flow, QStringLiteral("AB12-CD3"));
    ASSERT_NE(failure, nullptr);
    EXPECT_THROW(std::rethrow_exception(failure), NotAPairingCode);
    EXPECT_EQ(pairingFailureText(failure, *lookupAppLocalizations(QStringLiteral("en"))),
              QStringLiteral("Type the 8 characters of the code."));
    EXPECT_EQ(pairingFailureText(failure, *lookupAppLocalizations(QStringLiteral("es"))),
              QStringLiteral("Escribe los 8 caracteres del código."));
    EXPECT_EQ(pairRequests(), 0);
    EXPECT_EQ(auth().state().phase, AuthPhase::unpaired);
}

TEST_F(Flow, TheServersRefusalReachesTheCallerAndNothingIsKept) {
    auto flow = open();
    const std::exception_ptr failure = redeem(flow, QStringLiteral("ZZZZ9999"));
    ASSERT_NE(failure, nullptr);
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        EXPECT_EQ(e.code(), QStringLiteral("PAIRING_CODE_INVALID"));
    }
    // describeError's sentence is the right one: the flow has none of its own.
    EXPECT_EQ(pairingFailureText(failure, *lookupAppLocalizations(QStringLiteral("es"))), std::nullopt);
    EXPECT_TRUE(secrets->values.empty());
    EXPECT_EQ(celebration(), std::nullopt);
}

TEST_F(Flow, AMalformedAnswerLeavesNothingKeptAndNoCelebration) {
    api.respondWith(QStringLiteral("POST"), QStringLiteral("/devices/pair"), 200,
                    Json{{"data", {{"business", {{"name", "Colmado"}}}}}});
    auto flow = open();
    const std::exception_ptr failure = redeem(flow, code);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(describeError(failure, *lookupAppLocalizations(QStringLiteral("en"))),
              QStringLiteral("Something went wrong. Try again."));
    EXPECT_TRUE(secrets->values.empty());
    EXPECT_EQ(celebration(), std::nullopt);
    EXPECT_EQ(auth().state().phase, AuthPhase::unpaired);
}

TEST_F(Flow, AKeychainFailureEndsTheCelebrationAndReachesTheCaller) {
    secrets->failOnKey = QStringLiteral("pos_device_secret");
    auto flow = open();
    const std::exception_ptr failure = redeem(flow, code);
    ASSERT_NE(failure, nullptr);
    EXPECT_THROW(std::rethrow_exception(failure), SecretStoreError);
    EXPECT_EQ(celebration(), std::nullopt);
}

TEST_F(Flow, AnAnswerArrivingAfterThePageClosedIsStillKeptWithoutCelebration) {
    // The server issues the device secret once: dropping its answer would leave a paired register server-side
    // that this device can never use.
    auto flow = open();
    flow->setCode(code);
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await flow->redeem();
        done = true;
    };
    QCoro::Task<> running = run();
    keep.cancel();  // the page goes: its flow is dropped while the request runs
    flow.reset();
    ASSERT_TRUE(rig.waitUntil([&] { return done; }));
    EXPECT_TRUE(secrets->values.count(QStringLiteral("pos_device_secret")));
    EXPECT_EQ(auth().state().phase, AuthPhase::roster);
    EXPECT_EQ(celebration(), std::nullopt);  // no success page: the router goes on to the roster
}

TEST_F(Flow, CompletePairingForAnAccountReplyKeepsItAndCelebrates) {
    PairResult result;
    result.deviceSecret = QStringLiteral("secret-from-account");
    result.businessName = QStringLiteral("Barbería Central");
    const PairingSink sink{.auth = scope->read(authProvider.notifier()),
                           .celebration = scope->read(pairCelebrationProvider.notifier())};
    test::waitFor(completePairing(sink, result, true));
    EXPECT_EQ(secrets->values[QStringLiteral("pos_device_secret")], QStringLiteral("secret-from-account"));
    EXPECT_EQ(celebration(), std::optional(PairCelebration{QStringLiteral("Barbería Central"), std::nullopt}));
}

}  // namespace
}  // namespace ovra::test
