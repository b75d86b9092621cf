// CPU time and resident memory of the whole register idling on each page a person reaches, beside a bare window
// idling as long in the same run. The frame is the app's own (as the demo run builds it) against the in-process fake
// API seeded with the demo business, offscreen, at 1366 x 860, without the brand intro (bench_intro_idle measures it).
//
// Each page is opened through the router (or the person's own road: the roster tile, the PIN, the charge), left
// 1.5 s to settle (loading, entrance animations), then idles:
//   - the unpaired first page and the sell page for the whole [seconds] (default 60);
//   - every other page for [seconds] / 30 (2 s by default, at least 1 s), and the sale done page 5 s more while its
//     count back to a new sale (10 s from its opening) still runs, its ring drawing the time left;
// its CPU time (user and system, getrusage) is given per minute of idling, so every row reads against the 10 ms
// tick over 60 s, with the growth of the resident set over its span. The bare window idles both spans after its
// first paint, and each page is judged against the bare window over the same span (the event loop's own cost over
// a short span weighs more per minute). The bare window idles once more with a 26 px square repainted at the pace
// of the sale done page's ring: the floor under any ring that visibly moves, beside the ring's own row. Pages over the
// tick are listed after the table with what ran there: the timer and paint events per receiver and the other events of
// the UI thread (the wake-ups), the CPU each thread used, and the animations running at the end. Usage:
// bench_pages_idle [seconds]

#include "app/app_router.h"
#include "app/frame_services.h"
#include "app/process_secret_store.h"
#include "app/pos_app.h"
#include "app/root_scope.h"
#include "core/async/detach.h"
#include "core/router/routes.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"
#include "core/ticket/ticket_controller.h"
#include "fake_api/fake_api.h"
#include "features/checkout/go_to_charge.h"
#include "widgets/base/app_theme_binding.h"
#include "widgets/navigation/overlay_entry.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_context.h"

#include "../bench_frame.h"
#include "../bench_harness.h"
#include "idle_cpu.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <qcorotask.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ovra;
using namespace ovra::bench::idle;

namespace {

constexpr double kTickMs = 10.0;

// A readable name for an object: its class and name, with its nearest named ancestor for a timer or an
// animation that has none of its own.
QString idleNameOf(const QObject *o) {
    QString name = QString::fromLatin1(o->metaObject()->className());
    if (const auto *timer = qobject_cast<const QTimer *>(o))
        name += QStringLiteral(" every %1 ms").arg(timer->interval());
    if (!o->objectName().isEmpty()) name += QLatin1Char(' ') + o->objectName();
    for (const QObject *p = o->parent(); p && o->objectName().isEmpty(); p = p->parent()) {
        name += QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className());
        if (!p->objectName().isEmpty()) {
            name += QLatin1Char(' ') + p->objectName();
            break;
        }
    }
    return name;
}

// Counts the timer and paint events of every receiver while it is on.
class EventCensus final : public QObject {
public:
    EventCensus() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!on) return false;
        if (event->type() == QEvent::Timer || event->type() == QEvent::Paint)
            ++counts[(event->type() == QEvent::Timer ? QStringLiteral("timer  ") : QStringLiteral("paint  ")) +
                     idleNameOf(watched)];
        else
            ++others[QStringLiteral("event %1 to %2").arg(int(event->type())).arg(idleNameOf(watched))];
        return false;
    }
    bool on = false;
    std::map<QString, int> counts;
    std::map<QString, int> others;  // every other event, by type and receiver
};

struct Idle {
    std::string page;
    double spanS = 0;
    double cpuPerMinuteMs = 0;
    double rssGrowthKb = 0;
    double wakesPerMinute = 0;  // timer and paint events of the main thread, the measuring loop's own left out
    std::string note;
    std::vector<std::string> census;
};

// The CPU time each thread of the process has used so far (its name and nanoseconds, by thread id).
std::map<QString, std::pair<QString, double>> threadCpuNs() {
    std::map<QString, std::pair<QString, double>> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (!comm.open(QIODevice::ReadOnly) || !sched.open(QIODevice::ReadOnly)) continue;
        out[tid] = {QString::fromUtf8(comm.readAll()).trimmed(), sched.readAll().split(' ').value(0).toDouble()};
    }
    return out;
}

// Idles `seconds` and gives the CPU per minute, the wake-ups and the resident growth, with the census of what ran.
Idle measureIdle(const std::string &page, double seconds, EventCensus &census, QWidget *root) {
    census.counts.clear();
    census.others.clear();
    census.on = true;
    const double kbBefore = residentKb();
    const auto threadsBefore = threadCpuNs();
    const double cpuBefore = cpuMs();
    runLoopMs(static_cast<int>(seconds * 1000));
    const double cpu = cpuMs() - cpuBefore;
    const auto threadsAfter = threadCpuNs();
    const double kbAfter = residentKb();
    census.on = false;
    Idle idle{
        .page = page, .spanS = seconds, .cpuPerMinuteMs = cpu * 60.0 / seconds, .rssGrowthKb = kbAfter - kbBefore};
    {
        std::vector<std::pair<int, QString>> sorted;
        int wakes = 0;
        for (const auto &[what, n] : census.counts) {
            if (what.contains(QStringLiteral("QSingleShotTimer in QPAEventDispatcher"))) continue;  // the span's end
            sorted.emplace_back(n, what);
            wakes += n;
        }
        idle.wakesPerMinute = wakes * 60.0 / seconds;
        for (const auto &[what, n] : census.others) sorted.emplace_back(n, what);
        std::sort(sorted.rbegin(), sorted.rend());
        for (std::size_t i = 0; i < sorted.size() && i < 8; ++i)
            idle.census.push_back(
                QStringLiteral("%1 x %2").arg(sorted[i].first, 5).arg(sorted[i].second).toStdString());
        for (const auto &[tid, after] : threadsAfter) {
            const auto before = threadsBefore.find(tid);
            const double ms = (after.second - (before == threadsBefore.end() ? 0.0 : before->second.second)) / 1e6;
            if (ms >= 0.05)
                idle.census.push_back(
                    QStringLiteral("thread %1: %2 ms").arg(after.first).arg(ms, 0, 'f', 2).toStdString());
        }
        if (root)
            for (QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>())
                if (a->state() == QAbstractAnimation::Running)
                    idle.census.push_back("running  " + idleNameOf(a).toStdString());
    }
    return idle;
}

// The register's frame against the in-process fake API, as the demo run makes it (the pairing kept in memory).
struct IdleFrame : bench::AppFrame {
    explicit IdleFrame(bool pair)
        : AppFrame({.pair = pair, .more = [](std::vector<Override> &overrides) {
                        overrides.push_back(overrideWithValue(
                            secretStoreProvider, std::shared_ptr<SecretStore>(std::make_shared<ProcessSecretStore>())));
                    }}) {}
    bool waitFor(const std::function<bool()> &done) {
        QElapsedTimer bound;
        bound.start();
        while (!done()) {
            if (bound.elapsed() > 20000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }
};

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::stoi(argv[1])) : 60;
    const double shortSpan = std::max(1.0, seconds / 30.0);
    constexpr int kSettleMs = 1500;
    EventCensus census;
    std::vector<Idle> rows;

    // The baseline: a bare window of the register's size, after its first show and paint.
    {
        QWidget bare;
        bare.resize(1366, 860);
        bare.show();
        runLoopMs(kSettleMs);
        rows.push_back(measureIdle("baseline: a bare window", seconds, census, nullptr));
        rows.push_back(measureIdle("baseline: a bare window (short span)", shortSpan, census, nullptr));
    }
    const double bareLong = rows[0].cpuPerMinuteMs;
    const double bareShort = rows[1].cpuPerMinuteMs;
    // The floor under any ring that visibly moves: the bare window with one 26 px square of its own repainted at the
    // sale done page's ring pace (a step each time the ring's end has moved one and a half pixels: 48 steps over the
    // 10 s count, a wake every 208 ms), the square filled and nothing else drawn; over the span of the ring's row.
    constexpr double kCountdownSpan = 5.0;
    {
        class Square final : public QWidget {
        public:
            explicit Square(QWidget *parent) : QWidget(parent) {
                setAttribute(Qt::WA_OpaquePaintEvent);
                setGeometry(1200, 780, 26, 26);
            }

        protected:
            void paintEvent(QPaintEvent *) override {
                QPainter(this).fillRect(rect(), (++steps_ % 2) ? Qt::white : Qt::gray);
            }

        private:
            int steps_ = 0;
        };
        QWidget bare;
        bare.resize(1366, 860);
        auto *square = new Square(&bare);
        bare.show();
        QTimer step;
        QObject::connect(&step, &QTimer::timeout, square, [square] { square->repaint(); });
        step.start(208);
        runLoopMs(kSettleMs);
        rows.push_back(measureIdle("baseline: bare, 26 px at the ring's pace", kCountdownSpan, census, nullptr));
    }
    const double bareRing = rows[2].cpuPerMinuteMs;

    // The unpaired device: the first page, then typing the code.
    {
        IdleFrame frame(false);
        if (!frame.waitFor([&] { return frame.location() == QLatin1String("/pair"); })) return 1;
        runLoopMs(kSettleMs);
        rows.push_back(measureIdle("/pair (unpaired first page)", seconds, census, frame.app.get()));
        for (const char *location : {"/pair/code", "/pair/scan", "/pair/account"}) {
            frame.app->router()->go(QString::fromLatin1(location));
            runLoopMs(kSettleMs);
            Idle idle = measureIdle(location, shortSpan, census, frame.app.get());
            if (frame.location() != QLatin1String(location)) idle.note = "shows " + frame.location().toStdString();
            rows.push_back(std::move(idle));
        }
    }

    // The paired device through a person's road, then every page of the shell and above it.
    IdleFrame frame(true);
    const auto at = [&](const char *label, const QString &expected, double span) {
        runLoopMs(kSettleMs);
        Idle idle = measureIdle(label, span, census, frame.app.get());
        if (frame.location() != expected) idle.note = "shows " + frame.location().toStdString();
        rows.push_back(std::move(idle));
    };
    if (!frame.waitFor([&] { return frame.find(QStringLiteral("roster-tile-emp_owner")) != nullptr; })) return 1;
    at("/roster", QStringLiteral("/roster"), shortSpan);
    frame.click(frame.find(QStringLiteral("roster-tile-emp_owner")));
    if (!frame.waitFor([&] { return frame.location() == QLatin1String("/pin/emp_owner"); })) return 1;
    at("/pin/:employeeId", QStringLiteral("/pin/emp_owner"), shortSpan);
    QTest::keyClicks(frame.app->navigator()->currentPage(), QStringLiteral("2580"));
    QTest::keyClick(frame.app->navigator()->currentPage(), Qt::Key_Return);
    if (!frame.waitFor([&] { return frame.location() == QLatin1String("/sell"); })) return 1;
    {
        QCoro::Task<Shift> opening = frame.scope->read(shiftProvider.notifier())->open(50000);
        (void)QCoro::waitFor(std::move(opening));
    }
    at("/sell", QStringLiteral("/sell"), seconds);

    // The charge and the done page, through a sale of one free line paid with the RD$200 bill.
    frame.scope->read(ticketProvider.notifier())->addFree(QStringLiteral("Coca-Cola 2 L"), 12500, false);
    {
        QCoro::Task<> charging = goToCharge(frame.app->navigator()->currentPage(),
                                            ScreenContext(*frame.scope, *frame.app->router(), *frame.app->navigator()));
        (void)charging;
        if (!frame.waitFor([&] { return frame.find(QStringLiteral("charge-tender-20000")) != nullptr; })) return 1;
        at("/charge", QStringLiteral("/charge"), shortSpan);
        frame.click(frame.find(QStringLiteral("charge-tender-20000")));
        frame.click(frame.find(QStringLiteral("charge-primary")));
        if (!frame.waitFor([&] { return frame.location().startsWith(QStringLiteral("/done/")); })) return 1;
    }
    const QString saleId = frame.location().mid(6);
    at("/done/:saleId", Routes::doneFor(saleId), shortSpan);
    {
        // The count back to a new sale runs 10 s from the page's opening: what its ring costs while it runs, over
        // 5 s more of it (a short span alone holds too much of opening the page), and over the floor of any ring.
        Idle idle = measureIdle("/done/:saleId, 5 s more of the count", kCountdownSpan, census, frame.app.get());
        if (frame.location() != Routes::doneFor(saleId)) {
            idle.note = "shows " + frame.location().toStdString();
        } else {
            idle.note = QStringLiteral("%1 ms / min over the ring's floor")
                            .arg(idle.cpuPerMinuteMs - bareRing, 0, 'f', 1)
                            .toStdString();
        }
        rows.push_back(std::move(idle));
    }

    // Every other page of the route table, by its location.
    const std::map<RouteId, QString> locations{
        {RouteId::shift, QStringLiteral("/shift")},
        {RouteId::sales, QStringLiteral("/sales")},
        {RouteId::customers, QStringLiteral("/customers")},
        {RouteId::reports, QStringLiteral("/reports")},
        {RouteId::stock, QStringLiteral("/stock")},
        {RouteId::settings, QStringLiteral("/settings")},
        {RouteId::saleDetail, Routes::saleFor(saleId)},
        {RouteId::saleReturn, Routes::returnFor(saleId)},
        {RouteId::saleInvoice, Routes::invoiceFor(saleId)},
        {RouteId::customer, Routes::customerFor(QStringLiteral("cust_1"))},
        {RouteId::creditPay, Routes::creditPayFor(QStringLiteral("cust_1"))},
        {RouteId::creditPayQr, Routes::creditPayQrFor(QStringLiteral("cust_1"))},
        {RouteId::creditPaid, Routes::creditPaidFor(QStringLiteral("cust_1"))},
        {RouteId::scan, QStringLiteral("/scan")},
        {RouteId::staffDetail, Routes::staffReportFor(QStringLiteral("emp_cashier"))},
        {RouteId::shiftCount, QStringLiteral("/shift/count")},
    };
    for (const RouteDef &def : routeTable()) {
        if (def.kind == RouteKind::redirectOnly) continue;
        QString location = def.pattern;
        if (const auto it = locations.find(def.id); it != locations.end())
            location = it->second;
        else if (!def.pattern.startsWith(QStringLiteral("/settings")))
            continue;  // measured above on the person's road, or a page shown only on its way (splash, pairing)
        frame.app->router()->go(location);
        at(def.pattern.toStdString().c_str(), location, shortSpan);
        if (frame.location() != QLatin1String("/sell") && frame.location() != location)
            frame.app->router()->go(QStringLiteral("/sell"));
    }

    // What the register's sync timers run while it idles on any paired page: a stock refresh every minute (the demo
    // server answers every level each time, as any server does after a start or a bulk change) and a catalog refresh
    // every five minutes (nothing new). A 2 s span rarely holds one, so their cost is measured apart, each refresh
    // run as its timer runs it, and given per minute; the 60 s sell row holds one stock refresh of its own.
    frame.app->router()->go(QStringLiteral("/sell"));
    runLoopMs(kSettleMs);
    {
        const auto sync = frame.scope->read(syncControllerProvider.notifier());
        const auto timed = [&](const std::function<QCoro::Task<>()> &refresh) {
            constexpr int kTimes = 10;
            const double before = cpuMs();
            for (int i = 0; i < kTimes; ++i) QCoro::waitFor(refresh());
            return (cpuMs() - before) / kTimes;
        };
        const double stockMs = timed([&] { return sync->refreshStock(); });
        const double catalogMs = timed([&] { return sync->refreshCatalog(); });
        Idle timers{.page = "sync timers (paired, any page)",
                    .spanS = static_cast<double>(seconds),
                    .cpuPerMinuteMs = stockMs + catalogMs / 5 + bareLong};
        timers.note = QStringLiteral("a stock refresh a minute (%1 ms), a catalog one in five (%2 ms)")
                          .arg(stockMs, 0, 'f', 1)
                          .arg(catalogMs, 0, 'f', 1)
                          .toStdString();
        rows.push_back(std::move(timers));
    }

    std::printf(
        "Idle CPU per minute (getrusage, user + system, every thread) and resident growth over the span, "
        "offscreen, 1366 x 860. The first page and the sell page idle %d s, the others %.0f s, each after "
        "1.5 s to settle; \"over bare\" is the page's figure less the bare window's over the same span; "
        "\"wakes / min\" counts the timer and paint events of the UI thread.\n",
        seconds, shortSpan);
    std::printf("| %-36s | %6s | %12s | %12s | %11s | %13s | %-22s |\n", "page", "span s", "CPU ms / min", "over bare",
                "wakes / min", "RSS growth KB", "note");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(38, '-').c_str(), std::string(8, '-').c_str(),
                std::string(14, '-').c_str(), std::string(14, '-').c_str(), std::string(13, '-').c_str(),
                std::string(15, '-').c_str(), std::string(24, '-').c_str());
    std::vector<const Idle *> over;
    for (const Idle &r : rows) {
        const bool baseline = r.page.rfind("baseline", 0) == 0;
        const double extra = r.cpuPerMinuteMs - (r.spanS == seconds ? bareLong : bareShort);
        if (!baseline && extra > kTickMs) over.push_back(&r);
        std::string note = r.note;
        if (!baseline && extra > kTickMs)
            note = std::string(r.wakesPerMinute > 0 ? "over the tick " : "over the tick, no UI wake ") + note;
        std::printf("| %-36s | %6.0f | %12.1f | %12.1f | %11.0f | %13.0f | %-22s |\n", r.page.c_str(), r.spanS,
                    r.cpuPerMinuteMs, baseline ? 0.0 : extra, r.wakesPerMinute, r.rssGrowthKb, note.c_str());
    }
    std::printf("%zu page(s) over the bare window by more than the %.0f ms tick per minute\n", over.size(), kTickMs);
    for (const Idle *r : over) {
        std::printf("\nWhat ran on %s over %.0f s (timer and paint events per receiver, running animations):\n",
                    r->page.c_str(), r->spanS);
        for (const std::string &line : r->census) std::printf("    %s\n", line.c_str());
    }
    return 0;
}
