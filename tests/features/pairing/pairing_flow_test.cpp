// Redeeming a pairing code against the fake staff API: what is sent, what is stored, where the screen goes, and
// what a person is told when it fails.

#include "pairing_fixture.h"

#include "core/api/api_client.h"

namespace ovra::test {
namespace {

using Flow = PairingFixture;

std::optional<QString> redeem(PairView view, Scope &scope, const QString &input) {
    return test::waitFor(redeemPairingCode(std::move(view), scope, input));
}

TEST_F(Flow, AValidCodeIsStoredCelebratedAndLeadsToTheDonePage) {
    auto *page = show(new QWidget);
    const QString typed = code.toLower().left(4) + QStringLiteral("-") + code.toLower().mid(4);
    EXPECT_EQ(redeem(PairView{page, &nav}, *scope, typed), std::nullopt);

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
    EXPECT_EQ(nav.log(), QStringList{QStringLiteral("go /pair/done")});
}

TEST_F(Flow, AnIncompleteCodeIsRefusedBeforeAnyRequest) {
    auto *page = show(new QWidget);
    EXPECT_EQ(redeem(PairView{page, &nav}, *scope, QStringLiteral("AB12-CD3")),
              QStringLiteral("Type the 8 characters of the code."));
    EXPECT_EQ(pairRequests(), 0);
    EXPECT_EQ(auth().state().phase, AuthPhase::unpaired);
}

TEST_F(Flow, TheServersRefusalIsToldInTheScreensLanguageAndNothingIsKept) {
    navigator->setLocalizations(lookupAppLocalizations(QStringLiteral("es")));
    auto *page = show(new QWidget);
    const auto spanish = redeem(PairView{page, &nav}, *scope, QStringLiteral("ZZZZ9999"));
    ASSERT_TRUE(spanish);
    const ApiException refusal(QStringLiteral("PAIRING_CODE_INVALID"), QString(), 400);
    EXPECT_EQ(*spanish, describeError(refusal, *lookupAppLocalizations(QStringLiteral("es"))));
    EXPECT_TRUE(secrets->values.empty());
    EXPECT_EQ(celebration(), std::nullopt);
    EXPECT_TRUE(nav.steps.empty());
}

TEST_F(Flow, AMalformedAnswerGivesTheGenericTextAndLeavesNoCelebration) {
    api.respondWith(QStringLiteral("POST"), QStringLiteral("/devices/pair"), 200,
                    Json{{"data", {{"business", {{"name", "Colmado"}}}}}});
    auto *page = show(new QWidget);
    EXPECT_EQ(redeem(PairView{page, &nav}, *scope, code), QStringLiteral("Something went wrong. Try again."));
    EXPECT_TRUE(secrets->values.empty());
    EXPECT_EQ(celebration(), std::nullopt);
    EXPECT_EQ(auth().state().phase, AuthPhase::unpaired);
}

TEST_F(Flow, AKeychainFailureEndsTheCelebrationAndIsTold) {
    secrets->failOnKey = QStringLiteral("pos_device_secret");
    auto *page = show(new QWidget);
    EXPECT_EQ(redeem(PairView{page, &nav}, *scope, code), QStringLiteral("Something went wrong. Try again."));
    EXPECT_EQ(celebration(), std::nullopt);
    EXPECT_TRUE(nav.steps.empty());
}

TEST_F(Flow, AnAnswerArrivingAfterTheScreenClosedIsStillKeptWithoutNavigation) {
    // The server issues the device secret once: dropping its answer would leave a paired register server-side
    // that this device can never use.
    QPointer<QWidget> page = show(new QWidget);
    QCoro::Task<std::optional<QString>> redeeming = redeemPairingCode(PairView{page, &nav}, *scope, code);
    std::optional<std::optional<QString>> result;
    auto run = [&]() -> QCoro::Task<> { result = co_await std::move(redeeming); };
    QCoro::Task<> running = run();
    navigator->pop();  // not the root: the navigator keeps its first page
    delete page.data();
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(secrets->values.count(QStringLiteral("pos_device_secret")));
    EXPECT_EQ(auth().state().phase, AuthPhase::roster);
    EXPECT_EQ(celebration(), std::nullopt);  // no success page: the router goes on to the roster
    EXPECT_TRUE(nav.steps.empty());
}

TEST_F(Flow, CompletePairingForAnAccountReplyKeepsItAndGoesToTheDonePage) {
    auto *page = show(new QWidget);
    PairResult result;
    result.deviceSecret = QStringLiteral("secret-from-account");
    result.businessName = QStringLiteral("Barbería Central");
    test::waitFor(completePairing(PairView{page, &nav}, *scope, result));
    EXPECT_EQ(secrets->values[QStringLiteral("pos_device_secret")], QStringLiteral("secret-from-account"));
    EXPECT_EQ(celebration(), std::optional(PairCelebration{QStringLiteral("Barbería Central"), std::nullopt}));
    EXPECT_EQ(nav.log(), QStringList{QStringLiteral("go /pair/done")});
}

}  // namespace
}  // namespace ovra::test
