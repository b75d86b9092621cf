#pragma once

// The rules behind the product form, free of any screen: the draft the form fills from its fields, the checks
// that keep a draft from being sent, the create body and the change body, the internal EAN-13 codes and the photo
// shrinker.

#include "core/models/catalog.h"
#include "core/models/requests.h"
#include "core/money/money.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>

namespace ovra {

struct ProductDraft {
    QString name{};  // as typed
    std::optional<std::int64_t> priceMinor{};
    std::optional<std::int64_t> costMinor{};
    QString barcode{};  // as typed
    QString sku{};      // as typed
    std::optional<QString> categoryId{};
    SaleUnit saleUnit = SaleUnit::unit;
    bool taxExempt = false;
    std::optional<std::int64_t> stock{};  // the starting stock; none with variants
    bool isActive = true;
    std::optional<QString> photoUrl{};

    bool operator==(const ProductDraft &) const = default;
};

// The fields a draft can be refused for. `cost` and `stock` are refused only for a text that was typed and does
// not read as an amount or a whole number in range: an empty field is fine. A barcode is refused only for its
// length: a wrong check digit is a warning (see barcodeWarning), never a block.
enum class ProductField { name, price, barcode, sku, cost, stock };
using ProductFlags = std::set<ProductField>;

inline constexpr std::int64_t kMaxPriceMinor = 100000000000;  // one thousand million in major units
inline constexpr int kMaxNameLength = 120;
inline constexpr int kMaxCodeLength = 64;
inline constexpr std::int64_t kMaxStockUnits = 1000000;

// The checks of a draft; empty when it may be saved.
[[nodiscard]] ProductFlags validateProduct(const ProductDraft &draft);
// The same, with what the fields hold as typed: a cost or stock text that does not read is flagged too.
[[nodiscard]] ProductFlags validateProductTexts(const ProductDraft &draft, const QString &costText,
                                                const QString &stockText);

// POST "/pos/products".
[[nodiscard]] NewProduct buildProductBody(const ProductDraft &draft);
// PATCH "/pos/products/{id}": only what differs from `product` (a typed cost is always sent). May be empty.
[[nodiscard]] ProductChanges buildProductPatch(const CatalogProduct &product, const ProductDraft &draft);

// The trimmed text, or none when it is blank.
[[nodiscard]] std::optional<QString> blankToNull(const QString &text);

// "2" then eleven random digits then the check digit.
[[nodiscard]] QString generateInternalEan13();
// The EAN-13 check digit of the first 12 digits of `digits`.
[[nodiscard]] int ean13CheckDigit(const QString &digits);
// True for an all-digit code of a retail length (8, 12, 13 or 14) whose last digit is wrong.
[[nodiscard]] bool hasWrongCheckDigit(const QString &code);
// The warning under the barcode field: a code that was typed (it differs from the stored one) and whose check
// digit is wrong. A store's own code may be so on purpose, so it is said, never blocked.
[[nodiscard]] bool barcodeWarning(const QString &typed, const std::optional<QString> &stored);

// An amount in minor units as the text of an amount field: 15000 "150", 15050 "150.5", 15005 "150.05".
[[nodiscard]] QString amountFieldText(std::int64_t minor);
// A whole number of units as the keypad writes it (no sign); none for empty or anything else.
[[nodiscard]] std::optional<std::int64_t> parseWholeNumber(const QString &text);

// The line under the cost: what a unit earns (or loses) at the typed price and cost (clean amounts only).
struct MarginLine {
    bool belowCost = false;
    std::int64_t amountMinor = 0;  // the profit, or the loss as a positive amount
    QString percent{};             // "40", "66.7"; only for a profit
    bool operator==(const MarginLine &) const = default;
};
[[nodiscard]] std::optional<MarginLine> marginLine(const QString &priceText, const QString &costText);

// A photo the shrinker refuses.
class PhotoError final : public std::runtime_error {
public:
    enum class Kind { notAnImage, tooLarge };
    PhotoError(Kind kind, const char *message) : std::runtime_error(message), kind_(kind) {}
    [[nodiscard]] Kind kind() const { return kind_; }

private:
    Kind kind_;
};

inline constexpr qint64 kMaxPhotoBytes = 25LL * 1024 * 1024;   // no phone photo comes near this
inline constexpr qint64 kMaxPhotoPixels = 60LL * 1000 * 1000;  // 60 megapixels

// Decodes, turns upright, shrinks to `maxSide`, flattens onto white and encodes as JPEG. A plain function of its
// arguments, to be run off the UI thread. Throws PhotoError: "Not an image" for bytes that do not decode,
// tooLarge for a file or a picture beyond the limits above (refused before the pixels are decoded).
[[nodiscard]] QByteArray resizePhotoToJpeg(const QByteArray &bytes, int maxSide = 1200, int quality = 85);

}  // namespace ovra
