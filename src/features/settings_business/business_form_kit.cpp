#include "features/settings_business/business_form_kit.h"

#include "features/settings/settings_form.h"
#include "widgets/base/app_button.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/overlay/run_action.h"

#include <QPointer>
#include <QTextBoundaryFinder>

namespace ovra {

FormAccess formAccess(const std::optional<PosContext> &session, bool fromCache) {
    return FormAccess{.canEdit = session && session->can(QStringLiteral("pos.settings")), .offline = fromCache};
}

void renderFormFrame(SettingsScreen *screen, const AppLocalizations &l10n, const FormFrameState &form,
                     const FormAccess &access, const QString &saveLabel, std::function<void()> onSave) {
    if (form.badge) screen->setStatus(settingsFormStatus(form.dirty, access.canEdit));
    screen->notice()->setNotice(settingsNotice(l10n, access.canEdit, access.offline));
    const bool saves = access.editable() && form.canSave && !form.busy;
    screen->setButton(saveLabel, saves ? std::move(onSave) : std::function<void()>{}, form.busy);
}

namespace {

QCoro::Task<bool> mayLeaveBusinessForm(QPointer<SettingsScreen> page, std::function<bool()> dirty) {
    if (!page || !dirty()) co_return true;
    QCoro::Task<bool> question = askLeaveSettingsWithoutSaving(page);
    co_return co_await std::move(question);
}

}  // namespace

void bindLeaveWhileDirty(SettingsScreen *screen, std::function<bool()> dirty) {
    QPointer<SettingsScreen> page = screen;
    screen->setLeaveGuard([page, dirty]() { return mayLeaveBusinessForm(page, dirty); });
}

void wireAmountPad(QWidget *page, const ScreenContext &context, AmountPadField *field,
                   std::function<void(const QString &)> onChanged) {
    QObject::connect(field, &AmountPadField::sheetRequested, page, [page, context, field](const AmountPadRequest &r) {
        QPointer<AmountPadField> target = field;
        afterSheet(page, showAmountPadSheet(page, context, r), [target](const std::optional<QString> &typed) {
            if (target) target->applySheetResult(typed);
        });
    });
    QObject::connect(field, &AmountPadField::changed, page, [field, onChanged] { onChanged(field->text()); });
}

int graphemeCount(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QString graphemePrefix(const QString &text, int max) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < max) {
        const qsizetype next = finder.toNextBoundary();
        if (next <= 0) return text;
        end = next;
        ++count;
    }
    return text.left(end);
}

std::optional<QString> cleanText(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

}  // namespace ovra
