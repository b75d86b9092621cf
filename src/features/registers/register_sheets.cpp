/*
 * Builds the two bottom sheets for registers and runs the changes made from them. Each body opens
 * its own name form, whose busy flag disables the buttons and stops a second change from starting.
 * A ScreenWatcher on that form calls render_, and typing asks for a render directly. Changes go
 * through startAction to register_changes; a success shows a toast and closes the sheet with true,
 * which the show functions hand back to their caller.
 */
#include "features/registers/register_sheets.h"

#include "core/async/detach.h"
#include "features/registers/pairing_screen.h"
#include "features/registers/registers_flow.h"
#include "features/registers/registers_rules.h"
#include "features/registers/registers_texts.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = registers_texts;

namespace {
// Shared by both name fields, so a name typed when creating a register also fits when it is
// renamed.
constexpr int kNameMax = 40;

// An outlined action of the register sheet: full width, icon before the label.
constexpr ButtonStyle kSheetAction{.background = &AppColors::sunken,
                                   .foreground = &AppColors::ink,
                                   .disabledBackground = &AppColors::sunken,
                                   .disabledForeground = &AppColors::muted,
                                   .label = &button_styles::secondaryLabel,
                                   .minHeight = 52,
                                   .minWidth = 64,
                                   .horizontalPadding = 16,
                                   .expand = true};
}  // namespace

// The order of construction matters: render_ uses name_, create_ and lock_, so all three exist
// before the watcher is made and started. The field comes first, which is why its change handler
// has to cope with a missing watcher.
NewRegisterBody::NewRegisterBody(ScreenContext context, const QString &suggestion, QWidget *parent)
    : QWidget(parent), context_(context), opening_(context.openFlow(registerNameFormProvider)) {
    const AppLocalizations &l10n = context_.texts();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(Space::hv(Space::xxl, Space::m));
    name_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::nameLabel),
                                                 .onChanged =
                                                     [this](const QString &text) {
                                                         flow_()->setDraft(text);
                                                         // screen_ is still null while the constructor fills
                                                         // in the suggestion, and a render then would reach a
                                                         // create_ that does not exist yet.
                                                         if (screen_) screen_->renderNow();
                                                     },
                                                 .onSubmitted = [this](const QString &) { submit(); },
                                                 .autofocus = true,
                                                 .maxLength = kNameMax});
    name_->setObjectName(u"register-name"_s);
    name_->setText(suggestion);
    v->addWidget(name_);
    create_ = new AppButton(u"add"_s, l10n.tr(texts::create), kFilledButton);
    create_->setObjectName(u"register-create"_s);
    connect(create_, &QAbstractButton::clicked, this, [this] { submit(); });
    // Built after both widgets because it takes the field and the button; its notice sits in the
    // layout below the name.
    lock_ = std::make_unique<FormLock>(std::vector<QWidget *>{name_}, create_);
    v->addWidget(lock_->notice());
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(opening_.cell());
    screen_->start();
}

std::shared_ptr<RegisterNameForm> NewRegisterBody::flow_() const {
    return opening_.notifier();
}

void NewRegisterBody::render_() {
    // The button follows the text in the field rather than the draft in the form. A name of spaces
    // only trims to nothing and keeps it disabled.
    const FormState<QString> form = opening_.state();
    create_->setEnabled(!form.busy && !name_->text().trimmed().isEmpty());
    // form.unknown means a create was sent but its outcome could not be learnt; the lock is told
    // on every render, so it also lets go once the flag clears.
    lock_->render(form.unknown, context_.texts().tr(texts::create), context_.texts());
}

void NewRegisterBody::submit() {
    // Enter in the field lands here without passing the button, so the conditions that disable the
    // button are checked again.
    auto flow = flow_();
    const QString name = name_->text().trimmed();
    if (name.isEmpty() || flow->busy()) return;
    Scope *scope = &context_.scope();
    const QString created = context_.texts().tr(texts::created);
    // The action gets copies of the name and of this opening's write, and a pointer to the scope,
    // so the request itself never touches the widget. Passing the same write_ on each try is what
    // ties a repeated save to the first one; a fresh write per press could make a second register.
    const FormCreate<RegisterEntry> write = write_;
    startAction(this, [scope, name, write] { return register_changes::create(*scope, name, write); },
                {.busy = [flow](bool on) { flow->setBusy(on); },
                 .busyButton = create_,
                 .onFailure = formFailure(this, flow),
                 .onSuccess =
                     [this, created] {
                         AppToast::of(&context_.navigator()).success(created);
                         closeSheet(this, true);
                     }});
}

QCoro::Task<bool> showNewRegisterSheet(QWidget *over, ScreenContext context, QString suggestion) {
    const AppLocalizations &l10n = context.texts();
    // The texts are looked up before the sheet is built and captured by value, so the builder does
    // not depend on this function's references.
    const QString title = l10n.tr(texts::newTitle);
    const QString text = l10n.tr(texts::newText);
    QCoro::Task<std::optional<bool>> sheet =
        showAppSheet<bool>(over, [context, suggestion, title, text]() -> QWidget * {
            auto *body = new NewRegisterBody(context, suggestion);
            return new AppSheet({.icon = u"point_of_sale"_s,
                                 .title = title,
                                 .titleKey = u"new-register-title"_s,
                                 .subtitle = text,
                                 .child = body,
                                 .actions = {body->createButton()}});
        });
    // A sheet closed without a result yields no value, which counts as nothing changed and becomes
    // false.
    const std::optional<bool> changed = co_await std::move(sheet);
    co_return changed.value_or(false);
}

// Which buttons exist is settled here from the entry as it was at opening. The register this
// device runs as gets only the rename and a note; others get link and power, and unlink only with
// a device attached. entry_ is not updated afterwards, which works because a successful change
// closes the sheet.
RegisterSheetBody::RegisterSheetBody(ScreenContext context, RegisterEntry entry, QWidget *parent)
    : QWidget(parent),
      context_(context),
      entry_(std::move(entry)),
      opening_(context.openFlow(registerNameFormProvider)) {
    // Gives the form the saved name before the field is filled, so the form has its starting point
    // before any draft reaches it.
    flow_()->load(entry_.name);
    const AppLocalizations &l10n = context_.texts();
    setObjectName(u"register-sheet"_s);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(Space::hv(Space::xxl, Space::m));
    v->setSpacing(Space::m);
    name_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::nameLabel),
                                                 .onChanged =
                                                     [this](const QString &text) {
                                                         flow_()->setDraft(text);
                                                         if (screen_) screen_->renderNow();
                                                     },
                                                 .onSubmitted =
                                                     [this](const QString &) {
                                                         // Enter saves only a real rename, the same test that
                                                         // enables the save button; on an unchanged name it
                                                         // does nothing.
                                                         if (isRename(name_->text(), entry_.name)) rename_();
                                                     },
                                                 .autofocus = true,
                                                 .maxLength = kNameMax});
    name_->setObjectName(u"register-rename"_s);
    name_->setText(entry_.name);
    v->addWidget(name_);
    // In this branch link_, unlink_ and power_ stay null, so code that uses them has to check
    // first.
    if (entry_.isCurrent) {
        auto *note = new AppText(l10n.tr(texts::currentNote), PosType::text(TypeSize::label, 500), &AppColors::muted);
        note->setObjectName(u"register-current-note"_s);
        note->setMaxLines(0);
        v->addWidget(note);
    } else {
        link_ = new AppButton(u"qr_code_2"_s, l10n.tr(texts::linkDevice), kSheetAction);
        link_->setObjectName(u"register-link"_s);
        connect(link_, &QAbstractButton::clicked, this, [this] { pair_(); });
        v->addWidget(link_);
        if (entry_.device) {
            unlink_ = new AppButton(u"link_off"_s, l10n.tr(texts::unlinkDevice), kSheetAction);
            unlink_->setObjectName(u"register-unlink"_s);
            connect(unlink_, &QAbstractButton::clicked, this, [this] { unpair_(); });
            v->addWidget(unlink_);
        }
        power_ = new AppButton(u"power_settings_new"_s, l10n.tr(entry_.active ? texts::turnOff : texts::turnOn),
                               kSheetAction);
        power_->setObjectName(u"register-power"_s);
        connect(power_, &QAbstractButton::clicked, this, [this] { toggle_(); });
        v->addWidget(power_);
    }
    // The button is not added to this layout: showRegisterSheet puts it among the sheet's actions
    // through saveButton(). It must exist before the watcher starts, since render_ uses it without
    // a null check.
    save_ = new AppButton(l10n.tr(texts::saveName), kFilledButton);
    save_->setObjectName(u"register-save"_s);
    connect(save_, &QAbstractButton::clicked, this, [this] { rename_(); });
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(opening_.cell());
    screen_->start();
}

std::shared_ptr<RegisterNameForm> RegisterSheetBody::flow_() const {
    return opening_.notifier();
}

void RegisterSheetBody::render_() {
    const FormState<QString> form = opening_.state();
    save_->setEnabled(!form.busy && isRename(name_->text(), entry_.name));
    // A register that is turned off cannot be linked: it has to be turned on first, which closes
    // this sheet, and the link button is enabled at the next opening.
    if (link_) link_->setEnabled(!form.busy && entry_.active);
    if (unlink_) unlink_->setEnabled(!form.busy);
    if (power_) power_->setEnabled(!form.busy);
}

void RegisterSheetBody::run_(std::function<QCoro::Task<>()> change, QString success) {
    auto flow = flow_();
    // Checked here as well as in the callers, because a confirmation sheet may have been open
    // between their check and this call.
    if (flow->busy()) return;
    // The change must carry its own copies of what it sends; success is captured by value for the
    // same reason, as the toast is shown only after the request has finished.
    startAction(this, std::move(change),
                {.busy = [flow](bool on) { flow->setBusy(on); },
                 .onSuccess =
                     [this, success] {
                         AppToast::of(&context_.navigator()).success(success);
                         closeSheet(this, true);
                     }});
}

void RegisterSheetBody::rename_() {
    // Compares the field with the saved name once more, then sends it trimmed: " Bar " goes out as
    // "Bar".
    if (flow_()->busy() || !isRename(name_->text(), entry_.name)) return;
    Scope *scope = &context_.scope();
    const QString id = entry_.id;
    const QString name = name_->text().trimmed();
    run_([scope, id, name] { return register_changes::rename(*scope, id, name); },
         context_.texts().tr(texts::nameSaved));
}

// Turning on runs at once, while turning off asks first. The direction comes from entry_.active as
// it was at opening, which is also what the button's label was chosen from, so label and action
// agree.
void RegisterSheetBody::toggle_() {
    if (flow_()->busy()) return;
    Scope *scope = &context_.scope();
    const QString id = entry_.id;
    const AppLocalizations &l10n = context_.texts();
    if (!entry_.active) {
        run_([scope, id] { return register_changes::setActive(*scope, id, true); }, l10n.tr(texts::turnedOnToast));
        return;
    }
    const QString name = entry_.name;
    // The name goes into the title of the question, so the person sees which register is about to
    // be turned off.
    QCoro::Task<bool> asking = confirmSheet(this, l10n.tr(texts::turnOff), l10n.tr(texts::keepOn),
                                            u"power_settings_new"_s, l10n.tr(texts::turnOffTitle).arg(name),
                                            {.body = l10n.tr(texts::turnOffText), .destructive = true});
    // Nothing is marked busy while the question is open; that begins in run_, after a yes. Any
    // other answer leaves the register and this sheet as they were.
    afterSheet(this, std::move(asking), [this, scope, id](bool confirmed) {
        if (!confirmed) return;
        run_([scope, id] { return register_changes::setActive(*scope, id, false); },
             context_.texts().tr(texts::turnedOffToast));
    });
}

// Follows the same path as turning off: check busy, ask, then run_ on a yes. The two points in the
// question tell what happens to the history and how to link again.
void RegisterSheetBody::unpair_() {
    if (flow_()->busy()) return;
    Scope *scope = &context_.scope();
    // Copied before the question is asked, so the handler that runs later sends exactly the id
    // that was confirmed.
    const QString id = entry_.id;
    const QString name = entry_.name;
    const AppLocalizations &words = context_.texts();
    QCoro::Task<bool> asking = confirmSheet(
        this, words.tr(texts::unlinkConfirm), words.tr(texts::keepLinked), u"link_off"_s,
        words.tr(texts::unlinkTitle).arg(name),
        {.body = words.tr(texts::unlinkText),
         .destructive = true,
         .points = {{u"history"_s, words.tr(texts::unlinkHistory)}, {u"qr_code_2"_s, words.tr(texts::unlinkRelink)}}});
    afterSheet(this, std::move(asking), [this, scope, id](bool confirmed) {
        if (!confirmed) return;
        run_([scope, id] { return register_changes::unpair(*scope, id); }, context_.texts().tr(texts::unlinkedToast));
    });
}

// Has no busy check of its own: the link button is its only way in, and render_ disables that
// during a change or while the register is off. The pairing screen reports no result, so the sheet
// cannot tell whether a device was linked and closes with true either way.
void RegisterSheetBody::pair_() {
    QCoro::Task<> screen = showPairingScreen(this, context_, entry_);
    afterSheet(this, std::move(screen), [this] { closeSheet(this, true); });  // the list reloads
}

QCoro::Task<bool> showRegisterSheet(QWidget *over, ScreenContext context, RegisterEntry entry) {
    const AppLocalizations &l10n = context.texts();
    // Only the subtitle needs looking up here; the title is the register's own name, taken from
    // the copy of the entry that the builder holds.
    const QString text = l10n.tr(texts::manageText);
    QCoro::Task<std::optional<bool>> sheet = showAppSheet<bool>(over, [context, entry, text]() -> QWidget * {
        auto *body = new RegisterSheetBody(context, entry);
        return new AppSheet({.icon = u"point_of_sale"_s,
                             .title = entry.name,
                             .titleKey = u"register-sheet-title"_s,
                             .subtitle = text,
                             .child = body,
                             .actions = {body->saveButton()}});
    });
    const std::optional<bool> changed = co_await std::move(sheet);
    co_return changed.value_or(false);
}

// The factory ignores its key and returns an empty form, so a body that edits an existing register
// must load the saved name itself. AutoDispose drops the form once nothing uses it, and the next
// opening starts clean.
const Family<QString, NotifierCell<RegisterNameForm>> registerNameFormProvider{
    u"registerNameFormProvider"_s, [](Ref &, const QString &) { return std::make_shared<RegisterNameForm>(); },
    Life::AutoDispose};

}  // namespace ovra
