#pragma once

// "/settings/business": the business's name, address, phone, RNC and logo, beside a preview of how they show on
// the receipt and on the customer screen. A picked logo is shrunk off the UI thread and uploaded when saving.

#include "core/models/bootstrap.h"
#include "core/state/settings/business_setup.h"
#include "features/settings/settings_scaffold.h"
#include "features/settings_business/business_flow.h"
#include "features/settings_business/logo_picker.h"

#include <memory>

namespace ovra {

class AppButton;
class AppText;
class BusinessLogo;
class PhonePadField;
class PosTextField;
class SettingsCard;
template <typename T>
class PosSegmented;

[[nodiscard]] QWidget *makeBusinessSettingsPage(const ScreenContext &context);

// Holds one business logo and makes it again only when what it shows changed.
class LogoSlot final : public QWidget {
    Q_OBJECT
public:
    LogoSlot(double size, int shape, QWidget *parent = nullptr);
    void show(const QString &name, const QString &url, const QByteArray &bytes);
    [[nodiscard]] BusinessLogo *logo() const { return logo_; }

private:
    double size_;
    int shape_;
    QString key_;
    BusinessLogo *logo_ = nullptr;
};

class BusinessSettingsForm final : public SettingsScreen {
    Q_OBJECT
public:
    BusinessSettingsForm(ScreenContext context, const BusinessSetupSnapshot<BusinessInfo> &snapshot,
                         QWidget *parent = nullptr);

    [[nodiscard]] std::shared_ptr<BusinessFlow> flow() const;
    void save();
    void pick(PhotoSource source);

private:
    void render_();
    void renderPad_(bool editable, bool rncMode);

    PageFlow<BusinessFlow> opening_;
    LogoSlot *logo_;
    AppText *logoHelp_;
    AppButton *choose_;
    AppButton *camera_;
    AppButton *remove_;
    SettingsCard *logoCard_;
    SettingsCard *detailsCard_;
    PosTextField *name_;
    AppText *nameError_;
    PosTextField *address_;
    SettingsCard *contactCard_;
    PosSegmented<bool> *mode_;
    QWidget *padSlot_;
    PhonePadField *pad_ = nullptr;
    std::optional<bool> padMode_;
    bool rncMode_ = false;  // which of the phone and the RNC the pad types
    AppText *rncWarning_;
    QWidget *facts_;
    AppText *phoneFactLabel_;
    AppText *phoneFact_;
    AppText *rncFactLabel_;
    AppText *rncFact_;
    AppText *receiptLabel_;
    LogoSlot *receiptLogo_;
    AppText *receiptName_;
    AppText *receiptRnc_;
    AppText *receiptAddress_;
    AppText *receiptPhone_;
    QWidget *logoOffRow_;
    AppText *logoOff_;
    AppButton *goToReceipt_;
    AppText *screenLabel_;
    LogoSlot *screenLogo_;
    AppText *screenName_;
    ScreenWatcher *watcher_ = nullptr;
};

}  // namespace ovra
