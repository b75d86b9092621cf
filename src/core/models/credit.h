#pragma once

// Customer credit (fiado): the account of a customer, its unpaid sales and payments, the reply of a credit payment,
// the credit part of a sale and the credit totals that reports carry.

#include "core/models/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// The holder of a credit account.
struct CreditClient {
    QString id{};
    QString name{};
    std::optional<QString> phone{};
    std::optional<QString> taxId{};

    static CreditClient fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const CreditClient &) const = default;
};

enum class CreditBlockReason { manual, overdue };
[[nodiscard]] QString wire(CreditBlockReason reason);
[[nodiscard]] std::optional<CreditBlockReason> creditBlockReasonFromWire(
    const std::optional<QString> &text);  // else nothing

// The summary of one account, as listed and as cached on the device.
struct CreditAccountRow {
    CreditClient client{};
    std::int64_t limitMinor = 0;
    std::int64_t balanceMinor = 0;    // what the customer owes
    std::int64_t availableMinor = 0;  // what may still be sold on credit
    std::int64_t overdueMinor = 0;
    std::int64_t oldestOverdueDays = 0;
    bool blocked = false;
    std::optional<CreditBlockReason> blockReason{};
    std::optional<QDateTime> lastPurchaseAt{};
    std::optional<QDateTime> lastPaymentAt{};

    // A given client becomes the row's client and the "client" key is not read.
    static CreditAccountRow fromJson(const Json &j, const std::optional<CreditClient> &client = std::nullopt);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] CreditAccountRow copyWith(std::int64_t availableMinor, std::int64_t balanceMinor) const;
    bool operator==(const CreditAccountRow &) const = default;
};

// The balance by age of the debt.
struct CreditAging {
    std::int64_t d0_30 = 0;
    std::int64_t d31_60 = 0;
    std::int64_t d61_90 = 0;
    std::int64_t d90Plus = 0;

    static CreditAging fromJson(const Json &j);
    bool operator==(const CreditAging &) const = default;
};

// An unpaid credit sale of an account.
struct CreditOpenSale {
    QString orderId{};
    QString code{};
    QDateTime soldAt{};  // the time of reading when the reply has none
    std::int64_t pendingMinor = 0;
    std::optional<QDateTime> dueDate{};
    std::int64_t daysOverdue = 0;

    static CreditOpenSale fromJson(const Json &j);
    bool operator==(const CreditOpenSale &) const = default;
};

enum class CreditPayMethod { cash, card, transfer, ovraPay, returned };
[[nodiscard]] QString wire(CreditPayMethod method);  // "cash", "card", "transfer", "ovra_pay", "return"
[[nodiscard]] CreditPayMethod creditPayMethodFromWire(const std::optional<QString> &text);  // else cash

enum class CreditPayStatus { pending, captured, cancelled };
[[nodiscard]] QString wire(CreditPayStatus status);
[[nodiscard]] CreditPayStatus creditPayStatusFromWire(const std::optional<QString> &text);  // else captured

// One payment on an account.
struct CreditPayment {
    QString id{};
    QString clientId{};
    CreditPayMethod method = CreditPayMethod::cash;
    std::int64_t amountMinor = 0;
    std::optional<std::int64_t> cashReceivedMinor{};
    std::int64_t changeMinor = 0;
    CreditPayStatus status = CreditPayStatus::captured;
    QDateTime createdAt{};                  // the time of reading when the reply has none
    std::optional<QString> employeeName{};  // who took the payment
    std::optional<QString> statusText{};  // "status" as the server wrote it (`status` reads an unknown one as captured)

    static CreditPayment fromJson(const Json &j);
    bool operator==(const CreditPayment &) const = default;
};

// The full account of one customer.
struct CreditAccount {
    CreditAccountRow row{};
    std::int64_t termsDays = 15;
    std::optional<QString> note{};
    CreditAging aging{};
    bool nearLimit = false;
    std::optional<QString> statementUrl{};
    std::optional<QString> whatsappText{};  // prepared by the server for the messaging share
    std::vector<CreditOpenSale> openSales{};
    std::vector<CreditPayment> payments{};

    static CreditAccount fromJson(const Json &j, const std::optional<CreditClient> &client = std::nullopt);
    bool operator==(const CreditAccount &) const = default;
};

// The QR payment charge that a credit payment by the maker's payment service creates.
struct CreditOvraPay {
    QString paymentUrl{};   // what the QR code encodes
    QDateTime expiresAt{};  // 600 seconds after reading when the reply has none

    static CreditOvraPay fromJson(const Json &j);
    bool operator==(const CreditOvraPay &) const = default;
};

// The reply of recording a credit payment.
struct CreditPaymentResult {
    CreditPayment payment{};
    CreditAccount account{};
    std::optional<CreditOvraPay> ovraPay{};

    static CreditPaymentResult fromJson(const Json &j);
    bool operator==(const CreditPaymentResult &) const = default;
};

// The receivables of the business.
struct CreditTotals {
    std::int64_t balanceMinor = 0;
    std::int64_t overdueMinor = 0;
    std::int64_t accounts = 0;

    static CreditTotals fromJson(const Json &j);
    bool operator==(const CreditTotals &) const = default;
};

// The reply of the credit accounts list.
struct CreditAccountsPage {
    std::vector<CreditAccountRow> items{};
    CreditTotals totals{};

    static CreditAccountsPage fromJson(const Json &j);
    bool operator==(const CreditAccountsPage &) const = default;
};

// The credit part of a sale.
struct SaleCredit {
    std::int64_t amountMinor = 0;  // sold on credit
    std::optional<QString> invoiceId{};
    std::optional<QDateTime> dueDate{};
    std::optional<std::int64_t> balanceAfterMinor{};

    static SaleCredit fromJson(const Json &j);
    // "due_date" is written as the local calendar date, YYYY-MM-DD.
    [[nodiscard]] Json toJson() const;
    bool operator==(const SaleCredit &) const = default;
};

// Credit sales of a shift.
struct CreditShiftTotals {
    std::int64_t salesCount = 0;
    std::int64_t soldMinor = 0;

    static CreditShiftTotals fromJson(const Json &j);
    bool operator==(const CreditShiftTotals &) const = default;
};

// Credit payments taken in a shift.
struct CreditPaymentsTotals {
    std::int64_t count = 0;
    std::int64_t totalMinor = 0;

    static CreditPaymentsTotals fromJson(const Json &j);
    bool operator==(const CreditPaymentsTotals &) const = default;
};

// Sold on credit and collected in a day.
struct CreditDayTotals {
    std::int64_t soldMinor = 0;
    std::int64_t collectedMinor = 0;

    static CreditDayTotals fromJson(const Json &j);
    bool operator==(const CreditDayTotals &) const = default;
};

}  // namespace ovra
