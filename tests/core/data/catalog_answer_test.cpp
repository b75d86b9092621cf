// The catalog answer read from its body, product by product: the same catalog as reading the whole answer first, or
// nothing (for the caller's usual reading) when the body is not a plain success.

#include "core/data/catalog_answer.h"
#include "core/models/json.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace ovra {
namespace {

using rules::recordList;

// What the register read before: the whole answer decoded, then the catalog from its data.
CatalogDelta readWhole(const std::string &body) {
    // Serves as the yardstick for the tests below, so it should stay a plain full parse and not
    // call the reader under test.
    const Json envelope = parseJson(body);
    const auto data = envelope.find("data");
    // A missing "data" and a null one both read as an empty object, which the "null_data" case
    // relies on. Anything else goes to fromJson as it is.
    return CatalogDelta::fromJson(data == envelope.end() || data->is_null() ? Json::object() : *data);
}

// Has objects and arrays nested inside a variant, each with brackets of its own, so a reader that
// takes products one by one must find where the outer object really ends. The accented name covers
// text beyond ASCII.
const char *const kProduct =
    R"({"id":"p1","name":"Café Santo Domingo","category_id":"c1","price_minor":12500,"barcode":"7501",)"
    R"("variants":[{"id":"v1","label":"S","price_minor":100,"selections":[{"attribute_id":"a","value_id":"b"}]}]})";

struct AnswerCase {
    const char *name;
    std::string body;
};

class CatalogAnswerReads : public ::testing::TestWithParam<AnswerCase> {};

// The reader empties the body it is given when it succeeds, so it works on a copy and the
// comparison parses the untouched parameter.
TEST_P(CatalogAnswerReads, TheSameCatalogAsTheWholeAnswer) {
    QByteArray body = QByteArray::fromStdString(GetParam().body);
    const auto read = readCatalogAnswer(200, body);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, readWhole(GetParam().body));
    EXPECT_TRUE(body.isEmpty());  // released once read
}

// Beyond the ordinary answer, the cases cover products that come before the other fields, list
// items that are not objects (skipped), and "products" keys outside the data's top level, which
// must not be taken for the catalog's own list.
INSTANTIATE_TEST_SUITE_P(
    CatalogAnswer, CatalogAnswerReads,
    ::testing::Values(
        AnswerCase{"whole", std::string(R"({"data":{"business":{"itbis_rate":0.18,"name":"Colmado"},"settings":{},)") +
                                R"("version":7,"full":true,"categories":[{"id":"c1","name":"Bebidas","position":1}],)" +
                                R"("products":[)" + kProduct + "," + kProduct +
                                R"(],"removed_product_ids":["old"]},"request_id":"r"})"},
        AnswerCase{"products_first_and_other_items_skipped",
                   std::string(R"({"data":{"products":[1,"x",[{"id":"no"}],null,)") + kProduct +
                       R"(],"version":3,"full":false}})"},
        AnswerCase{"products_elsewhere_stay_where_they_are",
                   std::string(R"({"meta":{"products":[{"id":"m"}]},"data":{"version":2,"extra":{"products":[)") +
                       kProduct + R"(]},"products":[)" + kProduct + "]}}"},
        AnswerCase{"no_products", R"({"data":{"version":1}})"}, AnswerCase{"null_data", R"({"data":null})"}),
    [](const auto &info) { return std::string(info.param.name); });

// Covers an error beside usable data, a failing status, data that is a list, a list at the root, a
// body cut short and an empty one. Each gives no value instead of an exception.
TEST(CatalogAnswer, LeavesEverythingButAPlainSuccessToTheUsualReading) {
    for (const auto &[status, text] : std::vector<std::pair<int, std::string>>{
             {200, R"({"error":{"code":"SESSION_EXPIRED","message":"x"},"data":{"version":1}})"},
             {503, R"({"data":{"version":1}})"},
             {200, R"({"data":[1,2]})"},
             {200, R"([{"data":{}}])"},
             {200, R"({"data":{"products":[)"},
             {200, ""}}) {
        SCOPED_TRACE(text);
        QByteArray body = QByteArray::fromStdString(text);
        EXPECT_FALSE(readCatalogAnswer(status, body).has_value());
        EXPECT_EQ(body.toStdString(), text);  // kept for that reading
    }
}

// The first product is fine and the second has no id, so the failure comes after part of the list
// was read. It must surface as an exception, not as a shorter catalog.
TEST(CatalogAnswer, AProductThatDoesNotReadFailsTheWholeAnswerAsBefore) {
    const std::string text = std::string(R"({"data":{"version":1,"products":[)") + kProduct + R"(,{"name":"no id"}]}})";
    QByteArray body = QByteArray::fromStdString(text);
    std::string before;
    try {
        (void)readWhole(text);
    } catch (const std::exception &e) {
        before = e.what();
    }
    // Makes sure the full reading really failed; otherwise the comparison below would have no
    // message to compare with.
    ASSERT_FALSE(before.empty());
    try {
        (void)readCatalogAnswer(200, body);
        // Records a failure without throwing, so the handler below does not run for it.
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(std::string(e.what()), before);
    }
}

// The stock answer, read item by item: the levels reading the whole answer's "items" gives, or nothing.
TEST(StockAnswer, TheSameLevelsAsTheWholeAnswer) {
    // The same fallback as readWhole: missing or null data becomes an empty object, from which no
    // items are read.
    const auto whole = [](const std::string &text) {
        const Json envelope = parseJson(text);
        const auto data = envelope.find("data");
        return recordList<StockItem>(data == envelope.end() || data->is_null() ? Json::object() : *data, "items");
    };
    // The first text mixes a null variant, a negative level (-3, kept as it is) and items that are
    // not objects. In the second, the only filled list sits under "extra", so the right answer is
    // empty.
    for (
        const std::string text : {
            R"({"data":{"items":[{"product_id":"p1","variant_id":null,"stock":12},)"
            R"({"product_id":"p2","variant_id":"v2","stock":-3},1,null,{"product_id":"p3","stock":0}]},"request_id":"r"})",
            R"({"data":{"extra":{"items":[{"product_id":"x","stock":1}]},"items":[]}})",
            R"({"data":{"since":"2026-01-01T00:00:00Z"}})",
            R"({"data":null})",
        }) {
        SCOPED_TRACE(text);
        QByteArray body = QByteArray::fromStdString(text);
        const auto read = readStockAnswer(200, body);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, whole(text));
        EXPECT_TRUE(body.isEmpty());
    }
    for (const auto &[status, text] :
         std::vector<std::pair<int, std::string>>{{200, R"({"error":{"code":"SESSION_EXPIRED","message":"x"}})"},
                                                  {500, R"({"data":{"items":[]}})"},
                                                  {200, R"({"data":[]})"},
                                                  {200, R"({"data":{"items":[)"}}) {
        SCOPED_TRACE(text);
        QByteArray body = QByteArray::fromStdString(text);
        EXPECT_FALSE(readStockAnswer(status, body).has_value());
        // The refused body must stay byte for byte, since the caller still has to read it.
        EXPECT_EQ(body.toStdString(), text);
    }
    // An item without a product id throws even though the one before it is complete.
    QByteArray noId = R"({"data":{"items":[{"product_id":"p1","stock":1},{"stock":2}]}})";
    EXPECT_THROW((void)readStockAnswer(200, noId), std::exception);
}

}  // namespace
}  // namespace ovra
