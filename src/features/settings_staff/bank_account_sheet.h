#pragma once

// The transfer account sheet: a new account (or one made on a book account the business already has) or an edit of
// one, and the bank picker it opens.

#include "core/models/bank.h"
#include "features/settings_staff/settings_staff_flow.h"
#include "widgets/lists/keyed_section.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/form_lock.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

#include <optional>
#include <vector>

namespace ovra {

class AppButton;
class AppText;
class SettingsSwitchRow;
class TextFieldBox;
template <typename T>
class PosSegmented;

// Gives the business's accounts after a save; none when the sheet was dismissed or an edit changed nothing.
QCoro::Task<std::optional<std::vector<BankAccount>>> showBankAccountSheet(QWidget *over, ScreenContext context,
                                                                          bool firstAccount,
                                                                          std::optional<BankAccount> existing);
// The stored name of the bank picked, or none.
QCoro::Task<std::optional<QString>> showBankPicker(QWidget *over, ScreenContext context,
                                                   std::optional<QString> current);

class BankAccountSheetBody final : public SheetFormBody {
    Q_OBJECT
public:
    BankAccountSheetBody(ScreenContext context, bool firstAccount, std::optional<BankAccount> existing,
                         QWidget *parent = nullptr);
    [[nodiscard]] AppButton *saveButton() const { return saveButton_; }
    // The close button and Escape: asks first while the form has unsaved changes.
    void leave() override;

    struct Adopt {
        std::vector<AdoptableAccount> accounts;
        std::optional<AdoptableAccount> chosen;
        std::optional<QString> bank;
        bool saving = false;
        QString language;
        bool operator==(const Adopt &) const = default;
    };

private:
    void render_();
    QWidget *buildAdopt_(const Adopt &adopt);
    void pickBank_();
    void save_();

    ScreenContext context_;
    std::optional<BankAccount> existing_;
    PageFlow<BankSheetFlow> flow_;
    FormCreate<BankAccount> create_ = newFormCreate<BankAccount>();  // one key for this opening
    ScreenWatcher *screen_;
    KeyedSection<Adopt> *adopt_;
    AppText *kindLabel_;
    PosSegmented<BankAccountKind> *kind_;
    TextFieldBox *number_;
    TextFieldBox *holder_;
    TextFieldBox *taxId_;
    SettingsSwitchRow *show_;
    SettingsSwitchRow *default_;
    AppButton *saveButton_;
    std::unique_ptr<FormLock> lock_;  // greys the fields while a new account's outcome is unknown
};

}  // namespace ovra
