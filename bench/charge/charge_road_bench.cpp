// Sales one after the other through the real frame (root scope, services, router, pages) against the in-process
// fake API, signed in as the demo cashier, with a network printer that takes the receipts (a local socket that
// reads and drops the bytes), beside the work of the sale itself measured in the same run.
//
//   road       as a cashier rings it: three lines on the ticket, F9 on the sell page (the charge gate opens the charge
//              page), the cash handed over typed on the keyboard once the page is on the screen (the next hundred
//              pesos above the total, so the change panel fades in), the change read once it has faded in, Enter,
//              the sale done page painted, its receipt printed and the drawer asked for (a printer without one),
//              "New sale" back to the sell page, painted
//   Enter      the part of the road from the Enter key until the sale done page has painted: its wall time, and its
//              CPU beside the road's (the send and the local copy fall in it; the receipt may still be printing)
//   baseline   the same sale without pages: SaleService::submit (the body, the send through the API client to the
//              same server, the local copy) and PrinterService::printSale (the receipt's ESC/POS bytes to the same
//              printer), awaited one after the other, run twice: back to back, and at the road's pace (each sale
//              starting one road-sale's median wall time after the one before, the process asleep in between)
//
// Why the pace: the road sleeps while the change fades in (about 210 ms of every sale), and work that starts after
// the process slept costs more CPU than the same work run back to back (caches and predictors cold, the core woken):
// here the sale alone costs about twice its back-to-back CPU when it starts after the road's wait. The road and the
// paced baseline meet the same conditions; the back-to-back one is the lower bound of the sale's own cost.
//
// CPU time is read with getrusage, for the process (the fake server and the store's worker included) and for the
// UI thread alone. Both roads wait for what they need (a page, the server, the printer, the fade) in an event loop
// that sleeps while nothing is due, so only the work the events do is counted.
//
// Usage: bench_charge_road [sales]   (default 500; OVRA_BENCH_CENSUS=1, 2 or 3 adds a paint census, see PaintCensus)

#include "app/app_router.h"
#include "app/frame_services.h"
#include "app/pos_app.h"
#include "app/root_scope.h"
#include "core/async/detach.h"
#include "core/auth/auth_controller.h"
#include "core/hardware/printer/printer_service.h"
#include "core/platform/connectivity_watcher.h"
#include "core/platform/online_state.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"
#include "core/state/sales/sale_service.h"
#include "core/state/session_context.h"
#include "core/ticket/charge_plan.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "features/checkout/go_to_charge.h"
#include "widgets/base/app_theme_binding.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_context.h"

#include "../bench_frame.h"
#include "../bench_harness.h"
#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPaintEvent>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ovra;
using namespace ovra::bench;
using namespace ovra::bench::road;
using namespace Qt::StringLiterals;

namespace {

// CPU seconds used so far by the process, and by the calling thread.
struct CpuNow {
    double process = 0;
    double thread = 0;
};

double secondsOf(const rusage &u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

CpuNow cpuNow() {
    rusage self{};
    rusage thread{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_THREAD, &thread);
    return {secondsOf(self), secondsOf(thread)};
}

// A network printer that reads every job to its end and closes after the register does.
class DroppingPrinter final : public QObject {
public:
    DroppingPrinter() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { bytes += socket->readAll().size(); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    bytes += socket->readAll().size();
                    ++jobs;
                    socket->deleteLater();
                });
            }
        });
    }
    [[nodiscard]] int port() const { return server_.serverPort(); }
    int jobs = 0;
    qint64 bytes = 0;

private:
    QTcpServer server_;
};

// The link is always up.
class AlwaysOnline final : public ConnectivityWatcher {
public:
    QCoro::Task<bool> isOnline() override { co_return true; }
};

template <typename T>
T awaitTask(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

// The printer the receipts go to, made before the frame that is told its port.
struct ReceiptPrinter {
    DroppingPrinter printer;
};

struct Frame : ReceiptPrinter, bench::AppFrame {
    Frame()
        : AppFrame(
              {.offScreen = true,
               .prepare =
                   [this](test::FakeApi &api, SharedPreferences &preferences) {
                       api.data().settings["auto_print"] = true;  // the receipt and the drawer follow every cash sale
                       QCoro::Task<> language = preferences.setString(PreferenceKeys::locale, QStringLiteral("es"));
                       QCoro::waitFor(std::move(language));
                       const Json printerJson{{"kind", "network"}, {"address", "127.0.0.1"}, {"port", printer.port()}};
                       QCoro::Task<> storing = preferences.setString(PreferenceKeys::printerConfig,
                                                                     QString::fromStdString(printerJson.dump()));
                       QCoro::waitFor(std::move(storing));
                   },
               .more =
                   [](std::vector<Override> &overrides) {
                       overrides.push_back(overrideWithValue(
                           secretStoreProvider,
                           std::shared_ptr<SecretStore>(std::make_shared<test::MemorySecretStore>())));
                       overrides.push_back(
                           overrideWithValue(connectivityProvider,
                                             std::shared_ptr<ConnectivityWatcher>(std::make_shared<AlwaysOnline>())));
                   }}) {}

    std::shared_ptr<TicketNotifier> ticket() const { return scope->read(ticketProvider.notifier()); }
    void addLines() const {
        ticket()->addFree(u"Arroz selecto 5 lb"_s, 32500, false);
        ticket()->addFree(u"Aceite de soya"_s, 18900, false);
        ticket()->addFree(u"Pan sobao"_s, 4500, true);
    }
};

bool fail(const char *what, const Frame &frame) {
    std::fprintf(stderr, "bench_charge_road: %s (at %s)\n", what, qPrintable(frame.location()));
    return false;
}

// Notes when a widget with this name has painted: it may be made, shown and painted within one turn of the loop.
class NamedPaintSeen final : public QObject {
public:
    explicit NamedPaintSeen(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == name_) ++paints;
        return false;
    }
    int paints = 0;

private:
    QString name_;
};

// With OVRA_BENCH_CENSUS=1: the paint events of the road per receiver (class and name) with the mean area each
// painted, to see where the paint time goes. With OVRA_BENCH_CENSUS=2 also a timeline of the pages' paints and of
// the large widgets moved or resized (a layout that changed after a page's first paint shows as a second one); with
// =3 the timeline has every widget's paint (which parts a page's paint went to).
class PaintCensus final : public QObject {
public:
    PaintCensus()
        : timeline_(qEnvironmentVariableIntValue("OVRA_BENCH_CENSUS") > 1),
          everyPaint_(qEnvironmentVariableIntValue("OVRA_BENCH_CENSUS") > 2) {
        qApp->installEventFilter(this);
        clock_.start();
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!watched->isWidgetType()) return false;
        const auto *widget = static_cast<QWidget *>(watched);
        const auto at = [&](const char *what, const QRect &r) {
            std::printf("  %6lld ms  %-6s %s %s (%d,%d %dx%d)\n", static_cast<long long>(clock_.elapsed()), what,
                        widget->metaObject()->className(), qPrintable(widget->objectName()), r.x(), r.y(), r.width(),
                        r.height());
        };
        if (event->type() == QEvent::Paint) {
            const QRegion &region = static_cast<QPaintEvent *>(event)->region();
            double pixels = 0;  // of the region itself: its bounding box may hold far more than was painted
            for (const QRect &r : region) pixels += static_cast<double>(r.width()) * r.height();
            QString name = QString::fromLatin1(widget->metaObject()->className());
            if (!widget->objectName().isEmpty()) name += u' ' + widget->objectName();
            ++counts_[name];
            area_[name] += pixels;
            if (timeline_ && (everyPaint_ || widget->objectName().endsWith(u"-page"_s))) {
                at("paint", region.boundingRect());
                std::printf("                 %.1f kpx in %d rectangles\n", pixels / 1000.0,
                            static_cast<int>(region.rectCount()));
            }
        } else if (timeline_ && widget->width() * widget->height() > 100000) {
            switch (event->type()) {
                case QEvent::Resize:
                    at("resize", widget->geometry());
                    break;
                case QEvent::Move:
                    at("move", widget->geometry());
                    break;
                case QEvent::Show:
                    at("show", widget->geometry());
                    break;
                case QEvent::Hide:
                    at("hide", widget->geometry());
                    break;
                default:
                    break;
            }
        }
        return false;
    }
    void print(int sales) const {
        std::vector<std::pair<int, QString>> sorted;
        for (const auto &[name, n] : counts_) sorted.emplace_back(n, name);
        std::sort(sorted.rbegin(), sorted.rend());
        double pages = 0;  // every paint reaches the page it falls on
        for (const auto &[name, pixels] : area_)
            if (name.endsWith(u"-page"_s)) pages += pixels;
        std::printf("\nPainted per sale, over the pages: %.0f kilopixels\n", pages / sales / 1000.0);
        std::printf("\nPaint events per sale (receiver: paints, mean painted area in kilopixels)\n");
        for (std::size_t i = 0; i < sorted.size() && i < 40; ++i)
            std::printf("  %7.2f  %8.1f kpx  %s\n", sorted[i].first / double(sales),
                        area_.at(sorted[i].second) / sorted[i].first / 1000.0, qPrintable(sorted[i].second));
    }

private:
    bool timeline_;
    bool everyPaint_;  // the timeline has the paints of every widget, not only of the pages
    QElapsedTimer clock_;
    std::map<QString, int> counts_;
    std::map<QString, double> area_;
};

// The page the navigator shows, when it is the one with this name (no search through the whole window: the
// benchmark's own looking is counted with the road's work).
QWidget *shownPage(const Frame &frame, const QString &name) {
    QWidget *page = frame.app->navigator()->currentPage();
    return page && page->isVisible() && page->objectName() == name ? page : nullptr;
}

// The sell page is shown (in the shell the navigator shows).
bool sellShown(const Frame &frame) {
    QWidget *page = frame.app->navigator()->currentPage();
    if (!page || !page->isVisible()) return false;
    if (page->objectName() == u"sell-page"_s) return true;
    const QWidget *sell = page->findChild<QWidget *>(u"sell-page"_s);
    return sell && sell->isVisible();
}

// The F9 part of one sale: its wall time and the CPU it took.
struct F9Part {
    double wallMs = 0;
    CpuNow cpu;
};

// The cash a cashier is handed for `totalMinor`: the next hundred pesos above it, in minor units.
std::int64_t cashFor(std::int64_t totalMinor) {
    return (totalMinor / 10000 + 1) * 10000;
}

// Sends a key press and release where the window sends keys: the focused widget, else the window.
void typeKey(const Frame &frame, int key) {
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : frame.app.get();
    QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::NoModifier);
}

// One sale through the pages; its Enter part in `f9`.
bool saleThroughPages(Frame &frame, F9Part &f9) {
    frame.addLines();
    const std::int64_t total = frame.scope->read(ticketTotalsProvider).totals.totalMinor;
    const QString exactName = u"charge-tender-%1"_s.arg(total);
    std::optional<NamedPaintSeen> exactShown(std::in_place, exactName);
    typeKey(frame, Qt::Key_F9);  // on the sell page: to the charge
    QWidget *charge = nullptr;
    if (!waitUntil([&] { return (charge = shownPage(frame, u"charge-page"_s)) != nullptr; }))
        return fail("no charge page", frame);
    // The cashier types the cash once the page is on the screen (its bills painted).
    if (!waitUntil([&] { return exactShown->paints > 0; })) return fail("no cash bills", frame);
    exactShown.reset();
    std::optional<NamedPaintSeen> changeShown(std::in_place, u"charge-change-panel"_s);
    for (const QChar digit : QString::number(cashFor(total) / 100)) typeKey(frame, Qt::Key_0 + digit.digitValue());
    // ... and reads the change once it is there, faded in. The fade starts before the panel first paints; it is looked
    // for once (a search of the page on every turn of the loop would count the benchmark's looking as the road's work).
    if (!waitUntil([&] { return changeShown->paints > 0; })) return fail("no change shown", frame);
    std::vector<QPointer<QVariantAnimation>> fades;
    for (auto *fade : charge->findChildren<QVariantAnimation *>(u"charge-fade"_s)) fades.emplace_back(fade);
    const auto fading = [&] {
        return std::any_of(fades.begin(), fades.end(), [](const QPointer<QVariantAnimation> &fade) {
            return fade && fade->state() == QAbstractAnimation::Running;
        });
    };
    if (!waitUntil([&] { return !fading(); })) return fail("the change did not fade in", frame);
    changeShown.reset();
    const int printed = frame.printer.jobs;

    const CpuNow f9Start = cpuNow();
    QElapsedTimer timer;
    timer.start();
    typeKey(frame, Qt::Key_Return);
    QWidget *done = nullptr;
    if (!waitUntil([&] { return (done = shownPage(frame, u"done-page"_s)) != nullptr; }))
        return fail("no sale done page", frame);
    PaintSeen painted(done);
    if (!waitUntil([&] { return painted.paints > 0; })) return fail("the sale done page did not paint", frame);
    f9.wallMs = msSince(timer);
    const CpuNow f9End = cpuNow();
    f9.cpu = {f9End.process - f9Start.process, f9End.thread - f9Start.thread};

    if (!waitUntil([&] { return frame.printer.jobs > printed; })) return fail("no receipt printed", frame);
    auto *next = done->findChild<QWidget *>(u"done-new-sale"_s);
    if (!next) return fail("no new sale button", frame);
    // The cashier goes on from the sell page once it is on the screen again.
    const NamedPaintSeen sellPainted(u"sell-page"_s);
    frame.click(next);
    if (!waitUntil([&] { return sellShown(frame) && sellPainted.paints > 0; }))
        return fail("not back on the sell page", frame);
    return true;
}

// The same sale without pages: the sale service, then the printer service.
bool saleAlone(Frame &frame, const TicketState &ticket, const PosTotals &totals) {
    SaleSubmission submission;
    submission.clientSaleId = newClientId();
    submission.receiptToken = generateReceiptToken();
    submission.ticket = ticket;
    submission.totals = totals;
    submission.plan = ChargePlan::start(ticket, totals.totalMinor, 0)
                          .add(PaymentDraft{.method = PayMethod::cash,
                                            .amountMinor = totals.totalMinor,
                                            .cashReceivedMinor = cashFor(totals.totalMinor)});
    const auto sales = frame.scope->read(saleServiceProvider);
    const int printed = frame.printer.jobs;
    const SaleOutcome outcome = awaitTask(sales->submit(std::move(submission)));
    const auto printer = frame.scope->read(printerServiceProvider);
    const PrintOutcome print = awaitTask(printer->printSale(outcome.sale));
    const PrintOutcome drawer = awaitTask(printer->openDrawer());
    if (outcome.queued || print != PrintOutcome::ok || drawer != PrintOutcome::ok)
        return fail("the sale alone was queued or not printed", frame);
    return waitUntil([&] { return frame.printer.jobs > printed; });
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int sales = argc > 1 ? std::max(1, std::stoi(argv[1])) : 500;
    const int warmUp = 5;

    Frame frame;
    if (!waitUntil([&] { return frame.location() == u"/roster"_s; })) return fail("no roster", frame), 1;
    QCoro::Task<> signingIn =
        frame.scope->read(authProvider.notifier())->controller().openSession(u"emp_cashier"_s, u"4826"_s);
    QCoro::waitFor(std::move(signingIn));
    if (!waitUntil([&] {
            return frame.scope->read(posContextProvider.notifier())->current().has_value() &&
                   frame.location() == u"/sell"_s && frame.find(u"sell-page"_s) != nullptr;
        }))
        return fail("not signed in", frame), 1;

    std::printf("Charge road: %d sales through the pages, %d without them (+%d warm-up each)\n", sales, sales, warmUp);

    // The road.
    F9Part f9Part;
    for (int i = 0; i < warmUp; ++i)
        if (!saleThroughPages(frame, f9Part)) return 1;
    std::vector<double> f9;
    CpuNow f9Cpu;
    std::vector<double> cycle;
    std::optional<PaintCensus> census;
    if (qEnvironmentVariableIsSet("OVRA_BENCH_CENSUS")) census.emplace();
    const CpuNow roadStart = cpuNow();
    QElapsedTimer roadWall;
    roadWall.start();
    for (int i = 0; i < sales; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!saleThroughPages(frame, f9Part)) return 1;
        cycle.push_back(msSince(timer));
        f9.push_back(f9Part.wallMs);
        f9Cpu.process += f9Part.cpu.process;
        f9Cpu.thread += f9Part.cpu.thread;
    }
    const double roadWallS = msSince(roadWall) / 1e3;
    if (census) census->print(sales);
    census.reset();
    const CpuNow roadEnd = cpuNow();

    // The sale alone, with the same lines, the frame resting on the sell page.
    frame.addLines();
    const TicketState ticket = frame.scope->read(ticketProvider);
    const PosTotals totals = frame.scope->read(ticketTotalsProvider).totals;
    frame.ticket()->clear();
    for (int i = 0; i < warmUp; ++i)
        if (!saleAlone(frame, ticket, totals)) return 1;
    std::vector<double> alone;
    const CpuNow aloneStart = cpuNow();
    for (int i = 0; i < sales; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!saleAlone(frame, ticket, totals)) return 1;
        alone.push_back(msSince(timer));
    }
    const CpuNow aloneEnd = cpuNow();

    // The sale alone again, one sale every road-sale's median wall time, asleep in between (one timer wake a sale).
    const int pace = std::max(1, static_cast<int>(std::lround(median(cycle))));
    std::vector<double> paced;
    CpuNow pacedCpu;
    for (int i = 0; i < warmUp + sales; ++i) {
        QElapsedTimer timer;
        timer.start();
        const CpuNow start = cpuNow();
        if (!saleAlone(frame, ticket, totals)) return 1;
        const CpuNow end = cpuNow();
        if (i >= warmUp) {
            paced.push_back(msSince(timer));
            pacedCpu.process += end.process - start.process;
            pacedCpu.thread += end.thread - start.thread;
        }
        bool due = false;
        QTimer::singleShot(std::max<qint64>(0, pace - timer.elapsed()), Qt::PreciseTimer, [&due] { due = true; });
        if (!waitUntil([&] { return due; })) return fail("the pace timer did not fire", frame), 1;
    }

    const double n = sales;
    const double roadProcessMs = (roadEnd.process - roadStart.process) * 1e3 / n;
    const double roadThreadMs = (roadEnd.thread - roadStart.thread) * 1e3 / n;
    const double aloneProcessMs = (aloneEnd.process - aloneStart.process) * 1e3 / n;
    const double aloneThreadMs = (aloneEnd.thread - aloneStart.thread) * 1e3 / n;
    const double f9ProcessMs = f9Cpu.process * 1e3 / n;
    const double f9ThreadMs = f9Cpu.thread * 1e3 / n;
    const double pacedProcessMs = pacedCpu.process * 1e3 / n;
    const double pacedThreadMs = pacedCpu.thread * 1e3 / n;

    printPercentileHeader();
    printPercentileRow("Enter -> sale done page painted", f9, "");
    printPercentileRow("whole sale (ticket to sell page again)", cycle, "");
    printPercentileRow("baseline: the sale alone (send+copy+print)", alone, "");
    printPercentileRow("the sale alone at the road's pace", paced, "");

    std::printf("\n| CPU per sale             | process     | UI thread   |\n");
    std::printf("|--------------------------|-------------|-------------|\n");
    std::printf("| road                     | %8.2f ms | %8.2f ms |\n", roadProcessMs, roadThreadMs);
    std::printf("|   of it Enter -> done    | %8.2f ms | %8.2f ms |\n", f9ProcessMs, f9ThreadMs);
    std::printf("| baseline: the sale alone | %8.2f ms | %8.2f ms |   back to back\n", aloneProcessMs, aloneThreadMs);
    std::printf("|   at the road's pace     | %8.2f ms | %8.2f ms |   one sale every %d ms\n", pacedProcessMs,
                pacedThreadMs, pace);
    std::printf("| road / baseline          | x%9.2f  | x%9.2f  |   goal: x10 or less\n",
                roadProcessMs / aloneProcessMs, roadThreadMs / aloneThreadMs);
    std::printf("| road / baseline at pace  | x%9.2f  | x%9.2f  |\n", roadProcessMs / pacedProcessMs,
                roadThreadMs / pacedThreadMs);
    std::printf("| Enter part / baseline    | x%9.2f  | x%9.2f  |\n", f9ProcessMs / aloneProcessMs,
                f9ThreadMs / aloneThreadMs);
    std::printf("\nroad: %.1f s wall for %d sales; %d receipts printed (%lld bytes); %zu sales on the server\n",
                roadWallS, sales, frame.printer.jobs, static_cast<long long>(frame.printer.bytes),
                frame.api.data().sales.size());
    return 0;
}
