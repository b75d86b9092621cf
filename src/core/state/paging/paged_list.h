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

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ovra {

// One answer of the server: rows, and the cursor of the page after them (none on the last page).
template <typename Row>
struct Page {
    std::vector<Row> items{};
    std::optional<QString> nextCursor{};
};

template <typename Row>
struct PagedState {
    std::vector<Row> items{};             // in server order
    std::optional<QString> nextCursor{};  // none on the last page and for a list read from the cache
    bool loadingMore = false;             // a further page is being fetched
    bool moreFailed = false;              // the last attempt to fetch a further page failed
    bool fromCache = false;               // read from the device's cache for want of a connection: no more pages

    // Whether a further page may be asked for now.
    [[nodiscard]] bool canLoadMore() const { return nextCursor.has_value() && !loadingMore && !fromCache; }
    [[nodiscard]] bool hasMore() const { return nextCursor.has_value() && !fromCache; }

    // Cursor and loading flag always; rows and failure flag when given (else kept). fromCache is always kept.
    [[nodiscard]] PagedState copyWith(std::optional<QString> cursor, bool loading,
                                      std::optional<std::vector<Row>> rows = std::nullopt,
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
        std::vector<Row> merged = before.items;
        std::set<QString> seen;
        for (const Row &row : merged)
            if (const auto key = keyOf_(row)) seen.insert(*key);
        for (Row &row : page->items) {
            const auto key = keyOf_(row);
            if (!key || seen.insert(*key).second) merged.push_back(std::move(row));
        }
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
};

}  // namespace ovra
