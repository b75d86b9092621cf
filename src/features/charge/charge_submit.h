#pragma once

// The charge itself: the open ticket goes to the sale service as a sale, and what comes back decides the rest.
//
//   submit ──> awaiting its QR payment ──> the QR page; "retry" submits again as a new sale
//          ──> recorded (online or queued) ──> ticket cleared, sound, the sale done page
//          ──> approval asked ──> supervisor sheet, approval kept on the ticket, submit again (same sale id)
//          ──> refused ──> repair what can be repaired, tell the cashier, stay or go back to the ticket
//          ──> answer lost twice ──> unknown: inputs locked, "Try again" sends the same sale (same ids, same body)
//
// One charge keeps one client sale id, one receipt token and one sale time across every approval round and every
// retry the cashier starts after an error, so the server sees one idempotency key with one body and can never
// record the sale twice.
// Only a return from the QR page makes a new pair (the sale it named is over: paid, cancelled or expired).
//
// The sending, the approval rounds and their caps are the submit session's (core/state/checkout); the loop that
// drives it is the charge flow's (`ChargeFlow::charge`, defined in charge_submit.cpp). This file holds what is the
// charge's own: the sale body, what a refusal repairs on the ticket, and the steps the flow publishes for the page
// (`ChargeStep`): the page does what a step asks (the sheet, the QR page, the done page, a toast, going back) and
// answers the flow by its calls, so the loop runs the same on the page and in tests.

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

#include <optional>
#include <variant>
#include <vector>

namespace ovra {

class AppLocalizations;
class ApiException;

// The sale being charged: its id and receipt token, kept by the charge flow for every attempt of one charge.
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

// ---- What the charge asks of the page: the flow's step ----
// Each step the flow publishes has a number of its own (`ChargeEntry::stepNumber`): the page does what a step asks
// once, when it renders a number it has not followed yet.

// The server wants a supervisor's approval: the supervisor sheet for these cases. The flow waits for
// `ChargeFlow::approve(approval)`, or `cancel()` when the sheet was dismissed.
struct ChargeNeedsApproval {
    std::vector<ApprovalContext> infos;
    std::optional<QString> saleId{};  // the sale a self-assignment approval names, sent with it

    bool operator==(const ChargeNeedsApproval &) const = default;
};
// What the supervisor sheet is opened with for the question.
[[nodiscard]] ApprovalRequest approvalRequestFor(const ChargeNeedsApproval &asked);
// The sale waits for the customer to pay it by QR: the QR payment page for it. The flow waits for
// `ChargeFlow::qrAnswered(answer)`: "retry", "cancelled" or none.
struct ChargeNeedsQr {
    SaleOutcome outcome;

    bool operator==(const ChargeNeedsQr &) const = default;
};
// The server's prices differed from the ticket's: the ticket took them; the page says how many products changed
// and goes back to the ticket, where the cashier sees the new amount before charging again.
struct ChargePricesChanged {
    int count = 0;

    bool operator==(const ChargePricesChanged &) const = default;
};
// The sale is recorded (or kept on this register to be sent later) and the ticket cleared: the customer stops
// seeing the transfer and the sale done page replaces the charge page.
struct ChargeDone {
    SaleOutcome outcome;

    bool operator==(const ChargeDone &) const = default;
};
// The charge stopped and the ticket needs the cashier (its catalog was reloaded, a professional is missing, the
// coupon went): the page says why in an error toast and goes back to the ticket.
struct ChargeClosed {
    QString message;

    bool operator==(const ChargeClosed &) const = default;
};
// The charge stopped here: the page says why in an error toast and stays; another press charges the same sale.
struct ChargeSays {
    QString message;

    bool operator==(const ChargeSays &) const = default;
};

// The answer stayed lost even when asked again (a sale that must be online, never kept here): the server may hold
// it. The entry is `unknown`: the inputs stay locked, the page says the sale may already be recorded and its button
// charges again under the same ids (`ChargeFlow::tryAgain`), which the server answers with the sale it kept.
struct ChargeUnknown {
    bool operator==(const ChargeUnknown &) const = default;
};

// Nothing asked (std::monostate): no charge runs, one is on its way (the entry's `busy` and `slow` say so), or the
// page answered the last question.
using ChargeStep = std::variant<std::monostate, ChargeNeedsApproval, ChargeNeedsQr, ChargePricesChanged, ChargeDone,
                                ChargeClosed, ChargeSays, ChargeUnknown>;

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

}  // namespace ovra
