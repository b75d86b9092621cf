#pragma once

// The charge page's own state and what it derives on every render: the amount due, the plan in effect, the
// method in effect, the amount of this payment, change, the primary button. Plain C++, tested without widgets.
//
// The flow also runs the charge (`ChargeFlow::charge`, charge_submit.cpp): it drives the submit session and
// publishes what the page must do as its step (charge_submit.h), and the page answers by its calls:
//
//   charge() ──> busy (slow) ──> needs approval ──> approve(approval) ──> sent again | cancel() ──> idle
//                            ──> needs the QR page ──> qrAnswered("retry") ──> a new sale | anything else ──> idle
//                            ──> done | prices changed | closed (back to the ticket) | says (stays)
//                            ──> unknown (inputs locked) ──> tryAgain() ──> busy, the same sale under the same ids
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
#include "widgets/navigation/overlay_result.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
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
    ChargeStep step{};                   // what the charge asks of the page now
    int stepNumber = 0;                  // of the newest step; the page follows each number once
    // The last charge's answer stayed lost: the server may hold the sale. The inputs are locked and the primary
    // button charges the same sale again, until an answer says what the server holds.
    bool unknown = false;

    // Nothing the cashier typed or chose may change: a charge runs, or its outcome is unknown.
    [[nodiscard]] bool locked() const { return busy || unknown; }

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

    // ---- The charge (charge_submit.cpp) ----

    // Charges `plan` for the open ticket of `scope` through a submit session, in the language of `texts`: busy
    // until it ends, each question and ending published as the step. A "retry" from the QR page charges again as
    // a new sale. Nothing happens once the page is gone.
    QCoro::Task<> charge(Scope &scope, const AppLocalizations &texts, ChargePlan plan, ChargeChoices choices);
    // The page's answers, each taken only while the step asks it.
    void approve(Approval approval);  // the supervisor approved: the same sale goes again with the approval
    void cancel();                    // the sheet was dismissed: the charge ends, the controls come back
    void qrAnswered(std::optional<QString> answer);
    // While the outcome is unknown: the same sale again, with the plan and choices it was sent with and its ids.
    QCoro::Task<> tryAgain(Scope &scope, const AppLocalizations &texts);
    // The page went away: a charge waiting on it stops where it is, and nothing is shown or sent for it any more.
    void pageGone();

private:
    void clearEntry_(ChargeEntry &entry) const;
    // Publishes a step under a new number, with the busy flag the charge has then.
    void publish_(ChargeStep step, bool busy);
    // One sale through one submit session; true when the QR page asked for another sale.
    QCoro::Task<bool> submitOnce_(Scope &scope, const AppLocalizations &texts, const ChargePlan &plan,
                                  const ChargeChoices &choices);
    // The page is still there for the charge.
    [[nodiscard]] bool shown_() const { return !gone_ && mounted(); }

    std::shared_ptr<ChargeIds> ids_;
    // What the charge whose outcome is unknown was sent with.
    std::optional<std::pair<ChargePlan, ChargeChoices>> unknownSent_;
    bool gone_ = false;
    // The page's answer to the question of the step, while one is asked.
    OverlayResult<Approval> approval_;
    OverlayResult<QString> qrAnswer_;
};

// One per charge page.
extern const NotifierCell<ChargeFlow> chargeFlowProvider;

}  // namespace ovra
