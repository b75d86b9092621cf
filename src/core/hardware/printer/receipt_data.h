#pragma once

// What a receipt is made of: the printable items a layout produces (lines of text, rules, feeds, a QR code and
// the logo) and the inputs of the sale, return and credit-payment receipts.

#include "core/hardware/printer/receipt_labels.h"
#include "core/models/bootstrap.h"
#include "core/models/sale.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace ovra {

enum class ReceiptAlign { left, center, right };

// One printed line, followed by a line feed. A big line is printed at double width and double height, so it
// holds half the columns.
struct RText {
    QString text;
    bool bold = false;
    ReceiptAlign align = ReceiptAlign::left;
    bool big = false;

    bool operator==(const RText &) const = default;
};

// A rule of dashes across the paper.
struct RHr {
    bool operator==(const RHr &) const = default;
};

// Feeds the paper by `lines` lines.
struct RFeed {
    int lines = 1;
    bool operator==(const RFeed &) const = default;
};

// A QR code of `data`, centred.
struct RQr {
    QString data;
    bool operator==(const RQr &) const = default;
};

// A prepared black-and-white picture (see prepareReceiptLogo), centred.
struct RLogo {
    QImage image;
    bool operator==(const RLogo &other) const { return image == other.image; }
};

using ReceiptItem = std::variant<RText, RHr, RFeed, RQr, RLogo>;

// The input of a sale or return receipt.
struct ReceiptData {
    BusinessInfo business{};
    Sale sale{};
    ReceiptLabels labels{};
    std::optional<QString> header{};  // the business's "receipt_header"
    std::optional<QString> footer{};  // the business's "receipt_footer"
    std::optional<QImage> logo{};

    // An amount in the sale's currency.
    [[nodiscard]] QString money(std::int64_t minor) const;
};

// The input of the receipt of a payment on a credit account.
struct CreditPaymentReceipt {
    QString customerName{};
    std::int64_t amountMinor = 0;
    PayMethod method = PayMethod::cash;
    std::optional<std::int64_t> receivedMinor{};  // cash handed over, when known
    std::int64_t changeMinor = 0;
    std::optional<std::int64_t> newBalanceMinor{};  // the balance after the payment
    QDateTime paidAt{};

    bool operator==(const CreditPaymentReceipt &) const = default;
};

}  // namespace ovra
