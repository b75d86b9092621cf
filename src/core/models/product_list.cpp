/*
 * Packs catalog products into fixed-size records and runs of UTF-16 units, and hands them out
 * again as views, lists or full CatalogProduct values. ProductPool writes: it carves records,
 * variants and texts out of chunks, packing a product's variants before the product that points at
 * them. The records read: each text accessor walks the run from its start through packedText, so
 * the order in which add() packs texts is the index the accessors rely on. ProductList holds
 * pointers to records together with a shared hold on their pool, and builds its id index on the
 * first find().
 */
#include "core/models/product_list.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>

namespace ovra {

namespace {

// Has the 0x8000 bit set too, so readers must test for it before testing that bit, or a missing
// text would be taken for a very long one.
constexpr char16_t kNoText = 0xFFFF;
constexpr std::size_t kRecordChunk = 1024;
constexpr std::size_t kVariantChunk = 1024;
constexpr std::size_t kTextChunk = 64 * 1024;  // units

// How many units one packed text takes, its length prefix included.
std::size_t packedSize(const std::optional<QStringView> &text) {
    // The count must match what packTexts_ writes: a missing text takes 1 unit, "abc" takes 1 + 3
    // = 4, and a text of 40000 units takes 2 + 40000.
    if (!text) return 1;
    const auto n = static_cast<std::size_t>(text->size());
    return (n < 0x8000 ? 1 : 2) + n;
}

// How many units the first `count` texts of a run take.
std::size_t runSize(const char16_t *run, std::size_t count) {
    // Nothing in a run marks its end, so `count` must not exceed the number of texts packed there.
    const char16_t *at = run;
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = *at;
        if (unit == kNoText) {
            ++at;
        } else if (unit & 0x8000) {
            // For a text of 70000 units the prefix is 0x8001, 0x1170: (1 << 16) | 4464 = 70000.
            const std::size_t n = (std::size_t(unit & 0x7FFF) << 16) | at[1];
            at += 2 + n;
        } else {
            at += 1 + unit;
        }
    }
    return static_cast<std::size_t>(at - run);
}

// Makes a copy that no longer depends on the pool, keeping a missing text missing rather than
// empty.
std::optional<QString> owned(const std::optional<QStringView> &text) {
    if (!text) return std::nullopt;
    return text->toString();
}

}  // namespace

namespace detail {

// Skips the `index` texts before the wanted one, so later texts cost more to reach. The view
// points into the run and is valid only as long as the run's storage.
std::optional<QStringView> packedText(const char16_t *run, std::size_t index) {
    const char16_t *at = run + runSize(run, index);
    const char16_t unit = *at;
    if (unit == kNoText) return std::nullopt;
    if (unit & 0x8000) {
        const std::size_t n = (std::size_t(unit & 0x7FFF) << 16) | at[1];
        return QStringView(at + 2, static_cast<qsizetype>(n));
    }
    return QStringView(at + 1, static_cast<qsizetype>(unit));
}

}  // namespace detail

// ---- VariantRecord ----

std::optional<std::int64_t> VariantRecord::stock() const {
    // stock_ is 0 both for no units and for an unknown level; the flag tells them apart.
    if (!(flags_ & kHasStock)) return std::nullopt;
    return stock_;
}

CatalogVariant VariantRecord::toVariant() const {
    CatalogVariant v;
    v.id = id().toString();
    v.label = label().toString();
    v.priceMinor = priceMinor_;
    v.stock = stock();
    v.barcode = owned(barcode());
    v.sku = owned(sku());
    v.isActive = isActive();
    v.selections.reserve(selections_);
    for (std::size_t i = 0; i < selections_; ++i) {
        // The four fixed texts come first, so the second selection (i = 1) has its attribute at 6
        // and its value at 7.
        v.selections.push_back(VariantSelection{detail::packedText(texts_, 4 + 2 * i)->toString(),
                                                detail::packedText(texts_, 5 + 2 * i)->toString()});
    }
    return v;
}

// ---- ProductRecord ----

std::optional<std::int64_t> ProductRecord::offerPriceMinor() const {
    if (!(flags_ & kHasOffer)) return std::nullopt;
    return offerPriceMinor_;
}

std::optional<std::int64_t> ProductRecord::stock() const {
    if (!(flags_ & kHasStock)) return std::nullopt;
    return stock_;
}

// Only active variants count: a product whose variants are all inactive answers false, although
// variants() still lists them.
bool ProductRecord::hasVariants() const {
    const auto all = variants();
    return std::any_of(all.begin(), all.end(), [](const VariantRecord &v) { return v.isActive(); });
}

// An unknown stock counts as 0 and so is not low; neither is a stock of 0 or less. The range is 1
// to 5, both included.
bool ProductRecord::lowStock() const {
    const std::int64_t units = stock().value_or(0);
    return trackStock() && !is86() && units >= 1 && units <= 5;
}

// A product without a category matches no category, not even an empty text.
bool ProductRecord::inCategory(const QString &category) const {
    const auto own = categoryId();
    return own && *own == category;
}

CatalogProduct ProductRecord::toProduct() const {
    CatalogProduct p;
    p.id = id().toString();
    p.name = name().toString();
    p.categoryId = owned(categoryId());
    p.photoUrl = owned(photoUrl());
    p.priceMinor = priceMinor_;
    p.offerPriceMinor = offerPriceMinor();
    p.saleUnit = saleUnit();
    p.barcode = owned(barcode());
    p.sku = owned(sku());
    p.taxExempt = taxExempt();
    p.stock = stock();
    p.trackStock = trackStock();
    p.isActive = isActive();
    p.is86 = is86();
    p.variants.reserve(variantCount_);
    for (const auto &variant : variants()) p.variants.push_back(variant.toVariant());
    return p;
}

// ---- ProductPool ----

template <typename T>
T *ProductPool::take_(Chunks<T> &chunks, std::size_t count, std::size_t chunkSize) {
    // A product without variants gets a null array, which goes with a count of 0.
    if (count == 0) return nullptr;
    // A request must lie in one piece, so what is left of the last chunk is given up when it is
    // too short. With 65000 of 65536 units used, a run of 1000 starts a new chunk and 536 units
    // stay unused. A request larger than the usual chunk gets a chunk of exactly its size.
    if (chunks.chunks.empty() || chunks.used + count > chunks.capacity) {
        const std::size_t size = std::max(chunkSize, count);
        // Growing the outer vector moves only the owning pointers, not the arrays, so addresses
        // handed out earlier stay good.
        chunks.chunks.push_back(std::make_unique<T[]>(size));
        chunks.used = 0;
        chunks.capacity = size;
        bytes_ += size * sizeof(T);
    }
    T *at = chunks.chunks.back().get() + chunks.used;
    chunks.used += count;
    return at;
}

// Measures all texts first so that the whole run is taken at once and lies in one chunk, as the
// readers' walk requires.
const char16_t *ProductPool::packTexts_(const std::vector<std::optional<QStringView>> &texts) {
    std::size_t size = 0;
    for (const auto &text : texts) size += packedSize(text);
    char16_t *run = take_(units_, size, kTextChunk);
    char16_t *at = run;
    for (const auto &text : texts) {
        if (!text) {
            *at++ = kNoText;
            continue;
        }
        const auto n = static_cast<std::size_t>(text->size());
        if (n < 0x8000) {
            *at++ = static_cast<char16_t>(n);
        } else {
            *at++ = static_cast<char16_t>(0x8000 | (n >> 16));
            *at++ = static_cast<char16_t>(n & 0xFFFF);
        }
        // An empty text may have a null data pointer, which memcpy must not be given even for 0
        // bytes.
        if (n > 0) std::memcpy(at, text->utf16(), n * sizeof(char16_t));
        at += n;
    }
    return run;
}

// Records don't store the length of their run, so it is found by walking `count` texts. The
// prefixes are copied along with the texts, with no repacking.
const char16_t *ProductPool::copyRun_(const char16_t *run, std::size_t count) {
    const std::size_t size = runSize(run, count);
    char16_t *copy = take_(units_, size, kTextChunk);
    std::memcpy(copy, run, size * sizeof(char16_t));
    return copy;
}

ProductPool::~ProductPool() {
    constexpr std::size_t kLargePoolBytes = std::size_t{8} * 1024 * 1024;
    const bool large = bytes_ >= kLargePoolBytes;
    // Freed here rather than by the members' own destructors, which run after this body: the trim
    // below can only give back memory that is already free.
    records_.chunks.clear();
    variants_.chunks.clear();
    units_.chunks.clear();
#if defined(__GLIBC__)
    // Away from the thread that let go of the pool (often the UI thread): giving back a large heap takes a while.
    // Not once the application is gone: the process is ending.
    QThreadPool *threads = QCoreApplication::instance() ? QThreadPool::globalInstance() : nullptr;
    // The task captures nothing, so it may run after the pool is gone.
    if (large && threads) threads->start([] { malloc_trim(0); });
#endif
}

// The views collected here point at the strings of `product`, which need to last only for this
// call: packTexts_ copies them into the pool.
const ProductRecord &ProductPool::add(const CatalogProduct &product) {
    const auto view = [](const std::optional<QString> &text) -> std::optional<QStringView> {
        if (!text) return std::nullopt;
        return QStringView(*text);
    };
    // Taken as one array because variants() reads them as a span from the first one.
    VariantRecord *variants = take_(variants_, product.variants.size(), kVariantChunk);
    for (std::size_t i = 0; i < product.variants.size(); ++i) {
        const CatalogVariant &v = product.variants[i];
        std::vector<std::optional<QStringView>> texts{QStringView(v.id), QStringView(v.label), view(v.barcode),
                                                      view(v.sku)};
        for (const auto &selection : v.selections) {
            texts.emplace_back(QStringView(selection.attributeId));
            texts.emplace_back(QStringView(selection.valueId));
        }
        VariantRecord &record = variants[i];
        record.texts_ = packTexts_(texts);
        record.priceMinor_ = v.priceMinor;
        record.stock_ = v.stock.value_or(0);
        record.selections_ = static_cast<std::uint32_t>(v.selections.size());
        record.flags_ = static_cast<std::uint8_t>((v.stock ? VariantRecord::kHasStock : 0) |
                                                  (v.isActive ? VariantRecord::kActive : 0));
    }
    ProductRecord &record = *take_(records_, 1, kRecordChunk);
    // Same order as the indices in ProductRecord's accessors, 0 for the id to 5 for the SKU;
    // change both together, and the count in copy().
    record.texts_ = packTexts_({QStringView(product.id), QStringView(product.name), view(product.categoryId),
                                view(product.photoUrl), view(product.barcode), view(product.sku)});
    record.variants_ = variants;
    record.priceMinor_ = product.priceMinor;
    record.offerPriceMinor_ = product.offerPriceMinor.value_or(0);
    record.stock_ = product.stock.value_or(0);
    record.variantCount_ = static_cast<std::uint32_t>(product.variants.size());
    record.flags_ = static_cast<std::uint16_t>(
        (product.offerPriceMinor ? ProductRecord::kHasOffer : 0) | (product.stock ? ProductRecord::kHasStock : 0) |
        (product.taxExempt ? ProductRecord::kTaxExempt : 0) | (product.trackStock ? ProductRecord::kTrackStock : 0) |
        (product.isActive ? ProductRecord::kActive : 0) | (product.is86 ? ProductRecord::kIs86 : 0));
    // Kept in one byte, so the values of SaleUnit must stay within 0 to 255.
    record.saleUnit_ = static_cast<std::uint8_t>(product.saleUnit);
    return record;
}

const ProductRecord &ProductPool::copy(const ProductRecord &from) {
    VariantRecord *variants = take_(variants_, from.variantCount_, kVariantChunk);
    for (std::size_t i = 0; i < from.variantCount_; ++i) {
        variants[i] = from.variants_[i];
        // The assignment above also copied the pointer to the source's texts, which may belong to
        // another pool and go away with it. A variant with three selections has 4 + 2 * 3 = 10
        // texts to copy.
        variants[i].texts_ = copyRun_(from.variants_[i].texts_, 4 + 2 * std::size_t(from.variants_[i].selections_));
    }
    ProductRecord &record = *take_(records_, 1, kRecordChunk);
    record = from;
    record.texts_ = copyRun_(from.texts_, 6);
    record.variants_ = variants;
    return record;
}

const ProductRecord &ProductPool::restock(const ProductRecord &from, std::optional<std::int64_t> stock,
                                          const std::vector<std::pair<std::size_t, std::int64_t>> &variantStock) {
    ProductRecord &record = *take_(records_, 1, kRecordChunk);
    // Shares texts and variants with the old record, which is why that one must live in this pool.
    // Without a given stock, the old level and its flag stay as they are.
    record = from;
    if (stock) {
        record.stock_ = *stock;
        record.flags_ |= ProductRecord::kHasStock;
    }
    if (!variantStock.empty()) {
        // The old record may still be read, so its variants are not touched: one new level copies
        // the whole array. With three variants and the pair (1, 7), the second gets 7 and the
        // others keep theirs.
        VariantRecord *variants = take_(variants_, from.variantCount_, kVariantChunk);
        std::copy(from.variants_, from.variants_ + from.variantCount_, variants);
        for (const auto &[index, units] : variantStock) {
            // Indices past the end are skipped; if an index comes twice, the later pair wins.
            if (index >= from.variantCount_) continue;
            variants[index].stock_ = units;
            variants[index].flags_ |= VariantRecord::kHasStock;
        }
        record.variants_ = variants;
    }
    return record;
}

// ---- ProductList ----

ProductList::ProductList(std::shared_ptr<const ProductPool> pool, std::vector<const ProductRecord *> records) {
    auto data = std::make_shared<Data>();
    data->pool = std::move(pool);
    data->records = std::move(records);
    data_ = std::move(data);
}

ProductList ProductList::of(const std::vector<CatalogProduct> &products) {
    auto pool = std::make_shared<ProductPool>();
    Records records;
    records.reserve(products.size());
    // Keeping the address is fine while more products are added, since chunks don't move.
    for (const auto &product : products) records.push_back(&pool->add(product));
    return ProductList(std::move(pool), std::move(records));
}

ProductList::const_iterator ProductList::begin() const {
    return data_ ? const_iterator(data_->records.cbegin()) : const_iterator();
}

ProductList::const_iterator ProductList::end() const {
    return data_ ? const_iterator(data_->records.cend()) : const_iterator();
}

ProductList ProductList::sharing(std::vector<const ProductRecord *> records) const {
    return ProductList(data_ ? data_->pool : nullptr, std::move(records));
}

// Hashes the characters, not the address, so a view of any string finds an equal id in the pool.
std::size_t ProductList::ViewHash::operator()(QStringView text) const noexcept {
    return qHash(text);
}

const ProductRecord *ProductList::find(QStringView productId) const {
    if (!data_) return nullptr;
    // Copies of a list share one Data, possibly across threads; call_once lets one caller build
    // the index while the others wait for it.
    std::call_once(data_->indexed, [data = data_.get()] {
        data->byId.reserve(data->records.size());
        // emplace leaves an existing key alone, so the first record wins for a repeated id. The
        // keys are views into the pool, which the same Data keeps alive.
        for (const ProductRecord *record : data->records) data->byId.emplace(record->id(), record);
    });
    const auto it = data_->byId.find(productId);
    return it == data_->byId.end() ? nullptr : it->second;
}

std::vector<CatalogProduct> ProductList::toProducts() const {
    std::vector<CatalogProduct> out;
    out.reserve(size());
    for (const auto &record : *this) out.push_back(record.toProduct());
    return out;
}

}  // namespace ovra
