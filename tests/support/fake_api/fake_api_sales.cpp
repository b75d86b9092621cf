// The fake server's sale routes: new sales, the sales list, returns, voids, invoices, payment proofs, receipts.

#include "fake_api/fake_api_internal.h"

#include "core/money/pos_totals.h"

namespace ovra::test {

using namespace fake;

// A sale sent online that asks for a fiscal receipt gets the next number of its type's sequence; a sale that was
// made offline keeps only its type, as its receipt already said the number comes later.
Json FakeApi::fiscalFor(const Json &body) {
    // Works on a copy of the body's fiscal object, or on one with a null type when the sale asks
    // for no fiscal receipt, so the sale always has an object to read the type from.
    Json fiscal = member(body, "fiscal").is_object() ? member(body, "fiscal") : Json{{"ncf_type", nullptr}};
    const QString type = str(member(fiscal, "ncf_type"));
    const auto next = data_.ncfNext.find(type);
    // An offline sale, one without a type and one whose type has no sequence all come back as they
    // were sent, and no number is used up.
    if (member(body, "offline") == Json(true) || type.isEmpty() || next == data_.ncfNext.end()) return fiscal;
    // Takes the number and moves the sequence on in one step, so this must run once per sale. With
    // type B01 and 7 as the next number, the receipt is B0100000007 and the next one gets 8.
    fiscal["ncf"] = js(type + QStringLiteral("%1").arg(next->second++, 8, 10, QLatin1Char('0')));
    return fiscal;
}

void FakeApi::installSaleRoutes() {
    // Records a sale. The refusals all come first, before an id, a fiscal number or a customer's
    // account is touched, so a refused sale leaves the data as it was. A new check belongs there
    // too, and not after the lines are built.
    addRoute("POST", "/pos/sales", Guard::Pos, [this](Call &c) {
        const Json body = c.body();
        // Lets a test have one product refused. The same sale gets a 503 when sent online and a
        // 422 when it arrives as an offline sale, so both kinds of answer can be exercised.
        if (!data_.refusedProductId.isEmpty()) {
            for (const auto &l : member(body, "lines")) {
                if (str(member(l, "product_id")) != data_.refusedProductId) continue;
                if (member(body, "offline") != Json(true)) return fail(503, "SERVICE_UNAVAILABLE");
                return fail(422, "PRODUCT_NOT_FOUND");
            }
        }
        // The sale's figures by the register's own arithmetic (its totals engine), as the real server checks
        // every sale against the same rules: what the register shows and what the server answers agree to the
        // centavo, discounts included.
        PosTotals totals;
        // Reading the body's figures and computing the totals share one try, so an exception from
        // either ends in the 422 below. The totals are declared outside it because the rest of the
        // handler reads them.
        try {
            PosTotalsInput input;
            const Json &rate = member(data_.business, "itbis_rate");
            // A business without a numeric rate is counted at 18 percent. Checking the type first
            // matters: get<double> on a null value throws, and the catch below would then refuse
            // the sale.
            input.taxRate = rate.is_number() ? rate.get<double>() : 18;
            // Only an explicit false means that tax comes on top; a missing setting means prices
            // include it. The return code further down tests the same setting the same way, and
            // the two must agree or a refund would not match the sale.
            input.pricesIncludeTax = member(data_.settings, "prices_include_tax") != Json(false);
            for (const auto &l : member(body, "lines")) {
                PosLineInput line;
                line.key = str(member(l, "key"));
                line.unitPriceMinor = num(member(l, "unit_price_minor"));
                line.quantity = num(member(l, "quantity"), 1);
                line.taxExempt = member(l, "tax_exempt") == Json(true);
                if (member(l, "line_discount").is_object())
                    line.lineDiscount = Discount::fromJson(member(l, "line_discount"));
                // The override is set only when one was sent, so a price overridden to 0 stays
                // different from a line with no override.
                if (!member(l, "price_override_minor").is_null())
                    line.priceOverrideMinor = num(member(l, "price_override_minor"));
                input.lines.push_back(line);
            }
            if (member(body, "ticket_discount").is_object())
                input.ticketDiscount = Discount::fromJson(member(body, "ticket_discount"));
            totals = computePosTotals(input);
        } catch (const std::exception &) {
            return fail(422, "VALIDATION_ERROR");  // figures no register could have sent
        }
        // The professionals are named as the staff list names them, on the lines and on the tips.
        auto staffName = [this](const Json &staffId) -> Json {
            if (const Json *pro = data_.find(data_.professionals, str(staffId))) return member(*pro, "name");
            return nullptr;
        };
        Json lines = Json::array();
        std::size_t index = 0;
        for (const auto &l : member(body, "lines")) {
            // The totals are matched to the body's lines by position, so the loop that built the
            // input must add exactly one entry per line, in the same order. Skipping a line in one
            // loop only would give the following lines each other's figures.
            const PosLineTotals &figures = totals.lines.at(index++);
            QString name = str(member(l, "name"));
            // The catalogue's name replaces the one the register sent, so the sent name remains
            // only for a line found in neither list. The service is looked up second and wins if a
            // line names both.
            if (const Json *p = data_.find(data_.products, str(member(l, "product_id"))))
                name = str(member(*p, "name"));
            if (const Json *s = data_.find(data_.services, str(member(l, "service_id"))))
                name = str(member(*s, "name"));
            // The id given here is what a return or a change of staff refers to later. The
            // refunded quantity starts at 0 and is raised by returns, and the sales report reads
            // it to tell what was kept.
            lines.push_back({{"id", js(data_.nextId("line"))},
                             {"product_id", member(l, "product_id")},
                             {"service_id", member(l, "service_id")},
                             {"staff_id", member(l, "staff_id")},
                             {"staff_name", staffName(member(l, "staff_id"))},
                             {"name", js(name)},
                             {"quantity", num(member(l, "quantity"), 1)},
                             {"unit_price_minor", figures.netUnitPriceMinor},
                             {"line_total_minor", figures.lineTotalMinor},
                             {"tax_minor", figures.taxMinor},
                             {"refunded_quantity", 0}});
        }
        const std::int64_t total = totals.totalMinor;
        Json payments = Json::array();
        bool awaiting = false;
        std::int64_t change = 0;
        for (const auto &p : member(body, "payments")) {
            Json pay = p;
            // The proof routes find the payment by this id.
            pay["id"] = js(data_.nextId("pay"));
            // One QR payment is enough to hold the whole sale as awaiting payment, even when the
            // rest was paid in cash.
            if (str(member(p, "method")) == QLatin1String("ovra_pay")) awaiting = true;
            // Cash handed over beyond the amount is the change given back.
            const std::int64_t received = num(member(p, "cash_received_minor"), -1);
            if (str(member(p, "method")) == QLatin1String("cash") && received >= 0) {
                pay["change_minor"] = std::max<std::int64_t>(received - num(member(p, "amount_minor")), 0);
                change += num(pay["change_minor"]);
            }
            payments.push_back(pay);
        }
        // Each tip goes to its professional; one without a professional is shared among those who did the lines.
        Json tips = Json::array();
        for (const auto &t : member(body, "tips")) {
            const std::int64_t amount = num(member(t, "amount_minor"));
            if (!member(t, "staff_id").is_null()) {
                tips.push_back({{"staff_id", member(t, "staff_id")},
                                {"staff_name", staffName(member(t, "staff_id"))},
                                {"amount_minor", amount}});
                continue;
            }
            // Collects each professional of the lines once, in line order, so someone who did two
            // lines does not get two parts of the tip.
            std::vector<Json> staff;
            for (const auto &l : lines)
                if (!member(l, "staff_id").is_null() &&
                    std::find(staff.begin(), staff.end(), l["staff_id"]) == staff.end())
                    staff.push_back(l["staff_id"]);
            // With no professional on any line the tip is kept without an owner, so its money
            // still counts in the sale.
            if (staff.empty()) {
                tips.push_back({{"staff_id", nullptr}, {"staff_name", nullptr}, {"amount_minor", amount}});
                continue;
            }
            // A weight of 1 for each professional splits the tip evenly, whatever their lines were
            // worth: 9000 among three gives 3000 each.
            const auto shares = allocateProportional(amount, std::vector<std::int64_t>(staff.size(), 1));
            for (std::size_t i = 0; i < staff.size(); ++i)
                tips.push_back(
                    {{"staff_id", staff[i]}, {"staff_name", staffName(staff[i])}, {"amount_minor", shares[i]}});
        }
        const QString id = data_.nextId(QStringLiteral("sale"));
        // The code comes from how many sales are already held, so with 12 in the list this one is
        // V-00013. A sold_at sent by the register is kept, so a sale sent later still falls on the
        // day it was made in the reports; without one it is dated now. Building this object also
        // uses up the fiscal number.
        Json sale = {
            {"id", js(id)},
            {"code", js(QStringLiteral("V-%1").arg(data_.sales.size() + 1, 5, 10, QLatin1Char('0')))},
            {"client_sale_id", member(body, "client_sale_id")},
            {"status", awaiting ? "awaiting_payment" : "completed"},
            {"sold_at", member(body, "sold_at").is_null() ? js(nowText()) : member(body, "sold_at")},
            {"shift_id", member(body, "shift_id")},
            {"employee", {{"id", js(c.employee->id)}, {"name", js(c.employee->name)}}},
            {"customer", nullptr},
            {"lines", lines},
            {"payments", payments},
            {"totals",
             {{"line_discounts_minor", totals.lineDiscountsMinor},
              {"ticket_discount_minor", totals.ticketDiscountMinor},
              {"subtotal_minor", totals.subtotalMinor},
              {"tax_minor", totals.taxMinor},
              {"total_minor", total},
              {"refunded_minor", 0}}},
            {"change_minor", change},
            {"tips", tips},
            {"fiscal", fiscalFor(body)},
            {"receipt_url", js(QStringLiteral("https://receipts.invalid/r/") + str(member(body, "receipt_token")))},
            {"currency_code", member(data_.business, "currency_code")},
            {"warnings", Json::array()}};
        // The customer was set to null above and stays so when the id is not among the known
        // customers.
        if (const Json *customer = data_.find(data_.customers, str(member(body, "customer_id"))))
            sale["customer"] = {{"id", member(*customer, "id")},
                                {"name", member(*customer, "name")},
                                {"tax_id", member(*customer, "tax_id")}};
        // What goes on credit is added to the customer's account, and the sale says the new balance.
        std::int64_t onCredit = 0;
        // Credit may be one of several payments, so only the credit part goes on the account and
        // not the sale's total.
        for (const auto &p : payments)
            if (str(member(p, "method")) == QLatin1String("credit")) onCredit += num(member(p, "amount_minor"));
        if (onCredit > 0) {
            Json credit = {{"amount_minor", onCredit}, {"balance_after_minor", nullptr}, {"due_date", nullptr}};
            for (auto &account : data_.creditAccounts) {
                if (str(member(account, "customer_id")) != str(member(body, "customer_id"))) continue;
                // The account takes the sale as one more open sale: balance, available, what is owed and what is
                // overdue all follow from it, wherever they are read.
                addCreditSale(data_, account, sale, onCredit);
                // The balance is read after addCreditSale has put the sale on the account, so it
                // includes this sale. If the customer has no account, it stays null.
                credit["balance_after_minor"] = account["balance_minor"];
            }
            sale["credit"] = credit;
        }
        if (awaiting) {
            // A total below the threshold lets a test get a charge that is never paid, with its
            // own short expiry. Its poll count is -1, which the status route never counts down.
            // Any other charge gets the number of status requests after which it counts as paid.
            const bool neverPaid = total < data_.qrNeverPaidBelowMinor;
            const int seconds = neverPaid ? data_.qrShortExpirySeconds : data_.qrExpirySeconds;
            sale["ovra_pay"] = {
                {"payment_url", js(QStringLiteral("https://pay.ovra.invalid/c/") + id)},
                {"expires_at", js(QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs))}};
            data_.qrPollsLeft[id] = neverPaid ? -1 : data_.qrPollsToPay;
        }
        // The list takes a copy, so anything the stored sale must carry, such as credit or
        // ovra_pay, has to be set on it before this point.
        data_.sales.push_back(sale);
        return ok(sale, 201);
    });
    addRoute("GET", "/pos/sales", Guard::Pos, [this](Call &c) {
        const QString shiftId = c.request.queryValue(QStringLiteral("shift_id")).value_or(QString());
        // Lowercased here and compared with the lowercased code, so the search ignores case. It
        // looks at the sale's code only, not at the customer or the lines.
        const QString q = c.request.queryValue(QStringLiteral("q")).value_or(QString()).toLower();
        Json items = Json::array();
        // Walks the list backwards, since new sales are appended, so the latest recorded comes
        // first. The list is answered whole, hence the null cursor.
        for (auto it = data_.sales.rbegin(); it != data_.sales.rend(); ++it) {
            // A shift's list is that shift's sales: not another cashier's from before it (the demo's history
            // included, which has a shift of its own).
            if (!shiftId.isEmpty() && str(member(*it, "shift_id")) != shiftId) continue;
            if (!q.isEmpty() && !str(member(*it, "code")).toLower().contains(q)) continue;
            items.push_back(*it);
        }
        return ok({{"items", items}, {"next_cursor", nullptr}});
    });
    addRoute("GET", "/pos/sales/:id", Guard::Pos, [this](Call &c) {
        Json *sale = data_.find(data_.sales, c.param("id"));
        if (!sale) return fail(404, "SALE_NOT_FOUND");
        // A QR charge the customer pays after a few status requests.
        auto waiting = data_.qrPollsLeft.find(c.param("id"));
        // The order of the conditions matters, because the last one counts down: it may run only
        // for a sale still awaiting payment with requests left. Starting at 3, the third request
        // reaches 0 and completes the sale, and that same answer already says so. Listing the
        // sales does not count as a request.
        if (waiting != data_.qrPollsLeft.end() && str(member(*sale, "status")) == QLatin1String("awaiting_payment") &&
            waiting->second > 0 && --waiting->second == 0)
            (*sale)["status"] = "completed";
        return ok(*sale);
    });
    // Serves both returns and voids, which share the lookup and the refund records. A void answers
    // the sale itself, while a return wraps it under "sale".
    auto refund = [this](Call &c, bool isVoid) {
        Json *sale = data_.find(data_.sales, c.param("id"));
        if (!sale) return fail(404, "SALE_NOT_FOUND");
        // Each refund names how the money went back; without a method, every payment goes back its own way.
        auto refundsOf = [&c](const Json &sold, std::int64_t amount) {
            // Starts from the refunds already recorded, so a second return adds to the list and
            // does not replace the first.
            Json refunds = member(sold, "refunds").is_array() ? member(sold, "refunds") : Json::array();
            const Json method = member(c.body(), "refund_method");
            if (!method.is_null()) {
                refunds.push_back({{"method", method}, {"amount_minor", amount}});
                return refunds;
            }
            for (const auto &p : member(sold, "payments"))
                refunds.push_back({{"method", member(p, "method")}, {"amount_minor", member(p, "amount_minor")}});
            return refunds;
        };
        const QString status = str(member(*sale, "status"));
        if (isVoid) {
            // Tested before the general check so that voiding twice gets its own code. After that
            // only a completed sale can be voided: one with a partial return, or still awaiting
            // payment, is refused.
            if (status == QLatin1String("voided")) return fail(409, "SALE_ALREADY_VOIDED");
            if (status != QLatin1String("completed")) return fail(409, "VOID_NOT_ALLOWED");
            (*sale)["status"] = "voided";
            (*sale)["totals"]["refunded_minor"] = (*sale)["totals"]["total_minor"];
            (*sale)["refunds"] = refundsOf(*sale, num(member(member(*sale, "totals"), "total_minor")));
            return ok(*sale);
        }
        if (status != QLatin1String("completed") && status != QLatin1String("partially_refunded"))
            return fail(409, "RETURN_EXCEEDS_SOLD");
        // Every line is checked before any is changed: a refused return changes nothing.
        for (const auto &item : member(c.body(), "lines")) {
            for (const auto &line : member(*sale, "lines")) {
                if (str(member(line, "id")) != str(member(item, "order_item_id"))) continue;
                // Earlier returns count too: of 3 sold with 2 already back, asking for 2 more
                // makes 4 and is refused, while 1 more is accepted.
                if (num(member(line, "refunded_quantity")) + num(member(item, "quantity"), 1) >
                    num(member(line, "quantity")))
                    return fail(409, "RETURN_EXCEEDS_SOLD");
            }
        }
        // Each unit goes back at what was paid for it: its line's amount after the line's share of the ticket
        // discount (and the tax on top where prices do not include it), the last unit taking the roundings left.
        const std::int64_t before = num(member(member(*sale, "totals"), "refunded_minor"));
        std::int64_t refunded = before;
        std::vector<std::int64_t> weights;
        // The ticket discount is spread by what each line was worth: 10000 over lines of 60000 and
        // 40000 gives 6000 and 4000. All lines take part, not just those returned, and returns
        // leave line totals unchanged, so each later return works with the same shares.
        for (const auto &line : member(*sale, "lines")) weights.push_back(num(member(line, "line_total_minor")));
        const std::vector<std::int64_t> shares =
            allocateProportional(num(member(member(*sale, "totals"), "ticket_discount_minor")), weights);
        const bool addTax = member(data_.settings, "prices_include_tax") == Json(false);
        for (const auto &item : member(c.body(), "lines")) {
            std::size_t i = 0;
            // The index has to move on before the continue, since it pairs each line with its
            // share by position; a skipped line would otherwise shift the shares of those after
            // it.
            for (auto &line : (*sale)["lines"]) {
                const std::int64_t share = i < shares.size() ? shares[i] : 0;
                ++i;
                if (str(member(line, "id")) != str(member(item, "order_item_id"))) continue;
                const std::int64_t qty = num(member(item, "quantity"), 1);
                const std::int64_t sold = num(member(line, "quantity"), 1);
                const std::int64_t already = num(member(line, "refunded_quantity"));
                // For a line of 60000 with a discount share of 6000 the amount is 54000. Where
                // prices leave tax out, a tax of 9720 brings what the customer paid for it to
                // 63720; where they include it, 54000 is already the full price.
                const std::int64_t amount = num(member(line, "line_total_minor")) - share;
                const std::int64_t tax = num(member(line, "tax_minor"));
                const std::int64_t gross = amount + (addTax ? tax : 0);
                // The line stores how many units came back but not for how much, so the earlier
                // amount is worked out again from the quantity. With 3 sold for 10000 and 2
                // already back it is 20000 / 3, rounded to 6667, which leaves 3333 for the third.
                const RefundAmount back = refundLineAmount({.soldQuantity = sold,
                                                            .lineAmountMinor = amount,
                                                            .lineTaxMinor = tax,
                                                            .addTax = addTax,
                                                            .refundedQuantity = already,
                                                            .refundedAmountMinor = roundHalfUp(gross * already, sold),
                                                            .refundedTaxMinor = roundHalfUp(tax * already, sold),
                                                            .quantity = qty});
                // Raised only after the amount is computed, since the call above needs the
                // quantity returned before this request.
                line["refunded_quantity"] = already + qty;
                refunded += back.amountMinor;
            }
        }
        (*sale)["refunds"] = refundsOf(*sale, refunded - before);
        (*sale)["totals"]["refunded_minor"] = refunded;
        (*sale)["status"] =
            refunded >= num(member(member(*sale, "totals"), "total_minor")) ? "refunded" : "partially_refunded";
        return ok({{"sale", *sale}});
    };
    // The shared handler is local to this function, so each route keeps its own copy; capturing it
    // by reference would leave the routes with a dangling one once the function returns.
    addRoute("POST", "/pos/sales/:id/returns", Guard::Pos, [refund](Call &c) { return refund(c, false); });
    addRoute("POST", "/pos/sales/:id/void", Guard::Pos, [refund](Call &c) { return refund(c, true); });
    addRoute("POST", "/pos/sales/:id/invoice", Guard::Pos, [this](Call &c) {
        Json *sale = data_.find(data_.sales, c.param("id"));
        if (!sale) return fail(404, "SALE_NOT_FOUND");
        // A sale holds one tax-credit receipt: a second request (a new key after a lost answer) is refused.
        const Json &fiscal = member(*sale, "fiscal");
        // Only a sale that already has a number is refused. One made offline with type B01 carries
        // the type alone, so it can still be given its number here.
        if (str(member(fiscal, "ncf_type")) == QLatin1String("B01") && !str(member(fiscal, "ncf")).isEmpty())
            return fail(409, "SALE_ALREADY_INVOICED");
        std::int64_t number = data_.sequence;
        // Takes from the same B01 sequence as fiscalFor, so a sale invoiced afterwards and a sale
        // made with its receipt do not get the same number.
        if (auto next = data_.ncfNext.find(QStringLiteral("B01")); next != data_.ncfNext.end()) number = next->second++;
        (*sale)["fiscal"] = {{"ncf_type", "B01"},
                             {"ncf", js(QStringLiteral("B01%1").arg(number, 8, 10, QLatin1Char('0')))}};
        return ok(*sale);
    });
    addRoute("POST", "/pos/sales/:id/cancel-payment", Guard::Pos, [this](Call &c) {
        Json *sale = data_.find(data_.sales, c.param("id"));
        if (!sale) return fail(404, "SALE_NOT_FOUND");
        // A sale the customer already paid stays paid.
        if (str(member(*sale, "status")) != QLatin1String("awaiting_payment")) return fail(409, "SALE_ALREADY_PAID");
        (*sale)["status"] = "cancelled";
        // The charge is no longer waiting for a payment, so its countdown goes with it.
        data_.qrPollsLeft.erase(c.param("id"));
        return ok(*sale);
    });
    // The staff report reads staff_id from the recorded lines on each request, so the line's gross
    // and share move to the new professional in the next report. The sale's tips are stored apart
    // and stay with whoever got them.
    addRoute("PATCH", "/pos/sales/:id/lines/:lineId/staff", Guard::Pos, [this](Call &c) {
        Json *sale = data_.find(data_.sales, c.param("id"));
        if (!sale) return fail(404, "SALE_NOT_FOUND");
        for (auto &line : (*sale)["lines"])
            if (str(member(line, "id")) == c.param("lineId")) line["staff_id"] = member(c.body(), "staff_id");
        return ok({{"sale", *sale}, {"warnings", Json::array()}});
    });
    // A proof is answered with the kind of file it is, as uploaded.
    addRoute("GET", "/pos/sales/:id/payments/:paymentId/proof", Guard::Pos, [this](Call &c) {
        // Stands as the answer when the sale, the payment or its proof is not found, so this route
        // replies with a link and a type in those cases too.
        Json mime = "image/jpeg";
        if (const Json *sale = data_.find(data_.sales, c.param("id")))
            for (const auto &p : member(*sale, "payments"))
                if (str(member(p, "id")) == c.param("paymentId") && member(member(p, "proof"), "mime").is_string())
                    mime = member(member(p, "proof"), "mime");
        return ok(
            {{"url", js(QStringLiteral("https://files.invalid/proofs/") + c.param("paymentId"))}, {"mime", mime}});
    });
    addRoute("PUT", "/pos/sales/:id/payments/:paymentId/proof", Guard::Pos, [this](Call &c) {
        Json *sale = data_.find(data_.sales, c.param("id"));
        if (!sale) return fail(404, "SALE_NOT_FOUND");
        const QString path = str(member(c.body(), "proof_path"));
        // The type is looked up by the path that the receipts route handed out. It is stored with
        // the payment, so the proof route can answer it later without the path; a path that was
        // not handed out counts as a JPEG.
        const auto uploaded = data_.uploadedMimes.find(path);
        const QString mime = uploaded == data_.uploadedMimes.end() ? QStringLiteral("image/jpeg") : uploaded->second;
        for (auto &p : (*sale)["payments"])
            if (str(member(p, "id")) == c.param("paymentId"))
                p["proof"] = {{"path", member(c.body(), "proof_path")}, {"mime", js(mime)}};
        return ok({{"sale", *sale}});
    });
    // First step of attaching a proof: it hands out a path and remembers the type announced for
    // it. The client then sends that path in the PUT of the payment's proof, which copies the type
    // onto the payment. No file content is read or kept here.
    addRoute("POST", "/pos/receipts", Guard::Pos, [this](Call &c) {
        const QString path = QStringLiteral("receipts/") + data_.nextId("file");
        const QString mime = str(member(c.body(), "mimetype"));
        data_.uploadedMimes[path] = mime.isEmpty() ? QStringLiteral("image/jpeg") : mime;
        return ok({{"path", js(path)}, {"mime", js(data_.uploadedMimes[path])}}, 201);
    });
}

}  // namespace ovra::test
