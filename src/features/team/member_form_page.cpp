/*
 * Builds the full-screen page for adding or editing a team member and turns taps and typing into
 * calls on a MemberFormFlow, which holds the draft. The constructor creates the widgets once,
 * mostly without text; render_ then fills in words, visibility and enabled state from the flow
 * whenever the watcher calls it. Control handlers write to the flow and leave the redraw to that
 * path. Closing, picking a PIN, upgrading a role and saving are asynchronous: each starts a sheet
 * or an action and finishes in a callback. The flow must be opened before its draft is read, and
 * the watcher started after the widgets exist.
 */
#include "features/team/member_form_page.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/theme/spacing.h"
#include "core/ui_rules/initials.h"
#include "features/settings/settings_scaffold.h"
#include "features/team/pin_setup_screen.h"
#include "features/team/team_logic.h"
#include "features/team/team_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/lists/keyed_section.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/form_lock.h"
#include "widgets/overlay/run_action.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = team_texts;

namespace {
constexpr int kMemberColumn = 960;        // the cards beside the preview on a wide window
constexpr int kMemberPreviewAvatar = 56;  // the avatar of the preview card
constexpr int kMemberBottomWidth = 560;   // the save button's widest

// The colour the preview's avatar takes: the chosen template's, else the member's role's.
QString previewColor(const MemberFormInputs &inputs, const MemberDraft &draft) {
    // A custom role skips the template lookup, as does a template without a colour, and both fall
    // back to the member's stored role. A member stored as a coloured cashier and switched to
    // custom keeps the cashier colour; a new person on custom gets an empty string, which
    // roleColor receives together with the accent colour.
    if (draft.roleKey != kRoleCustom)
        if (const auto chosen = inputs.team.templateFor(draft.roleKey); chosen && chosen->color) return *chosen->color;
    if (inputs.member && inputs.member->role.color) return *inputs.member->role.color;
    return {};
}
}  // namespace

QCoro::Task<std::optional<bool>> showMemberForm(QWidget *over, ScreenContext context, TeamData team,
                                                std::optional<TeamMember> member) {
    // Context, team and member are captured by value, so the builder holds its own copies and does
    // not lean on the caller's objects.
    auto build = [context, team, member]() -> QWidget * { return new MemberFormPage(context, team, member); };
    auto showing = showAppFullScreen<bool>(over, std::move(build));
    co_return co_await std::move(showing);
}

// Sets up everything that stays the same for the life of the page. Most texts are left empty here
// because render_ writes them, which also lets them follow a change of language; the field's label
// and hint and the close tooltip are the ones set here.
MemberFormPage::MemberFormPage(ScreenContext context, TeamData team, std::optional<TeamMember> member, QWidget *parent)
    : QWidget(parent), context_(context), opening_(context.openFlow(memberFormFlowProvider)) {
    setObjectName(u"team-member-form"_s);
    // Lets the page itself hold keyboard focus, so keyPressEvent can see Escape even when no field
    // is focused.
    setFocusPolicy(Qt::StrongFocus);
    const AppLocalizations &l10n = context_.texts();
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(opening_.cell());
    // Must come before the first read of the flow: editing() just below and the name put into the
    // field both depend on the inputs given here. The team and member are moved out, so later code
    // reads them through flow()->inputs().
    flow()->open(MemberFormInputs{.team = std::move(team), .member = std::move(member)});
    const bool editing = flow()->editing();

    auto *close = new CloseCircleButton([this] { close_(); }, ButtonHeight::compact);
    close->setObjectName(u"team-form-close"_s);
    close->setToolTip(l10n.tr(texts::close));
    header_ = new PageHeader;
    status_ = new StatusPill(QString(), StatusTone::neutral);
    status_->setObjectName(u"team-form-status"_s);
    header_->setStatus(status_);

    // Details.
    name_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::name),
                                                 .hint = l10n.tr(texts::nameHint),
                                                 .onChanged = [this](const QString &t) { flow()->setName(t); },
                                                 .autofocus = !editing,
                                                 .autocorrect = false,
                                                 .maxLength = kMemberNameMax});
    name_->setObjectName(u"team-name"_s);
    // The field is filled only here. render_ leaves it alone, so a redraw during typing does not
    // rewrite the text or move the cursor.
    name_->setText(flow()->draft().name);
    detailsCard_ = new SettingsCard(name_);

    // Role.
    roleNote_ = new AppText(QString(), TextRole::caption);
    roleNote_->setMaxLines(0);
    std::vector<LayoutItem> roleItems{roleNote_};
    for (const RoleOption &option : roleOptions(l10n)) {
        // The handler needs its own copy of the key, because the option it comes from is gone once
        // the loop ends.
        const QString key = option.key;
        auto *card = new SettingsOptionCard([this, key] { flow()->setRole(key); });
        card->setObjectName(u"team-role-"_s + key);
        // The cards are stored in the order of roleOptions(), and render_ pairs them with a fresh
        // list by index. The list must keep the same length and order between the two calls.
        roleOptions_.push_back(card);
        roleItems.push_back(card);
    }
    upgradeButton_ = new AppButton(u"update"_s, QString(), kSecondaryButton.withHeight(ButtonHeight::regular));
    upgradeButton_->setObjectName(u"team-role-upgrade"_s);
    connect(upgradeButton_, &QAbstractButton::clicked, this, [this] { upgrade_(); });
    roleItems.push_back(upgradeButton_);
    roleCard_ = new SettingsCard(colWidget(Space::m, roleItems));

    // Permissions.
    permissions_ =
        new KeyedSection<PermissionsKey>([this](const PermissionsKey &key) { return buildPermissions_(key); });
    permissionsCard_ = new SettingsCard(permissions_);

    // PIN.
    pinText_ = new AppText(QString(), TextRole::secondary);
    pinText_->setMaxLines(0);
    pinChoose_ = new AppText(QString(), TextRole::label);
    pinReadyText_ = new AppText(QString(), textRoleStyle(TextRole::bodyStrong), &AppColors::success);
    pinReady_ = rowWidget(Space::xs, {new AppIcon(u"check_circle"_s, 20, &AppColors::success), pinReadyText_});
    pinButton_ =
        new AppButton(u"pin"_s, QString(), kSecondaryButton.withHeight(ButtonHeight::regular).withExpand(false));
    pinButton_->setObjectName(u"team-pin-pick"_s);
    connect(pinButton_, &QAbstractButton::clicked, this, [this] { pickPin_(); });
    pinRow_ = rowWidget(Space::m, {pinReady_, stretch(), pinButton_});
    pinCard_ = new SettingsCard(colWidget(Space::s, {pinText_, pinChoose_, pinRow_}));

    // Access.
    accessText_ = new AppText(QString(), TextRole::secondary);
    accessText_->setMaxLines(0);
    accessSwitch_ = new SettingsSwitchRow;
    accessSwitch_->setObjectName(u"team-access"_s);
    accessSwitch_->setOnChanged([this](bool on) { flow()->setActive(on); });
    accessCard_ = new SettingsCard(colWidget(Space::s, {accessText_, accessSwitch_}));
    // Set once, since a form does not switch between adding and editing. render_ changes only what
    // is inside the card.
    accessCard_->setVisible(editing);

    // Preview.
    previewLabel_ = new AppText(QString(), TextRole::caps);
    // The avatar is drawn from the key alone: name and colour. Anything else that should alter its
    // look has to become part of AvatarKey, or a change in it would go unnoticed.
    avatar_ = new KeyedSection<AvatarKey>([](const AvatarKey &key) -> QWidget * {
        return new PersonAvatar(key.name, kMemberPreviewAvatar, roleColor(key.color, AppColors::accent()));
    });
    previewName_ = new AppText(QString(), TextRole::itemTitle);
    previewName_->setObjectName(u"team-preview-name"_s);
    previewRole_ = new AppText(QString(), TextRole::secondary);
    previewLock_ = new AppIcon(u"lock"_s, 22, &AppColors::success);
    auto *previewCard = new AppCard(
        rowWidget(Space::m, {avatar_, grow(colWidget(Space::xxs, {previewName_, previewRole_})), previewLock_}),
        Space::all(Space::l));
    auto *preview = colWidget(Space::s, {previewLabel_, previewCard, stretch()});

    auto *cards =
        colWidget(Space::xxl, {header_, detailsCard_, roleCard_, permissionsCard_, pinCard_, accessCard_, stretch()});
    auto *split = new PreviewSplit(6, 4);
    split->setBody(cards);
    split->setPreview(preview);
    auto *scroll = kitScrollArea();
    scroll->setWidget(wideColumn(colWidget(0, {split}, {.margins = Space::hv(Space::xl, Space::s)}), kMemberColumn));
    saveButton_ = new AppButton(QString(), kFilledButton);
    saveButton_->setObjectName(u"team-save"_s);
    saveButton_->setMaximumWidth(kMemberBottomWidth);
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { save_(); });
    // Takes the cards that hold input plus the save button, so both must exist by now. The header
    // and the preview are left out because they take no input. A new input card has to be added to
    // this list too.
    lock_ = std::make_unique<FormLock>(
        std::vector<QWidget *>{detailsCard_, roleCard_, permissionsCard_, pinCard_, accessCard_}, saveButton_);
    // The last item of the column is the stretch, so inserting at count() - 1 puts the notice
    // right under the access card and keeps the stretch at the bottom. The cast relies on
    // colWidget using a box layout.
    static_cast<QBoxLayout *>(cards->layout())->insertWidget(cards->layout()->count() - 1, lock_->notice());
    auto *top = rowWidget(Space::m, {close, stretch()}, {.margins = Space::hv(Space::xl, Space::l)});
    auto *bottom =
        rowWidget(0, {aligned(saveButton_, Qt::AlignHCenter, 1)}, {.margins = Space::hv(Space::xl, Space::l)});
    setLayout(col(0, {top, grow(scroll), new Hairline, bottom}));
    // Comes last because render_ uses nearly every member assigned above, lock_ and saveButton_
    // included; a render before that would follow unset pointers.
    screen_->start();
}

// Hands out shared ownership. The actions below capture the result, so the flow lives as long as a
// running request even if the page is closed meanwhile.
std::shared_ptr<MemberFormFlow> MemberFormPage::flow() const {
    return opening_.notifier();
}

void MemberFormPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

// Escape takes the same path as the close button, so unsaved changes get the same question. The
// event stops here; other keys go on to the base class.
void MemberFormPage::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close_();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Builds one switch per assignable permission, under its group title. The switch positions come
// from the key and not from the draft, so the rows match the key they were built for.
QWidget *MemberFormPage::buildPermissions_(const PermissionsKey &key) {
    const AppLocalizations &l10n = context_.texts();
    const bool you = flow()->isYou();
    auto *intro = new AppText(l10n.tr(texts::checkWhat), TextRole::secondary);
    std::vector<LayoutItem> items{intro};
    for (const PermissionGroup &group : permissionGroups(l10n, flow()->inputs().team.assignablePermissions)) {
        items.push_back(new AppText(group.title.toUpper(), TextRole::caps));
        for (const QString &permission : group.permissions) {
            // For the signed-in person the "pos.team" row shows as on whatever the set holds, and
            // gets no handler, so it cannot change the draft. With an empty set, your own form
            // shows that row on and the others off; for somebody else they are all off.
            const bool locked = you && permission == kTeamPermission;
            auto *row = new SettingsSwitchRow;
            row->setObjectName(u"team-perm-"_s + permission);
            row->setTexts(permissionLabel(l10n, permission), locked ? l10n.tr(texts::cannotRemoveSelf) : QString());
            row->setValue(locked || key.custom.contains(permission));
            if (!locked) row->setOnChanged([this, permission](bool on) { flow()->setPermission(permission, on); });
            items.push_back(row);
        }
    }
    return colWidget(Space::s, items);
}

// Redraws the whole page from the flow and changes nothing in it, so it can run at any time and as
// often as needed. Each conditional widget gets its visibility set on every pass, in both
// directions, so no state is left over from the previous one.
void MemberFormPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const auto flow = this->flow();
    const MemberDraft draft = flow->draft();
    const MemberFormInputs &inputs = flow->inputs();
    const bool editing = flow->editing();
    const bool owner = flow->isOwner();
    const bool you = flow->isYou();

    header_->setTitle(editing ? inputs.member->name : l10n.tr(texts::newEmployee));
    header_->setSubtitle(l10n.tr(editing ? texts::editSubtitle : texts::newSubtitle));
    if (!editing) {
        // A new person is ready with a valid name, a chosen PIN and a custom set that is not
        // invalid. An existing member needs no such check, so the pill tells only whether the
        // draft differs from the saved value.
        const bool ready = memberNameValid(draft) && draft.pin && !memberCustomInvalid(draft);
        status_->setLabel(l10n.tr(ready ? texts::readyToAdd : texts::missingDetails));
        status_->setTone(ready ? StatusTone::success : StatusTone::neutral);
    } else {
        status_->setLabel(l10n.tr(flow->dirty() ? texts::unsaved : texts::saved));
        status_->setTone(flow->dirty() ? StatusTone::warning : StatusTone::success);
    }

    detailsCard_->setLabel(l10n.tr(texts::details));
    roleCard_->setLabel(l10n.tr(texts::role));
    roleNote_->setVisible(owner || you);
    // The owner's note wins when the owner opens their own form, where both conditions hold.
    roleNote_->setText(owner ? l10n.tr(texts::ownerRoleNote) : l10n.tr(texts::selfRoleNote));
    const std::vector<RoleOption> options = roleOptions(l10n);
    for (std::size_t i = 0; i < options.size(); ++i) {
        roleOptions_[i]->setTexts(options[i].title, options[i].body);
        roleOptions_[i]->setSelected(options[i].key == draft.roleKey);
        // The owner's role cannot be changed by anyone. In your own form cashier is blocked while
        // supervisor and custom stay open, so you cannot pick the cashier role for yourself.
        roleOptions_[i]->setTappable(!owner && !(you && options[i].key == kRoleCashier));
    }
    // The role as the team list has it, matched by id. It supplies the name on the upgrade button,
    // and without a match there is no offer.
    std::optional<TeamRole> stored;
    if (editing)
        for (const TeamRole &role : inputs.team.roles)
            if (role.id == inputs.member->role.id) stored = role;
    // The offer stands only while the draft still has the member's own role: an outdated cashier
    // switched to supervisor in the form loses the button, and gets it back on returning to
    // cashier. Once `upgraded` is set it stays hidden.
    const bool offerUpgrade = editing && !flow->extra().upgraded && inputs.member->role.isOutdated() &&
                              draft.roleKey == inputs.member->role.key && stored.has_value();
    upgradeButton_->setVisible(offerUpgrade);
    if (stored) upgradeButton_->setText(l10n.tr(texts::upgradeTo).arg(stored->name));

    const bool custom = draft.roleKey == kRoleCustom && !owner;
    permissionsCard_->setVisible(custom);
    permissionsCard_->setLabel(l10n.tr(texts::permissions));
    // The language is part of the key because the rows carry translated labels; with the set
    // alone, a change of language would give an equal key.
    if (custom) permissions_->show(PermissionsKey{.custom = draft.custom, .language = l10n.localeName()});

    pinCard_->setLabel(l10n.tr(texts::pin));
    // Only the owner can change the owner's PIN. In the owner's own form this is false, so the PIN
    // row is shown there.
    const bool ownerPinLocked = owner && !you;
    pinText_->setText(l10n.tr(ownerPinLocked ? texts::ownerPinOnly : texts::pinText));
    pinChoose_->setVisible(!editing && !draft.pin);
    pinChoose_->setText(l10n.tr(texts::choosePinToAdd));
    pinRow_->setVisible(!ownerPinLocked);
    // The page shows only that a PIN has been chosen, not its digits.
    pinReady_->setVisible(draft.pin.has_value());
    pinReadyText_->setText(l10n.tr(texts::pinReady));
    pinButton_->setText(l10n.tr(!editing && !draft.pin ? texts::choosePin : texts::changePin));

    accessCard_->setLabel(l10n.tr(texts::access));
    accessText_->setVisible(owner || you);
    accessText_->setText(l10n.tr(owner ? texts::ownerAlways : texts::selfAccess));
    // The exact opposite of the text above for an existing member: either the explanation or the
    // switch is visible, never both.
    accessSwitch_->setVisible(editing && !owner && !you);
    accessSwitch_->setTexts(l10n.tr(texts::canSignIn), l10n.tr(texts::canSignInSub));
    accessSwitch_->setValue(draft.active);

    const QString shownName = draft.name.trimmed();
    previewLabel_->setText(l10n.tr(texts::previewLabel).toUpper());
    avatar_->show(AvatarKey{.name = shownName, .color = previewColor(inputs, draft)});
    previewName_->setText(shownName.isEmpty() ? l10n.tr(texts::employeeName) : shownName);
    previewName_->setColorRole(shownName.isEmpty() ? ColorRole(&AppColors::muted) : ColorRole(&AppColors::ink));
    previewRole_->setText(roleTitle(l10n, draft.roleKey));
    // The lock is closed for a PIN waiting in the draft as well as for one the member already has,
    // so it shows how things will stand after the save.
    const bool hasPin = draft.pin.has_value() || (editing && inputs.member->hasPin);
    previewLock_->setName(hasPin ? u"lock"_s : u"lock_open"_s);
    previewLock_->setColor(hasPin ? ColorRole(&AppColors::success) : ColorRole(&AppColors::muted));

    // The save button's label is handed over here, and the page sets it nowhere else. Setting it
    // directly on the button would compete with the lock.
    lock_->render(flow->unknown(), l10n.tr(editing ? texts::saveChanges : texts::addEmployee), l10n);
    saveButton_->setEnabled(flow->canSend());
    saveButton_->setBusy(flow->busy());
}

// Closes at once when the draft is unchanged or a request is running, and otherwise asks first.
// Both ways out complete the sheet with false, which means nothing was saved through it.
void MemberFormPage::close_() {
    const auto flow = this->flow();
    if (flow->busy() || !flow->dirty()) {
        closeSheet(this, false);
        return;
    }
    // This form's own question ("Discard your changes?"), asked by the kit while the form holds a change.
    MemberFormFlow::Ask ask = [this]() -> QCoro::Task<bool> {
        const AppLocalizations &l10n = context_.texts();
        return confirmSheet(this, l10n.tr(texts::discard), l10n.tr(texts::keepEditing), u"edit_off"_s,
                            l10n.tr(texts::discardTitle),
                            ConfirmSheetOptions{.body = l10n.tr(texts::discardBody), .destructive = true});
    };
    afterSheet(this, flow->confirmLeave(std::move(ask)), [this](bool discard) {
        if (discard) closeSheet(this, false);
    });
}

// The setup screen addresses the person by the trimmed name, or by a general word while the name
// is blank. Backing out returns no PIN and leaves an earlier choice in the draft; a chosen one
// waits there until save_.
void MemberFormPage::pickPin_() {
    const QString name = flow()->draft().name.trimmed();
    QCoro::Task<std::optional<QString>> picking =
        showPinSetup(this, context_, name.isEmpty() ? context_.texts().tr(texts::employeeName) : name);
    afterSheet(this, std::move(picking), [this](const std::optional<QString> &pin) {
        if (pin) flow()->setPin(*pin);
    });
}

// Sends the upgrade straight away, apart from the save button. The role id is copied before the
// action starts; it would be empty for a new person, but the button is hidden in that case.
void MemberFormPage::upgrade_() {
    const auto flow = this->flow();
    const QString roleId = flow->inputs().member ? flow->inputs().member->role.id : QString();
    const ScreenContext ctx = context_;
    startAction(this, [flow, roleId] { return flow->upgradeRole(roleId); },
                {.busyButton = upgradeButton_,
                 .onSuccess = [this, ctx] { AppToast::of(this).success(ctx.texts().tr(texts::permissionsUpdated)); }});
}

void MemberFormPage::save_() {
    const auto flow = this->flow();
    const MemberFormInputs &inputs = flow->inputs();
    // Checked again here, since the button's enabled state dates from the last render and the flow
    // may have moved on since.
    if (!flow->canSend()) return;
    const AppLocalizations &l10n = context_.texts();
    ActionOptions options;
    const TeamMemberChanges changes = memberChanges(inputs, flow->draft());
    // Worked out only to decide whether to ask; the flow's own save does the sending. The question
    // comes when access goes from on to off: an absent value (access untouched) or true goes ahead
    // without it. A new person has no changes at all, so inputs.member is set inside this branch.
    if (changes.active == false) {
        const QString stored = inputs.member->name;
        options.confirm = ConfirmFirst{.title = l10n.tr(texts::turnOffTitle).arg(stored),
                                       .confirmLabel = l10n.tr(texts::turnOff).arg(stored),
                                       .cancelLabel = l10n.tr(texts::keepAccess),
                                       .icon = u"person_off"_s,
                                       .sheet = {.body = l10n.tr(texts::turnOffBody),
                                                 .destructive = true,
                                                 .points = {{u"history"_s, l10n.tr(texts::turnOffPointHistory)},
                                                            {u"logout"_s, l10n.tr(texts::turnOffPointShift)},
                                                            {u"restore"_s, l10n.tr(texts::turnOffPointRestore)}}}};
    }
    // Gives the refusal about the last manager its own sentence. Other failures return nothing and
    // so bring no wording from here.
    options.describe = [](const std::exception_ptr &error, const AppLocalizations &words) -> std::optional<QString> {
        const auto *refused = failureAs<ApiException>(error);
        if (refused && refused->code() == u"TEAM_LAST_MANAGER") return words.tr(texts::lastManager);
        return std::nullopt;
    };
    options.onFailure = toastUnlessUnknown(this);  // an unknown outcome is said under the cards
    // Both names are copied before the save so the toast does not depend on the flow afterwards.
    // Adding uses the typed name, the other messages the old one: renaming "Till 1" to "Till 2"
    // along with a new PIN reports the PIN change for "Till 1".
    const QString storedName = inputs.member ? inputs.member->name : QString();
    const QString newName = flow->draft().name.trimmed();
    const ScreenContext ctx = context_;
    // Shown on the navigator and captures only the context, not the page, because the register is
    // about to leave this screen for the roster.
    auto saying = [ctx] { AppToast::of(&ctx.navigator()).success(ctx.texts().tr(texts::ownPinChanged)); };
    startAction(
        this, [flow, saying] { return flow->save(saying); }, std::move(options),
        [this, ctx, storedName, newName](const std::optional<MemberSaved> &saved) {
            // No value means the flow had nothing to send, so the form stays open without a toast.
            if (!saved) return;
            const AppLocalizations &words = ctx.texts();
            QString message;
            switch (*saved) {
                case MemberSaved::added:
                    message = words.tr(texts::canNowSignIn).arg(newName);
                    break;
                case MemberSaved::ownPinChanged:
                    break;  // said before the shift ended
                case MemberSaved::pinChanged:
                    message = words.tr(texts::pinChanged).arg(storedName);
                    break;
                case MemberSaved::accessOff:
                    message = words.tr(texts::noLongerSignIn).arg(storedName);
                    break;
                case MemberSaved::accessOn:
                    message = words.tr(texts::signInAgain).arg(storedName);
                    break;
                case MemberSaved::changes:
                    message = words.tr(texts::changesSaved);
                    break;
            }
            // The message stays empty for your own PIN, so it is not announced twice. The toast
            // goes on the navigator because the page closes on the next line.
            if (!message.isEmpty()) AppToast::of(&ctx.navigator()).success(message);
            closeSheet(this, true);
        });
    // Draws the page right away with whatever state the started action has left in the flow,
    // without waiting for the watcher's next call.
    screen_->renderNow();
}

}  // namespace ovra
