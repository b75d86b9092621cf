#pragma once

// What the staff report endpoints return for a period: earnings, payouts and what is still pending per professional,
// one professional's detail paged by cursor, the payouts, the staff audit trail; the tip of one staff member on a
// sale is in core/models/tip.h.

#include "core/models/json.h"
#include "core/models/staff.h"
#include "core/models/tip.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// How a payout was made.
enum class PayoutMethod { cashRegister, cash, transfer, other };
[[nodiscard]] QString wire(PayoutMethod method);
[[nodiscard]] PayoutMethod payoutMethodFromWire(const std::optional<QString> &text);  // unknown or nothing: other

// One payout to a professional.
struct StaffPayout {
    std::optional<QString> createdByName;
    QString id;
    std::int64_t amountMinor = 0;
    PayoutMethod method = PayoutMethod::other;
    QDateTime createdAt;                // the time of reading when the server sent none
    std::optional<QString> periodFrom;  // YYYY-MM-DD, first day paid
    std::optional<QString> periodTo;    // YYYY-MM-DD, last day paid
    std::optional<QString> note;
    std::optional<QDateTime> voidedAt;
    std::optional<QString> staffName;

    static StaffPayout fromJson(const Json &j);
    bool operator==(const StaffPayout &) const = default;
};

// Totals of the staff report.
struct StaffReportTotals {
    std::int64_t grossMinor = 0;
    std::int64_t shareMinor = 0;
    std::int64_t tipsMinor = 0;
    std::int64_t payoutMinor = 0;
    std::int64_t pendingMinor = 0;

    static StaffReportTotals fromJson(const Json &j);
    bool operator==(const StaffReportTotals &) const = default;
};

// One professional in the report.
struct StaffReportRow {
    QString id;
    QString name;
    std::optional<QString> photoUrl;
    PayModel payModel = PayModel::commission;
    std::int64_t servicesCount = 0;
    std::int64_t servicesGrossMinor = 0;
    std::int64_t productsCount = 0;
    std::int64_t productsGrossMinor = 0;
    std::int64_t shareMinor = 0;
    std::int64_t tipsMinor = 0;
    std::int64_t fixedMinor = 0;         // the plan's fixed amount in the period
    std::int64_t refundsShareMinor = 0;  // share taken back by returns
    std::int64_t payoutMinor = 0;        // owed for the period
    std::int64_t paidMinor = 0;          // already paid out
    std::int64_t pendingMinor = 0;       // still to pay

    static StaffReportRow fromJson(const Json &j);
    bool operator==(const StaffReportRow &) const = default;
};

// The staff report for a period.
struct StaffReport {
    std::vector<StaffPayout> overlappingPayouts;  // payouts whose period overlaps the report's
    std::vector<StaffReportRow> staff;
    std::int64_t unassignedServicesCount = 0;  // service sales no professional was assigned to
    std::int64_t unassignedServicesGrossMinor = 0;
    StaffReportTotals totals;

    static StaffReport fromJson(const Json &j);
    bool operator==(const StaffReport &) const = default;
};

enum class StaffLineKind { service, product };
[[nodiscard]] StaffLineKind staffLineKindFromWire(const std::optional<QString> &text);  // only "product" is product

// One sale line attributed to the professional.
struct StaffLine {
    QString attribution = QStringLiteral("auto");  // "auto", "corrected", anything else: by hand
    QDateTime soldAt;
    QString orderNumber;
    std::optional<QString> customerName;
    QString name;
    StaffLineKind kind = StaffLineKind::service;
    std::int64_t quantity = 1;
    std::int64_t grossMinor = 0;
    std::int64_t shareBp = 0;
    std::int64_t shareMinor = 0;
    std::int64_t refundedMinor = 0;

    static StaffLine fromJson(const Json &j);
    bool operator==(const StaffLine &) const = default;
};

// One tip of the professional.
struct StaffTip {
    QDateTime soldAt;
    QString orderNumber;
    std::int64_t amountMinor = 0;

    static StaffTip fromJson(const Json &j);
    bool operator==(const StaffTip &) const = default;
};

// The professional's total for one service.
struct StaffServiceTotal {
    QString name;
    std::int64_t count = 0;
    std::int64_t grossMinor = 0;
    std::int64_t shareMinor = 0;

    static StaffServiceTotal fromJson(const Json &j);
    bool operator==(const StaffServiceTotal &) const = default;
};

// One professional's detail for a period, one page of lines at a time.
struct StaffReportDetail {
    std::vector<StaffPayout> overlappingPayouts;
    StaffReportRow summary;
    StaffPlan plan;
    std::vector<StaffServiceTotal> byService;
    std::vector<StaffLine> lines;
    std::vector<StaffTip> tips;
    std::vector<StaffPayout> payouts;
    std::optional<QString> nextCursor;  // nothing on the last page

    static StaffReportDetail fromJson(const Json &j);
    // This detail with the lines of the next page appended and that page's cursor.
    [[nodiscard]] StaffReportDetail withMoreLines(const StaffReportDetail &next) const;
    bool operator==(const StaffReportDetail &) const = default;
};

// One entry of the staff audit trail.
struct StaffAuditEntry {
    QString id;
    QString action;
    QDateTime createdAt;
    std::optional<QString> staffName;
    std::optional<QString> actorName;
    std::optional<QString> approverName;
    std::optional<QString> reason;
    std::optional<Json> before;  // the state before the change
    std::optional<Json> after;
    std::optional<QString> orderNumber;  // a number gives nothing

    static StaffAuditEntry fromJson(const Json &j);
    bool operator==(const StaffAuditEntry &) const = default;
};

// A page of the audit trail, read from a list or an object.
struct StaffAuditPage {
    std::vector<StaffAuditEntry> items;
    std::optional<QString> nextCursor;

    static StaffAuditPage fromJson(const Json &v);
    bool operator==(const StaffAuditPage &) const = default;
};

}  // namespace ovra
