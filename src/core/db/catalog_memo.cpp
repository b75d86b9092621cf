#include "core/db/catalog_memo.h"

#include "core/db/store_ops.h"

#include <QDebug>
#include <QHashFunctions>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ovra::detail {

namespace {

constexpr DbTables kProductTables = PosTables::catalogProducts | PosTables::catalogVariants;

// LIKE folds ASCII letters only; every other character is compared as it is.
void appendAsciiLower(std::vector<char16_t> &out, QStringView text) {
    for (const QChar ch : text) {
        char16_t unit = ch.unicode();
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + (u'a' - u'A'));
        out.push_back(unit);
    }
    out.push_back(u'\0');
}

// Whether `haystack` holds `needle` unit for unit (what QString::contains does, without its set-up per call). The
// texts are short, so a plain scan wins; from two units on, each place is first checked by its first two units at once.
bool holds(QStringView haystack, QStringView needle) {
    const qsizetype n = needle.size();
    if (n == 0) return true;
    if (n > haystack.size()) return false;
    const char16_t *at = haystack.utf16();
    const char16_t *const last = at + (haystack.size() - n);
    const char16_t *const want = needle.utf16();
    if (n == 1) {
        for (; at <= last; ++at) {
            if (*at == want[0]) return true;
        }
        return false;
    }
    std::uint32_t head;
    std::memcpy(&head, want, sizeof head);
    for (; at <= last; ++at) {
        std::uint32_t here;
        std::memcpy(&here, at, sizeof here);
        if (here != head) continue;
        qsizetype i = 2;
        while (i < n && at[i] == want[i]) ++i;
        if (i == n) return true;
    }
    return false;
}

// The order of SQLite's BINARY collation, which compares UTF-8 bytes, that is code points. UTF-16 units compare
// the same way except where a surrogate meets a unit from U+E000 up; those are moved into place first.
int compareText(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *x = a.utf16();
    const char16_t *y = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] == y[i]) continue;
        const auto rank = [](char16_t unit) -> std::uint32_t {
            if (unit >= 0xE000) return unit - 0x800u;
            if (unit >= 0xD800) return unit + 0x2000u;
            return unit;
        };
        return rank(x[i]) < rank(y[i]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// NULL sorts before every text.
int compareOptional(const std::optional<QStringView> &a, const std::optional<QStringView> &b) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    return compareText(*a, *b);
}

}  // namespace

std::size_t ProductMemo::ViewHash::operator()(QStringView text) const noexcept {
    return qHash(text);
}

void ProductMemo::reset_() {
    complete_ = false;
    stale_ = false;
    pool_ = std::make_shared<ProductPool>();  // lists handed out keep the old one alive
    entries_.clear();
    texts_.clear();
    slotOf_.clear();
    order_.clear();
    pending_.clear();
    unsettled_ = false;
    waste_ = 0;
    changed_();
}

void ProductMemo::changed_() {
    all_.reset();
    lastQuery_.reset();
    lastRows_.clear();
    lastList_.reset();
}

void ProductMemo::sync(SqlConnection &c) {
    const std::uint64_t epoch = c.writeEpoch(kProductTables);
    if (epoch == epoch_) return;
    reset_();
    epoch_ = epoch;
}

void ProductMemo::afterJob(SqlConnection &c) {
    // Only the worker changes these, so it reads them without holding the memo; it holds it to change one.
    if (!complete_ || stale_ || c.writeEpoch(kProductTables) == epoch_) return;
    const auto held = hold();
    stale_ = true;
}

void ProductMemo::written(SqlConnection &c) {
    if (!complete_) return;
    settle_();
    compactIfWasteful_();
    epoch_ = c.writeEpoch(kProductTables);
}

void ProductMemo::add_(const ProductRecord &record, QStringView nameNorm, const std::optional<QString> &barcode,
                       const std::optional<QString> &sku) {
    // The buffer grows by an eighth at a time rather than doubling: it is the larger part of the memo.
    const std::size_t room = static_cast<std::size_t>(nameNorm.size()) + 64;
    if (texts_.size() + room > texts_.capacity()) texts_.reserve(texts_.capacity() + texts_.capacity() / 8 + room);
    Entry entry;
    entry.record = &record;
    entry.active = record.isActive();
    entry.textBegin = static_cast<std::uint32_t>(texts_.size());
    entry.nameLength = static_cast<std::uint32_t>(nameNorm.size());
    texts_.insert(texts_.end(), nameNorm.utf16(), nameNorm.utf16() + nameNorm.size());
    texts_.push_back(u'\0');
    appendAsciiLower(texts_, barcode ? QStringView(*barcode) : QStringView());
    appendAsciiLower(texts_, sku ? QStringView(*sku) : QStringView());
    // The variant rows of a product are exactly the variants of its stored JSON.
    for (const auto &variant : record.variants()) {
        if (const auto code = variant.barcode()) appendAsciiLower(texts_, *code);
        if (const auto code = variant.sku()) appendAsciiLower(texts_, *code);
    }
    entry.textLength = static_cast<std::uint32_t>(texts_.size() - entry.textBegin);
    const auto slot = static_cast<Slot>(entries_.size());
    entries_.push_back(entry);
    slotOf_.insert_or_assign(record.id(), slot);
    pending_.push_back(slot);
    unsettled_ = true;
}

void ProductMemo::drop_(Slot slot) {
    entries_[slot].record = nullptr;
    ++waste_;
    unsettled_ = true;
}

void ProductMemo::load(SqlConnection &c) {
    if (complete_) return;
    reset_();
    {
        auto st = c.query(R"(SELECT "id", "name_norm", "barcode", "sku", "json" FROM "catalog_products")");
        while (st.step()) {
            const QString id = st.text(0);
            const auto json = store::readObject(st.bytes(4), "catalog_products", id);
            if (!json) continue;
            std::optional<CatalogProduct> product;
            try {
                product = CatalogProduct::fromJson(*json);
            } catch (const std::exception &error) {
                qWarning().noquote() << "Skipped the stored product" << id
                                     << "because it no longer reads:" << error.what();
                continue;
            }
            add_(pool_->add(*product), st.text(1), st.optionalText(2), st.optionalText(3));
        }
    }
    complete_ = true;
    settle_();
    texts_.shrink_to_fit();
    entries_.shrink_to_fit();
    // Every product row was read once and is not read again: the file's pages need not stay in memory.
    c.releaseReadMemory();
}

void ProductMemo::put(const CatalogProduct &product, const QString &nameNorm) {
    if (!complete_) return;
    if (const auto it = slotOf_.find(QStringView(product.id)); it != slotOf_.end()) drop_(it->second);
    add_(pool_->add(product), nameNorm, product.barcode, product.sku);
    changed_();
}

void ProductMemo::remove(const QString &id) {
    if (!complete_) return;
    const auto it = slotOf_.find(QStringView(id));
    if (it == slotOf_.end()) return;
    drop_(it->second);
    slotOf_.erase(it);
    changed_();
}

void ProductMemo::clear() {
    reset_();
    complete_ = true;
}

void ProductMemo::restock(const QString &productId, std::optional<std::int64_t> stock,
                          const std::vector<std::pair<QString, std::int64_t>> &variantStock) {
    if (!complete_) return;
    const auto it = slotOf_.find(QStringView(productId));
    if (it == slotOf_.end()) return;
    Entry &entry = entries_[it->second];
    std::vector<std::pair<std::size_t, std::int64_t>> byIndex;
    const auto variants = entry.record->variants();
    for (const auto &[variantId, units] : variantStock) {
        for (std::size_t i = 0; i < variants.size(); ++i) {
            if (variants[i].id() == variantId) byIndex.emplace_back(i, units);
        }
    }
    if (!stock && byIndex.empty()) return;
    // The name, codes and order stay: only the record changes, so the rows of the last query still hold.
    entry.record = &pool_->restock(*entry.record, stock, byIndex);
    ++waste_;
    all_.reset();
    lastList_.reset();
}

bool ProductMemo::before_(Slot a, Slot b) const {
    const Entry &x = entries_[a];
    const Entry &y = entries_[b];
    int c = compareText(QStringView(texts_.data() + x.textBegin, x.nameLength),
                        QStringView(texts_.data() + y.textBegin, y.nameLength));
    if (c == 0) c = compareOptional(x.record->barcode(), y.record->barcode());
    if (c == 0) c = compareOptional(x.record->sku(), y.record->sku());
    if (c == 0) c = compareText(x.record->id(), y.record->id());
    return c < 0;
}

void ProductMemo::settle_() {
    if (!unsettled_) return;
    unsettled_ = false;
    const auto live = [this](Slot slot) { return entries_[slot].record != nullptr; };
    std::erase_if(order_, [&](Slot slot) { return !live(slot); });
    std::erase_if(pending_, [&](Slot slot) { return !live(slot); });
    const auto less = [this](Slot a, Slot b) { return before_(a, b); };
    if (pending_.size() > order_.size() / 4) {
        order_.insert(order_.end(), pending_.begin(), pending_.end());
        std::sort(order_.begin(), order_.end(), less);
    } else {
        std::sort(pending_.begin(), pending_.end(), less);
        const auto middle = static_cast<std::ptrdiff_t>(order_.size());
        order_.insert(order_.end(), pending_.begin(), pending_.end());
        std::inplace_merge(order_.begin(), order_.begin() + middle, order_.end(), less);
    }
    pending_.clear();
}

void ProductMemo::compactIfWasteful_() {
    const std::size_t live = order_.size();
    if (waste_ < std::max<std::size_t>(live, 4096)) return;
    auto pool = std::make_shared<ProductPool>();
    std::vector<Entry> entries;
    std::vector<char16_t> texts;
    std::unordered_map<QStringView, Slot, ViewHash> slotOf;
    entries.reserve(live);
    slotOf.reserve(live);
    for (const Slot slot : order_) {
        const Entry &old = entries_[slot];
        Entry entry = old;
        entry.record = &pool->copy(*old.record);
        entry.textBegin = static_cast<std::uint32_t>(texts.size());
        texts.insert(texts.end(), texts_.begin() + old.textBegin, texts_.begin() + old.textBegin + old.textLength);
        slotOf.emplace(entry.record->id(), static_cast<Slot>(entries.size()));
        entries.push_back(entry);
    }
    pool_ = std::move(pool);
    entries_ = std::move(entries);
    texts_ = std::move(texts);
    slotOf_ = std::move(slotOf);
    order_.resize(entries_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<Slot>(i);  // copied in order
    waste_ = 0;
    changed_();
}

QStringView ProductMemo::text_(Slot slot) const {
    const Entry &entry = entries_[slot];
    return QStringView(texts_.data() + entry.textBegin, entry.textLength);
}

bool ProductMemo::matches_(Slot slot, QStringView folded) const {
    const QStringView haystack = text_(slot);
    if (!folded.contains(QChar::Null)) return holds(haystack, folded);
    // A query holding the separator itself is compared field by field.
    const Entry &entry = entries_[slot];
    if (haystack.first(entry.nameLength).contains(folded)) return true;
    const auto fields = haystack.sliced(entry.nameLength + 1).split(QChar::Null);
    return std::any_of(fields.begin(), fields.end(), [&](QStringView field) { return field.contains(folded); });
}

ProductList ProductMemo::listOf_(const std::vector<Slot> &rows) const {
    std::vector<const ProductRecord *> records;
    records.reserve(rows.size());
    for (const Slot slot : rows) {
        const Entry &entry = entries_[slot];
        if (entry.record && entry.active) records.push_back(entry.record);
    }
    return ProductList(pool_, std::move(records));
}

ProductList ProductMemo::all() {
    settle_();
    if (!all_) all_ = listOf_(order_);
    return *all_;
}

std::vector<std::uint8_t> ProductMemo::holding_(QStringView needle) const {
    std::vector<std::uint8_t> marks(entries_.size(), 0);
    const std::size_t n = static_cast<std::size_t>(needle.size());
    const std::size_t size = texts_.size();
    if (n == 0 || n > size || entries_.empty()) return marks;
    const char16_t *const text = texts_.data();
    const char16_t *const want = needle.utf16();
    const std::size_t lastStart = size - n;
    std::size_t entry = 0;
    // A match at `at` marks its entry; the search goes on at the next entry's text, since one match is enough.
    const auto mark = [&](std::size_t at) {
        while (entry + 1 < entries_.size() && entries_[entry + 1].textBegin <= at) ++entry;
        marks[entry] = 1;
        const Entry &e = entries_[entry];
        return std::max<std::size_t>(at + 1, std::size_t(e.textBegin) + e.textLength);
    };
    const auto matchesAt = [&](std::size_t at) {
        return text[at + n - 1] == want[n - 1] && std::equal(want, want + n - 1, text + at);
    };
    std::size_t at = 0;
#if defined(__SSE2__)
    // Eight places at a time: where the first and the last unit of the needle both fit, compare the whole.
    const __m128i first = _mm_set1_epi16(static_cast<short>(want[0]));
    const __m128i last = _mm_set1_epi16(static_cast<short>(want[n - 1]));
    while (at + 8 <= lastStart + 1) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
        const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + n - 1));
        auto hits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(here, first), _mm_cmpeq_epi16(there, last))));
        std::size_t next = at + 8;
        while (hits != 0) {
            const auto bit = static_cast<unsigned>(__builtin_ctz(hits));
            const std::size_t place = at + bit / 2;
            if (n <= 2 || std::equal(want + 1, want + n - 1, text + place + 1)) {
                next = mark(place);
                break;
            }
            hits &= ~(3u << bit);
        }
        at = next;
    }
#endif
    while (at <= lastStart) at = matchesAt(at) ? mark(at) : at + 1;
    return marks;
}

ProductList ProductMemo::search(const QString &folded) {
    if (folded.isEmpty()) return all();
    settle_();
    // The same query again after new stock levels: the same rows, with the records that now hold those levels.
    if (lastQuery_ && folded == *lastQuery_) {
        if (!lastList_) lastList_ = listOf_(lastRows_);
        return *lastList_;
    }
    const bool narrowing = lastQuery_ && folded.contains(*lastQuery_);
    // One more keystroke: whatever matches now matched the last query too, so only its rows are checked.
    const std::vector<Slot> &candidates = narrowing ? lastRows_ : order_;
    std::vector<Slot> rows;
    rows.reserve(narrowing ? candidates.size() : candidates.size() / 4);
    // A new list is made in the same pass, so that each row is read once; a narrower query makes its list
    // afterwards, and only when it dropped rows.
    const bool collect = !narrowing || !lastList_;
    std::vector<const ProductRecord *> records;
    if (collect) records.reserve(rows.capacity());
    const auto keep = [&](Slot slot, const Entry &entry) {
        rows.push_back(slot);
        if (collect && entry.active) records.push_back(entry.record);
    };
    if (candidates.size() > entries_.size() / 16 && !folded.contains(QChar::Null)) {
        // Many rows to check: one pass over the whole text buffer finds them faster than row by row.
        const auto marks = holding_(folded);
        for (const Slot slot : candidates) {
            if (!marks[slot]) continue;
            const Entry &entry = entries_[slot];
            if (entry.record) keep(slot, entry);
        }
    } else {
        for (const Slot slot : candidates) {
            const Entry &entry = entries_[slot];
            if (entry.record && matches_(slot, folded)) keep(slot, entry);
        }
    }
    // A narrower query that kept every row (a code typed on) gives the very same list.
    if (collect)
        lastList_ = ProductList(pool_, std::move(records));
    else if (rows.size() != lastRows_.size())
        lastList_ = listOf_(rows);
    lastQuery_ = folded;
    lastRows_ = std::move(rows);
    return *lastList_;
}

const ProductRecord *ProductMemo::find(QStringView id) const {
    const auto it = slotOf_.find(id);
    return it == slotOf_.end() ? nullptr : entries_[it->second].record;
}

}  // namespace ovra::detail
