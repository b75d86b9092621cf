/*
 * Derives what the charge page shows from the session, the ticket, its totals, the connection and
 * the cashier's entry, and edits that entry. deriveCharge keeps no state: a choice that cannot
 * apply now is replaced in the view and stays in the entry. The edits copy the state, change the
 * copy and publish it with setState. Edits of what the cashier chose or typed are refused while
 * the last charge's outcome is unknown, since the same sale must then go again.
 */
#include "features/charge/charge_flow.h"

#include "core/money/money.h"
#include "core/state/customers/credit.h"
#include "core/ui_rules/amount_keys.h"
#include "features/charge/charge_texts.h"
#include "l10n/app_localizations.h"

#include <algorithm>

namespace ovra {

namespace texts = charge_texts;

// The cents are padded to two digits, so 15005 gives "150.05" and not "150.5". tenderTap puts this
// text where typed cash stands, and deriveCharge reads it back as an amount.
QString minorToText(std::int64_t amountMinor) {
    const std::int64_t units = amountMinor / 100;
    const std::int64_t cents = amountMinor % 100;
    if (cents == 0) return QString::number(units);
    return QStringLiteral("%1.%2").arg(units).arg(cents, 2, 10, QLatin1Char('0'));
}

// The order of the steps matters: the due sets the plan, the plan sets the remaining, the method
// and the remaining set this payment's amount, and from that amount come credit, change and the
// primary button.
ChargeView deriveCharge(const std::optional<PosContext> &context, const TicketState &ticket, const PosTotals &totals,
                        bool online, const ChargeEntry &entry, const AppLocalizations &l10n,
                        const CreditAccountState &creditAccount) {
    ChargeView v;
    if (!context) return v;
    const PosSettings &settings = context->bootstrap.settings;
    v.currency = context->bootstrap.business.currencyCode;
    if (!online && !settings.allowOfflineSales) {
        v.screen = ChargeScreen::paused;
        return v;
    }
    if (ticket.isEmpty()) {
        v.screen = ChargeScreen::empty;
        return v;
    }
    v.screen = ChargeScreen::charge;
    // A count that throws shows as 0 items, so the rest of the view is still derived.
    try {
        v.itemCount = ticket.itemCount();
    } catch (...) {
        v.itemCount = 0;
    }

    v.tipsOn = tipsOn(settings, ticket);
    v.tipMinor = v.tipsOn ? entry.tip.amountOn(totals.totalMinor) : 0;
    std::int64_t deposits = 0;
    try {
        deposits = ticket.depositMinor();
    } catch (...) {
    }
    // A total of 100000 with a tip of 10000 and deposits of 30000 leaves 80000 due. Deposits that
    // cannot be summed count as 0.
    v.dueMinor = totals.totalMinor + v.tipMinor - deposits;
    // A stored plan keeps the due it was started with, which is why setTip, a change of the due,
    // has to drop it.
    v.plan = entry.splitPlan ? *entry.splitPlan
                             : ChargePlan{.dueMinor = v.dueMinor,
                                          .depositCount = static_cast<std::int64_t>(ticket.activeDeposits().size())};
    v.remainingMinor = v.plan.remainingMinor();

    v.qrAvailable = context->bootstrap.ovraPayAvailable && online;
    v.creditAvailable = creditAvailable(context);
    v.creditUsable = v.creditAvailable && ticket.customer.has_value();

    v.method = entry.chosenMethod.value_or(PayMethod::cash);
    // The entry keeps the choice: ovraPay turns to cash here when the connection drops and is back
    // in effect once it returns.
    if ((v.method == PayMethod::ovraPay && !v.qrAvailable) || (v.method == PayMethod::credit && !v.creditUsable))
        v.method = PayMethod::cash;

    for (NcfType t : {NcfType::b02, NcfType::b01})
        if (context->bootstrap.ncfTypes.count(t)) v.ncfTypes.push_back(t);
    v.ncf =
        entry.chosenNcf ? *entry.chosenNcf : defaultNcf(v.ncfTypes, ticket.customer, online, settings.defaultNcfType);

    const std::int64_t remaining = std::max<std::int64_t>(0, v.remainingMinor);
    v.amountMinor = remaining;
    if (entry.split && v.method != PayMethod::credit) {
        const std::int64_t typed = parseMinor(entry.splitText).value_or(remaining);
        // With 50000 remaining, a typed 700 is 70000 and is held at 50000. A text that does not
        // parse takes the remaining, and when something was typed the unclean flag below stops the
        // button.
        v.amountMinor = std::clamp<std::int64_t>(typed, 0, remaining);
    }

    if (v.method == PayMethod::credit) {
        v.creditAccount = creditAccount;
        // Judged on this payment's amount and not on the whole due, so what other payments cover
        // does not count against the credit.
        v.credit = assessCredit(creditAccount.row, context->can(QStringLiteral("pos.credit.manage")), v.amountMinor,
                                settings.creditDefaultLimitMinor, online);
    }

    v.cashReceivedMinor = parseMinor(entry.cashText).value_or(0);
    // A typed text that is not one clean amount is refused: never the whole remaining, never 0.
    const auto unclean = [](const QString &typed) {
        const std::optional<AmountProblem> problem = readMoney(typed).problem;
        // An untouched field is no mistake: it stands for the whole remaining, or for no cash
        // received yet.
        return problem && *problem != AmountProblem::missing;
    };
    v.unclean = (entry.split && v.method != PayMethod::credit && unclean(entry.splitText)) ||
                (v.method == PayMethod::cash && unclean(entry.cashText));
    if (v.method == PayMethod::transfer) v.bank = resolveBankAccount(context->bootstrap.bankAccounts, entry.bankId);
    if (v.method == PayMethod::cash) {
        // Received 100000 for 85050 gives 14950 change; received 50000 leaves 35050 short. With
        // nothing received the payment is not enough either, yet no shortfall is shown.
        v.changeMinor = std::max<std::int64_t>(0, v.cashReceivedMinor - v.amountMinor);
        v.enough = v.cashReceivedMinor >= v.amountMinor;
        if (!v.enough && v.cashReceivedMinor > 0) v.shortfallMinor = v.amountMinor - v.cashReceivedMinor;
    }

    // This order is the order of the page's method buttons and of their number shortcuts. QR and
    // credit exclude one another within a plan.
    v.offered = {PayMethod::cash, PayMethod::card, PayMethod::transfer};
    if (v.qrAvailable && !v.plan.hasCredit()) v.offered.push_back(PayMethod::ovraPay);
    if (v.creditAvailable && !v.plan.hasOvraPay()) v.offered.push_back(PayMethod::credit);

    const QString amount = formatMoney(v.amountMinor, v.currency);
    // A split amount below the remaining is one part of several; at the full remaining the same
    // entry becomes the final charge.
    if (entry.split && v.remainingMinor > 0 && v.amountMinor < v.remainingMinor) {
        v.primary = PrimaryAction::addPayment;
        v.primaryLabel = l10n.tr(texts::addPaymentOf).arg(amount);
        v.primaryEnabled = v.amountMinor >= 1 && v.enough && v.plan.canAdd(v.method, v.qrAvailable) && !entry.busy;
    } else if (v.method == PayMethod::credit) {
        const std::int64_t planned = v.plan.paidMinor() - v.plan.creditMinor();
        v.primary = PrimaryAction::charge;
        v.primaryLabel = planned < 1 ? l10n.tr(texts::putOnCredit).arg(amount)
                                     : l10n.tr(texts::chargeAndCredit).arg(formatMoney(planned, v.currency), amount);
        // Exceeding the limit and long-overdue debts go on to a supervisor; a blocked account, or no account
        // while the device cannot open one, stops here.
        const CreditCheck check = v.credit.check;
        const bool fits = check == CreditCheck::ok || check == CreditCheck::offlineOpensAccount ||
                          check == CreditCheck::overdueNeedsApproval || check == CreditCheck::exceeds;
        v.primaryEnabled = v.amountMinor >= 1 && !entry.busy && !creditAccount.loading && fits &&
                           v.plan.canAdd(PayMethod::credit, v.qrAvailable);
    } else if (v.method == PayMethod::ovraPay) {
        v.primary = PrimaryAction::charge;
        v.primaryLabel = l10n.tr(texts::showQr);
        v.primaryEnabled = v.amountMinor >= 1 && !entry.busy;
    } else {
        v.primary = PrimaryAction::charge;
        v.primaryLabel = l10n.tr(texts::chargeAmount).arg(formatMoney(v.dueMinor, v.currency));
        v.primaryEnabled = v.amountMinor >= 1 && v.enough && !entry.busy;
    }
    // The two overrides come last and in this order: an unclean amount stops the button, but an
    // unknown outcome turns it on again, because trying again sends the earlier sale and not what
    // is typed now.
    if (v.unclean) {
        v.primaryLabel = l10n.tr(texts::amountUnclean);
        v.primaryEnabled = false;
    }
    if (entry.unknown) {
        // The same sale again, whatever the entry now derives.
        v.primary = PrimaryAction::charge;
        v.primaryLabel = l10n.tr(texts::tryAgain);
        v.primaryEnabled = !entry.busy;
    }
    return v;
}

PaymentDraft draftOf(const ChargeView &view, const ChargeEntry &entry) {
    PaymentDraft d;
    d.method = view.method;
    d.amountMinor = view.amountMinor;
    if (view.method == PayMethod::cash) d.cashReceivedMinor = view.cashReceivedMinor;
    if (view.method == PayMethod::card || view.method == PayMethod::transfer) {
        const QString ref = entry.reference.trimmed();
        if (!ref.isEmpty()) d.reference = ref;
    }
    if (view.method == PayMethod::transfer) {
        d.bankAccount = view.bank;
        d.proof = entry.proof;
    }
    return d;
}

ChargeFlow::ChargeFlow() : ids_(std::make_shared<ChargeIds>(ChargeIds::fresh())) {}

// An empty id is ignored and the fresh one stays. The id is changed inside the shared object, so a
// holder of the pointer from ids() sees the new one.
void ChargeFlow::adoptTicketSaleId(const std::optional<QString> &saleId) {
    if (saleId && !saleId->isEmpty()) ids_->clientSaleId = *saleId;
}

// These fields belong to one payment; kept, they would be taken for the next one. The chosen bank
// stays.
void ChargeFlow::clearEntry_(ChargeEntry &e) const {
    e.cashText.clear();
    e.splitText.clear();
    e.typingCash = false;
    e.reference.clear();
    e.proof.reset();
}

void ChargeFlow::selectMethod(PayMethod method) {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.chosenMethod = method;
    clearEntry_(e);
    setState(std::move(e));
}

void ChargeFlow::setNcf(NcfType type) {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.chosenNcf = type;
    setState(std::move(e));
}

void ChargeFlow::setBank(const QString &id) {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.bankId = id;
    setState(std::move(e));
}

void ChargeFlow::setProof(std::optional<ProofFile> proof) {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.proof = std::move(proof);
    setState(std::move(e));
}

void ChargeFlow::setReference(const QString &text) {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.reference = text.toUpper().left(40);
    setState(std::move(e));
}

void ChargeFlow::setTip(TipChoice tip) {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.tip = tip;
    e.splitPlan.reset();
    clearEntry_(e);
    setState(std::move(e));
}

void ChargeFlow::setTipTo(std::optional<QString> id) {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.tipTo = std::move(id);
    setState(std::move(e));
}

void ChargeFlow::setBusy(bool busy) {
    ChargeEntry e = state();
    e.busy = busy;
    if (!busy) e.slow = SlowServer::none;
    setState(std::move(e));
}

void ChargeFlow::setSlow(SlowServer slow) {
    ChargeEntry e = state();
    // A notice that arrives after the charge has ended is dropped here, so it cannot stay on an
    // idle page.
    e.slow = e.busy ? slow : SlowServer::none;
    setState(std::move(e));
}

void ChargeFlow::toggleSplit() {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.split = !e.split;
    e.splitPlan.reset();
    clearEntry_(e);
    setState(std::move(e));
}

void ChargeFlow::flipTypingCash() {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.typingCash = !e.typingCash;
    setState(std::move(e));
}

void ChargeFlow::cashKey(const QString &key) {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.cashText = applyAmountKey(e.cashText, key, 2);
    setState(std::move(e));
}

void ChargeFlow::splitKey(const QString &key) {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.splitText = applyAmountKey(e.splitText, key, 2);
    setState(std::move(e));
}

// A cash split has two amounts to type: typingCash sends the keys to the cash received, otherwise
// they go to the split amount. Card and transfer take an amount in a split alone.
bool ChargeFlow::amountKey(const ChargeView &view, const QString &key) {
    const ChargeEntry &e = state();
    if (view.method == PayMethod::cash) {
        if (e.split && !e.typingCash)
            splitKey(key);
        else
            cashKey(key);
        return true;
    }
    if ((view.method == PayMethod::card || view.method == PayMethod::transfer) && e.split) {
        splitKey(key);
        return true;
    }
    return false;
}

void ChargeFlow::tenderTap(std::int64_t amountMinor) {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.cashText = minorToText(amountMinor);
    setState(std::move(e));
}

void ChargeFlow::addPayment(const ChargeView &view) {
    if (state().unknown) return;
    ChargeEntry e = state();
    // The draft is made before clearEntry_, which wipes the reference and the proof it is built
    // from.
    e.splitPlan = view.plan.add(draftOf(view, e));
    clearEntry_(e);
    setState(std::move(e));
}

void ChargeFlow::removePayment(const ChargeView &view, std::size_t index) {
    if (state().unknown) return;
    ChargeEntry e = state();
    e.splitPlan = view.plan.removeAt(index);
    setState(std::move(e));
}

const NotifierCell<ChargeFlow> chargeFlowProvider{QStringLiteral("chargeFlowProvider"), Life::AutoDispose};

}  // namespace ovra
