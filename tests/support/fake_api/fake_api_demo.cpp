/*
 * Fills the fake server's data with a demo business, a corner shop that also sells barber
 * services, and returns a pairing code for its first register. seedDemo writes through a reference
 * into data_, first the rows spelled out here and then the helper seeders, which receive the same
 * object. Rows point at each other by plain id strings, and several later lines reach a row by its
 * index, so both ids and list order have to be kept in step by hand. keepDemoToProducts is meant
 * for data already seeded, and takes the service side out again. Money is in minor units: 10000 is
 * RD$100.00.
 */
#include "fake_api/fake_api.h"
#include "fake_api/fake_api_internal.h"

namespace ovra::test {
namespace {

// Takes the const char * fields of the tables below, while fake::js takes a QString; the using
// line makes both callable under one name. The text must not be null, because Json builds a
// std::string from it, so the nullable barcode is tested first and does not go through here.
Json js(const char *s) {
    return Json(s);
}
using fake::js;

}  // namespace

// The rows written here replace what their lists held: most lists are assigned whole, and products
// and services are cleared before rows are pushed. Calling it again therefore does not double
// those rows. The order matters in places: categories, services and customers must be filled
// before the lines that patch them by index, and customers before the credit accounts that copy
// them.
QString FakeApi::seedDemo() {
    FakeData &d = data_;
    d.business = {{"id", "biz_demo"},
                  {"name", "Colmado La Esquina"},
                  {"logo_url", nullptr},
                  {"rnc", "131000001"},
                  {"address", "Calle El Conde 12, Santo Domingo"},
                  {"phone", "809-555-0101"},
                  {"currency_code", "DOP"},
                  {"itbis_rate", 18}};
    // The key's ending tells the unit. max_discount_percent is in whole percent, the _bp values
    // are basis points (1000 is 10%), and the _minor values are hundredths of a peso (500000 is
    // RD$5,000.00). The denominations are in minor units as well, so 200000 is the RD$2,000 note
    // and 100 the one-peso coin.
    d.settings = {{"prices_include_tax", true},
                  {"default_ncf_type", "B02"},
                  {"max_discount_percent", 10},
                  {"require_open_shift", false},  // the demo sells without opening a shift first
                  {"auto_print", false},
                  {"open_drawer_on_cash", true},
                  {"receipt_header", "Gracias por preferirnos"},
                  {"receipt_footer", nullptr},
                  {"show_logo_on_receipt", true},
                  {"denominations", Json::array({200000, 100000, 50000, 20000, 10000, 5000, 2500, 1000, 500, 100})},
                  {"allow_offline_sales", true},
                  {"credit_enabled", true},
                  {"credit_default_limit_minor", 500000},
                  {"credit_default_terms_days", 15},
                  {"credit_overdue_block_days", 30},
                  {"tips_enabled", true},
                  {"tip_presets_bp", Json::array({1000, 1500, 2000})},
                  {"require_staff_on_services", true}};
    // The id reg_1 is used again by the pairing code at the end of this function. The codes follow
    // the numbering of the account pairing route, which names a new register C plus the list's
    // size plus one, so the next one after these two is C3.
    d.registers = {{{"id", "reg_1"}, {"name", "Caja principal"}, {"code", "C1"}, {"active", true}},
                   {{"id", "reg_2"}, {"name", "Caja 2"}, {"code", "C2"}, {"active", true}}};

    // Only the owner takes this list whole. The manager's and cashier's lists are typed out
    // separately, so a permission added here reaches the owner alone. As they stand, the manager
    // lacks five of them: pos.credit.override, pos.settings, pos.team, pos.staff and
    // device.manage.
    const QStringList all = {"pos.sell",
                             "pos.discount",
                             "pos.discount.unlimited",
                             "pos.price.override",
                             "pos.cash.manage",
                             "pos.void",
                             "pos.refund",
                             "pos.invoice",
                             "pos.reports",
                             "pos.stock",
                             "pos.products",
                             "pos.credit.sell",
                             "pos.credit.collect",
                             "pos.credit.manage",
                             "pos.credit.override",
                             "pos.customers.view",
                             "pos.customers.manage",
                             "pos.settings",
                             "pos.team",
                             "pos.staff",
                             "device.manage"};
    FakeEmployee owner{"emp_owner", "Ana Rodríguez", "2580", "Dueña", "#B5651D", all, true, true};
    FakeEmployee manager{
        "emp_manager",
        "Luis Peña",
        "1357",
        "Encargado",
        "#2E8B57",
        {"pos.sell", "pos.discount", "pos.discount.unlimited", "pos.price.override", "pos.cash.manage", "pos.void",
         "pos.refund", "pos.invoice", "pos.reports", "pos.stock", "pos.products", "pos.credit.sell",
         "pos.credit.collect", "pos.credit.manage", "pos.customers.view", "pos.customers.manage"},
        true,
        false};
    FakeEmployee cashier{
        "emp_cashier",
        "María Gómez",
        "4826",
        "Cajera",
        "#4F7CAC",
        {"pos.sell", "pos.discount", "pos.cash.manage", "pos.credit.sell", "pos.credit.collect", "pos.customers.view"},
        true,
        false};
    // This id is repeated in two other places: the professional pro_pedro names it as his
    // employee_id, and keepDemoToProducts removes the employee by it. Changing it here alone would
    // break the link and leave the barber in the products-only demo.
    FakeEmployee barber{"emp_barber", "Pedro Almonte", "9173", "Barbero", "#7B5EA7", {"pos.sell"}, true, false};
    d.employees = {owner, manager, cashier, barber};

    // The position values repeat the order of the rows. Keep cat_snacks at index 3, because its
    // name is replaced by index after the products are built.
    d.categories = {{{"id", "cat_bebidas"}, {"name", "Bebidas"}, {"position", 0}, {"color", "#3B82F6"}},
                    {{"id", "cat_despensa"}, {"name", "Despensa"}, {"position", 1}, {"color", "#F59E0B"}},
                    {{"id", "cat_limpieza"}, {"name", "Limpieza"}, {"position", 2}, {"color", "#10B981"}},
                    {{"id", "cat_snacks"}, {"name", "Picaderas"}, {"position", 3}, {"color", "#EF4444"}},
                    {{"id", "cat_frescos"}, {"name", "Frescos"}, {"position", 4}, {"color", "#8B5CF6"}}};

    struct P {
        const char *id, *name, *category;
        std::int64_t price;
        // Null for goods without a barcode, such as loose plantains. The others are valid EAN-13
        // numbers, so a new row needs a correct last digit. For 7460001000011, the digits in odd
        // places add up to 14, those in even places to 5, which tripled is 15; the sum is 29, and
        // 1 brings it to 30.
        const char *barcode;
        const char *unit;
        int stock;
    };
    // The category text must equal an id from d.categories, as nothing here checks it. Prices are
    // minor units, so 2500 for the water is RD$25.00. Four rows are changed after the loop
    // (p_malta, p_dulce, p_aceite and p_suavizante), so their values here are not the final ones.
    const P products[] = {
        {"p_agua", "Agua Planeta Azul 500 ml", "cat_bebidas", 2500, "7460001000011", "unit", 120},
        {"p_coca", "Coca-Cola 2 L", "cat_bebidas", 12500, "7460001000028", "unit", 48},
        {"p_presidente", "Cerveza Presidente 12 oz", "cat_bebidas", 11000, "7460001000035", "unit", 96},
        {"p_jugo", "Jugo Rica naranja 1 L", "cat_bebidas", 9500, "7460001000042", "unit", 30},
        {"p_malta", "Malta Morena 12 oz", "cat_bebidas", 6000, "7460001000059", "unit", 60},
        {"p_cafe", "Café Santo Domingo 453 g", "cat_despensa", 38000, "7460001000066", "unit", 25},
        {"p_arroz", "Arroz selecto", "cat_despensa", 4500, "7460001000073", "pound", 400},
        {"p_habichuelas", "Habichuelas rojas", "cat_despensa", 8500, "7460001000080", "pound", 150},
        {"p_aceite", "Aceite Crisol 1 L", "cat_despensa", 32500, "7460001000097", "unit", 20},
        {"p_azucar", "Azúcar crema", "cat_despensa", 4000, "7460001000103", "pound", 200},
        {"p_salami", "Salami Induveca", "cat_despensa", 17500, "7460001000110", "pound", 40},
        {"p_pasta", "Espaguetis Princesa 400 g", "cat_despensa", 5500, "7460001000127", "unit", 70},
        {"p_sal", "Sal Marina 1 kg", "cat_despensa", 3500, "7460001000134", "unit", 35},
        {"p_leche", "Leche Rica 1 L", "cat_despensa", 8500, "7460001000141", "unit", 45},
        {"p_huevos", "Huevos (docena)", "cat_frescos", 21000, "7460001000158", "dozen", 30},
        {"p_platano", "Plátano verde", "cat_frescos", 2500, nullptr, "unit", 200},
        {"p_queso", "Queso de freír", "cat_frescos", 22000, "7460001000165", "pound", 25},
        {"p_pan", "Pan sobao", "cat_frescos", 1000, nullptr, "unit", 150},
        {"p_aguacate", "Aguacate", "cat_frescos", 6000, nullptr, "unit", 40},
        {"p_cebolla", "Cebolla roja", "cat_frescos", 5000, nullptr, "pound", 60},
        {"p_cloro", "Cloro Clorox 1 gal", "cat_limpieza", 17500, "7460001000172", "gallon", 18},
        {"p_jabon", "Jabón Lavador Doña Blanca", "cat_limpieza", 3500, "7460001000189", "unit", 80},
        {"p_detergente", "Detergente Ace 1 kg", "cat_limpieza", 16000, "7460001000196", "unit", 22},
        {"p_papel", "Papel higiénico Scott 4 rollos", "cat_limpieza", 19500, "7460001000202", "unit", 26},
        {"p_suavizante", "Suavizante Downy 800 ml", "cat_limpieza", 21500, "7460001000219", "unit", 12},
        {"p_platanitos", "Platanitos Frito Lay", "cat_snacks", 4000, "7460001000226", "unit", 55},
        {"p_galletas", "Galletas Guarina", "cat_snacks", 2500, "7460001000233", "unit", 90},
        {"p_chocolate", "Chocolate Embajador", "cat_snacks", 3000, "7460001000240", "unit", 64},
        {"p_mani", "Maní salado", "cat_snacks", 2000, "7460001000257", "unit", 75},
        {"p_dulce", "Dulce de leche", "cat_snacks", 5000, nullptr, "unit", 20},
    };
    d.products.clear();
    for (const auto &p : products) {
        // Each product carries the same keys, with an explicit null where it has no value, so the
        // rows differ in content but not in shape. The barcode needs the conditional because a
        // null const char * cannot become a Json string, and both branches must have the type
        // Json.
        Json product = {{"id", js(p.id)},
                        {"name", js(p.name)},
                        {"category_id", js(p.category)},
                        {"photo_url", nullptr},
                        {"price_minor", p.price},
                        {"offer_price_minor", nullptr},
                        {"sale_unit", js(p.unit)},
                        {"barcode", p.barcode ? Json(p.barcode) : Json(nullptr)},
                        {"sku", nullptr},
                        {"tax_exempt", false},
                        {"stock", p.stock},
                        {"track_stock", true},
                        {"is_active", true},
                        {"is_86", false},
                        {"variants", Json::array()}};
        d.products.push_back(product);
    }
    // The sell grid's marks: a category with an emoji, an offer, a product marked sold out, one out of stock and
    // one running low.
    d.categories[3]["name"] = "🍿 Picaderas";
    // Returns a reference into d.products, so assigning through it changes the stored product. The
    // comparison is between Json values, by text and not by pointer. An id that matches nothing
    // yields the first product, p_agua, without any error, so the ids passed below must be spelled
    // as in the table. The references are used at once, before the push_back that follows could
    // move the elements.
    const auto demoProduct = [&d](const char *id) -> Json & {
        for (Json &product : d.products)
            if (product["id"] == id) return product;
        return d.products.front();
    };
    // The offer sits beside the regular price and does not replace it: price_minor stays 6000
    // (RD$60.00) and the offer is 5000 (RD$50.00).
    demoProduct("p_malta")["offer_price_minor"] = 5000;
    demoProduct("p_dulce")["is_86"] = true;
    // Overrides the 20 from the table. track_stock stays true, which is what sets this zero apart
    // from the shirt below, whose stock is null because it is not tracked at product level and
    // each variant has its own figure.
    demoProduct("p_aceite")["stock"] = 0;
    demoProduct("p_suavizante")["stock"] = 3;
    // One product with variants.
    d.products.push_back({{"id", "p_camiseta"},
                          {"name", "Camiseta Ovra"},
                          {"category_id", nullptr},
                          {"photo_url", nullptr},
                          {"price_minor", 45000},
                          {"offer_price_minor", nullptr},
                          {"sale_unit", "unit"},
                          {"barcode", nullptr},
                          {"sku", "CAM"},
                          {"tax_exempt", false},
                          {"stock", nullptr},
                          {"track_stock", false},
                          {"is_active", true},
                          {"is_86", false},
                          {"variants", Json::array({{{"id", "v_cam_s"},
                                                     {"label", "S"},
                                                     {"price_minor", 45000},
                                                     {"stock", 5},
                                                     {"barcode", nullptr},
                                                     {"sku", "CAM-S"},
                                                     {"is_active", true},
                                                     {"selections", Json::array()}},
                                                    {{"id", "v_cam_m"},
                                                     {"label", "M"},
                                                     {"price_minor", 45000},
                                                     {"stock", 8},
                                                     {"barcode", nullptr},
                                                     {"sku", "CAM-M"},
                                                     {"is_active", true},
                                                     {"selections", Json::array()}}})}});

    // The two professionals cover both cases of the employee link: Pedro is tied to emp_barber,
    // with the name repeated in employee_name, and Carla has no employee, so both fields are null.
    // Their ids are used again in each service's staff_ids and in the appointments. The shares are
    // basis points: 5000 is 50% and 4500 is 45%.
    d.professionals = {{{"id", "pro_pedro"},
                        {"name", "Pedro Almonte"},
                        {"photo_url", nullptr},
                        {"active", true},
                        {"position", 0},
                        {"employee_id", "emp_barber"},
                        {"employee_name", "Pedro Almonte"},
                        {"takes_appointments", true},
                        {"plan",
                         {{"pay_model", "commission"},
                          {"service_share_bp", 5000},
                          {"product_share_bp", 1000},
                          {"fixed_amount_minor", 0},
                          {"fixed_period", "monthly"}}}},
                       {{"id", "pro_carla"},
                        {"name", "Carla Méndez"},
                        {"photo_url", nullptr},
                        {"active", true},
                        {"position", 1},
                        {"employee_id", nullptr},
                        {"employee_name", nullptr},
                        {"takes_appointments", true},
                        {"plan",
                         {{"pay_model", "commission"},
                          {"service_share_bp", 4500},
                          {"product_share_bp", 0},
                          {"fixed_amount_minor", 0},
                          {"fixed_period", "monthly"}}}}};
    struct S {
        const char *id, *name;
        std::int64_t price;
        int minutes;
    };
    // Rows 0, 2 and 5 are patched by index after the loop, with variants, extras and colors. Add
    // new services at the end, or those patches land on the wrong service.
    const S services[] = {{"svc_corte", "Corte de pelo", 50000, 30},
                          {"svc_barba", "Arreglo de barba", 30000, 20},
                          {"svc_corte_barba", "Corte y barba", 70000, 45},
                          {"svc_cejas", "Cejas", 15000, 10},
                          {"svc_lavado", "Lavado", 20000, 15},
                          {"svc_tinte", "Tinte", 150000, 90}};
    d.services.clear();
    for (const auto &s : services) {
        d.services.push_back({{"id", js(s.id)},
                              {"name", js(s.name)},
                              {"category_id", nullptr},
                              {"category_name", nullptr},
                              {"price_minor", s.price},
                              {"duration_min", s.minutes},
                              {"active", true},
                              {"staff_ids", Json::array({"pro_pedro", "pro_carla"})}});
    }

    // A cut with types, and a cut-and-beard with add-ons, as a barbershop sells them.
    d.services[0]["variants"] = Json::array(
        {{{"id", "var_corte_clasico"}, {"name", "Clásico"}, {"price_minor", 50000}},
         {{"id", "var_corte_degradado"}, {"name", "Degradado"}, {"price_minor", 60000}, {"duration_min", 40}},
         {{"id", "var_corte_nino"}, {"name", "Niño"}, {"price_minor", 35000}}});
    // Extras have prices of their own beside the service's 70000. With both chosen, the prices add
    // up to 70000 + 10000 + 15000 = 95000, or RD$950.00.
    d.services[2]["extras"] = Json::array({{{"id", "ext_toalla"}, {"name", "Toalla caliente"}, {"price_minor", 10000}},
                                           {{"id", "ext_mascarilla"}, {"name", "Mascarilla"}, {"price_minor", 15000}}});
    d.services[2]["color"] = "#7B5EA7";
    d.services[5]["color"] = "#D97706";
    // Today's appointments, one with a deposit and one without a client.
    const QDate today = QDate::currentDate();
    // Takes a wall-clock time in the machine's own zone and writes it as UTC text with
    // milliseconds. On a machine four hours behind UTC, at(9, 30) ends in T13:30:00.000Z. Without
    // toUTC the text would carry no zone, and a reader could not tell which instant was meant.
    const auto at = [&](int hour, int minute) {
        return js(QDateTime(today, QTime(hour, minute)).toUTC().toString(Qt::ISODateWithMs));
    };
    // Names, phone and prices are copies of rows elsewhere and must be changed together with them.
    // In apt_1 the price is that of the Degradado variant, 60000, not the service's 50000; with
    // 20000 paid, 40000 is left. In apt_2 the total is null, so only the items give the amount:
    // 30000 + 15000 = 45000.
    d.appointments = {{{"id", "apt_1"},
                       {"number", "A-101"},
                       {"starts_at", at(9, 30)},
                       {"client", {{"id", "cust_5"}, {"name", "Miguel Castillo"}, {"phone", "809-555-0155"}}},
                       {"staff_id", "pro_pedro"},
                       {"staff_name", "Pedro Almonte"},
                       {"items", Json::array({{{"service_id", "svc_corte"},
                                               {"service_variant_id", "var_corte_degradado"},
                                               {"name", "Corte de pelo · Degradado"},
                                               {"price_minor", 60000},
                                               {"extras", Json::array()}}})},
                       {"paid_minor", 20000},
                       {"total_minor", 60000}},
                      {{"id", "apt_2"},
                       {"number", "A-102"},
                       {"starts_at", at(11, 0)},
                       {"client", nullptr},
                       {"staff_id", "pro_carla"},
                       {"staff_name", "Carla Méndez"},
                       {"items", Json::array({{{"service_id", "svc_barba"},
                                               {"service_variant_id", nullptr},
                                               {"name", "Arreglo de barba"},
                                               {"price_minor", 30000},
                                               {"extras", Json::array()}},
                                              {{"service_id", "svc_cejas"},
                                               {"service_variant_id", nullptr},
                                               {"name", "Cejas"},
                                               {"price_minor", 15000},
                                               {"extras", Json::array()}}})},
                       {"paid_minor", 0},
                       {"total_minor", nullptr}}};

    // The accounts below take customers 0, 3 and 5 by index, and the credit figures are attached
    // by the same indexes, so a new customer belongs at the end. In each account available_minor
    // is the limit less the balance: for cust_1, 500000 - 125000 = 375000.
    d.customers = {
        {{"id", "cust_1"}, {"name", "José Martínez"}, {"phone", "809-555-0111"}, {"tax_id", nullptr}},
        {{"id", "cust_2"}, {"name", "Carmen Díaz"}, {"phone", "829-555-0122"}, {"tax_id", "00112345673"}},
        {{"id", "cust_3"}, {"name", "Ferretería El Clavo SRL"}, {"phone", "809-555-0133"}, {"tax_id", "130123772"}},
        {{"id", "cust_4"}, {"name", "Rosa Hernández"}, {"phone", "849-555-0144"}, {"tax_id", nullptr}},
        {{"id", "cust_5"}, {"name", "Miguel Castillo"}, {"phone", "809-555-0155"}, {"tax_id", nullptr}},
        {{"id", "cust_6"}, {"name", "Yolanda Reyes"}, {"phone", "829-555-0166"}, {"tax_id", nullptr}}};
    // Credit: José owes a little, Rosa nothing, Yolanda has a small limit (a bigger sale passes it); the others
    // have no account.
    d.creditAccounts = {{{"customer_id", "cust_1"},
                         {"client", d.customers[0]},
                         {"balance_minor", 125000},
                         {"limit_minor", 500000},
                         {"available_minor", 375000},
                         {"terms_days", 15},
                         {"blocked", false},
                         {"note", nullptr}},
                        {{"customer_id", "cust_4"},
                         {"client", d.customers[3]},
                         {"balance_minor", 0},
                         {"limit_minor", 300000},
                         {"available_minor", 300000},
                         {"terms_days", 30},
                         {"blocked", false},
                         {"note", nullptr}},
                        {{"customer_id", "cust_6"},
                         {"client", d.customers[5]},
                         {"balance_minor", 0},
                         {"limit_minor", 50000},
                         {"available_minor", 50000},
                         {"terms_days", 15},
                         {"blocked", false},
                         {"note", nullptr}}};
    // Added only after the accounts have copied their customers, so the client inside an account
    // has no credit block of its own. These figures are typed a second time and must equal those
    // of the account with the same customer.
    d.customers[0]["credit"] = {{"balance_minor", 125000}, {"limit_minor", 500000}, {"available_minor", 375000}};
    d.customers[3]["credit"] = {{"balance_minor", 0}, {"limit_minor", 300000}, {"available_minor", 300000}};
    d.customers[5]["credit"] = {{"balance_minor", 0}, {"limit_minor", 50000}, {"available_minor", 50000}};

    // The QR payment road: a charge is paid after three status checks; one under RD$100.00 is never paid and
    // expires after 45 seconds, so both ends can be tried by hand.
    d.ovraPayAvailable = true;
    d.qrPollsToPay = 3;
    // The limit is in minor units. The seeded water at 2500 stays below it, while the Coca-Cola at
    // 12500 is above it, so one product of each kind is enough to try both ends.
    d.qrNeverPaidBelowMinor = 10000;
    // In the wire form the register reads, so the transfer shows this account by name.
    d.bankAccounts = {{{"id", "bank_1"},
                       {"bank_name", "Banco Popular"},
                       {"kind", "checking"},
                       {"account_number", "7901234567"},
                       {"holder_name", "Colmado La Esquina"},
                       {"holder_tax_id", "131000001"},
                       {"currency_code", "DOP"},
                       {"show_to_customer", true},
                       {"is_default", true},
                       {"active", true},
                       {"position", 0}}};
    // Online sales with a fiscal receipt get their numbers from these sequences, as a business's own would.
    d.ncfNext = {{QStringLiteral("B01"), 41}, {QStringLiteral("B02"), 1187}};
    // The helper seeders run after the rows above are in place and work on the same data, so they
    // can find those rows.
    seedCustomerBookDemo(d);
    seedTeamDemo(d);
    fake::seedCatalogDemo(d);
    // Set after the catalog seeding, so the version is 1 at this point whatever that call did to
    // it.
    d.catalogVersion = 1;
    fake::seedReportsDemo(d);
    // Takes no argument because it is a member, but d refers to data_, so it sees all that was
    // seeded above.
    seedSettingsBusinessDemo();
    return addPairingCode(QStringLiteral("reg_1"));
}

// Services, professionals and appointments go together because they refer to each other by id: an
// appointment left behind would name a service and a professional that no longer exist. Nothing is
// kept aside, so getting the services back means seeding again.
void keepDemoToProducts(FakeData &d) {
    d.services.clear();
    d.professionals.clear();
    d.appointments.clear();
    // The barber is removed by id, and if he is already gone the list stays as it is. The owner,
    // manager and cashier remain.
    std::erase_if(d.employees, [](const FakeEmployee &e) { return e.id == QLatin1String("emp_barber"); });
    d.settings["tips_enabled"] = false;
    // Comes last, so the report data is seeded again, this time without services, when the lists
    // above have already been emptied.
    fake::seedReportsDemo(d, false);
}

}  // namespace ovra::test
