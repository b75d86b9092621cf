/*
 * Drives the scrolling list and grid views as a user would, with keys, clicks, the scroll bar and
 * resizes, and reads back the current item, the selection and the signals. The fixture puts a view
 * on the page with a painter that draws nothing and only notes which indexes it was called for. A
 * test then clears those notes and renders the viewport again, which shows what is painted at the
 * present scroll position. Paging is played out by hand, with the test standing in for the screen
 * that loads the next page.
 */
#include "widgets/lists/virtual_view.h"

#include "widgets/widget_fixture.h"

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>

#include <set>

namespace ovra {
namespace {

class VirtualViews : public test::WidgetFixture {
protected:
    template <typename View>
    View *shown(View *view, QSize size = {600, 400}) {
        // Giving a widget a new parent hides it, so the show() below has to come after this. The
        // page owns the view from here on.
        view->setParent(page);
        view->setItemPainter([this](QPainter &, int index, const QRectF &, const ItemState &state) {
            // Paints add up over time, including those during flush(), so a test that counts them
            // calls repaint() first.
            painted.insert(index);
            if (state.current) currentPainted = index;
        });
        view->resize(size);
        view->show();
        flush();
        return view;
    }
    void repaint(QAbstractScrollArea *view) {
        painted.clear();
        // Only a target to paint into: the calls to the item painter matter and the pixels are
        // never looked at. Rendering runs the paint at once, without waiting for the event loop.
        QImage image(view->viewport()->size(), QImage::Format_ARGB32);
        view->viewport()->render(&image);
    }
    std::set<int> painted;
    int currentPainted = -1;
};

TEST_F(VirtualViews, PaintsOnlyTheItemsOnScreenOfAHundredThousand) {
    auto *grid = shown(new VirtualGridView({.minTileWidth = 140, .tileHeight = 100, .spacing = 10}));
    grid->setCount(100000);
    repaint(grid);
    const IndexRange visible = grid->visibleItems();
    EXPECT_EQ(painted.size(), static_cast<std::size_t>(visible.size()));
    EXPECT_EQ(*painted.begin(), 0);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    repaint(grid);
    EXPECT_EQ(*painted.rbegin(), 99999);
    // Rows stand 110 px apart, so a view 400 px high meets five of them at most, the cut ones
    // included.
    EXPECT_LE(painted.size(), 5u * grid->columns());
}

TEST_F(VirtualViews, KeysMoveTheCurrentItemScrollItIntoViewAndActivateIt) {
    auto *list = shown(new VirtualListView({.rowHeight = 50, .spacing = 0}));
    list->setCount(1000);
    QSignalSpy activated(list, &VirtualView::itemActivated);
    QSignalSpy selected(list, &VirtualView::selectionChanged);
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(list->currentIndex(), 0);  // reached by the keyboard: the first item on screen
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex(), 2);
    QTest::keyClick(list, Qt::Key_PageDown);  // 400 px: eight rows on
    EXPECT_EQ(list->currentIndex(), 10);
    EXPECT_TRUE(list->visibleItems().contains(10));
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentIndex(), 999);
    EXPECT_TRUE(list->visibleItems().contains(999));
    // The painter must be told which item is current; currentPainted is not cleared by repaint(),
    // but no earlier paint could have set it to 999.
    repaint(list);
    EXPECT_EQ(currentPainted, 999);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 999);
    EXPECT_EQ(list->selectedIndex(), 999);
    // One change in all: the arrow, page and End keys moved the current item without selecting it,
    // and only Return selected.
    EXPECT_EQ(selected.count(), 1);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->scrollOffset(), 0);
}

TEST_F(VirtualViews, AClickMakesTheItemCurrentSelectsAndActivatesIt) {
    auto *grid = shown(new VirtualGridView({.minTileWidth = 100, .tileHeight = 100, .spacing = 20}), {600, 400});
    grid->setCount(50);
    QSignalSpy activated(grid, &VirtualView::itemActivated);
    const QPoint tile = grid->itemRectInViewport(7).center().toPoint();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile);
    EXPECT_EQ(grid->currentIndex(), 7);
    EXPECT_EQ(grid->selectedIndex(), 7);
    ASSERT_EQ(activated.count(), 1);
    // Half of the 20 px spacing to the right of the tile and a little below its top, so the click
    // hits no item and must not activate one.
    const QPoint gap = grid->itemRectInViewport(7).topRight().toPoint() + QPoint(10, 10);  // between two tiles
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, gap);
    EXPECT_EQ(activated.count(), 1);
    grid->setSelectionMode(VirtualView::SelectionMode::none);
    EXPECT_EQ(grid->selectedIndex(), -1);
    // Item 7 no longer exists among five, so the current index is dropped and not moved to the
    // nearest item left.
    grid->setCount(5);  // the current item is gone
    EXPECT_EQ(grid->currentIndex(), -1);
}

TEST_F(VirtualViews, LoadMoreIsAskedOnceAtTheEndUntilTheNextPageArrives) {
    auto *list = shown(new VirtualListView({.rowHeight = 40}));
    list->setCount(100);
    list->setHasMore(true);
    QSignalSpy more(list, &VirtualView::loadMoreRequested);
    EXPECT_EQ(more.count(), 0);  // the end is not in view yet
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_EQ(more.count(), 1);
    list->setLoadingMore(true);  // the screen starts loading; the spinner row goes under the last item
    EXPECT_TRUE(list->footerSpinning());
    list->hide();  // another page covers the list: its spinner rests until it is shown again
    EXPECT_FALSE(list->footerSpinning());
    list->show();
    EXPECT_TRUE(list->footerSpinning());
    // Leaving the end and coming back while a page is loading must not ask a second time.
    bar->setValue(bar->maximum() - 100);
    bar->setValue(bar->maximum());
    EXPECT_EQ(more.count(), 1);
    // The rows come before the loading flag is cleared. By then the end has moved 100 rows down,
    // out of view, so the end of loading sends no new request by itself.
    list->setCount(200);  // the next page
    list->setLoadingMore(false);
    EXPECT_FALSE(list->footerSpinning());
    EXPECT_EQ(more.count(), 1);
    bar->setValue(bar->maximum());
    EXPECT_EQ(more.count(), 2);
    list->setCount(230);
    list->setHasMore(false);  // that was the last page
    bar->setValue(bar->maximum());
    EXPECT_EQ(more.count(), 2);
}

TEST_F(VirtualViews, AResizeLaysTheGridOutAgainAndKeepsTheTopItem) {
    auto *grid = shown(new VirtualGridView({.minTileWidth = 150, .tileHeight = 120, .spacing = 10}), {1000, 600});
    grid->setCount(100000);
    const int before = grid->columns();
    grid->verticalScrollBar()->setValue(static_cast<int>(grid->itemLayout().itemRect(50000).top()));
    const int top = grid->visibleItems().first;  // the first tile of the top row
    // Integer division gives the start of the row: with six columns, for example, 50000 / 6 * 6 =
    // 49998.
    ASSERT_EQ(top, 50000 / before * before);
    grid->resize(700, 600);
    flush();
    EXPECT_LT(grid->columns(), before);
    // The same item stays at the top though the columns changed; it need not start its row any
    // more, as 49998 does not in rows of four. The tolerance of 1 is for the scroll bar, which
    // holds whole pixels.
    EXPECT_NEAR(grid->itemRectInViewport(top).top(), 0, 1);
    grid->resize(1300, 600);
    flush();
    EXPECT_GT(grid->columns(), before);
    EXPECT_NEAR(grid->itemRectInViewport(top).top(), 0, 1);
}

}  // namespace
}  // namespace ovra
