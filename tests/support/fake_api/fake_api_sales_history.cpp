// The demo's sales history: a sale for each way the sales screens show one (paid by cash with change, by card,
// by transfer with its proof, mixed card and transfer, on credit, one already returned in part, one voided, one
// invoiced with a B01), and any sale of "Dulce de leche" refused from the outbox, so the list, the detail and the
// after-sale screens have something to work on. The demo server seeds it; the tests that need it call it
// themselves.

#include "fake_api/fake_api_internal.h"

namespace ovra::test {

using namespace fake;

namespace {

// A line of the demo history: tax included at 18 %, as the demo business sells.
Json demoLine(const char *id, const char *productId, const char *name, std::int64_t quantity, std::int64_t unitMinor,
              std::int64_t refunded = 0) {
    const std::int64_t total = quantity * unitMinor;
    const std::int64_t tax = (total * 18 + 59) / 118;
    return {{"id", id},
            {"product_id", productId},
            {"service_id", nullptr},
            {"staff_id", nullptr},
            {"name", name},
            {"quantity", quantity},
            {"unit_price_minor", unitMinor},
            {"line_total_minor", total},
            {"tax_minor", tax},
            {"refunded_quantity", refunded}};
}

Json demoSale(const char *id, const char *code, int minutesAgo, const char *status, Json lines, Json payments) {
    std::int64_t total = 0, tax = 0;
    for (const auto &l : lines) {
        total += num(member(l, "line_total_minor"));
        tax += num(member(l, "tax_minor"));
    }
    return {
        {"id", id},
        {"code", code},
        {"client_sale_id", js(QStringLiteral("demo-") + QString::fromLatin1(id))},
        {"status", status},
        {"sold_at", js(QDateTime::currentDateTimeUtc().addSecs(-60LL * minutesAgo).toString(Qt::ISODateWithMs))},
        {"shift_id", kDemoHistoryShift},
        {"employee", {{"id", "emp_cashier"}, {"name", "María Gómez"}}},
        {"customer", nullptr},
        {"lines", std::move(lines)},
        {"payments", std::move(payments)},
        {"totals",
         {{"line_discounts_minor", 0},
          {"ticket_discount_minor", 0},
          {"subtotal_minor", total - tax},
          {"tax_minor", tax},
          {"total_minor", total},
          {"refunded_minor", 0}}},
        {"change_minor", 0},
        {"fiscal",
         {{"ncf_type", "B02"}, {"ncf", js(QStringLiteral("B02%1").arg(900 + minutesAgo, 8, 10, QLatin1Char('0')))}}},
        {"receipt_url", js(QStringLiteral("https://receipts.invalid/r/demo-") + QString::fromLatin1(id))},
        {"currency_code", "DOP"},
        {"review_flags", Json::array()},
        {"warnings", Json::array()}};
}

Json pay(const char *id, const char *method, std::int64_t amount) {
    return {{"id", id}, {"method", method}, {"amount_minor", amount}};
}

}  // namespace

void seedDemoSalesHistory(FakeData &data) {
    // Cash, with change given.
    Json cash = demoSale("sale_demo_1", "V-00901", 95, "completed",
                         Json::array({demoLine("line_d1a", "p_arroz", "Arroz selecto", 5, 4500),
                                      demoLine("line_d1b", "p_aceite", "Aceite Crisol 1 L", 1, 32500)}),
                         Json::array({Json{{"id", "pay_d1"},
                                           {"method", "cash"},
                                           {"amount_minor", 55000},
                                           {"cash_received_minor", 60000},
                                           {"change_minor", 5000}}}));
    cash["change_minor"] = 5000;
    data.sales.push_back(cash);
    // Card.
    data.sales.push_back(demoSale("sale_demo_2", "V-00902", 80, "completed",
                                  Json::array({demoLine("line_d2a", "p_cafe", "Café Santo Domingo 453 g", 2, 38000)}),
                                  Json::array({pay("pay_d2", "card", 76000)})));
    // Transfer with its proof on the server.
    Json transfer = demoSale("sale_demo_3", "V-00903", 65, "completed",
                             Json::array({demoLine("line_d3a", "p_detergente", "Detergente Ace 1 kg", 2, 16000),
                                          demoLine("line_d3b", "p_cloro", "Cloro Clorox 1 gal", 1, 17500)}),
                             Json::array({pay("pay_d3", "transfer", 49500)}));
    transfer["payments"][0]["reference"] = "TRX-4821";
    transfer["payments"][0]["bank_account"] = {{"id", "bank_1"}, {"bank_name", "Banco Popular"}, {"last4", "4567"}};
    transfer["payments"][0]["proof"] = {{"path", "proofs/pay_d3.jpg"}, {"mime", "image/jpeg"}};
    data.sales.push_back(transfer);
    // Mixed: card and transfer (a void gives each back its own way).
    data.sales.push_back(
        demoSale("sale_demo_4", "V-00904", 50, "completed",
                 Json::array({demoLine("line_d4a", "p_presidente", "Cerveza Presidente 12 oz", 12, 11000)}),
                 Json::array({pay("pay_d4a", "card", 100000), pay("pay_d4b", "transfer", 32000)})));
    // On credit, for José.
    Json credit = demoSale("sale_demo_5", "V-00905", 40, "completed",
                           Json::array({demoLine("line_d5a", "p_leche", "Leche Rica 1 L", 4, 8500)}),
                           Json::array({pay("pay_d5", "credit", 34000)}));
    credit["customer"] = {{"id", "cust_1"}, {"name", "José Martínez"}, {"tax_id", nullptr}};
    credit["credit"] = {{"amount_minor", 34000}, {"balance_after_minor", 159000}, {"due_date", nullptr}};
    data.sales.push_back(credit);
    // Returned in part: one of three chocolates came back.
    Json returned = demoSale("sale_demo_6", "V-00906", 30, "partially_refunded",
                             Json::array({demoLine("line_d6a", "p_chocolate", "Chocolate Embajador", 3, 3000, 1),
                                          demoLine("line_d6b", "p_galletas", "Galletas Guarina", 2, 2500)}),
                             Json::array({pay("pay_d6", "cash", 14000)}));
    returned["totals"]["refunded_minor"] = 3000;
    data.sales.push_back(returned);
    // Voided.
    Json voided = demoSale("sale_demo_7", "V-00907", 20, "voided",
                           Json::array({demoLine("line_d7a", "p_coca", "Coca-Cola 2 L", 2, 12500)}),
                           Json::array({pay("pay_d7", "cash", 25000)}));
    voided["totals"]["refunded_minor"] = 25000;
    data.sales.push_back(voided);
    // A tax-credit invoice for a company with an RNC whose check digit holds.
    Json invoiced = demoSale("sale_demo_8", "V-00908", 10, "completed",
                             Json::array({demoLine("line_d8a", "p_papel", "Papel higiénico Scott 4 rollos", 6, 19500)}),
                             Json::array({pay("pay_d8", "card", 117000)}));
    invoiced["customer"] = {{"id", "cust_7"}, {"name", "Distribuidora Caribe SRL"}, {"tax_id", "130123454"}};
    invoiced["fiscal"] = {{"ncf_type", "B01"}, {"ncf", "B0100000040"}};
    data.sales.push_back(invoiced);
    // A sale of "Dulce de leche" waits in the register's outbox and is refused when it is sent, so the list shows
    // a refused sale to retry or discard.
    data.refusedProductId = QStringLiteral("p_dulce");
    // The company of the invoice, as a customer a B01 can be issued to.
    data.customers.push_back(
        {{"id", "cust_7"}, {"name", "Distribuidora Caribe SRL"}, {"phone", "809-555-0177"}, {"tax_id", "130123454"}});
}

void moveDemoHistoryTo(FakeData &data, const QString &shiftId) {
    for (Json &sale : data.sales)
        if (str(member(sale, "shift_id")) == QLatin1String(kDemoHistoryShift)) sale["shift_id"] = js(shiftId);
}

}  // namespace ovra::test
