#pragma once

// The payout form: how much is paid to a professional for the period on screen, how, and a note that becomes a
// required reason above what is pending. Opened by the pay detail's "Mark as paid"; true when a payout was recorded.

#include "core/models/staff_report.h"
#include "core/state/reports/report_range.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace ovra {

class AmountPadField;
class AppButton;
class AppText;
class PosTextField;
class ScreenWatcher;

QCoro::Task<bool> showPayoutPage(QWidget *over, ScreenContext context, ReportRange range, StaffReportRow row);

class PayoutForm final : public QWidget {
    Q_OBJECT
public:
    PayoutForm(ScreenContext context, ReportRange range, StaffReportRow row, QWidget *parent = nullptr);
    [[nodiscard]] AppButton *saveButton() const { return save_; }
    [[nodiscard]] AppButton *notYetButton() const { return notYet_; }

private:
    void render_();
    void save_clicked_();

    ScreenContext context_;
    ReportRange range_;
    StaffReportRow row_;
    AmountPadField *amount_;
    AppText *amountError_;
    AppText *pending_;
    AppText *methodsLabel_;
    QVBoxLayout *methods_;
    AppText *noteLabel_;
    PosTextField *note_;
    AppText *noteError_;
    AppText *unknown_;  // the answer was lost: the payout may be recorded
    QVBoxLayout *consequences_;
    AppButton *save_;
    AppButton *notYet_;
    ScreenWatcher *screen_;
    QString shownOptions_;
};

}  // namespace ovra
