// The registers screen and the pairing code screen: the suggested name and the rename rule, the list and its
// sheets over the fake staff API (create, rename, turn off with its confirmation), the notice without the right,
// and the pairing code's countdown, expiry and renewal, with its QR read back by zbarimg.

#include "core/async/detach.h"
#include "core/db/pos_database.h"
#include "core/models/json.h"
#include "core/platform/online_state.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "features/registers/pairing_screen.h"
#include "widgets/kit/qr_code.h"
#include "features/registers/registers_flow.h"
#include "features/registers/registers_page.h"
#include "features/registers/registers_rules.h"
#include "l10n/app_localizations.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/states.h"
#include "widgets/overlay/app_sheet.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// After a few direct checks of the name, code and countdown rules, the tests drive the registers
// page and the pairing code screen against a fake server. Each screen test first builds a Signed,
// which signs an employee in and waits for the session's context, and only then shows its page. It
// then clicks widgets found by name, waits for the outcome with waitUntil because answers arrive
// later, and compares the screen with the server's data or its request log. The pairing test also
// moves the rig's clock by hand, since the countdown runs on it.
RegisterEntry named(const char *name) {
    RegisterEntry e;
    e.name = QString::fromUtf8(name);
    return e;
}

// The results fit a search that starts one past the number of registers and goes up while a name
// is taken. With 1 and 3 present it starts at 3, finds that taken and gives 4, so the gap at 2 is
// not filled.
TEST(RegisterName, SuggestsTheFirstFreeDefaultNameInTheLanguageShown) {
    const auto en = lookupAppLocalizations(u"en"_s);
    const auto es = lookupAppLocalizations(u"es"_s);
    EXPECT_EQ(nextRegisterName({named("Register 1"), named("Register 3")}, *en), u"Register 4"_s);
    EXPECT_EQ(nextRegisterName({named("Register 1"), named("Register 2")}, *en), u"Register 3"_s);
    EXPECT_EQ(nextRegisterName({}, *en), u"Register 1"_s);
    EXPECT_EQ(nextRegisterName({named("Caja 1"), named("Caja 2")}, *es), u"Caja 3"_s);
    // Two registers start the search at 3. "Register 3" does not block "Caja 3", and "Caja 9" does
    // not push the number to 10.
    EXPECT_EQ(nextRegisterName({named("Register 3"), named("Caja 9")}, *es), u"Caja 3"_s);  // only "Caja" names count
}

// The typed name comes first and the current one second. Spaces around the typed name are ignored,
// and a name of spaces alone is no rename.
TEST(RegisterName, ARenameIsATrimmedDifferentName) {
    EXPECT_FALSE(isRename(u"  Caja 2 "_s, u"Caja 2"_s));
    EXPECT_TRUE(isRename(u"caja 2"_s, u"Caja 2"_s));  // case counts
    EXPECT_FALSE(isRename(u"   "_s, u"Caja 2"_s));
}

// Only a full code of eight is split; seven characters stay as they are. The countdown drops part
// seconds, so 999 ms already reads 0:00, and time past the expiry stays at 0:00 instead of going
// negative. 65000 ms is 65 s, one minute and a padded 05.
TEST(PairingCodeText, GroupsEightCharactersAndCountsDownInMinutesAndSeconds) {
    EXPECT_EQ(groupedCode(u"AB12CD34"_s), u"AB12 CD34"_s);
    EXPECT_EQ(groupedCode(u"AB12CD3"_s), u"AB12CD3"_s);
    using std::chrono::milliseconds;
    EXPECT_EQ(countdownText(milliseconds(600000)), u"10:00"_s);
    EXPECT_EQ(countdownText(milliseconds(65000)), u"1:05"_s);
    EXPECT_EQ(countdownText(milliseconds(9000)), u"0:09"_s);
    EXPECT_EQ(countdownText(milliseconds(999)), u"0:00"_s);
    EXPECT_EQ(countdownText(milliseconds(-4000)), u"0:00"_s);
}

// A paired register signed in as someone of the demo business.
struct Signed {
    explicit Signed(const QString &employee = u"emp_owner"_s, const QString &pin = u"2580"_s,
                    const QString &language = u"en"_s)
        : db(std::make_shared<PosDatabase>(PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()),
                                                                .tempDirectory = dir.filePath(u"tmp"_s)})),
          rig({.language = language, .paired = true, .overrides = {overrideWithValue(databaseProvider, db)}}) {
        // The stored session is restored to its end before the sign-in starts, as both act on the
        // same controller.
        AuthController &auth = rig.scope->read(authProvider.notifier())->controller();
        test::waitFor(auth.restore());
        test::waitFor(auth.openSession(employee, pin));
        // The first test asks whether the context has arrived, the second whether it holds a
        // session. Pages built after this can read the employee's rights at once. EXPECT is used
        // because gtest's ASSERT macros return and cannot stand in a constructor.
        EXPECT_TRUE(rig.waitUntil([&] {
            const PosContextValue ctx = rig.scope->read(posContextProvider);
            return ctx.value() && ctx.value()->has_value();
        }));
    }
    // A missing label reads as empty text, so a wait can poll this before the label exists.
    [[nodiscard]] QString text(const QString &name) const {
        auto *t = rig.find<AppText>(name);
        return t ? t->text() : QString();
    }
    // The prefix also matches requests below a single register, so renames and pairing codes count
    // as well as the list.
    int registerRequests() {
        int n = 0;
        for (const auto &r : rig.api.requests())
            if (r.path.startsWith(u"/pos/registers"_s)) ++n;
        return n;
    }
    // Waits until the sheets are really gone, so that a later search by name cannot find a widget
    // of an old one.
    void closeSheets() {
        for (auto *sheet : rig.findAll<AppSheet>()) dismissSheet(sheet);
        rig.finishAnimations();
        rig.waitUntil([&] { return rig.findAll<AppSheet>().isEmpty(); });
    }
    // The order of these three matters: the database file lies in dir and the rig is given db, so
    // each is built after what it needs. They are destroyed in reverse, which lets the rig go
    // before the database and the folder go last.
    QTemporaryDir dir;
    std::shared_ptr<PosDatabase> db;
    ScreenRig rig;
};

TEST(RegistersPage, ListsTheRegistersAndCreatesOneWithTheSuggestedName) {
    Signed s;
    s.rig.show(new RegistersPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"register-reg_2"_s) != nullptr; }));
    EXPECT_EQ(s.rig.find<StatusPill>(u"registers-count"_s)->shownText(), u"2 REGISTERS"_s);
    ASSERT_NE(s.rig.find(u"register-reg_1"_s), nullptr);
    // This device's own register names the device it is paired on; the other has none.
    const auto deviceLine = [&](const QString &card) {
        // The device line has the same name on every card, so the search starts from the card.
        return s.rig.find(card)->findChild<AppText *>(u"register-card-device"_s)->text();
    };
    EXPECT_EQ(deviceLine(u"register-reg_1"_s), u"On Equipo del mostrador"_s);
    EXPECT_EQ(deviceLine(u"register-reg_2"_s), u"No device linked"_s);

    s.rig.click(u"registers-create"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"register-name"_s) != nullptr; }));
    EXPECT_EQ(s.rig.find<PosTextField>(u"register-name"_s)->text(), u"Register 3"_s);
    s.rig.click(u"register-create"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.toasts().contains(u"Register created"_s); }));
    // The toast and the count are waited for separately, since the new count may show later than
    // the message. The pill is looked up on each try and may be missing for a moment.
    ASSERT_TRUE(s.rig.waitUntil([&] {
        auto *pill = s.rig.find<StatusPill>(u"registers-count"_s);
        return pill && pill->shownText() == u"3 REGISTERS"_s;
    }));
    EXPECT_EQ(s.rig.api.data().registers.back().at("name"), "Register 3");
    s.closeSheets();
}

// A new register whose answer is lost after the server made it: lost once, it is asked again at once and done;
// lost twice, the name greys under "may already be recorded" and "Try again" sends the same name under the same key.
// Either way the server holds one register, every send under one key.
struct LostRegisterCase {
    const char *name;
    // How many sends in a row lose their answer; the server then sees one send more than this.
    int losses;
};
class LostRegister : public ::testing::TestWithParam<LostRegisterCase> {};

TEST_P(LostRegister, MakesOneRegisterUnderOneKey) {
    const LostRegisterCase &c = GetParam();
    Signed s;
    s.rig.show(new RegistersPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"register-reg_2"_s) != nullptr; }));
    s.rig.click(u"registers-create"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"register-name"_s) != nullptr; }));
    // Set before the click and limited to this POST, so loading the list is unaffected. With one
    // loss the automatic second send succeeds; with two that one is lost as well, and only the
    // click on "Try again" makes the third.
    s.rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, u"/pos/registers"_s), c.losses);
    s.rig.click(u"register-create"_s);
    if (c.losses > 1) {
        AppText *notice = nullptr;
        ASSERT_TRUE(s.rig.waitUntil([&] {
            notice = s.rig.find<AppText>(u"form-unknown"_s);
            return notice && notice->isVisible();
        }));
        EXPECT_TRUE(notice->text().startsWith(u"The answer was lost: this change may already be recorded"_s));
        // The locked field keeps the repeat from carrying another name under a key already used.
        EXPECT_FALSE(s.rig.find(u"register-name"_s)->isEnabled());
        // The create button itself becomes the retry button, so its name stays and only its text
        // changes.
        auto *retry = s.rig.find<AppButton>(u"register-create"_s);
        EXPECT_EQ(retry->text(), u"Try again"_s);
        s.rig.scope->read(onlineProvider.notifier())->reportReachable();  // the connection that dropped is back
        ASSERT_TRUE(s.rig.waitUntil([&] { return retry->isEnabled() && !retry->isBusy(); }));
        EXPECT_TRUE(s.rig.toasts().isEmpty());  // the notice says it, not a toast
        s.rig.click(u"register-create"_s);
    }
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.toasts().contains(u"Register created"_s); }));
    ASSERT_TRUE(s.rig.waitUntil([&] {
        auto *pill = s.rig.find<StatusPill>(u"registers-count"_s);
        return pill && pill->shownText() == u"3 REGISTERS"_s;
    }));
    // Two demo registers and one new one, although the server received the POST two or three
    // times.
    ASSERT_EQ(s.rig.api.data().registers.size(), 3u);
    QStringList keys;
    for (const auto &r : s.rig.api.requests())
        if (r.method == u"POST"_s && r.path == u"/pos/registers"_s)
            keys << QString::fromUtf8(r.header("Idempotency-Key"));
    ASSERT_EQ(keys.size(), c.losses + 1);
    // Without this check, sends that all lacked a key would pass the comparison below, as empty
    // keys are equal too.
    EXPECT_FALSE(keys[0].isEmpty());
    EXPECT_EQ(keys.count(keys[0]), keys.size());
    s.closeSheets();
}

INSTANTIATE_TEST_SUITE_P(RegistersPage, LostRegister,
                         ::testing::Values(LostRegisterCase{"lost_once_asked_again_at_once", 1},
                                           LostRegisterCase{"lost_twice_then_try_again", 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RegistersPage, RenamesAndTurnsARegisterOffOnlyAfterConfirming) {
    Signed s(u"emp_owner"_s, u"2580"_s, u"es"_s);
    s.rig.show(new RegistersPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"register-reg_2"_s) != nullptr; }));
    s.rig.click(u"register-reg_2"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"register-rename"_s) != nullptr; }));
    auto *save = s.rig.find<AppButton>(u"register-save"_s);
    // The field opens with the current name, which is no rename, so there is nothing to save yet.
    EXPECT_FALSE(save->isEnabled());
    auto *field = s.rig.find<PosTextField>(u"register-rename"_s);
    // The old name is selected so that typing replaces it instead of adding to it.
    field->lineEdit()->selectAll();
    s.rig.type(field->lineEdit(), u"Caja del fondo"_s);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(s.rig.find<AppButton>(u"register-unlink"_s), nullptr);  // no device linked
    s.rig.click(save);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.toasts().contains(u"Nombre guardado"_s); }));
    EXPECT_EQ(s.rig.api.data().registers[1].at("name"), "Caja del fondo");
    s.closeSheets();

    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"register-reg_2"_s) != nullptr; }));
    s.rig.click(u"register-reg_2"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"register-power"_s) != nullptr; }));
    EXPECT_EQ(s.rig.find<AppButton>(u"register-power"_s)->text(), u"Desactivar caja"_s);
    s.rig.click(u"register-power"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    // A register without an active field counts as on, hence the default of true; the check after
    // the confirmation can pass only if the server stored false.
    EXPECT_EQ(s.rig.api.data().registers[1].value("active", true), true);  // nothing before the confirmation
    s.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.toasts().contains(u"Caja desactivada"_s); }));
    EXPECT_EQ(s.rig.api.data().registers[1].value("active", true), false);
    s.closeSheets();
}

TEST(RegistersPage, ARegisterSheetClosedUnderItsQuestionTurnsNothingOff) {
    Signed s;
    s.rig.show(new RegistersPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"register-reg_2"_s) != nullptr; }));
    s.rig.click(u"register-reg_2"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"register-power"_s) != nullptr; }));
    s.rig.click(u"register-power"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    // The register's own sheet goes while its question is still open: the "yes" has nobody left to act for.
    dismissSheet(s.rig.find(u"register-power"_s));
    s.rig.finishAnimations();
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"register-power"_s) == nullptr; }));
    // Counted once the list has loaded and the register's sheet is gone, so any increase must come
    // from the confirmation.
    const int before = s.registerRequests();
    s.rig.click(u"confirm-sheet-confirm"_s);
    s.rig.finishAnimations();
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.findAll<AppSheet>().isEmpty(); }));
    // Gives a stray request time to reach the server; comparing at once could pass before it
    // arrived.
    s.rig.settle();
    EXPECT_EQ(s.registerRequests(), before);
    EXPECT_EQ(s.rig.api.data().registers[1].value("active", true), true);
    EXPECT_FALSE(s.rig.toasts().contains(u"Register turned off"_s));
}

TEST(RegistersPage, WithoutTheRightItSaysWhoMayAndLoadsNothing) {
    Signed s(u"emp_cashier"_s, u"4826"_s);
    s.rig.show(new RegistersPage(s.rig.context()));
    // No wait is needed: Signed has already waited for the context, so the page knows the missing
    // right when it is built.
    ASSERT_NE(s.rig.find(u"registers-no-permission"_s), nullptr);
    // A list request sent by mistake would arrive during this pause and be counted below.
    s.rig.settle();
    EXPECT_EQ(s.registerRequests(), 0);
    EXPECT_EQ(s.rig.find(u"registers-create"_s), nullptr);
}

// The QR as a camera sees it: the card on screen, read by zbarimg.
QString readQr(QWidget *card, const QString &folder) {
    const QString file = folder + u"/qr.png"_s;
    // Doubling the picture gives the decoder more pixels for each square of the code.
    card->grab().toImage().scaled(card->width() * 2, card->height() * 2).save(file);
    QProcess zbar;
    // With --raw the output is the bare content without the type of symbol in front, and -q leaves
    // out the statistics.
    zbar.start(u"zbarimg"_s, {u"--raw"_s, u"-q"_s, file});
    // A timeout gives an empty text, as does a picture in which nothing was found, so either fails
    // the caller's comparison.
    if (!zbar.waitForFinished(20000)) return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

TEST(PairingScreen, CountsDownExpiresAndRenewsAndItsQrReadsBack) {
    // Checked before anything is built, so a machine without the tool skips the test instead of
    // failing it.
    if (QStandardPaths::findExecutable(u"zbarimg"_s).isEmpty()) GTEST_SKIP() << "zbarimg is not installed";
    Signed s;
    // The fake server dates its codes on the real clock: 15 minutes from now.
    s.rig.clock.setNow(QDateTime::currentDateTime());
    RegisterEntry entry;
    entry.id = u"reg_2"_s;
    entry.name = u"Caja 2"_s;
    auto *host = s.rig.show(new QWidget);
    // Started without waiting for its end, because the test has to work on the screen while it is
    // open.
    ovra::detach(showPairingScreen(host, s.rig.context(), entry), u"test"_s);
    // Nine is the eight characters of the code plus the space between its halves.
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.text(u"pairing-code"_s).size() == 9; }));
    const QString first = s.text(u"pairing-code"_s);
    EXPECT_EQ(first.at(4), u' ');  // grouped 4 + 4
    EXPECT_EQ(s.text(u"pairing-title"_s), u"Link another device to Caja 2"_s);
    // Only the first digit is compared, because a little time may have passed: 15:00 and 14:59
    // both fit.
    EXPECT_TRUE(s.rig.find<StatusPill>(u"pairing-expiry"_s)->shownText().startsWith(u"EXPIRES IN 1"_s));
    EXPECT_NE(s.rig.find(u"pairing-done"_s), nullptr);
    EXPECT_NE(s.rig.find(u"pairing-renew-text"_s), nullptr);
    // The card is photographed next, so it must have reached its final look.
    s.rig.finishAnimations();
    QTemporaryDir folder;
    // Without a link in the reply the QR holds the bare code, which the pairing page accepts.
    EXPECT_EQ(readQr(s.rig.find(u"pairing-qr-card"_s), folder.path()), QString(first).remove(u' '));

    // The countdown from 66 seconds before the expiry, one tick a second.
    const QDateTime expiry = s.rig.scope->read(pairingCodeFlowProvider(u"reg_2"_s)).code->expiresAt;
    // One second on from here leaves 65 s, shown as 1:05; 60 more leave 0:05, and the last five
    // land exactly on the expiry, which already counts as expired.
    s.rig.clock.setNow(expiry.addSecs(-66).toLocalTime());
    s.rig.clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(s.rig.waitUntil(
        [&] { return s.rig.find<StatusPill>(u"pairing-expiry"_s)->shownText() == u"EXPIRES IN 1:05"_s; }));
    s.rig.clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(s.rig.waitUntil(
        [&] { return s.rig.find<StatusPill>(u"pairing-expiry"_s)->shownText() == u"EXPIRES IN 0:05"_s; }));
    s.rig.clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"pairing-expired"_s) != nullptr; }));
    EXPECT_TRUE(s.rig.find<QrCodeView>(u"pairing-qr"_s)->faded());
    EXPECT_EQ(s.rig.find(u"pairing-renew-text"_s), nullptr);

    // The rig's clock stands at the old expiry, about 15 minutes ahead of real time. A new code is
    // dated on the real clock and would have almost no time left if this were not set back.
    s.rig.clock.setNow(QDateTime::currentDateTime());
    s.rig.click(u"pairing-renew"_s);
    // The old code may stay on screen until the reply comes, so the wait is for a different,
    // non-empty one.
    ASSERT_TRUE(s.rig.waitUntil([&] {
        const QString code = s.text(u"pairing-code"_s);
        return !code.isEmpty() && code != first;
    }));
    EXPECT_EQ(s.rig.find(u"pairing-expired"_s), nullptr);
    EXPECT_FALSE(s.rig.find<QrCodeView>(u"pairing-qr"_s)->faded());
    s.rig.click(u"pairing-done"_s);
    s.rig.finishAnimations();
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"pairing-screen"_s) == nullptr; }));
}

TEST(PairingScreen, ARefusalShowsTheErrorAndTryAgainAsksAgain) {
    Signed s;
    // The slash at the end limits the fault to POSTs below a register, such as the one asking for
    // a code. It is used up by the first of them, so the retry succeeds.
    s.rig.api.failNext(FakeFault::error(u"REGISTER_NOT_FOUND"_s, 404).on(u"POST"_s, u"/pos/registers/"_s));
    RegisterEntry entry;
    entry.id = u"reg_2"_s;
    entry.name = u"Caja 2"_s;
    auto *host = s.rig.show(new QWidget);
    ovra::detach(showPairingScreen(host, s.rig.context(), entry), u"test"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"pairing-error"_s) != nullptr; }));
    // The refusal shows twice, as a toast and as the error state with its retry button, and no
    // code label exists meanwhile.
    EXPECT_FALSE(s.rig.toasts().isEmpty());
    EXPECT_EQ(s.rig.find(u"pairing-code"_s), nullptr);
    s.rig.click(s.rig.find<ErrorState>(u"pairing-error"_s)->retryButton());
    // The clock is not set to real time in this test, so only the presence of a code is checked
    // and not its countdown.
    ASSERT_TRUE(s.rig.waitUntil([&] { return !s.text(u"pairing-code"_s).isEmpty(); }));
    s.rig.click(u"pairing-done"_s);
    s.rig.finishAnimations();
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"pairing-screen"_s) == nullptr; }));
}

}  // namespace
}  // namespace ovra::test
