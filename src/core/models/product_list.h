#pragma once

// Catalog products packed for the sell screen. A large catalog is read from the local store once and then kept in
// memory for every list and search, so each product is kept small: its numbers and flags in one fixed record, its
// texts one after the other in a buffer shared by many products, its variants in records of their own. Records never
// change once written; a list of products is a list of records that keeps the storage they live in alive, so lists
// are shared between whoever reads them without copying a product. The full CatalogProduct is made on demand.

#include "core/models/catalog.h"
#include "core/models/deref_iterator.h"

#include <QString>
#include <QStringView>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ovra {

class ProductPool;

namespace detail {
// The texts of one record, one after the other: each is its length (one unit below 0x8000, otherwise two units,
// 0x8000 | the high bits, then the low 16 bits) followed by its UTF-16 units; a missing text is the one unit 0xFFFF.
[[nodiscard]] std::optional<QStringView> packedText(const char16_t *run, std::size_t index);
}  // namespace detail

// One packed variant.
class VariantRecord final {
public:
    [[nodiscard]] QStringView id() const { return *detail::packedText(texts_, 0); }
    [[nodiscard]] QStringView label() const { return *detail::packedText(texts_, 1); }
    [[nodiscard]] std::int64_t priceMinor() const { return priceMinor_; }
    [[nodiscard]] std::optional<std::int64_t> stock() const;
    [[nodiscard]] std::optional<QStringView> barcode() const { return detail::packedText(texts_, 2); }
    [[nodiscard]] std::optional<QStringView> sku() const { return detail::packedText(texts_, 3); }
    [[nodiscard]] bool isActive() const { return (flags_ & kActive) != 0; }
    [[nodiscard]] CatalogVariant toVariant() const;

private:
    friend class ProductPool;
    static constexpr std::uint8_t kHasStock = 1, kActive = 2;

    const char16_t *texts_ = nullptr;  // id, label, barcode, SKU, then attribute and value of each selection
    std::int64_t priceMinor_ = 0;
    std::int64_t stock_ = 0;
    std::uint32_t selections_ = 0;
    std::uint8_t flags_ = 0;
};

// One packed product, read like a CatalogProduct.
class ProductRecord final {
public:
    [[nodiscard]] QStringView id() const { return *detail::packedText(texts_, 0); }
    [[nodiscard]] QStringView name() const { return *detail::packedText(texts_, 1); }
    [[nodiscard]] std::optional<QStringView> categoryId() const { return detail::packedText(texts_, 2); }
    [[nodiscard]] std::optional<QStringView> photoUrl() const { return detail::packedText(texts_, 3); }
    [[nodiscard]] std::optional<QStringView> barcode() const { return detail::packedText(texts_, 4); }
    [[nodiscard]] std::optional<QStringView> sku() const { return detail::packedText(texts_, 5); }
    [[nodiscard]] std::int64_t priceMinor() const { return priceMinor_; }
    [[nodiscard]] std::optional<std::int64_t> offerPriceMinor() const;
    [[nodiscard]] SaleUnit saleUnit() const { return static_cast<SaleUnit>(saleUnit_); }
    [[nodiscard]] bool taxExempt() const { return (flags_ & kTaxExempt) != 0; }
    [[nodiscard]] std::optional<std::int64_t> stock() const;
    [[nodiscard]] bool trackStock() const { return (flags_ & kTrackStock) != 0; }
    [[nodiscard]] bool isActive() const { return (flags_ & kActive) != 0; }
    [[nodiscard]] bool is86() const { return (flags_ & kIs86) != 0; }
    [[nodiscard]] std::span<const VariantRecord> variants() const { return {variants_, variantCount_}; }
    // The same rules as CatalogProduct's.
    [[nodiscard]] bool hasVariants() const;
    [[nodiscard]] bool lowStock() const;
    // Whether the product belongs to that category.
    [[nodiscard]] bool inCategory(const QString &categoryId) const;
    [[nodiscard]] CatalogProduct toProduct() const;

private:
    friend class ProductPool;
    static constexpr std::uint16_t kHasOffer = 1, kHasStock = 2, kTaxExempt = 4, kTrackStock = 8, kActive = 16,
                                   kIs86 = 32;

    const char16_t *texts_ = nullptr;  // id, name, category id, photo URL, barcode, SKU
    const VariantRecord *variants_ = nullptr;
    std::int64_t priceMinor_ = 0;
    std::int64_t offerPriceMinor_ = 0;
    std::int64_t stock_ = 0;
    std::uint32_t variantCount_ = 0;
    std::uint16_t flags_ = 0;
    std::uint8_t saleUnit_ = 0;
};

// Where packed products live. Records and texts are appended to chunks that never move or change, so a record stays
// valid, and may be read from any thread, for as long as the pool lives. One thread adds to a pool at a time.
class ProductPool final {
public:
    ProductPool() = default;
    // A large pool (a whole catalog replaced by a newer one) has its heap given back to the system as it goes.
    ~ProductPool();
    ProductPool(const ProductPool &) = delete;
    ProductPool &operator=(const ProductPool &) = delete;

    const ProductRecord &add(const CatalogProduct &product);
    // The same product in this pool (from another one, or this one), its texts copied as they are.
    const ProductRecord &copy(const ProductRecord &record);
    // A new record for `record` (of this pool) with other stock levels: the product's own when `stock` is given,
    // and the variants' at the given indices. Its texts are the old record's, not copied.
    const ProductRecord &restock(const ProductRecord &record, std::optional<std::int64_t> stock,
                                 const std::vector<std::pair<std::size_t, std::int64_t>> &variantStock);
    // Roughly what the pool holds, in bytes.
    [[nodiscard]] std::size_t bytes() const { return bytes_; }

private:
    template <typename T>
    struct Chunks {
        std::vector<std::unique_ptr<T[]>> chunks;
        std::size_t used = 0;      // in the last chunk
        std::size_t capacity = 0;  // of the last chunk
    };
    template <typename T>
    T *take_(Chunks<T> &chunks, std::size_t count, std::size_t chunkSize);
    const char16_t *packTexts_(const std::vector<std::optional<QStringView>> &texts);
    const char16_t *copyRun_(const char16_t *run, std::size_t count);

    Chunks<ProductRecord> records_;
    Chunks<VariantRecord> variants_;
    Chunks<char16_t> units_;
    std::size_t bytes_ = 0;
};

// An immutable list of packed products, in order; copies share it. Two lists compare equal when they are the same
// list (or both are empty): they are told apart by identity, never by comparing products.
class ProductList final {
    using Records = std::vector<const ProductRecord *>;

public:
    using const_iterator = DerefIterator<ProductRecord, Records::const_iterator>;
    using iterator = const_iterator;
    using value_type = ProductRecord;
    using size_type = std::size_t;

    ProductList() = default;
    // The records, all of `pool`, which the list keeps alive.
    ProductList(std::shared_ptr<const ProductPool> pool, std::vector<const ProductRecord *> records);
    // Plain products packed into a pool of the list's own (small lists, stores kept in memory).
    [[nodiscard]] static ProductList of(const std::vector<CatalogProduct> &products);

    [[nodiscard]] std::size_t size() const { return data_ ? data_->records.size() : 0; }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] const ProductRecord &operator[](std::size_t i) const { return *data_->records[i]; }
    [[nodiscard]] const ProductRecord &front() const { return *data_->records.front(); }
    [[nodiscard]] const ProductRecord &back() const { return *data_->records.back(); }
    [[nodiscard]] const_iterator begin() const;
    [[nodiscard]] const_iterator end() const;

    // The products `keep` holds for, in order, sharing this list's storage.
    template <typename Keep>
    [[nodiscard]] ProductList filtered(Keep &&keep) const {
        if (!data_) return {};
        Records kept;
        kept.reserve(data_->records.size());
        for (const ProductRecord *record : data_->records) {
            if (keep(*record)) kept.push_back(record);
        }
        return ProductList(data_->pool, std::move(kept));
    }
    // Records of this list's storage (found in it, say), as a list of their own.
    [[nodiscard]] ProductList sharing(std::vector<const ProductRecord *> records) const;
    // The first product with that id; null when there is none. The first call indexes the list.
    [[nodiscard]] const ProductRecord *find(QStringView productId) const;
    [[nodiscard]] std::vector<CatalogProduct> toProducts() const;

    friend bool operator==(const ProductList &a, const ProductList &b) {
        return a.data_ == b.data_ || (a.empty() && b.empty());
    }

private:
    struct ViewHash {
        std::size_t operator()(QStringView text) const noexcept;
    };
    struct Data {
        std::shared_ptr<const ProductPool> pool;
        Records records;
        mutable std::once_flag indexed;
        mutable std::unordered_map<QStringView, const ProductRecord *, ViewHash> byId;
    };
    std::shared_ptr<const Data> data_;
};

}  // namespace ovra
