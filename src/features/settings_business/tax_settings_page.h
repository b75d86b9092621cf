#pragma once

// "/settings/taxes": whether sales carry ITBIS, at which rate, and whether label prices include it, with a sample
// ticket that follows every change. Saving asks first while the open ticket has products, since its total changes.

#include "core/models/bootstrap.h"
#include "features/settings/settings_scaffold.h"
#include "features/settings_business/tax_flow.h"

#include <QPointer>

#include <memory>

namespace ovra {

class AmountPadField;
class AppText;
class SettingsCard;
class SettingsOptionCard;
class SettingsSwitchRow;
class StatusPill;
template <typename T>
class PosSegmented;

// The page of the route: the loader over the register settings, then the form.
[[nodiscard]] QWidget *makeTaxSettingsPage(const ScreenContext &context);

class TaxSettingsForm final : public SettingsScreen {
    Q_OBJECT
public:
    TaxSettingsForm(ScreenContext context, const PosSettingsSnapshot &snapshot, QWidget *parent = nullptr);

    [[nodiscard]] std::shared_ptr<TaxFlow> flow() const;
    [[nodiscard]] AmountPadField *otherField() const { return other_; }
    void save();

private:
    void render_();

    PageFlow<TaxFlow> opening_;
    SettingsSwitchRow *enabled_;
    SettingsCard *rateCard_;
    PosSegmented<QString> *rates_;
    AmountPadField *other_;
    AppText *otherError_;
    SettingsOptionCard *included_;
    SettingsOptionCard *added_;
    SettingsCard *enabledCard_;
    SettingsCard *howCard_;
    AppText *applies_;
    AppText *previewLabel_;
    AppText *businessName_;
    AppText *sampleName_;
    AppText *samplePrice_;
    AppText *subtotalLabel_;
    AppText *subtotal_;
    QWidget *taxRow_;
    AppText *taxLabel_;
    AppText *tax_;
    AppText *totalLabel_;
    AppText *total_;
    AppText *caption_;
    QPointer<StatusPill> ratePill_;
    ScreenWatcher *watcher_ = nullptr;
};

}  // namespace ovra
