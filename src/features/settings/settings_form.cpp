/*
 * Asks the leave question for a settings screen, and builds a form's lock, putting its notice
 * among the screen's cards while the caller owns the lock.
 */
#include "features/settings/settings_form.h"

namespace ovra {
using namespace Qt::StringLiterals;

QCoro::Task<bool> askLeaveSettingsWithoutSaving(QWidget *screen) {
    QCoro::Task<bool> question = askLeaveWithoutSaving(screen);
    co_return co_await std::move(question);
}

std::unique_ptr<FormLock> settingsFormLock(SettingsScreen *screen, std::vector<QWidget *> inputs) {
    auto lock = std::make_unique<FormLock>(std::move(inputs), screen->button());
    screen->cards()->addWidget(lock->notice());
    return lock;
}

}  // namespace ovra
