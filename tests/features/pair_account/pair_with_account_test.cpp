// The account pairing page driven headless against the fake sign-in service and the fake staff API: e-mail,
// code, business and register, pairing, and the owner's session ended afterwards.

#include "features/pair_account/pair_with_account_page.h"
#include "core/state/sync_links.h"
#include "support/screen_rig/screen_rig.h"

#include "core/auth/auth_controller.h"
#include "core/owner_auth/owner_auth.h"
#include "core/platform_caps/platform_caps.h"
#include "core/router/router_nav.h"
#include "core/state/providers.h"
#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "fake_auth/fake_auth.h"
#include "features/pair_account/pair_account_rules.h"
#include "widgets/pairing_kit/pair_pieces.h"
#include "support/clock/fake_clock.h"
// After the fake clock, whose header names its own internals unqualified.
#include "support/screenshots/screenshots.h"
#include "support/spin.h"
#include "support/wait.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/app_theme_binding.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/navigation/root_navigator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// Pairs a register through the owner's account against two fakes, one for sign-in and one for the
// staff API, and checks what is shown, what was sent and what stays on the device. PageRig joins
// the fakes, an in-memory keychain and the hosted client and reads its state from
// accountPairingProvider; FlowRig leaves out the page and calls the notifier directly. A run goes
// from e-mail to code to picker, with a wait after each request. Whatever must shape the first
// render, such as a live session or another business list, belongs in the `before` hook, which
// runs ahead of the page. The screenshot scenes use a holder of their own, ShotBits.
const QString kOwner = u"owner@tienda.do"_s;
// The expected no-account texts spell this address out, so the two have to change together.
const QString kWeb = u"https://ovra.do"_s;

// Runs the event loop until `done` holds.
bool spinThrough(ScreenRig &rig, const std::function<bool()> &done) {
    // A timeout is passed on as false so that the caller's ASSERT_TRUE can end the test. After a
    // success the rig settles once more, which brings the widgets in line with the state just
    // reached.
    if (!rig.waitUntil(done)) return false;
    rig.settle();
    return true;
}

// The page on the screen rig, with the owner sign-in made as the app entry makes it: the configuration with the
// fake sign-in service, an in-memory keychain shared with the register, and the hosted client, set up.
struct PageRig {
    // With `configured` false the client stays null and the sign-in settings stay empty, as in a
    // build without account sign-in. `before` runs when the fakes and the screen are up but no
    // page exists yet.
    explicit PageRig(const QString &language = u"en"_s, bool configured = true,
                     const std::function<void(PageRig &)> &before = {}, bool withPage = true) {
        AppConfig config;
        config.webUrl = kWeb;
        if (configured) {
            config.authUrl = auth.baseAddress();
            config.authClientKey = auth.apiKey();
            client = makeHostedAuthClient(config, secrets);
            // Finished before the screen rig is built, so the provider hands out a client that is
            // ready.
            ovra::test::waitFor(client->initialize());
        }
        screen = std::make_unique<ScreenRig>(ScreenRigOptions{
            .language = language,
            .config =
                [config](AppConfig &c) {
                    c.webUrl = config.webUrl;
                    c.authUrl = config.authUrl;
                    c.authClientKey = config.authClientKey;
                },
            .overrides = {overrideWithValue(hostedAuthClientProvider, client),
                          overrideWithValue(openUrlProvider, std::function<bool(const QUrl &)>([this](const QUrl &url) {
                                                // Recorded even when opening is set to fail, so
                                                // `opened` counts the attempts and not the
                                                // successes.
                                                opened << url;
                                                return openWorks;
                                            }))},
            .secrets = secrets});
        // The account signs in with the very token the staff API knows as the owner's, so a
        // session from one fake is accepted by the other.
        auth.addAccount(kOwner, screen->api.data().ownerToken);
        if (before) before(*this);
        if (!withPage) return;
        // Shown without waiting: a test sees the page as it first renders (the list may still load).
        page = new PairWithAccountPage(screen->context());
        screen->navigator->push(page);
    }

    // Read afresh on each call, so a condition polled in a lambda sees the current state and not
    // an old copy.
    [[nodiscard]] AccountPairingState state() const { return screen->scope->read(accountPairingProvider); }
    [[nodiscard]] AccountStep step() const { return state().step(); }
    // The choice is worked out from the state, and the caller supplies the default name of a new
    // register; 3 gives "Register 3".
    [[nodiscard]] PairChoice choice() const {
        return state().choice([](int n) { return u"Register %1"_s.arg(n); });
    }
    template <typename T = QWidget>
    T *find(const QString &name) const {
        return screen->find<T>(name);
    }
    void click(const QString &name) { screen->click(name); }
    // Gives an empty string when the button is not on the page, which the table of picker cases
    // uses for the view without one.
    [[nodiscard]] QString buttonText(const QString &name) const {
        auto *b = find<AppButton>(name);
        return b ? b->accessibleName() : QString();
    }
    // A missing widget counts as disabled, so a true result also proves that it is there.
    [[nodiscard]] bool enabled(const QString &name) const {
        auto *w = find(name);
        return w && w->isEnabled();
    }
    [[nodiscard]] QString notice() const {
        auto *n = find<PairNotice>(u"pair-account-notice"_s);
        return n ? n->message() : QString();
    }
    void typeEmail(const QString &text) {
        // Cleared first, so a second call replaces the address instead of adding to it.
        page->emailField()->lineEdit()->clear();
        screen->type(page->emailField()->lineEdit(), text);
    }
    void typeCode(const QString &digits) {
        // One click per digit, through the same keys the owner would press.
        for (const QChar d : digits) click(u"keypad-key-"_s + d);
    }
    // Step 1 to the code step.
    void reachCode() {
        typeEmail(kOwner);
        click(u"pair-account-send"_s);
        // An ASSERT returns from this helper and not from the test that called it, and it needs
        // the helper to return void.
        ASSERT_TRUE(spinThrough(*screen, [this] { return step() == AccountStep::code && !state().busy; }));
    }
    // Through the code step with the real e-mailed code typed on the keypad.
    void signIn() {
        reachCode();
        // The code is read from the fake after it was sent, so it is the one the service will
        // accept.
        typeCode(*auth.sentCode(kOwner));
        click(u"pair-account-sign-in"_s);
        // Signing in is followed by loading the businesses, so both flags have to fall. The step
        // is left to the caller, because some tests expect a refusal here.
        ASSERT_TRUE(spinThrough(*screen, [this] { return !state().busy && !state().loading; }));
    }
    // An owner session already on this device.
    void signInAhead() {
        // The code has to be requested first: the fake has none to give for this address until
        // then.
        ovra::test::waitFor(client->signInWithOtp(kOwner, false));
        ovra::test::waitFor(client->verifyEmailOtp(kOwner, *auth.sentCode(kOwner)));
    }
    // The business list the fake serves, replaced.
    void serveBusinesses(const Json &businesses) {
        // Replaces the answer of this one route; the pairing request still reaches the fake's own
        // handling.
        screen->api.respondWith(u"GET"_s, u"/devices/pair-with-account/businesses"_s, 200, Json{{"data", businesses}});
    }
    FakeApi &api() { return screen->api; }
    RecordingNav &nav() { return screen->nav; }

    FakeAuth auth;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<HostedAuthClient> client;
    QList<QUrl> opened;
    bool openWorks = true;
    // Declared after the fakes, the secrets and the client, so it is destroyed before them; its
    // overrides call back into this rig.
    std::unique_ptr<ScreenRig> screen;
    // A QPointer turns null when the page is deleted, and so does not dangle if the navigator
    // drops it.
    QPointer<PairWithAccountPage> page;
};

Json business(const char *id, const char *name, Json registers) {
    return Json{{"id", id}, {"name", name}, {"logo_url", nullptr}, {"registers", std::move(registers)}};
}
// A register without a device id is free. An id without a name stands for a register in use by a
// device that has no name to show, and both fields are sent as null instead of being left out.
Json reg(const char *id, const char *name, const char *deviceId = nullptr, const char *deviceName = nullptr) {
    return Json{{"id", id},
                {"name", name},
                {"device_id", deviceId ? Json(deviceId) : Json(nullptr)},
                {"device_name", deviceName ? Json(deviceName) : Json(nullptr)}};
}

TEST(PairAccountRules, EmailCountdownAndLabels) {
    for (const char *good : {"a@b.co", "owner@tienda.do", "x.y+z@sub.domain.do"})
        EXPECT_TRUE(isOwnerEmail(good)) << good;
    // These cover the empty text, a domain without a dot, spaces, a missing name, a doubled @ and
    // a dot with nothing on one side.
    for (const char *bad : {"", "owner@tienda", "owner tienda@x.do", "@x.do", "a@@b.do", "a@b.", "a@.b c"})
        EXPECT_FALSE(isOwnerEmail(bad)) << bad;
    EXPECT_EQ(resendCountdownText(60), u"1:00"_s);
    EXPECT_EQ(resendCountdownText(59), u"0:59"_s);
    // The seconds keep two digits, so 5 is shown as 0:05 and not 0:5.
    EXPECT_EQ(resendCountdownText(5), u"0:05"_s);
    const auto en = lookupAppLocalizations(u"en"_s);
    // In use, but by a device without a name, so the general wording has to stand in for it.
    PairRegister taken{u"r"_s, u"Caja 1"_s, u"d1"_s, std::nullopt};
    EXPECT_EQ(registerRowSubtitle(taken, *en), u"In use by another device"_s);
    taken.deviceName = u"iPad de Ana"_s;
    EXPECT_EQ(registerRowSubtitle(taken, *en), u"In use by iPad de Ana"_s);
    EXPECT_EQ(registerRowSubtitle(PairRegister{u"r"_s, u"Caja 1"_s, std::nullopt, std::nullopt}, *en), u"Free"_s);
}

// ---- the flow alone, without its page ----

// The account pairing flow kept alive as its page would keep it.
struct FlowRig : PageRig {
    explicit FlowRig(const std::function<void(PageRig &)> &before = {}) : PageRig(u"en"_s, true, before, false) {
        // The empty listener takes the place of the page: the subscription is what holds the
        // provider's state between one call and the next.
        keep = screen->scope->listen(accountPairingProvider, [](const auto &, const auto &) {});
        // Fetched after the listener is in place, so it is the notifier whose state is being kept.
        flow = screen->scope->read(accountPairingProvider.notifier());
    }
    // Runs one of the flow's requests; gives its failure, or none.
    std::exception_ptr run(QCoro::Task<> task) {
        try {
            test::waitFor(std::move(task));
        } catch (...) {
            // The failure is returned instead of thrown, so a test can look at the state left
            // behind and then check the type.
            return std::current_exception();
        }
        return nullptr;
    }
    // A member of the derived rig, so it is released before the base rig destroys the scope it
    // listens to.
    Subscription keep;
    std::shared_ptr<AccountPairing> flow;
};

TEST(AccountPairingFlow, FromTheEmailThroughTheCodeToTheAccountsBusinesses) {
    FlowRig rig;
    EXPECT_EQ(rig.step(), AccountStep::email);
    rig.flow->setEmail(u"owner@tienda"_s);
    // The address has no dot in its domain, so the flow refuses it before any request is made.
    const std::exception_ptr invalid = rig.run(rig.flow->sendCode());
    ASSERT_NE(invalid, nullptr);
    EXPECT_THROW(std::rethrow_exception(invalid), InvalidOwnerEmail);
    EXPECT_TRUE(rig.auth.requests().empty());  // nothing was sent

    rig.flow->setEmail(u" "_s + kOwner);
    EXPECT_EQ(rig.run(rig.flow->sendCode()), nullptr);
    EXPECT_EQ(rig.step(), AccountStep::code);
    EXPECT_EQ(rig.state().secondsLeft, kResendSeconds);

    // Typed, pasted and keyed digits all end in the same eight.
    rig.flow->pasteCode(u"code: 1234-5678-9"_s);
    // The letters, the colon and the hyphens are dropped, which leaves nine digits, and the ninth
    // is cut off.
    EXPECT_EQ(rig.state().codeDigits, u"12345678"_s);
    rig.flow->pressKey(u"back"_s);
    EXPECT_EQ(rig.state().codeDigits, u"1234567"_s);
    // Pasting replaces what was there: with the seven digits left over kept in front, the code
    // would be wrong.
    rig.flow->pasteCode(*rig.auth.sentCode(kOwner));
    // One call covers both the sign-in and the loading of the businesses, so the picker is ready
    // when it returns.
    EXPECT_EQ(rig.run(rig.flow->verify()), nullptr);
    EXPECT_EQ(rig.step(), AccountStep::picker);
    // The account has a single business, so it is chosen without a tap.
    EXPECT_EQ(rig.choice().business->id, u"biz_demo"_s);
    EXPECT_FALSE(choiceComplete(rig.choice()));  // two free registers: the owner picks one
    rig.flow->chooseRegister(u"reg_2"_s);
    EXPECT_EQ(rig.choice().reg->name, u"Caja 2"_s);
}

TEST(AccountPairingFlow, ARefusedListTakesTheOwnerBackToTheCodeWithTheOwnerOnlyText) {
    FlowRig rig;
    // Not tied to a route, yet it meets the business list: the sign-in requests go to the other
    // fake, so the list is the first one to reach this API.
    rig.api().failNext(FakeFault::error(u"FORBIDDEN"_s, 403));
    rig.flow->setEmail(kOwner);
    ASSERT_EQ(rig.run(rig.flow->sendCode()), nullptr);
    rig.flow->pasteCode(*rig.auth.sentCode(kOwner));
    // The code was right and the sign-in passed; verify() still fails because the list that
    // follows it is refused.
    const std::exception_ptr refused = rig.run(rig.flow->verify());
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(rig.step(), AccountStep::code);
    EXPECT_FALSE(rig.state().loading);
    // The text depends on the step as well as the error: a FORBIDDEN while verifying is worded as
    // the owner-only rule.
    EXPECT_EQ(accountFailureText({AccountFailure::During::verify, refused}, *lookupAppLocalizations(u"es"_s), kWeb),
              u"Solo el dueño puede emparejar un dispositivo con su cuenta."_s);
}

TEST(PairWithAccountPage, EmailCodeBusinessRegisterPairedAndTheOwnerSignedOut) {
    PageRig rig;
    EXPECT_EQ(rig.step(), AccountStep::email);
    EXPECT_EQ(rig.find<AppText>(u"pair-account-step-caption"_s)->text(), u"STEP 1 OF 2"_s);

    rig.typeEmail(u"  "_s + kOwner + u"  "_s);  // spaces around are dropped
    rig.click(u"pair-account-send"_s);
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return rig.step() == AccountStep::code; }));
    EXPECT_EQ(rig.auth.lastRequest().body.value("email", ""), kOwner.toStdString());
    EXPECT_EQ(rig.find<AppText>(u"pair-account-step-caption"_s)->text(), u"STEP 2 OF 2"_s);
    EXPECT_TRUE(rig.find<QLabel>(u"pair-account-sent-to"_s)->text().contains(u"<b>"_s + kOwner + u"</b>"_s));

    rig.typeCode(*rig.auth.sentCode(kOwner));
    ASSERT_TRUE(rig.enabled(u"pair-account-sign-in"_s));
    rig.click(u"pair-account-sign-in"_s);
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return rig.step() == AccountStep::picker; }));
    // The list is asked for with the owner's token, since the register has no secret of its own
    // yet.
    EXPECT_EQ(rig.api().lastRequest().header("Authorization"), "Bearer " + rig.api().data().ownerToken.toUtf8());

    // The demo business has two free registers: none is chosen until the owner picks one.
    EXPECT_EQ(rig.buttonText(u"pair-account-pair"_s), u"Choose a register"_s);
    EXPECT_FALSE(rig.enabled(u"pair-account-pair"_s));
    rig.click(u"pair-account-register-reg_2"_s);
    EXPECT_EQ(rig.buttonText(u"pair-account-pair"_s), u"Pair with Caja 2"_s);
    ASSERT_TRUE(rig.enabled(u"pair-account-pair"_s));

    rig.click(u"pair-account-pair"_s);
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return rig.nav().log().contains(u"go /pair/done"_s); }));
    const FakeRequest paired = [&] {
        // Found by its exact path: the business list sits under a longer one, and another request
        // may come after the pairing.
        for (const auto &r : rig.api().requests())
            if (r.path == u"/devices/pair-with-account"_s) return r;
        return FakeRequest{};
    }();
    EXPECT_EQ(paired.body.value("business_id", ""), "biz_demo");
    EXPECT_EQ(paired.body.value("register_id", ""), "reg_2");
    // The device takes the register's name joined to the platform label, so the expected text is
    // built the same way on each system.
    EXPECT_EQ(QString::fromStdString(paired.body.value("device_name", "")), u"Caja 2 · "_s + PlatformCaps::label());
    EXPECT_FALSE(paired.body.contains("platform"));
    // An existing register is named by its id alone; the name is sent when a new one is to be
    // made.
    EXPECT_FALSE(paired.body.contains("register_name"));
    // The device holds its own secret now, and the owner's session is over here and at the service.
    EXPECT_TRUE(rig.secrets->values.count(u"pos_device_secret"_s));
    EXPECT_EQ(rig.screen->scope->read(authProvider).phase, AuthPhase::roster);
    // The owner's session may still be ending at the service when the page moves on, so the count
    // is waited for.
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return rig.auth.revokedSessions() == 1; }));
    EXPECT_FALSE(rig.client->currentSession());
    // The saved session has to go from the keychain too, or the next start could pick it up again.
    EXPECT_FALSE(rig.secrets->values.count(QString::fromLatin1(HostedAuthClient::kSessionKey)));
}

TEST(PairWithAccountPage, EmailsThatAreRefusedSendNothing) {
    PageRig rig;
    // The first lacks a dot in the domain and the second has a space in the middle; spaces around
    // an address are dropped, but not those inside it.
    for (const QString &bad : {u"owner@tienda"_s, u"own er@tienda.do"_s}) {
        SCOPED_TRACE(bad.toStdString());
        rig.typeEmail(bad);
        rig.click(u"pair-account-send"_s);
        // Checked without a wait, because the refusal comes from the page's own check and not from
        // the service.
        EXPECT_EQ(rig.notice(), u"Type a valid email."_s);
        EXPECT_TRUE(rig.auth.requests().empty());
    }
    rig.typeEmail(u"x"_s);  // typing clears the notice
    EXPECT_FALSE(rig.state().failure);
    EXPECT_EQ(rig.find<PairNotice>(u"pair-account-notice"_s), nullptr);
}

TEST(PairWithAccountPage, AnAddressWithoutAccountOffersTheWebSite) {
    PageRig rig(u"es"_s);
    rig.typeEmail(u"nadie@tienda.do"_s);
    rig.click(u"pair-account-send"_s);
    // Waits for the request to end and not for a step, since the page is expected to stay where it
    // is.
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return !rig.state().busy; }));
    EXPECT_EQ(rig.step(), AccountStep::email);
    EXPECT_EQ(rig.notice(), u"No hay una cuenta de Ovra con ese correo. Créala en https://ovra.do y vuelve"_s);
    ASSERT_NE(rig.find(u"pair-account-open-site"_s), nullptr);
    rig.click(u"pair-account-open-site"_s);
    EXPECT_EQ(rig.opened, QList<QUrl>{QUrl(kWeb)});

    rig.openWorks = false;
    // The failure to open the site replaces the notice with the general sign-in text, and the
    // button that belonged to the earlier notice goes with it.
    rig.click(u"pair-account-open-site"_s);
    EXPECT_EQ(rig.notice(), u"No pudimos entrar. Revisa el código e inténtalo de nuevo."_s);
    EXPECT_EQ(rig.find(u"pair-account-open-site"_s), nullptr);
}

TEST(PairWithAccountPage, ResendCountdownRunsOnTheClock) {
    PageRig rig;
    rig.reachCode();
    // Gives an empty string once the label is gone, which is how the end of the countdown is
    // recognised below.
    auto countdown = [&] {
        auto *t = rig.find<AppText>(u"pair-account-countdown"_s);
        return t ? t->text() : QString();
    };
    EXPECT_EQ(countdown(), u"Resend code in 1:00"_s);
    EXPECT_EQ(rig.find(u"pair-account-resend"_s), nullptr);
    rig.screen->clock.advance(std::chrono::seconds(1));
    rig.screen->settle();
    EXPECT_EQ(countdown(), u"Resend code in 0:59"_s);
    // 1 + 59 = 60 seconds, exactly the length of the countdown, so the label has to give way to
    // the button at this moment.
    rig.screen->clock.advance(std::chrono::seconds(59));
    rig.screen->settle();
    EXPECT_EQ(countdown(), QString());
    ASSERT_NE(rig.find(u"pair-account-resend"_s), nullptr);

    // Sending again starts a fresh minute with a new code; "Change email" goes back to step 1.
    const QString first = *rig.auth.sentCode(kOwner);
    rig.click(u"pair-account-resend"_s);
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return !rig.state().busy; }));
    EXPECT_EQ(rig.state().secondsLeft, 60);
    // The first send and the one after the countdown; the clock alone sends nothing.
    EXPECT_EQ(rig.auth.requests().size(), 2u);
    Q_UNUSED(first);
    rig.click(u"pair-account-change-email"_s);
    EXPECT_EQ(rig.step(), AccountStep::email);
    EXPECT_EQ(rig.page->emailField()->text(), kOwner);
    rig.screen->clock.advance(std::chrono::seconds(5));  // the countdown is cancelled
    // Zero and not 55: going back sets the countdown to nothing instead of letting it run on
    // unseen.
    EXPECT_EQ(rig.state().secondsLeft, 0);
}

TEST(PairWithAccountPage, CodeKeypadAndAWrongCode) {
    PageRig rig;
    rig.reachCode();
    rig.typeCode(u"123456789"_s);
    EXPECT_EQ(rig.state().codeDigits, u"12345678"_s);  // the ninth digit is ignored
    EXPECT_TRUE(rig.enabled(u"pair-account-sign-in"_s));
    rig.click(u"keypad-key-back"_s);
    // Seven digits are left, and the button asks for all eight.
    EXPECT_FALSE(rig.enabled(u"pair-account-sign-in"_s));
    rig.click(u"keypad-key-0"_s);
    const QString right = *rig.auth.sentCode(kOwner);
    // The keypad now holds 12345670. Should the fake ever hand out that very code, the test would
    // sign in, so it stops here instead.
    ASSERT_NE(rig.state().codeDigits, right);

    rig.click(u"pair-account-sign-in"_s);
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return !rig.state().busy; }));
    EXPECT_EQ(rig.step(), AccountStep::code);
    EXPECT_EQ(rig.notice(), u"We couldn't sign you in. Check the code and try again."_s);
    auto *boxes = rig.find<CodeBoxes>(u"pair-account-code-boxes"_s);
    ASSERT_NE(boxes, nullptr);
    // The error look is read from the first box; the same box is read again after the next key to
    // see it cleared.
    EXPECT_EQ(boxes->look(0).border, AppColors::danger());
    rig.click(u"keypad-key-back"_s);  // a key clears the notice and the error look
    EXPECT_FALSE(rig.state().failure);
    EXPECT_NE(boxes->look(0).border, AppColors::danger());
}

TEST(PairWithAccountPage, ServiceDownShowsTheConnectionText) {
    PageRig rig;
    // Three drops in a row, so a repeat of the request fails like the first.
    rig.auth.failNext(FakeAuthFault::drop(), 3);
    rig.typeEmail(kOwner);
    rig.click(u"pair-account-send"_s);
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return !rig.state().busy; }));
    EXPECT_EQ(rig.step(), AccountStep::email);
    EXPECT_FALSE(rig.notice().isEmpty());
    // Checks that the failure is not blamed on the code, since none was typed yet; the exact
    // wording is left open.
    EXPECT_NE(rig.notice(), u"We couldn't sign you in. Check the code and try again."_s);
}

TEST(PairWithAccountPage, NotConfiguredOffersTheCodeInstead) {
    PageRig rig(u"en"_s, /*configured=*/false);
    EXPECT_EQ(rig.step(), AccountStep::unavailable);
    EXPECT_EQ(rig.find<AppText>(u"pair-account-unavailable-text"_s)->text(),
              u"Sign-in with a Ovra account is not set up in this build. Use a pairing code."_s);
    EXPECT_EQ(rig.find(u"pair-account-step"_s), nullptr);
    rig.click(u"pair-account-type-code"_s);
    // The page leaves first and the code page is pushed after it, so going back from there does
    // not lead to a page that cannot be used.
    EXPECT_EQ(rig.nav().log(), (QStringList{u"pop"_s, u"push /pair/code"_s}));
}

TEST(PairWithAccountPage, PickerStartsFromTheAccountsBusinesses) {
    // One row per list: what the server sends, the step it leads to, the label and state of the
    // pair button, and whether the hint about registers in use is shown.
    struct Case {
        const char *name;
        Json businesses;
        AccountStep view;
        const char *button;
        bool enabled;
        bool hint;
    };
    // A single free register is chosen at once. With both of two registers taken, a new one is
    // proposed and numbered 2 + 1 = 3. Two free registers or two businesses leave the choice to
    // the owner.
    const Case cases[] = {
        {"one_business_one_free_register",
         Json::array(
             {business("b1", "Salón Bella", Json::array({reg("r1", "Caja 1"), reg("r2", "Caja 2", "d", "iPad")}))}),
         AccountStep::picker, "Pair with Caja 1", true, true},
        {"no_free_register_proposes_a_new_one",
         Json::array({business("b1", "Salón Bella",
                               Json::array({reg("r1", "Caja 1", "d1"), reg("r2", "Caja 2", "d2", "Mac de Luis")}))}),
         AccountStep::picker, "Pair with Register 3", true, true},
        {"two_free_registers_pick_one",
         Json::array({business("b1", "Salón Bella", Json::array({reg("r1", "Caja 1"), reg("r2", "Caja 2")}))}),
         AccountStep::picker, "Choose a register", false, false},
        {"several_businesses_pick_one",
         Json::array({business("b1", "Salón Bella", Json::array({reg("r1", "Caja 1")})),
                      business("b2", "Colmado Pérez", Json::array())}),
         AccountStep::picker, "Choose a business", false, false},
        {"no_business", Json::array(), AccountStep::noBusinesses, "", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig(u"en"_s, true, [&](PageRig &s) {
            // Both lines have to run before the page is made: with a live session it loads the
            // list straight away.
            s.serveBusinesses(c.businesses);
            s.signInAhead();  // a live owner session: the page skips the sign-in steps
        });
        // Read before the event loop has run again, so the list is still on its way and the
        // skeleton is what the page starts with.
        EXPECT_EQ(rig.step(), AccountStep::skeleton);
        ASSERT_TRUE(spinThrough(*rig.screen, [&] { return !rig.state().loading; }));
        EXPECT_EQ(rig.step(), c.view);
        // In the last row there is no pair button, and the helper's empty string matches the empty
        // label.
        EXPECT_EQ(rig.buttonText(u"pair-account-pair"_s), QString::fromUtf8(c.button));
        EXPECT_EQ(rig.enabled(u"pair-account-pair"_s), c.enabled);
        EXPECT_EQ(rig.find(u"pair-account-in-use-hint"_s) != nullptr, c.hint);
    }
}

TEST(PairWithAccountPage, ChoosingBusinessRegisterAndANewRegisterName) {
    PageRig rig(u"en"_s, true, [](PageRig &s) {
        // The pairing at the end goes to the fake's own handling, so the business paired there has
        // the demo's id, while "b1" serves for choosing.
        s.serveBusinesses(Json::array(
            {business("b1", "Salón Bella", Json::array({reg("r1", "Caja 1", "d1", "iPad"), reg("r2", "Caja 2", "d2")})),
             business("biz_demo", "Colmado La Esquina", Json::array({reg("reg_1", "Caja principal")}))}));
        s.signInAhead();
    });
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return rig.step() == AccountStep::picker; }));
    EXPECT_EQ(rig.find(u"pair-account-register-r1"_s), nullptr);  // no business chosen yet
    rig.click(u"pair-account-business-b1"_s);
    ASSERT_NE(rig.find(u"pair-account-register-r1"_s), nullptr);
    // The business has two registers, so the proposed name counts on to 3.
    EXPECT_EQ(rig.page->registerNameField()->text(), u"Register 3"_s);
    rig.click(u"pair-account-register-r1"_s);  // in use: nothing happens
    EXPECT_TRUE(rig.choice().createNew);

    // Emptying the name keeps the default for the label and the request.
    rig.page->registerNameField()->lineEdit()->clear();
    rig.screen->settle();
    EXPECT_EQ(rig.buttonText(u"pair-account-pair"_s), u"Pair with Register 3"_s);
    rig.page->registerNameField()->setText(u"Caja del fondo"_s);
    rig.screen->settle();
    EXPECT_EQ(rig.buttonText(u"pair-account-pair"_s), u"Pair with Caja del fondo"_s);

    // The other business: its one free register is chosen by itself; "New register" takes over again.
    rig.click(u"pair-account-business-biz_demo"_s);
    EXPECT_EQ(rig.buttonText(u"pair-account-pair"_s), u"Pair with Caja principal"_s);
    rig.click(u"pair-account-register-new"_s);
    // The name typed for the first business is still there after the switch, as the field is
    // shared by both.
    EXPECT_EQ(rig.buttonText(u"pair-account-pair"_s), u"Pair with Caja del fondo"_s);
    rig.page->registerNameField()->lineEdit()->clear();
    rig.screen->settle();
    // With the typed name gone the default returns, now counted for this business: one register,
    // so the next is 2.
    EXPECT_EQ(rig.buttonText(u"pair-account-pair"_s), u"Pair with Register 2"_s);
    rig.click(u"pair-account-pair"_s);
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return rig.nav().log().contains(u"go /pair/done"_s); }));
    const FakeRequest &sent = rig.api().lastRequest();
    EXPECT_EQ(sent.path, u"/devices/pair-with-account"_s);
    // A null id asks for a new register, and the name in the same body says what to call it.
    EXPECT_TRUE(sent.body.at("register_id").is_null());
    EXPECT_EQ(sent.body.value("register_name", ""), "Register 2");
    EXPECT_EQ(QString::fromStdString(sent.body.value("device_name", "")), u"Register 2 · "_s + PlatformCaps::label());
}

TEST(PairWithAccountPage, RefusedListOrPairingStaysWithTheOwnerOnlyText) {
    {
        SCOPED_TRACE("the list refused after a typed code: back to step 2");
        PageRig rig;
        // Set before the sign-in but met after it, by the request for the businesses.
        rig.api().failNext(FakeFault::error(u"FORBIDDEN"_s, 403));
        rig.signIn();
        EXPECT_EQ(rig.step(), AccountStep::code);
        EXPECT_EQ(rig.notice(), u"Only the owner can pair a device with their account."_s);
    }
    {
        SCOPED_TRACE("a list that cannot be read after a typed code: the sign-in text");
        PageRig rig;
        // The answer is a 200, but its business has no id and cannot be read. That is not a
        // refusal, so the general sign-in text is shown.
        rig.serveBusinesses(Json::array({Json{{"name", "Sin id"}}}));
        rig.signIn();
        EXPECT_EQ(rig.step(), AccountStep::code);
        EXPECT_EQ(rig.notice(), u"We couldn't sign you in. Check the code and try again."_s);
    }
    {
        SCOPED_TRACE("the pairing refused: the picker and its choice stay");
        PageRig rig;
        rig.signIn();
        ASSERT_EQ(rig.step(), AccountStep::picker);
        rig.click(u"pair-account-register-reg_1"_s);
        // Tied to the pairing request, so no other call can use up the fault.
        rig.api().failNext(FakeFault::error(u"FORBIDDEN"_s, 403).on(u"POST"_s, u"/devices/pair-with-account"_s));
        rig.click(u"pair-account-pair"_s);
        ASSERT_TRUE(spinThrough(*rig.screen, [&] { return !rig.state().busy; }));
        EXPECT_EQ(rig.step(), AccountStep::picker);
        EXPECT_EQ(rig.notice(), u"Only the owner can pair a device with their account."_s);
        // The register chosen before the refusal is still chosen, so the owner can press again
        // without picking anew.
        EXPECT_EQ(rig.buttonText(u"pair-account-pair"_s), u"Pair with Caja principal"_s);
        EXPECT_TRUE(rig.enabled(u"pair-account-pair"_s));
        EXPECT_TRUE(rig.client->currentSession());  // kept for another try
        // No route was taken, so the page is still the one on show.
        EXPECT_TRUE(rig.nav().log().isEmpty());
    }
}

TEST(PairWithAccountPage, ALanguageChangeKeepsWhatWasTyped) {
    PageRig rig;
    rig.typeEmail(kOwner);
    rig.screen->useLanguage(u"es"_s);
    EXPECT_EQ(rig.find<AppText>(u"pair-account-step-caption"_s)->text(), u"PASO 1 DE 2"_s);
    EXPECT_EQ(rig.page->emailField()->text(), kOwner);
    EXPECT_EQ(rig.buttonText(u"pair-account-send"_s), u"Enviarme el código"_s);
    // Sent from the page after the switch, which shows that the kept address is still the one the
    // flow uses and not just text in the field.
    rig.click(u"pair-account-send"_s);
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return rig.step() == AccountStep::code; }));
}

TEST(PairWithAccountPage, ClosingGoesBackOrToThePairingPage) {
    PageRig rig;
    auto *close = rig.page->scaffold()->closeButton();
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    // The rig's navigation records the first pop without leaving, so the same button can be
    // pressed again. With nothing to go back to, closing leads to /pair instead.
    rig.nav().poppable = false;
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    EXPECT_EQ(rig.nav().log(), (QStringList{u"pop"_s, u"go /pair"_s}));
}

TEST(PairWithAccountPage, EachStepPutsTheKeyboardOnItsFieldAndAFailureBringsItBack) {
    PageRig rig;
    ASSERT_TRUE(rig.screen->waitUntil([&] { return rig.page->emailField()->lineEdit()->hasFocus(); }));
    // Sent without naming a field, so it lands wherever the focus is; the notice that follows
    // depends on the field having it.
    rig.screen->type(u"owner@tienda"_s);  // typed straight away, no click
    rig.screen->press(Qt::Key_Return);
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return rig.state().failure.has_value(); }));
    EXPECT_EQ(rig.notice(), u"Type a valid email."_s);
    EXPECT_TRUE(rig.page->emailField()->lineEdit()->hasFocus());

    rig.typeEmail(kOwner);
    rig.screen->press(Qt::Key_Return);
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return rig.step() == AccountStep::code && !rig.state().busy; }));
    // The code step takes digits and a paste from the keyboard as well as from its keypad.
    rig.screen->type(u"12a3"_s);
    // The letter is skipped and the digits around it close up.
    EXPECT_EQ(rig.state().codeDigits, u"123"_s);
    rig.screen->press(Qt::Key_Backspace);
    EXPECT_EQ(rig.state().codeDigits, u"12"_s);
    QGuiApplication::clipboard()->setText(u" 4815 - 1623 99"_s);
    rig.screen->press(Qt::Key_V, Qt::ControlModifier);
    // The paste holds ten digits, 4815162399, of which the first eight are kept; the "12" typed
    // before is replaced.
    EXPECT_EQ(rig.state().codeDigits, u"48151623"_s);
    rig.screen->press(Qt::Key_Return);  // a wrong code: the failure shows and the keyboard stays on the code
    ASSERT_TRUE(spinThrough(*rig.screen, [&] { return rig.state().failure.has_value() && !rig.state().busy; }));
    EXPECT_EQ(rig.notice(), u"We couldn't sign you in. Check the code and try again."_s);
    // Also typed without a target: the failure clears because the code step still has the
    // keyboard.
    rig.screen->type(u"7"_s);
    EXPECT_FALSE(rig.state().failure.has_value());
}

TEST(PairWithAccountPage, WithoutAWebAddressTheNoAccountTextSendsNowhere) {
    // Built by hand, because the wording is a plain function of the failure, the language and the
    // web address and needs no page.
    const AccountFailure noAccount{AccountFailure::During::sendCode, std::make_exception_ptr(NoOvraAccountException())};
    const auto en = lookupAppLocalizations(u"en"_s);
    const auto es = lookupAppLocalizations(u"es"_s);
    // With an empty address the sentence about creating an account is left out, so the text does
    // not point to a place that is not there.
    EXPECT_EQ(accountFailureText(noAccount, *en, QString()), u"There is no Ovra account with that email."_s);
    EXPECT_EQ(accountFailureText(noAccount, *es, QString()), u"No hay una cuenta de Ovra con ese correo."_s);
    EXPECT_EQ(accountFailureText(noAccount, *en, kWeb),
              u"There is no Ovra account with that email. Create it at https://ovra.do and come back"_s);
}

// ---- screenshots ----

// The page over live fakes, owned by the scene's navigator.
class ShotBits final : public QObject {
public:
    // Made with a QObject parent, so the owner deletes it and the fakes live as long as the
    // scene's navigator.
    explicit ShotBits(QObject *owner, Clock &clock) : QObject(owner) {
        // Comes first so that the owner's token, read on the next line, is taken from the seeded
        // data.
        api.seedDemo();
        auth.addAccount(kOwner, api.data().ownerToken);
        AppConfig config;
        config.apiBaseUrl = api.baseAddress();
        config.webUrl = kWeb;
        config.authUrl = auth.baseAddress();
        config.authClientKey = auth.apiKey();
        client = makeHostedAuthClient(config, secrets);
        ovra::test::waitFor(client->initialize());
        // Built last, since its overrides hand out the configuration and the initialised client.
        scope = std::make_unique<Scope>(std::vector<Override>{
            overrideWithValue(appConfigProvider, config),
            overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)),
            overrideWithValue(hostedAuthClientProvider, client), overrideWithValue(clockProvider, &clock)});
    }
    // Takes turns between flushing the scope and running events, as each can give the other work,
    // until the condition holds or ten seconds have passed. A timeout is not reported, so the
    // scene is then drawn as it stands.
    void settle(const std::function<bool()> &done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10000) {
            scope->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // Runs in any case: a caller passing a condition that is already true skips the loop and
        // gets just this one pass.
        scope->flush();
        QCoreApplication::processEvents();
    }
    FakeApi api;
    FakeAuth auth;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<HostedAuthClient> client;
    // Declared after the client and the secrets it hands out, so it is destroyed before them.
    std::unique_ptr<Scope> scope;
    RecordingNav nav;
};

// Builds the holder, lets `before` prepare the fakes and then shows the page. The holder comes
// back through the reference because the scene goes on settling and reading with it.
PairWithAccountPage *shotPage(ScreenshotScene &scene, ShotBits *&bits,
                              const std::function<void(ShotBits &)> &before = {}) {
    bits = new ShotBits(&scene.navigator, scene.clock);
    if (before) before(*bits);
    auto *page = new PairWithAccountPage(ScreenContext(*bits->scope, bits->nav, scene.navigator));
    // Makes the pairing page the navigator's single page, so the picture has nothing else beneath
    // it.
    scene.navigator.replaceAll(page);
    bits->settle([] { return true; });
    return page;
}

OVRA_PAGE_SCREENSHOT(account_email, "pair-account-email") {
    ShotBits *bits = nullptr;
    auto *page = shotPage(scene, bits);
    page->emailField()->setText(kOwner);
    bits->settle([] { return true; });
}

OVRA_PAGE_SCREENSHOT(account_code, "pair-account-code") {
    ShotBits *bits = nullptr;
    auto *page = shotPage(scene, bits);
    page->emailField()->setText(kOwner);
    page->sendCode();
    // Waits for the code to be sent and the request to be over, since the keys pressed below
    // belong to the code step.
    bits->settle([&] {
        const auto state = bits->scope->read(accountPairingProvider);
        return state.codeSent && !state.busy;
    });
    // Three of the eight digits, so the picture shows filled and empty boxes side by side.
    for (const char *key : {"4", "8", "1"}) page->flow()->pressKey(QString::fromLatin1(key));
    bits->settle([] { return true; });
}

OVRA_PAGE_SCREENSHOT(account_picker, "pair-account-picker") {
    ShotBits *bits = nullptr;
    auto *page = shotPage(scene, bits, [](ShotBits &s) {
        s.api.respondWith(
            u"GET"_s, u"/devices/pair-with-account/businesses"_s, 200,
            Json{{"data",
                  Json::array(
                      {business("b1", "Salón Bella",
                                Json::array({reg("r1", "Caja 1", "d1", "iPad de Ana"), reg("r2", "Caja 2")})),
                       business("biz_demo", "Colmado La Esquina", Json::array({reg("reg_1", "Caja principal")}))})}});
        // Signed in before the page is made, so the scene starts at the business list and skips
        // the e-mail and the code.
        ovra::test::waitFor(s.client->signInWithOtp(kOwner, false));
        ovra::test::waitFor(s.client->verifyEmailOtp(kOwner, *s.auth.sentCode(kOwner)));
    });
    bits->settle([&] { return bits->scope->read(accountPairingProvider).step() == AccountStep::picker; });
    // Two businesses are listed, so neither is chosen by itself, and the registers appear after
    // this choice.
    page->flow()->chooseBusiness(u"b1"_s);
    // The free register of the two; the other is in use by a named device, which puts both kinds
    // of row in the picture.
    page->flow()->chooseRegister(u"r2"_s);
    bits->settle([] { return true; });
}

TEST(PairWithAccountScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // Three scenes at eight files each make 24, so the count moves with the number of scenes.
    EXPECT_EQ(files.size(), 24u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test
