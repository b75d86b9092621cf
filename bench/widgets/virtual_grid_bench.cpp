// The kit's virtual grid at 100,000 products, offscreen, at 1366 x 860, each figure beside a baseline measured in
// the same run:
//   - scroll: the grid moves by a third of its height (wrapping round at the end) and paints its viewport;
//   - relayout: the window's width changes (1366 and 1024 in turn: 8 and 6 columns) and the grid paints again;
//   - baseline: one viewport's worth of the same tiles painted straight into the same kind of image by the
//     same tile painter, with no view, no layout and no events.
// A frame is one change and one full paint of the viewport into an image (nothing is cached between frames).
// Usage: bench_virtual_grid [items] [frames]   (defaults 100000 and 400)

#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "core/theme/spacing.h"
#include "widgets/base/app_theme_binding.h"
#include "widgets/base/text_paint.h"
#include "widgets/lists/virtual_view.h"

#include "../bench_harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ovra;
using namespace ovra::bench;

namespace {

const QStringList kNames{QStringLiteral("Arroz Selecto 5 lb"),
                         QStringLiteral("Aceite de soya Crisol 1 L"),
                         QStringLiteral("Salami Induveca super especial"),
                         QStringLiteral("Café Santo Domingo 1 lb"),
                         QStringLiteral("Habichuelas rojas La Famosa"),
                         QStringLiteral("Refresco de uva 2 L"),
                         QStringLiteral("Galletas de soda"),
                         QStringLiteral("Queso de freír")};

constexpr GridMetrics kMetrics{.minTileWidth = 160,
                               .tileHeight = 132,
                               .spacing = Space::m,
                               .padding = QMargins(Space::l, Space::l, Space::l, Space::l)};

// A product tile as a sell screen draws it: card, category swatch, name on two lines, price.
void paintTile(QPainter &p, int index, const QRectF &box, const ItemState &state) {
    const double radius = 14;
    p.setPen(QPen(state.selected ? AppColors::accentBorder() : AppColors::line(), 1));
    p.setBrush(state.selected ? AppColors::accentSoft() : AppColors::surfaceRaised());
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const QRectF swatch(box.left() + Space::m, box.top() + Space::m, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::categoryTint(AppColors::categoryPalette[index % 8]));
    p.drawRoundedRect(swatch, 10, 10);
    const QRectF name(box.left() + Space::m, swatch.bottom() + Space::s, box.width() - 2 * Space::m, 40);
    paintText(p, name, kNames[index % kNames.size()] + QStringLiteral(" #%1").arg(index + 1),
              textRoleStyle(TextRole::label), AppColors::ink(), {.maxLines = 2, .alignment = Qt::AlignTop});
    paintText(p, QRectF(box.left() + Space::m, box.bottom() - Space::m - 22, box.width() - 2 * Space::m, 22),
              formatMoney(2500 + 137 * index), textRoleStyle(TextRole::moneySmall), AppColors::money(),
              {.fit = TextFit::shrink, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    paintItemFeedback(p, box, radius, state);
}

void print(const char *what, const Figures &f, const Figures &base) {
    printFigures(48, what, f, base);
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bindApplicationTheme();
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;

    VirtualGridView grid(kMetrics);
    grid.setItemPainter(&paintTile);
    grid.setAttribute(Qt::WA_DontShowOnScreen);
    grid.resize(1366, 860);
    grid.show();
    QElapsedTimer firstLayout;
    firstLayout.start();
    grid.setCount(items);
    const double countMs = static_cast<double>(firstLayout.nsecsElapsed()) / 1e6;
    grid.setSelectedIndex(3);
    QCoreApplication::processEvents();

    const int onScreen = grid.visibleItems().size();
    const int columns = static_cast<const VirtualGridLayout &>(grid.itemLayout()).columns();

    // The baselines: the tiles of one viewport, straight into an image of the viewport's size, laid out by plain
    // arithmetic at the grid's own metrics; at 1366 px for the scroll, at the two widths in turn for the relayout.
    const int laneWidth = 1366 - grid.viewport()->width();
    // Images made once per width, for the baselines and the view alike: no frame pays for an allocation.
    QImage wide(1366 - laneWidth, 860, QImage::Format_ARGB32_Premultiplied);
    QImage narrow(1024 - laneWidth, 860, QImage::Format_ARGB32_Premultiplied);
    auto canvasFor = [&](int width) -> QImage & { return width == 1024 ? narrow : wide; };
    auto straight = [&](int width, int frame) {
        VirtualGridLayout tiles(kMetrics);
        tiles.setCount(items);
        tiles.setWidth(width - laneWidth);
        QImage &canvas = canvasFor(width);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const int perRow = tiles.columns();
        const int rowsOnScreen = (860 + kMetrics.spacing) / (kMetrics.tileHeight + kMetrics.spacing) + 2;
        const int first = (frame * perRow * 2) % std::max(1, items - rowsOnScreen * perRow) / perRow * perRow;
        const double top = tiles.itemRect(first).top() - kMetrics.tileHeight / 3.0;
        const IndexRange shown = tiles.itemsIn(top, top + 860);
        for (int i = shown.first; i < shown.last; ++i) {
            p.save();
            paintTile(p, i, tiles.itemRect(i).translated(0, -top), ItemState{.selected = i == 3});
            p.restore();
        }
    };
    const Figures baseline = timeFrames(frames, [&](int frame) { straight(1366, frame); });
    const Figures baselineBoth = timeFrames(frames, [&](int frame) { straight(frame % 2 == 0 ? 1024 : 1366, frame); });

    QScrollBar *bar = grid.verticalScrollBar();
    const int step = grid.viewport()->height() / 3;
    const Figures scroll = timeFrames(frames, [&](int) {
        const int next = bar->value() + step;
        bar->setValue(next > bar->maximum() ? 0 : next);
        wide.fill(Qt::transparent);
        grid.viewport()->render(&wide);
    });

    bar->setValue(bar->maximum() / 2);
    const Figures relayout = timeFrames(frames, [&](int frame) {
        const int width = frame % 2 == 0 ? 1024 : 1366;
        grid.resize(width, 860);
        QImage &canvas = canvasFor(width);
        canvas.fill(Qt::transparent);
        grid.viewport()->render(&canvas);
    });

    std::printf("virtual grid: %d items, %d columns at 1366 px, %d tiles on screen, %d frames\n", items, columns,
                onScreen, frames);
    std::printf("setCount(%d): %.3f ms\n\n", items, countMs);
    std::printf("%-48s %11s %11s   %6s\n", "per frame", "mean", "p95", "ratio");
    print("baseline: one viewport of tiles at 1366 px", baseline, baseline);
    print("scroll by a third of the view + paint", scroll, baseline);
    print("baseline: the same at 1366 and 1024 px in turn", baselineBoth, baselineBoth);
    print("relayout 1366 <-> 1024 px + paint", relayout, baselineBoth);
    return 0;
}
