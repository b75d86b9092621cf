#pragma once

// The timing pieces every benchmark shares: percentiles of a run of timings, a frame timed many times over (mean and
// p95), the rows that print a figure beside its baseline, the p50/p99/worst table, and, for the benchmarks that drive
// a page through its own road, a navigator that stays put, a paint counter on a viewport and an event loop run until
// a condition holds.

#include "core/router/router_nav.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>

#include <algorithm>
#include <any>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <vector>

namespace ovra::bench {

inline double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    const auto index = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(index, v.size() - 1)];
}

inline double median(std::vector<double> v) {
    return percentile(std::move(v), 0.5);
}

inline double msSince(const QElapsedTimer &timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Mean and 95th percentile of a run of timed frames, in milliseconds.
struct Figures {
    double meanMs = 0;
    double p95Ms = 0;
};

inline Figures summarise(std::vector<qint64> ns) {
    std::sort(ns.begin(), ns.end());
    double sum = 0;
    for (qint64 n : ns) sum += static_cast<double>(n);
    return {sum / static_cast<double>(ns.size()) / 1e6,
            static_cast<double>(ns[static_cast<std::size_t>(0.95 * static_cast<double>(ns.size() - 1))]) / 1e6};
}

// Runs `frame` 20 times untimed (to warm the glyph and font caches), then `frames` times timed.
inline Figures timeFrames(int frames, const std::function<void(int)> &frame) {
    for (int i = 0; i < 20; ++i) frame(i);  // warm the glyph and font caches
    std::vector<qint64> ns;
    ns.reserve(static_cast<std::size_t>(frames));
    QElapsedTimer timer;
    for (int i = 0; i < frames; ++i) {
        timer.start();
        frame(i);
        ns.push_back(timer.nsecsElapsed());
    }
    return summarise(std::move(ns));
}

// Each item run once per round, every run timed on its own (in milliseconds): a baseline asked the same things in the
// same order as the road it stands beside.
template <typename T, typename F>
std::vector<double> timeEach(int rounds, const std::vector<T> &items, F run) {
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(rounds) * items.size());
    for (int round = 0; round < rounds; ++round) {
        for (const T &item : items) {
            QElapsedTimer timer;
            timer.start();
            run(item);
            out.push_back(msSince(timer));
        }
    }
    return out;
}

// One row: the figure's mean and p95, and its mean against the baseline's; `labelWidth` is the label column's.
inline void printFigures(int labelWidth, const char *what, const Figures &f, const Figures &base) {
    std::printf("%-*s %8.3f ms %8.3f ms   x%5.2f\n", labelWidth, what, f.meanMs, f.p95Ms, f.meanMs / base.meanMs);
}

// The p50/p99/worst table of the benchmarks that time a page's own road: its header, then one row per measure.
inline void printPercentileHeader() {
    std::printf(
        "\n| measure                                    | p50        | p99        | worst      | goal       |\n");
    std::printf("|--------------------------------------------|------------|------------|------------|------------|\n");
}

inline void printPercentileRow(const char *label, const std::vector<double> &v, const char *goal) {
    std::printf("| %-42s | %7.2f ms | %7.2f ms | %7.2f ms | %-10s |\n", label, median(v), percentile(v, 0.99),
                percentile(v, 1.0), goal);
}

// The pieces of the benchmarks that drive a page through its own road (apart, so that a benchmark with a waiter of
// its own keeps it).
namespace road {

// A navigator that goes nowhere, standing on `location`.
class StillNav final : public RouterNav {
public:
    explicit StillNav(QString location) : location_(std::move(location)) {}
    void go(const QString &, std::any) override {}
    void push(const QString &, std::any) override {}
    [[nodiscard]] bool canPop() const override { return false; }
    void pop() override {}
    [[nodiscard]] QString location() const override { return location_; }

private:
    QString location_;
};

// Notes when the viewport has painted (the event filter sees the paint before it runs; the loop returns after).
class PaintSeen final : public QObject {
public:
    explicit PaintSeen(QObject *viewport) { viewport->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// Runs the event loop until `done` holds (without sleeping in between, so that no wake-up delay is measured); false
// when it did not within 5 s.
template <typename F>
bool spinUntil(F done) {
    QElapsedTimer bound;
    bound.start();
    while (!done()) {
        if (bound.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Runs the event loop until `done` holds, sleeping while no event is due, so that a run's CPU time is the work the
// events did and not the polling of an idle loop (a 10 ms timer wakes the loop to look again in any case); false when
// it did not hold within 5 s. For CPU figures; latencies are timed with spinUntil, which never sleeps.
template <typename F>
bool waitUntil(F done) {
    QElapsedTimer bound;
    bound.start();
    QTimer look;
    look.start(10);
    while (!done()) {
        if (bound.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace road

}  // namespace ovra::bench
