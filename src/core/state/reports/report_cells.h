#pragma once

// The selected report period, kept for the process and in the device preferences ("report_range"), and the sales
// report of that period, fetched again whenever the period changes.
//
//   co_await scope.read(reportRangeProvider.notifier())->pick(ReportPreset::thisWeek);
//   CellWatcher w(page);  w.watch(scope, reportProvider, [](const AsyncValue<TodayReport> &report) { ... });

#include "core/async/clock.h"
#include "core/models/shift.h"
#include "core/prefs/shared_preferences.h"
#include "core/state/cells/cells.h"
#include "core/state/reports/report_range.h"

#include <QDate>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ovra {

// Starts from the stored period, resolved at the clock's current time (an unreadable or missing one gives today).
// A pick is published first and then stored; a failed write raises PreferencesWriteError and the new period stays
// in effect for this run.
class ReportRangeController final : public Notifier<ReportRange> {
public:
    ReportRangeController(std::shared_ptr<SharedPreferences> preferences, Clock &clock);

    // The preset resolved at the current time; for custom, today alone.
    QCoro::Task<> pick(ReportPreset preset);
    // The two days in either order.
    QCoro::Task<> pickCustom(QDate from, QDate to);

private:
    QCoro::Task<> set_(ReportRange range);

    std::shared_ptr<SharedPreferences> preferences_;
    Clock &clock_;
};

extern const NotifierCell<ReportRangeController> reportRangeProvider;
// The sales report (GET "/pos/reports") for the selected period's first and last day. No offline copy: a failure
// is the cell's error. Disposed when no screen watches it.
extern const AsyncCell<TodayReport> reportProvider;

}  // namespace ovra
