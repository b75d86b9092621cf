#pragma once

// The professional form: name, appointments, the register employee they are linked to, whether they are active,
// and the pay plan (model, percentages, fixed amount and period), with a worked example beside it. A page of its
// own, pushed over the professionals list.

#include "core/state/checkout/keyed_write.h"
#include "core/models/staff.h"
#include "features/settings/settings_form.h"
#include "features/settings/settings_scaffold.h"
#include "features/settings_staff/settings_staff_flow.h"
#include "widgets/lists/keyed_section.h"

#include <memory>
#include <optional>

namespace ovra {

class AppText;
class PadFieldBox;
class SettingsSwitchRow;
class StatusPill;
class TextFieldBox;
template <typename T>
class PosSegmented;

// What the list hands to the form: the professional to edit (none for a new one) and the directory it showed.
struct StaffFormArgs {
    std::optional<StaffMember> member;
    StaffDirectory directory;
};

// Opens the form over the current page.
void showStaffForm(ScreenContext context, StaffDirectory directory, std::optional<StaffMember> member);

class StaffFormPage final : public SettingsScreen {
    Q_OBJECT
public:
    StaffFormPage(ScreenContext context, StaffFormArgs args, QWidget *parent = nullptr);

    struct Choices {
        std::vector<EmployeeChoice> employees;
        std::optional<QString> selected;
        bool disabled = false;
        QString language;
        bool operator==(const Choices &) const = default;
    };
    struct Preview {
        StaffDraft draft;
        ExampleService example;
        bool pricesIncludeTax = true;
        double rate = 0;
        QString currency;
        QString language;
        bool operator==(const Preview &) const = default;
    };

private:
    [[nodiscard]] std::shared_ptr<StaffFormFlow> flow_() const;
    [[nodiscard]] bool locked_() const;
    void render_();
    QWidget *buildChoices_(const Choices &choices);
    QWidget *buildPreview_(const Preview &preview);
    void save_();

    ScreenContext context_;
    StaffFormArgs args_;
    FormCreate<StaffMember> create_ = newFormCreate<StaffMember>();  // one key for this opening
    ScreenWatcher *screen_;
    StatusPill *pill_;
    TextFieldBox *name_;
    SettingsSwitchRow *takes_;
    SettingsSwitchRow *active_ = nullptr;
    AppText *accessText_;
    QWidget *templates_;
    std::vector<std::pair<PayModel, SettingsOptionCard *>> models_;
    KeyedSection<Choices> *choices_;
    AppText *chairNote_;
    PadFieldBox *service_;
    PadFieldBox *product_;
    PadFieldBox *fixed_;
    PosSegmented<FixedPeriod> *period_;
    SettingsCard *whoCard_;
    SettingsCard *accessCard_;
    SettingsCard *planCard_;
    KeyedSection<Preview> *preview_;
    std::unique_ptr<FormLock> lock_;  // greys the cards while the create's outcome is unknown
};

}  // namespace ovra
