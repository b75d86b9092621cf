// Pictures of the team page, the member form and the PIN setup screen in light and dark, Spanish and English, at
// both window sizes, under <build>/screenshots/, for people to look at.

#include "core/async/detach.h"
#include "core/state/admin/admin_cells.h"
#include "features/team/member_form_page.h"
#include "features/team/pin_setup_screen.h"
#include "features/team/team_page.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/signed_in_rig.h"
#include "support/screenshots/screenshots.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// Makes the session the scenes share: the owner signed in, and the barber's access turned off in
// the fake data before anything loads. It has no parent yet; showTeam() gives it one, and until
// then the caller owns it.
ShotSession *ownerTeam(FakeClock &clock) {
    return new ShotSession(nullptr, clock, [](FakeApi &api) { api.data().employee(u"emp_barber"_s)->active = false; },
                           {}, {.id = u"emp_owner"_s, .pin = u"2580"_s});
}

QWidget *showTeam(ScreenshotScene &scene, ShotSession *bits) {
    QWidget *page = new TeamPage(bits->context(scene.navigator));
    // The page becomes the session's parent, so Qt deletes the session together with the page that
    // uses it.
    bits->setParent(page);
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    // The form scenes dereference the team's value right after this call, so it has to be loaded
    // here.
    bits->settle([bits] { return bits->scope->read(teamProvider).hasValue(); }, 3000);
    bits->idle();
    return page;
}

// Needs a loaded team. An unknown id gives nullopt, which showMemberForm() takes as a new person,
// so a mistyped id would picture the wrong form.
std::optional<TeamMember> memberOf(ShotSession *bits, const QString &id) {
    const AsyncValue<TeamData> team = bits->scope->read(teamProvider);
    for (const auto &m : team.value()->members)
        if (m.id == id) return m;
    return std::nullopt;
}

OVRA_PAGE_SCREENSHOT(team, "team") {
    showTeam(scene, ownerTeam(scene.clock));
}

OVRA_PAGE_SCREENSHOT(team_new_member, "team-member-new") {
    auto *bits = ownerTeam(scene.clock);
    QWidget *page = showTeam(scene, bits);
    const TeamData team = *bits->scope->read(teamProvider).value();
    // Nothing in the scene closes the form, so its result is not awaited; idle() then lets it
    // appear before the picture.
    ovra::detach(showMemberForm(page, bits->context(scene.navigator), team, std::nullopt), u"shot"_s);
    bits->idle();
}

OVRA_PAGE_SCREENSHOT(team_edit_custom, "team-member-custom") {
    auto *bits = ownerTeam(scene.clock);
    QWidget *page = showTeam(scene, bits);
    const TeamData team = *bits->scope->read(teamProvider).value();
    ovra::detach(showMemberForm(page, bits->context(scene.navigator), team, memberOf(bits, u"emp_barber"_s)),
                 u"shot"_s);
    bits->idle();
}

OVRA_PAGE_SCREENSHOT(team_pin, "team-pin-setup") {
    auto *bits = ownerTeam(scene.clock);
    QWidget *page = showTeam(scene, bits);
    ovra::detach(showPinSetup(page, bits->context(scene.navigator), u"Rosa Martínez"_s), u"shot"_s);
    bits->idle();
}

TEST(TeamScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // Four scenes, each in two themes, two languages and two window sizes: 4 × 2 × 2 × 2 = 32.
    // Another scene adds eight.
    EXPECT_EQ(files.size(), 32u);
    // QFileInfo gives size 0 for a file that does not exist, so this catches missing pictures as
    // well as empty ones.
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test
