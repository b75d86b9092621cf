// Cold start to the first window: the register started as its host program starts it, from the process started to
// its first window painted, beside a bare Qt window started the same way. Each run is a new process (libraries,
// fonts and plug-ins loaded again; the system's file cache warm, as on a register that has run before), the two
// kinds taken in turn so that a busy machine weighs on both alike:
//   bare          a QApplication and one QWidget of the register's first size, shown
//   first start   the register on a data folder of its own that is empty (preferences, store and keychain made)
//   next start    the register on a data folder an earlier start left (the everyday start: unpaired, first page)
// Wall time from QProcess::start to the child's line written once its first window's paint is done (p50 and the
// spread), the child's CPU time to that paint (every thread; what a busy machine does not inflate), the resident
// memory then (anonymous and file-backed parts) and its peak (VmHWM), and the peak a second after the paint.
// On the display of $DISPLAY when set (e.g. under xvfb-run), else offscreen.
// Usage: bench_startup [runs]   (default 15)

#include "../bench_harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace ovra::bench;

namespace {

struct Run {
    double wallMs = 0;
    double rss = 0, peak = 0;                // at the first paint
    double cpuMs = 0, anon = 0, file = 0;    // the child's CPU time to the paint; its anonymous and file pages
    double settledRss = 0, settledPeak = 0;  // a second later
    bool ok = false;
};

Run startOnce(const QString &program, const QString &home) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // On a display when there is one (as the register starts), else offscreen.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")) && !environment.contains(QStringLiteral("DISPLAY")) &&
        !environment.contains(QStringLiteral("WAYLAND_DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The data, settings and cache folders of the run: nothing of this machine's own register is read or written.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    Run run;
    QElapsedTimer timer;
    timer.start();
    child.start(program, {});
    if (!child.waitForStarted(10000)) return run;
    QByteArray out;
    bool painted = false;
    while (child.waitForReadyRead(20000)) {
        out += child.readAllStandardOutput();
        if (!painted && out.contains("painted ")) {
            painted = true;
            run.wallMs = msSince(timer);
        }
        if (out.contains("settled ")) break;
    }
    child.waitForFinished(10000);
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    for (const QByteArray &line : out.split('\n')) {
        std::sscanf(line.constData(), "painted %lf %lf %lf %lf %lf", &run.rss, &run.peak, &run.cpuMs, &run.anon,
                    &run.file);
        std::sscanf(line.constData(), "settled %lf %lf", &run.settledRss, &run.settledPeak);
    }
    run.ok = painted && run.settledRss > 0;
    if (!run.ok)
        std::fprintf(stderr, "%s did not report its first paint:\n%s\n%s\n", qPrintable(program), out.constData(),
                     child.readAllStandardError().constData());
    return run;
}

std::vector<double> field(const std::vector<Run> &runs, double Run::*member) {
    std::vector<double> out;
    for (const Run &run : runs) out.push_back(run.*member);
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::stoi(argv[1]) : 15;
    const QString here = QCoreApplication::applicationDirPath();
    const QString bare = here + QStringLiteral("/startup_child_bare");
    const QString register_ = here + QStringLiteral("/startup_child_app");
    QTemporaryDir dir;

    // The folder of every next start, made by one start first.
    const QString kept = dir.filePath(QStringLiteral("kept"));
    QDir().mkpath(kept);
    if (!startOnce(register_, kept).ok) return 1;
    (void)startOnce(bare, dir.filePath(QStringLiteral("bare")));  // the bare child's first run warms the same caches

    std::map<std::string, std::vector<Run>> results;
    for (int i = 0; i < runs; ++i) {
        results["bare"].push_back(startOnce(bare, dir.filePath(QStringLiteral("bare"))));
        const QString fresh = dir.filePath(QStringLiteral("fresh-%1").arg(i));
        QDir().mkpath(fresh);
        results["first"].push_back(startOnce(register_, fresh));
        results["next"].push_back(startOnce(register_, kept));
    }
    for (const auto &[kind, list] : results)
        for (const Run &run : list)
            if (!run.ok) return 1;

    const double bareMs = median(field(results["bare"], &Run::wallMs));
    const double bareCpu = median(field(results["bare"], &Run::cpuMs));
    const double barePeak = median(field(results["bare"], &Run::peak));
    std::printf("\nStart to the first window painted, %d runs of each, taken in turn (%s)\n", runs,
                qEnvironmentVariableIsSet("DISPLAY") ? "on the display" : "offscreen");
    std::printf("| %-34s | %9s | %9s | %9s | %7s | %9s | %7s | %8s | %8s | %8s | %8s | %7s |\n", "start", "wall p50",
                "min", "max", "vs bare", "CPU p50", "vs bare", "resident", "anon", "file", "peak", "vs bare");
    std::printf(
        "|------------------------------------|-----------|-----------|-----------|---------|-----------|"
        "---------|----------|----------|----------|----------|---------|\n");
    const auto row = [&](const char *what, const std::vector<Run> &list) {
        const auto wall = field(list, &Run::wallMs);
        const double cpu = median(field(list, &Run::cpuMs));
        const double peak = median(field(list, &Run::peak));
        std::printf(
            "| %-34s | %6.1f ms | %6.1f ms | %6.1f ms | %6.2f× | %6.1f ms | %6.2f× | %5.1f MB | %5.1f MB | %5.1f MB "
            "| %5.1f MB | %6.2f× |\n",
            what, median(wall), percentile(wall, 0.0), percentile(wall, 1.0), median(wall) / bareMs, cpu, cpu / bareCpu,
            median(field(list, &Run::rss)), median(field(list, &Run::anon)), median(field(list, &Run::file)), peak,
            peak / barePeak);
    };
    row("bare Qt window (baseline)", results["bare"]);
    row("register, next start", results["next"]);
    row("register, first start (empty data)", results["first"]);
    std::printf("peak a second after the paint (p50): bare %.1f MB, next start %.1f MB\n",
                median(field(results["bare"], &Run::settledPeak)), median(field(results["next"], &Run::settledPeak)));
    std::printf("\ngoal: the next start at most 1.3× the bare window\n");
    return 0;
}
