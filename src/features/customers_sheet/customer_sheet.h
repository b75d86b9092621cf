#pragma once

// The customer sheet of the sell screen and the one way a customer goes onto the ticket.
//
//   const auto choice = co_await showCustomerSheet(this, context_);
//   if (choice && self) assignCustomer(self, context_, choice->customer);   // a dismissed sheet changes nothing

#include "core/models/catalog.h"
#include "features/customers_sheet/customer_sheet_flow.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/overlay/form_lock.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace ovra {

class AppButton;
class AppSheet;
class AppText;
class PosTextField;
class ScreenWatcher;
template <typename Key>
class KeyedSection;
template <typename Row>
class ListSection;

// The sheet's answer: a customer, or none for Final consumer.
struct CustomerChoice {
    std::optional<PosCustomer> customer{};
    bool operator==(const CustomerChoice &) const = default;
};

// Opens the sheet over `screen`; none when it was dismissed.
QCoro::Task<std::optional<CustomerChoice>> showCustomerSheet(QWidget *screen, ScreenContext context);

// Puts the customer (or nobody) on the ticket and says so with a toast that can undo it. The same customer again
// changes nothing and says nothing.
void assignCustomer(const ScreenContext &context, const std::optional<PosCustomer> &customer);

// The sheet, then the chosen customer on the open ticket; a dismissed sheet, or a screen gone meanwhile, changes
// nothing.
QCoro::Task<> pickTicketCustomer(QWidget *screen, ScreenContext context);

class CustomerSheet final : public QWidget {
    Q_OBJECT
public:
    explicit CustomerSheet(ScreenContext context, QWidget *parent = nullptr);
    ~CustomerSheet() override;

    // The sheet frame whose title follows the form.
    void setFrame(AppSheet *frame) { frame_ = frame; }
    [[nodiscard]] const std::shared_ptr<CustomerSearchFlow> &search() const { return search_; }
    [[nodiscard]] const std::shared_ptr<NewCustomerFlow> &form() const { return form_; }

    // At least the sheet's floor, and never less than its cards need: a longer list scrolls, its cards keep
    // their height.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render_();
    void buildTop_(bool online);
    void buildForm_();
    void renderContent_(bool online);
    void renderForm_();
    void pick_(const std::optional<PosCustomer> &customer);
    void scanCard_();
    void openForm_();
    void saveForm_();
    [[nodiscard]] QWidget *tile_(const PosCustomer &customer, bool creditLine);
    // What the default part shows (Final consumer, the recent and the owing customers).
    struct DefaultShown {
        QString language;
        std::vector<PosCustomer> recent;
        std::vector<PosCustomer> owing;
        bool operator==(const DefaultShown &) const = default;
    };
    [[nodiscard]] QWidget *buildDefault_(const DefaultShown &shown);
    void refit_();

    ScreenContext context_;
    PageFlow<CustomerSearchFlow> searchFlow_;
    std::optional<PageFlow<NewCustomerFlow>> formFlow_;
    Subscription keepForm_;  // renders the open form's changes
    std::shared_ptr<CustomerSearchFlow> search_;
    std::shared_ptr<NewCustomerFlow> form_;
    ScreenWatcher *screen_ = nullptr;
    QPointer<AppSheet> frame_;
    QVBoxLayout *top_ = nullptr;
    QVBoxLayout *main_ = nullptr;
    QVBoxLayout *content_ = nullptr;  // in the main column, or inside the number pad
    QString topShown_;
    QPointer<KeyedSection<DefaultShown>> defaultPart_;
    QPointer<ListSection<PosCustomer>> results_;
    QString formShown_;
    QPointer<QWidget> numberChip_;
    QPointer<AppText> formError_;
    QPointer<QWidget> formExisting_;
    QPointer<AppButton> formSave_;
    std::unique_ptr<FormLock> formLock_;  // greys the form while the create's outcome is unknown
};

}  // namespace ovra
