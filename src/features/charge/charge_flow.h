#pragma once

// The charge page's own state and what it derives on every render: the amount due, the plan in effect, the
// method in effect, the amount of this payment, change, the primary button. Plain C++, tested without widgets.
//
// Split rules: at most four payments per sale with the active appointment deposits counted among them; cash and
// credit once each; nothing after a QR payment. "Add payment" asks ChargePlan::canAdd, the charge button appends
// the payment being entered without that test (it is the last one).

#include "core/models/bank.h"
#include "core/models/bootstrap.h"
#include "core/models/sale.h"
#include "core/money/pos_totals.h"
#include "core/state/session_context.h"
#include "core/ticket/charge_plan.h"
#include "core/ticket/ticket_state.h"
#include "core/ticket/tips.h"
#include "features/charge/charge_submit.h"
#include "features/checkout/credit_entry.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

class AppLocalizations;

// What the cashier chose and typed.
struct ChargeEntry {
    std::optional<PayMethod> chosenMethod{};  // none: cash
    std::optional<NcfType> chosenNcf{};       // none: the default type
    std::optional<QString> bankId{};
    std::optional<ProofFile> proof{};
    TipChoice tip{};
    std::optional<QString> tipTo{};
    QString cashText{};
    QString splitText{};
    QString reference{};
    bool split = false;
    std::optional<ChargePlan> splitPlan{};
    bool typingCash = false;
    bool busy = false;
    SlowServer slow = SlowServer::none;  // what the cashier is told while the server is slow to answer

    bool operator==(const ChargeEntry &) const = default;
};

enum class ChargeScreen { blank, paused, empty, charge };
enum class PrimaryAction { none, addPayment, charge };

// Everything the page shows, derived from the session, the ticket, its totals, the connection and the entry.
struct ChargeView {
    ChargeScreen screen = ChargeScreen::blank;
    QString currency = QStringLiteral("DOP");
    bool tipsOn = false;
    std::int64_t tipMinor = 0;
    std::int64_t dueMinor = 0;
    ChargePlan plan{};
    std::int64_t remainingMinor = 0;
    bool qrAvailable = false;
    bool creditAvailable = false;
    bool creditUsable = false;
    PayMethod method = PayMethod::cash;
    NcfType ncf = NcfType::none;
    std::vector<NcfType> ncfTypes{};  // B02 then B01, as the business has them
    std::int64_t amountMinor = 0;     // of this payment
    std::int64_t cashReceivedMinor = 0;
    bool unclean = false;  // the split amount or the cash received is typed but is not one clean amount
    std::optional<BankAccount> bank{};
    std::int64_t changeMinor = 0;
    bool enough = true;
    std::int64_t shortfallMinor = 0;  // shown as "Missing" when above 0
    std::vector<PayMethod> offered{PayMethod::cash};
    PrimaryAction primary = PrimaryAction::none;
    QString primaryLabel{};
    bool primaryEnabled = false;
    std::int64_t itemCount = 0;
    // Credit in effect: the account as loaded and whether this payment fits it; with another method the check
    // is ok.
    CreditAccountState creditAccount{};
    CreditAssessment credit{};

    bool operator==(const ChargeView &) const = default;
};

[[nodiscard]] ChargeView deriveCharge(const std::optional<PosContext> &context, const TicketState &ticket,
                                      const PosTotals &totals, bool online, const ChargeEntry &entry,
                                      const AppLocalizations &texts, const CreditAccountState &creditAccount = {});

// The payment being entered.
[[nodiscard]] PaymentDraft draftOf(const ChargeView &view, const ChargeEntry &entry);

// "150.50" for 15050, "150" for 15000.
[[nodiscard]] QString minorToText(std::int64_t amountMinor);

class ChargeFlow final : public Notifier<ChargeEntry> {
public:
    ChargeFlow();

    // The sale being charged; the ticket's own sale id when it has one.
    [[nodiscard]] std::shared_ptr<ChargeIds> ids() const { return ids_; }
    void adoptTicketSaleId(const std::optional<QString> &saleId);

    void selectMethod(PayMethod method);
    void setNcf(NcfType type);
    void setBank(const QString &id);
    void setProof(std::optional<ProofFile> proof);
    void setReference(const QString &text);
    // Changes the tip; the split plan and the typed amounts go.
    void setTip(TipChoice tip);
    void setTipTo(std::optional<QString> id);
    // Busy while a charge runs; a charge that ends also ends the slow-server notice.
    void setBusy(bool busy);
    void setSlow(SlowServer slow);
    void toggleSplit();
    void flipTypingCash();
    // A keypad key for the cash received.
    void cashKey(const QString &key);
    // A keypad key for the amount of this payment.
    void splitKey(const QString &key);
    // A typed key, to where the method in effect sends it; false when it has nowhere to go.
    bool amountKey(const ChargeView &view, const QString &key);
    void tenderTap(std::int64_t amountMinor);
    // Appends the payment being entered to the split plan.
    void addPayment(const ChargeView &view);
    void removePayment(const ChargeView &view, std::size_t index);

private:
    void clearEntry_(ChargeEntry &entry) const;

    std::shared_ptr<ChargeIds> ids_;
};

// One per charge page.
extern const NotifierCell<ChargeFlow> chargeFlowProvider;

}  // namespace ovra
