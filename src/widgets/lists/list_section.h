#pragma once

// A list on a page: an async value of rows (a plain vector, or a paged list) bound to the kit's faces — the
// skeleton while the first rows load, the failure with "Try again", the empty state, the rows — and, for a paged
// list, the end of the list: the next page is asked for, a spinner shows while it loads, and a failed page says
// so with "Try again".
//
// Rows come in one of two ways:
//   painted  the kit's virtual list paints each row (`paint`): any number of rows; the next page is asked for when
//            the last row comes into view; a click or Enter on a row calls `onActivated`
//   widgets  a widget per row (`row`): for short lists whose rows hold live parts (avatars, buttons); the rows are
//            built again only when the rows or the language change; the next page waits for "Load more"
//
//   auto *list = new ListSection<CustomerRow>({.paint = paintCustomerRow,
//                                              .onActivated = [this](const CustomerRow &c) { open_(c); },
//                                              .onLoadMore = [this] { loadMore_(); }},
//                                             {.faces = {.emptyIcon = u"groups"_s, .emptyTexts = ...}});
//   list->setRows(context_.read(customerListProvider));   // in render_()

#include "core/state/cells/async_value.h"
#include "core/state/paging/paged_list.h"
#include "core/theme/spacing.h"
#include "widgets/cards/async_section.h"
#include "widgets/lists/virtual_view.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace ovra {

class AppLocalizations;
class AppButton;
class AppText;
class Spinner;

struct ListSectionOptions {
    AsyncSectionOptions faces{};  // the skeleton, the empty face's icon and texts
    ListMetrics metrics{};        // painted rows: their height, gap and padding
    int rowSpacing = Space::m;    // widget rows: the gap between them
    // The words of the button that fetches the next page, in a language (none: "Load more").
    std::function<QString(const AppLocalizations &)> moreText{};
};

// What every list section shares, whatever its rows: the faces, the rows' holder and the end of the list.
class ListSectionView : public AsyncSectionView {
    Q_OBJECT
public:
    enum class Rows { painted, widgets };

    ListSectionView(Rows rows, ListSectionOptions options, QWidget *parent = nullptr);

    // The painted rows' view (none with widget rows).
    [[nodiscard]] VirtualListView *listView() const { return list_; }
    // The widget rows' column (none with painted rows).
    [[nodiscard]] QWidget *rowsView() const { return rows_; }
    // The row after the last one: "Load more", the spinner, or the failure with "Try again".
    [[nodiscard]] QWidget *moreRow() const { return more_; }
    [[nodiscard]] AppButton *moreButton() const { return moreButton_; }

    // The end of a paged list: whether more rows wait on the server, one is being fetched, the last attempt failed.
    void setMore(bool hasMore, bool loading, bool failed);

signals:
    // The next page is wanted (the end came into view, "Load more", or "Try again" after a failed page).
    void loadMoreRequested();

protected:
    // Widget rows: replaces the rows shown by these (the section takes them).
    void replaceRows_(const std::vector<QWidget *> &rows);
    // The language changed: widget rows are built again.
    virtual void relabel_() {}

private:
    void applyMoreTexts_();

    Rows mode_;
    VirtualListView *list_ = nullptr;
    QWidget *rows_ = nullptr;
    QVBoxLayout *rowsLayout_ = nullptr;
    QWidget *more_;
    Spinner *moreSpinner_;
    AppText *moreText_;
    AppButton *moreButton_;
    bool moreFailed_ = false;
    std::function<QString(const AppLocalizations &)> moreWords_;
};

template <typename Row>
class ListSection final : public ListSectionView {
public:
    struct Handlers {
        // Painted rows: paints a row into its box (viewport coordinates).
        std::function<void(QPainter &, const Row &, const QRectF &, const ItemState &)> paint{};
        // Widget rows: builds the widget of a row.
        std::function<QWidget *(const Row &)> row{};
        std::function<void(const Row &)> onActivated{};  // painted rows: a click or Enter on a row
        std::function<void()> onLoadMore{};              // a paged list: fetch the next page
        std::function<void()> onRetry{};                 // the first rows failed: "Try again"
    };

    explicit ListSection(Handlers handlers, ListSectionOptions options = {}, QWidget *parent = nullptr)
        : ListSectionView(handlers.paint ? Rows::painted : Rows::widgets, std::move(options), parent),
          handlers_(std::move(handlers)) {
        connect(this, &AsyncSectionView::retryRequested, this, [this] {
            if (handlers_.onRetry) handlers_.onRetry();
        });
        connect(this, &ListSectionView::loadMoreRequested, this, [this] {
            if (handlers_.onLoadMore) handlers_.onLoadMore();
        });
        if (VirtualListView *view = listView()) {
            view->setItemPainter([this](QPainter &p, int index, const QRectF &box, const ItemState &state) {
                if (index >= 0 && index < static_cast<int>(rows_.size()) && handlers_.paint)
                    handlers_.paint(p, rows_[static_cast<std::size_t>(index)], box, state);
            });
            connect(view, &VirtualView::itemActivated, this, [this](int index) {
                if (index >= 0 && index < static_cast<int>(rows_.size()) && handlers_.onActivated)
                    handlers_.onActivated(rows_[static_cast<std::size_t>(index)]);
            });
        }
    }

    // A plain list: every row at once. The value is taken over (the rows a cell read gave are moved in, not copied).
    void setRows(AsyncValue<std::vector<Row>> value) {
        setMore(false, false, false);
        if (value.hasError()) return showError(value.error());
        if (!value.hasValue()) return showLoading();
        show_(SharedRows<Row>(std::move(*value.value())));
    }

    // A paged list: the rows so far and the state of the next page.
    void setRows(AsyncValue<PagedState<Row>> value) {
        if (value.hasError()) {
            setMore(false, false, false);
            return showError(value.error());
        }
        if (!value.hasValue()) {
            setMore(false, false, false);
            return showLoading();
        }
        PagedState<Row> page = std::move(*value.value());
        const bool more = page.hasMore();
        show_(std::move(page.items));
        setMore(more, page.loadingMore, page.moreFailed);
    }

    // The rows shown (or last shown); a copy shares them.
    [[nodiscard]] const SharedRows<Row> &rows() const { return rows_; }
    // Widget rows: builds them again at the next setRows even when the rows are the same (their look changed).
    void rebuild() { built_ = false; }

protected:
    void relabel_() override {
        if (!listView() && built_) {
            built_ = false;
            if (phase() == Phase::data) show_(rows_);
        }
    }

private:
    void show_(SharedRows<Row> rows) {
        if (rows.empty()) {
            rows_ = {};
            built_ = false;
            if (VirtualListView *view = listView()) view->setCount(0);
            return showEmpty();
        }
        if (VirtualListView *view = listView()) {
            // Painted rows are read when they are painted, so taking the new ones is all a change needs. Another
            // count repaints the view anyway (an appended page shares the rows before it and costs what its own
            // rows cost); only the same count compares (at once for the same store), to repaint no view whose
            // rows stayed.
            const bool recount = rows.size() != rows_.size();
            const bool same = !recount && rows == rows_;
            rows_ = std::move(rows);
            view->setCount(static_cast<int>(rows_.size()));
            if (!recount && !same) view->updateItems();
        } else if (!built_ || rows != rows_) {
            rows_ = std::move(rows);
            built_ = true;
            std::vector<QWidget *> widgets;
            widgets.reserve(rows_.size());
            for (const Row &row : rows_)
                if (QWidget *w = handlers_.row ? handlers_.row(row) : nullptr) widgets.push_back(w);
            replaceRows_(widgets);
        }
        showData();
    }

    Handlers handlers_;
    SharedRows<Row> rows_;
    bool built_ = false;
};

}  // namespace ovra
