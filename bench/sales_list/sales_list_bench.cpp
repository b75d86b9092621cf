// The sales list at 20,000 sales (a long shift kept on one register), offscreen, at 1366 x 860, each figure beside
// a baseline measured in the same run:
//   - scroll: the list moves by a third of its height (wrapping round at the end) and paints its viewport;
//   - search: a new search text (a typed digit, in turn) filters the merged rows as the list cell does, the view
//     takes the new count and paints its viewport;
//   - merge: the local copies and the server's rows merged and sorted (the list cell's work before the filter);
//   - baseline: one viewport's worth of the same rows painted straight into the same kind of image by the same
//     row painter, with no view, no layout and no events.
// A frame is one change and one full paint of the viewport into an image (nothing is cached between frames).
// Usage: bench_sales_list [sales] [frames]   (defaults 20000 and 400)

#include "core/state/sales_list/sales_list.h"
#include "features/sales/sales_page.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_theme_binding.h"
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
#include <map>
#include <vector>

using namespace ovra;
using namespace ovra::bench;

namespace {

// A shift's sales: most sent, some waiting, a few refused; cash, card, transfers with proofs, a tip to review.
std::vector<SaleRow> makeRows(int count) {
    std::vector<SaleRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    const QDateTime start = QDateTime(QDate(2026, 12, 17), QTime(7, 0));
    for (int i = 0; i < count; ++i) {
        SaleRow row;
        row.id = QStringLiteral("sale_%1").arg(i);
        row.code = QStringLiteral("V-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        row.soldAt = start.addSecs(i * 2);
        row.totalMinor = 2500 + 137 * i;
        row.employeeName = i % 3 == 0 ? QStringLiteral("María Gómez") : QStringLiteral("Ana Rodríguez");
        row.methods = i % 5 == 0 ? std::vector{PayMethod::cash, PayMethod::card} : std::vector{PayMethod::cash};
        row.hasProof = i % 11 == 0;
        row.tipsReview = i % 97 == 0;
        row.status = i % 53 == 0 ? SaleStatus::voided : SaleStatus::completed;
        rows.push_back(std::move(row));
    }
    return rows;
}

void print(const char *what, const Figures &f, const Figures &base) {
    printFigures(52, what, f, base);
}

// The list cell's filter: the rows whose number holds the text, case ignored.
std::vector<SaleRow> filterRows(const std::vector<SaleRow> &rows, const QString &text) {
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty()) return rows;
    std::vector<SaleRow> out;
    for (const SaleRow &row : rows)
        if (row.code.toLower().contains(needle)) out.push_back(row);
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bindApplicationTheme();
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;
    const AppLocalizationsEs es;
    const QString currency = QStringLiteral("DOP");

    // The server's rows and this register's copies of the newest tenth, some still waiting, a few refused.
    const std::vector<SaleRow> server = makeRows(count);
    std::vector<SaleRow> local(server.end() - count / 10, server.end());
    std::map<QString, QString> failed;
    for (std::size_t i = 0; i < local.size(); ++i) {
        local[i].pendingSync = i % 4 == 0;
        if (i % 40 == 0) failed[local[i].id] = QStringLiteral("PRODUCT_NOT_FOUND");
    }
    std::vector<SaleRow> shown = mergeSales(failed, local, server);

    VirtualListView list(ListMetrics{.rowHeight = kSaleRowHeight});
    list.setItemPainter([&](QPainter &p, int index, const QRectF &box, const ItemState &state) {
        paintSaleRow(p, shown[static_cast<std::size_t>(index)], box, state, es, currency);
    });
    list.setAttribute(Qt::WA_DontShowOnScreen);
    list.resize(860, 860);
    list.show();
    list.setCount(static_cast<int>(shown.size()));
    QCoreApplication::processEvents();

    const int width = list.viewport()->width();
    QImage canvas(width, 860, QImage::Format_ARGB32_Premultiplied);
    const int rowsOnScreen = 860 / kSaleRowHeight + 2;
    const Figures baseline = timeFrames(frames, [&](int frame) {
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        const int first = (frame * rowsOnScreen / 3) % std::max(1, static_cast<int>(shown.size()) - rowsOnScreen);
        const double offset = kSaleRowHeight / 3.0;
        for (int i = 0; i < rowsOnScreen; ++i) {
            const QRectF box(0, i * kSaleRowHeight - offset, width, kSaleRowHeight);
            paintSaleRow(p, shown[static_cast<std::size_t>(first + i)], box, ItemState{}, es, currency);
        }
    });

    QScrollBar *bar = list.verticalScrollBar();
    const int step = list.viewport()->height() / 3;
    const Figures scroll = timeFrames(frames, [&](int) {
        const int next = bar->value() + step;
        bar->setValue(next > bar->maximum() ? 0 : next);
        canvas.fill(Qt::transparent);
        list.viewport()->render(&canvas);
    });

    const std::vector<SaleRow> all = shown;
    const QStringList typed{QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("v-0"),
                            QStringLiteral(""),  QStringLiteral("9"),  QStringLiteral("00")};
    const Figures search = timeFrames(frames, [&](int frame) {
        shown = filterRows(all, typed[frame % typed.size()]);
        list.setCount(static_cast<int>(shown.size()));
        list.updateItems();
        canvas.fill(Qt::transparent);
        list.viewport()->render(&canvas);
    });
    shown = all;
    list.setCount(static_cast<int>(shown.size()));

    const Figures merge = timeFrames(std::max(1, frames / 10), [&](int) {
        const std::vector<SaleRow> merged = mergeSales(failed, local, server);
        if (merged.size() != all.size()) std::abort();
    });

    std::printf("sales list: %d sales (%zu kept here, %zu refused), %d rows on screen, %d frames\n", count,
                local.size(), failed.size(), rowsOnScreen, frames);
    std::printf("%-52s %11s %11s   %6s\n", "per frame", "mean", "p95", "ratio");
    print("baseline: one viewport of rows painted straight", baseline, baseline);
    print("scroll by a third of the view + paint", scroll, baseline);
    print("search (filter 20,000 rows) + count + paint", search, baseline);
    print("merge and sort the local and server rows", merge, baseline);
    return 0;
}
