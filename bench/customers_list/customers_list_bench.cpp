// The customers page's list at 20,000 customers, offscreen, at 1366 x 860, each figure beside a baseline measured
// in the same run:
//   - paging: one more page of 30 is appended to the paged state and the list section is given the new state (as
//     the list cell does after each "load more"), from empty up to the full count; the time of the last pages is
//     reported;
//   - scroll: the list moves by a third of its height (wrapping round at the end) and paints its viewport;
//   - relayout: the width changes (1366 and 1024 in turn) and the list paints again;
//   - baseline: one viewport's worth of the same rows painted straight into the same kind of image by the same
//     row painter, with no view, no layout and no events.
// Usage: bench_customers_list [customers] [frames]   (defaults 20000 and 300)

#include "core/state/cells/async_value.h"
#include "core/state/paging/paged_list.h"
#include "features/customers/customer_row_paint.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_theme_binding.h"
#include "widgets/lists/list_section.h"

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

const AppLocalizationsEs kSpanish;
const QDateTime kNow(QDate(2026, 12, 17), QTime(12, 0));

std::vector<CustomerRow> makeCustomers(int count) {
    const QStringList first{"Ana", "Luis", "Carmen", "Pedro", "Julia", "Ramón", "Elena", "Félix", "Rosa"};
    const QStringList last{"Báez", "Peralta", "Santos", "Guzmán", "Núñez", "Polanco", "Martínez"};
    std::vector<CustomerRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        CustomerRow row{.id = QStringLiteral("cust_%1").arg(i),
                        .name = first[i % first.size()] + QLatin1Char(' ') + last[i % last.size()],
                        .phone = QStringLiteral("809-555-%1").arg(i % 10000, 4, 10, QLatin1Char('0'))};
        row.stats.orders = i % 7;
        row.stats.spentMinor = (i % 7) * 43500;
        if (row.stats.orders > 0) row.stats.lastPurchaseAt = kNow.addDays(-(i % 40));
        if (i % 5 == 0) {
            row.credit = CreditAccountRow{.limitMinor = 500000, .balanceMinor = 12500 * (i % 40)};
            row.credit->overdueMinor = i % 15 == 0 ? 25000 : 0;
            row.credit->oldestOverdueDays = 12;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void print(const char *what, const Figures &f, const Figures &base) {
    printFigures(52, what, f, base);
}

void paintRow(QPainter &p, const CustomerRow &row, const QRectF &box, const ItemState &state) {
    paintCustomerRow(p, row, box, state, kSpanish, QStringLiteral("DOP"), kNow);
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bindApplicationTheme();
    const int count = argc > 1 ? std::max(30, std::atoi(argv[1])) : 20000;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
    const std::vector<CustomerRow> customers = makeCustomers(count);

    ListSection<CustomerRow> list({.paint = &paintRow},
                                  ListSectionOptions{.metrics = {.rowHeight = kCustomerRowHeight, .spacing = 0}});
    list.setAttribute(Qt::WA_DontShowOnScreen);
    list.resize(1366, 860);
    list.show();

    // Paging in, 30 at a time, as the list cell hands the section its growing state.
    std::vector<qint64> lastPages;
    QElapsedTimer timer;
    PagedState<CustomerRow> state;
    for (int shown = 0; shown < count; shown += 30) {
        const int upTo = std::min(count, shown + 30);
        std::vector<CustomerRow> page(customers.begin() + shown, customers.begin() + upTo);
        timer.start();
        // What the list cell does with an answer: the page appended to the rows so far, a new state, the section.
        state = state.copyWith(upTo < count ? std::optional<QString>(QString::number(upTo)) : std::nullopt, false,
                               state.items.appended(std::move(page)));
        list.setRows(AsyncValue<PagedState<CustomerRow>>::data(state));
        if (upTo + 30 * 20 >= count) lastPages.push_back(timer.nsecsElapsed());
    }
    QCoreApplication::processEvents();
    VirtualListView *view = list.listView();
    const Figures paging = summarise(lastPages);

    const int laneWidth = 1366 - view->viewport()->width();
    QImage wide(1366 - laneWidth, view->viewport()->height(), QImage::Format_ARGB32_Premultiplied);
    QImage narrow(1024 - laneWidth, view->viewport()->height(), QImage::Format_ARGB32_Premultiplied);
    auto canvasFor = [&](int width) -> QImage & { return width == 1024 ? narrow : wide; };
    const int height = view->viewport()->height();
    auto straight = [&](int width, int frame) {
        QImage &canvas = canvasFor(width);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        const int onScreen = height / kCustomerRowHeight + 2;
        const int first = (frame * onScreen / 3) % std::max(1, count - onScreen);
        for (int i = 0; i < onScreen; ++i) {
            const QRectF box(0, i * kCustomerRowHeight - kCustomerRowHeight / 3.0, width - laneWidth,
                             kCustomerRowHeight);
            paintRow(p, customers[static_cast<std::size_t>(first + i)], box, ItemState{});
        }
    };
    const Figures baseline = timeFrames(frames, [&](int frame) { straight(1366, frame); });
    const Figures baselineBoth = timeFrames(frames, [&](int frame) { straight(frame % 2 == 0 ? 1024 : 1366, frame); });

    QScrollBar *bar = view->verticalScrollBar();
    const int step = height / 3;
    const Figures scroll = timeFrames(frames, [&](int) {
        const int next = bar->value() + step;
        bar->setValue(next > bar->maximum() ? 0 : next);
        wide.fill(Qt::transparent);
        view->viewport()->render(&wide);
    });
    bar->setValue(bar->maximum() / 2);
    const Figures relayout = timeFrames(frames, [&](int frame) {
        const int width = frame % 2 == 0 ? 1024 : 1366;
        list.resize(width, 860);
        QImage &canvas = canvasFor(width);
        canvas.fill(Qt::transparent);
        view->viewport()->render(&canvas);
    });

    std::printf("customer list: %d customers, %d frames\n\n", count, frames);
    std::printf("%-52s %11s %11s   %6s\n", "per step", "mean", "p95", "ratio");
    print("baseline: one viewport of rows at 1366 px", baseline, baseline);
    print("one more page of 30 given to the list (last 20 pages)", paging, baseline);
    print("scroll by a third of the view + paint", scroll, baseline);
    print("baseline: the same at 1366 and 1024 px in turn", baselineBoth, baselineBoth);
    print("relayout 1366 <-> 1024 px + paint", relayout, baselineBoth);
    return 0;
}
