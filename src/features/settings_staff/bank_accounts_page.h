#pragma once

// "Transfer accounts": every account of the business (active and turned off) with its row menu (edit, make
// default, move up or down, turn off or on), what the cashier and the customer will see, and the account sheet to
// add or edit one. The list shown is the one loaded when the page opened, replaced by the list each change gives.

#include "core/models/bank.h"
#include "features/settings/settings_scaffold.h"
#include "features/settings_staff/settings_staff_flow.h"
#include "widgets/lists/keyed_section.h"

namespace ovra {

class AppText;
class StatusPill;
template <typename Row>
class ListSection;

class BankAccountsForm final : public SettingsScreen {
    Q_OBJECT
public:
    BankAccountsForm(ScreenContext context, BusinessSetupSnapshot<std::vector<BankAccount>> snapshot,
                     QWidget *parent = nullptr);
    void setSnapshot(BusinessSetupSnapshot<std::vector<BankAccount>> snapshot);
    // The accounts shown: the last change's list, else the loaded one.
    [[nodiscard]] std::vector<BankAccount> accounts() const;

    // One row of the list: the account, where it stands (the menu moves it up or down) and whether its menu opens.
    struct Row {
        BankAccount account;
        bool first = false;
        bool last = false;
        bool enabled = false;
        bool operator==(const Row &) const = default;
    };
    struct Preview {
        std::vector<BankAccount> active;
        QString language;
        bool operator==(const Preview &) const = default;
    };

private:
    [[nodiscard]] std::shared_ptr<BankPageFlow> flow_() const;
    [[nodiscard]] bool editable_() const;
    void render_();
    QWidget *buildRow_(const Row &row);
    QWidget *buildPreview_(const Preview &preview);
    void menu_(BankMenu value, const BankAccount &account);
    void run_(std::function<QCoro::Task<std::vector<BankAccount>>()> action);
    void openSheet_(const std::optional<BankAccount> &account);

    ScreenContext context_;
    BusinessSetupSnapshot<std::vector<BankAccount>> snapshot_;
    ScreenWatcher *screen_;
    StatusPill *pill_;
    AppText *listCaption_;
    AppText *emptyTitle_;
    AppText *emptyText_;
    ListSection<Row> *rows_;
    KeyedSection<Preview> *preview_;
};

// The page of the route: the loader over the accounts, then the form.
[[nodiscard]] QWidget *makeBankAccountsSettingsPage(ScreenContext context);

}  // namespace ovra
