// The product form's rules and the variants logic, without any screen.

#include "core/models/json.h"
#include "features/catalog/product_rules.h"
#include "features/catalog/variants_logic.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

namespace ovra {
namespace {

using namespace Qt::StringLiterals;

// Calls the product form's free functions directly and compares plain values, with no rig, store
// or server in between. Tables drive the checks on validation, patches and amounts: a draft row
// changes a fresh copy of a known good draft, so rows cannot affect each other and each names just
// its own difference. Request bodies are compared as dumped JSON text, which pins the key order
// and the choice between an absent key and a null one. The photo checks encode small or plain
// pictures in memory, pass them through the shrinker and read the resulting JPEG back.
ProductDraft validDraft() {
    return ProductDraft{.name = u"Café Santo Domingo 1 lb"_s, .priceMinor = 25000};
}

// ---- Validation ----

struct DraftCase {
    // Becomes the suffix of the generated test name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char *name;
    std::function<void(ProductDraft &)> change;
    // The complete set expected back, not just one flag that must be among them.
    ProductFlags flags;
};

class ProductValidation : public ::testing::TestWithParam<DraftCase> {};

// Equality on the whole set makes a surplus flag fail as surely as a missing one.
TEST_P(ProductValidation, FlagsExactlyTheFieldsThatMayNotBeSent) {
    ProductDraft draft = validDraft();
    GetParam().change(draft);
    EXPECT_EQ(validateProduct(draft), GetParam().flags);
}

// Limits come in pairs, the last accepted value and the first refused one: 120 and 121 characters
// for a name, the top price and one minor unit more. The barcode of 64 with blanks is 67
// characters as typed and still passes, so the length has to be measured after trimming. A price
// of zero is valid, while a missing one is flagged.
INSTANTIATE_TEST_SUITE_P(
    Catalog, ProductValidation,
    ::testing::Values(
        DraftCase{"valid", [](ProductDraft &) {}, {}},
        DraftCase{"name_of_120", [](ProductDraft &d) { d.name = QString(120, u'a'); }, {}},
        DraftCase{"name_of_121", [](ProductDraft &d) { d.name = QString(121, u'a'); }, {ProductField::name}},
        DraftCase{"name_of_spaces", [](ProductDraft &d) { d.name = u"   "_s; }, {ProductField::name}},
        DraftCase{"price_zero", [](ProductDraft &d) { d.priceMinor = 0; }, {}},
        DraftCase{"price_missing", [](ProductDraft &d) { d.priceMinor.reset(); }, {ProductField::price}},
        DraftCase{"price_negative", [](ProductDraft &d) { d.priceMinor = -1; }, {ProductField::price}},
        DraftCase{"price_at_the_top", [](ProductDraft &d) { d.priceMinor = kMaxPriceMinor; }, {}},
        DraftCase{
            "price_above_the_top", [](ProductDraft &d) { d.priceMinor = kMaxPriceMinor + 1; }, {ProductField::price}},
        DraftCase{
            "barcode_64_with_blanks", [](ProductDraft &d) { d.barcode = u"  "_s + QString(64, u'A') + u" "_s; }, {}},
        DraftCase{"barcode_65", [](ProductDraft &d) { d.barcode = QString(65, u'A'); }, {ProductField::barcode}},
        DraftCase{"ean13_good", [](ProductDraft &d) { d.barcode = u"7501031311309"_s; }, {}},
        // A wrong check digit is a warning under the field, never a block (a store's own code may be so).
        DraftCase{"ean13_wrong_check_digit", [](ProductDraft &d) { d.barcode = u"7501031311308"_s; }, {}},
        DraftCase{"short_shop_code", [](ProductDraft &d) { d.barcode = u"12345"_s; }, {}},
        DraftCase{"sku_65", [](ProductDraft &d) { d.sku = QString(65, u'S'); }, {ProductField::sku}},
        DraftCase{"everything_wrong",
                  [](ProductDraft &d) {
                      // Three faults at once show that validation gathers every flag instead of
                      // stopping at the first.
                      d.name.clear();
                      d.priceMinor.reset();
                      d.sku = QString(70, u'S');
                  },
                  {ProductField::name, ProductField::price, ProductField::sku}}),
    [](const auto &info) { return std::string(info.param.name); });

struct TypedCase {
    const char *name;
    // Cost and stock are given as typed text, because a draft holding numbers could not express
    // input such as "abc" or "1.5".
    const char16_t *cost;
    const char16_t *stock;
    ProductFlags flags;
};

class TypedFields : public ::testing::TestWithParam<TypedCase> {};

// The draft itself is valid, so a flag in the result can only come from the two texts.
TEST_P(TypedFields, ACostOrStockThatDoesNotReadIsFlaggedAndAnEmptyOneIsNot) {
    const auto &c = GetParam();
    EXPECT_EQ(validateProductTexts(validDraft(), QString::fromUtf16(c.cost), QString::fromUtf16(c.stock)), c.flags);
}

// Each failing row spoils one text and leaves the other empty, which ties the flag to its field.
// The stock limit is inclusive: 1000000 passes and 1000001 is flagged.
INSTANTIATE_TEST_SUITE_P(Catalog, TypedFields,
                         ::testing::Values(TypedCase{"empty", u"", u"", {}}, TypedCase{"fine", u"60.50", u"12", {}},
                                           TypedCase{"cost_letters", u"abc", u"", {ProductField::cost}},
                                           TypedCase{"cost_negative", u"-5", u"", {ProductField::cost}},
                                           TypedCase{"cost_absurd", u"99999999999999", u"", {ProductField::cost}},
                                           TypedCase{"cost_comma", u"12,50", u"", {ProductField::cost}},
                                           TypedCase{"cost_third_decimal", u"150.555", u"", {ProductField::cost}},
                                           TypedCase{"cost_exponent", u"1e9", u"", {ProductField::cost}},
                                           TypedCase{"stock_comma", u"", u"1,000", {ProductField::stock}},
                                           TypedCase{"stock_letters", u"", u"diez", {ProductField::stock}},
                                           TypedCase{"stock_decimal", u"", u"1.5", {ProductField::stock}},
                                           TypedCase{"stock_negative", u"", u"-3", {ProductField::stock}},
                                           TypedCase{"stock_absurd", u"", u"1000001", {ProductField::stock}},
                                           TypedCase{"stock_at_the_top", u"", u"1000000", {}}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Bodies ----

TEST(ProductBodies, CreateBodyLeavesBlanksOutAndSendsAPlainUnitAsNull) {
    ProductDraft draft = validDraft();
    // Blanks alone count as no barcode, so the key is left out of the body just as it is for the
    // empty SKU below.
    draft.barcode = u"  "_s;
    draft.sku = u""_s;
    // The unit is written as an explicit null, while the unset cost, barcode, SKU, category and
    // photo have no key at all.
    const Json body = buildProductBody(draft).toJson();
    EXPECT_EQ(body.dump(), R"({"name":"Café Santo Domingo 1 lb","price_minor":25000,"sale_unit":null,)"
                           R"("tax_exempt":false,"stock":0,"is_active":true})");
}

TEST(ProductBodies, CreateBodyCarriesEverythingKnownInOrder) {
    ProductDraft draft = validDraft();
    // Name and barcode carry outer blanks here and appear without them in the expected body.
    draft.name = u"  Salami  "_s;
    draft.costMinor = 12000;
    draft.barcode = u" 7501031311309 "_s;
    draft.sku = u"SAL-1"_s;
    draft.categoryId = u"cat_1"_s;
    draft.saleUnit = SaleUnit::pound;
    draft.taxExempt = true;
    draft.stock = 7;
    draft.photoUrl = u"https://files.invalid/p.jpg"_s;
    EXPECT_EQ(buildProductBody(draft).toJson().dump(),
              R"({"name":"Salami","price_minor":25000,"cost_minor":12000,"barcode":"7501031311309","sku":"SAL-1",)"
              R"("category_id":"cat_1","sale_unit":"pound","tax_exempt":true,"stock":7,"is_active":true,)"
              R"("photo_url":"https://files.invalid/p.jpg"})");
}

// Returns a new value on each call, so the patch test can build its draft from one copy and
// compare against another. It has no SKU and sets no sale unit; those stay at their defaults.
CatalogProduct storedProduct() {
    return CatalogProduct{.id = u"p1"_s,
                          .name = u"Salami"_s,
                          .categoryId = u"cat_1"_s,
                          .photoUrl = u"https://files.invalid/old.jpg"_s,
                          .priceMinor = 25000,
                          .barcode = u"7501031311309"_s};
}

// A missing barcode or SKU becomes an empty string, the form a draft uses for a blank field. Unit,
// tax, stock and the active flag are not copied and keep the draft's defaults. That suits
// storedProduct(), which does not set them either; a stored product with other values would need
// them copied here, or an untouched draft would look changed.
ProductDraft draftOf(const CatalogProduct &p) {
    return ProductDraft{.name = p.name,
                        .priceMinor = p.priceMinor,
                        .barcode = p.barcode.value_or(QString()),
                        .sku = p.sku.value_or(QString()),
                        .categoryId = p.categoryId,
                        .photoUrl = p.photoUrl};
}

struct PatchCase {
    const char *name;
    std::function<void(ProductDraft &)> change;
    // The exact dumped patch; "{}" means that nothing would be changed.
    const char *json;
};

class ProductPatch : public ::testing::TestWithParam<PatchCase> {};

// In a patch an absent key leaves the stored value alone and a null clears it, so the exact text
// matters.
TEST_P(ProductPatch, SendsOnlyWhatChanged) {
    ProductDraft draft = draftOf(storedProduct());
    GetParam().change(draft);
    EXPECT_EQ(buildProductPatch(storedProduct(), draft).toJson().dump(), GetParam().json);
}

// Comparison happens after trimming: " Salami " equals the stored "Salami" and yields "{}".
// Clearing the barcode or category sends null, but dropping the photo sends nothing. A typed cost
// is sent even when it is 0, because zero is a value and not a blank.
INSTANTIATE_TEST_SUITE_P(
    Catalog, ProductPatch,
    ::testing::Values(
        PatchCase{"nothing", [](ProductDraft &) {}, "{}"},
        PatchCase{"name_with_blanks_only", [](ProductDraft &d) { d.name = u" Salami "_s; }, "{}"},
        PatchCase{"typed_cost_always_goes", [](ProductDraft &d) { d.costMinor = 0; }, R"({"cost_minor":0})"},
        PatchCase{"cleared_barcode", [](ProductDraft &d) { d.barcode = u" "_s; }, R"({"barcode":null})"},
        PatchCase{"cleared_category", [](ProductDraft &d) { d.categoryId.reset(); }, R"({"category_id":null})"},
        PatchCase{"unit_back_to_plain", [](ProductDraft &d) { d.saleUnit = SaleUnit::kilo; },
                  R"({"sale_unit":"kilo"})"},
        PatchCase{"new_photo", [](ProductDraft &d) { d.photoUrl = u"https://files.invalid/new.jpg"_s; },
                  R"({"photo_url":"https://files.invalid/new.jpg"})"},
        PatchCase{"no_photo_never_removes", [](ProductDraft &d) { d.photoUrl.reset(); }, "{}"},
        PatchCase{"price_and_off",
                  [](ProductDraft &d) {
                      d.priceMinor = 26000;
                      d.isActive = false;
                  },
                  R"({"price_minor":26000,"is_active":false})"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Codes and amounts ----

TEST(InternalCodes, EveryCodeHas13DigitsStartsWith2AndPassesItsCheckDigit) {
    // Many codes are drawn because one could end in the right digit by chance.
    for (int i = 0; i < 200; ++i) {
        const QString code = generateInternalEan13();
        // Stops the test on a wrong length, since back() below needs a string that is not empty.
        ASSERT_EQ(code.size(), 13);
        EXPECT_TRUE(code.startsWith(u'2'));
        // The helper gets all 13 digits here and only 12 in the next test, so it has to work from
        // the first 12 in both cases.
        EXPECT_EQ(code.back().digitValue(), ean13CheckDigit(code)) << code.toStdString();
        EXPECT_FALSE(hasWrongCheckDigit(code));
    }
}

TEST(InternalCodes, CheckDigitOfKnownCodes) {
    // Digits weigh 1 and 3 in turn from the left: 7+0+0+1+1+3 = 12, and 3 × (5+1+3+3+1+0) = 39.
    // The sum is 51, and 9 more reaches 60.
    EXPECT_EQ(ean13CheckDigit(u"750103131130"_s), 9);
    EXPECT_EQ(ean13CheckDigit(u"400638133393"_s), 1);
    // A sum that is already a multiple of ten must give 0, not 10.
    EXPECT_EQ(ean13CheckDigit(u"000000000000"_s), 0);
}

TEST(AmountFieldText, DropsZeroCentsAndOneTrailingZero) {
    EXPECT_EQ(amountFieldText(15000), u"150"_s);
    EXPECT_EQ(amountFieldText(15050), u"150.5"_s);
    // Only a zero at the end may go: 15005 keeps the one between the point and the 5.
    EXPECT_EQ(amountFieldText(15005), u"150.05"_s);
    EXPECT_EQ(amountFieldText(0), u"0"_s);
    // A server's lowest 64-bit price is written, not negated past the range (and no clean amount: it is refused).
    EXPECT_EQ(amountFieldText(std::numeric_limits<std::int64_t>::min()), u"-92233720368547758.08"_s);
    // The minus sign decides the answer before the size does, so the problem is notClean and not
    // tooLarge.
    EXPECT_EQ(readAmount(amountFieldText(std::numeric_limits<std::int64_t>::min()), 2, kMaxPriceMinor).problem,
              AmountProblem::notClean);
}

// Wherever a text is read as an amount, it is one clean amount or it is refused: nothing is dropped, nothing is
// rounded through a double.
struct ReadCase {
    const char *name;
    const char16_t *text;
    // 2 reads a price into minor units and 0 reads a whole stock count; the test also picks the
    // upper limit from it.
    int decimals;
    std::optional<std::int64_t> value;
    // Each row sets either the value or the problem, never both.
    std::optional<AmountProblem> problem;
};
class ReadAmounts : public ::testing::TestWithParam<ReadCase> {};
TEST_P(ReadAmounts, TakeOnlyOneCleanAmount) {
    const auto &c = GetParam();
    const std::int64_t max = c.decimals == 2 ? kMaxPriceMinor : kMaxStockUnits;
    // Both members are compared, so a refused text must also leave the value empty.
    EXPECT_EQ(readAmount(QString::fromUtf16(c.text), c.decimals, max),
              (AmountReading{.value = c.value, .problem = c.problem}));
}
using P = AmountProblem;
// Missing decimals are filled up, so "12.5" and "12.50" both read as 1250 and "12." as 1200. With
// no decimals allowed even a closing point is refused, as in "2.". The sixty digits do not fit in
// 64 bits and must come back as tooLarge instead of wrapping round to some accepted number.
INSTANTIATE_TEST_SUITE_P(
    Catalog, ReadAmounts,
    ::testing::Values(ReadCase{"empty", u" ", 2, std::nullopt, P::missing}, ReadCase{"whole", u"150", 2, 15000, {}},
                      ReadCase{"two_decimals", u"12.50", 2, 1250, {}}, ReadCase{"one_decimal", u"12.5", 2, 1250, {}},
                      ReadCase{"point_last", u"12.", 2, 1200, {}}, ReadCase{"blanks_around", u" 7 ", 2, 700, {}},
                      ReadCase{"leading_zeros", u"0009.05", 2, 905, {}},
                      ReadCase{"comma", u"12,50", 2, std::nullopt, P::notClean},
                      ReadCase{"thousands_comma", u"1,250.00", 2, std::nullopt, P::notClean},
                      ReadCase{"third_decimal", u"150.555", 2, std::nullopt, P::notClean},
                      ReadCase{"half_cent", u"1.005", 2, std::nullopt, P::notClean},
                      ReadCase{"negative", u"-5", 2, std::nullopt, P::notClean},
                      ReadCase{"plus", u"+5", 2, std::nullopt, P::notClean},
                      ReadCase{"exponent", u"1e9", 2, std::nullopt, P::notClean},
                      ReadCase{"letters", u"abc", 2, std::nullopt, P::notClean},
                      ReadCase{"blank_inside", u"1 000", 2, std::nullopt, P::notClean},
                      ReadCase{"point_first", u".5", 2, std::nullopt, P::notClean},
                      ReadCase{"arabic_indic_digit", u"\u0661", 2, std::nullopt, P::notClean},
                      ReadCase{"price_at_the_top", u"1000000000", 2, kMaxPriceMinor, {}},
                      ReadCase{"a_cent_above", u"1000000000.01", 2, std::nullopt, P::tooLarge},
                      ReadCase{"eleven_nines", u"99999999999", 2, std::nullopt, P::tooLarge},
                      ReadCase{"sixty_digits", u"999999999999999999999999999999999999999999999999999999999999", 2,
                               std::nullopt, P::tooLarge},
                      ReadCase{"stock", u"12", 0, 12, {}},
                      ReadCase{"stock_decimal", u"2.5", 0, std::nullopt, P::notClean},
                      ReadCase{"stock_point", u"2.", 0, std::nullopt, P::notClean},
                      ReadCase{"stock_comma", u"1,000", 0, std::nullopt, P::notClean},
                      ReadCase{"stock_negative", u"-3", 0, std::nullopt, P::notClean},
                      ReadCase{"stock_at_the_top", u"1000000", 0, 1000000, {}},
                      ReadCase{"stock_above", u"1000001", 0, std::nullopt, P::tooLarge}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BarcodeWarning, OnlyATypedCodeWithAWrongCheckDigit) {
    // The right check digit for 750103131130 is 9, so a final 8 warns.
    EXPECT_TRUE(barcodeWarning(u"7501031311308"_s, std::nullopt));
    EXPECT_FALSE(barcodeWarning(u"7501031311309"_s, std::nullopt));
    EXPECT_FALSE(barcodeWarning(u"12345"_s, std::nullopt));  // a shop's short code
    // The stored code nobody touched is not checked; typing another wrong one is.
    EXPECT_FALSE(barcodeWarning(u" 1234567890123 "_s, u"1234567890123"_s));
    // The right last digit here would be 8, so the stored code ending in 3 and the typed one
    // ending in 4 are both wrong; only the one that differs from the stored code warns.
    EXPECT_TRUE(barcodeWarning(u"1234567890124"_s, u"1234567890123"_s));
}

// The first text is the price and the second the cost. Without both, or with a price of zero,
// which no percentage can be taken of, there is no line.
TEST(MarginLine, EarnsLosesOrSaysNothing) {
    EXPECT_FALSE(marginLine(u""_s, u"60"_s));
    EXPECT_FALSE(marginLine(u"0"_s, u"60"_s));
    EXPECT_FALSE(marginLine(u"100"_s, u""_s));
    EXPECT_EQ(marginLine(u"100"_s, u"60"_s), (MarginLine{.amountMinor = 4000, .percent = u"40"_s}));
    // Earning 2 on a price of 3 is 66.66…%, rounded to one decimal, while the even 40 above is
    // written without one.
    EXPECT_EQ(marginLine(u"3"_s, u"1"_s), (MarginLine{.amountMinor = 200, .percent = u"66.7"_s}));
    // A loss is given as a positive amount, 80 − 50 = 30.00, with belowCost carrying the direction
    // and no percentage set.
    EXPECT_EQ(marginLine(u"50"_s, u"80"_s), (MarginLine{.belowCost = true, .amountMinor = 3000}));
}

// ---- Photos ----

QByteArray encoded(const QImage &image, const char *format) {
    // Declared before the buffer that writes into it, so it outlives that buffer.
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    // The format has to be named, because a buffer has no file suffix to tell it from.
    image.save(&sink, format);
    return out;
}

// The CRC-32 that PNG puts after each chunk, worked out bit by bit: it starts from all ones, uses
// the reversed polynomial and inverts the result.
quint32 pngCrc(const QByteArray &bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        // Where char is signed, a byte from 0x80 up would widen with its upper bits set and spoil
        // the sum; the cast prevents that.
        crc ^= static_cast<quint8>(byte);
        for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

// Also checks that the bytes really are a JPEG, so the cases that start from a PNG prove the
// conversion as well as the size.
QSize sizeOf(const QByteArray &jpeg) {
    QBuffer source;
    source.setData(jpeg);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    EXPECT_EQ(reader.format(), "jpeg");
    return reader.size();
}

TEST(PhotoShrinker, ShrinksByTheLongestSideAndNeverEnlarges) {
    // The longest side goes from 4000 to 1200, a factor of 0.3, which takes 3000 to 900.
    QImage wide(4000, 3000, QImage::Format_RGB32);
    wide.fill(Qt::red);
    EXPECT_EQ(sizeOf(resizePhotoToJpeg(encoded(wide, "JPEG"))), QSize(1200, 900));
    // Here the height is the longest side: 3000 to 1200 is 0.4, so the width becomes 400.
    QImage tall(1000, 3000, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    EXPECT_EQ(sizeOf(resizePhotoToJpeg(encoded(tall, "PNG"))), QSize(400, 1200));
    // Exactly at the limit, the size must come back unchanged.
    QImage square(1200, 1200, QImage::Format_RGB32);
    square.fill(Qt::green);
    EXPECT_EQ(sizeOf(resizePhotoToJpeg(encoded(square, "PNG"))), QSize(1200, 1200));
}

TEST(PhotoShrinker, TransparentAreasBecomeWhite) {
    QImage clear(40, 40, QImage::Format_ARGB32);
    // Transparent pixels have zero in their colour channels too, so merely dropping the alpha
    // would give black.
    clear.fill(Qt::transparent);
    const QByteArray jpeg = resizePhotoToJpeg(encoded(clear, "PNG"));
    const QImage back = QImage::fromData(jpeg);
    // The margin below 255 leaves room for JPEG's lossy coding.
    EXPECT_GT(qRed(back.pixel(20, 20)), 245);
    EXPECT_GT(qBlue(back.pixel(20, 20)), 245);
}

TEST(PhotoShrinker, RefusesWhatIsNotAnImageAndWhatIsTooLarge) {
    try {
        (void)resizePhotoToJpeg("%PDF-1.4 not a picture");
        // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW
        // because the error's kind and text are checked too.
        FAIL();
    } catch (const PhotoError &e) {
        EXPECT_EQ(e.kind(), PhotoError::Kind::notAnImage);
        EXPECT_STREQ(e.what(), "Not an image");
    }
    // 50 MB of anything is refused before it is decoded.
    EXPECT_THROW((void)resizePhotoToJpeg(QByteArray(50 * 1024 * 1024, 'x')), PhotoError);
    // A 20,000 × 20,000 picture is refused from its header: its pixels would take 1.6 GB.
    QImage huge(1, 1, QImage::Format_RGB32);
    // A real 1 × 1 file whose header is then rewritten, so the test never has to hold the huge
    // picture itself.
    QByteArray png = encoded(huge, "PNG");
    // IHDR width and height sit at bytes 16 to 23.
    const auto put = [&png](int at, quint32 v) {
        // PNG stores numbers with the highest byte first: 20000 is 0x4E20 and is written as 00 00
        // 4E 20.
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
    };
    put(16, 20000);
    put(20, 20000);
    // Must follow both size writes, since it covers them. The 17 bytes from 12 are the 4 of the
    // type and the 13 of the data, which puts the CRC at 29. With a stale CRC the header could be
    // rejected as damaged before its size counts.
    put(29, pngCrc(png.mid(12, 17)));  // the chunk's CRC over its type and data
    try {
        (void)resizePhotoToJpeg(png);
        FAIL();
    } catch (const PhotoError &e) {
        // The kind shows that the size caused the refusal and not an unreadable file.
        EXPECT_EQ(e.kind(), PhotoError::Kind::tooLarge);
    }
}

}  // namespace
}  // namespace ovra
