#pragma once

// "Services": the services the register sells in the Services section of Sell, and the service form (name,
// price, duration, the professional's own share, active) to add one or edit its basics.

#include "core/state/checkout/keyed_write.h"
#include "core/models/services_catalog.h"
#include "features/settings/settings_scaffold.h"
#include "features/settings_staff/settings_staff_flow.h"
#include "widgets/lists/keyed_section.h"
#include "widgets/overlay/form_lock.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace ovra {

class AppButton;
class AppText;
class PadFieldBox;
class SettingsNotice;
class SettingsSwitchRow;
class StatusPill;
class TextFieldBox;

// Opens the service form over `over`; completes when it closes.
QCoro::Task<> showServiceForm(QWidget *over, ScreenContext context, QString currency,
                              std::optional<PosService> service);

class ServicesSettingsPage final : public SettingsScreen {
    Q_OBJECT
public:
    explicit ServicesSettingsPage(ScreenContext context, QWidget *parent = nullptr);

    struct Rows {
        int phase = 0;  // 0 loading, 2 loaded
        std::vector<PosService> services;
        bool editable = false;
        bool showShare = false;
        QString currency;
        QString language;
        bool operator==(const Rows &) const = default;
    };

private:
    void render_();
    QWidget *buildRows_(const Rows &rows);
    void open_(const std::optional<PosService> &service);

    ScreenContext context_;
    ScreenWatcher *screen_;
    StatusPill *pill_;
    KeyedSection<Rows> *rows_;
    SettingsNotice *variants_;
};

class ServiceFormBody final : public SheetFormBody {
    Q_OBJECT
public:
    ServiceFormBody(ScreenContext context, QString currency, std::optional<PosService> service,
                    QWidget *parent = nullptr);
    [[nodiscard]] AppButton *saveButton() const { return saveButton_; }
    // The close button and Escape: asks first while the form has unsaved changes.
    void leave() override;

private:
    [[nodiscard]] std::shared_ptr<ServiceFormFlow> flow_() const;
    [[nodiscard]] bool shareAllowed_() const;
    void render_();
    void save_();

    ScreenContext context_;
    QString currency_;
    std::optional<PosService> service_;
    PageFlow<ServiceFormFlow> opening_;
    FormCreate<PosService> create_ = newFormCreate<PosService>();  // one key for this opening
    ScreenWatcher *screen_;
    TextFieldBox *name_;
    PadFieldBox *price_;
    PadFieldBox *duration_;
    SettingsNotice *locked_;
    PadFieldBox *share_;
    SettingsSwitchRow *active_ = nullptr;
    AppButton *saveButton_;
    std::unique_ptr<FormLock> lock_;  // greys the fields while a new service's outcome is unknown
};

}  // namespace ovra
