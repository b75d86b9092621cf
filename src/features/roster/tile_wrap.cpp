#include "features/roster/tile_wrap.h"

#include <QResizeEvent>

namespace ovra {

TileWrap::TileWrap(int spacing, QWidget *parent) : QWidget(parent), spacing_(spacing) {}

void TileWrap::addTile(QWidget *tile) {
    tile->setParent(this);
    tiles_.append(tile);
    tile->show();
    updateGeometry();
    place_(width(), true);
}

void TileWrap::clearTiles() {
    for (QWidget *t : tiles_) {
        t->hide();
        t->deleteLater();
    }
    tiles_.clear();
    updateGeometry();
}

int TileWrap::heightForWidth(int width) const {
    return place_(width, false);
}

QSize TileWrap::sizeHint() const {
    return {width() > 0 ? width() : 720, place_(width() > 0 ? width() : 720, false)};
}

void TileWrap::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place_(event->size().width(), true);
}

int TileWrap::place_(int width, bool apply) const {
    int y = 0;
    int i = 0;
    const int n = int(tiles_.size());
    while (i < n) {
        // Fill one row.
        int rowWidth = 0;
        int rowHeight = 0;
        int j = i;
        while (j < n) {
            const QSize s =
                tiles_[j]->sizeHint().expandedTo(tiles_[j]->minimumSize()).boundedTo(tiles_[j]->maximumSize());
            const int next = rowWidth + (j > i ? spacing_ : 0) + s.width();
            if (j > i && next > width) break;
            rowWidth = next;
            rowHeight = std::max(rowHeight, s.height());
            ++j;
        }
        if (apply) {
            int x = std::max(0, (width - rowWidth) / 2);
            for (int k = i; k < j; ++k) {
                const QSize s =
                    tiles_[k]->sizeHint().expandedTo(tiles_[k]->minimumSize()).boundedTo(tiles_[k]->maximumSize());
                tiles_[k]->setGeometry(x, y, s.width(), s.height());
                x += s.width() + spacing_;
            }
        }
        y += rowHeight + (j < n ? spacing_ : 0);
        i = j;
    }
    return y;
}

}  // namespace ovra
