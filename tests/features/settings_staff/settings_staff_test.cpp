// The staff and money settings on the screen rig, against the fake API: each page's main road, each save (and a
// refused one), and the two faults mended here: a share that does not read never clears a service's own share,
// and a transfer account saved without changes puts nothing back on the page.

#include "features/settings/settings_fixture.h"

#include "core/models/json.h"
#include "core/platform/online_state.h"
#include "core/state/services_state.h"
#include "core/state/settings/business_setup.h"
#include "core/state/shift_controller.h"
#include "features/settings/settings_scaffold.h"
#include "features/settings_staff/bank_account_sheet.h"
#include "features/settings_staff/bank_accounts_page.h"
#include "features/settings_staff/credit_settings_page.h"
#include "features/settings_staff/services_settings_page.h"
#include "features/settings_staff/settings_staff_fields.h"
#include "features/settings_staff/staff_form_page.h"
#include "features/settings_staff/staff_settings_page.h"
#include "features/settings_staff/tips_settings_page.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/overlay/app_sheet.h"

#include <gtest/gtest.h>

namespace ovra::test {
namespace {
using namespace Qt::StringLiterals;

// The requests the server got for `method` and a path that starts with `path`.
std::vector<FakeRequest> sent(ScreenRig &rig, const QString &method, const QString &path) {
    // The copies come out in the order the server got the requests, so an index tells a first send
    // from its repeat. The path is matched by its start: "/pos/settings" also finds
    // "/pos/settings/credit", and "/pos/staff" also finds a path with an id after it.
    std::vector<FakeRequest> out;
    for (const FakeRequest &r : rig.api.requests())
        if (r.method == method && r.path.startsWith(path)) out.push_back(r);
    return out;
}

// Hands the text to the field as the keypad sheet does when it closes, without opening the sheet.
// It replaces what was there, while rig.type adds to it. The ASSERT leaves only this helper when
// the field is missing; the calling test is marked failed but goes on.
void typeInPad(ScreenRig &rig, const QString &name, const QString &text) {
    auto *box = rig.find<PadFieldBox>(name);
    ASSERT_NE(box, nullptr) << name.toStdString();
    box->field()->applySheetResult(text);
    rig.settle();
}

// Three answers: the sentence when the error shows, an empty string when the field is there
// without one, and "(no field)" when neither kind of field has that name. The last keeps a check
// for "no error" from passing on a field that is not on screen.
QString errorUnder(ScreenRig &rig, const QString &name) {
    if (auto *pad = rig.find<PadFieldBox>(name))
        return pad->errorText()->isVisible() ? pad->errorText()->text() : QString();
    if (auto *box = rig.find<TextFieldBox>(name))
        return box->errorText()->isVisible() ? box->errorText()->text() : QString();
    return u"(no field)"_s;
}

// A button that is not there counts as not enabled, so waiting for this to be true waits for the
// page or sheet to be built as well.
bool saveEnabled(ScreenRig &rig, const QString &name) {
    auto *button = rig.find<AppButton>(name);
    return button && button->isEnabled();
}

// ---- professionals ----

TEST(StaffSettingsPage, ListsTheProfessionalsWithTheirShareAndOpensTheForm) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    rig.show(new StaffSettingsPage(rig.context()));
    // The rows show at once; the preview, built again for the list, at the next turn of the event loop.
    ASSERT_TRUE(rig.waitUntil([&] {
        return rig.find(u"staff-member-pro_carla"_s) != nullptr &&
               rig.find(u"staff-preview-share-pro_carla"_s) != nullptr;
    }));
    // Both seeded professionals are active here; nothing has been turned off as in the
    // screenshots.
    EXPECT_EQ(rig.find<StatusPill>(u"staff-status"_s)->shownText(), u"2 ACTIVE"_s);
    // The example is a nameless 50000 service (no catalog here): the tax taken out, 50 % and 45 % of 42373.
    EXPECT_EQ(rig.find<AppText>(u"staff-preview-share-pro_pedro"_s)->text(), u"RD$211.86"_s);
    // The amounts are in cents. 50000 / 1.18 is 42372.88, taken as 42373. Half of that is 21186.5
    // and shows as 211.86, so the half cent is not rounded up; 45 % is 19067.85 and shows as
    // 190.68, the nearest cent.
    EXPECT_EQ(rig.find<AppText>(u"staff-preview-share-pro_carla"_s)->text(), u"RD$190.68"_s);
    ASSERT_NE(rig.find(u"staff-audit-all"_s), nullptr);
    rig.click(u"staff-member-pro_pedro"_s);
    // An ASSERT, since the lines below read the first step and there must be one.
    ASSERT_EQ(rig.nav.steps.size(), 1u);
    EXPECT_EQ(rig.nav.log(), QStringList{u"push /settings/staff/form"_s});
    // The pointer form of any_cast gives null when the step carries another type, where the other
    // form would throw, so the check below can report it.
    const auto *args = std::any_cast<StaffFormArgs>(&rig.nav.steps[0].extra);
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(args->member->id, u"pro_pedro"_s);
    // The form gets the whole directory along with the member, so it has the employees to link
    // without asking the server again.
    EXPECT_EQ(args->directory.employees.size(), 4u);
}

TEST(StaffSettingsPage, TheChangeHistoryRowOpensTheWholeBusinesssHistory) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    rig.show(new StaffSettingsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"staff-audit-all"_s) != nullptr; }));
    rig.click(u"staff-audit-all"_s);
    EXPECT_TRUE(rig.waitUntil([&] { return rig.find(u"staff-audit"_s) != nullptr; }));
}

TEST(StaffSettingsPage, OfflineTheRowsAreInertAndAddIsOff) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    rig.show(new StaffSettingsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"staff-member-pro_carla"_s) != nullptr; }));
    // The connection drops only after the list has loaded, so the rows are on screen and what is
    // tested is that they stop answering.
    rig.online->set(false);
    // The Add button going off is the sign that the page has taken in the change. The row is then
    // looked for again before the click, as a rebuild may have replaced it.
    ASSERT_TRUE(rig.waitUntil([&] { return !saveEnabled(rig, u"staff-add"_s); }));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"staff-member-pro_pedro"_s) != nullptr; }));
    rig.click(u"staff-member-pro_pedro"_s);
    EXPECT_TRUE(rig.nav.steps.empty());
}

TEST(StaffSettingsPage, AFailedLoadSaysSoAndTryAgainLoadsTheList) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    // The fault has to be in place before the page is shown, because the page asks for the
    // directory as it opens. It is used up by that one request, so "Try again" gets a real answer.
    rig.api.failNext(FakeFault::error(u"FORBIDDEN"_s, 403).on(u"GET"_s, u"/pos/staff"_s));
    rig.show(new StaffSettingsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"staff-error"_s) != nullptr; }));
    EXPECT_EQ(rig.find<StatusPill>(u"staff-status"_s)->shownText(), u"DIDN'T LOAD"_s);
    // One button has two jobs: after a failed load "staff-add" reads "Try again" and loads the
    // list, and once that is in it goes back to adding.
    EXPECT_EQ(rig.find<AppButton>(u"staff-add"_s)->text(), u"Try again"_s);
    rig.click(u"staff-add"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"staff-member-pro_pedro"_s) != nullptr; }));
    EXPECT_EQ(rig.find<AppButton>(u"staff-add"_s)->text(), u"Add professional"_s);
}

// ---- the professional form ----

TEST(StaffFormPage, AddsAProfessionalWithTheChosenTemplateAndGoesBackEvenWhenTheAnswerIsLost) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    // Counted before anything is sent, so the check at the end does not depend on how many the
    // seed holds.
    const std::size_t professionals = rig.api.data().professionals.size();
    const StaffDirectory directory = test::waitFor(rig.scope->read(posApiProvider)->staffDirectory());
    // No member in the arguments makes this the form for a new professional; the other tests pass
    // one to edit.
    rig.show(new StaffFormPage(rig.context(), StaffFormArgs{std::nullopt, directory}));
    EXPECT_FALSE(saveEnabled(rig, u"staff-save"_s));  // no name yet
    rig.type(rig.find<TextFieldBox>(u"staff-name"_s)->field()->lineEdit(), u"Rosa"_s);
    rig.click(u"plan-template-chairRent"_s);
    EXPECT_EQ(rig.find<StatusPill>(u"staff-form-status"_s)->shownText(), u"CHAIR RENT · RD$6,000.00 WEEKLY"_s);
    EXPECT_FALSE(rig.find(u"staff-service-bp"_s));  // under chair rent the service field gives way to the note
    rig.click(u"staff-employee-emp_manager"_s);
    ASSERT_TRUE(saveEnabled(rig, u"staff-save"_s));
    // The server makes her and the answer is lost: asked again at once under the form's key, she is made once.
    rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, u"/pos/staff"_s));
    rig.click(u"staff-save"_s);
    // The page leaves only after the repeated request is answered; the user presses Save once and
    // sees nothing of the lost answer.
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
    EXPECT_EQ(rig.nav.log(), QStringList{u"pop"_s});
    EXPECT_TRUE(rig.toasts().contains(u"Done: Rosa saved"_s));
    EXPECT_EQ(rig.api.data().professionals.size(), professionals + 1);
    const auto posts = sent(rig, u"POST"_s, u"/pos/staff"_s);
    // One press, two requests: the first was carried out and its answer dropped, the second is the
    // automatic repeat. The equal keys below are what lets the server see them as one, and the
    // count above is up by one only.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_FALSE(posts[0].header("Idempotency-Key").isEmpty());
    EXPECT_EQ(posts[0].header("Idempotency-Key"), posts[1].header("Idempotency-Key"));
    EXPECT_EQ(posts[0].body.at("employee_id"), "emp_manager");
    EXPECT_EQ(posts[0].body.at("plan").at("pay_model"), "chair_rent");
    // The template's RD$6,000.00 travels in minor units: 6000 x 100 = 600000.
    EXPECT_EQ(posts[0].body.at("plan").at("fixed_amount_minor"), 600000);
    // A new professional is sent without "active"; the form leaves that key out when it creates.
    EXPECT_FALSE(posts[0].body.contains("active"));
}

TEST(StaffFormPage, APercentThatCannotBeTakenSaysSoAndARefusedSaveKeepsTheForm) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    const StaffDirectory directory = test::waitFor(rig.scope->read(posApiProvider)->staffDirectory());
    rig.show(new StaffFormPage(rig.context(), StaffFormArgs{directory.staff.front(), directory}));
    // An existing professional can be saved as it stands, so the disabled button further down
    // comes from the bad percentage and not from the form being untouched.
    ASSERT_TRUE(saveEnabled(rig, u"staff-save"_s));
    typeInPad(rig, u"staff-service-bp"_s, u"150"_s);
    EXPECT_EQ(errorUnder(rig, u"staff-service-bp"_s), u"A percentage can't be above 100."_s);
    EXPECT_FALSE(saveEnabled(rig, u"staff-save"_s));
    // Correcting the value has to clear the sentence as well as allow the save, or the click below
    // would do nothing.
    typeInPad(rig, u"staff-service-bp"_s, u"55"_s);
    EXPECT_TRUE(errorUnder(rig, u"staff-service-bp"_s).isEmpty());
    // The path ends in a slash because an edit goes to the member's own address, with the id after
    // it.
    rig.api.failNext(FakeFault::error(u"FORBIDDEN"_s, 403).on(u"PATCH"_s, u"/pos/staff/"_s));
    rig.click(u"staff-save"_s);
    // A toast and a button that can be pressed again together mean the refusal has been handled
    // and the save is no longer running. Only then is it fair to check that the page has not left.
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && saveEnabled(rig, u"staff-save"_s); }));
    EXPECT_TRUE(rig.nav.steps.empty());  // the page stays with what was typed
    EXPECT_EQ(rig.find<PadFieldBox>(u"staff-service-bp"_s)->field()->text(), u"55"_s);
}

// The professional form is on the form kit: leaving goes at once while nothing changed, and asks once the name
// was edited ("Keep editing" stays, "Leave without saving" goes).
TEST(StaffFormPage, LeavingWithUnsavedChangesAsksFirst) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    const StaffDirectory directory = test::waitFor(rig.scope->read(posApiProvider)->staffDirectory());
    rig.show(new StaffFormPage(rig.context(), StaffFormArgs{directory.staff.front(), directory}));
    rig.click(u"settings-close"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
    EXPECT_EQ(rig.find(u"confirm-sheet-confirm"_s), nullptr);
    // Empties the log of the first departure, so that the single "pop" at the end can only come
    // from the second.
    rig.nav.clear();

    // One letter added to the end of the name is enough to make the form differ from what it
    // opened with.
    rig.type(rig.find<TextFieldBox>(u"staff-name"_s)->field()->lineEdit(), u"x"_s);
    rig.click(u"settings-close"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-cancel"_s) != nullptr; }));
    rig.click(u"confirm-sheet-cancel"_s);
    // The question has to be fully closed before the close button is pressed again, or the next
    // search could find the widgets of the sheet that is going away.
    rig.finishAnimations();
    rig.settle();
    EXPECT_TRUE(rig.nav.steps.empty());
    EXPECT_TRUE(rig.find<TextFieldBox>(u"staff-name"_s)->field()->text().endsWith(u"x"_s));
    rig.click(u"settings-close"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
    EXPECT_EQ(rig.nav.log(), QStringList{u"pop"_s});
}

// The service and transfer account sheets close at once while untouched and ask before losing what was typed.
TEST(ServicesSettingsPage, TheServiceSheetAsksBeforeLosingWhatWasTyped) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    rig.show(new ServicesSettingsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return saveEnabled(rig, u"services-add"_s); }));
    // Used twice, for an untouched sheet and for one with text in it. The animations are finished
    // before it returns, so that the Escape that follows meets a sheet at rest.
    const auto open = [&] {
        rig.click(u"services-add"_s);
        const bool shown = rig.waitUntil([&] { return rig.find(u"service-name"_s) != nullptr; });
        rig.finishAnimations();
        return shown;
    };
    ASSERT_TRUE(open());
    QLineEdit *name = rig.find<TextFieldBox>(u"service-name"_s)->field()->lineEdit();
    rig.press(name, Qt::Key_Escape);
    // An untouched sheet closes on Escape alone, and the line below makes sure no question came up
    // on the way.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"service-form"_s) == nullptr; }));
    EXPECT_EQ(rig.find(u"confirm-sheet-confirm"_s), nullptr);

    ASSERT_TRUE(open());
    // The first sheet is gone and its line edit with it, so the pointer has to be taken again from
    // the new sheet.
    name = rig.find<TextFieldBox>(u"service-name"_s)->field()->lineEdit();
    rig.type(name, u"Keratina"_s);
    rig.press(name, Qt::Key_Escape);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-cancel"_s) != nullptr; }));
    rig.click(u"confirm-sheet-cancel"_s);
    rig.finishAnimations();
    rig.settle();
    ASSERT_NE(rig.find(u"service-form"_s), nullptr);
    // The same pointer still serves here, because "Keep editing" leaves the sheet and its fields
    // in place.
    EXPECT_EQ(name->text(), u"Keratina"_s);
    rig.press(name, Qt::Key_Escape);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"service-form"_s) == nullptr; }));
    // Leaving without saving must not create the service: what was typed is dropped, not sent.
    EXPECT_TRUE(sent(rig, u"POST"_s, u"/pos/services"_s).empty());
}

// ---- tips ----

TEST(TipsSettingsPage, SendsOnlyThePresetsAndChargeUsesThemAtOnce) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    rig.show(new TipsSettingsPage(rig.context()));
    // The saved preset of 1000 basis points is shown as 10: the form works in percent and the
    // server in hundredths of one.
    EXPECT_EQ(rig.find<PadFieldBox>(u"tip-preset-0"_s)->field()->text(), u"10"_s);
    EXPECT_FALSE(saveEnabled(rig, u"tips-save"_s));  // nothing changed
    // A comma is read as the decimal sign: "12,5" becomes 12.5 %, sent as 1250.
    typeInPad(rig, u"tip-preset-1"_s, u"12,5"_s);
    // An empty preset is allowed and simply drops out, so two numbers are sent where there were
    // three.
    typeInPad(rig, u"tip-preset-2"_s, u""_s);
    ASSERT_TRUE(saveEnabled(rig, u"tips-save"_s));
    rig.click(u"tips-save"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
    const auto patches = sent(rig, u"PATCH"_s, u"/pos/settings"_s);
    ASSERT_EQ(patches.size(), 1u);
    // The whole body is compared, so a switch sent without having been changed would fail here.
    EXPECT_EQ(patches[0].body, (Json{{"tip_presets_bp", {1000, 1250}}}));
    // The saved presets must also reach the context that the rest of the app reads, without
    // loading it again.
    EXPECT_EQ(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.settings.tipPresetsBp,
              (std::vector<std::int64_t>{1000, 1250}));
}

TEST(TipsSettingsPage, ARepeatedOrUnreadablePresetSaysSoAndARefusedSaveChangesNothing) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    rig.show(new TipsSettingsPage(rig.context()));
    typeInPad(rig, u"tip-preset-1"_s, u"10"_s);
    // The widget names count from 0 and the sentence from 1: "tip-preset-1" is the second option,
    // and it repeats the 10 of the first.
    EXPECT_EQ(errorUnder(rig, u"tip-preset-1"_s), u"Option 1 already offers this percentage."_s);
    EXPECT_FALSE(saveEnabled(rig, u"tips-save"_s));
    typeInPad(rig, u"tip-preset-1"_s, u"-3"_s);
    EXPECT_EQ(errorUnder(rig, u"tip-preset-1"_s), u"A percentage can't be below 0."_s);
    // A value that can be sent, so the refusal that follows comes from the server and not from the
    // field.
    typeInPad(rig, u"tip-preset-1"_s, u"18"_s);
    rig.api.failNext(FakeFault::error(u"FORBIDDEN"_s, 403).on(u"PATCH"_s, u"/pos/settings"_s));
    rig.click(u"tips-save"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && saveEnabled(rig, u"tips-save"_s); }));
    EXPECT_TRUE(rig.nav.steps.empty());
    // The context still holds 10, 15 and 20 %. It takes new presets from a successful answer, not
    // from the attempt, so the 18 is nowhere in it.
    EXPECT_EQ(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.settings.tipPresetsBp,
              (std::vector<std::int64_t>{1000, 1500, 2000}));
}

// ---- transfer accounts ----

TEST(BankAccountsPage, AnAccountTurnedOffStaysOffWhenItsSheetIsSavedWithoutChanges) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    auto *page = rig.show(makeBankAccountsSettingsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"bank-row-bank_1"_s) != nullptr; }));
    auto *form = page->findChild<BankAccountsForm *>();
    ASSERT_NE(form, nullptr);
    // Turned off from its row menu (the same service the menu calls).
    const auto off = test::waitFor(saveBankAccount(*rig.scope, u"bank_1"_s, Json{{"active", false}}));
    // The form follows the service's answer by itself; the test waits for that so the sheet is
    // opened over a page that already shows the account as off.
    ASSERT_TRUE(rig.waitUntil([&] { return !form->accounts().front().active; }));
    EXPECT_TRUE(
        rig.waitUntil([&] { return rig.find<StatusPill>(u"bank-status"_s)->shownText() == u"0 ACTIVE ACCOUNTS"_s; }));
    // Drops the loads and the change made so far. From here on an empty list means that the sheet
    // sent nothing.
    rig.api.clearRequests();

    // The sheet gets the account as the server returned it, already off. The task is kept and
    // waited for only after the click, since it ends when the sheet closes.
    auto sheet = showBankAccountSheet(form, rig.context(), false, off.front());
    ASSERT_TRUE(rig.waitUntil([&] { return saveEnabled(rig, u"bank-save"_s); }));
    rig.click(u"bank-save"_s);
    const std::optional<std::vector<BankAccount>> answer = test::waitFor(std::move(sheet));
    // No list in the answer means there is nothing to put on the page. With nothing to apply, the
    // form keeps the account as it is: off.
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(rig.api.requests().empty());  // nothing to send
    // Gives any late update the chance to reach the form, so that the check below would catch an
    // account turned on again.
    rig.settle();
    EXPECT_FALSE(form->accounts().front().active);
    EXPECT_TRUE(rig.toasts().contains(u"Account saved"_s));
}

TEST(BankAccountsPage, ANewAccountIsAddedAndARefusedEditKeepsTheSheetOpen) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    // Brings in the book accounts to adopt, which the first half of the test needs; it runs before
    // the page asks for its list.
    rig.api.seedSettingsStaffDemo();
    auto *page = rig.show(makeBankAccountsSettingsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"bank-row-bank_1"_s) != nullptr; }));
    auto *form = page->findChild<BankAccountsForm *>();

    auto adding = showBankAccountSheet(form, rig.context(), false, std::nullopt);
    // The accounts to adopt are loaded after the sheet has opened, so the row is waited for and
    // not clicked at once.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"bank-adopt-book_banreservas"_s) != nullptr; }));
    rig.click(u"bank-adopt-book_banreservas"_s);
    rig.type(rig.find<TextFieldBox>(u"bank-number"_s)->field()->lineEdit(), u"12a3"_s);  // the letter is refused
    EXPECT_EQ(rig.find<TextFieldBox>(u"bank-number"_s)->field()->text(), u"123"_s);
    // Three digits are left of "12a3", one short of the four needed. The 4 typed next is added at
    // the end and makes "1234".
    EXPECT_EQ(errorUnder(rig, u"bank-number"_s), u"An account number has at least 4 digits."_s);
    EXPECT_FALSE(saveEnabled(rig, u"bank-save"_s));
    rig.type(rig.find<TextFieldBox>(u"bank-number"_s)->field()->lineEdit(), u"4"_s);
    ASSERT_TRUE(saveEnabled(rig, u"bank-save"_s));
    rig.click(u"bank-save"_s);
    const auto added = test::waitFor(std::move(adding));
    ASSERT_TRUE(added.has_value());
    // The answer is the full list after the change, not just the new account: the seeded one and
    // the adopted one.
    ASSERT_EQ(added->size(), 2u);
    const auto posts = sent(rig, u"POST"_s, u"/pos/bank-accounts"_s);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body.at("adopt_account_id"), "book_banreservas");
    // The bank's name was not typed in this test: it came with the adopted book account.
    EXPECT_EQ(posts[0].body.at("bank_name"), "Banreservas");
    // The form behind the sheet takes over the same list, with no reload asked for by the test.
    ASSERT_TRUE(rig.waitUntil([&] { return form->accounts().size() == 2u; }));
    // The charge page's banks follow: the context holds both active accounts.
    EXPECT_EQ(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.bankAccounts.size(), 2u);

    rig.finishAnimations();
    // Both sheets use the same widget names. Without waiting for the first to go, the search for
    // "bank-save" could find the button of the old one.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"bank-sheet"_s) == nullptr; }));
    auto editing = showBankAccountSheet(form, rig.context(), false, added->front());
    ASSERT_TRUE(rig.waitUntil([&] { return saveEnabled(rig, u"bank-save"_s); }));
    // Added to the end of the holder's name already there, which gives the full name checked after
    // the refusal.
    rig.type(rig.find<TextFieldBox>(u"bank-holder"_s)->field()->lineEdit(), u" SRL"_s);
    rig.api.failNext(FakeFault::error(u"FORBIDDEN"_s, 403).on(u"PATCH"_s, u"/pos/bank-accounts/"_s));
    rig.click(u"bank-save"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && saveEnabled(rig, u"bank-save"_s); }));
    ASSERT_NE(rig.find(u"bank-sheet"_s), nullptr);  // still open, with what was typed
    EXPECT_EQ(rig.find<TextFieldBox>(u"bank-holder"_s)->field()->text(), u"Colmado La Esquina SRL"_s);
    // Closed from code to end the task that is still open. A sheet dismissed without a save
    // answers with no value, so the page has nothing to apply.
    dismissSheet(rig.find(u"bank-sheet"_s));
    EXPECT_FALSE(test::waitFor(std::move(editing)).has_value());
}

// ---- credit ----

TEST(CreditSettingsPage, SwitchingCreditOffSendsOneKeyAndARefusalKeepsIt) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    rig.show(makeCreditSettingsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"credit-limit"_s) != nullptr; }));
    EXPECT_EQ(rig.find<PadFieldBox>(u"credit-limit"_s)->field()->text(), u"5000"_s);
    EXPECT_EQ(rig.find<AppText>(u"credit-preview-terms"_s)->text(), u"Has 15 days to pay"_s);
    // Looks the badge up again at each call, as a rebuild may have replaced it, and gives an empty
    // string when there is none.
    const auto badge = [&rig] {
        auto *pill = rig.find<StatusPill>(u"settings-status"_s);
        return pill ? pill->shownText() : QString();
    };
    EXPECT_EQ(badge(), u"SAVED"_s);
    // One past the upper limit of 365; the loop below also tries 0, one under the lower limit of
    // 1.
    typeInPad(rig, u"credit-terms"_s, u"366"_s);
    EXPECT_EQ(errorUnder(rig, u"credit-terms"_s), u"Between 1 and 365 days."_s);
    EXPECT_FALSE(saveEnabled(rig, u"credit-save"_s));
    // A value that cannot be sent is still not what is saved: never "Saved" over the sentence.
    for (const QString &typed : {u"0"_s, u"366"_s}) {
        typeInPad(rig, u"credit-terms"_s, typed);
        EXPECT_EQ(badge(), u"UNSAVED CHANGES"_s) << typed.toStdString();
    }
    // The stored value typed back by hand counts as no change, so the badge returns to "Saved"
    // without a request.
    typeInPad(rig, u"credit-terms"_s, u"15"_s);
    EXPECT_EQ(badge(), u"SAVED"_s);
    rig.find<SettingsSwitchRow>(u"credit-enabled"_s)->switchButton()->click();
    rig.settle();
    ASSERT_NE(rig.find(u"credit-preview-off"_s), nullptr);
    // Used up by the first click. The second click sends the same change and gets through, which
    // shows that the refusal did not put the switch back.
    rig.api.failNext(FakeFault::error(u"FORBIDDEN"_s, 403).on(u"PATCH"_s, u"/pos/settings/credit"_s));
    rig.click(u"credit-save"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && saveEnabled(rig, u"credit-save"_s); }));
    rig.click(u"credit-save"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.toasts().contains(u"Credit settings saved"_s); }));
    const auto patches = sent(rig, u"PATCH"_s, u"/pos/settings/credit"_s);
    // The refused request is in the list too, so the one that was accepted is at index 1.
    ASSERT_EQ(patches.size(), 2u);
    // Credit terms were typed and put back along the way, yet only the switch is sent: the body
    // holds what differs from the saved settings at the moment of saving.
    EXPECT_EQ(patches[1].body, (Json{{"credit_enabled", false}}));
    ASSERT_TRUE(rig.waitUntil([&] { return !saveEnabled(rig, u"credit-save"_s); }));  // saved: nothing to send
    EXPECT_FALSE(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.settings.creditEnabled);
}

// ---- leaving and the form's baseline (credit, tips) ----

// What the page starts from and one change a user makes on it.
struct LeaveCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    // A function and not a finished page, because the page needs the context of a rig and each run
    // of the test makes a new one.
    std::function<QWidget *(ScreenRig &)> open;
    const char *ready;  // a widget that shows once the form is on screen
    std::function<void(ScreenRig &)> change;
};
class LeavingAsks : public ::testing::TestWithParam<LeaveCase> {};
TEST_P(LeavingAsks, OnlyWhileTheFormHoldsAChange) {
    const LeaveCase &c = GetParam();
    // The same page is left twice, first untouched and then changed, with a fresh rig each time so
    // that no log, sheet or setting is carried over.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        SettingsRig s;
        ScreenRig &rig = s.rig;
        rig.show(c.open(rig));
        ASSERT_TRUE(rig.waitUntil([&] { return rig.find(QString::fromUtf8(c.ready)) != nullptr; }));
        if (changed) c.change(rig);
        // Escape is sent to the settings screen itself and not to a field, so the key reaches the
        // part that decides about leaving.
        auto *page = rig.navigator->findChild<SettingsScreen *>();
        ASSERT_NE(page, nullptr);
        rig.press(page, Qt::Key_Escape);
        if (!changed) {
            ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
            EXPECT_EQ(rig.find(u"confirm-sheet-confirm"_s), nullptr);
            EXPECT_EQ(rig.nav.log(), QStringList{u"pop"_s});
            // The untouched run ends here; what follows concerns only the question.
            continue;
        }
        ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
        // The question holds the page back: nothing may leave until it is answered.
        EXPECT_TRUE(rig.nav.steps.empty());
        rig.click(u"confirm-sheet-confirm"_s);
        ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
        EXPECT_EQ(rig.nav.log(), QStringList{u"pop"_s});
    }
}
// Each page is tried with a typed value and with a switch, as both have to count as a change. The
// typed ones differ from what is stored: 7500 against 5000 for the limit, 25 against 20 for the
// third preset.
INSTANTIATE_TEST_SUITE_P(
    SettingsStaff, LeavingAsks,
    ::testing::Values(LeaveCase{"credit_limit", [](ScreenRig &rig) { return makeCreditSettingsPage(rig.context()); },
                                "credit-limit", [](ScreenRig &rig) { typeInPad(rig, u"credit-limit"_s, u"7500"_s); }},
                      LeaveCase{"credit_switch", [](ScreenRig &rig) { return makeCreditSettingsPage(rig.context()); },
                                "credit-limit",
                                [](ScreenRig &rig) {
                                    rig.find<SettingsSwitchRow>(u"credit-enabled"_s)->switchButton()->click();
                                    rig.settle();
                                }},
                      LeaveCase{"tips_preset", [](ScreenRig &rig) { return new TipsSettingsPage(rig.context()); },
                                "tip-preset-0", [](ScreenRig &rig) { typeInPad(rig, u"tip-preset-2"_s, u"25"_s); }},
                      LeaveCase{"tips_switch", [](ScreenRig &rig) { return new TipsSettingsPage(rig.context()); },
                                "tip-preset-0",
                                [](ScreenRig &rig) {
                                    rig.find<SettingsSwitchRow>(u"require-staff"_s)->switchButton()->click();
                                    rig.settle();
                                }}),
    [](const auto &info) { return std::string(info.param.name); });

// The form differs from its baseline after an edit and no longer once the save's reply is in; an edit undone by hand
// is no change either.
TEST(CreditFlow, IsDirtyAfterAnEditAndCleanAfterTheSavesReply) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    // No page is shown here, so the test listens to the flow itself and holds on to the
    // subscription until it ends. The listener does nothing with the changes. The number has to be
    // the same in both calls, as it picks out one flow.
    auto keep = rig.scope->listen(creditFlowProvider(9001), [](const auto &, const auto &) {});
    auto flow = rig.scope->read(creditFlowProvider(9001).notifier());
    const CreditSettings stored = test::waitFor(rig.scope->future(creditSettingsProvider)).value;
    // The stored settings become both the baseline and the draft, so the flow starts out clean.
    flow->open(*rig.scope, stored);
    EXPECT_FALSE(flow->dirty());
    // Kept as the exact text the flow produced, to be put back by hand below.
    const QString limit = flow->draft().draft.limit;
    flow->edit([](CreditForm &f) { f.draft.limit = u"7500"_s; });
    EXPECT_TRUE(flow->dirty());
    flow->edit([&limit](CreditForm &f) { f.draft.limit = limit; });
    EXPECT_FALSE(flow->dirty());
    // Amounts are compared by value, not by spelling: "5000" and "5000.00" are the same limit, so
    // there is nothing to save.
    flow->edit([&limit](CreditForm &f) { f.draft.limit = limit + u".00"_s; });  // the same amount, written otherwise
    EXPECT_FALSE(flow->dirty());
    flow->edit([](CreditForm &f) { f.draft.terms = u"0"_s; });  // unreadable: a change, never sent
    EXPECT_TRUE(flow->dirty());
    // Save refuses a draft it cannot read by throwing before any request is made, which the empty
    // list below confirms.
    EXPECT_THROW(test::waitFor(flow->save()), StateError);
    EXPECT_TRUE(sent(rig, u"PATCH"_s, u"/pos/settings/credit"_s).empty());
    flow->edit([](CreditForm &f) {
        f.draft.terms = u"20"_s;
        f.draft.limit = u"7500"_s;
    });
    // The task is held and not yet waited for, so that the flow can be looked at, and edited,
    // while the save is under way.
    QCoro::Task<> saving = flow->save();
    EXPECT_TRUE(flow->busy());
    flow->edit([](CreditForm &f) { f.draft.terms = u"30"_s; });  // ignored while the save runs
    test::waitFor(std::move(saving));
    EXPECT_FALSE(flow->busy());
    EXPECT_FALSE(flow->dirty());
    EXPECT_EQ(flow->saved().baseline.creditDefaultLimitMinor, 750000);
    // 20 and not 30: the edit made during the save was dropped, so what was sent, what is saved
    // and what the form shows agree. The limit of 7500 is stored as 750000 minor units.
    EXPECT_EQ(flow->saved().baseline.creditDefaultTermsDays, 20);
    // A new value from the server does not replace what the user typed, and is the baseline it is compared with.
    flow->edit([](CreditForm &f) { f.draft.limit = u"9000"_s; });
    // Stands for a change made elsewhere: a copy of the saved settings with other terms, while the
    // form holds an unsaved limit of 9000.
    CreditSettings newer = flow->saved().baseline;
    newer.creditDefaultTermsDays = 45;
    // Opening again with an edit in progress replaces the baseline only. The draft keeps the 9000
    // and is still dirty against the newer settings.
    flow->open(*rig.scope, newer);
    EXPECT_EQ(flow->draft().draft.limit, u"9000"_s);
    EXPECT_TRUE(flow->dirty());
}

TEST(TipsFlow, IsDirtyAfterAnEditAndCleanAfterTheSavesReply) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    auto keep = rig.scope->listen(tipsFlowProvider(9002), [](const auto &, const auto &) {});
    auto flow = rig.scope->read(tipsFlowProvider(9002).notifier());
    flow->open(*rig.scope);
    // Unlike the credit flow, this one gets its form in a second call, built from the settings in
    // the context.
    flow->load(tipsFormOf(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.settings));
    EXPECT_FALSE(flow->dirty());
    // Flipped and not set to a fixed value, so the test holds whichever way the setting is stored.
    flow->edit([](TipsForm &f) { f.requireStaff = !f.requireStaff; });
    EXPECT_TRUE(flow->dirty());
    flow->edit([](TipsForm &f) { f.requireStaff = !f.requireStaff; });
    EXPECT_FALSE(flow->dirty());  // switched back: nothing to send
    // Turns "10" into "10.0". As with the credit limit, it is the percentage that is compared and
    // not the text.
    flow->edit([](TipsForm &f) { f.presets[0] += u".0"_s; });
    EXPECT_FALSE(flow->dirty());  // the same percentage, written otherwise
    flow->edit([](TipsForm &f) {
        f.presets[2] = u"25"_s;
        f.tipsEnabled = !f.tipsEnabled;
    });
    EXPECT_TRUE(flow->dirty());
    // Read before the save, to compare later with what was sent.
    const bool tipsOn = flow->draft().tipsEnabled;
    // The caller passes the presets already read into basis points; the flow does not take them
    // from its own text. They match the draft here: 25 % is 2500.
    test::waitFor(flow->save({1000, 1500, 2500}));
    EXPECT_FALSE(flow->dirty());
    EXPECT_EQ(flow->saved().presets[2], u"25"_s);
    const auto patches = sent(rig, u"PATCH"_s, u"/pos/settings"_s);
    ASSERT_EQ(patches.size(), 1u);
    const Json &body = patches[0].body;  // the presets always, the switch that changed, not the one switched back
    // Two keys: the presets and the switch for tips. The staff switch was flipped twice, ended
    // where it began and so stays out.
    EXPECT_EQ(body.size(), 2u);
    EXPECT_EQ(body.value("tip_presets_bp", Json()), (Json{1000, 1500, 2500}));
    // Asking with a null default makes a missing key fail the comparison instead of throwing.
    EXPECT_EQ(body.value("tips_enabled", Json()), Json(tipsOn));
}

// ---- services ----

TEST(ServicesSettingsPage, AShareTypoIsRefusedByTheFieldAndAnEmptyShareClearsIt) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    auto *page = rig.show(new ServicesSettingsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"service-row-svc_corte"_s) != nullptr; }));
    rig.click(u"service-row-svc_corte"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"service-share"_s) != nullptr; }));
    typeInPad(rig, u"service-share"_s, u"150"_s);
    EXPECT_EQ(errorUnder(rig, u"service-share"_s), u"A percentage can't be above 100."_s);
    EXPECT_FALSE(saveEnabled(rig, u"service-save"_s));
    // One minute over the limit of 1,440, which is a full day.
    typeInPad(rig, u"service-duration"_s, u"1441"_s);
    EXPECT_EQ(errorUnder(rig, u"service-duration"_s), u"Between 5 and 1,440 minutes."_s);
    typeInPad(rig, u"service-duration"_s, u"35"_s);
    // An empty share is a valid choice, unlike the 150 before it: it means the service has none of
    // its own.
    typeInPad(rig, u"service-share"_s, u""_s);
    // This refusal comes from the server after the form has accepted its values. The sheet must
    // stay open with them, so that the second click can send them again.
    rig.api.failNext(FakeFault::error(u"POS_SERVICE_INVALID"_s, 422).on(u"PATCH"_s, u"/pos/services/"_s));
    rig.click(u"service-save"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty() && saveEnabled(rig, u"service-save"_s); }));
    ASSERT_NE(rig.find(u"service-form"_s), nullptr);
    rig.click(u"service-save"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"service-form"_s) == nullptr; }));
    const auto patches = sent(rig, u"PATCH"_s, u"/pos/services/svc_corte"_s);
    ASSERT_EQ(patches.size(), 2u);
    // The key is there with null in it. Clearing the share has to be said openly; leaving the key
    // out would not tell the server to remove it.
    EXPECT_TRUE(patches[1].body.at("staff_share_bp").is_null());
    EXPECT_EQ(patches[1].body.at("duration_min"), 35);
    EXPECT_EQ(patches[1].body.at("active"), true);
    // The list (and the sell screen's grid) read the saved service from the local catalog at once.
    ASSERT_TRUE(rig.waitUntil([&] {
        // The catalog may be without a value for a moment while it is read again. The test for
        // that makes this turn count as "not yet", and the wait goes on.
        const auto catalog = rig.scope->read(servicesCatalogProvider);
        const auto corte = catalog.value() ? catalog.value()->serviceById(u"svc_corte"_s) : std::nullopt;
        return corte && corte->durationMin == 35;
    }));
    (void)page;
}

// ---- a create whose answer is lost twice ----

// The server made the record both times and neither answer arrived: the form's inputs grey, the notice under them
// says the change may already be recorded and the button says "Try again"; pressed, it sends the same record under
// the same key and the server holds it once.
struct LostCreate {
    // Only a reference: the rig belongs to the test and has to outlive this helper.
    ScreenRig &rig;
    QString path;
    // Two faults for one press: the form repeats a lost create once by itself, so the first send
    // and its repeat both have to be lost before the user sees anything. Call it before the click
    // on Save.
    void loseTwice() { rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, path), 2); }
    // To be called after the click that loses both answers. It waits for the notice, then checks
    // the inputs and the button, and leaves the button ready to be pressed again. An ASSERT in
    // here ends only this helper, not the test that called it.
    void expectLocked(const QStringList &inputs, const QString &button) {
        AppText *notice = nullptr;
        ASSERT_TRUE(rig.waitUntil([&] {
            // Several texts may carry this name, so the one that is showing is looked for.
            for (AppText *each : rig.navigator->findChildren<AppText *>(u"form-unknown"_s))
                if (each->isVisible()) notice = each;
            return notice != nullptr;
        }));
        EXPECT_TRUE(notice->text().startsWith(u"The answer was lost: this change may already be recorded"_s));
        for (const QString &input : inputs) {
            auto *widget = rig.navigator->findChild<QWidget *>(input);
            ASSERT_NE(widget, nullptr) << input.toStdString();
            EXPECT_FALSE(widget->isEnabled()) << input.toStdString();
        }
        auto *retry = rig.find<AppButton>(button);
        ASSERT_NE(retry, nullptr);
        EXPECT_EQ(retry->text(), u"Try again"_s);
        // Has to come before the wait below: while the app believes it is offline the button stays
        // off, and the wait would run out.
        rig.scope->read(onlineProvider.notifier())->reportReachable();  // the connection that dropped is back
        EXPECT_TRUE(rig.waitUntil([&] { return retry->isEnabled() && !retry->isBusy(); }));
        EXPECT_TRUE(rig.toasts().isEmpty());  // the notice says it, not a toast
    }
    // For the usual story `sends` is 3: the first send, its automatic repeat and the user's "Try
    // again". One key shared by them is what makes the server keep a single record. An empty key
    // is ruled out first, since empty ones would also be equal.
    void expectOneKey(std::size_t sends) {
        const auto posts = sent(rig, u"POST"_s, path);
        ASSERT_EQ(posts.size(), sends);
        EXPECT_FALSE(posts[0].header("Idempotency-Key").isEmpty());
        for (const auto &post : posts) EXPECT_EQ(post.header("Idempotency-Key"), posts[0].header("Idempotency-Key"));
    }
};

int named(const std::vector<Json> &records, const char *key, const std::string &value) {
    int count = 0;
    // The comparison adds 1 or 0. A record without the key reads as an empty string, so it is not
    // counted for a name that has text.
    for (const Json &r : records) count += r.value(key, std::string()) == value;
    return count;
}

TEST(LostCreate, TheProfessionalFormGreysUntilTryAgainSettlesIt) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    const StaffDirectory directory = test::waitFor(rig.scope->read(posApiProvider)->staffDirectory());
    rig.show(new StaffFormPage(rig.context(), StaffFormArgs{std::nullopt, directory}));
    rig.type(rig.find<TextFieldBox>(u"staff-name"_s)->field()->lineEdit(), u"Rosa"_s);
    ASSERT_TRUE(saveEnabled(rig, u"staff-save"_s));
    LostCreate lost{rig, u"/pos/staff"_s};
    lost.loseTwice();
    rig.click(u"staff-save"_s);
    // Fields and plan templates alike have to be locked: a change made now would go out under the
    // key of a record the server may already hold.
    lost.expectLocked({u"staff-name"_s, u"plan-template-chairRent"_s, u"staff-service-bp"_s}, u"staff-save"_s);
    // The page must not leave on a lost answer, as the user could not tell whether the
    // professional was saved.
    EXPECT_TRUE(rig.nav.steps.empty());
    rig.click(u"staff-save"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
    EXPECT_EQ(rig.nav.log(), QStringList{u"pop"_s});
    lost.expectOneKey(3);
    // Three requests reached the server, yet there is one Rosa.
    EXPECT_EQ(named(rig.api.data().professionals, "name", "Rosa"), 1);
}

TEST(LostCreate, TheServiceFormGreysUntilTryAgainSettlesIt) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    rig.show(new ServicesSettingsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return saveEnabled(rig, u"services-add"_s); }));
    rig.click(u"services-add"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"service-name"_s) != nullptr; }));
    // The sheet has to be at rest before its fields are typed in.
    rig.finishAnimations();
    rig.type(rig.find<TextFieldBox>(u"service-name"_s)->field()->lineEdit(), u"Keratina"_s);
    // A name alone does not complete a service in this test; price and duration are filled in too
    // before Save is expected to be on.
    typeInPad(rig, u"service-price"_s, u"900"_s);
    typeInPad(rig, u"service-duration"_s, u"60"_s);
    ASSERT_TRUE(saveEnabled(rig, u"service-save"_s));
    LostCreate lost{rig, u"/pos/services"_s};
    lost.loseTwice();
    rig.click(u"service-save"_s);
    lost.expectLocked({u"service-name"_s, u"service-price"_s, u"service-duration"_s}, u"service-save"_s);
    rig.click(u"service-save"_s);
    // The sheet closes by itself once the third request is answered, which marks the create as
    // settled.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"service-form"_s) == nullptr; }));
    lost.expectOneKey(3);
    EXPECT_EQ(named(rig.api.data().services, "name", "Keratina"), 1);
}

TEST(LostCreate, TheBankAccountSheetGreysUntilTryAgainSettlesIt) {
    SettingsRig s;
    ScreenRig &rig = s.rig;
    rig.api.seedSettingsStaffDemo();
    auto *page = rig.show(makeBankAccountsSettingsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"bank-row-bank_1"_s) != nullptr; }));
    auto *form = page->findChild<BankAccountsForm *>();
    // Counted after the seed and before the sheet is opened, so the difference at the end is this
    // test's own account.
    const std::size_t before = rig.api.data().bankAccounts.size();
    auto adding = showBankAccountSheet(form, rig.context(), false, std::nullopt);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"bank-adopt-book_banreservas"_s) != nullptr; }));
    rig.click(u"bank-adopt-book_banreservas"_s);
    rig.type(rig.find<TextFieldBox>(u"bank-number"_s)->field()->lineEdit(), u"1234"_s);
    ASSERT_TRUE(saveEnabled(rig, u"bank-save"_s));
    LostCreate lost{rig, u"/pos/bank-accounts"_s};
    lost.loseTwice();
    rig.click(u"bank-save"_s);
    // The switch for the default account and the choice of kind are locked along with the text
    // fields.
    lost.expectLocked({u"bank-number"_s, u"bank-holder"_s, u"bank-kind"_s, u"bank-default"_s}, u"bank-save"_s);
    rig.click(u"bank-save"_s);
    // The task from the first opening is still the one waited for: the lost answers did not end
    // it, and it gives the new list only after "Try again" succeeds.
    const auto added = test::waitFor(std::move(adding));
    ASSERT_TRUE(added.has_value());
    lost.expectOneKey(3);
    EXPECT_EQ(rig.api.data().bankAccounts.size(), before + 1);
}

}  // namespace
}  // namespace ovra::test
