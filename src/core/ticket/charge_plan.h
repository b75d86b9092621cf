#pragma once

// The pure side of charging: the payments the cashier plans for one sale, their wire form, the preselected fiscal
// receipt type, the receipt token, and the JSON body of a sale built from a charged ticket.

#include "core/models/bank.h"
#include "core/models/catalog.h"
#include "core/models/json_fwd.h"
#include "core/models/sale.h"
#include "core/models/staff_report.h"
#include "core/money/pos_totals.h"
#include "core/ticket/ticket_state.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// One planned payment.
struct PaymentDraft {
    std::optional<BankAccount> bankAccount{};  // transfers: the business account it goes to
    std::optional<ProofFile> proof{};          // transfers: the picked proof
    PayMethod method = PayMethod::cash;
    std::int64_t amountMinor = 0;                     // the part of the sale this payment covers
    std::optional<std::int64_t> cashReceivedMinor{};  // cash only; may exceed the amount
    std::optional<QString> reference{};

    // Cash handed over beyond the amount; 0 for every other payment.
    [[nodiscard]] std::int64_t changeMinor() const;
    // One element of a sale's "payments".
    [[nodiscard]] Json toJson() const;

    bool operator==(const PaymentDraft &) const = default;
};

// The payments of one charge. At most four per sale, appointment deposits included.
struct ChargePlan {
    static constexpr int kMaxPayments = 4;

    std::int64_t dueMinor = 0;  // ticket total + tip - active appointment deposits
    std::vector<PaymentDraft> payments{};
    std::int64_t depositCount = 0;  // active appointment deposits; each counts against the limit

    // The plan a charge starts from: no payments, what the ticket's total and tip leave after its active deposits.
    [[nodiscard]] static ChargePlan start(const TicketState &ticket, std::int64_t totalMinor, std::int64_t tipMinor);

    [[nodiscard]] std::int64_t paidMinor() const;
    [[nodiscard]] std::int64_t creditMinor() const;
    [[nodiscard]] std::int64_t paidNowMinor() const { return paidMinor() - creditMinor(); }
    // Negative when the payments exceed what is due.
    [[nodiscard]] std::int64_t remainingMinor() const { return dueMinor - paidMinor(); }
    [[nodiscard]] std::int64_t changeMinor() const;
    [[nodiscard]] bool hasCash() const { return has(PayMethod::cash); }
    [[nodiscard]] bool hasCredit() const { return has(PayMethod::credit); }
    [[nodiscard]] bool hasOvraPay() const { return has(PayMethod::ovraPay); }

    // Appends without checking; ask canAdd first.
    [[nodiscard]] ChargePlan add(PaymentDraft payment) const;
    [[nodiscard]] ChargePlan removeAt(std::size_t index) const;
    // Whether one more payment of that method may be planned: within the limit, nothing after a QR payment, cash
    // and credit once each, QR pay never with credit and only while it can be used.
    [[nodiscard]] bool canAdd(PayMethod method, bool ovraPayAvailable) const;

    bool operator==(const ChargePlan &) const = default;

private:
    [[nodiscard]] bool has(PayMethod method) const;
};

// The position of the n-th (from 0) object of `payments` whose "method" is `method`; -1 when there is none.
// Elements that are not objects keep their place in the count of positions.
[[nodiscard]] int indexOfNthMethod(const Json &payments, const QString &method, int n);

// The fiscal receipt type preselected on the charge screen. An empty available set is no restriction.
[[nodiscard]] NcfType defaultNcf(const std::vector<NcfType> &available, const std::optional<PosCustomer> &customer,
                                 bool online, NcfType settingsDefault);

// 22 characters drawn uniformly from 0-9, A-Z and a-z with a cryptographically secure generator.
[[nodiscard]] QString generateReceiptToken();

// What a sale body is built from.
struct SaleBodyInput {
    std::vector<QString> approvalTokens{};  // of the ticket's unexpired approvals
    std::int64_t catalogVersion = 0;
    QString clientSaleId{};  // the ticket's saleId (TicketNotifier::ensureSaleId), the same on every retry
    std::optional<QString> localCode{};
    NcfType ncfType = NcfType::none;
    bool offline = false;
    ChargePlan plan{};
    QString receiptToken{};
    QString shiftId{};  // empty: no shift
    QDateTime soldAt{};
    TicketState ticket{};
    std::vector<TipEntry> tips{};
    PosTotals totals{};
};

// The JSON body of a sale, keys in their wire order.
[[nodiscard]] Json buildSaleBody(const SaleBodyInput &input);
// One element of the body's "lines".
[[nodiscard]] Json saleLineJson(const TicketLine &line);

}  // namespace ovra
