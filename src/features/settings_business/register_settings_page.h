#pragma once

// "/settings/register": the largest discount a cashier gives without approval, and whether the drawer opens on
// cash sales, an open shift is required and sales may go on without a connection.

#include "core/models/bootstrap.h"
#include "features/settings/settings_scaffold.h"
#include "features/settings_business/register_flow.h"

#include <memory>

namespace ovra {

class AmountPadField;
class AppText;
class SettingsCard;
class SettingsSwitchRow;

[[nodiscard]] QWidget *makeRegisterSettingsPage(const ScreenContext &context);

class RegisterSettingsForm final : public SettingsScreen {
    Q_OBJECT
public:
    RegisterSettingsForm(ScreenContext context, const PosSettingsSnapshot &snapshot, QWidget *parent = nullptr);

    [[nodiscard]] std::shared_ptr<RegisterFlow> flow() const;
    [[nodiscard]] AmountPadField *discountField() const { return discount_; }
    void save();

private:
    void render_();

    PageFlow<RegisterFlow> opening_;
    SettingsCard *discountCard_;
    AppText *discountHint_;
    AmountPadField *discount_;
    AppText *discountError_;
    SettingsCard *switchesCard_;
    SettingsSwitchRow *openDrawer_;
    SettingsSwitchRow *requireShift_;
    SettingsSwitchRow *offlineSales_;
    ScreenWatcher *watcher_ = nullptr;
};

}  // namespace ovra
