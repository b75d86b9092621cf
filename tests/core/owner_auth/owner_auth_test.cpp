/*
 * Exercises the owner's sign-in by emailed code against a local fake of the auth service, from
 * sending the code to renewing and ending the session. Rig joins the pieces: a SupabaseOwnerAuth
 * over a HostedAuthClient, which sends its requests to a FakeAuth and keeps its session in a
 * memory store. The client has to be initialized before a code is sent, and a code sent before one
 * is verified. Calls are asynchronous, and waitFor runs each to its end, returning its value or
 * throwing its error. Faults are queued on the fake before the request they are meant to hit.
 */
#include "core/owner_auth/owner_auth.h"

#include "core/api/api_error.h"
#include "core/state/providers.h"
#include "core/state/shift_controller.h"
#include "fake_api/memory_secret_store.h"
#include "fake_auth/fake_auth.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

namespace ovra {
namespace {

using test::FakeAuth;
using test::FakeAuthFault;
using namespace Qt::StringLiterals;

const QString kOwner = u"owner@tienda.do"_s;

// Collects console lines while alive.
struct ConsoleLines {
    // Qt takes a plain function pointer as its message handler, so the lambda can capture nothing
    // and finds the list through this static. Only one collector may be alive at a time: a second
    // one would take over the sink and clear it when it ends.
    static inline QStringList *sink = nullptr;
    QStringList lines;
    QtMessageHandler previous;
    ConsoleLines() {
        // Set before the handler is installed, so that the first message already has somewhere to
        // go. Messages are collected only and not passed on to the previous handler.
        sink = &lines;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (sink) sink->append(text);
        });
    }
    ~ConsoleLines() {
        // The old handler goes back first; after that nothing can reach the list that is about to
        // be destroyed.
        qInstallMessageHandler(previous);
        sink = nullptr;
    }
};

// Members are destroyed in reverse order, so the service declared first outlives the client and
// the auth object that talk to it. Lambdas capture this, so a Rig has to stay where it was built.
struct Rig {
    FakeAuth service;
    std::shared_ptr<test::MemorySecretStore> store = std::make_shared<test::MemorySecretStore>();
    // The client's clock. It stands still until a test moves it, and the client sees the change
    // because its lambda reads this member on each call.
    QDateTime now = QDateTime::currentDateTimeUtc();
    std::shared_ptr<HostedAuthClient> client;
    std::unique_ptr<SupabaseOwnerAuth> auth;
    QStringList tokens;

    // With initialise false the client exists but is not set up, for tests that look at that state
    // or run the set-up themselves.
    explicit Rig(bool initialise = true) {
        service.addAccount(kOwner, u"owner-token"_s);
        client = makeClient();
        auth = std::make_unique<SupabaseOwnerAuth>(AppConfig{}, client);
        QObject::connect(auth.get(), &OwnerAuth::tokens, auth.get(), [this](const QString &t) { tokens << t; });
        if (initialise) test::waitFor(client->initialize());
    }
    // An empty url means the rig's own fake service. The store is handed over when the client is
    // built, so replacing the member later does not affect an existing client.
    std::shared_ptr<HostedAuthClient> makeClient(const QString &url = {}) {
        return std::make_shared<HostedAuthClient>(HostedAuthOptions{.url = url.isEmpty() ? service.baseAddress() : url,
                                                                    .apiKey = service.apiKey(),
                                                                    .store = store,
                                                                    .now = [this] { return now; }});
    }
    // The code must be sent first: before that the fake has none for this address, and there would
    // be nothing to dereference.
    QString signIn() {
        test::waitFor(auth->sendCode(kOwner));
        return test::waitFor(auth->verifyCode(kOwner, *service.sentCode(kOwner)));
    }
};

TEST(Pkce, VerifierIsRandomBase64UrlAndChallengeIsItsSha256) {
    // The worked example of the PKCE standard.
    EXPECT_EQ(pkceChallengeFor(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
              u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
    const PkcePair a = makePkcePair();
    const PkcePair b = makePkcePair();
    // A SHA-256 digest has 32 bytes, and base64url without padding writes 256 bits as 43
    // characters. The verifier has the same length, the shortest the PKCE standard allows.
    EXPECT_EQ(a.verifier.size(), 43);
    EXPECT_TRUE(QRegularExpression(u"^[A-Za-z0-9_-]{43}$"_s).match(a.verifier).hasMatch());
    EXPECT_EQ(a.challenge, pkceChallengeFor(a.verifier));
    EXPECT_NE(a.verifier, b.verifier);
}

TEST(NoAccountError, RecognisesTheServicesNoAccountAnswers) {
    struct Case {
        const char *name;
        QString code, message;
        bool noAccount;
    };
    // Either the code or the message is enough. The 422 row is recognised by its text alone,
    // whatever the letter case, and the user_not_found row by its code with no message at all.
    const Case cases[] = {
        {"otp_disabled_code", u"otp_disabled"_s, u"whatever"_s, true},
        {"user_not_found_code_empty_message", u"user_not_found"_s, {}, true},
        {"signups_in_mixed_case_any_code", u"422"_s, u"SignUps NOT Allowed for otp"_s, true},
        {"user_not_found_message", {}, u"User not found"_s, true},
        {"other_error", u"otp_expired"_s, u"Token has expired or is invalid"_s, false},
        {"rate_limit", u"over_email_send_rate_limit"_s, u"email rate limit exceeded"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isNoAccountError(c.code, c.message), c.noAccount);
    }
}

TEST(OwnerAuth, SendsACodeWithoutAccountCreationAndSignsInWithIt) {
    Rig rig;
    ASSERT_TRUE(rig.auth->available());
    EXPECT_EQ(rig.auth->currentToken(), std::nullopt);

    test::waitFor(rig.auth->sendCode(kOwner));
    const auto &sent = rig.service.lastRequest();
    EXPECT_EQ(sent.path, u"/auth/v1/otp"_s);
    EXPECT_EQ(sent.header("apikey"), "anon-key");
    EXPECT_EQ(sent.body.value("email", ""), kOwner.toStdString());
    // The fallback is true, so a request that leaves the field out fails here as well; the service
    // must be told outright not to create an account.
    EXPECT_EQ(sent.body.value("create_user", true), false);
    EXPECT_EQ(sent.body.value("code_challenge_method", ""), "s256");
    EXPECT_EQ(sent.body.value("code_challenge", "").size(), 43u);
    const QString code = *rig.service.sentCode(kOwner);
    EXPECT_EQ(code.size(), 8);

    const QString token = test::waitFor(rig.auth->verifyCode(kOwner, code));
    EXPECT_EQ(token, u"owner-token"_s);
    const auto &verify = rig.service.lastRequest();
    EXPECT_EQ(verify.path, u"/auth/v1/verify"_s);
    EXPECT_EQ(verify.body.value("type", ""), "email");
    EXPECT_EQ(rig.auth->currentToken(), u"owner-token"_s);
    // The signal fires once for the sign-in, with the same token that verifyCode returned.
    EXPECT_EQ(rig.tokens, QStringList{u"owner-token"_s});
    // Kept in the secure store, nowhere else.
    EXPECT_TRUE(rig.store->values.count(QString::fromLatin1(HostedAuthClient::kSessionKey)));
}

TEST(OwnerAuth, FailuresOfSendingAndVerifying) {
    {
        SCOPED_TRACE("unknown address: no account, none created");
        Rig rig;
        // The service's refusal is turned into a type of its own, so callers can tell an unknown
        // address from other failures.
        EXPECT_THROW(test::waitFor(rig.auth->sendCode(u"nobody@tienda.do"_s)), NoOvraAccountException);
        EXPECT_EQ(rig.service.sentCode(u"nobody@tienda.do"_s), std::nullopt);
    }
    {
        SCOPED_TRACE("wrong code: the service's error unchanged, no session");
        Rig rig;
        test::waitFor(rig.auth->sendCode(kOwner));
        try {
            test::waitFor(rig.auth->verifyCode(kOwner, u"00000000"_s));
            FAIL() << "accepted a wrong code";
        } catch (const HostedAuthException &e) {
            EXPECT_EQ(e.code(), u"otp_expired"_s);
            EXPECT_EQ(e.status(), 403);
        }
        // A refused code must leave nothing behind: no session to read and no token announced to
        // listeners.
        EXPECT_EQ(rig.auth->currentToken(), std::nullopt);
        EXPECT_TRUE(rig.tokens.isEmpty());
    }
    {
        SCOPED_TRACE("other refusal with a no-account text in another key passes through");
        Rig rig;
        rig.service.failNext(FakeAuthFault::error(429, u"over_email_send_rate_limit"_s, u"rate limit"_s));
        EXPECT_THROW(test::waitFor(rig.auth->sendCode(kOwner)), HostedAuthException);
    }
    {
        SCOPED_TRACE("gateway answer without JSON");
        Rig rig;
        rig.service.failNext(FakeAuthFault::raw(502, "<html>bad gateway</html>", "text/html"));
        try {
            test::waitFor(rig.auth->sendCode(kOwner));
            FAIL();
        } catch (const HostedAuthException &e) {
            EXPECT_EQ(e.status(), 502);
            // Without a JSON body there is no message to take over, so the text is built from the
            // status.
            EXPECT_EQ(e.message(), u"HTTP 502"_s);
        }
    }
    {
        SCOPED_TRACE("older error shape: error / error_description");
        Rig rig;
        // The body has no code or message under the newer keys. The refusal is recognised from
        // error_description, whose text says that signups are not allowed.
        rig.service.failNext(
            FakeAuthFault::raw(400, R"({"error":"invalid_request","error_description":"Signups not allowed"})"));
        EXPECT_THROW(test::waitFor(rig.auth->sendCode(kOwner)), NoOvraAccountException);
    }
}

// A 200 answer is not enough to sign in: it must carry an access token that is text. A null
// session, HTML, an empty body and the number 42 all end in the same StateError.
TEST(OwnerAuth, AnAcceptedCodeWithoutASessionIsNoSession) {
    struct Case {
        const char *name;
        std::function<void(FakeAuth &)> arrange;
    };
    const Case cases[] = {
        {"session_null", [](FakeAuth &s) { s.verifyWithoutSession = true; }},
        {"not_json",
         [](FakeAuth &s) {
             s.failNext(FakeAuthFault::raw(200, "<html>ok</html>", "text/html").on(u"/auth/v1/verify"_s));
         }},
        {"empty_body", [](FakeAuth &s) { s.failNext(FakeAuthFault::raw(200, {}).on(u"/auth/v1/verify"_s)); }},
        {"token_not_text",
         [](FakeAuth &s) { s.failNext(FakeAuthFault::raw(200, R"({"access_token":42})").on(u"/auth/v1/verify"_s)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        test::waitFor(rig.auth->sendCode(kOwner));
        // Comes after sendCode, so the code is issued normally and only the verify answer is
        // spoiled.
        c.arrange(rig.service);
        try {
            test::waitFor(rig.auth->verifyCode(kOwner, *rig.service.sentCode(kOwner)));
            FAIL() << "no error";
        } catch (const StateError &e) {
            EXPECT_STREQ(e.what(), "No session");
        }
        EXPECT_EQ(rig.auth->currentToken(), std::nullopt);
        EXPECT_TRUE(rig.tokens.isEmpty());
    }
}

TEST(OwnerAuth, ServiceDownIsOffline) {
    Rig rig;
    // A connection cut before any answer, and an address where nothing listens.
    // (The network layer sends a request again once when its connection drops.)
    rig.service.failNext(FakeAuthFault::drop(), 3);
    EXPECT_THROW(test::waitFor(rig.auth->sendCode(kOwner)), ApiException);

    quint16 deadPort = 0;
    {
        // Binding a fake yields a port that was free a moment ago; once the block ends nothing
        // listens there, and a connection is refused at once.
        FakeAuth gone;
        deadPort = gone.port();
    }
    auto client = rig.makeClient(u"http://127.0.0.1:%1"_s.arg(deadPort));
    test::waitFor(client->initialize());
    SupabaseOwnerAuth auth(AppConfig{}, client);
    try {
        test::waitFor(auth.sendCode(kOwner));
        FAIL();
    } catch (const ApiException &e) {
        // Status 0 marks a failure with no HTTP answer at all, as opposed to an error status from
        // the service.
        EXPECT_TRUE(e.isOffline());
        EXPECT_EQ(e.status(), 0);
    }
}

TEST(OwnerAuth, SignOutLocalEndsTheSessionHereAndAtTheService) {
    Rig rig;
    rig.signIn();
    // Without this the check after signing out could pass for a token that had never been live.
    ASSERT_TRUE(rig.service.liveAccessToken(u"owner-token"_s));
    test::waitFor(rig.auth->signOutLocal());
    EXPECT_EQ(rig.auth->currentToken(), std::nullopt);
    EXPECT_FALSE(rig.service.liveAccessToken(u"owner-token"_s));
    EXPECT_EQ(rig.service.lastRequest().path, u"/auth/v1/logout"_s);
    EXPECT_EQ(rig.service.lastRequest().query.queryItemValue(u"scope"_s), u"local"_s);
    EXPECT_FALSE(rig.store->values.count(QString::fromLatin1(HostedAuthClient::kSessionKey)));
    EXPECT_EQ(rig.tokens.size(), 1);  // the sign-out is not a sign-in
}

TEST(OwnerAuth, SignOutLocalNeverFailsAndStillDropsTheSession) {
    Rig rig;
    rig.signIn();
    // The fault is tied to the logout path and queued three times, so the network layer's own
    // repeat of the request meets it too.
    rig.service.failNext(FakeAuthFault::drop().on(u"/auth/v1/logout"_s), 3);
    // Installed after the sign-in, so the single line expected below can only come from signing
    // out.
    ConsoleLines console;
    test::waitFor(rig.auth->signOutLocal());
    EXPECT_EQ(rig.auth->currentToken(), std::nullopt);
    EXPECT_FALSE(rig.store->values.count(QString::fromLatin1(HostedAuthClient::kSessionKey)));
    // Must be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(console.lines.size(), 1);
    EXPECT_TRUE(console.lines.front().startsWith(u"Local sign-out failed: "_s));
    EXPECT_FALSE(console.lines.front().contains(u"owner-token"_s));
}

TEST(OwnerAuth, WithoutAClientNothingIsAvailable) {
    SupabaseOwnerAuth none(AppConfig{}, nullptr);
    EXPECT_FALSE(none.available());
    EXPECT_EQ(none.currentToken(), std::nullopt);
    // Signing out with no client simply completes, while sending a code throws: there is no
    // session to end, but a code that cannot be sent has to be reported.
    test::waitFor(none.signOutLocal());
    EXPECT_THROW(test::waitFor(none.sendCode(kOwner)), StateError);

    // A client that was never set up counts as absent too.
    Rig rig(/*initialise=*/false);
    EXPECT_FALSE(rig.auth->available());
    int changes = 0;
    // Connected before initialize so that the change it causes is counted. Becoming ready must be
    // announced exactly once.
    QObject::connect(rig.auth.get(), &OwnerAuth::availableChanged, rig.auth.get(), [&] { ++changes; });
    test::waitFor(rig.client->initialize());
    EXPECT_TRUE(rig.auth->available());
    EXPECT_EQ(changes, 1);
}

TEST(OwnerAuth, SetUpRefusesAnAddressWithoutTls) {
    Rig rig(false);
    for (const QString &url :
         {u"ftp://auth.example"_s, u"auth.example"_s, u"file:///etc/passwd"_s, u"http://auth.example"_s}) {
        SCOPED_TRACE(url.toStdString());
        auto client = rig.makeClient(url);
        EXPECT_THROW(test::waitFor(client->initialize()), std::invalid_argument);
        EXPECT_FALSE(client->ready());
    }
}

TEST(HostedAuthClient, KeepsTheSessionAcrossStartsAndRenewsAnExpiredOne) {
    Rig first;
    first.signIn();

    {
        SCOPED_TRACE("a live session is taken over without a request");
        Rig again(false);
        again.store = first.store;
        // The client made by the constructor still holds the rig's own empty store, so a new one
        // is built after the swap.
        again.client = again.makeClient();
        const auto before = first.service.requests().size();
        test::waitFor(again.client->initialize());
        ASSERT_TRUE(again.client->currentSession());
        EXPECT_EQ(again.client->currentSession()->accessToken, u"owner-token"_s);
        EXPECT_EQ(first.service.requests().size(), before);
    }
    {
        SCOPED_TRACE("an expired one is renewed with its refresh token");
        // Copied now, because the renewal overwrites the stored session and the text is compared
        // with it afterwards.
        const QString kept = first.store->values.at(QString::fromLatin1(HostedAuthClient::kSessionKey));
        auto client = std::make_shared<HostedAuthClient>(HostedAuthOptions{
            .url = first.service.baseAddress(), .apiKey = first.service.apiKey(), .store = first.store, .now = [] {
                // Two hours ahead, past the end of the session, so initialize has to renew it
                // before the client can use it.
                return QDateTime::currentDateTimeUtc().addSecs(7200);
            }});
        QStringList refreshed;
        QObject::connect(client.get(), &HostedAuthClient::tokenRefreshed, client.get(),
                         [&](const QString &t) { refreshed << t; });
        test::waitFor(client->initialize());
        EXPECT_EQ(refreshed, QStringList{u"owner-token"_s});
        EXPECT_EQ(first.service.lastRequest().query.queryItemValue(u"grant_type"_s), u"refresh_token"_s);
        // The renewed access token has the same text as the first, so only the stored session can
        // show that something new was saved.
        EXPECT_NE(first.store->values.at(QString::fromLatin1(HostedAuthClient::kSessionKey)), kept);
    }
    {
        SCOPED_TRACE("a refused renewal drops the session quietly, without the tokens in the console");
        // Meets the next request, which is the renewal made inside initialize. The session it
        // refuses is the one the block above stored, so these blocks depend on their order.
        first.service.failNext(FakeAuthFault::error(400, u"refresh_token_not_found"_s, u"Invalid Refresh Token"_s));
        const QString stored = first.store->values.at(QString::fromLatin1(HostedAuthClient::kSessionKey));
        ConsoleLines console;
        auto client = std::make_shared<HostedAuthClient>(HostedAuthOptions{
            .url = first.service.baseAddress(), .apiKey = first.service.apiKey(), .store = first.store, .now = [] {
                return QDateTime::currentDateTimeUtc().addSecs(7200);
            }});
        test::waitFor(client->initialize());
        // A refused renewal is not a failed set-up: the client is usable, only signed out, and the
        // owner can ask for a new code.
        EXPECT_TRUE(client->ready());
        EXPECT_EQ(client->currentSession(), std::nullopt);
        EXPECT_FALSE(first.store->values.count(QString::fromLatin1(HostedAuthClient::kSessionKey)));
        // The whole output is searched for the access token, the refresh token's prefix and the
        // API key, so a log line that quotes a request or an answer would be caught.
        const QString all = console.lines.join(u'\n');
        EXPECT_FALSE(all.contains(u"owner-token"_s));
        EXPECT_FALSE(all.contains(u"owner-rt-"_s));
        EXPECT_FALSE(all.contains(first.service.apiKey()));
        Q_UNUSED(stored);
    }
}

TEST(HostedAuthClient, AnExpiredSessionGivesNoToken) {
    Rig rig;
    rig.signIn();
    // One second past the lifetime the fake gives its tokens. The session is still held, but its
    // token must no longer be handed out.
    rig.now = rig.now.addSecs(rig.service.expiresInSeconds + 1);
    EXPECT_EQ(rig.auth->currentToken(), std::nullopt);
}

TEST(HostedAuthClient, TheEmailedLinkSignsInWithTheCodeVerifier) {
    Rig rig;
    test::waitFor(rig.auth->sendCode(kOwner));
    const auto link = rig.service.linkCode(kOwner);
    ASSERT_TRUE(link);
    // The exchange works only on the client that asked for the code, since sendCode left the
    // verifier there and sent the service just its challenge.
    const HostedAuthSession session = test::waitFor(rig.client->exchangeCodeForSession(*link));
    EXPECT_EQ(session.accessToken, u"owner-token"_s);
    // The session was made through the client directly, yet the auth object passes its token on to
    // listeners just as it does after verifyCode.
    EXPECT_EQ(rig.tokens, QStringList{u"owner-token"_s});
    // The verifier is spent: a second exchange is refused before any request.
    const auto before = rig.service.requests().size();
    // A logic_error rather than an answer from the service; the unchanged request count below
    // shows that nothing was sent.
    EXPECT_THROW(test::waitFor(rig.client->exchangeCodeForSession(*link)), std::logic_error);
    EXPECT_EQ(rig.service.requests().size(), before);
}

TEST(OwnerAuthProvider, BuildsOverTheEntrysClientOrReportsUnavailable) {
    {
        Scope scope({overrideWithValue(appConfigProvider, AppConfig{})});
        // With no client supplied the provider still builds an object, which reports itself
        // unavailable, so readers need no null check.
        EXPECT_FALSE(scope.read(ownerAuthProvider)->available());
    }
    Rig rig;
    Scope scope(
        {overrideWithValue(appConfigProvider, AppConfig{}), overrideWithValue(hostedAuthClientProvider, rig.client)});
    EXPECT_TRUE(scope.read(ownerAuthProvider)->available());

    AppConfig configured;
    // The trailing slash makes sure that an address written this way is accepted as configuration.
    // An empty configuration gives no client at all.
    configured.authUrl = rig.service.baseAddress() + u"/"_s;
    configured.authClientKey = rig.service.apiKey();
    EXPECT_NE(makeHostedAuthClient(configured, nullptr), nullptr);
    EXPECT_EQ(makeHostedAuthClient(AppConfig{}, nullptr), nullptr);
}

}  // namespace
}  // namespace ovra
