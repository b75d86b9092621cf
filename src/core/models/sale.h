#pragma once

// A recorded sale as the server returns it (or as the local store keeps it), its lines and payments, the pending QR
// payment charge, the short row of the sales list, and a supervisor's approval; plus the enumerations that sales,
// settings, catalog and ticket share. These records are read from JSON only.

#include "core/models/bank.h"
#include "core/models/credit.h"
#include "core/models/json_fwd.h"
#include "core/models/ncf_type.h"
#include "core/models/services_catalog.h"
#include "core/models/tip.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

enum class SaleStatus { completed, awaitingPayment, voided, partiallyRefunded, refunded, cancelled };
[[nodiscard]] QString wire(SaleStatus status);
[[nodiscard]] SaleStatus saleStatusFromWire(const std::optional<QString> &text);  // unknown or nothing: completed

enum class PayMethod { cash, card, transfer, ovraPay, credit, other };
[[nodiscard]] QString wire(PayMethod method);                                   // ovraPay is "ovra_pay"
[[nodiscard]] PayMethod payMethodFromWire(const std::optional<QString> &text);  // unknown or nothing: other

// The unit in which a product is sold.
enum class SaleUnit { unit, pound, kilo, liter, gallon, dozen, box, bag, carton, tray };
[[nodiscard]] QString wire(SaleUnit unit);
[[nodiscard]] SaleUnit saleUnitFromWire(const std::optional<QString> &text);  // unknown or nothing: unit
// Pound, kilo, liter and gallon: goods sold by a measured amount rather than whole pieces.
[[nodiscard]] bool isMeasured(SaleUnit unit);

// How much of a good sold by a measured amount a line holds: the unit as the server writes it ("pound", "kilo",
// "liter", "gallon"), the amount in that unit and the price of one unit.
struct SaleMeasure {
    QString unit;
    double amount = 0;
    std::int64_t unitPriceMinor = 0;

    // None unless `j` is an object; a value of another kind reads as empty or 0.
    static std::optional<SaleMeasure> fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;  // {"unit", "amount", "unit_price_minor"}
    bool operator==(const SaleMeasure &) const = default;
};

// The pending charge of the QR payment service attached to a sale awaiting payment.
struct OvraPayCharge {
    QString paymentUrl;   // what the QR code encodes
    QDateTime expiresAt;  // the time of reading plus 600 seconds when the server sent none

    static OvraPayCharge fromJson(const Json &j);
    bool operator==(const OvraPayCharge &) const = default;
};

// One payment of a sale.
struct SalePayment {
    PayMethod method = PayMethod::other;
    std::int64_t amountMinor = 0;
    std::optional<std::int64_t> cashReceivedMinor;
    std::int64_t changeMinor = 0;
    std::optional<QString> reference;
    std::optional<QString> id;
    // A transfer proof kept on the device, not yet uploaded. Read from this register's own copies only
    // (fromLocalCopy): a server's answer never names a file here.
    std::optional<QString> proofLocal;
    bool isDeposit = false;  // an appointment deposit; its method then reads as other
    std::optional<QString> appointmentNumber;
    std::optional<BankAccountRef> bankAccount;
    std::optional<PaymentProof> proof;  // the pending form is a JPEG proof taken but not yet uploaded

    static SalePayment fromJson(const Json &j);
    // fromJson plus "proof_local", for a payment of a copy this register made itself.
    static SalePayment fromLocalCopy(const Json &j);
    bool operator==(const SalePayment &) const = default;
};

// One line of a sale.
struct SaleLine {
    QString id;
    std::optional<QString> productId;
    QString name;
    std::optional<QString> variantLabel;
    std::int64_t quantity = 1;
    std::int64_t unitPriceMinor = 0;
    std::int64_t lineTotalMinor = 0;  // after the line discount
    std::int64_t taxMinor = 0;
    std::optional<SaleMeasure> measure;  // for goods sold by a measured amount
    std::int64_t refundedQuantity = 0;
    std::optional<QString> serviceId;
    std::optional<QString> staffId;
    std::optional<QString> staffName;
    std::vector<ServiceExtra> extras;

    static SaleLine fromJson(const Json &j);

    // The units that can still be returned: the sold quantity less those already returned, never below 0 (a
    // negative count of returned units counts as none; nothing is wrapped at the 64-bit ends).
    [[nodiscard]] std::int64_t returnableQuantity() const;

    bool operator==(const SaleLine &) const = default;
};

// Whether a receipt link is one a phone can open: an http or https address with a host. A link made without the
// receipt pages' address set ("/ticket/…") is not; the paper then has no QR and there is nothing to send.
[[nodiscard]] bool isOpenableReceiptLink(const QString &link);

struct Sale {
    QString id;  // the server's id, or the local id of a sale kept offline
    QString code;
    std::optional<QString> localCode;
    SaleStatus status = SaleStatus::completed;
    QDateTime soldAt;  // the time of reading when the server sent none
    std::optional<QString> employeeName;
    std::optional<QString> customerName;
    std::optional<QString> customerTaxId;
    std::optional<QString> customerId;
    std::vector<SaleLine> lines;
    std::vector<SalePayment> payments;
    std::int64_t lineDiscountsMinor = 0;
    std::int64_t ticketDiscountMinor = 0;
    std::int64_t subtotalMinor = 0;
    std::int64_t taxMinor = 0;
    std::int64_t totalMinor = 0;  // the goods, without tips
    std::int64_t refundedMinor = 0;
    std::int64_t changeMinor = 0;
    NcfType ncfType = NcfType::none;
    std::optional<QString> ncf;
    std::optional<OvraPayCharge> ovraPay;
    std::optional<QString> receiptUrl;
    std::vector<QString> reviewFlags;
    std::vector<QString> warnings;
    QString currencyCode = QStringLiteral("DOP");
    std::optional<SaleCredit> credit;
    std::vector<TipEntry> tips;

    // A sale as the server answers it.
    static Sale fromJson(const Json &j);
    // A copy kept in the local store: fromJson, and the payments' "proof_local" paths, which only this register's own
    // pending copies carry (serverSaleCopy drops them from the server's answers before they are kept).
    static Sale fromLocalCopy(const Json &j);

    [[nodiscard]] bool hasProof() const;  // the pending form included
    [[nodiscard]] bool hasCash() const;
    // Sums of the server's amounts; one beyond 64 bits is refused with PosTotalsError "INVALID_AMOUNT".
    [[nodiscard]] std::int64_t tipsMinor() const;
    [[nodiscard]] std::int64_t paidTotalMinor() const;  // total plus tips
    [[nodiscard]] std::int64_t depositsMinor() const;
    // What leaves the register when the sale is voided: total + tips - deposits, never below 0.
    [[nodiscard]] std::int64_t voidRefundMinor() const;

    bool operator==(const Sale &) const = default;
};

// A sale the server answered, as the register keeps it for its local copy: the object (an empty one for anything
// else) marked "pending_sync" false, without any payment's "proof_local" (that key names files on this register,
// which no answer may choose).
[[nodiscard]] Json serverSaleCopy(const Json &sale);

// One row of the sales list.
struct SaleSummary {
    bool hasProof = false;
    bool tipsReview = false;
    QString id;
    QString code;  // the local code when there is one, else the server's code
    SaleStatus status = SaleStatus::completed;
    QDateTime soldAt;
    std::int64_t totalMinor = 0;
    std::optional<QString> employeeName;
    std::vector<PayMethod> methods;  // each payment's method, then the "methods" list; duplicates stay

    static SaleSummary fromJson(const Json &j);
    bool operator==(const SaleSummary &) const = default;
};

// A supervisor's approval.
struct Approval {
    QString approvalToken;  // sent with the action it allows
    QString approvedById;
    QString approvedByName;
    QDateTime expiresAt;  // the time of reading plus 600 seconds when the server sent none
    std::vector<QString> actions;

    static Approval fromJson(const Json &j);
    [[nodiscard]] Approval withActions(std::vector<QString> actions) const;
    bool operator==(const Approval &) const = default;
};

}  // namespace ovra
