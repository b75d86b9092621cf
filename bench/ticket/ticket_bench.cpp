// The open ticket at 200 lines, each figure beside a baseline measured in the same run:
//   - add one line to a ticket of 199 lines through the ticket cell (controller, staff assignment, publish) and read
//     the live totals of the 200 lines, against the totals engine alone on the same 200 lines;
//   - the same with staff assignment on (professionals active, service lines on the ticket);
//   - the same at 50, 100, 200 and 400 lines, to see the cost grow with the ticket.
// Usage: bench_ticket [iterations]   (default 3000)
// Each operation copies the list of line pointers (the lines themselves are shared) and the totals' line list; where
// glibc trims the heap top after a free, the next allocation pays page faults. Compare with
//   MALLOC_TRIM_THRESHOLD_=1000000000 MALLOC_MMAP_THRESHOLD_=1000000000 bench_ticket
// to tell the allocator's share from the ticket's own.

#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ovra;

namespace {

struct Figures {
    double medianUs = 0;
    double p99Us = 0;
};

Figures summarise(std::vector<qint64> ns) {
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) {
        return static_cast<double>(ns[static_cast<std::size_t>(q * (ns.size() - 1))]) / 1000.0;
    };
    return {at(0.5), at(0.99)};
}

CatalogProduct productNumber(int i) {
    CatalogProduct p;
    p.id = QStringLiteral("p%1").arg(i);
    p.name = QStringLiteral("Producto %1").arg(i);
    p.priceMinor = 1000 + 37 * i;
    p.taxExempt = i % 7 == 0;
    return p;
}

// One row: add a line to size - 1 lines and read the totals, iterations times; the added line is removed again
// untimed.
Figures addAndTotal(int iterations, bool withStaff, int size = 200) {
    Scope scope;
    scope.set(ticketTaxProvider, std::optional<TicketTax>(TicketTax{18, true}));
    auto ticket = scope.read(ticketProvider.notifier());
    if (withStaff) {
        StaffDefaults defaults;
        for (int i = 0; i < 6; ++i) {
            defaults.staff.push_back(
                Professional{.id = QStringLiteral("s%1").arg(i), .name = QStringLiteral("Pro %1").arg(i)});
        }
        defaults.employeeId = std::nullopt;
        ticket->setStaffDefaults(defaults);
        PosService cut{.id = QStringLiteral("cut"), .name = QStringLiteral("Corte"), .priceMinor = 50000};
        for (int i = 0; i < 20; ++i) ticket->addService(cut, {.staff = defaults.staff[i % 6]});
    }
    for (int i = static_cast<int>(ticket->state().lines.size()); i < size - 1; ++i) {
        ticket->addProduct(productNumber(i));
        if (i % 5 == 0) ticket->setLineDiscount(ticket->state().lines.back().key, Discount{DiscountType::percent, 5});
    }
    ticket->setTicketDiscount(Discount{DiscountType::fixed, 1500});
    (void)scope.read(ticketTotalsProvider);

    std::vector<qint64> ns;
    ns.reserve(iterations);
    std::int64_t check = 0;
    QElapsedTimer timer;
    for (int n = 0; n < iterations; ++n) {
        const CatalogProduct extra = productNumber(1000 + n);
        timer.start();
        ticket->addProduct(extra);
        const TicketTotals totals = scope.read(ticketTotalsProvider);
        ns.push_back(timer.nsecsElapsed());
        check += totals.totals.totalMinor;
        if (totals.totals.lines.size() != static_cast<std::size_t>(size)) std::fprintf(stderr, "unexpected count\n");
        ticket->remove(ticket->state().lines.back().key);
        scope.flush();
    }
    if (check == 0) std::fprintf(stderr, "no totals\n");
    return summarise(std::move(ns));
}

Figures engineAlone(int iterations, int size = 200) {
    PosTotalsInput input;
    input.taxRate = 18;
    input.ticketDiscount = Discount{DiscountType::fixed, 1500};
    for (int i = 0; i < size; ++i) {
        input.lines.push_back(PosLineInput{.key = QStringLiteral("k%1").arg(i), .unitPriceMinor = 1000 + 37 * i});
    }
    std::vector<qint64> ns;
    ns.reserve(iterations);
    std::int64_t check = 0;
    QElapsedTimer timer;
    for (int n = 0; n < iterations; ++n) {
        input.lines.back().unitPriceMinor = 1000 + n;
        timer.start();
        check += computePosTotals(input).totalMinor;
        ns.push_back(timer.nsecsElapsed());
    }
    if (check == 0) std::fprintf(stderr, "no totals\n");
    return summarise(std::move(ns));
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int iterations = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 3000;

    const Figures baseline = engineAlone(iterations);
    const Figures plain = addAndTotal(iterations, false);
    const Figures staffed = addAndTotal(iterations, true);

    std::printf("ticket of 200 lines, %d iterations (microseconds)\n", iterations);
    std::printf("%-52s %10s %10s %8s\n", "", "median", "p99", "x base");
    const auto row = [&](const char *name, const Figures &f) {
        std::printf("%-52s %10.1f %10.1f %8.1f\n", name, f.medianUs, f.p99Us, f.medianUs / baseline.medianUs);
    };
    row("baseline: totals engine alone", baseline);
    row("add a line + live totals (through the ticket cell)", plain);
    row("the same with staff assignment on", staffed);
    std::printf("goal: median < 25, p99 < 100, staff assignment included\n");

    // How the cost grows with the ticket: each size beside the engine alone at that size.
    std::printf("\n%-12s %12s %12s %12s %12s\n", "lines", "engine med", "ticket med", "ticket p99", "per line");
    for (const int size : {50, 100, 200, 400}) {
        const Figures engine = engineAlone(iterations / 2, size);
        const Figures ticket = addAndTotal(iterations / 2, true, size);
        std::printf("%-12d %12.1f %12.1f %12.1f %12.3f\n", size, engine.medianUs, ticket.medianUs, ticket.p99Us,
                    ticket.medianUs / size);
    }
    return 0;
}
