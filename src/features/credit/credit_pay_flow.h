#pragma once

// The credit pay page's flow: what the cashier types (the amount, the cash received, a reference), the method,
// which box the keypad edits, busy, and the payment: a keyed write (core/state/checkout/keyed_write.h) made once
// for the page's opening, whose key is the payment id. A lost answer is asked again at once under it; a payment
// still unanswered goes to the outbox under the same key, or, by QR, leaves the outcome unknown: the inputs are
// locked, the client's credit is read again, and the button asks the same payment again. A refusal frees the
// inputs (changed inputs take a new key). The write is made anew after a QR round, so a new QR is a new payment.
//
// What the page shows follows from the state and the account with `creditPayView`, a plain function.

#include "core/models/credit.h"
#include "core/state/cells/cells.h"
#include "core/state/customers/credit.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace ovra {

enum class CreditPayBox { amount, received };

struct CreditPayState {
    std::optional<CreditPayMethod> method{};  // none: cash
    QString amountText{};
    QString receivedText{};
    CreditPayBox active = CreditPayBox::amount;
    QString reference{};
    bool busy = false;
    QString paymentKey{};  // the payment's id and idempotency key
    bool unknown = false;  // the QR payment's answer was lost: it may be recorded; the inputs are locked
    bool operator==(const CreditPayState &) const = default;
};

struct CreditPayView {
    bool ovraPayOffered = false;  // online and the business has it
    CreditPayMethod method = CreditPayMethod::cash;
    std::int64_t amountMinor = 0;
    std::int64_t receivedMinor = 0;
    bool over = false;       // more than the balance
    bool receivedOk = true;  // not cash, nothing typed, or at least the amount
    bool unclean = false;    // the amount or the cash received is typed but is not one clean amount
    std::int64_t changeMinor = 0;
    bool canPay = false;  // while the outcome is unknown: the same payment may be asked again
    CreditShortcuts shortcuts{};
    bool operator==(const CreditPayView &) const = default;
};

[[nodiscard]] CreditPayView creditPayView(const CreditPayState &state, const CreditAccountRow &row, bool online,
                                          bool businessOffersOvraPay);

// The keypad text of an amount: 61800 gives "618", 12345 "123.45", 5 "0.05".
[[nodiscard]] QString creditMinorText(std::int64_t minor);

// What the service is asked to record.
struct CreditPayRequest {
    std::int64_t amountMinor = 0;
    std::optional<std::int64_t> cashReceivedMinor{};  // cash only: what was handed over, the amount when empty
    std::optional<QString> reference{};               // card and transfer only
    bool operator==(const CreditPayRequest &) const = default;
};
[[nodiscard]] CreditPayRequest creditPayRequest(const CreditPayState &state, CreditPayMethod method);

class CreditPayFlow final : public Notifier<CreditPayState> {
public:
    CreditPayFlow();

    void key(const QString &key);            // on the active box
    void useAmount(std::int64_t minor);      // a shortcut chip: the amount box
    void useTender(std::int64_t minor);      // a cash tile: the received box
    void setMethod(CreditPayMethod method);  // the amount box becomes active
    void setActive(CreditPayBox box);
    void setReference(const QString &text);
    void setBusy(bool busy);
    void renewKey();  // after a QR round: a new payment

    // Records the payment through the opening's write and makes the client's credit fetch again. A refusal reaches
    // the caller; the key stays for the next press. An unknown outcome sets `unknown` and fails
    // "WRITE_OUTCOME_UNKNOWN"; the next press sends the very payment sent.
    QCoro::Task<CreditPaymentOutcome> pay(CreditAccountRow row, CreditPayMethod method);

private:
    CreditPaymentWrite write_;
    std::optional<std::pair<CreditPayRequest, CreditPayMethod>> sent_;  // what went while the outcome is unknown
};

// One per pay page, keyed by the client's id.
extern const Family<QString, NotifierCell<CreditPayFlow>> creditPayFlowProvider;

}  // namespace ovra
