#pragma once

// "/settings/receipt": the header and footer of the printed receipt (each with a counter of the characters as
// the user sees them), whether the logo is printed and whether the receipt prints by itself, beside a live
// preview drawn by the receipt layout the printer gets.

#include "core/models/bootstrap.h"
#include "features/settings/settings_scaffold.h"
#include "features/settings_business/receipt_flow.h"

#include <memory>

namespace ovra {

class AppButton;
class AppText;
class BusinessLogo;
class PosTextField;
class ReceiptItemsView;
class SettingsCard;
class SettingsSwitchRow;

[[nodiscard]] QWidget *makeReceiptSettingsPage(const ScreenContext &context);

class ReceiptSettingsForm final : public SettingsScreen {
    Q_OBJECT
public:
    ReceiptSettingsForm(ScreenContext context, const PosSettingsSnapshot &snapshot, QWidget *parent = nullptr);

    [[nodiscard]] std::shared_ptr<ReceiptFlow> flow() const;
    [[nodiscard]] PosTextField *headerField() const { return header_; }
    [[nodiscard]] PosTextField *footerField() const { return footer_; }
    [[nodiscard]] ReceiptItemsView *preview() const { return items_; }
    void save();

private:
    void render_();
    void renderLogo_(const BusinessInfo &business, bool show);

    PageFlow<ReceiptFlow> opening_;
    SettingsCard *headerCard_;
    PosTextField *header_;
    AppText *headerCount_;
    SettingsCard *footerCard_;
    PosTextField *footer_;
    AppText *footerCount_;
    SettingsCard *receiptCard_;
    SettingsSwitchRow *showLogo_;
    QWidget *noLogoRow_;
    AppText *noLogo_;
    AppButton *uploadLogo_;
    SettingsSwitchRow *autoPrint_;
    AppText *previewLabel_;
    QWidget *logoSlot_;
    BusinessLogo *logo_ = nullptr;
    QString logoKey_;
    ReceiptItemsView *items_;
    ScreenWatcher *watcher_ = nullptr;
};

}  // namespace ovra
