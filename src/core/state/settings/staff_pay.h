#pragma once

// What professionals earned and were paid in the selected report period, and the payouts recorded from the
// staff-pay screens. The report and the detail follow the report period and fetch again when it changes.

#include "core/models/staff_report.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/reports/report_range.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <vector>

namespace ovra {

// GET "/pos/reports/staff" for the selected period. Disposed when unwatched; no offline copy.
extern const AsyncCell<StaffReport> staffReportProvider;
// One professional's detail for the selected period, per staff id. Disposed when unwatched; no offline copy.
extern const Family<QString, AsyncCell<StaffReportDetail>> staffDetailProvider;

// The payout request body, keys in this order: "id", "period_from", "period_to" (the range's first and last day),
// "amount_minor", "method", and "note" trimmed, only when something is left of it.
[[nodiscard]] Json payoutBody(std::int64_t amountMinor, const QString &id, PayoutMethod method, const QString &note,
                              const ReportRange &range);

// Records a payout to a professional through `write`, the payout form's keyed write for its opening: the write's
// key is the payout's "id", which the server takes as its idempotency key, so repeated saves from one form record
// one payout. An approval the server asks for is handed back (WriteNeedsApproval). Once recorded, or perhaps
// recorded (the answer was lost), the report and that professional's detail fetch again.
QCoro::Task<WriteOutcome<StaffPayout>> recordPayout(Scope &scope, KeyedWrite<StaffPayout> &write,
                                                    std::int64_t amountMinor, PayoutMethod method, QString note,
                                                    ReportRange range, QString staffId);
// Voids a payout; gives the server's warnings (none when it sent none). The report and the detail fetch again.
QCoro::Task<std::vector<QString>> cancelPayout(Scope &scope, QString payoutId, QString staffId);

}  // namespace ovra
