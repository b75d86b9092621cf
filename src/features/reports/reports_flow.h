#pragma once

// The state of the reports and staff-pay screens: the tab, the chart's tapped bar, the pay detail's extra lines
// and share, the change history's pages and the payout form. Plain C++, tested without widgets.

#include "core/models/staff_report.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/reports/report_range.h"
#include "core/state/session_context.h"
#include "features/reports/staff_pdf_share.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <vector>

class QWidget;

namespace ovra {

class AppLocalizations;

// The signed-in session, none while it loads or without one; and the business currency ("DOP" without one).
[[nodiscard]] std::optional<PosContext> reportsSession(const PosContextValue &value);
[[nodiscard]] QString reportsCurrency(const PosContextValue &value);

enum class ReportsTab { sales, staff };
// The tab of the reports screen, kept for the life of the process.
extern const StateCell<ReportsTab> reportsTabProvider;

// ---- The chart: the tapped bar, cleared when the period changes.
struct ChartState {
    std::optional<int> selected{};
    std::optional<ReportRange> range{};
    bool operator==(const ChartState &) const = default;
};
class ChartFlow final : public Notifier<ChartState> {
public:
    ChartFlow() : Notifier(ChartState{}) {}
    // The chart shows `range` now: a different one clears the tapped bar.
    void follow(const ReportRange &range);
    // A tap on bar `index`: selects it, or clears it when it was the selected one.
    void tap(int index);
    // Moves the selection by `step` bars (the keyboard's arrows), starting from `from` when none is selected.
    void move(int step, int from, int count);
};
extern const NotifierCell<ChartFlow> salesChartProvider;

// ---- The pay detail of one professional.
struct StaffDetailState {
    std::optional<StaffReportDetail> extended{};  // the detail after "See more", shown in place of the cell's
    bool loadingMore = false;
    bool sharing = false;
    bool operator==(const StaffDetailState &) const = default;
};
class StaffDetailFlow final : public Notifier<StaffDetailState> {
public:
    explicit StaffDetailFlow(QString staffId) : Notifier(StaffDetailState{}), staffId_(std::move(staffId)) {}
    // The next page of lines after `shown`'s cursor, appended to it. Throws the server's refusal; the lines shown
    // stay. Does nothing without a cursor or while a load runs.
    QCoro::Task<> loadMore(StaffReportDetail shown);
    // After a payout or a void: the refreshed cell is shown from its first page.
    void dropExtended();
    // Voids a payout through the app's scope (it outlives this flow); gives the server's warnings.
    QCoro::Task<std::vector<QString>> voidPayout(Scope &scope, QString payoutId);
    // Builds the PDF of `shown` and saves it where the person chooses; the saved path, or none when cancelled.
    // Failures reach the caller, after the console line "Share PDF failed: ...".
    QCoro::Task<std::optional<QString>> share(QWidget *over, StaffReportDetail shown, const AppLocalizations &l10n);

private:
    QString staffId_;
};
extern const Family<QString, NotifierCell<StaffDetailFlow>> staffDetailFlowProvider;

// ---- The change history, for one professional or (an empty id) the whole business.
struct StaffAuditState {
    std::vector<StaffAuditEntry> entries{};
    std::optional<QString> cursor{};
    std::exception_ptr error{};
    bool loading = true;
    bool operator==(const StaffAuditState &) const = default;
};
class StaffAuditFlow final : public Notifier<StaffAuditState> {
public:
    explicit StaffAuditFlow(QString staffId) : Notifier(StaffAuditState{}), staffId_(std::move(staffId)) {}
    // The first page (again), or the page after the stored cursor. A failure is kept in the state and thrown.
    QCoro::Task<> load(bool more = false);

private:
    QString staffId_;
};
extern const Family<QString, NotifierCell<StaffAuditFlow>> staffAuditProvider;

// ---- The payout form.
struct PayoutFormState {
    QString amountText{};
    QString note{};
    std::optional<PayoutMethod> chosen{};
    bool saving = false;
    QString payoutId{};    // made once when the form opens: every attempt is the same payout for the server
    bool unknown = false;  // the answer was lost: the payout may be recorded; amount, method and note are locked
    bool operator==(const PayoutFormState &) const = default;
};
class PayoutFormFlow final : public Notifier<PayoutFormState> {
public:
    PayoutFormFlow();
    // The form opens for a professional with this pending amount.
    void begin(std::int64_t pendingMinor);
    void setAmount(const QString &text);
    void setNote(const QString &text);
    void choose(PayoutMethod method);
    // Sends the payout of the typed amount as a keyed write under `payoutId`. The form's own checks (checkPayout
    // against `pendingMinor` and the shift now) come first, whatever its caller: a form that may not be saved throws
    // StateError and sends nothing. On a refusal the form keeps everything and the refusal is thrown (changed inputs
    // then take a new id). An unknown outcome locks the form, reads the report and the professional's pending pay
    // again and fails "WRITE_OUTCOME_UNKNOWN". `scope` is the app's (it outlives the form).
    QCoro::Task<StaffPayout> save(Scope &scope, std::int64_t pendingMinor, PayoutMethod method, ReportRange range,
                                  QString staffId);

private:
    KeyedWrite<StaffPayout> write_;
};
extern const NotifierCell<PayoutFormFlow> payoutFormProvider;

}  // namespace ovra
