#pragma once

// The sheets of the registers screen: a new register with a suggested name, and one register's sheet (rename,
// link another device, unlink, turn off or on). Each completes with true when it changed something.

#include "core/models/team.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ovra {

class AppButton;
class PosTextField;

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
    void refresh_();
    ScreenContext context_;
    PosTextField *name_ = nullptr;
    AppButton *create_ = nullptr;
    bool busy_ = false;
};

// The body of one register's sheet.
class RegisterSheetBody final : public QWidget {
    Q_OBJECT
public:
    RegisterSheetBody(ScreenContext context, RegisterEntry entry, QWidget *parent = nullptr);
    [[nodiscard]] AppButton *saveButton() const { return save_; }

private:
    void refresh_();
    void rename_();
    void toggle_();
    void unpair_();
    void pair_();
    // Runs one change: busy, the request, the success toast and the sheet closed with true; a refusal is told and
    // the sheet stays as it was.
    void run_(std::function<QCoro::Task<>()> change, QString success);

    ScreenContext context_;
    RegisterEntry entry_;
    PosTextField *name_ = nullptr;
    AppButton *link_ = nullptr;
    AppButton *unlink_ = nullptr;
    AppButton *power_ = nullptr;
    AppButton *save_ = nullptr;
    bool busy_ = false;
};

}  // namespace ovra
