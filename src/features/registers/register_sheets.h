#pragma once

// The sheets of the registers screen: a new register with a suggested name, and one register's sheet (rename,
// link another device, unlink, turn off or on). Each completes with true when it changed something.

#include "core/models/team.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/form_state.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/overlay/form_lock.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ovra {

class AppButton;
class PosTextField;
class ScreenWatcher;

// A register sheet's flow: the name as typed against the name saved, and busy while a change runs. One per
// opening of a sheet; it lives while the sheet does.
class RegisterNameForm final : public FormNotifier<QString> {
public:
    using FormNotifier::FormNotifier;
};
extern const Family<QString, NotifierCell<RegisterNameForm>> registerNameFormProvider;

QCoro::Task<bool> showNewRegisterSheet(QWidget *over, ScreenContext context, QString suggestion);
QCoro::Task<bool> showRegisterSheet(QWidget *over, ScreenContext context, RegisterEntry entry);

// The body of the new register sheet.
class NewRegisterBody final : public QWidget {
    Q_OBJECT
public:
    NewRegisterBody(ScreenContext context, const QString &suggestion, QWidget *parent = nullptr);
    [[nodiscard]] AppButton *createButton() const { return create_; }
    void submit();

private:
    void render_();
    [[nodiscard]] std::shared_ptr<RegisterNameForm> flow_() const;
    ScreenContext context_;
    PageFlow<RegisterNameForm> opening_;
    FormCreate<RegisterEntry> write_ = newFormCreate<RegisterEntry>();  // one key for this opening
    ScreenWatcher *screen_ = nullptr;
    PosTextField *name_ = nullptr;
    AppButton *create_ = nullptr;
    std::unique_ptr<FormLock> lock_;  // greys the name while a new register's outcome is unknown
};

// The body of one register's sheet.
class RegisterSheetBody final : public QWidget {
    Q_OBJECT
public:
    RegisterSheetBody(ScreenContext context, RegisterEntry entry, QWidget *parent = nullptr);
    [[nodiscard]] AppButton *saveButton() const { return save_; }

private:
    void render_();
    [[nodiscard]] std::shared_ptr<RegisterNameForm> flow_() const;
    void rename_();
    void toggle_();
    void unpair_();
    void pair_();
    // Runs one change: busy, the request, the success toast and the sheet closed with true; a refusal is told and
    // the sheet stays as it was.
    void run_(std::function<QCoro::Task<>()> change, QString success);

    ScreenContext context_;
    RegisterEntry entry_;
    PageFlow<RegisterNameForm> opening_;
    ScreenWatcher *screen_ = nullptr;
    PosTextField *name_ = nullptr;
    AppButton *link_ = nullptr;
    AppButton *unlink_ = nullptr;
    AppButton *power_ = nullptr;
    AppButton *save_ = nullptr;
};

}  // namespace ovra
