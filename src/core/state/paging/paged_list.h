#pragma once

// A list that arrives a page at a time, behind a cursor the server hands out with each page.
//
//   class SalesController final : public PagedController<SaleSummary> {
//       QCoro::Task<Paged> fetchFirst_() override;                  // the first page (or a cached stand-in)
//       QCoro::Task<Page<SaleSummary>> fetchNext_(QString cursor) override;
//   };
//   const NotifierCell<SalesController> salesProvider{u"salesProvider"_s, [](Ref &ref) {
//       auto controller = std::make_shared<SalesController>(...);
//       controller->start();
//       return controller;
//   }, Life::AutoDispose};
//
// The cell's value is an AsyncValue<PagedState<Row>>: loading until the first page answers, the failure of the
// first page, or the rows. A further page never turns the list into an error: its failure is a flag on the rows
// ("more failed") and the next loadMore tries again.

#include "core/async/detach.h"
#include "core/state/cells/async_value.h"
#include "core/state/cells/notifier.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <compare>
#include <cstddef>
#include <deque>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

// The rows of a list, read-only, in a store that states of the same list share: a state with one more page holds
// the same store and a longer count, so handing a list of 20,000 rows one more page costs what that page costs.
// The store only grows at its end (rows already in it never move or change), so each holder sees exactly its own
// first `size()` rows; a holder that is not at the store's end gets a store of its own when it appends. Like every
// state, it lives on the UI thread.
template <typename Row>
class SharedRows {
public:
    using value_type = Row;
    using size_type = std::size_t;

    // Walks the rows by position, so it stays valid while another holder appends to the store.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = const Row *;
        using reference = const Row &;

        const_iterator() = default;
        const_iterator(const std::deque<Row> *store, difference_type at) : store_(store), at_(at) {}
        reference operator*() const { return (*store_)[static_cast<size_type>(at_)]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }
        const_iterator &operator++() { return ++at_, *this; }
        const_iterator operator++(int) { return const_iterator(store_, at_++); }
        const_iterator &operator--() { return --at_, *this; }
        const_iterator operator--(int) { return const_iterator(store_, at_--); }
        const_iterator &operator+=(difference_type n) { return at_ += n, *this; }
        const_iterator &operator-=(difference_type n) { return at_ -= n, *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b) { return a.at_ - b.at_; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.at_ == b.at_; }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.at_ <=> b.at_; }

    private:
        const std::deque<Row> *store_ = nullptr;
        difference_type at_ = 0;
    };
    using iterator = const_iterator;

    SharedRows() = default;
    // The rows of a page or a whole list, moved in.
    SharedRows(std::vector<Row> rows)  // NOLINT(google-explicit-constructor): a vector is a list of rows
        : store_(rows.empty() ? nullptr
                              : std::make_shared<std::deque<Row>>(std::make_move_iterator(rows.begin()),
                                                                  std::make_move_iterator(rows.end()))),
          size_(rows.size()) {}
    SharedRows(std::initializer_list<Row> rows) : SharedRows(std::vector<Row>(rows)) {}

    [[nodiscard]] size_type size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] const Row &operator[](size_type i) const { return (*store_)[i]; }
    [[nodiscard]] const Row &front() const { return (*store_)[0]; }
    [[nodiscard]] const Row &back() const { return (*store_)[size_ - 1]; }
    [[nodiscard]] const_iterator begin() const { return const_iterator(store_.get(), 0); }
    [[nodiscard]] const_iterator end() const {
        return const_iterator(store_.get(), static_cast<std::ptrdiff_t>(size_));
    }
    [[nodiscard]] std::vector<Row> toVector() const { return std::vector<Row>(begin(), end()); }

    // These rows and then `more`. The store is shared when these rows end it; else (another holder appended to it
    // meanwhile) the new rows go into a store of their own after a copy of these.
    [[nodiscard]] SharedRows appended(std::vector<Row> more) const {
        SharedRows next = *this;
        if (more.empty()) return next;
        if (!store_)
            next.store_ = std::make_shared<std::deque<Row>>();
        else if (store_->size() != size_)
            next.store_ = std::make_shared<std::deque<Row>>(store_->begin(),
                                                            store_->begin() + static_cast<std::ptrdiff_t>(size_));
        for (Row &row : more) next.store_->push_back(std::move(row));
        next.size_ += more.size();
        return next;
    }

    // The same rows: the same store and count at once, else row by row (a list read again may equal the old one).
    bool operator==(const SharedRows &other) const {
        if (size_ != other.size_) return false;
        if (size_ == 0 || store_ == other.store_) return true;
        return std::equal(begin(), end(), other.begin());
    }
    // Whether both hold the very same rows of the same store (no row compared).
    [[nodiscard]] bool sameStore(const SharedRows &other) const {
        return store_ == other.store_ && size_ == other.size_;
    }

private:
    std::shared_ptr<std::deque<Row>> store_;
    size_type size_ = 0;
};

// One answer of the server: rows, and the cursor of the page after them (none on the last page).
template <typename Row>
struct Page {
    std::vector<Row> items{};
    std::optional<QString> nextCursor{};
};

template <typename Row>
struct PagedState {
    SharedRows<Row> items{};              // in server order; a copy shares them
    std::optional<QString> nextCursor{};  // none on the last page and for a list read from the cache
    bool loadingMore = false;             // a further page is being fetched
    bool moreFailed = false;              // the last attempt to fetch a further page failed
    bool fromCache = false;               // read from the device's cache for want of a connection: no more pages

    // Whether a further page may be asked for now.
    [[nodiscard]] bool canLoadMore() const { return nextCursor.has_value() && !loadingMore && !fromCache; }
    [[nodiscard]] bool hasMore() const { return nextCursor.has_value() && !fromCache; }

    // Cursor and loading flag always; rows and failure flag when given (else kept). fromCache is always kept.
    [[nodiscard]] PagedState copyWith(std::optional<QString> cursor, bool loading,
                                      std::optional<SharedRows<Row>> rows = std::nullopt,
                                      std::optional<bool> failed = std::nullopt) const {
        PagedState next = *this;
        next.nextCursor = std::move(cursor);
        next.loadingMore = loading;
        if (rows) next.items = std::move(*rows);
        if (failed) next.moreFailed = *failed;
        return next;
    }
    bool operator==(const PagedState &) const = default;
};

// The controller base of a paged list cell. A subclass says how the first and the further pages are fetched;
// the base keeps the state, appends pages, drops rows a further page repeats (when the subclass gives rows a
// key), and ignores answers that a refresh or the cell's end made stale.
template <typename Row>
class PagedController : public Notifier<AsyncValue<PagedState<Row>>> {
public:
    using Paged = PagedState<Row>;  // the rows; the cell's value (State) is an AsyncValue of them
    using Value = AsyncValue<Paged>;

    PagedController() : Notifier<Value>(Value::loading()) {}

    // Fetches the first page; called by the cell's builder once the controller is made.
    void start() { ovra::detach(load_(), loadLabel_()); }

    // Starts again from the first page. The rows stay on screen (a loading value that keeps them) until it
    // answers; a page still on its way is then dropped.
    void refresh() {
        ++generation_;
        keyedRows_ = {};
        keys_.clear();
        this->setState(Value::loading(this->state().value()));
        start();
    }

    // Fetches the page after the rows and appends it. Never raises: a failure keeps the rows and sets moreFailed
    // (where the list remembers it), and the next call tries the same cursor again.
    QCoro::Task<> loadMore() {
        auto self = this->shared_from_this();
        if (!this->mounted() || !this->state().value() || this->state().isLoading()) co_return;
        const Paged before = *this->state().value();
        if (!before.canLoadMore()) co_return;
        const int generation = generation_;
        this->setState(Value::data(before.copyWith(before.nextCursor, true, std::nullopt, false)));

        std::optional<Page<Row>> page;
        try {
            QCoro::Task<Page<Row>> fetch = fetchNext_(*before.nextCursor);
            page = co_await std::move(fetch);
        } catch (const std::exception &) {
            // An ApiException, or a reply that could not be read: the rows stay usable either way.
        }
        if (!this->mounted() || generation != generation_) co_return;
        if (!page) {
            const bool flag = remembersMoreFailure_();
            this->setState(Value::data(before.copyWith(before.nextCursor, false, std::nullopt, flag)));
            co_return;
        }
        // The keys of the rows shown are kept from one page to the next (counted again only when the rows are
        // others, after a refresh), so a page costs what its own rows cost, however long the list is.
        if (!keyedRows_.sameStore(before.items)) {
            keys_.clear();
            for (const Row &row : before.items)
                if (const auto key = keyOf_(row)) keys_.insert(*key);
        }
        std::vector<Row> fresh;
        fresh.reserve(page->items.size());
        for (Row &row : page->items) {
            const auto key = keyOf_(row);
            if (!key) {
                fresh.push_back(std::move(row));
            } else if (!keys_.contains(*key)) {
                keys_.insert(*key);
                fresh.push_back(std::move(row));
            }
        }
        SharedRows<Row> merged = before.items.appended(std::move(fresh));
        keyedRows_ = merged;
        this->setState(Value::data(before.copyWith(page->nextCursor, false, std::move(merged), false)));
    }

protected:
    // The first page as the list starts from it (a subclass may fill it from a cache and set fromCache).
    virtual QCoro::Task<Paged> fetchFirst_() = 0;
    virtual QCoro::Task<Page<Row>> fetchNext_(QString cursor) = 0;
    // What the log calls a failed first load.
    [[nodiscard]] virtual QString loadLabel_() const { return QStringLiteral("Loading a list"); }
    // The key a row of a further page is matched on to drop the rows already shown; none: repeats are kept.
    [[nodiscard]] virtual std::optional<QString> keyOf_(const Row &) const { return std::nullopt; }
    // Whether a failed further page is kept as moreFailed (else it only ends loadingMore, and the next scroll to
    // the end tries again).
    [[nodiscard]] virtual bool remembersMoreFailure_() const { return true; }

private:
    QCoro::Task<> load_() {
        auto self = this->shared_from_this();
        const int generation = generation_;
        std::optional<Paged> loaded;
        std::exception_ptr failure;
        try {
            QCoro::Task<Paged> fetch = fetchFirst_();
            loaded = co_await std::move(fetch);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!this->mounted() || generation != generation_) co_return;
        if (loaded)
            this->setState(Value::data(std::move(*loaded)));
        else
            this->setState(Value::error(failure, this->state().value()));
    }

    int generation_ = 0;
    SharedRows<Row> keyedRows_;  // the rows keys_ holds the keys of
    QSet<QString> keys_;
};

}  // namespace ovra
