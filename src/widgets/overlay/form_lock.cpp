/*
 * Puts a form's widgets in and out of the state where a save's outcome is unknown, and asks before
 * the form is left. The lock remembers only weak pointers to its widgets, so each render() sets
 * their look from its arguments alone.
 */
#include "widgets/overlay/form_lock.h"

#include "core/state/form_state.h"
#include "l10n/app_localizations.h"
#include "l10n/common_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/navigation/localizations.h"
#include "widgets/overlay/app_sheet.h"

namespace ovra {
using namespace Qt::StringLiterals;

FormLock::FormLock(std::vector<QWidget *> inputs, AppButton *button, QWidget *noticeParent) : button_(button) {
    for (QWidget *input : inputs) addInput(input);
    notice_ = new AppText(QString(), TextRole::label, noticeParent);
    notice_->setObjectName(u"form-unknown"_s);
    notice_->setMaxLines(0);
    notice_->setColorRole(&AppColors::danger);
    notice_->setVisible(false);
}

void FormLock::addInput(QWidget *input) {
    if (input) inputs_.emplace_back(input);
}

// The button is relabelled but not disabled here, so the save can be sent again while the inputs
// are grey.
void FormLock::render(bool unknown, const QString &saveLabel, const AppLocalizations &texts, bool readOnly) {
    for (const QPointer<QWidget> &input : inputs_)
        if (input) input->setEnabled(!unknown && !readOnly);
    if (notice_) {
        notice_->setText(texts.tr(common_texts::mayBeRecorded));
        notice_->setVisible(unknown);
    }
    if (button_) button_->setText(unknown ? texts.tr(common_texts::tryAgain) : saveLabel);
}

QCoro::Task<bool> askLeaveWithoutSaving(QWidget *screen) {
    const AppLocalizations &l10n = localizationsOf(screen);
    // The texts are all read before the co_await, so the l10n reference is not used once this
    // coroutine has been suspended.
    QCoro::Task<bool> question = confirmSheet(
        screen, l10n.tr(common_texts::leaveConfirm), l10n.tr(common_texts::keepEditing), u"edit_note"_s,
        l10n.tr(common_texts::leaveTitle), {.body = l10n.tr(common_texts::leaveBody), .destructive = true});
    co_return co_await std::move(question);
}

std::function<void(const ActionFailure &)> toastUnlessUnknown(QWidget *screen) {
    QPointer<QWidget> page = screen;
    return [page](const ActionFailure &failure) {
        if (page && !isUnknownOutcome(failure.error)) detail::showActionFailure(page, failure.message);
    };
}

// Returning without the base call leaves Escape accepted, so it goes no further up the parents.
// The base class ignores other keys and lets them travel on.
void SheetFormBody::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace ovra
