#pragma once

// The customer form, full screen: a new customer (empty) or an edit of one. Name, e-mail, note, and the number
// pad for the phone or the tax ID; the line under the form says what stops the save. It completes with the
// customer saved (or the existing customer the user chose to open), or none when closed.

#include "core/models/customer.h"
#include "features/customers/customer_form_flow.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/overlay/form_lock.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ovra {

class AppButton;
class AppSheet;
class AppText;
class PhonePadField;
class PosTextField;
class ScreenWatcher;
template <typename T>
class PosSegmented;

QCoro::Task<std::optional<CustomerFormResult>> showCustomerForm(QWidget *over, ScreenContext context,
                                                                std::optional<Customer> existing);

class CustomerFormSheet final : public SheetFormBody {
    Q_OBJECT
public:
    CustomerFormSheet(ScreenContext context, std::optional<Customer> existing, QWidget *parent = nullptr);

    [[nodiscard]] std::shared_ptr<CustomerFormFlow> flow() const;
    // Closing asks first while something typed would be lost (the kit's leave rule: an edit, or a create whose
    // outcome is unknown).
    void leave() override;

private:
    void render_();
    void buildPad_(bool taxIdMode);
    void save_();

    ScreenContext context_;
    PageFlow<CustomerFormFlow> opening_;
    ScreenWatcher *screen_;
    AppSheet *sheet_ = nullptr;
    QWidget *linked_;
    AppText *linkedText_;
    PosTextField *name_;
    PosTextField *email_;
    PosTextField *note_;
    PosSegmented<bool> *mode_;
    QWidget *padHolder_;
    QPointer<PhonePadField> pad_;
    std::optional<bool> padMode_;
    AppText *error_;
    QWidget *offline_;
    AppText *offlineText_;
    AppButton *saveButton_;
    std::unique_ptr<FormLock> lock_;  // greys the fields while the create's outcome is unknown
};

}  // namespace ovra
