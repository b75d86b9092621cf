#pragma once

// The save cycle every settings form shares, over the form's FormNotifier (core/state/form_state.h):
//
//   render:  the badge ("Unsaved changes" / "Read only" / "Saved") and the bottom button, which saves only while
//            the form is editable (the permission, online) and holds a valid change
//   save:    through runAction: the form busy and the button's spinner for its length; a failure is an error toast and
//            the edits stay to send again; a success makes the server's reply the baseline and says the form's
//            confirmation in a success toast
//   leave:   the close button and Escape ask "Leave without saving?" while the form has unsaved changes
//
//   class RulesFlow : public FormNotifier<RegisterRules> { QCoro::Task<> save(); ... };   // sends by its request
//   bindSettingsFormLeave<RegisterRules>(screen_, [this] { return flow(); });   // once, in the constructor
//   renderSettingsForm(screen_, state, canEdit, editable, l10n.tr(texts::save), [this] { save(); });
//   void RulesPage::save() { saveSettingsForm(screen_, flow(), l10n.tr(texts::rulesSaved)); }

#include "core/state/form_state.h"
#include "features/settings/settings_scaffold.h"
#include "widgets/base/app_button.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/form_lock.h"
#include "widgets/overlay/run_action.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace ovra {

// Asks "Leave without saving?" over `screen`; true when the user chose to leave.
QCoro::Task<bool> askLeaveSettingsWithoutSaving(QWidget *screen);

template <typename T>
void renderSettingsForm(SettingsScreen *screen, const FormState<T> &form, bool canEdit, bool editable,
                        const QString &saveLabel, std::function<void()> onSave) {
    screen->setStatus(settingsFormStatus(form.dirty(), canEdit));
    const bool saves = editable && !form.busy && form.dirty() && form.valid();
    screen->setButton(saveLabel, saves ? std::move(onSave) : std::function<void()>{}, form.busy);
}

// A settings form's look while a keyed save's outcome is unknown (FormState::unknown): `inputs` (its cards) grey,
// the kit's notice goes under the cards, and the bottom button says "Try again". Render it after setButton.
[[nodiscard]] std::unique_ptr<FormLock> settingsFormLock(SettingsScreen *screen, std::vector<QWidget *> inputs);

// `flow` is the form's FormNotifier, whose own save() sends the draft by the form's request.
template <typename Flow>
void saveSettingsForm(SettingsScreen *screen, std::shared_ptr<Flow> flow, QString confirmation) {
    if (!flow->canSave()) return;
    QPointer<SettingsScreen> page = screen;
    startAction(screen, [flow] { return flow->save(); },
                {.busyButton = screen->button(), .onSuccess = [page, confirmation] {
                     if (page) AppToast::of(page).success(confirmation);
                 }});
}

// Leaving the form's page asks first while the form holds unsaved changes; a yes gives the changes up.
template <typename T>
void bindSettingsFormLeave(SettingsScreen *screen, std::function<std::shared_ptr<FormNotifier<T>>()> flow) {
    QPointer<SettingsScreen> page = screen;
    screen->setLeaveGuard([page, flow]() -> QCoro::Task<bool> {
        if (!page) co_return true;
        std::shared_ptr<FormNotifier<T>> form = flow();
        typename FormNotifier<T>::Ask ask = [page]() -> QCoro::Task<bool> {
            if (!page) co_return true;
            QCoro::Task<bool> question = askLeaveSettingsWithoutSaving(page);
            co_return co_await std::move(question);
        };
        QCoro::Task<bool> decision = form->confirmLeave(ask);
        co_return co_await std::move(decision);
    });
}

}  // namespace ovra
