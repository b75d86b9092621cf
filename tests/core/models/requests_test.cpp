// The request records: each body as the server reads it, keys in order, unset fields left out and cleared ones null.

#include "core/models/json.h"
#include "core/models/requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ovra {
namespace {

// The body is a function, so the request is built when its test runs and not while the list of
// cases is set up. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct BodyCase {
    const char *name;
    std::function<Json()> body;
    const char *wire;  // compared as text, so the key order counts
};

class RequestBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(RequestBody, IsWrittenWithTheWireKeys) {
    const auto &c = GetParam();
    // Parsing the expected text and dumping it again drops its spacing, so a case can wrap over
    // several lines and still match.
    EXPECT_EQ(c.body().dump(), Json::parse(c.wire).dump());
}

// Each value differs from what a plan holds when left alone, which the Carla case shows as
// commission, zeros and monthly. A key that is dropped or filled from the wrong field therefore
// shows up.
const StaffPlan kChairRent{.payModel = PayModel::chairRent,
                           .serviceShareBp = 4000,
                           .productShareBp = 500,
                           .fixedAmountMinor = 1500000,
                           .fixedPeriod = FixedPeriod::weekly};

INSTANTIATE_TEST_SUITE_P(
    Requests, RequestBody,
    ::testing::Values(
        BodyCase{"return_with_approval",
                 [] {
                     // Designated initialisers must follow the order in which the fields are
                     // declared, so reordering the fields of a request stops its cases from
                     // compiling. The returned lines go out in the order given, and restock is set
                     // to false because true is what an untouched request sends.
                     return SaleReturnRequest{.refundId = "rf-1",
                                              .lines = {{"line_1", 2}, {"line_3", 1}},
                                              .refundMethod = PayMethod::transfer,
                                              .restock = false,
                                              .reason = "Producto defectuoso",
                                              .approvalToken = QString("ap-9")}
                         .toJson();
                 },
                 R"({"refund_id":"rf-1","lines":[{"order_item_id":"line_1","quantity":2},
                     {"order_item_id":"line_3","quantity":1}],"refund_method":"transfer","restock":false,
                     "reason":"Producto defectuoso","approval_token":"ap-9"})"},
        BodyCase{"return_without_approval_by_qr_payment",
                 [] {
                     // Here the lines are left unset and still go out as an empty array, and
                     // restock is sent as true. Only the approval token disappears from the body
                     // when it has no value.
                     return SaleReturnRequest{.refundId = "rf-2", .refundMethod = PayMethod::ovraPay, .reason = "Otro"}
                         .toJson();
                 },
                 R"({"refund_id":"rf-2","lines":[],"refund_method":"ovra_pay","restock":true,"reason":"Otro"})"},
        BodyCase{"void_with_approval",
                 [] {
                     // The token comes last and is optional. The method is not: the next case
                     // leaves it unset and the body still carries cash.
                     return SaleVoidRequest{.refundId = "rf-3",
                                            .reason = "Error al cobrar",
                                            .refundMethod = PayMethod::credit,
                                            .approvalToken = QString("ap-1")}
                         .toJson();
                 },
                 R"({"refund_id":"rf-3","reason":"Error al cobrar","refund_method":"credit","approval_token":"ap-1"})"},
        BodyCase{"void_without_approval",
                 [] { return SaleVoidRequest{.refundId = "rf-4", .reason = "Duplicada"}.toJson(); },
                 R"({"refund_id":"rf-4","reason":"Duplicada","refund_method":"cash"})"},
        BodyCase{"invoice_with_approval",
                 [] { return SaleInvoiceRequest{.customerId = "cust_3", .approvalToken = QString("ap-2")}.toJson(); },
                 R"({"ncf_type":"B01","customer_id":"cust_3","approval_token":"ap-2"})"},
        BodyCase{"invoice_without_approval", [] { return SaleInvoiceRequest{.customerId = "cust_3"}.toJson(); },
                 R"({"ncf_type":"B01","customer_id":"cust_3"})"},
        BodyCase{"new_product_by_the_unit_without_stock",
                 [] { return NewProduct{.name = "Pan", .priceMinor = 1000}.toJson(); },
                 R"({"name":"Pan","price_minor":1000,"sale_unit":null,"tax_exempt":false,"stock":0,
                     "is_active":true})"},
        BodyCase{"new_product_with_everything",
                 [] {
                     // Compare this with the case above. There the cost, barcode, sku, category
                     // and photo are unset and their keys are missing, but the sale unit is
                     // written as null and the stock as 0. A product sold by the unit therefore
                     // has a null sale unit, while pound is sent as its text.
                     return NewProduct{.name = "Queso",
                                       .priceMinor = 22000,
                                       .costMinor = 15000,
                                       .barcode = QString("7460001000165"),
                                       .sku = QString("QF-1"),
                                       .categoryId = QString("cat_frescos"),
                                       .saleUnit = SaleUnit::pound,
                                       .taxExempt = true,
                                       .stock = 25,
                                       .isActive = false,
                                       .photoUrl = QString("https://files.invalid/q.jpg")}
                         .toJson();
                 },
                 R"({"name":"Queso","price_minor":22000,"cost_minor":15000,"barcode":"7460001000165","sku":"QF-1",
                     "category_id":"cat_frescos","sale_unit":"pound","tax_exempt":true,"stock":25,"is_active":false,
                     "photo_url":"https://files.invalid/q.jpg"})"},
        BodyCase{"product_changes_clear_barcode_and_category",
                 [] {
                     // These fields hold an optional inside an optional: the outer one says
                     // whether the field changes, the inner one holds the new value. An empty
                     // std::optional<QString> fills the outer and leaves the inner empty, which is
                     // written as null. A plain std::nullopt would empty the outer one, and the
                     // key would be left out. A price of 0 is a set value and is sent, and the
                     // unit sale unit becomes null as it does for a new product.
                     return ProductChanges{.priceMinor = 0,
                                           .barcode = std::optional<QString>(),
                                           .categoryId = std::optional<QString>(),
                                           .saleUnit = SaleUnit::unit}
                         .toJson();
                 },
                 R"({"price_minor":0,"barcode":null,"category_id":null,"sale_unit":null})"},
        BodyCase{"product_changes_set_values",
                 [] {
                     // A field set to false is still a change, so tax_exempt appears in the body.
                     // The price, barcode and category are untouched and have no key, which must
                     // not be confused with the nulls of the case above.
                     return ProductChanges{.name = "Queso de freír",
                                           .costMinor = 14000,
                                           .sku = std::optional<QString>(QString("QF-2")),
                                           .saleUnit = SaleUnit::kilo,
                                           .taxExempt = false,
                                           .isActive = true,
                                           .photoUrl = QString("https://files.invalid/n.jpg")}
                         .toJson();
                 },
                 R"({"name":"Queso de freír","cost_minor":14000,"sku":"QF-2","sale_unit":"kilo","tax_exempt":false,
                     "is_active":true,"photo_url":"https://files.invalid/n.jpg"})"},
        BodyCase{"product_changes_nothing", [] { return ProductChanges{}.toJson(); }, "{}"},
        BodyCase{"new_customer_name_only", [] { return NewCustomer{.id = "c-1", .name = "Rosa"}.toJson(); },
                 R"({"id":"c-1","name":"Rosa"})"},
        BodyCase{"new_customer_with_phone_and_tax_id",
                 [] {
                     // The phone and tax id are sent only when they hold a value. The case above
                     // leaves both unset and gets a body with no such keys, not one with nulls.
                     return NewCustomer{.id = "c-2",
                                        .name = "Ferretería El Clavo",
                                        .phone = QString("809-555-0133"),
                                        .taxId = QString("130123456")}
                         .toJson();
                 },
                 R"({"id":"c-2","name":"Ferretería El Clavo","phone":"809-555-0133","tax_id":"130123456"})"},
        BodyCase{"customer_changes_erase_the_phone",
                 [] {
                     // A customer's phone is erased with an empty text, where a product's barcode
                     // is cleared with null. An empty QString still counts as set, so toJson()
                     // must test whether the optional has a value and not whether its text is
                     // empty.
                     return CustomerChanges{
                         .phone = QString(""), .email = QString("rosa@correo.do"), .note = QString("")}
                         .toJson();
                 },
                 R"({"phone":"","email":"rosa@correo.do","note":""})"},
        BodyCase{"new_team_member_with_custom_permissions",
                 [] {
                     // The permissions keep the order of the vector. In the next case, with a
                     // template role, they are unset and the key is left out; an empty array would
                     // be a different message.
                     return NewTeamMember{.name = "Luis",
                                          .roleKey = "custom",
                                          .permissions = std::vector<QString>{"pos.sell", "pos.void"},
                                          .pin = "4821"}
                         .toJson();
                 },
                 R"({"name":"Luis","role_key":"custom","permissions":["pos.sell","pos.void"],"pin":"4821"})"},
        BodyCase{"new_team_member_with_a_template_role",
                 [] { return NewTeamMember{.name = "Ana", .roleKey = "pos_cashier", .pin = "9182"}.toJson(); },
                 R"({"name":"Ana","role_key":"pos_cashier","pin":"9182"})"},
        BodyCase{"team_member_changes_role_and_access",
                 [] {
                     // Setting active to false must reach the body, so the writer has to look at
                     // whether the field is set and not at its value.
                     return TeamMemberChanges{
                         .roleKey = QString("custom"), .permissions = std::vector<QString>{"pos.sell"}, .active = false}
                         .toJson();
                 },
                 R"({"role_key":"custom","permissions":["pos.sell"],"active":false})"},
        BodyCase{"new_professional_without_register_access",
                 [] { return StaffMemberRequest{.name = "Carla", .takesAppointments = false}.toJson(); },
                 R"({"name":"Carla","employee_id":null,"takes_appointments":false,
                     "plan":{"pay_model":"commission","service_share_bp":0,"product_share_bp":0,
                             "fixed_amount_minor":0,"fixed_period":"monthly"}})"},
        BodyCase{"edited_professional_on_chair_rent",
                 [] {
                     // The employee id and the plan are written in both professional cases:
                     // without an employee the id is null, and an untouched plan is sent in full
                     // with its defaults. The active key is different, since it appears here only
                     // because it is set. Appointments are left alone in this case and go out as
                     // true.
                     return StaffMemberRequest{
                         .name = "Pedro", .employeeId = QString("emp_barber"), .plan = kChairRent, .active = true}
                         .toJson();
                 },
                 R"({"name":"Pedro","employee_id":"emp_barber","takes_appointments":true,
                     "plan":{"pay_model":"chair_rent","service_share_bp":4000,"product_share_bp":500,
                             "fixed_amount_minor":1500000,"fixed_period":"weekly"},"active":true})"},
        BodyCase{"settings_tax_off", [] { return PosSettingsChanges{.itbisRate = 0}.toJson(); },
                 R"({"itbis_rate":0.0})"},
        BodyCase{"settings_no_default_receipt_type",
                 [] { return PosSettingsChanges{.defaultNcfType = NcfType::none}.toJson(); },
                 R"({"default_ncf_type":null})"},
        BodyCase{"settings_register_rules",
                 [] {
                     // The percentage is a real number, and so is the tax rate in the case further
                     // up, where a rate of 0 is written as 0.0. Because the bodies are compared as
                     // text, changing either field to an integer type would alter what is sent.
                     // The two false flags are set values and are written too.
                     return PosSettingsChanges{.maxDiscountPercent = 12.5,
                                               .openDrawerOnCash = false,
                                               .requireOpenShift = true,
                                               .allowOfflineSales = false}
                         .toJson();
                 },
                 R"({"max_discount_percent":12.5,"open_drawer_on_cash":false,"require_open_shift":true,
                     "allow_offline_sales":false})"},
        BodyCase{"settings_receipt_header_cleared",
                 [] {
                     // One change clears the header and sets the footer. Both use the nested
                     // optional: the empty inner value gives null, the filled one gives its text,
                     // and a field left alone gives no key.
                     return PosSettingsChanges{.receiptHeader = std::optional<QString>(),
                                               .receiptFooter = std::optional<QString>(QString("Vuelva pronto")),
                                               .showLogoOnReceipt = false,
                                               .autoPrint = true}
                         .toJson();
                 },
                 R"({"receipt_header":null,"receipt_footer":"Vuelva pronto","show_logo_on_receipt":false,
                     "auto_print":true})"},
        BodyCase{"settings_tips",
                 [] {
                     // The presets go out as an array of whole numbers in the order given. The
                     // staff rule is sent as false, since a set field is written whatever its
                     // value.
                     return PosSettingsChanges{.tipPresetsBp = std::vector<std::int64_t>{500, 1000},
                                               .tipsEnabled = true,
                                               .requireStaffOnServices = false}
                         .toJson();
                 },
                 R"({"tip_presets_bp":[500,1000],"tips_enabled":true,"require_staff_on_services":false})"},
        BodyCase{"credit_settings_blocking_off",
                 [] {
                     // Clearing the number of days sends null, which is a different message from
                     // sending 0. Leaving the field out of the initialiser would be a third one,
                     // with no key at all.
                     return CreditSettingsChanges{.creditEnabled = true,
                                                  .creditDefaultLimitMinor = 350000,
                                                  .creditDefaultTermsDays = 30,
                                                  .creditOverdueBlockDays = std::optional<std::int64_t>()}
                         .toJson();
                 },
                 R"({"credit_enabled":true,"credit_default_limit_minor":350000,"credit_default_terms_days":30,
                     "credit_overdue_block_days":null})"},
        BodyCase{"business_profile_with_cleared_address_and_logo",
                 [] {
                     // Three cleared fields stand around one that is set, so each must be judged
                     // on its own: the address, rnc and logo become null while the phone keeps its
                     // text.
                     return BusinessChanges{.name = "La Esquina",
                                            .address = std::optional<QString>(),
                                            .phone = std::optional<QString>(QString("809-555-0100")),
                                            .rnc = std::optional<QString>(),
                                            .logoUrl = std::optional<QString>()}
                         .toJson();
                 },
                 R"({"name":"La Esquina","address":null,"phone":"809-555-0100","rnc":null,"logo_url":null})"}),
    [](const auto &info) { return std::string(info.param.name); });

// A change is empty until one field is set, also when that field clears a value.
TEST(RequestChanges, AreEmptyUntilAFieldIsSet) {
    EXPECT_TRUE(ProductChanges{}.empty());
    // The inner optional is empty but the outer one is filled. If empty() looked at the inner
    // value, a request that only clears the barcode would pass for no change.
    EXPECT_FALSE(ProductChanges{.barcode = std::optional<QString>()}.empty());
    EXPECT_TRUE(CustomerChanges{}.empty());
    // Even a null QString fills the optional, and it stands for erasing the note.
    EXPECT_FALSE(CustomerChanges{.note = QString()}.empty());
    EXPECT_TRUE(TeamMemberChanges{}.empty());
    EXPECT_FALSE(TeamMemberChanges{.active = true}.empty());
    EXPECT_TRUE(PosSettingsChanges{}.empty());
    // NcfType::none is an ordinary value of the enum, so choosing it is a change although the body
    // shows it as null.
    EXPECT_FALSE(PosSettingsChanges{.defaultNcfType = NcfType::none}.empty());
    EXPECT_TRUE(CreditSettingsChanges{}.empty());
    // The same nested rule holds for a number: clearing the days counts as a change.
    EXPECT_FALSE(CreditSettingsChanges{.creditOverdueBlockDays = std::optional<std::int64_t>()}.empty());
    EXPECT_TRUE(BusinessChanges{}.empty());
    EXPECT_FALSE(BusinessChanges{.logoUrl = std::optional<QString>()}.empty());
}

}  // namespace
}  // namespace ovra
