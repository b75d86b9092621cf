#pragma once

// Who did or sold each line of a sale, for someone who manages the staff, with "Correct professional" on the
// lines of a closed sale that name someone else; and the correction form: the right professional, a reason, and
// one request that moves the line, recalculates the pay shares and records the change.

#include "core/models/sale.h"
#include "core/ticket/staff_assignment.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace ovra {

class AppButton;
class PosTextField;
class ScreenWatcher;

// The lines the section lists: those with a service, a professional or a product; none when no line has a
// service or a professional.
[[nodiscard]] std::vector<SaleLine> staffSectionLines(const Sale &sale);
// Who did or sold a line: its professional's name as the sale gives it, else as the staff list names its
// professional's id, else "Nobody".
[[nodiscard]] QString lineStaffName(const SaleLine &line, const StaffDefaults &staff, const AppLocalizations &l10n);

class SaleStaffSection final : public QWidget {
    Q_OBJECT
public:
    SaleStaffSection(ScreenContext context, Sale sale, QWidget *parent = nullptr);
};

class CorrectionBody final : public QWidget {
    Q_OBJECT
public:
    CorrectionBody(ScreenContext context, Sale sale, SaleLine line, QWidget *parent = nullptr);
    [[nodiscard]] QList<QWidget *> actions() const { return {saveButton_, leaveButton_}; }

private:
    void render_();
    void save_();

    ScreenContext context_;
    Sale sale_;
    SaleLine line_;
    QString key_;
    Subscription keep_;
    QWidget *options_;
    PosTextField *reason_;
    AppButton *saveButton_;
    AppButton *leaveButton_;
    ScreenWatcher *screen_;
};

QCoro::Task<> showStaffCorrection(QWidget *over, ScreenContext context, SaleLine line, Sale sale);

}  // namespace ovra
