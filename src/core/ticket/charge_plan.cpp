/*
 * Turns a ticket and the cashier's planned payments into the amounts still owed and, at the end,
 * into the JSON body of a sale. A plan begins in start, and add and removeAt leave it untouched
 * and return a changed copy, so the caller has to keep the result. canAdd is a separate question
 * that add does not ask itself. buildSaleBody reads ticket, plan, tips and totals from one input
 * and relies on the same active deposits that start subtracted.
 */
#include "core/ticket/charge_plan.h"

#include "core/models/json.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace ovra {

namespace {}  // namespace

// ---- PaymentDraft ----

std::int64_t PaymentDraft::changeMinor() const {
    // Cash without a received amount counts as exact. For an amount of 800, 1000 received gives
    // 200 back, while 500 received gives 0 rather than -300.
    if (method != PayMethod::cash || !cashReceivedMinor) return 0;
    return std::max<std::int64_t>(*cashReceivedMinor - amountMinor, 0);
}

Json PaymentDraft::toJson() const {
    Json j = Json::object();
    j["method"] = wire(method).toStdString();
    j["amount_minor"] = amountMinor;
    if (method == PayMethod::cash && cashReceivedMinor) j["cash_received_minor"] = *cashReceivedMinor;
    if (reference) {
        const QString trimmed = reference->trimmed();
        // A reference of blanks only is left out, as if none had been entered.
        if (!trimmed.isEmpty()) j["reference"] = ovra::toJson(trimmed);
    }
    // The method is tested as well as the account, so an account still set on a draft of another
    // method is not sent.
    if (method == PayMethod::transfer && bankAccount) j["bank_account_id"] = ovra::toJson(bankAccount->id);
    return j;
}

// ---- ChargePlan ----

ChargePlan ChargePlan::start(const TicketState &ticket, std::int64_t totalMinor, std::int64_t tipMinor) {
    const auto deposits = ticket.activeDeposits();
    std::int64_t depositMinor = 0;
    for (const auto &d : deposits) depositMinor = checkedAdd(depositMinor, d.amountMinor);
    // A total of 1000 with a tip of 100 and deposits of 300 leaves 800 due. The deposits are not
    // copied into payments; only their number is kept, for the limit in canAdd.
    return ChargePlan{.dueMinor = checkedSub(checkedAdd(totalMinor, tipMinor), depositMinor),
                      .payments = {},
                      .depositCount = static_cast<std::int64_t>(deposits.size())};
}

std::int64_t ChargePlan::paidMinor() const {
    // Includes credit, which settles the sale without money now; paidNowMinor takes it out again.
    std::int64_t sum = 0;
    for (const auto &p : payments) sum += p.amountMinor;
    return sum;
}

std::int64_t ChargePlan::creditMinor() const {
    std::int64_t sum = 0;
    for (const auto &p : payments) {
        if (p.method == PayMethod::credit) sum += p.amountMinor;
    }
    return sum;
}

std::int64_t ChargePlan::changeMinor() const {
    std::int64_t sum = 0;
    // Each payment's change is already at least 0, so cash that falls short in one payment cannot
    // reduce the change of another.
    for (const auto &p : payments) sum += p.changeMinor();
    return sum;
}

bool ChargePlan::has(PayMethod method) const {
    return std::any_of(payments.begin(), payments.end(),
                       [method](const PaymentDraft &p) { return p.method == method; });
}

ChargePlan ChargePlan::add(PaymentDraft payment) const {
    ChargePlan next = *this;
    next.payments.push_back(std::move(payment));
    return next;
}

ChargePlan ChargePlan::removeAt(std::size_t index) const {
    ChargePlan next = *this;
    // An index past the end returns an equal copy; erasing there would be undefined behaviour.
    if (index < next.payments.size()) next.payments.erase(next.payments.begin() + static_cast<std::ptrdiff_t>(index));
    return next;
}

bool ChargePlan::canAdd(PayMethod method, bool ovraPayAvailable) const {
    // Deposits take up places too: with one deposit and three payments, 1 + 3 reaches 4 and
    // nothing more fits.
    if (depositCount + static_cast<std::int64_t>(payments.size()) >= kMaxPayments) return false;
    // Refuses every method after a QR payment, a second QR payment included. This also covers
    // credit after QR, so the rules below need only the opposite order.
    if (hasOvraPay()) return false;
    if (method == PayMethod::credit && hasCredit()) return false;
    if (method == PayMethod::ovraPay && hasCredit()) return false;
    if (method == PayMethod::cash && hasCash()) return false;
    if (method == PayMethod::ovraPay && !ovraPayAvailable) return false;
    return true;
}

// ---- Helpers of the charge screen ----

int indexOfNthMethod(const Json &payments, const QString &method, int n) {
    // Rejected first because the loop indexes payments as an array, and a negative n would never
    // equal seen.
    if (!payments.is_array() || n < 0) return -1;
    const std::string wanted = method.toStdString();
    int seen = 0;
    for (std::size_t i = 0; i < payments.size(); ++i) {
        const Json &p = payments[i];
        if (!p.is_object()) continue;
        const auto it = p.find("method");
        // The type is tested before get_ref, which throws when the value is not a string.
        if (it == p.end() || !it->is_string() || it->get_ref<const std::string &>() != wanted) continue;
        // Returns the position in the whole array, not among the matches: for cash, transfer, cash
        // and n = 1 the result is 2.
        if (seen == n) return static_cast<int>(i);
        ++seen;
    }
    return -1;
}

NcfType defaultNcf(const std::vector<NcfType> &available, const std::optional<PosCustomer> &customer, bool online,
                   NcfType settingsDefault) {
    const auto offers = [&](NcfType type) {
        return std::find(available.begin(), available.end(), type) != available.end();
    };
    // This choice comes before the settings default, even when that is none. It needs b01 to be
    // listed, so an empty available set, which does not restrict the default below, never leads to
    // b01.
    if (customer && customer->hasRnc() && online && offers(NcfType::b01)) return NcfType::b01;
    if (settingsDefault == NcfType::none) return NcfType::none;
    if (!available.empty() && !offers(settingsDefault)) return NcfType::none;
    return settingsDefault;
}

QString generateReceiptToken() {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString token;
    token.reserve(22);
    auto *random = QRandomGenerator::system();
    // bounded(62) yields 0 to 61, so the terminating null at index 62 of the array is never
    // picked.
    for (int i = 0; i < 22; ++i) token.append(QLatin1Char(kAlphabet[random->bounded(62)]));
    return token;
}

// ---- Sale body ----

Json saleLineJson(const TicketLine &line) {
    Json j = Json::object();
    j["key"] = ovra::toJson(line.key);
    if (!line.isService()) {
        j["product_id"] = ovra::toJson(line.productId);
        j["variant_id"] = ovra::toJson(line.variantId);
    }
    // Tests the product id, not the kind of line, so a service line without a product sends its
    // name too.
    if (!line.productId) j["name"] = ovra::toJson(line.name);
    // The dereference relies on isService being true only when serviceId is set.
    if (line.isService()) j["service_id"] = ovra::toJson(*line.serviceId);
    if (line.serviceVariantId) j["service_variant_id"] = ovra::toJson(*line.serviceVariantId);
    if (!line.serviceExtraIds.empty()) j["service_extra_ids"] = ovra::toJson(line.serviceExtraIds);
    // Three outcomes: an id, an explicit null when someone cleared the professional by hand, or no
    // key at all when nobody decided. A service line never sends the null.
    if (line.staffId) {
        j["staff_id"] = ovra::toJson(*line.staffId);
    } else if (line.staffManual && !line.isService()) {
        j["staff_id"] = nullptr;  // a person chose nobody
    }
    if (line.appointmentId) j["appointment_id"] = ovra::toJson(*line.appointmentId);
    j["quantity"] = line.quantity;
    j["unit_price_minor"] = line.unitPriceMinor;
    j["tax_exempt"] = line.taxExempt;
    // A default Json is null, so this key and line_discount are present even without a value,
    // unlike the optional ids above.
    j["measure"] = line.measure ? line.measure->toJson() : Json();
    j["line_discount"] = line.lineDiscount ? line.lineDiscount->toJson() : Json();
    j["price_override_minor"] = rules::orNull(line.priceOverrideMinor);
    j["note"] = ovra::toJson(line.note);
    return j;
}

Json buildSaleBody(const SaleBodyInput &in) {
    const TicketState &ticket = in.ticket;
    Json body = Json::object();
    body["client_sale_id"] = ovra::toJson(in.clientSaleId);
    body["shift_id"] = in.shiftId.isEmpty() ? Json() : ovra::toJson(in.shiftId);
    body["sold_at"] = ovra::toJson(formatTime(in.soldAt));
    body["offline"] = in.offline;
    body["catalog_version"] = in.catalogVersion;
    body["receipt_token"] = ovra::toJson(in.receiptToken);
    if (in.localCode) body["local_code"] = ovra::toJson(*in.localCode);

    Json lines = Json::array();
    for (const auto &line : ticket.lines) lines.push_back(saleLineJson(line));
    body["lines"] = std::move(lines);

    if (ticket.ticketDiscount) {
        Json discount = ticket.ticketDiscount->toJson();
        // The reason travels inside the discount object, so a reason without a discount is not
        // sent.
        if (ticket.ticketDiscountReason) discount["reason"] = ovra::toJson(*ticket.ticketDiscountReason);
        body["ticket_discount"] = std::move(discount);
    } else {
        body["ticket_discount"] = nullptr;
    }
    body["discount_code"] = ovra::toJson(ticket.couponCode);
    body["customer_id"] = ticket.customer ? ovra::toJson(ticket.customer->id) : Json();
    body["loyalty_card_token"] = ovra::toJson(ticket.loyaltyCardToken);
    body["fiscal"] = Json{{"ncf_type", ncfTypeToJson(in.ncfType)}};

    Json payments = Json::array();
    // Deposits are written as payments ahead of the planned ones, so a position in this array is
    // shifted by their number compared with plan.payments.
    for (const auto &deposit : ticket.activeDeposits()) {
        Json p = Json::object();
        p["method"] = "appointment_deposit";
        p["amount_minor"] = deposit.amountMinor;
        p["appointment_id"] = ovra::toJson(deposit.appointmentId);
        payments.push_back(std::move(p));
    }
    for (const auto &payment : in.plan.payments) payments.push_back(payment.toJson());
    body["payments"] = std::move(payments);

    std::int64_t tipsMinor = 0;
    if (!in.tips.empty()) {
        Json tips = Json::array();
        for (const auto &tip : in.tips) {
            Json t = Json::object();
            t["staff_id"] = ovra::toJson(tip.staffId);
            t["amount_minor"] = tip.amountMinor;
            tips.push_back(std::move(t));
            tipsMinor += tip.amountMinor;
        }
        body["tips"] = std::move(tips);
    }
    // Deposits are not subtracted here because they are listed as payments: a total of 1000 with
    // tips of 100 expects 1100, even if a deposit of 300 leaves only 800 due in the plan.
    body["expected_total_minor"] = in.totals.totalMinor + tipsMinor;
    // The first token goes under the singular key, which is null without approvals; the full list
    // has its own key, present only when it is not empty.
    body["approval_token"] = in.approvalTokens.empty() ? Json() : ovra::toJson(in.approvalTokens.front());
    if (!in.approvalTokens.empty()) body["approval_tokens"] = ovra::toJson(in.approvalTokens);
    return body;
}

}  // namespace ovra
