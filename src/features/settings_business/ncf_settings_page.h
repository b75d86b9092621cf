#pragma once

// "/settings/ncf": the business's two fiscal receipt ranges (B02 final consumer, B01 tax credit) with their
// prefix, range, switch and expiry, the warnings about ranges running out or expiring, whether B02 goes on every
// sale, and a preview of the next number of each as it prints.

#include "core/models/fiscal.h"
#include "core/state/settings/business_setup.h"
#include "features/settings/settings_scaffold.h"
#include "features/settings_business/ncf_flow.h"

#include <memory>

namespace ovra {

class AmountPadField;
class AppButton;
class AppText;
class PosTextField;
class SettingsCard;
class SettingsSwitchRow;
class StatusPill;

[[nodiscard]] QWidget *makeNcfSettingsPage(const ScreenContext &context);

class NcfSettingsForm final : public SettingsScreen {
    Q_OBJECT
public:
    NcfSettingsForm(ScreenContext context, const BusinessSetupSnapshot<NcfOverview> &snapshot,
                    QWidget *parent = nullptr);

    [[nodiscard]] std::shared_ptr<NcfFlow> flow() const;
    void save();
    void pickExpiry(NcfType type);

    // One range card's widgets.
    struct RangeCard {
        SettingsCard *card = nullptr;
        StatusPill *pill = nullptr;
        SettingsSwitchRow *active = nullptr;
        PosTextField *prefix = nullptr;
        AppText *prefixError = nullptr;
        AmountPadField *next = nullptr;
        AppText *nextError = nullptr;
        AmountPadField *last = nullptr;
        AppText *rangeError = nullptr;
        QWidget *expiryBox = nullptr;
        AppText *expiryLabel = nullptr;
        AppText *expiryValue = nullptr;
        AppText *expiryNote = nullptr;
        AppButton *expiryClear = nullptr;
        AppText *previewTitle = nullptr;
        AppText *previewNumber = nullptr;
        AppText *previewExpires = nullptr;
        AppText *previewLeft = nullptr;
    };
    [[nodiscard]] const RangeCard &card(NcfType type) const { return type == NcfType::b01 ? b01_ : b02_; }

private:
    RangeCard buildCard_(NcfType type);
    void renderCard_(RangeCard &card, const NcfForm &s, bool clean, bool editable);
    void render_();

    PageFlow<NcfFlow> opening_;
    RangeCard b02_;
    RangeCard b01_;
    QWidget *alerts_;
    QString alertsKey_;
    SettingsCard *defaultCard_;
    SettingsSwitchRow *defaultB02_;
    AppText *previewLabel_;
    ScreenWatcher *watcher_ = nullptr;
};

}  // namespace ovra
