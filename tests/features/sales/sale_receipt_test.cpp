// The sale receipt view's rows, case by case: tips with who they go to and the total paid, the change, the
// discounts, the customer's new credit balance and the fiscal number or its pending note. And the sales list's
// marks: the proof clip and the tip to review carry their label and key.

#include "core/models/json.h"
#include "features/sales/sale_receipt.h"
#include "features/sales/sales_page.h"
#include "features/sales/staff_correction.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_text.h"

#include <gtest/gtest.h>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

struct ReceiptCase {
    const char *name;
    const char *sale;  // what the case adds to a RD$800.00 cash sale of one line
    std::vector<const char16_t *> shown;
    std::vector<const char16_t *> notShown;
};

QStringList receiptTexts(const Json &record) {
    const AppLocalizationsEn en;
    SaleReceipt receipt(en, Sale::fromJson(record));
    QStringList texts;
    for (const AppText *t : receipt.findChildren<AppText *>()) texts << t->text();
    return texts;
}

class SaleReceiptRows : public ::testing::TestWithParam<ReceiptCase> {};

TEST_P(SaleReceiptRows, ShowsWhatTheSaleHoldsAndNothingElse) {
    Json record = Json::parse(R"({"id":"s1","code":"V-00001","status":"completed",
        "lines":[{"id":"l1","name":"Corte y barba","quantity":1,"unit_price_minor":80000,"line_total_minor":80000}],
        "payments":[{"method":"cash","amount_minor":80000}],
        "totals":{"subtotal_minor":80000,"total_minor":80000}})");
    record.merge_patch(Json::parse(GetParam().sale));
    const QStringList texts = receiptTexts(record);
    for (const char16_t *text : GetParam().shown)
        EXPECT_TRUE(texts.contains(QString::fromUtf16(text)))
            << QString::fromUtf16(text).toStdString() << " in " << texts.join(u" | "_s).toStdString();
    for (const char16_t *text : GetParam().notShown)
        EXPECT_FALSE(texts.contains(QString::fromUtf16(text)))
            << QString::fromUtf16(text).toStdString() << " in " << texts.join(u" | "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    SaleReceipt, SaleReceiptRows,
    ::testing::Values(
        ReceiptCase{"plain",
                    "{}",
                    {u"TOTAL", u"RD$800.00", u"Cash"},
                    {u"Total paid", u"Change", u"Discounts", u"New balance", u"Receipt pending"}},
        ReceiptCase{"tip_to_a_professional_and_the_total_paid",
                    R"({"tips":[{"staff_id":"pro_pedro","staff_name":"Pedro Almonte","amount_minor":8000}],
                        "payments":[{"method":"cash","amount_minor":88000,"cash_received_minor":90000,
                                     "change_minor":2000}],"change_minor":2000})",
                    {u"Tip · Pedro Almonte", u"RD$80.00", u"Total paid", u"RD$880.00", u"Change", u"RD$20.00"},
                    {u"Tip · shared"}},
        ReceiptCase{"a_shared_tip",
                    R"({"tips":[{"staff_id":null,"amount_minor":5000}]})",
                    {u"Tip · shared", u"RD$50.00", u"Total paid", u"RD$850.00"},
                    {}},
        ReceiptCase{"no_change_row_without_change", R"({"change_minor":0})", {}, {u"Change"}},
        ReceiptCase{"discounts_of_the_lines_and_the_ticket",
                    R"({"totals":{"subtotal_minor":80000,"line_discounts_minor":500,"ticket_discount_minor":1000,
                                  "total_minor":78500}})",
                    {u"Discounts", u"-RD$15.00", u"RD$785.00"},
                    {}},
        ReceiptCase{"the_new_credit_balance",
                    R"({"credit":{"amount_minor":80000,"balance_after_minor":135000},
                        "payments":[{"method":"credit","amount_minor":80000}]})",
                    {u"New balance", u"RD$1,350.00"},
                    {}},
        ReceiptCase{"an_issued_fiscal_number",
                    R"({"fiscal":{"ncf_type":"B01","ncf":"B0100000004"}})",
                    {u"B01 · B0100000004"},
                    {u"Receipt pending"}},
        ReceiptCase{
            "a_fiscal_number_still_to_come", R"({"fiscal":{"ncf_type":"B02","ncf":null}})", {u"Receipt pending"}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The professionals section names a line's professional from the sale, else from the staff list by id; only a
// line without a professional is "Nobody".
TEST(SaleStaffNames, TheSalesNameThenTheStaffListsThenNobody) {
    const AppLocalizationsEn en;
    const StaffDefaults staff{.staff = {Professional{.id = u"pro_pedro"_s, .name = u"Pedro Almonte"_s}}};
    SaleLine line;
    line.staffId = u"pro_pedro"_s;
    line.staffName = u"Pedro A."_s;
    EXPECT_EQ(lineStaffName(line, staff, en), u"Pedro A."_s);
    line.staffName.reset();
    EXPECT_EQ(lineStaffName(line, staff, en), u"Pedro Almonte"_s);
    line.staffId.reset();
    EXPECT_EQ(lineStaffName(line, staff, en), u"Nobody"_s);
}

// The proof clip and the tip to review are labelled marks with their keys; the methods and the status are not.
TEST(SalesListMarks, TheProofClipAndTheTipToReviewCarryTheirLabelAndKey) {
    const AppLocalizationsEn en;
    SaleRow row;
    row.id = u"sale_7"_s;
    row.code = u"V-00007"_s;
    row.totalMinor = 120000;
    row.methods = {PayMethod::transfer, PayMethod::cash};
    row.hasProof = true;
    row.tipsReview = true;
    const QRectF box(0, 0, 800, kSaleRowHeight);
    QStringList keys, labels;
    for (const SaleRowMark &mark : saleRowMarks(row, box, en, u"DOP"_s)) {
        EXPECT_TRUE(box.contains(mark.box)) << mark.icon.toStdString();
        if (mark.key.isEmpty()) continue;
        keys << mark.key;
        labels << mark.label;
    }
    EXPECT_EQ(keys, (QStringList{u"sale-proof-sale_7"_s, u"sale-tips-review-sale_7"_s}));
    EXPECT_EQ(labels, (QStringList{u"Has transfer proof"_s, u"Tip to review"_s}));
    row.hasProof = false;
    row.tipsReview = false;
    for (const SaleRowMark &mark : saleRowMarks(row, box, en, u"DOP"_s)) EXPECT_TRUE(mark.key.isEmpty());
}

}  // namespace
}  // namespace ovra::test
