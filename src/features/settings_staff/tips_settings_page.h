#pragma once

// "Tips": whether Charge asks for a tip, the up to three percentages it offers, and whether every service must
// name its professional; beside them the charge page's tip chooser as the cashier will see it.

#include "features/settings/settings_scaffold.h"
#include "core/ticket/tips.h"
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

    [[nodiscard]] std::shared_ptr<TipsFlow> flow() const { return opening_.notifier(); }

private:
    void render_();
    void save_();

    ScreenContext context_;
    PageFlow<TipsFlow> opening_;
    TipChoice previewChoice_{};  // the preview's own choice: never sent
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
