/*
 * Carries out what can be done to a recorded sale: retry or discard a refused one, void it, return
 * units, issue its invoice, correct a line's staff, and find a payment's proof. Void, return and
 * invoice send through a keyed write, whose outcome is done, unknown, needing approval or refused;
 * a flow updates its state and reloads the sale before it turns a failure into an exception. While
 * an outcome is unknown their choices are locked, so that a repeat asks for the same thing. The
 * flows stay alive across an await by holding themselves, and check mounted() before touching
 * state afterwards.
 */
#include "features/sales/sales_flow.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/data/pos_repository.h"
#include "core/hardware/printer/printer_service.h"
#include "core/models/requests.h"
#include "core/money/pos_totals.h"
#include "core/state/providers.h"
#include "core/state/sales/after_sale_rules.h"
#include "core/state/sales/proof_store.h"
#include "core/state/sales_list/sale_detail.h"
#include "core/state/sales_list/sales_list.h"
#include "core/state/settings/staff_pay.h"
#include "core/state/sync_controller.h"
#include "core/ticket/return_quote.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

namespace ovra {

using namespace Qt::StringLiterals;

namespace {

template <typename Handle>
void reloadSale(Handle &handle, const QString &saleId) {
    // The detail and the list both show the sale, so refreshing one alone would leave the two
    // disagreeing. Callers check mounted() first, since the flow may have been disposed during an
    // await.
    handle.invalidate(saleDetailProvider(saleId));
    handle.invalidate(salesListProvider);
}

}  // namespace

// ---- The refused-sale sheet ----

void FailedSaleFlow::setDiscardMode(bool on) {
    // State is changed by copy in all the setters here: take the current value, alter one field,
    // hand it back through setState. Editing fields that are not meant to change would undo what
    // another setter stored.
    FailedSaleState next = state();
    next.discardMode = on;
    setState(next);
}

void FailedSaleFlow::setReason(const QString &reason) {
    FailedSaleState next = state();
    next.reason = reason;
    setState(next);
}

void FailedSaleFlow::setBusy(bool busy) {
    // Neither retry() nor discard() touches this flag, so whoever awaits them has to switch it on
    // before and off after, also when they throw. The submitting and saving flags of the other
    // flows work the same way.
    FailedSaleState next = state();
    next.busy = busy;
    setState(next);
}

QCoro::Task<> FailedSaleFlow::retry(QString saleId) {
    // The cell is disposed automatically, possibly while the request is running. This reference in
    // the coroutine keeps the object itself alive until the end, so that mounted() can still be
    // asked.
    auto self = shared_from_this();
    auto sync = ref().read(syncControllerProvider.notifier());
    QCoro::Task<> retrying = sync->retry(saleId);
    co_await std::move(retrying);
    if (mounted()) reloadSale(ref(), saleId);
}

QCoro::Task<> FailedSaleFlow::discard(QString saleId) {
    // Copied out before the await, so typing during the request does not alter what is sent. A
    // reason of spaces only ends the call without sending and without an error.
    const QString reason = state().reason.trimmed();
    if (reason.isEmpty()) co_return;
    auto self = shared_from_this();
    auto sync = ref().read(syncControllerProvider.notifier());
    QCoro::Task<> discarding = sync->discard(saleId, reason);
    co_await std::move(discarding);
    if (mounted()) reloadSale(ref(), saleId);
}

// The factory ignores its key, so a flow does not know which sale it belongs to; that is why its
// methods are given the sale id.
const Family<QString, NotifierCell<FailedSaleFlow>> failedSaleFlowProvider{
    u"failedSaleFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<FailedSaleFlow>(); },
    Life::AutoDispose};

// ---- Reasons ----

std::optional<QString> ReasonChoice::chosen() const {
    // In custom mode the typed text counts even when it is empty, so an earlier preset does not
    // slip through as the reason. Outside it the result is empty until a preset is picked.
    if (custom) return typed.trimmed();
    return picked;
}

bool ReasonChoice::enough() const {
    // The length is measured after trimming for typed text: " ok " counts as 2 and fails, "dup"
    // counts as 3 and passes. Presets must meet the same length.
    const std::optional<QString> reason = chosen();
    return reason && reason->size() >= 3;
}

namespace {
// The typed text is left in place, so going back to the other reason finds it again.
ReasonChoice pickedReason(ReasonChoice choice, const QString &preset) {
    choice.picked = preset;
    choice.custom = false;
    return choice;
}
ReasonChoice otherReason(ReasonChoice choice) {
    // The preset stays stored but chosen() no longer looks at it.
    choice.custom = true;
    return choice;
}
ReasonChoice typedReason(ReasonChoice choice, const QString &text) {
    // Storing text does not switch to custom mode; it counts as the reason only once otherReason()
    // has been applied.
    choice.typed = text;
    return choice;
}
}  // namespace

// ---- Void ----

void VoidFlow::pick(const QString &preset) {
    // After a lost answer the void may already be recorded with this reason. Changing it now would
    // make the next send a different request from the first.
    if (state().unknown) return;
    VoidState next = state();
    next.reason = pickedReason(next.reason, preset);
    setState(next);
}

void VoidFlow::pickOther() {
    if (state().unknown) return;
    VoidState next = state();
    next.reason = otherReason(next.reason);
    setState(next);
}

void VoidFlow::type(const QString &text) {
    if (state().unknown) return;
    VoidState next = state();
    next.reason = typedReason(next.reason, text);
    setState(next);
}

void VoidFlow::setSubmitting(bool on) {
    VoidState next = state();
    next.submitting = on;
    setState(next);
}

QCoro::Task<> VoidFlow::submit(Sale sale, std::optional<QString> approvalToken) {
    // The reason is taken once at the start, and a missing or short one ends the call with nothing
    // sent. The second check covers the dereference below.
    const std::optional<QString> reason = state().reason.chosen();
    if (!state().reason.enough() || !reason) co_return;
    auto self = shared_from_this();
    auto api = ref().read(posApiProvider);
    auto db = ref().read(databaseProvider);
    const SaleVoidRequest request{
        .reason = *reason, .refundMethod = voidRefundMethod(sale), .approvalToken = std::move(approvalToken)};
    // The inputs describe what is being asked for. The refund id and the approval are taken out
    // because they belong to a single send: the same void may go again with another approval and
    // is still the same void.
    Json inputs = request.toJson();
    inputs.erase("refund_id");
    inputs.erase("approval_token");
    const QString saleId = sale.id;
    // Everything is captured by value, so the write does not depend on this flow's state. Each
    // call fills the key into a fresh copy of the request, leaving the captured one without it.
    KeyedWrite<Sale>::Write voiding = [api, saleId, request](QString key) {
        SaleVoidRequest keyed = request;
        keyed.refundId = std::move(key);
        return api->voidSale(saleId, std::move(keyed));
    };
    // The sheet asks for the approval before it sends: one the server asks for again is its refusal.
    QCoro::Task<std::optional<WriteOutcome<Sale>>> sending = write_.run(std::move(inputs), std::move(voiding));
    // No approval question is passed to run(), and an empty result stands for a dismissed
    // question, as in the return below. Adding a question here would mean checking for the empty
    // case first.
    const WriteOutcome<Sale> outcome = *co_await std::move(sending);
    // Comes before the mounted check, so the register's database follows the voided sale even if
    // the sheet was closed during the send.
    if (const auto *done = std::get_if<WriteDone<Sale>>(&outcome); done && done->record) {
        QCoro::Task<> following = followSaleOnCopy(db, *done->record);
        co_await std::move(following);
    }
    // With the sheet gone there is no one to show a failure to, so the outcomes below are not
    // thrown either.
    if (!mounted()) co_return;
    // Reloaded whatever the outcome: after a lost answer or a refusal the server may hold
    // something other than what is on screen.
    reloadSale(ref(), saleId);
    VoidState next = state();
    // Set before any throw, so a caller that catches the error already finds the choices locked,
    // or freed again when the outcome is known.
    next.unknown = std::holds_alternative<WriteUnknown>(outcome);
    setState(next);
    if (const auto *unknown = std::get_if<WriteUnknown>(&outcome)) throw unknownOutcomeError(*unknown);
    if (const auto *asked = std::get_if<WriteNeedsApproval>(&outcome)) throw asked->error;
    // Voided meanwhile on another register ("SALE_ALREADY_VOIDED"): the reloaded detail shows it.
    if (const auto *refused = std::get_if<WriteRefused>(&outcome)) std::rethrow_exception(refused->error);
}

const Family<QString, NotifierCell<VoidFlow>> voidFlowProvider{
    u"voidFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<VoidFlow>(); }, Life::AutoDispose};

// ---- Return ----

std::int64_t ReturnState::quantityOf(std::int64_t index) const {
    // A line never touched has no entry, which reads as 0 units. The index is the line's position
    // in the sale, not its id.
    for (const auto &[at, quantity] : quantities)
        if (at == index) return quantity;
    return 0;
}

std::int64_t ReturnState::itemCount() const {
    std::int64_t count = 0;
    for (const auto &entry : quantities) count += entry.second;
    return count;
}

std::map<std::int64_t, std::int64_t> ReturnState::quantityMap() const {
    std::map<std::int64_t, std::int64_t> out;
    for (const auto &[at, quantity] : quantities) out[at] = quantity;
    return out;
}

void ReturnFlow::start(std::optional<QString> approvalToken) {
    // Only the first call counts. A later one would overwrite the approval that submit() stores
    // after a supervisor has been asked.
    if (started_) return;
    started_ = true;
    ReturnState next = state();
    next.approvalToken = std::move(approvalToken);
    setState(next);
}

void ReturnFlow::setQuantity(const SaleLine &line, std::int64_t index, std::int64_t quantity) {
    if (state().unknown()) return;
    // With 3 units still returnable, a request for 5 becomes 3 and one for -1 becomes 0.
    // std::clamp needs its upper end to be no lower than 0.
    const std::int64_t clamped = std::clamp<std::int64_t>(quantity, 0, line.returnableQuantity());
    ReturnState next = state();
    bool found = false;
    // Keeps one entry per line by updating it in place; a second entry for the same index would be
    // counted twice by itemCount(). A line set back to 0 keeps its entry, which request() skips.
    for (auto &entry : next.quantities) {
        if (entry.first != index) continue;
        entry.second = clamped;
        found = true;
    }
    if (!found) next.quantities.emplace_back(index, clamped);
    setState(next);
}

void ReturnFlow::setRestock(bool on) {
    if (state().unknown()) return;
    ReturnState next = state();
    next.restock = on;
    setState(next);
}

void ReturnFlow::setMethod(PayMethod method) {
    if (state().unknown()) return;
    ReturnState next = state();
    next.method = method;
    setState(next);
}

void ReturnFlow::pick(const QString &preset) {
    if (state().unknown()) return;
    ReturnState next = state();
    next.reason = pickedReason(next.reason, preset);
    setState(next);
}

void ReturnFlow::pickOther() {
    if (state().unknown()) return;
    ReturnState next = state();
    next.reason = otherReason(next.reason);
    setState(next);
}

void ReturnFlow::type(const QString &text) {
    if (state().unknown()) return;
    ReturnState next = state();
    next.reason = typedReason(next.reason, text);
    setState(next);
}

void ReturnFlow::setSubmitting(bool on) {
    ReturnState next = state();
    next.submitting = on;
    setState(next);
}

PayMethod ReturnFlow::effectiveMethod(const Sale &sale) const {
    // The default is not stored in the state, so until the user picks a method it is worked out
    // from the sale passed in.
    return state().method.value_or(returnDefaultMethod(sale));
}

std::int64_t ReturnFlow::refundMinor(const Sale &sale, bool addTax) const {
    // Once the outcome is unknown the sale may have been reloaded with this return already
    // counted, and computing again could give another amount. The amount of the first send is used
    // instead.
    if (state().unknownRefundMinor) return *state().unknownRefundMinor;
    try {
        return computeReturn(sale, state().quantityMap(), addTax).totalMinor;
    } catch (const PosTotalsError &) {
        // The sale changed under the screen (returned elsewhere): nothing to refund until the units are chosen again.
        return 0;
    }
}

bool ReturnFlow::canSubmit(const Sale &sale, bool addTax) const {
    if (state().unknown()) return !state().submitting;  // the same return, asked again
    // The refund must be at least 1 minor unit. refundMinor() also answers 0 when the chosen units
    // no longer fit the sale, so that case blocks sending as well.
    return !state().submitting && state().reason.enough() && refundMinor(sale, addTax) >= 1;
}

SaleReturnRequest ReturnFlow::request(const Sale &sale) const {
    // The key and the approval set here are replaced at each send by those valid at that moment;
    // the lines, method, restock choice and reason are what stays fixed.
    SaleReturnRequest out{.refundId = write_.key(),
                          .refundMethod = effectiveMethod(sale),
                          .restock = state().restock,
                          .reason = state().reason.chosen().value_or(QString()),
                          .approvalToken = state().approvalToken};
    for (const auto &[index, quantity] : state().quantities) {
        if (quantity <= 0 || index < 0 || index >= static_cast<std::int64_t>(sale.lines.size())) continue;
        out.lines.push_back({.orderItemId = sale.lines[static_cast<std::size_t>(index)].id, .quantity = quantity});
    }
    return out;
}

QCoro::Task<std::optional<Sale>> ReturnFlow::submit(Sale sale, bool addTax, AskReturnApproval ask) {
    // A repeat after a lost answer passes without looking at the reason, because the stored
    // request already has one.
    if (!state().reason.enough() && !state().unknown()) co_return std::nullopt;
    auto self = shared_from_this();
    auto api = ref().read(posApiProvider);
    auto printer = ref().read(printerServiceProvider);
    auto db = ref().read(databaseProvider);
    const QString saleId = sale.id;
    // After an unknown outcome the very return sent goes again: the sale on screen may already count it.
    if (!state().unknown() || !sent_) sent_ = request(sale);
    // Worked out before sending, since afterwards the sale would count these units as returned.
    // The supervisor question, the refund receipt and the amount kept after a lost answer all use
    // this one value.
    const std::int64_t refund = refundMinor(sale, addTax);
    Json inputs = sent_->toJson();
    inputs.erase("refund_id");
    inputs.erase("approval_token");
    // Every send carries the approval the flow holds then (a supervisor's, after the server asked for one).
    KeyedWrite<Sale>::Write returning = [this, api, saleId, body = *sent_](QString key) {
        // The flow is captured as a plain pointer here; the self reference above keeps it alive
        // while run() is awaited. Reading the approval from the state at this point is what lets a
        // second send carry one granted after the first.
        SaleReturnRequest keyed = body;
        keyed.refundId = std::move(key);
        keyed.approvalToken = state().approvalToken;
        return api->returnSale(saleId, std::move(keyed));
    };
    AskApproval asking;
    // Without a question to ask, the callback stays empty and a demand for approval comes back as
    // an outcome, thrown at the very end.
    if (ask) {
        asking = [this, ask, refund](const ApiException &) -> QCoro::Task<bool> {
            QCoro::Task<std::optional<std::optional<QString>>> question = ask(refund);
            // Two levels of optional: the outer one is empty when the question was dismissed,
            // which gives up the send, while the inner one is the approval token and may be empty
            // in an accepted answer.
            const std::optional<std::optional<QString>> approval = co_await std::move(question);
            if (!approval || !mounted()) co_return false;
            ReturnState next = state();
            // Has to be stored before returning true, because the repeated send reads the approval
            // from the state.
            next.approvalToken = *approval;
            setState(next);
            co_return true;
        };
    }
    QCoro::Task<std::optional<WriteOutcome<Sale>>> running =
        write_.run(std::move(inputs), std::move(returning), std::move(asking));
    const std::optional<WriteOutcome<Sale>> outcome = co_await std::move(running);
    if (!outcome || !mounted()) co_return std::nullopt;  // the supervisor sheet was dismissed
    if (const auto *done = std::get_if<WriteDone<Sale>>(&*outcome)) {
        std::optional<Sale> updated = done->record;
        // A recorded return may come back without its sale. It is read then, because the receipt,
        // the register's copy and the caller all need it.
        if (!updated) {
            QCoro::Task<Sale> reading = api->getSale(saleId);
            updated = co_await std::move(reading);
        }
        // Detached, so the return does not wait for the printer. With no printer service nothing
        // is printed and the return goes on.
        if (printer) ::ovra::detach(printer->printRefund(*updated, refund), u"Refund receipt"_s);
        QCoro::Task<> following = followSaleOnCopy(db, *updated);
        co_await std::move(following);
        // Asked again because the flow may have been disposed during the awaits above. The updated
        // sale is returned either way.
        if (mounted()) {
            reloadSale(ref(), saleId);
            ReturnState next = state();
            next.unknownRefundMinor.reset();
            setState(next);
        }
        co_return updated;
    }
    if (const auto *unknown = std::get_if<WriteUnknown>(&*outcome)) {
        ReturnState next = state();
        // Keeps the amount that was sent; refundMinor() answers with it until a later send settles
        // the outcome.
        next.unknownRefundMinor = refund;
        setState(next);
        reloadSale(ref(), saleId);  // what the server holds now, for this page and the next one
        throw unknownOutcomeError(*unknown);
    }
    if (const auto *refused = std::get_if<WriteRefused>(&*outcome)) {
        // This refusal means the sale on screen is out of date, so it is reloaded to show the
        // units still returnable. The reload comes before the rethrow, which ends the function.
        if (refused->refusal && refused->refusal->code() == u"RETURN_EXCEEDS_SOLD"_s)
            reloadSale(ref(), saleId);  // returned elsewhere meanwhile
        ReturnState next = state();
        next.unknownRefundMinor.reset();  // nothing was recorded: the choices are free again
        setState(next);
        std::rethrow_exception(refused->error);
    }
    throw std::get<WriteNeedsApproval>(*outcome).error;  // asked with no one to ask
}

const Family<QString, NotifierCell<ReturnFlow>> returnFlowProvider{
    u"returnFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<ReturnFlow>(); }, Life::AutoDispose};

// ---- Invoice ----

void InvoiceFlow::setCustomer(PosCustomer customer) {
    if (state().unknown) return;  // the customer the lost answer was for stays until the outcome is known
    InvoiceState next = state();
    next.customer = std::move(customer);
    setState(next);
}

void InvoiceFlow::setSubmitting(bool on) {
    InvoiceState next = state();
    next.submitting = on;
    setState(next);
}

bool InvoiceFlow::canSubmit() const {
    const auto &customer = state().customer;
    // A tax id that fails its check digit is only warned about: the number on the customer's file is what the
    // tax office knows them by, and the server is the one that refuses it.
    return !state().submitting && customer && customer->hasRnc();
}

QCoro::Task<Sale> InvoiceFlow::submit(QString saleId, std::optional<QString> approvalToken) {
    // A void without a reason ends quietly, but this call must return a sale, so a customer
    // without a tax number is an error.
    if (!state().customer || !state().customer->hasRnc()) throw ApiException(u"INVALID_REQUEST"_s, QString(), 0);
    auto self = shared_from_this();
    auto api = ref().read(posApiProvider);
    const SaleInvoiceRequest body{.customerId = state().customer->id, .approvalToken = std::move(approvalToken)};
    Json inputs = body.toJson();
    // Only the approval is taken out: here the key travels beside the body and is not one of its
    // fields.
    inputs.erase("approval_token");
    KeyedWrite<Sale>::Write invoicing = [api, saleId, body](QString key) {
        return api->invoiceSale(saleId, body, std::move(key));
    };
    QCoro::Task<std::optional<WriteOutcome<Sale>>> sending = write_.run(std::move(inputs), std::move(invoicing));
    const WriteOutcome<Sale> outcome = *co_await std::move(sending);
    std::optional<Sale> issued;
    // May still be empty after a recorded write, since the record is optional; the block below
    // treats that like a failure and reads the sale.
    if (const auto *done = std::get_if<WriteDone<Sale>>(&outcome)) issued = done->record;
    if (!issued) {
        // A lost answer, a refusal ("already invoiced" after a send whose answer was lost) or a recorded write
        // without its record: the sale says whether it holds a B01.
        std::optional<Sale> now;
        // A failed read is swallowed, so the caller hears about the invoice's own outcome and not
        // about this extra request.
        try {
            QCoro::Task<Sale> reading = api->getSale(saleId);
            now = co_await std::move(reading);
        } catch (const ApiException &) {
            now.reset();
        }
        // All parts are needed: a B01 type whose number is missing or empty does not count as
        // issued. When they hold, a refusal or lost answer turns into success, because the sale
        // already has what was asked for.
        if (now && now->ncfType == NcfType::b01 && now->ncf && !now->ncf->isEmpty()) issued = now;
    }
    if (mounted()) {
        reloadSale(ref(), saleId);
        InvoiceState next = state();
        // Unknown only if the read did not settle it. A lost answer followed by a sale with its
        // B01 leaves the customer free to change.
        next.unknown = !issued && std::holds_alternative<WriteUnknown>(outcome);
        setState(next);
    }
    // Checked before the outcome, so a sale found with its invoice wins over the error of the
    // send. Without one, the errors below are thrown in turn.
    if (issued) co_return *issued;
    if (const auto *unknown = std::get_if<WriteUnknown>(&outcome)) throw unknownOutcomeError(*unknown);
    if (const auto *asked = std::get_if<WriteNeedsApproval>(&outcome)) throw asked->error;
    if (const auto *refused = std::get_if<WriteRefused>(&outcome)) std::rethrow_exception(refused->error);
    // Reached only when the write was recorded without its sale and the read failed or showed no
    // B01.
    throw ApiException(u"UNKNOWN"_s, u"The invoice was recorded but the sale could not be read."_s, 0);
}

const Family<QString, NotifierCell<InvoiceFlow>> invoiceFlowProvider{
    u"invoiceFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<InvoiceFlow>(); },
    Life::AutoDispose};

// ---- Correction ----

void CorrectionFlow::start(std::optional<QString> current) {
    // Seeds the choice with the line's current staff once. A second call, for example on a redraw,
    // would throw away what the user has chosen since.
    if (started_) return;
    started_ = true;
    CorrectionState next = state();
    next.staffId = std::move(current);
    setState(next);
}

void CorrectionFlow::choose(std::optional<QString> staffId) {
    CorrectionState next = state();
    // An empty id is a choice too and is sent as it is: the line then names no staff.
    next.staffId = std::move(staffId);
    setState(next);
}

void CorrectionFlow::setReason(const QString &reason) {
    CorrectionState next = state();
    next.reason = reason;
    setState(next);
}

void CorrectionFlow::setSaving(bool on) {
    CorrectionState next = state();
    next.saving = on;
    setState(next);
}

bool CorrectionFlow::canSave(const std::optional<QString> &lineStaffId) const {
    // Two empty ids compare equal, so a line with no staff cannot be saved as still having none.
    // The reason is trimmed before counting, as it is in save().
    return !state().saving && state().staffId != lineStaffId && state().reason.trimmed().size() >= 3;
}

QCoro::Task<std::vector<QString>> CorrectionFlow::save(QString saleId, QString lineId) {
    auto self = shared_from_this();
    auto api = ref().read(posApiProvider);
    // The reason and the staff are read from the state as the request is made, so later changes in
    // the sheet do not reach it.
    QCoro::Task<CorrectedSale> correcting =
        api->correctLineStaff(saleId, lineId, state().reason.trimmed(), state().staffId);
    CorrectedSale corrected = co_await std::move(correcting);
    if (mounted()) {
        // The line's staff feeds the staff report as well as the detail, so both are reloaded.
        ref().invalidate(saleDetailProvider(saleId));
        ref().invalidate(staffReportProvider);
    }
    // The warnings are returned even if the flow was disposed meanwhile, since they come from the
    // answer and not from the state.
    co_return corrected.warnings;
}

const Family<QString, NotifierCell<CorrectionFlow>> correctionFlowProvider{
    u"correctionFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<CorrectionFlow>(); },
    Life::AutoDispose};

// ---- Proofs ----

QCoro::Task<ProofView> findProof(Scope &scope, QString saleId, SalePayment payment) {
    // The scope is held by reference, so everything needed from it is read before the only await
    // and nothing after.
    const QString folder = scope.read(proofsFolderProvider);
    // Only a file in the proofs folder is ever opened, whatever path the copy names.
    const std::optional<QString> kept =
        payment.proofLocal ? proofPathInFolder(*payment.proofLocal, folder) : std::optional<QString>();
    switch (proofRouteFor(payment, kept.has_value())) {
        case ProofRoute::localFile:
            // A kept file has no link to state its type, so the ending decides; lowering the case
            // first lets "PROOF.PDF" count as a PDF.
            co_return ProofView{.location = *kept, .localFile = true, .pdf = kept->toLower().endsWith(u".pdf"_s)};
        case ProofRoute::unavailable:
            throw ProofUnavailable();
        case ProofRoute::serverLink:
            break;
    }
    auto api = scope.read(posApiProvider);
    // The dereference relies on proofRouteFor() choosing the server route only for a payment that
    // has an id.
    QCoro::Task<ProofLink> asking = api->proofLink(saleId, *payment.id);
    const ProofLink link = co_await std::move(asking);
    if (link.url.startsWith(u"file:"_s, Qt::CaseInsensitive)) {
        // A file address is only ever one of this register's own proofs.
        const std::optional<QString> path = proofFileInFolder(link.url, folder);
        // A file address outside the proofs folder counts as unavailable, just like a missing
        // proof.
        if (!path) throw ProofUnavailable();
        co_return ProofView{.location = *path, .localFile = true, .pdf = link.isPdf()};
    }
    // Anything else goes to the desktop or the image loader as a web address: never a bare path, nor another
    // program's scheme.
    const QUrl address(link.url, QUrl::StrictMode);
    const bool web = address.scheme() == u"https"_s || address.scheme() == u"http"_s;
    if (!address.isValid() || !web || address.host().isEmpty()) throw ProofUnavailable();
    co_return ProofView{.location = link.url, .localFile = false, .pdf = link.isPdf()};
}

const Cell<QString> proofsFolderProvider{u"proofsFolderProvider"_s, [](Ref &) { return DiskProofStore::folder(); }};

}  // namespace ovra

namespace ovra {
const Cell<std::function<bool(const QUrl &)>> proofLauncherProvider{
    u"proofLauncherProvider"_s, [](Ref &) -> std::function<bool(const QUrl &)> {
        // Passes on what openUrl() answers, so the caller can tell when the desktop did not take
        // the address. Being a cell, the launcher can be replaced without changing the code that
        // uses it.
        return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    }};
}  // namespace ovra
