#include "features/settings/settings_form.h"

#include "features/settings/settings_texts.h"
#include "widgets/navigation/localizations.h"
#include "widgets/overlay/app_sheet.h"

namespace ovra {
using namespace Qt::StringLiterals;

QCoro::Task<bool> askLeaveSettingsWithoutSaving(QWidget *screen) {
    const AppLocalizations &l10n = localizationsOf(screen);
    QCoro::Task<bool> question = confirmSheet(
        screen, l10n.tr(settings_texts::leaveConfirm), l10n.tr(settings_texts::keepEditing), u"edit_note"_s,
        l10n.tr(settings_texts::leaveTitle), {.body = l10n.tr(settings_texts::leaveBody), .destructive = true});
    co_return co_await std::move(question);
}

std::unique_ptr<FormLock> settingsFormLock(SettingsScreen *screen, std::vector<QWidget *> inputs) {
    auto lock = std::make_unique<FormLock>(std::move(inputs), screen->button());
    screen->cards()->addWidget(lock->notice());
    return lock;
}

}  // namespace ovra
