#pragma once

// "Credit settings": whether the business sells on credit, what a new account opens with (limit and days to pay),
// and whether an overdue customer is blocked and after how many days; a preview says how a new account opens.

#include "features/settings/settings_scaffold.h"
#include "features/settings_staff/settings_staff_flow.h"

namespace ovra {

class AppText;
class PadFieldBox;
class SettingsSwitchRow;

class CreditSettingsForm final : public SettingsScreen {
    Q_OBJECT
public:
    CreditSettingsForm(ScreenContext context, BusinessSetupSnapshot<CreditSettings> snapshot,
                       QWidget *parent = nullptr);

    [[nodiscard]] std::shared_ptr<CreditFlow> flow() const { return opening_.notifier(); }

private:
    void render_();
    void save_();

    ScreenContext context_;
    BusinessSetupSnapshot<CreditSettings> snapshot_;
    PageFlow<CreditFlow> opening_;
    ScreenWatcher *screen_;
    SettingsSwitchRow *enabled_;
    SettingsCard *enabledCard_;
    SettingsCard *accountCard_;
    SettingsCard *overdueCard_;
    PadFieldBox *limit_;
    AppText *limitHelp_;
    PadFieldBox *terms_;
    SettingsSwitchRow *block_;
    PadFieldBox *blockDays_;
    AppText *previewLabel_;
    AppText *previewOff_;
    AppText *previewLimit_;
    AppText *previewTerms_;
    AppText *previewBlock_;
    QWidget *previewLines_;
};

[[nodiscard]] QWidget *makeCreditSettingsPage(ScreenContext context);

}  // namespace ovra
