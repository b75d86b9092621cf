#pragma once

// A register shift (opened with a cash float, closed with a cash count), the totals of a shift, and the sales report
// of a period with its bars by day and by hour, best sellers and totals by pay method and by cashier.

#include "core/models/bank.h"
#include "core/models/credit.h"
#include "core/models/json_fwd.h"
#include "core/models/sale.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// One pay method's total.
struct MethodTotal {
    PayMethod method = PayMethod::other;
    std::int64_t totalMinor = 0;

    static MethodTotal fromJson(const Json &j);
    bool operator==(const MethodTotal &) const = default;
};

// One cashier's total.
struct CashierTotal {
    QString name;
    std::int64_t orders = 0;
    std::int64_t totalMinor = 0;

    static CashierTotal fromJson(const Json &j);
    bool operator==(const CashierTotal &) const = default;
};

// The totals of one shift.
struct ShiftSummary {
    std::int64_t openingFloatMinor = 0;
    std::int64_t salesOrders = 0;
    std::int64_t salesTotalMinor = 0;
    std::int64_t salesTaxMinor = 0;
    std::int64_t salesDiscountsMinor = 0;
    std::vector<MethodTotal> byMethod;
    std::int64_t cashSalesMinor = 0;
    std::int64_t cashInMinor = 0;   // put into the drawer during the shift
    std::int64_t cashOutMinor = 0;  // taken out
    std::int64_t cashRefundsMinor = 0;
    std::int64_t expectedCashMinor = 0;
    std::int64_t refundsCount = 0;
    std::int64_t refundsTotalMinor = 0;
    std::int64_t voidsCount = 0;
    std::int64_t voidsTotalMinor = 0;
    std::vector<CashierTotal> cashiers;
    std::int64_t pendingPayment = 0;  // sales still awaiting payment
    std::int64_t review = 0;          // sales with review flags
    CreditShiftTotals credit;
    CreditPaymentsTotals creditPayments;
    TransferTotals transfers;
    std::int64_t tipsMinor = 0;
    std::int64_t tipsCashMinor = 0;
    std::int64_t depositsAppliedMinor = 0;

    static ShiftSummary fromJson(const Json &j);
    // Every method but cash together (card, transfer, QR payment, credit, other).
    [[nodiscard]] std::int64_t otherMethodsMinor() const;
    bool operator==(const ShiftSummary &) const = default;
};

struct Shift {
    QString id;  // the server's id, or the local id of a shift opened offline
    std::int64_t number = 0;
    bool isOpen = true;
    QDateTime openedAt;  // the time of reading when the server sent none
    std::optional<QString> openedByName{};
    std::int64_t openingFloatMinor = 0;
    std::optional<QDateTime> closedAt{};
    std::optional<std::int64_t> expectedCashMinor{};
    std::optional<std::int64_t> countedCashMinor{};
    std::optional<std::int64_t> differenceMinor{};  // counted minus expected, as the server gives it
    std::optional<ShiftSummary> summary{};

    static Shift fromJson(const Json &j);
    // Every field but the summary, which is not written.
    [[nodiscard]] Json toJson() const;
    bool operator==(const Shift &) const = default;
};

// One day of the report: the calendar day as the server wrote it.
struct DayBar {
    QDate date;
    std::int64_t totalMinor = 0;
    std::int64_t orders = 0;

    // Nothing when the item's "date" is no ISO date.
    static std::optional<DayBar> fromJson(const Json &j);
    bool operator==(const DayBar &) const = default;
};

// One hour of the report.
struct HourBar {
    std::int64_t hour = 0;  // 0 to 23, as the server gives it
    std::int64_t totalMinor = 0;

    static HourBar fromJson(const Json &j);
    bool operator==(const HourBar &) const = default;
};

// A best seller of the period.
struct TopProduct {
    QString name;
    std::optional<QString> photoUrl;
    std::int64_t quantity = 0;
    std::int64_t totalMinor = 0;

    static TopProduct fromJson(const Json &j);
    bool operator==(const TopProduct &) const = default;
};

// The sales report of a period.
struct TodayReport {
    std::vector<DayBar> byDay;
    std::int64_t salesMinor = 0;
    std::int64_t orders = 0;
    std::int64_t averageMinor = 0;
    std::int64_t taxMinor = 0;
    std::vector<HourBar> byHour;
    std::vector<TopProduct> topProducts;
    std::vector<MethodTotal> methods;
    std::vector<CashierTotal> cashiers;
    CreditDayTotals credit;

    static TodayReport fromJson(const Json &j);
    bool operator==(const TodayReport &) const = default;
};

}  // namespace ovra
