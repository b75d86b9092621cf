// The catalog load of a large shop through the register's own road, each figure beside a baseline measured in the
// same run:
//   - this process serves the demo business with `products` more products (`variants` variants among them) from the
//     fake staff API on 127.0.0.1, and starts two children, one after the other, each with a shown QApplication
//     window;
//   - the bare child only shows its window and answers keys for a few seconds: its memory and its key answers are
//     the baseline;
//   - the load child shows the same window, then runs the catalog sync as the register runs it (API client over HTTP,
//     CatalogSync, PosDatabase::applyCatalog, the store's decoded catalog, the catalog cells the sell page watches,
//     bumped by the store's change counter), then the stock refresh of the same shop as the register runs it right
//     after (StockSync: the first one asks for every level, as after every start), then a forced refresh of the
//     whole catalog the same way;
//   - in both children a thread posts a key every 12 ms to a widget of the window that takes it and paints what it
//     got; the figure is how long each key took from being posted to that widget's paint (p50, p99, worst), the
//     longest gap between two ticks of a 2 ms timer on the UI thread, and the most CPU time the UI thread spent
//     between two ticks (which a loaded machine does not inflate);
//   - memory: resident after the load, the stock refresh and the whole refresh (VmRSS) and the peaks (VmHWM), beside
//     the bare window's, with the anonymous and file-backed parts and the allocator's heap (handed out, and freed but
//     kept).
// Usage: bench_catalog_load [products] [variants]   (defaults 100000 and 50000)
//        bench_catalog_load --serve [products] [variants]   (the server alone, to profile a child started by hand)

#include "core/api/api_client.h"
#include "core/async/clock.h"
#include "core/data/pos_repository.h"
#include "core/db/catalog_revision.h"
#include "core/db/pos_database.h"
#include "core/sync/catalog_sync.h"
#include "core/ticket/catalog_cells.h"

#include "../db/generated_catalog.h"
#include "fake_api/fake_api.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace ovra;
using namespace ovra::bench;

namespace {

using LoadClock = std::chrono::steady_clock;

// The CPU time this thread has used.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double msBetween(LoadClock::time_point from, LoadClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A key as the keyboard would deliver it, stamped with the moment it was posted.
class StampedKey final : public QKeyEvent {
public:
    StampedKey()
        : QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")), posted(LoadClock::now()) {}
    LoadClock::time_point posted;
};

// The widget a cashier types into: it takes each key, notes it and paints what it got; a key is answered when the
// paint that shows it is done.
class KeyField final : public QWidget {
public:
    explicit KeyField(QWidget *window) : QWidget(window) {
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(24, 24, 320, 48);
        show();
        setFocus();
    }
    std::vector<double> answersMs;

protected:
    void keyPressEvent(QKeyEvent *event) override {
        if (auto *key = dynamic_cast<StampedKey *>(event)) {
            waiting_.push_back(key->posted);
            ++typed_;
            update();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignVCenter, QString::number(typed_));
        p.end();
        const auto now = LoadClock::now();
        for (const auto posted : waiting_) answersMs.push_back(msBetween(posted, now));
        waiting_.clear();
    }

private:
    std::vector<LoadClock::time_point> waiting_;
    std::size_t typed_ = 0;
};

// Keys posted from a thread of their own every 12 ms to the window's key field, and the time to the field's paint of
// each; a 2 ms timer on the UI thread notes the longest gap between two of its ticks.
class Heartbeat final : public QObject {
public:
    explicit Heartbeat(QWidget *window) : field_(new KeyField(window)) {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(2);
        QObject::connect(&tick_, &QTimer::timeout, this, [this] {
            const auto now = LoadClock::now();
            const double cpuMs = threadCpuMs();
            if (lastTick_) {
                stallMs_ = std::max(stallMs_, msBetween(*lastTick_, now));
                busyMs_ = std::max(busyMs_, cpuMs - lastCpuMs_);
            }
            lastTick_ = now;
            lastCpuMs_ = cpuMs;
        });
    }
    ~Heartbeat() override { stop(); }

    void start() {
        field_->answersMs.clear();
        stallMs_ = 0;
        busyMs_ = 0;
        lastTick_.reset();
        tick_.start();
        running_ = true;
        QWidget *field = field_;
        poster_ = std::thread([this, field] {
            while (running_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(12));
                QCoreApplication::postEvent(field, new StampedKey());
            }
        });
    }
    void stop() {
        if (!running_) return;
        running_ = false;
        poster_.join();
        tick_.stop();
        QCoreApplication::sendPostedEvents(field_);
        QCoreApplication::processEvents();  // the last keys painted
    }

    [[nodiscard]] const std::vector<double> &answersMs() const { return field_->answersMs; }
    [[nodiscard]] double stallMs() const { return stallMs_; }
    [[nodiscard]] double busyMs() const { return busyMs_; }

private:
    KeyField *field_;
    QTimer tick_;
    std::optional<LoadClock::time_point> lastTick_;
    std::atomic<bool> running_{false};
    std::thread poster_;
    double stallMs_ = 0;
    double lastCpuMs_ = 0;
    double busyMs_ = 0;  // the most CPU time the UI thread spent between two ticks
};

void printMemory(const char *label) {
    std::printf("mem %s %.1f %.1f %.1f %.1f\n", label, residentMb("VmRSS"), residentMb("VmHWM"), residentMb("RssAnon"),
                residentMb("RssFile"));
#if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    std::printf("heap %s %.1f %.1f\n", label, static_cast<double>(heap.uordblks + heap.hblkhd) / 1048576.0,
                static_cast<double>(heap.fordblks) / 1048576.0);
#endif
    std::fflush(stdout);
}

void printAnswers(const char *label, const Heartbeat &beat) {
    std::printf("lat %s %zu %.2f %.2f %.2f %.2f %.2f\n", label, beat.answersMs().size(), median(beat.answersMs()),
                percentile(beat.answersMs(), 0.99), percentile(beat.answersMs(), 1.0), beat.stallMs(), beat.busyMs());
    std::fflush(stdout);
}

// Runs the event loop as an idle app does (waiting for events, not polling) until `done` holds, looked at every 5 ms.
template <typename F>
void idleUntil(F done) {
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    look.start(5);
    if (!done()) loop.exec();
}

void spinFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    idleUntil([&] { return timer.elapsed() >= ms; });
}

int bareChild() {
    QWidget window;
    window.resize(1366, 860);
    window.show();
    spinFor(300);
    Heartbeat beat(&window);
    beat.start();
    spinFor(3000);
    beat.stop();
    printAnswers("bare", beat);
    printMemory("bare");
    return 0;
}

int loadChild(const QString &address, const QString &device, const QString &staff) {
    QWidget window;
    window.resize(1366, 860);
    window.show();
    spinFor(300);
    printMemory("before");

    ApiClient client(address);
    client.setDeviceSecret(device);
    client.setRegisterId(QStringLiteral("reg_1"));
    client.setStaffToken(staff);  // a cashier is signed in: the stock levels are asked for in a shift
    PosRepository repository(client);
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("bench-load-XXXXXX")));
    auto db = std::make_shared<PosDatabase>(
        PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()), .tempDirectory = {}, .now = {}});
    CatalogSync sync(repository, *db, [](PosSettingsSnapshot) -> QCoro::Task<> { co_return; });

    // The sell page's cells, fed as the app feeds them: the store's change counter moves after each catalog commit.
    Scope scope({overrideWithValue(catalogStoreProvider, catalogStoreFor(db)),
                 overrideWith(catalogChangesProvider, [](Ref &ref) { return ref.watch(catalogRevisionProvider); })});
    QObject links;
    linkCatalogRevision(scope, *db, &links);
    std::size_t visibleSize = 0;
    std::size_t catalogSize = 0;
    auto visible = scope.listen(
        visibleProductsProvider,
        [&](const auto &, const auto &next) {
            if (!next.isLoading() && next.hasValue()) visibleSize = next.value()->size();
        },
        true);
    auto catalog = scope.listen(
        catalogProvider,
        [&](const auto &, const auto &next) {
            if (!next.isLoading() && next.hasValue()) catalogSize = next.value()->products.size();
        },
        true);
    spinFor(300);

    Heartbeat beat(&window);
    const auto run = [&](bool force, const char *label) {
        visibleSize = 0;
        catalogSize = 0;
        bool done = false;
        std::int64_t version = -1;
        const auto once = [&]() -> QCoro::Task<> {
            try {
                version = co_await sync.sync(force);
            } catch (const std::exception &error) {
                std::fprintf(stderr, "sync failed: %s\n", error.what());
            }
            done = true;
        };
        beat.start();
        auto task = once();
        idleUntil([&] { return done && (version < 0 || (visibleSize > 0 && catalogSize > 0)); });
        spinFor(200);
        beat.stop();
        printAnswers(label, beat);
        std::printf("listed %s %zu %zu\n", label, visibleSize, catalogSize);
        spinFor(500);
        printMemory(label);
    };
    run(false, "load");

    // The stock refresh the register runs right after its catalog (and every minute): the first one of a start asks
    // for every level.
    StockSync stock(repository, *db, systemClock());
    {
        bool done = false;
        std::int64_t changed = -1;
        const auto once = [&]() -> QCoro::Task<> {
            try {
                changed = co_await stock.sync();
            } catch (const std::exception &error) {
                std::fprintf(stderr, "stock sync failed: %s\n", error.what());
            }
            done = true;
        };
        beat.start();
        auto task = once();
        idleUntil([&] { return done; });
        spinFor(200);
        beat.stop();
        printAnswers("stock", beat);
        std::printf("restocked %lld\n", static_cast<long long>(changed));
        spinFor(500);
        printMemory("stock");
    }

    run(true, "refresh");
    return 0;
}

struct Memory {
    double rss = 0, hwm = 0, anon = 0, file = 0;
    double heapUsed = 0, heapFree = 0;  // what the allocator has handed out, and what it keeps freed
};

}  // namespace

int main(int argc, char **argv) {
    if (argc > 2 && std::string(argv[1]) == "--child") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        if (std::string(argv[2]) == "bare") return bareChild();
        if (argc > 5)
            return loadChild(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                             QString::fromLocal8Bit(argv[5]));
        return 2;
    }
    QCoreApplication app(argc, argv);
    // --serve: only the server, for profiling a child started by hand with the address and device it prints.
    const bool serveOnly = argc > 1 && std::string(argv[1]) == "--serve";
    const int first = serveOnly ? 2 : 1;
    const std::size_t productCount = argc > first ? std::stoul(argv[first]) : 100000;
    const std::size_t variantCount = argc > first + 1 ? std::stoul(argv[first + 1]) : 50000;

    std::printf("Serving the demo business with %zu more products (%zu variants)...\n", productCount, variantCount);
    test::FakeApi api;
    api.seedDemo();
    const QString device = api.addDevice(QStringLiteral("reg_1"));
    const QString staff = api.addSession(QStringLiteral("emp_cashier"));
    {
        CatalogDelta extra = generate(productCount, variantCount);
        auto &products = api.data().products;
        products.reserve(products.size() + extra.products.size());
        for (const auto &p : extra.products) products.push_back(p.toJson());
    }

    if (serveOnly) {
        std::printf("serving: --child load %s %s %s\n", qPrintable(api.baseAddress()), qPrintable(device),
                    qPrintable(staff));
        std::fflush(stdout);
        return app.exec();
    }

    std::map<std::string, Memory> memory;
    const auto runChild = [&](const QStringList &arguments) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        QEventLoop loop;  // this process serves the child's requests meanwhile
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
        if (child.waitForStarted()) loop.exec();
        std::vector<std::string> lines;
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) lines.push_back(line.toStdString());
        const QByteArray errors = child.readAllStandardError();
        if (child.exitCode() != 0) std::fprintf(stderr, "child %s: %s\n", qPrintable(arguments[0]), errors.constData());
        return lines;
    };

    std::vector<std::string> lines = runChild({QStringLiteral("bare")});
    const auto loadLines = runChild({QStringLiteral("load"), api.baseAddress(), device, staff});
    lines.insert(lines.end(), loadLines.begin(), loadLines.end());

    std::printf(
        "\nUI thread: a key posted every 12 ms, from posted to painted by the widget that takes it (p50 / p99 / "
        "worst); the longest gap between two ticks of a 2 ms timer, and the most CPU the UI thread spent between two "
        "ticks (what a loaded machine does not add)\n");
    std::printf("| %-30s | %5s | %9s | %9s | %9s | %9s | %9s | %-9s |\n", "while", "keys", "p50", "p99", "worst", "gap",
                "busy", "goal");
    std::printf(
        "|--------------------------------|-------|-----------|-----------|-----------|-----------|-----------|"
        "-----------|\n");
    for (const auto &line : lines) {
        char label[32];
        std::size_t keys = 0;
        double p50 = 0, p99 = 0, worst = 0, stall = 0, busy = 0;
        if (std::sscanf(line.c_str(), "lat %31s %zu %lf %lf %lf %lf %lf", label, &keys, &p50, &p99, &worst, &stall,
                        &busy) == 7) {
            const std::string what = std::string(label) == "bare"    ? "a bare window (baseline)"
                                     : std::string(label) == "load"  ? "the first catalog load"
                                     : std::string(label) == "stock" ? "the stock refresh after it"
                                                                     : "a forced whole refresh";
            std::printf("| %-30s | %5zu | %6.2f ms | %6.2f ms | %6.2f ms | %6.2f ms | %6.2f ms | %-9s |\n",
                        what.c_str(), keys, p50, p99, worst, stall, busy,
                        std::string(label) == "bare" ? "" : "p99 <= 50");
        }
        char m[32];
        Memory figures;
        if (std::sscanf(line.c_str(), "mem %31s %lf %lf %lf %lf", m, &figures.rss, &figures.hwm, &figures.anon,
                        &figures.file) == 5)
            memory[m] = figures;
        double used = 0, kept = 0;
        if (std::sscanf(line.c_str(), "heap %31s %lf %lf", m, &used, &kept) == 3) {
            memory[m].heapUsed = used;
            memory[m].heapFree = kept;
        }
        long long restocked = 0;
        if (std::sscanf(line.c_str(), "restocked %lld", &restocked) == 1)
            std::printf("(stock: every tracked level asked for; %lld products held another level)\n", restocked);
        std::size_t listedVisible = 0, listedCatalog = 0;
        if (std::sscanf(line.c_str(), "listed %31s %zu %zu", label, &listedVisible, &listedCatalog) == 3)
            std::printf("(%s: the sell grid's cells list %zu and %zu products)\n", label, listedVisible, listedCatalog);
    }

    const Memory bare = memory["bare"];
    std::printf(
        "\nMemory (MB), beside a bare shown window in its own process: resident, its anonymous and file-backed "
        "parts, and the heap handed out and kept freed by the allocator\n");
    std::printf("| %-38s | %8s | %8s | %8s | %8s | %8s | %8s | %-13s |\n", "", "resident", "vs bare", "anon", "file",
                "heap", "freed", "goal");
    std::printf(
        "|----------------------------------------|----------|----------|----------|----------|----------|"
        "----------|---------------|\n");
    const auto row = [&](const char *what, double mb, const Memory &parts, const char *goal) {
        std::printf("| %-38s | %8.1f | %+8.1f | %8.1f | %8.1f | %8.1f | %8.1f | %-13s |\n", what, mb, mb - bare.rss,
                    parts.anon, parts.file, parts.heapUsed, parts.heapFree, goal);
    };
    row("bare window (baseline)", bare.rss, bare, "");
    row("load child, window shown, before load", memory["before"].rss, memory["before"], "");
    row("after the load (VmRSS)", memory["load"].rss, memory["load"], "<= bare + 100");
    row("peak through the load (VmHWM)", memory["load"].hwm, Memory{}, "<= bare + 150");
    row("after the stock refresh (VmRSS)", memory["stock"].rss, memory["stock"], "<= bare + 100");
    row("peak through load and stock (VmHWM)", memory["stock"].hwm, Memory{}, "<= bare + 150");
    row("after a forced refresh (VmRSS)", memory["refresh"].rss, memory["refresh"], "");
    row("peak through both (VmHWM)", memory["refresh"].hwm, Memory{}, "");
    const bool complete = memory.size() == 5;
    if (!complete) std::fprintf(stderr, "a child did not report all its figures\n");
    return complete ? 0 : 1;
}
