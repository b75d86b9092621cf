/*
 * Carries a product from typed texts to request bodies, with the helpers the form needs around
 * that: code digits, amount texts, the margin line and the photo shrinker. The functions keep no
 * state between calls and work on their arguments alone, except that a generated code draws on the
 * system's random source. Names and codes are trimmed both in the checks and in the bodies, so a
 * length is judged on the text that is sent. The checks belong before the bodies, because a body
 * is built from any draft, even one without a price.
 */
#include "features/catalog/product_rules.h"

#include "core/hardware/scanner/barcode_check.h"
#include "core/money/money.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace ovra {

namespace {

// A price that is missing counts as out of range too, which is how an empty or unreadable price
// field gets flagged. Both ends are allowed: 0 and kMaxPriceMinor pass.
bool productPriceOutOfRange(const std::optional<std::int64_t> &minor) {
    return !minor || *minor < 0 || *minor > kMaxPriceMinor;
}

}  // namespace

std::optional<QString> blankToNull(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// Sizes count UTF-16 units after trimming, so a character outside the basic plane uses two of the
// 120 a name may have.
ProductFlags validateProduct(const ProductDraft &draft) {
    ProductFlags flags;
    const QString name = draft.name.trimmed();
    if (name.isEmpty() || name.size() > kMaxNameLength) flags.insert(ProductField::name);
    if (productPriceOutOfRange(draft.priceMinor)) flags.insert(ProductField::price);
    if (draft.barcode.trimmed().size() > kMaxCodeLength) flags.insert(ProductField::barcode);
    if (draft.sku.trimmed().size() > kMaxCodeLength) flags.insert(ProductField::sku);
    return flags;
}

ProductFlags validateProductTexts(const ProductDraft &draft, const QString &costText, const QString &stockText) {
    ProductFlags flags = validateProduct(draft);
    // An empty cost or stock reads as `missing` and is let through; any other problem flags the
    // field. The price needs no such step, since validateProduct already refuses a draft without
    // one.
    const auto typedWrong = [](const AmountReading &reading) {
        return reading.problem && *reading.problem != AmountProblem::missing;
    };
    if (typedWrong(readAmount(costText, 2, kMaxPriceMinor))) flags.insert(ProductField::cost);
    if (typedWrong(readAmount(stockText, 0, kMaxStockUnits))) flags.insert(ProductField::stock);
    return flags;
}

// A missing price or stock becomes 0 here, so an unchecked draft without a price would turn into a
// free product. Run the checks first.
NewProduct buildProductBody(const ProductDraft &draft) {
    return NewProduct{.name = draft.name.trimmed(),
                      .priceMinor = draft.priceMinor.value_or(0),
                      .costMinor = draft.costMinor,
                      .barcode = blankToNull(draft.barcode),
                      .sku = blankToNull(draft.sku),
                      .categoryId = draft.categoryId,
                      .saleUnit = draft.saleUnit,
                      .taxExempt = draft.taxExempt,
                      .stock = draft.stock.value_or(0),
                      .isActive = draft.isActive,
                      .photoUrl = draft.photoUrl};
}

// A field left unset in the result means "leave it as it is". The draft's stock is not compared or
// carried here.
ProductChanges buildProductPatch(const CatalogProduct &product, const ProductDraft &draft) {
    ProductChanges changes;
    const QString name = draft.name.trimmed();
    if (name != product.name) changes.name = name;
    if (draft.priceMinor && *draft.priceMinor != product.priceMinor) changes.priceMinor = draft.priceMinor;
    if (draft.costMinor) changes.costMinor = draft.costMinor;
    // Three cases must stay apart: unset is no change, set with a text is a new barcode, and set
    // with none clears the stored one. std::in_place builds the outer value around `barcode` even
    // when `barcode` itself is none. The SKU and the category work the same way.
    if (const auto barcode = blankToNull(draft.barcode); barcode != product.barcode)
        changes.barcode = Clearable<QString>(std::in_place, barcode);
    if (const auto sku = blankToNull(draft.sku); sku != product.sku)
        changes.sku = Clearable<QString>(std::in_place, sku);
    if (draft.categoryId != product.categoryId)
        changes.categoryId = Clearable<QString>(std::in_place, draft.categoryId);
    if (draft.saleUnit != product.saleUnit) changes.saleUnit = draft.saleUnit;
    if (draft.taxExempt != product.taxExempt) changes.taxExempt = draft.taxExempt;
    if (draft.isActive != product.isActive) changes.isActive = draft.isActive;
    // A draft without a photo address leaves the stored photo alone, so a photo can be replaced
    // here but not removed.
    if (draft.photoUrl && draft.photoUrl != product.photoUrl) changes.photoUrl = draft.photoUrl;
    return changes;
}

// Weights run 1, 3, 1, 3 from the left. For "200000000001" the sum is 2 + 3 * 1 = 5, so the digit
// is 5. The outer % 10 turns the 10 of a sum that ends in 0 into 0. A character that is not a
// digit adds nothing.
int ean13CheckDigit(const QString &digits) {
    int sum = 0;
    for (int i = 0; i < 12 && i < digits.size(); ++i) {
        const int digit = digits.at(i).digitValue();
        sum += (i % 2 == 1 ? 3 : 1) * (digit < 0 ? 0 : digit);
    }
    return (10 - sum % 10) % 10;
}

QString generateInternalEan13() {
    QString code = QStringLiteral("2");
    QRandomGenerator *secure = QRandomGenerator::system();
    for (int i = 0; i < 11; ++i) code += QChar(u'0' + static_cast<char16_t>(secure->bounded(10)));
    // By now the code has its 12 characters, exactly what ean13CheckDigit reads; computing the
    // digit earlier would give one for a shorter code.
    code += QChar(u'0' + static_cast<char16_t>(ean13CheckDigit(code)));
    return code;
}

bool hasWrongCheckDigit(const QString &code) {
    const qsizetype length = code.size();
    if (length != 8 && length != 12 && length != 13 && length != 14) return false;
    // Compared with the ASCII digits on purpose: QChar::isDigit would also accept digits of other
    // scripts.
    for (const QChar c : code)
        if (c < u'0' || c > u'9') return false;
    // Eight digits may be a UPC-E or an EAN-8 code, which compute the check digit differently. A
    // code that passes either way is not wrong.
    if (length == 8 && upcECheckDigitValid(code)) return false;
    return !gtinCheckDigitValid(code);
}

bool barcodeWarning(const QString &typed, const std::optional<QString> &stored) {
    const QString code = typed.trimmed();
    // An untouched code stays quiet even when its digit is wrong; without a stored code, an empty
    // field counts as untouched.
    if (code == stored.value_or(QString()).trimmed()) return false;
    return hasWrongCheckDigit(code);
}

QString amountFieldText(std::int64_t minor) {
    // The magnitude in unsigned arithmetic: the lowest 64-bit value has no positive counterpart.
    const bool negative = minor < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(minor) : static_cast<std::uint64_t>(minor);
    QString text = QString::number(magnitude / 100);
    const std::uint64_t cents = magnitude % 100;
    if (cents != 0) {
        // Padding comes first so that 5 cents become "05" and not "5", which would read as 50.
        // Then 50 cents lose their last zero and give ".5".
        QString part = QStringLiteral("%1").arg(static_cast<int>(cents), 2, 10, QLatin1Char('0'));
        if (part.endsWith(QLatin1Char('0'))) part.chop(1);
        text += QLatin1Char('.') + part;
    }
    return negative ? QLatin1Char('-') + text : text;
}

std::optional<std::int64_t> parseWholeNumber(const QString &text) {
    return cleanAmount(text, 0, std::numeric_limits<std::int64_t>::max());
}

std::optional<MarginLine> marginLine(const QString &priceText, const QString &costText) {
    const auto price = cleanAmount(priceText, 2, kMaxPriceMinor);
    const auto cost = cleanAmount(costText, 2, kMaxPriceMinor);
    // The price check also keeps the division below from dividing by zero.
    if (!price || !cost || *price <= 0) return std::nullopt;
    const std::int64_t profit = *price - *cost;
    if (profit < 0) return MarginLine{.belowCost = true, .amountMinor = -profit};
    // A price of 15000 and a cost of 5000 give 66.666, rounded to 66.7 and shown with its decimal.
    // A cost of 9000 gives exactly 40, shown as "40" without ".0".
    const double percent = static_cast<double>(profit) * 100.0 / static_cast<double>(*price);
    const double tenths = std::round(percent * 10.0) / 10.0;
    const bool whole = std::fabs(tenths - std::round(tenths)) < 1e-9;
    return MarginLine{.belowCost = false,
                      .amountMinor = profit,
                      .percent = whole ? QString::number(static_cast<qlonglong>(std::llround(tenths)))
                                       : QString::number(tenths, 'f', 1)};
}

QByteArray resizePhotoToJpeg(const QByteArray &bytes, int maxSide, int quality) {
    if (bytes.size() > kMaxPhotoBytes) throw PhotoError(PhotoError::Kind::tooLarge, "Photo too large");
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setAutoTransform(true);  // the orientation tag turns the pixels upright
    // The header says how big the picture is: a huge one is refused before its pixels take any memory.
    const QSize declared = reader.size();
    // The width is widened to 64 bits before multiplying, so a huge declared size cannot overflow
    // and slip under the limit.
    if (declared.isValid() && static_cast<qint64>(declared.width()) * declared.height() > kMaxPhotoPixels)
        throw PhotoError(PhotoError::Kind::tooLarge, "Photo too large");
    QImage image = reader.read();
    if (image.isNull()) throw PhotoError(PhotoError::Kind::notAnImage, "Not an image");
    if (image.width() > maxSide || image.height() > maxSide) {
        // The longer side is set to maxSide and the other follows: 4000 x 3000 becomes 1200 x 900
        // at the default. Smaller pictures are not enlarged.
        image = image.width() < image.height() ? image.scaledToHeight(maxSide, Qt::SmoothTransformation)
                                               : image.scaledToWidth(maxSide, Qt::SmoothTransformation);
    }
    // JPEG has no transparency, so the picture is painted over white first.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    if (!image.save(&sink, "JPEG", quality)) throw PhotoError(PhotoError::Kind::notAnImage, "Not an image");
    // A deep copy, so the result shares no memory with the buffer that `sink` still has open.
    return QByteArray(out.constData(), out.size());
}

}  // namespace ovra
