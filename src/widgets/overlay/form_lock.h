#pragma once

// How a form looks while a keyed save's outcome is unknown (FormState::unknown, core/state/form_state.h): every
// input greyed, a sentence under them that the change may already be recorded, and the save button saying
// "Try again" (it sends the same inputs under the same key). A success or a refusal clears it and the form is as
// before. The page makes one FormLock, places notice() under its inputs, and renders it with the form's state:
//
//   lock_ = std::make_unique<FormLock>(std::vector<QWidget *>{fields_}, save_);
//   v->addWidget(lock_->notice());
//   lock_->render(form.unknown, l10n.tr(texts::save), l10n);                         // in render_()
//   startAction(this, [flow] { return flow->save(); }, {.busyButton = save_, .onFailure = toastUnlessUnknown(this)});
//
// The notice says it on the page, so the failure's toast is left out for an unknown outcome (toastUnlessUnknown).

#include "core/state/form_state.h"
#include "widgets/base/app_text.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QPointer>
#include <QString>
#include <QKeyEvent>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace ovra {

class AppButton;
class AppLocalizations;

class FormLock final {
public:
    // `inputs`: the widgets that grey (a container greys all it holds); `button`: the form's save button. The
    // notice is made here, hidden, for the page to place under its inputs.
    FormLock(std::vector<QWidget *> inputs, AppButton *button, QWidget *noticeParent = nullptr);

    [[nodiscard]] AppText *notice() const { return notice_; }
    // Another input the form grows later (a row added to a list of fields).
    void addInput(QWidget *input);

    // Greys the inputs and shows the notice while `unknown`; the button says `saveLabel` otherwise. `readOnly`
    // greys the inputs as well (without the notice).
    void render(bool unknown, const QString &saveLabel, const AppLocalizations &texts, bool readOnly = false);

private:
    std::vector<QPointer<QWidget>> inputs_;
    QPointer<AppButton> button_;
    QPointer<AppText> notice_;
};

// The body of a sheet that holds a form: its close button and Escape both call leave(), which asks before unsaved
// changes are given up (leaveSheetForm below).
class SheetFormBody : public QWidget {
public:
    using QWidget::QWidget;
    virtual void leave() = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The question before leaving a form with unsaved changes ("Leave without saving?"); true when the user chose to
// leave. A FormNotifier asks it through confirmLeave.
QCoro::Task<bool> askLeaveWithoutSaving(QWidget *screen);

// Closes the sheet that holds `body` once its form allows it: at once without unsaved changes, else after the
// leave question (FormNotifier::confirmLeave). A second call while the question is open asks nothing more.
template <typename Form>
void leaveSheetForm(QWidget *body, std::shared_ptr<Form> form) {
    static const char *const kAsking = "form-leave-asking";
    if (!body || form->busy() || body->property(kAsking).toBool()) return;
    QPointer<QWidget> sheet = body;
    typename Form::Ask ask = [sheet]() -> QCoro::Task<bool> {
        if (!sheet) co_return false;
        QCoro::Task<bool> question = askLeaveWithoutSaving(sheet);
        co_return co_await std::move(question);
    };
    body->setProperty(kAsking, true);
    afterSheet(body, form->confirmLeave(std::move(ask)), [sheet](bool leave) {
        sheet->setProperty(kAsking, false);
        if (leave) dismissSheet(sheet);
    });
}

// runAction's onFailure for a form with a FormLock: the error toast, except for an unknown outcome, which the
// form's notice already says.
[[nodiscard]] std::function<void(const ActionFailure &)> toastUnlessUnknown(QWidget *screen);

// The same for a FormNotifier whose save the page sends through a service of its own: the form's `unknown` follows
// the failure (set by an unknown outcome, cleared by a refusal).
template <typename Form>
[[nodiscard]] std::function<void(const ActionFailure &)> formFailure(QWidget *screen, std::shared_ptr<Form> form) {
    return [form, toast = toastUnlessUnknown(screen)](const ActionFailure &failure) {
        form->setUnknown(isUnknownOutcome(failure.error));
        toast(failure);
    };
}

}  // namespace ovra
