// How every record family copes with replies that lack values, send the wrong kind, or use unknown texts; and how a
// strict field of the wrong kind fails the whole record, however deep it sits.

#include "core/models/pos_models.h"
#include "core/models/staff_models.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ovra {
namespace {

using test::parse;

// A check does its own reading and asserting because one case spans several record types. The name
// becomes part of the test name, so it has to be unique and limited to letters, digits and
// underscores.
struct LenientCase {
    const char *name;
    std::function<void()> check;
};
class LenientReading : public ::testing::TestWithParam<LenientCase> {};
TEST_P(LenientReading, FallsBackToTheFieldsDefault) {
    GetParam().check();
}

const LenientCase kLenientCases[] = {
    {"nulls_read_as_nothing_or_defaults",
     [] {
         // Null works here like an absent key, both for plain fields and for whole objects: null
         // `totals` leaves the total at 0, and null `employee` leaves no name.
         const auto sale = Sale::fromJson(parse(R"({"id": "s1", "code": null, "status": null, "employee": null,
             "lines": null, "totals": null, "currency_code": null, "fiscal": {"ncf_type": null}})"));
         EXPECT_EQ(sale.code, "");
         EXPECT_EQ(sale.status, SaleStatus::completed);
         EXPECT_EQ(sale.employeeName, std::nullopt);
         EXPECT_TRUE(sale.lines.empty());
         EXPECT_EQ(sale.totalMinor, 0);
         EXPECT_EQ(sale.currencyCode, "DOP");
         EXPECT_EQ(sale.ncfType, NcfType::none);
         const auto settings = PosSettings::fromJson(parse(R"({"receipt_header": null, "auto_print": null,
             "tips_enabled": null, "credit_overdue_block_days": null})"));
         EXPECT_EQ(settings.receiptHeader, std::nullopt);
         // Null leaves a flag at its own field's default, which is on for the first and off for
         // the second.
         EXPECT_TRUE(settings.autoPrint);
         EXPECT_FALSE(settings.tipsEnabled);
         EXPECT_EQ(settings.creditOverdueBlockDays, std::nullopt);
         EXPECT_TRUE(StaffMember::fromJson(parse(R"({"id": "m", "active": null, "plan": null})")).active);
     }},
    {"wrong_kinds_fall_back",
     [] {
         // The texts "no" and "yes" are not taken for booleans, so both flags keep their defaults.
         // An object under `variants` is not read as a list of one.
         const auto p = CatalogProduct::fromJson(parse(R"({"id": "p", "price_minor": "abc", "is_active": "no",
             "stock": "3", "track_stock": "yes", "photo_url": 7, "variants": {"id": "v"}})"));
         EXPECT_EQ(p.priceMinor, 0);
         EXPECT_TRUE(p.isActive);
         // A numeric text gives nothing for `stock`, while `catalog_version` below accepts "12" as
         // 12: the optional number and the one with a default follow different rules.
         EXPECT_EQ(p.stock, std::nullopt);
         EXPECT_FALSE(p.trackStock);
         EXPECT_EQ(p.photoUrl, std::nullopt);
         EXPECT_TRUE(p.variants.empty());
         const auto shift = Shift::fromJson(parse(R"({"id": "x", "opened_at": 1714572000, "summary": [1],
             "expected_cash_minor": "500"})"));
         // An optional nested record sent as a list becomes nothing, whereas `business` and
         // `settings` below, which are not optional, become records full of defaults.
         EXPECT_EQ(shift.summary, std::nullopt);
         EXPECT_EQ(shift.expectedCashMinor, std::nullopt);
         EXPECT_TRUE(shift.openedAt.isValid());  // the time of reading
         const auto boot = Bootstrap::fromJson(parse(R"({"business": [], "register": "r", "settings": 5,
             "catalog_version": "12", "permissions": "pos.sell"})"));
         EXPECT_EQ(boot.business, BusinessInfo{});
         // The text "r" is no object, so the register is read as if it were empty and its code
         // comes from the default.
         EXPECT_EQ(boot.registerInfo.code, "C1");
         EXPECT_EQ(boot.settings, PosSettings{});
         EXPECT_EQ(boot.catalogVersion, 12);
         EXPECT_TRUE(boot.permissions.empty());
     }},
    {"missing_keys_take_defaults",
     [] {
         // The id is given because reading a shift without one throws; the other fields are left
         // to their defaults.
         const auto shift = Shift::fromJson(parse(R"({"id": "x"})"));
         EXPECT_TRUE(shift.isOpen);
         EXPECT_EQ(shift.number, 0);
         EXPECT_EQ(shift.closedAt, std::nullopt);
         const auto line = SaleLine::fromJson(Json::object());
         EXPECT_EQ(line.quantity, 1);
         EXPECT_EQ(line.measure, std::nullopt);
         EXPECT_EQ(StaffDevice::fromJson(Json::object()).idleTimeoutMin, 15);
         // An absent id becomes the text "null" in this record, so testing the id for emptiness
         // does not reveal that it was missing. The report row below gives an empty text instead.
         EXPECT_EQ(StaffMember::fromJson(Json::object()).id, "null");
         EXPECT_EQ(StaffReportRow::fromJson(Json::object()).id, "");
     }},
    {"numbers_in_place_of_ids_read_as_their_text",
     [] {
         // These ids take the text of the JSON value, so 3.0 keeps its ".0" and does not equal an
         // id of "3". A sale is stricter: its numeric id throws, as the table of strict cases
         // shows.
         EXPECT_EQ(StaffMember::fromJson(parse(R"({"id": 42})")).id, "42");
         EXPECT_EQ(LinkableEmployee::fromJson(parse(R"({"id": 3.0})")).id, "3.0");
         const auto appt = TodayAppointment::fromJson(parse(R"({"id": 12.5, "number": 17, "client": {"id": 9}})"));
         EXPECT_EQ(appt.id, "12.5");
         EXPECT_EQ(appt.number, QString("17"));
         EXPECT_EQ(appt.client->id, "9");
         // `staff_id` is taken ahead of `id` when both are sent.
         EXPECT_EQ(StaffReportRow::fromJson(parse(R"({"staff_id": 7, "id": "x"})")).id, "7");
         EXPECT_EQ(StaffPayout::fromJson(parse(R"({"id": true})")).id, "true");
         EXPECT_EQ(AppointmentDeposit::fromJson(parse(R"({"appointment_id": 5})")).appointmentId, "5");
         const auto boot = Bootstrap::fromJson(parse(R"({"services": {"enabled": true, "version": 8}})"));
         EXPECT_EQ(boot.servicesVersion, QString("8"));
     }},
    {"unknown_enum_texts_give_the_default",
     [] {
         // Some enums have a catch-all value such as `other`, but the rest fall back to an
         // ordinary one, so an unknown sale status cannot be told from a completed sale after
         // reading.
         EXPECT_EQ(payMethodFromWire(QString("gift")), PayMethod::other);
         EXPECT_EQ(saleStatusFromWire(QString("pending")), SaleStatus::completed);
         EXPECT_EQ(saleUnitFromWire(QString("kg")), SaleUnit::unit);
         EXPECT_EQ(ncfTypeFromWire(QString("B03")), NcfType::none);
         EXPECT_EQ(payModelFromWire(QString("hourly")), PayModel::commission);
         EXPECT_EQ(fixedPeriodFromWire(QString("daily")), FixedPeriod::monthly);
         EXPECT_EQ(payoutMethodFromWire(QString("card")), PayoutMethod::other);
         EXPECT_EQ(staffLineKindFromWire(QString("PRODUCT")), StaffLineKind::service);
         // The fallback also holds when the text arrives inside a record. It covers unknown texts
         // only: a number in the same field throws, as the rows `sale_payment_method_number` and
         // `settings_ncf_type_number` check.
         EXPECT_EQ(MethodTotal::fromJson(parse(R"({"method": "gift"})")).method, PayMethod::other);
         EXPECT_EQ(PosSettings::fromJson(parse(R"({"default_ncf_type": "B14"})")).defaultNcfType, NcfType::none);
     }},
};
INSTANTIATE_TEST_SUITE_P(Records, LenientReading, ::testing::ValuesIn(kLenientCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A strict field of the wrong kind, wherever it sits, fails the reading of the whole record.
struct StrictCase {
    const char *name;
    // Hides the record type, so that readers of unrelated records can share one table.
    std::function<void(const Json &)> read;
    const char *json;
};
class StrictFailure : public ::testing::TestWithParam<StrictCase> {};
TEST_P(StrictFailure, FailsTheWholeRecord) {
    const auto &c = GetParam();
    // Another type of exception does not satisfy this, so a row that fails for a different reason
    // is reported instead of passing by accident.
    EXPECT_THROW(c.read(parse(c.json)), JsonTypeError);
}

// Works for a type with a static fromJson that takes a Json. The record is dropped because what
// counts is whether reading it throws.
template <typename T>
std::function<void(const Json &)> reader() {
    return [](const Json &j) { (void)T::fromJson(j); };
}

// Two kinds of failure are mixed here: a required key that is missing, as in `sale_without_id`,
// and a strict field holding another kind. The wrong value may sit deep, for example in
// `me.business.name` of a session or in the `device_id` of a register within a list, and the
// nested readers have to let the exception through instead of falling back to defaults. In
// `selection_snake_key_number` the null `attributeId` does not end the search: `attribute_id` is
// still read, and its 5 throws.
const StrictCase kStrictCases[] = {
    {"sale_without_id", reader<Sale>(), R"({"code": "A-1"})"},
    {"sale_with_numeric_id", reader<Sale>(), R"({"id": 5})"},
    {"sale_line_product_id_number", reader<Sale>(), R"({"id": "s", "lines": [{"product_id": 5}]})"},
    {"sale_payment_method_number", reader<Sale>(), R"({"id": "s", "payments": [{"method": 1}]})"},
    {"sale_charge_token_number", reader<Sale>(), R"({"id": "s", "ovra_pay": {"charge_token": 1}})"},
    {"sale_status_list", reader<Sale>(), R"({"id": "s", "status": ["voided"]})"},
    {"sale_ncf_type_number", reader<Sale>(), R"({"id": "s", "fiscal": {"ncf_type": 1}})"},
    {"summary_code_number_without_local_code", reader<SaleSummary>(), R"({"id": "s", "code": 9})"},
    {"approval_without_token", reader<Approval>(), R"({"approved_by": {"id": "u"}})"},
    {"approval_supervisor_id_number", reader<Approval>(), R"({"approval_token": "t", "approved_by": {"id": 4}})"},
    {"bootstrap_employee_id_number", reader<Bootstrap>(), R"({"employee": {"id": 4}})"},
    {"bootstrap_open_shift_without_id", reader<Bootstrap>(), R"({"open_shift": {"number": 2}})"},
    {"settings_ncf_type_number", reader<PosSettings>(), R"({"default_ncf_type": 1})"},
    {"business_currency_number", reader<BusinessInfo>(), R"({"currency_code": 214})"},
    {"register_code_false", reader<RegisterInfo>(), R"({"code": false})"},
    {"shift_without_id", reader<Shift>(), R"({"status": "open"})"},
    {"report_cashier_employee_id_number", reader<TodayReport>(), R"({"cashiers": [{"employee_id": 3}]})"},
    {"report_date_number", reader<TodayReport>(), R"({"date": 20240501})"},
    {"report_top_product_id_number", reader<TodayReport>(), R"({"top_products": [{"product_id": 3}]})"},
    {"product_sale_unit_number", reader<CatalogProduct>(), R"({"id": "p", "sale_unit": 3})"},
    {"product_variant_without_id", reader<CatalogProduct>(), R"({"id": "p", "variants": [{"label": "M"}]})"},
    {"delta_product_name_number", reader<CatalogDelta>(), R"({"products": [{"id": "p", "name": 5}]})"},
    {"selection_snake_key_number", reader<VariantSelection>(), R"({"attributeId": null, "attribute_id": 5})"},
    {"customer_without_id", reader<PosCustomer>(), R"({"name": "Ana"})"},
    {"customer_card_token_number", reader<PosCustomer>(), R"({"id": "c", "loyalty": {"card_token": 5}})"},
    {"stock_item_variant_id_number", reader<StockItem>(), R"({"product_id": "p", "variant_id": 5})"},
    {"roster_device_id_number", reader<Roster>(), R"({"staff": [], "device": {"id": 5}})"},
    {"roster_entry_photo_number", reader<Roster>(), R"({"staff": [{"id": "e", "photo_url": 5}]})"},
    {"session_token_number", reader<StaffSession>(), R"({"token": 5})"},
    {"session_me_business_name_number", reader<StaffSession>(), R"({"token": "t", "me": {"business": {"name": 1}}})"},
    {"pairing_without_secret", reader<PairResult>(), R"({"business": {"name": "B"}})"},
    {"pair_business_register_device_number", reader<PairBusiness>(), R"({"id": "b", "registers": [{"id": "r",
        "device_id": 5}]})"},
    {"plan_pay_model_number", reader<StaffDirectory>(), R"({"staff": [{"plan": {"pay_model": 1}}]})"},
    {"report_currency_number", reader<StaffReport>(), R"({"currency_code": 214})"},
    {"payout_method_number", reader<StaffReportDetail>(), R"({"payouts": [{"method": 1}]})"},
    {"line_attribution_number", reader<StaffReportDetail>(), R"({"lines": [{"attribution": 1}]})"},
    {"appointment_status_number", reader<TodayAppointment>(), R"({"status": 1})"},
};
// ValuesIn makes one test per row, so covering another strict field takes a new row in the table
// and no change here.
INSTANTIATE_TEST_SUITE_P(Records, StrictFailure, ::testing::ValuesIn(kStrictCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra
