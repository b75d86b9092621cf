/*
 * Turns a picked period into fixed days, publishes them and then stores them, while the report
 * cell watches the published range and asks the API for its first and last day. Storage therefore
 * never delays a new report.
 */
#include "core/state/reports/report_cells.h"

#include "core/state/preferences.h"
#include "core/state/providers.h"
#include "core/state/sync_links.h"

#include <utility>

namespace ovra {

// The base is initialised before the members, so the stored text is read before the pointer is
// moved from.
ReportRangeController::ReportRangeController(std::shared_ptr<SharedPreferences> preferences, Clock &clock)
    : Notifier(ReportRange::fromStorage(preferences->getString(PreferenceKeys::reportRange), clock.now())),
      preferences_(std::move(preferences)),
      clock_(clock) {}

QCoro::Task<> ReportRangeController::pick(ReportPreset preset) {
    return set_(ReportRange::resolve(preset, clock_.now()));
}

QCoro::Task<> ReportRangeController::pickCustom(QDate from, QDate to) {
    return set_(ReportRange::resolve(ReportPreset::custom, clock_.now(), from, to));
}

QCoro::Task<> ReportRangeController::set_(ReportRange range) {
    setState(range);
    // This copy lives in the coroutine's frame, so the write keeps its preferences even if the
    // controller goes while it waits.
    const auto preferences = preferences_;
    co_await preferences->setString(PreferenceKeys::reportRange, range.storage());
}

const NotifierCell<ReportRangeController> reportRangeProvider{
    QStringLiteral("reportRangeProvider"), [](Ref &ref) {
        auto preferences = ref.watch(sharedPreferencesProvider);
        Clock *clock = ref.read(clockProvider);
        return std::make_shared<ReportRangeController>(std::move(preferences), *clock);
    }};

const AsyncCell<TodayReport> reportProvider{QStringLiteral("reportProvider"),
                                            [](Ref &ref) -> QCoro::Task<TodayReport> {
                                                // Watching the range ties this fetch to it; the API
                                                // pointer below is held across the wait.
                                                const ReportRange range = ref.watch(reportRangeProvider);
                                                const auto api = ref.read(posApiProvider);
                                                co_return co_await api->reportRange(isoDay(range.from),
                                                                                    isoDay(range.to));
                                            },
                                            Life::AutoDispose};

}  // namespace ovra
