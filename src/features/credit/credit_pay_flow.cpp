#include "features/credit/credit_pay_flow.h"

#include "core/money/money.h"
#include "core/state/shift_controller.h"
#include "core/ui_rules/amount_keys.h"

#include "core/api/api_error.h"
#include "core/state/checkout/keyed_write.h"

namespace ovra {

namespace {
// Typed, and refused as an amount: never read as 0 or as another amount.
bool unclean(const QString &typed) {
    const std::optional<AmountProblem> problem = readMoney(typed).problem;
    return problem && *problem != AmountProblem::missing;
}
}  // namespace

CreditPayView creditPayView(const CreditPayState &state, const CreditAccountRow &row, bool online,
                            bool businessOffersOvraPay) {
    CreditPayView v;
    v.ovraPayOffered = online && businessOffersOvraPay;
    v.method = state.method.value_or(CreditPayMethod::cash);
    if (v.method == CreditPayMethod::ovraPay && !v.ovraPayOffered) v.method = CreditPayMethod::cash;
    v.amountMinor = parseMinor(state.amountText).value_or(0);
    v.receivedMinor = parseMinor(state.receivedText).value_or(0);
    v.unclean = unclean(state.amountText) || (v.method == CreditPayMethod::cash && unclean(state.receivedText));
    v.over = v.amountMinor > row.balanceMinor;
    v.receivedOk = v.method != CreditPayMethod::cash || v.receivedMinor == 0 || v.receivedMinor >= v.amountMinor;
    if (v.method == CreditPayMethod::cash && v.receivedMinor > v.amountMinor)
        v.changeMinor = v.receivedMinor - v.amountMinor;
    v.canPay = v.amountMinor > 0 && !v.unclean && !v.over && v.receivedOk && !state.busy;
    if (state.unknown) {
        // The payment sent is asked again as it was: the account read since may already count it.
        v.over = false;
        v.canPay = !state.busy;
    }
    v.shortcuts = creditShortcuts(row);
    return v;
}

QString creditMinorText(std::int64_t minor) {
    // The sign once in front: a balance in the customer's favour is below zero, and both the pesos and the
    // centavos of it would carry the sign if each were written on its own.
    const QString sign = minor < 0 ? QStringLiteral("-") : QString();
    const std::uint64_t magnitude =
        minor < 0 ? 0 - static_cast<std::uint64_t>(minor) : static_cast<std::uint64_t>(minor);
    if (magnitude % 100 == 0) return sign + QString::number(magnitude / 100);
    return sign + QStringLiteral("%1.%2").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

CreditPayRequest creditPayRequest(const CreditPayState &state, CreditPayMethod method) {
    CreditPayRequest r;
    r.amountMinor = parseMinor(state.amountText).value_or(0);
    const std::int64_t received = parseMinor(state.receivedText).value_or(0);
    if (method == CreditPayMethod::cash) {
        r.cashReceivedMinor = received >= 1 ? received : r.amountMinor;
    } else {
        r.reference = state.reference;
    }
    return r;
}

CreditPayFlow::CreditPayFlow() : Notifier(CreditPayState{}), write_(newCreditPaymentWrite()) {
    CreditPayState s = state();
    s.paymentKey = write_->key();
    setState(std::move(s));
}

void CreditPayFlow::key(const QString &key) {
    if (state().unknown) return;
    CreditPayState s = state();
    QString &text = s.active == CreditPayBox::amount ? s.amountText : s.receivedText;
    text = applyAmountKey(text, key, 2);
    setState(std::move(s));
}

void CreditPayFlow::useAmount(std::int64_t minor) {
    if (state().unknown) return;
    CreditPayState s = state();
    s.amountText = creditMinorText(minor);
    s.active = CreditPayBox::amount;
    setState(std::move(s));
}

void CreditPayFlow::useTender(std::int64_t minor) {
    if (state().unknown) return;
    CreditPayState s = state();
    s.receivedText = creditMinorText(minor);
    s.active = CreditPayBox::received;
    setState(std::move(s));
}

void CreditPayFlow::setMethod(CreditPayMethod method) {
    if (state().unknown) return;
    CreditPayState s = state();
    s.method = method;
    s.active = CreditPayBox::amount;
    setState(std::move(s));
}

void CreditPayFlow::setActive(CreditPayBox box) {
    CreditPayState s = state();
    s.active = box;
    setState(std::move(s));
}

void CreditPayFlow::setReference(const QString &text) {
    if (state().unknown) return;
    CreditPayState s = state();
    s.reference = text;
    setState(std::move(s));
}

void CreditPayFlow::setBusy(bool busy) {
    CreditPayState s = state();
    s.busy = busy;
    setState(std::move(s));
}

void CreditPayFlow::renewKey() {
    write_ = newCreditPaymentWrite();
    sent_.reset();
    CreditPayState s = state();
    s.paymentKey = write_->key();
    s.unknown = false;
    setState(std::move(s));
}

QCoro::Task<CreditPaymentOutcome> CreditPayFlow::pay(CreditAccountRow row, CreditPayMethod method) {
    auto self = shared_from_this();
    const CreditPayState s = state();
    if (!s.unknown || !sent_) {
        const CreditPayRequest request = creditPayRequest(s, method);
        // The payment's own rules, whatever its caller: an amount above 0 and not above the balance, and cash
        // received that covers it (none typed means exact).
        const std::optional<std::int64_t> received = parseMinor(s.receivedText);
        const bool receivedOk = method != CreditPayMethod::cash || s.receivedText.trimmed().isEmpty() ||
                                (received && (*received == 0 || *received >= request.amountMinor));
        const bool typedUnclean = unclean(s.amountText) || (method == CreditPayMethod::cash && unclean(s.receivedText));
        if (typedUnclean || request.amountMinor < 1 || request.amountMinor > row.balanceMinor || !receivedOk)
            throw StateError("The credit payment cannot be sent as it stands");
        sent_ = std::pair{request, method};
    }
    // After an unknown outcome the very payment sent goes again, whatever the account read since says.
    const auto [request, sentMethod] = *sent_;
    const CreditPaymentWrite write = write_;
    auto service = ref().read(creditPaymentServiceProvider);
    QCoro::Task<CreditPaymentOutcome> submitting =
        service->submit(row, request.amountMinor, request.cashReceivedMinor, write, sentMethod, request.reference);
    std::optional<CreditPaymentOutcome> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await std::move(submitting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (mounted()) {
        // What the server holds now, for this page and the next opening of it.
        invalidateCredit(ref(), row.client.id);
        if (write == write_) {
            CreditPayState next = state();
            next.unknown = write->unknown();
            next.paymentKey = write->key();  // changed inputs after a refusal are another payment
            setState(std::move(next));
        }
    }
    if (failure) std::rethrow_exception(failure);
    co_return *outcome;
}

const Family<QString, NotifierCell<CreditPayFlow>> creditPayFlowProvider{
    QStringLiteral("creditPayFlowProvider"), [](Ref &, const QString &) { return std::make_shared<CreditPayFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
