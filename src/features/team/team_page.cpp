/*
 * Draws the team settings page from the session context, which decides the permission, and the
 * team data, which fills the rest. render_ brings the page up to date: it hands keys to the head
 * and roles sections and rows to the people list, whose callbacks build the widgets. Taps lead the
 * other way, to the member form or a role upgrade, and a form that saved invalidates teamProvider.
 * The team is not read before the permission is known to be there.
 */
#include "features/team/team_page.h"

#include "core/async/clock.h"
#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/ui_rules/initials.h"
#include "features/team/member_form_flow.h"
#include "features/team/member_form_page.h"
#include "features/team/team_logic.h"
#include "features/team/team_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/avatars.h"
#include "widgets/lists/keyed_section.h"
#include "widgets/lists/list_section.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QGraphicsOpacityEffect>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = team_texts;

namespace {
constexpr int kTeamColumn = 1040;      // people beside the roles card on a wide window
constexpr int kTeamAvatar = 48;        // a member's avatar on their card
constexpr int kTeamSkeletonCard = 84;  // one placeholder card while the team loads

// The people of the team as the list shows them: a reload keeps the team on screen, and only a team never read
// shows the failure.
AsyncValue<std::vector<TeamMember>> teamPeople(const AsyncValue<TeamData> &team) {
    // The order of these tests matters: a value that stands beside an error still gives data. Only
    // the members are passed on, since the list has no use for the roles.
    if (team.value()) return AsyncValue<std::vector<TeamMember>>::data(team.value()->members);
    if (team.hasError()) return AsyncValue<std::vector<TeamMember>>::error(team.error());
    return AsyncValue<std::vector<TeamMember>>::loading();
}

// Reloads the team after a form that saved, whether or not the page is still there to show it.
QCoro::Task<> reloadTeamAfterForm(QCoro::Task<std::optional<bool>> form, ScreenContext context) {
    // The form and the context are parameters taken by value, so the coroutine's frame owns them
    // and nothing here refers to the page. An empty result or false leaves the team as it is.
    const std::optional<bool> saved = co_await form;
    if (saved && *saved) context.scope().invalidate(teamProvider);
}

QString peopleText(const AppLocalizations &l10n, std::size_t count) {
    return l10n.tr(texts::people, static_cast<long long>(count));
}
}  // namespace

TeamPage::TeamPage(ScreenContext context, QWidget *parent) : AdminScreen(context, parent), context_(context) {
    setObjectName(u"team-page"_s);
    setContentMaxWidth(kTeamColumn);
    count_ = new StatusPill(QString(), StatusTone::neutral, u"group"_s);
    count_->setObjectName(u"team-count"_s);
    header()->setStatus(count_);
    notice()->setObjectName(u"team-no-permission"_s);
    head_ = new KeyedSection<HeadKey>([this](const HeadKey &key) { return buildHead_(key); });
    // Made without a text because render_ sets it on each pass with the permission, in the
    // language then in force.
    emptyAdd_ = new AppButton(u"person_add"_s, QString(), kFilledButton.withExpand(false));
    connect(emptyAdd_, &QAbstractButton::clicked, this, [this] { open_(std::nullopt); });
    people_ = new ListSection<TeamMember>(
        {.row = [this](const TeamMember &member) { return memberCard_(member); },
         .onRetry = [this] { context_.scope().invalidate(teamProvider); }},
        {.faces = {.skeletonRows = 3,
                   .skeletonRowHeight = kTeamSkeletonCard,
                   .emptyIcon = u"group"_s,
                   .emptyTexts =
                       [](const AppLocalizations &l10n) {
                           return EmptyTexts{l10n.tr(texts::emptyTitle), l10n.tr(texts::emptyMessage)};
                       },
                   .emptyAction = emptyAdd_},
         .rowSpacing = Space::m});
    people_->setObjectName(u"team-people"_s);
    people_->errorView()->setObjectName(u"team-error"_s);
    people_->emptyView()->setObjectName(u"team-empty"_s);
    body_ = colWidget(Space::m, {head_, people_});
    roles_ = new KeyedSection<BodyKey>([this](const BodyKey &key) { return buildRoles_(key); });
    setBody(body_);
    setPreview(roles_);
    // Comes last because render_ uses all the sections made above. Only the session context is
    // watched from the start; render_ adds the team itself.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(posContextProvider);
    screen_->start();
}

void TeamPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const bool may = canDo(context_.read(posContextProvider), kTeamPermission);
    setHeading(l10n.tr(texts::title), l10n.tr(texts::subtitle), may, l10n.tr(texts::noPermission));
    body_->setVisible(may);
    roles_->setVisible(may);
    // Leaves before teamProvider is touched. The count and the action sit in the header, outside
    // body_ and roles_, so hiding those two is not enough and both are taken away here.
    if (!may) {
        count_->setVisible(false);
        setAction(nullptr);
        return;
    }
    // The team is asked for only for people who may manage it.
    if (!watchingTeam_) {
        // render_ runs again on each change, and the flag keeps it from adding the same watch
        // twice. It stays set if the permission is lost later; the early return above then keeps
        // the team from being read.
        watchingTeam_ = true;
        screen_->watch(teamProvider);
    }
    const AsyncValue<TeamData> team = context_.read(teamProvider);
    // The language is part of both keys because the widgets built from them get their translated
    // texts only while being built. Without it, a key for the same team would compare equal after
    // a change of language.
    const BodyKey key{.team = team, .language = l10n.localeName()};
    head_->setVisible(team.value().has_value());
    // Without a team, loaded is false and the outdated list empty, and buildHead_ answers that key
    // with a blank widget.
    head_->show(HeadKey{.loaded = team.value().has_value(),
                        .outdated = team.value() ? team.value()->outdatedRoles() : std::vector<TeamRole>{},
                        .language = l10n.localeName()});
    emptyAdd_->setText(l10n.tr(texts::addEmployee));
    people_->setRows(teamPeople(team));
    roles_->show(key);
    count_->setVisible(team.value().has_value());
    if (team.value()) count_->setLabel(peopleText(l10n, team.value()->members.size()));
    // The add action is offered only beside a loaded team, because open_ does nothing without one.
    if (!team.value()) {
        setAction(nullptr);
    } else if (!add_) {
        // add_ is a QPointer, so it turns null by itself when the button is destroyed, and the
        // next render with a team makes a new one. While the button lives, only its text is
        // renewed.
        add_ = makeAdminAction(u"person_add"_s, l10n.tr(texts::addEmployee), [this] { open_(std::nullopt); });
        add_->setObjectName(u"team-add"_s);
        setAction(add_);
    } else {
        add_->setText(l10n.tr(texts::addEmployee));
    }
}

QWidget *TeamPage::buildHead_(const HeadKey &key) {
    if (!key.loaded) return new QWidget;
    std::vector<LayoutItem> parts;
    // Upgrade cards go above the label: with two outdated roles the order is card, card, label,
    // and with none the label stands alone.
    for (const TeamRole &role : key.outdated) parts.push_back(outdatedCard_(role));
    parts.push_back(new SectionLabel(context_.texts().tr(texts::peopleSection)));
    return colWidget(Space::m, parts);
}

QWidget *TeamPage::memberCard_(const TeamMember &member) {
    const AppLocalizations &l10n = context_.texts();
    auto *avatar = new PersonAvatar(member.name, kTeamAvatar,
                                    roleColor(member.role.color.value_or(QString()), AppColors::accent()));
    if (!member.active) {
        // Only the avatar is dimmed, while the name turns muted through its colour, so the status
        // pill keeps its full strength. The avatar owns the effect and deletes it.
        auto *dim = new QGraphicsOpacityEffect(avatar);
        dim->setOpacity(0.5);
        avatar->setGraphicsEffect(dim);
    }
    auto *name = new AppText(member.name, textRoleStyle(TextRole::itemTitle),
                             member.active ? &AppColors::ink : &AppColors::muted);
    std::vector<LayoutItem> nameRow{name};
    if (member.isYou) nameRow.push_back(new StatusPill(l10n.tr(texts::you), StatusTone::accent));
    if (member.isOwner) nameRow.push_back(new StatusPill(l10n.tr(texts::owner), StatusTone::info));
    nameRow.push_back(stretch());
    auto *role = new AppText(member.role.name, TextRole::secondary);
    // Each case must set this pointer, as it is used right after the switch; a new MemberStatus
    // value needs its own case here.
    StatusPill *status = nullptr;
    switch (memberStatus(member, context_.clock().now())) {
        case MemberStatus::noAccess:
            status = new StatusPill(l10n.tr(texts::statusNoAccess), StatusTone::neutral);
            break;
        case MemberStatus::noPin:
            status = new StatusPill(l10n.tr(texts::statusNoPin), StatusTone::warning);
            break;
        case MemberStatus::locked:
            status = new StatusPill(l10n.tr(texts::statusLocked), StatusTone::danger);
            break;
        case MemberStatus::pinLength:
            // memberStatus answers pinLength only when the member has one, so the optional holds a
            // value here.
            status = new StatusPill(l10n.tr(texts::statusPinLength).arg(*member.pinLength), StatusTone::success);
            break;
        case MemberStatus::hasPin:
            status = new StatusPill(l10n.tr(texts::statusHasPin), StatusTone::success);
            break;
    }
    status->setObjectName(u"team-member-status"_s);
    auto *lines = colWidget(Space::xs, {rowWidget(Space::s, nameRow), role, aligned(status, Qt::AlignLeft)});
    auto *row = rowWidget(Space::m, {avatar, grow(lines), new AppIcon(u"chevron_right"_s, 22, &AppColors::muted)});
    // The handler keeps its own copy of the member, because the reference need not outlive this
    // call. The form therefore opens with the person as this card shows them.
    auto *card = new AppCard(row, Space::all(Space::l), AppCardOptions{.onTap = [this, member] { open_(member); }});
    card->setObjectName(u"team-member-"_s + member.id);
    card->setAccessibleName(member.name);
    card->setCursor(Qt::PointingHandCursor);
    return card;
}

QWidget *TeamPage::outdatedCard_(const TeamRole &role) {
    const AppLocalizations &l10n = context_.texts();
    auto *title = new AppText(l10n.tr(texts::outdatedTitle).arg(role.name), TextRole::bodyStrong);
    title->setMaxLines(0);
    auto *body = new AppText(l10n.tr(texts::outdatedBody), TextRole::secondary);
    body->setMaxLines(0);
    auto *upgrade = makeAdminSecondaryAction(u"update"_s, l10n.tr(texts::upgradeTo).arg(role.name),
                                             [this, role] { upgrade_(role); });
    upgrade->setObjectName(u"team-upgrade-"_s + role.id);
    auto *content = rowWidget(Space::m, {aligned(new AppIcon(u"update"_s, 24, &AppColors::warning), Qt::AlignTop),
                                         grow(colWidget(Space::s, {title, body, aligned(upgrade, Qt::AlignLeft)}))});
    auto *card = new AppCard(content, Space::all(Space::l),
                             AppCardOptions{.color = &AppColors::sunken, .borderColor = &AppColors::line});
    card->setObjectName(u"team-outdated-"_s + role.key);
    return card;
}

QWidget *TeamPage::buildRoles_(const BodyKey &key) {
    const AppLocalizations &l10n = context_.texts();
    if (!key.team.value()) return new QWidget;
    // A reference into the key, used only while the widgets are built. No handler made below
    // captures it, so nothing depends on the key afterwards.
    const TeamData &team = *key.team.value();
    std::vector<LayoutItem> rows;
    // The rows come from the role options and not from the members, so a role nobody holds still
    // gets its row. Members are matched by role key; one whose key fits no option is counted in no
    // row, and the rows can then add up to less than the header's count.
    for (const RoleOption &option : roleOptions(l10n)) {
        // A line goes before each row but the first: three options give five items, with no line
        // at either end.
        if (!rows.empty()) rows.push_back(new Hairline);
        const auto count = std::count_if(team.members.begin(), team.members.end(),
                                         [&option](const TeamMember &m) { return m.role.key == option.key; });
        auto *title = new AppText(option.title, TextRole::bodyStrong);
        auto *who = new AppText(count == 0 ? l10n.tr(texts::nobody) : peopleText(l10n, static_cast<std::size_t>(count)),
                                TextRole::small);
        who->setObjectName(u"team-role-count-"_s + option.key);
        auto *body = new AppText(option.body, TextRole::caption);
        body->setMaxLines(0);
        rows.push_back(colWidget(Space::xs, {rowWidget(Space::s, {grow(title), who}), body}));
    }
    auto *card = new AppCard(colWidget(Space::m, rows), Space::all(Space::l));
    return colWidget(Space::s, {new SectionLabel(l10n.tr(texts::rolesSection)), card, stretch()});
}

// No member means adding a person, and a member means editing that one. The team is read at the
// moment of the tap, so the form starts from the latest data and not from what a card was built
// with.
void TeamPage::open_(std::optional<TeamMember> member) {
    const AsyncValue<TeamData> team = context_.read(teamProvider);
    if (!team.value()) return;
    QCoro::Task<std::optional<bool>> form = showMemberForm(this, context_, *team.value(), std::move(member));
    // The click handler cannot wait for the form, so the wait goes on in a detached task that
    // holds the form's task and its own copy of the context.
    detach(reloadTeamAfterForm(std::move(form), context_), u"Member form"_s);
}

void TeamPage::upgrade_(const TeamRole &role) {
    // The action takes the scope's address and a copy of the id, and captures neither the page nor
    // the role. The role belongs to the handler of a card's button, which may be gone before the
    // upgrade ends.
    Scope *scope = &context_.scope();
    const QString id = role.id;
    const ScreenContext ctx = context_;
    startAction(this, [scope, id] { return upgradeTeamRole(*scope, id); },
                {.onSuccess = [this, ctx] { AppToast::of(this).success(ctx.texts().tr(texts::permissionsUpdated)); }});
}

}  // namespace ovra
