#pragma once

// The sheets of the shift section: cash in or out of the drawer, and the X report of the open shift with its
// print button.

#include "core/models/shift.h"
#include "widgets/navigation/screen_context.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace ovra {

class AmountKeypad;
class AppButton;
class AppText;
class CashMovementFlow;
class PosTextField;
class ScreenWatcher;

// Records cash put into ("in") or taken out of ("out") the drawer; completes when the sheet closes.
QCoro::Task<> showCashMovementSheet(QWidget *over, ScreenContext context, QString currency, QString kind);

// The X report of the open shift; completes when the sheet closes.
QCoro::Task<> showShiftReportSheet(QWidget *over, ScreenContext context, Shift shift, ShiftSummary summary);

// The body of the cash movement sheet: the amount, the reason chips and field, the keypad. It renders from
// cashMovementFlowProvider, which lives as long as the sheet.
class CashMovementBody final : public QWidget {
    Q_OBJECT
public:
    CashMovementBody(ScreenContext context, QString currency, QString kind, QWidget *parent = nullptr);
    [[nodiscard]] AppButton *saveButton() const { return save_; }
    [[nodiscard]] std::int64_t amountMinor() const;
    [[nodiscard]] QString reason() const;
    void pressKey(const QString &key);

private:
    [[nodiscard]] std::shared_ptr<CashMovementFlow> flow_() const;
    void render_();
    void saveMovement_();

    ScreenContext context_;
    QString currency_;
    QString kind_;
    AppText *amount_;
    AppText *amountError_;
    PosTextField *reason_;
    AmountKeypad *keypad_;
    AppButton *save_;
    ScreenWatcher *screen_;
};

}  // namespace ovra
