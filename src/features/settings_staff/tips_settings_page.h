#pragma once

// "Tips": whether Charge asks for a tip, the up to three percentages it offers, and whether every service must
// name its professional; beside them the charge page's tip chooser as the cashier will see it.

#include "features/settings/settings_scaffold.h"
#include "features/settings_staff/settings_staff_flow.h"

#include <array>

namespace ovra {

class AppText;
class PadFieldBox;
class SettingsSwitchRow;
class StatusPill;
class TipSection;

class TipsSettingsPage final : public SettingsScreen {
    Q_OBJECT
public:
    explicit TipsSettingsPage(ScreenContext context, QWidget *parent = nullptr);

private:
    [[nodiscard]] std::shared_ptr<TipsFlow> flow_() const;
    void render_();
    void save_();

    ScreenContext context_;
    ScreenWatcher *screen_;
    StatusPill *pill_;
    SettingsSwitchRow *tips_;
    SettingsCard *tipCard_;
    SettingsCard *presetsCard_;
    SettingsCard *staffCard_;
    AppText *presetsText_;
    AppText *required_;
    std::array<PadFieldBox *, 3> presets_{};
    SettingsSwitchRow *requireStaff_;
    AppText *previewLabel_;
    TipSection *tipPreview_;
    AppText *offPreview_;
};

}  // namespace ovra
