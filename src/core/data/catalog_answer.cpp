#include "core/data/catalog_answer.h"

#include "core/models/json.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovra {

namespace {

// Builds one JSON value from the parser's events, as Json::parse builds it.
class CatalogJsonBuilder {
public:
    void reset() {
        root_ = Json();
        stack_.clear();
        slot_ = nullptr;
    }
    [[nodiscard]] Json &root() { return root_; }
    [[nodiscard]] std::size_t depth() const { return stack_.size(); }

    template <typename Value>
    Json *put(Value &&value) {
        if (stack_.empty()) {
            root_ = Json(std::forward<Value>(value));
            return &root_;
        }
        Json &top = *stack_.back();
        if (top.is_array()) {
            top.emplace_back(std::forward<Value>(value));
            return &top.back();
        }
        *slot_ = Json(std::forward<Value>(value));
        return slot_;
    }
    // The key is taken, not copied; a key the object already holds names that member again, as operator[] does.
    void key(std::string &&key) {
        auto &members = stack_.back()->get_ref<Json::object_t &>();
        for (auto &member : members) {
            if (member.first == key) {
                slot_ = &member.second;
                return;
            }
        }
        slot_ = &members.emplace_back(std::move(key), Json()).second;
    }
    void open(Json container) {
        Json *opened = put(std::move(container));
        // An object's members sit in a vector whose keys are const, so each time it grows every member is copied,
        // never moved: room for a few members up front spares the copies of small objects (a stock level, a variant).
        if (opened->is_object()) opened->get_ref<Json::object_t &>().reserve(kObjectRoom);
        stack_.push_back(opened);
    }
    void close() { stack_.pop_back(); }

private:
    static constexpr std::size_t kObjectRoom = 8;
    Json root_;
    std::vector<Json *> stack_;
    Json *slot_ = nullptr;
};

// The parser's events for the whole answer. Everything goes into the envelope, except the items of the list `Item`
// names in "data" (`Item::kList`): each is built on its own, decoded with `Item::read` when it is an object (other
// items are skipped, as the list reader skips them), and dropped. The envelope keeps an empty list in their place.
template <typename Item>
class ListAnswerEvents {
public:
    using Decoded = decltype(Item::read(std::declval<const Json &>()));

    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(number_integer_t v) { return value(v); }
    bool number_unsigned(number_unsigned_t v) { return value(v); }
    bool number_float(number_float_t v, const string_t &) { return value(v); }
    bool string(string_t &v) { return value(std::move(v)); }
    bool binary(binary_t &v) { return value(std::move(v)); }
    bool start_object(std::size_t) { return open(Json::object(), true); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array(), false); }
    bool end_array() { return close(); }
    bool key(string_t &key) {
        if (inItems_) {
            item_.key(std::move(key));
        } else {
            key_ = key;
            envelope_.key(std::move(key));
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const Json::exception &) { return false; }

    // Room for about as many items as a body of this size holds: the list then rarely moves while it fills (a move
    // holds the old and the new room at once). Room that is never filled is never touched, so it takes no memory.
    void expectBody(std::size_t bytes) { expected_ = std::min<std::size_t>(bytes / kBytesPerItem, kMostExpected); }

    [[nodiscard]] Json &envelope() { return envelope_.root(); }
    std::vector<Decoded> takeItems() { return std::move(items_); }
    [[nodiscard]] std::exception_ptr itemError() const { return itemError_; }

private:
    template <typename Value>
    bool value(Value &&v) {
        if (!inItems_) {
            envelope_.put(std::forward<Value>(v));
        } else if (item_.depth() > 0) {
            item_.put(std::forward<Value>(v));
        }  // else a plain value among the products: skipped
        return true;
    }

    bool open(Json container, bool object) {
        if (inItems_) {
            item_.open(std::move(container));
            return true;
        }
        if (!object && dataOpen_ && envelope_.depth() == 2 && key_ == Item::kList) {
            envelope_.put(Json::array());
            items_.clear();
            items_.reserve(expected_);
            itemError_ = nullptr;
            inItems_ = true;
            return true;
        }
        if (object && envelope_.depth() == 1 && envelope_.root().is_object() && key_ == "data") {
            dataOpen_ = true;
            items_.clear();
            itemError_ = nullptr;
        }
        envelope_.open(std::move(container));
        return true;
    }

    bool close() {
        if (inItems_) {
            if (item_.depth() == 0) {
                inItems_ = false;  // the end of the products
                return true;
            }
            item_.close();
            if (item_.depth() == 0) {
                if (item_.root().is_object() && !itemError_) {
                    try {
                        items_.push_back(Item::read(item_.root()));
                    } catch (...) {
                        itemError_ = std::current_exception();
                    }
                }
                item_.reset();
            }
            return true;
        }
        if (envelope_.depth() == 2 && dataOpen_) dataOpen_ = false;
        envelope_.close();
        return true;
    }

    CatalogJsonBuilder envelope_;
    CatalogJsonBuilder item_;
    std::string key_;  // the last key of the envelope
    bool dataOpen_ = false;
    bool inItems_ = false;
    static constexpr std::size_t kBytesPerItem = Item::kBytesPerItem;  // a little less than an item usually takes
    static constexpr std::size_t kMostExpected = 1'000'000;
    std::size_t expected_ = 0;
    std::vector<Decoded> items_;
    std::exception_ptr itemError_;
};

struct ProductItems {
    static constexpr const char *kList = "products";
    static constexpr std::size_t kBytesPerItem = 300;
    static CatalogProduct read(const Json &j) { return CatalogProduct::fromJson(j); }
};

struct StockItems {
    static constexpr const char *kList = "items";
    static constexpr std::size_t kBytesPerItem = 50;
    static StockItem read(const Json &j) { return StockItem::fromJson(j); }
};

// Parses a success answer: its "data" object (an absent or null one reads as an empty object), with the list of
// `Item` read apart in `events`. Nothing when the body is not such an answer; the body is released once read.
template <typename Item>
std::optional<Json> readSuccess(QByteArray &body, ListAnswerEvents<Item> &events) {
    events.expectBody(static_cast<std::size_t>(body.size()));
    {
        const std::string_view text(body.constData(), static_cast<std::size_t>(body.size()));
        if (!detail::jsonNestsWithin(text, kMaxJsonDepth)) return std::nullopt;
        if (!Json::sax_parse(text.begin(), text.end(), &events)) return std::nullopt;
    }
    Json &envelope = events.envelope();
    if (!envelope.is_object()) return std::nullopt;
    const auto error = envelope.find("error");
    if (error != envelope.end() && error->is_object()) return std::nullopt;
    const auto found = envelope.find("data");
    Json data = found == envelope.end() ? Json() : std::move(*found);
    if (data.is_null()) data = Json::object();
    if (!data.is_object()) return std::nullopt;
    body = QByteArray();
    return data;
}

}  // namespace

std::optional<CatalogDelta> readCatalogAnswer(int status, QByteArray &body) {
    if (status >= 400 || body.isEmpty()) return std::nullopt;
    ListAnswerEvents<ProductItems> events;
    std::optional<Json> data = readSuccess(body, events);
    if (!data) return std::nullopt;
    CatalogDelta delta = CatalogDelta::fromJson(*data);
    if (events.itemError()) std::rethrow_exception(events.itemError());
    const auto products = data->find("products");
    if (products != data->end() && products->is_array()) delta.products = events.takeItems();
    return delta;
}

std::optional<std::vector<StockItem>> readStockAnswer(int status, QByteArray &body) {
    if (status >= 400 || body.isEmpty()) return std::nullopt;
    ListAnswerEvents<StockItems> events;
    std::optional<Json> data = readSuccess(body, events);
    if (!data) return std::nullopt;
    if (events.itemError()) std::rethrow_exception(events.itemError());
    const auto items = data->find("items");
    if (items != data->end() && items->is_array()) return events.takeItems();
    return std::vector<StockItem>{};
}

}  // namespace ovra
