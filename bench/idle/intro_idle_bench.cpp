// CPU used by an idle register window with the brand intro, each figure beside a bare window idling as long in the
// same run: the process's CPU time (user and system) over windows of 5 seconds of a running event loop,
//   - while the intro plays on a shown window (it is meant to use CPU: the reference for the others);
//   - with the window hidden while the intro plays (minimised, or covered by another screen);
//   - after the intro finished and its scene is gone.
// Usage: bench_intro_idle [seconds per window]   (default 5)

#include "core/async/clock.h"
#include "features/intro/brand_intro.h"

#include "idle_cpu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <cstdio>
#include <string>

using namespace ovra;
using ovra::bench::idle::idleCpuMs;

namespace {

// A top-level window of the register's size holding the intro over an empty page.
struct Window {
    explicit Window(Clock &clock) {
        window.resize(1366, 860);
        intro = new BrandIntro(new QWidget, {}, QStringLiteral("Vende con un toque, cobra sin pensar"),
                               QStringLiteral("Ovra POS"), clock, &window);
        intro->resize(window.size());
        window.show();
    }
    QWidget window;
    BrandIntro *intro;
};

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::stoi(argv[1])) : 5;
    SystemClock clock;

    const auto bareCpu = [&] {
        QWidget bare;
        bare.resize(1366, 860);
        bare.show();
        // Measured once its first show and paint are over, as the other windows are measured when idle.
        idleCpuMs(1);
        return idleCpuMs(seconds);
    };
    const double baseline = bareCpu();

    double playing = 0;
    {
        Window w(clock);
        w.intro->start();
        playing = idleCpuMs(1) * seconds;  // one second of the print, scaled to the window
    }

    double hidden = 0;
    bool hiddenFinished = false;
    {
        BrandIntro::resetPlayedForTests();
        Window w(clock);
        w.intro->start();
        idleCpuMs(0);
        w.window.hide();
        hidden = idleCpuMs(seconds);
        hiddenFinished = !w.intro->showing();
    }

    double after = 0;
    {
        BrandIntro::resetPlayedForTests();
        Window w(clock);
        w.intro->start();
        QElapsedTimer waited;
        waited.start();
        while (w.intro->showing() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        after = idleCpuMs(seconds);
    }

    std::printf("CPU time per %d s of a running event loop (ms), offscreen\n", seconds);
    std::printf("%-48s %10s %10s\n", "", "CPU ms", "baseline");
    const auto row = [&](const char *label, double figure, const char *goal) {
        std::printf("%-48s %10.1f %10.1f   %s\n", label, figure, baseline, goal);
    };
    row("baseline: a bare window", baseline, "");
    row("intro playing, shown (its own work)", playing, "");
    row("intro playing, window hidden", hidden, "goal: as the bare window");
    row("intro finished, scene gone", after, "goal: as the bare window");
    std::printf("(the hidden intro %s while hidden)\n", hiddenFinished ? "ran to its end" : "stayed where it was");
    return 0;
}
