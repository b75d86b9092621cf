#pragma once

// What the customer display shows at one moment, as one self-contained JSON text of format version 1. The main
// window sends a fresh snapshot after every change; the display keeps no other state of the sale. Writers put
// every key, in a fixed order, nulls included, so the same snapshot always gives the same text. Readers accept
// what the writers give and are lenient only about what is missing: a value of the wrong JSON kind fails the
// read with JsonTypeError.

#include "core/models/json_fwd.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// What the display shows, in this order (the view picks its screen by the index).
enum class DisplayPhase { idle, ticket, awaitingPayment, paid, thanks };
// "idle", "ticket", "awaiting_payment", "paid", "thanks".
[[nodiscard]] QString wire(DisplayPhase phase);
// The phase of that wire text; idle for any other text and for none.
[[nodiscard]] DisplayPhase displayPhaseFromWire(const std::optional<QString> &text);

// The checkout's payment stage, kept by the display flow. Never on the wire.
enum class DisplayStage { none, awaitingPayment, paid, thanks };

struct DisplayLine {
    QString key{};
    QString name{};
    std::optional<QString> variantLabel{};
    std::optional<QString> photoUrl{};
    std::int64_t quantity = 1;  // a weighed line has 1
    std::int64_t lineTotalMinor = 0;
    std::optional<QString> unit{};  // "pound", "kilo", "liter" or "gallon"
    std::optional<double> amount{};

    [[nodiscard]] Json toJson() const;
    static DisplayLine fromJson(const Json &j);
    bool operator==(const DisplayLine &) const = default;
};

// The QR payment the customer is asked to pay.
struct DisplayPayment {
    std::int64_t amountMinor = 0;
    QString qrUrl{};
    std::int64_t expiresAtMs = 0;  // milliseconds since the Unix epoch, UTC

    [[nodiscard]] Json toJson() const;
    static DisplayPayment fromJson(const Json &j);
    bool operator==(const DisplayPayment &) const = default;
};

// The summary of a finished sale.
struct DisplayPaid {
    std::int64_t totalMinor = 0;
    std::optional<QString> method{};              // wire text of the main payment method
    std::optional<std::int64_t> receivedMinor{};  // none when the sale had no cash payment
    std::int64_t changeMinor = 0;

    [[nodiscard]] Json toJson() const;
    static DisplayPaid fromJson(const Json &j);
    bool operator==(const DisplayPaid &) const = default;
};

// The bank account the customer is asked to transfer to.
struct DisplayTransfer {
    QString bankName{};
    QString kind = QStringLiteral("savings");  // "savings" or "checking"
    QString accountNumber{};
    QString holderName{};
    std::optional<QString> holderTaxId{};
    std::int64_t amountMinor = 0;

    [[nodiscard]] Json toJson() const;
    static DisplayTransfer fromJson(const Json &j);
    bool operator==(const DisplayTransfer &) const = default;
};

// The display flow's state: the payment stage and what it holds. The resting value holds nothing.
struct DisplayFlow {
    DisplayStage stage = DisplayStage::none;
    std::optional<DisplayPayment> payment{};    // stage awaitingPayment
    std::optional<DisplayPaid> paid{};          // stages paid and thanks
    std::optional<DisplayTransfer> transfer{};  // stage none only

    bool operator==(const DisplayFlow &) const = default;
};

struct CustomerDisplaySnapshot {
    static constexpr int kVersion = 1;

    DisplayPhase phase = DisplayPhase::idle;
    QString businessName{};
    std::optional<QString> logoUrl{};
    QString currency = QStringLiteral("DOP");
    QString locale = QStringLiteral("es");
    std::vector<DisplayLine> lines{};
    std::optional<QString> highlightKey{};
    std::int64_t itemCount = 0;
    std::int64_t subtotalMinor = 0;
    std::int64_t discountMinor = 0;
    std::int64_t taxMinor = 0;
    std::int64_t totalMinor = 0;
    std::optional<DisplayPayment> payment{};
    std::optional<DisplayPaid> paid{};
    std::optional<DisplayTransfer> transfer{};

    // Every key in the written order, "v" first.
    [[nodiscard]] Json toJson() const;
    static CustomerDisplaySnapshot fromJson(const Json &j);
    // Compact JSON text of toJson.
    [[nodiscard]] QString encode() const;
    // Throws JsonTypeError when the text is not JSON, not an object, or holds a member of the wrong kind.
    static CustomerDisplaySnapshot decode(const QString &text);
    // A copy with only the highlighted line replaced.
    [[nodiscard]] CustomerDisplaySnapshot withHighlight(std::optional<QString> key) const;

    bool operator==(const CustomerDisplaySnapshot &) const = default;
};

}  // namespace ovra
