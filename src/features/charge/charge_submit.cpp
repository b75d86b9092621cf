/*
 * Sends the open ticket as a sale and turns the answers into steps for the page or into another
 * submission. The charge loops over submitOnce_, which sets up a submit session and handles its
 * outcomes one at a time; the free functions translate an approval error into actions, a key and
 * supervisor sheet entries. The loop suspends on approval_ or qrAnswer_, and the page's calls
 * resume it by completing them. The ids and the last unanswered plan and choices live in the flow,
 * so they outlast a single charge call.
 */
#include "features/charge/charge_submit.h"

#include "core/api/api_error.h"
#include "core/audio/pos_sounds.h"
#include "core/async/clock.h"
#include "core/async/detach.h"
#include "core/models/json.h"
#include "core/money/money.h"
#include "core/platform/online_state.h"
#include "core/state/customers/credit.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/state/sync_controller.h"
#include "core/state/sync_links.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "features/charge/charge_flow.h"
#include "features/charge/charge_texts.h"
#include "features/checkout/go_to_charge.h"
#include "l10n/app_localizations.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace ovra {

namespace texts = charge_texts;

namespace {

// A value that is not a string is given as its JSON text, so an id sent as the number 42 compares
// equal to "42"; null becomes an empty string, not the word null.
QString jsonText(const Json &value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return {};
    return QString::fromStdString(value.dump());
}

// Reads amounts leniently: 12.9 is cut to 12, the string " 250 " gives 250, and null or text that
// is not a whole number gives 0.
std::int64_t jsonInt(const Json &value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number()) return static_cast<std::int64_t>(value.get<double>());
    if (value.is_string()) return QString::fromStdString(value.get<std::string>()).trimmed().toLongLong();
    return 0;
}

// Tests for the key first because a const Json must not be indexed by a key it lacks; callers get
// null instead, which jsonText and jsonInt accept.
Json member(const Json &object, const char *key) {
    return object.is_object() && object.contains(key) ? object[key] : Json(nullptr);
}

}  // namespace

ChargeIds ChargeIds::fresh() {
    return ChargeIds{.clientSaleId = newClientId(), .receiptToken = generateReceiptToken()};
}

// Keeps the error's order and drops nulls, unknown names and repeats, so A, null, B, A gives A, B.
// An "actions" list that is present but empty does not fall back to "action": it ends at the
// discount default.
std::vector<ApprovalAction> approvalActionsOf(const ApiException &error) {
    std::vector<Json> values;
    const Json list = error.detail("actions");
    if (list.is_array()) {
        for (const auto &v : list) values.push_back(v);
    } else {
        values.push_back(error.detail("action"));
    }
    std::vector<ApprovalAction> out;
    for (const Json &v : values) {
        if (v.is_null()) continue;
        const auto action = approvalActionFromWire(jsonText(v));
        if (action && std::find(out.begin(), out.end(), *action) == out.end()) out.push_back(*action);
    }
    if (out.empty()) out.push_back(ApprovalAction::discount);
    return out;
}

// Sorting makes the key independent of the order in which the error names the actions: B, A and A,
// B both give "A,B", so a repeated demand can be recognised.
QString approvalKeyOf(const std::vector<ApprovalAction> &actions) {
    QStringList names;
    for (ApprovalAction a : actions) names << wireOf(a);
    names.sort();
    return names.join(QLatin1Char(','));
}

std::vector<Professional> tipStaffOf(const TicketState &ticket, const StaffDefaults &defaults) {
    std::vector<Professional> out;
    for (const StaffRef &ref : ticket.serviceStaff()) {
        if (auto known = defaults.byId(ref.id)) {
            out.push_back(*known);
        } else {
            out.push_back(Professional{.id = ref.id, .name = ref.name, .active = true, .position = 0});
        }
    }
    return out;
}

bool tipsOn(const PosSettings &settings, const TicketState &ticket) {
    return settings.tipsEnabled && !ticket.serviceStaff().empty();
}

// Returns at least one entry for every action: where the error and the ticket give no detail, the
// plain entry with only action and currency stands in.
std::vector<ApprovalContext> approvalInfosFor(ApprovalAction action, const ApiException &error,
                                              const TicketState &ticket, const PosTotals &totals,
                                              const QString &currency, const AppLocalizations &l10n) {
    const ApprovalContext plain{.action = action, .currencyCode = currency};
    switch (action) {
        case ApprovalAction::discount: {
            // Line and ticket discounts are shown as one sum against the gross total: 300 off the
            // lines and 200 off the ticket read as 500.
            const std::int64_t discount = totals.lineDiscountsMinor + totals.ticketDiscountMinor;
            if (discount <= 0) return {plain};
            return {ApprovalDetails::discountTotal(l10n, currency, discount, totals.grossMinor)};
        }
        case ApprovalAction::priceOverride: {
            std::vector<ApprovalContext> out;
            // The appointments named by the error come first; the ticket's own overridden prices
            // are used only when that list gives no entry.
            const Json under = error.detail("appointments_under_total");
            if (under.is_array()) {
                for (const auto &item : under) {
                    if (!item.is_object()) continue;
                    const QString appointmentId = jsonText(member(item, "appointment_id"));
                    QString number;
                    for (const auto &line : ticket.lines) {
                        if (line.appointmentId && *line.appointmentId == appointmentId) {
                            number = line.appointmentNumber.value_or(QString());
                            break;
                        }
                    }
                    // All three values go through one arg call, which replaces the places in a
                    // single pass, so a percent sign inside a value is not taken for a place
                    // marker.
                    out.push_back(ApprovalContext{
                        .action = action,
                        .detail = l10n.tr(texts::appointmentUnder)
                                      .arg(number, formatMoney(jsonInt(member(item, "total_minor")), currency),
                                           formatMoney(jsonInt(member(item, "charged_minor")), currency)),
                        .currencyCode = currency});
                }
            }
            if (out.empty()) {
                for (const auto &line : ticket.lines) {
                    // An override equal to the unit price changes nothing and needs no entry: 1000
                    // overridden to 1000 is skipped, 1000 to 800 is listed.
                    if (!line.priceOverrideMinor || *line.priceOverrideMinor == line.unitPriceMinor) continue;
                    out.push_back(ApprovalDetails::price(l10n, currency, line.unitPriceMinor, line.name,
                                                         line.priceOverrideMinor));
                }
            }
            if (out.empty()) out.push_back(plain);
            return out;
        }
        case ApprovalAction::creditOverLimit: {
            const Json credit = error.detail("credit_minor");
            if (!credit.is_number()) return {plain};
            const Json available = error.detail("available_minor");
            const bool overdue = jsonText(error.detail("reason")) == QLatin1String("overdue");
            return {ApprovalDetails::creditOverLimit(l10n, available.is_number() ? jsonInt(available) : 0,
                                                     jsonInt(credit), currency, overdue)};
        }
        case ApprovalAction::staffSelfAssign: {
            // The error names lines by key; walking the ticket turns them into names in ticket
            // order, and keys the ticket does not have drop out.
            std::set<QString> keys;
            const Json list = error.detail("line_keys");
            if (list.is_array())
                for (const auto &k : list) keys.insert(jsonText(k));
            QStringList names;
            for (const auto &line : ticket.lines)
                if (keys.count(line.key)) names << line.name;
            if (names.isEmpty()) return {plain};
            return {ApprovalContext{.action = action,
                                    .detail = l10n.tr(texts::forTheCashier) + names.join(QStringLiteral(", ")),
                                    .currencyCode = currency}};
        }
        case ApprovalAction::voidSale:
        case ApprovalAction::refund:
        case ApprovalAction::invoice:
        case ApprovalAction::creditManage:
            break;
    }
    return {plain};
}

ApprovalRequest approvalRequestFor(const ChargeNeedsApproval &asked) {
    ApprovalRequest request;
    request.infos = asked.infos;
    if (asked.saleId) request.extra = Json{{"client_sale_id", asked.saleId->toStdString()}};
    return request;
}

// ---- The charge flow's loop ----

void ChargeFlow::publish_(ChargeStep step, bool busy) {
    // The number rises even when the step equals the last one, so the same error twice in a row is
    // followed twice. Leaving busy also ends the slow notice.
    ChargeEntry e = state();
    e.step = std::move(step);
    ++e.stepNumber;
    e.busy = busy;
    if (!busy) e.slow = SlowServer::none;
    setState(std::move(e));
}

void ChargeFlow::approve(Approval approval) {
    // An answer counts only while its question is open. The step is cleared before the result is
    // completed, so a second press stops here and this copy of the entry cannot overwrite a step
    // the resumed loop publishes.
    if (!std::holds_alternative<ChargeNeedsApproval>(state().step)) return;
    ChargeEntry e = state();
    e.step = std::monostate{};
    setState(std::move(e));
    approval_.complete(std::move(approval));
}

void ChargeFlow::cancel() {
    // The empty result tells submitOnce_ that the sheet was dismissed; as the page is still there,
    // the loop then frees the controls.
    if (!std::holds_alternative<ChargeNeedsApproval>(state().step)) return;
    ChargeEntry e = state();
    e.step = std::monostate{};
    setState(std::move(e));
    approval_.complete(std::nullopt);
}

void ChargeFlow::qrAnswered(std::optional<QString> answer) {
    if (!std::holds_alternative<ChargeNeedsQr>(state().step)) return;
    ChargeEntry e = state();
    e.step = std::monostate{};
    setState(std::move(e));
    qrAnswer_.complete(std::move(answer));
}

void ChargeFlow::pageGone() {
    // Set before the results are completed, so code resumed by them already finds it. Both are
    // completed without a look at the step, since either may be the one awaited.
    gone_ = true;
    // A question still open is answered with nothing, so the waiting charge ends instead of waiting for ever.
    approval_.complete(std::nullopt);
    qrAnswer_.complete(std::nullopt);
}

QCoro::Task<> ChargeFlow::tryAgain(Scope &scope, const AppLocalizations &l10n) {
    const auto self = shared_from_this();
    // Needs a lost answer to repeat and no submission running; a second press while busy would
    // otherwise start another one beside the first.
    if (!state().unknown || state().busy || !unknownSent_) co_return;
    // These are copies: charge reads unknownSent_ again and submitOnce_ resets it once an answer
    // comes, so the stored pair must not be moved from.
    auto [plan, choices] = *unknownSent_;
    QCoro::Task<> again = charge(scope, l10n, std::move(plan), std::move(choices));
    co_await again;
}

QCoro::Task<> ChargeFlow::charge(Scope &scope, const AppLocalizations &l10n, ChargePlan plan, ChargeChoices choices) {
    const auto self = shared_from_this();  // alive across every wait
    // While the outcome is unknown only the sale that was sent goes again.
    if (state().unknown && unknownSent_) std::tie(plan, choices) = *unknownSent_;
    // Texts of the charge's own: the page's may be replaced by a language switch while the server answers.
    const std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations(l10n.localeName());
    // Another round follows only after "retry" from the QR page, with the same plan and choices
    // but new ids. Approval rounds stay inside submitOnce_.
    while (shown_()) {
        QCoro::Task<bool> once = submitOnce_(scope, *texts, plan, choices);
        const bool again = co_await once;
        if (!again) co_return;
    }
}

QCoro::Task<bool> ChargeFlow::submitOnce_(Scope &scope, const AppLocalizations &l10n, const ChargePlan &plan,
                                          const ChargeChoices &choices) {
    // Returns true only when the sale must be submitted again as a new one. Without a context it
    // ends before busy is set or a step is published.
    const std::optional<PosContext> context = scope.read(posContextProvider.notifier())->current();
    if (!context) co_return false;
    const QString currency = context->bootstrap.business.currencyCode;
    // Kept for the whole submission: its lines are compared if the page goes, and its customer is
    // still needed for the credit after the ticket has been cleared.
    const TicketState startTicket = scope.read(ticketProvider);
    const PosTotals totals = scope.read(ticketTotalsProvider).totals;
    const std::vector<Professional> tipStaff = tipStaffOf(startTicket, scope.read(staffDefaultsProvider));
    auto ticketNotifier = scope.read(ticketProvider.notifier());
    const std::shared_ptr<ChargeIds> ids = ids_;

    // Filled only when empty, so a later press under the same ids repeats the first time: tried at
    // 10:00 and again at 10:05, the sale still says 10:00.
    if (!ids->soldAt) ids->soldAt = scope.read(clockProvider)->now();

    SubmitRules rules;
    rules.submit = [&scope, ids, plan, choices, context, totals, tipStaff]() -> QCoro::Task<SaleOutcome> {
        // Read again in every round, because keepApproval stores approvals on the ticket and the
        // tokens are looked up from it; the copy from the start would lack them.
        const TicketState ticket = scope.read(ticketProvider);
        const auto sales = scope.read(saleServiceProvider);
        SaleSubmission submission;
        submission.approvalTokens = sales->approvalTokensFor(ticket);
        submission.clientSaleId = ids->clientSaleId;
        submission.ncfType = choices.ncf;
        submission.plan = plan;
        submission.receiptToken = ids->receiptToken;
        submission.ticket = ticket;
        if (tipsOn(context->bootstrap.settings, ticket)) {
            submission.tips = buildTips(totals.totalMinor, choices.tip, choices.tipTo, tipStaff);
            submission.splitTips = explainTips(submission.tips, tipStaff);
        }
        submission.totals = totals;
        submission.soldAt = ids->soldAt;
        return sales->submit(std::move(submission));
    };
    rules.keepApproval = [ticketNotifier](const Approval &approval, const SubmitNeedsApproval &asked) {
        // An approval that lists no actions is kept for those the error asked for.
        std::vector<QString> keys = approval.actions;
        if (keys.empty())
            for (ApprovalAction a : approvalActionsOf(asked.error)) keys.push_back(wireOf(a));
        ticketNotifier->rememberApprovalFor(keys, approval);
    };
    rules.applyPrices = [&scope, ticketNotifier](const SubmitPricesChanged &changed) {
        // A changed service price also starts a reload of the services. It is detached, so the
        // ticket takes the new prices without waiting for it.
        if (changed.error.code() == QLatin1String("POS_SERVICE_PRICE_CHANGED"))
            ovra::detach(scope.read(syncControllerProvider.notifier())->refreshServices(true),
                         QStringLiteral("Services refresh"));
        ticketNotifier->applyPriceChanges(changed.changes);
    };
    rules.approvalKey = [](const ApiException &error) { return approvalKeyOf(approvalActionsOf(error)); };
    rules.maxRounds = kMaxChargeAttempts;
    rules.maxSameInARow = kMaxSameApproval;
    auto session = std::make_shared<SubmitSession>(*scope.read(clockProvider), std::move(rules));
    // A server that takes its time is said so after a few seconds, with what happens when no answer comes.
    const SlowServer slowKind = plan.hasOvraPay() ? SlowServer::qrWaits : SlowServer::saleKeptHere;
    session->observe([this, slowKind](const SubmitState &state) { setSlow(state.slow ? slowKind : SlowServer::none); });

    // The step is cleared without a new number, so the page has nothing to follow, and the entry
    // is busy before the session starts sending.
    ChargeEntry starting = state();
    starting.step = std::monostate{};
    starting.busy = true;
    setState(std::move(starting));
    QCoro::Task<SubmitOutcome> first = session->start();
    SubmitOutcome outcome = co_await first;
    // Each pass handles one outcome. Only an approval leads to another pass, with the next
    // submission's outcome; all other branches return.
    while (true) {
        // Must come before the plain page-gone check below, which would leave the ticket of a
        // recorded sale open.
        if (const auto *done = std::get_if<SubmitDone>(&outcome); done && !shown_()) {
            // The page went while the sale was on its way and the server recorded it: the ticket it charged is
            // over, so a later charge of it cannot record it again under a new id. A ticket changed meanwhile
            // is the cashier's and stays.
            if (scope.read(ticketProvider).lines == startTicket.lines) {
                if (plan.hasCredit() && startTicket.customer) invalidateCredit(scope, startTicket.customer->id);
                ticketNotifier->clear();
            }
            co_return false;
        }
        if (!shown_()) co_return false;

        const auto *refusedUnknown = std::get_if<SubmitRefused>(&outcome);
        if (refusedUnknown && refusedUnknown->unknown) {
            // Asked again and still no answer: the server may hold the sale. The ids, the plan and the choices
            // stay for the next try; nothing the cashier could change is taken until the server says.
            unknownSent_ = std::make_pair(plan, choices);
            ChargeEntry e = state();
            e.unknown = true;
            setState(std::move(e));
            publish_(ChargeUnknown{}, false);
            co_return false;
        }
        // Checked before the unknown state is lifted below; otherwise this refusal would drop the
        // sale to repeat and free the inputs.
        if (state().unknown && refusedUnknown && refusedUnknown->refusal &&
            refusedUnknown->refusal->code() == QLatin1String("OVRA_PAY_UNAVAILABLE")) {
            // Offline the QR sale is not even sent: the server was not asked, so the outcome stays unknown.
            publish_(ChargeSays{describeError(*refusedUnknown->refusal, l10n)}, false);
            co_return false;
        }
        if (state().unknown) {
            // An answer came: what the server holds decides from here.
            unknownSent_.reset();
            ChargeEntry e = state();
            e.unknown = false;
            setState(std::move(e));
        }

        if (const auto *asked = std::get_if<SubmitNeedsApproval>(&outcome)) {
            const std::vector<ApprovalAction> actions = approvalActionsOf(asked->error);
            ChargeNeedsApproval question;
            // The details come from the ticket as it is now, and a demand for several actions puts
            // all their entries into one question.
            const TicketState now = scope.read(ticketProvider);
            const PosTotals nowTotals = scope.read(ticketTotalsProvider).totals;
            for (ApprovalAction a : actions) {
                auto more = approvalInfosFor(a, asked->error, now, nowTotals, currency, l10n);
                question.infos.insert(question.infos.end(), more.begin(), more.end());
            }
            if (std::find(actions.begin(), actions.end(), ApprovalAction::staffSelfAssign) != actions.end())
                question.saleId = ids->clientSaleId;
            // Each question gets a new result before its step is published: an earlier one may
            // already be completed, and an answer given at once must land in the new one.
            approval_ = OverlayResult<Approval>{};
            publish_(std::move(question), true);
            const std::optional<Approval> approval = co_await approval_;
            if (!shown_()) co_return false;
            // An empty answer with the page still shown is a dismissed sheet; the ids stay, so the
            // next press charges the same sale.
            if (!approval) {
                session->cancel();
                setBusy(false);
                co_return false;
            }
            // The approval goes to the same session so that its count of rounds goes on; a new
            // session would start again from zero.
            QCoro::Task<SubmitOutcome> again = session->approve(*approval);
            outcome = co_await again;
            continue;
        }

        if (const auto *qr = std::get_if<SubmitNeedsQr>(&outcome)) {
            qrAnswer_ = OverlayResult<QString>{};
            publish_(ChargeNeedsQr{qr->outcome}, false);
            const std::optional<QString> answer = co_await qrAnswer_;
            if (!shown_()) co_return false;
            // The sale the QR page named is over (paid, cancelled or expired): the next charge is another sale.
            *ids = ChargeIds::fresh();
            session->qrClosed();
            co_return answer &&*answer == QLatin1String("retry");
        }

        if (const auto *done = std::get_if<SubmitDone>(&outcome)) {
            if (plan.hasCredit() && startTicket.customer) invalidateCredit(scope, startTicket.customer->id);
            // The ticket is cleared before the step is published, so a page that follows the step
            // finds it already empty.
            ticketNotifier->clear();
            ovra::detach(PosSounds::play(PosSound::charged), QStringLiteral("Charged sound"));
            // Busy to the end: the done page replaces the charge page.
            publish_(ChargeDone{done->outcome}, true);
            co_return false;
        }

        if (const auto *changed = std::get_if<SubmitPricesChanged>(&outcome)) {
            // The charge ends here instead of sending again, because the totals read at its start
            // belong to the old prices; the next press reads new ones.
            const int count = static_cast<int>(changed->changes.size());
            session->acceptPrices();
            publish_(ChargePricesChanged{count}, false);
            co_return false;
        }

        if (const auto *refused = std::get_if<SubmitRefused>(&outcome)) {
            if (!refused->refusal) {
                // Not a refusal of the server (a proof that could not be stored, say): the screen must not stay
                // busy.
                publish_(ChargeSays{describeError(refused->error, l10n)}, false);
                co_return false;
            }
            const ApiException &error = *refused->refusal;
            if (refused->gaveUp) {
                // Every round asked for another approval, or the same one came back too often: the controls come
                // back and the cashier is told why the charge stopped, never a silent stop.
                publish_(ChargeSays{describeError(error, l10n)}, false);
                co_return false;
            }
            const QString code = error.code();
            if (code == QLatin1String("TOTAL_MISMATCH")) {
                // The reload is detached, so the page is sent back at once without waiting for the
                // new catalog.
                ovra::detach(scope.read(syncControllerProvider.notifier())->refreshCatalog(true),
                             QStringLiteral("Catalog refresh"));
                publish_(ChargeClosed{describeError(error, l10n)}, false);
            } else if (code == QLatin1String("POS_STAFF_REQUIRED")) {
                // Collects the service lines still without a professional from the current ticket
                // and shares their keys through missingStaffProvider before the page goes back.
                std::set<QString> keys;
                for (const auto &line : scope.read(ticketProvider).servicesWithoutStaff()) keys.insert(line.key);
                scope.set(missingStaffProvider, keys);
                publish_(ChargeClosed{describeError(error, l10n)}, false);
            } else if (code == QLatin1String("POS_TIPS_DISABLED")) {
                // The tip choice goes back to its default; nothing on the ticket has to change, so
                // the page stays.
                setTip(TipChoice{});
                publish_(ChargeSays{describeError(error, l10n)}, false);
            } else if (code == QLatin1String("DISCOUNT_INVALID")) {
                // Without this the next charge would carry the same coupon again. The ticket
                // changes, so the page goes back to it.
                ticketNotifier->setCoupon(std::nullopt);
                publish_(ChargeClosed{describeError(error, l10n)}, false);
            } else {
                // A credit refusal can mean that the figures held here are behind, so they are
                // invalidated for the customer; other codes only give their message.
                if (code.startsWith(QLatin1String("CREDIT_")) && startTicket.customer)
                    invalidateCredit(scope, startTicket.customer->id);
                publish_(ChargeSays{describeError(error, l10n)}, false);
            }
            co_return false;
        }

        // The cashier ended it at a question.
        setBusy(false);
        co_return false;
    }
}

}  // namespace ovra
