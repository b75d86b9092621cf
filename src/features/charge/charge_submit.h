#pragma once

// The charge itself: the open ticket goes to the sale service as a sale, and what comes back decides the rest.
//
//   submit ──> awaiting its QR payment ──> the QR page; "retry" submits again as a new sale
//          ──> recorded (online or queued) ──> ticket cleared, sound, the sale done page
//          ──> approval asked ──> supervisor sheet, approval kept on the ticket, submit again (same sale id)
//          ──> refused ──> repair what can be repaired, tell the cashier, stay or go back to the ticket
//
// One charge keeps one client sale id, one receipt token and one sale time across every approval round and every
// retry the cashier starts after an error, so the server sees one idempotency key with one body and can never
// record the sale twice.
// Only a return from the QR page makes a new pair (the sale it named is over: paid, cancelled or expired).
//
// The sending, the approval rounds and their caps are the submit session's (core/state/checkout); this file holds
// what is the charge's own: the sale body, what a refusal repairs on the ticket, and the screen's part through
// `ChargePorts` (the sheets, the pages, the toasts), so it runs the same on the page and in tests. Busy and the
// slow-server notice are the charge flow's state.

#include "core/models/json_fwd.h"
#include "core/models/sale.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/submit_session.h"
#include "core/state/sales/sale_service.h"
#include "core/models/bootstrap.h"
#include "core/ticket/charge_plan.h"
#include "core/ticket/staff_assignment.h"
#include "core/ticket/tips.h"
#include "features/approval/approval.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ovra {

class AppLocalizations;
class ApiException;
class ChargeFlow;

// The sale being charged: its id and receipt token. Shared by the page and the running loop.
struct ChargeIds {
    QString clientSaleId;
    QString receiptToken;
    // The sale's time, fixed by the first submission under this pair, so a retry sends the body the server may
    // already have; none until then.
    std::optional<QDateTime> soldAt{};

    // A fresh pair (a new sale).
    [[nodiscard]] static ChargeIds fresh();
};

// What the cashier is told while the server takes its time with a submission.
enum class SlowServer {
    none,
    saleKeptHere,  // without an answer the sale is kept on this register and sent later
    qrWaits,       // a QR sale is never kept here: without an answer the cashier tries again under the same key
};

// What the charge asks of the screen: the screen's own parts only.
struct ChargePorts {
    std::function<bool()> alive;      // the charge screen is still shown
    std::function<void()> refresh{};  // the charge flow changed: show it now
    std::function<void(const QString &)> errorToast;
    std::function<void(const QString &)> infoToast;
    // The supervisor sheet for these cases; none when dismissed.
    std::function<QCoro::Task<std::optional<Approval>>(std::vector<ApprovalContext> infos, std::optional<Json> extra)>
        askApproval;
    // Opens the QR payment page for the sale and waits for its answer: "retry", "cancelled" or none.
    std::function<QCoro::Task<std::optional<QString>>(SaleOutcome outcome)> openQr;
    // Replaces the charge screen by the sale done page.
    std::function<void(const SaleOutcome &outcome)> showDone;
    // Closes the charge screen (back to the ticket).
    std::function<void()> close;
    // Clears the bank transfer shown to the customer.
    std::function<void()> clearTransfer;
};

// The cashier's choices that go with the plan.
struct ChargeChoices {
    NcfType ncf = NcfType::none;
    TipChoice tip{};
    std::optional<QString> tipTo{};
};

// ---- The loop's rules, as plain functions ----

// The actions an approval error asks for: the details' "actions" list, else its "action"; names the register
// does not know are skipped; none left means a discount approval.
[[nodiscard]] std::vector<ApprovalAction> approvalActionsOf(const ApiException &error);
// The wire names sorted and joined with ",".
[[nodiscard]] QString approvalKeyOf(const std::vector<ApprovalAction> &actions);
// The professionals a tip can go to: each distinct professional of the ticket's service lines, from the staff
// defaults when known there.
[[nodiscard]] std::vector<Professional> tipStaffOf(const TicketState &ticket, const StaffDefaults &defaults);
// Tips are on: the business takes tips and the ticket has a service line with a professional.
[[nodiscard]] bool tipsOn(const PosSettings &settings, const TicketState &ticket);
// What is shown in the supervisor sheet for one action.
[[nodiscard]] std::vector<ApprovalContext> approvalInfosFor(ApprovalAction action, const ApiException &error,
                                                            const TicketState &ticket, const PosTotals &totals,
                                                            const QString &currency, const AppLocalizations &texts);

// The most submissions one charge makes.
inline constexpr int kMaxChargeAttempts = 10;
// The fourth demand in a row for the same approval stops the charge.
inline constexpr int kMaxSameApproval = 3;

// Charges `plan` for the open ticket of `scope` through a submit session. The flow holds the sale's ids (read on
// every attempt, replaced after the QR page), the busy flag and the slow-server notice.
QCoro::Task<> runCharge(Scope &scope, const AppLocalizations &texts, std::shared_ptr<ChargeFlow> flow, ChargePlan plan,
                        ChargeChoices choices, ChargePorts ports);

}  // namespace ovra
