/*
 * Renders the registered scenes to PNG files and checks each picture as it is drawn. Registration
 * fills a map that lives as long as the process; the render loop walks it and builds a new clock,
 * navigator and paper page for each size, brightness and language. The render function fills the
 * page, finite animations are brought to their end, and only then is the navigator grabbed, saved
 * and checked. The theme state is shared by all shots, so it is reset before each one and again at
 * the end.
 */
#include "support/screenshots/screenshots.h"

#include "support/clock/fake_clock.h"
#include "core/theme/theme_state.h"
#include "widgets/base/app_theme_binding.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace ovra::test {
namespace {

struct Registered {
    ScreenshotFn render;
    bool page = false;
};

// A function-local static, so registrations that run during static initialisation in other source
// files find the map already built, whatever their order. Iteration follows the sorted names, not
// the order of registration.
std::map<QString, Registered> &registry() {
    static std::map<QString, Registered> shots;
    return shots;
}

// Asks for the paper colour at each paint, so the background is the same colour the blank check
// compares against.
class PaperPage final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), AppColors::paper());
    }
};

QString outputDir() {
    const QString build = qEnvironmentVariable("OVRA_BUILD_DIR", QDir::currentPath());
    return QDir(build).filePath(QStringLiteral("screenshots"));
}

// A picture is blank when fewer of its pixels than this share differ from the paper: the sparsest shots (one
// error face on the page) differ on about 2 %.
constexpr double kDrawnShare = 0.0005;
// Pixels looked at: every 6th of every 6th row (some 30,000 of a shot), enough to tell a drawn picture from a blank
// one in about a millisecond.
constexpr int kSampleStep = 6;

// Adds up the three channel differences and ignores alpha. A grey of 250 against 248 gives 6 and
// still counts as equal; one step more in any channel counts as different.
bool differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 6;
}

}  // namespace

// Collects faults instead of stopping at the first, so one run names them all. A widget that fails
// one check skips its later ones, which build on it.
std::vector<QString> screenshotFaults(const QImage &picture, QSize expected, QColor paper, QWidget &root,
                                      const std::vector<QString> &visible) {
    std::vector<QString> faults;
    // The image counts device pixels while the expected size is logical: 2732 x 1720 at ratio 2
    // compares as 1366 x 860.
    const QSize size = (QSizeF(picture.size()) / picture.devicePixelRatio()).toSize();
    if (size != expected)
        faults.push_back(QStringLiteral("is %1 x %2, not %3 x %4")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(expected.width())
                             .arg(expected.height()));
    // These formats store each pixel as a 32-bit QRgb, which the scan line cast below relies on;
    // others are converted first.
    const bool direct = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32 ||
                        picture.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage image = direct ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const QRgb flat = paper.rgb();
    qint64 looked = 0;
    qint64 drawn = 0;
    for (int y = 0; y < image.height(); y += kSampleStep) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += kSampleStep, ++looked) drawn += differs(line[x], flat) ? 1 : 0;
    }
    // A 1366 x 860 picture gives 228 x 144 = 32832 samples, so the limit is about 16.4: 16
    // differing samples are blank, 17 are not. An empty image has no samples and counts as blank.
    if (looked == 0 || double(drawn) < kDrawnShare * double(looked))
        faults.push_back(QStringLiteral("is blank (only the paper)"));
    const double ratio = picture.devicePixelRatio();
    for (const QString &name : visible) {
        QWidget *widget = root.findChild<QWidget *>(name);
        if (!widget) {
            faults.push_back(QStringLiteral("has no widget \"%1\"").arg(name));
            continue;
        }
        if (!widget->isVisibleTo(&root)) {
            faults.push_back(QStringLiteral("hides \"%1\"").arg(name));
            continue;
        }
        // A widget partly outside is judged by the part inside; one wholly outside, or without a
        // size, leaves an empty area.
        const QRect area = QRect(widget->mapTo(&root, QPoint(0, 0)), widget->size()).intersected(root.rect());
        if (area.isEmpty()) {
            faults.push_back(QStringLiteral("has \"%1\" outside the picture").arg(name));
            continue;
        }
        // From logical to device pixels: at ratio 2, a 100 x 40 widget at (32, 32) covers 200 x 80
        // pixels from (64, 64).
        const QRect pixels = QRect(area.topLeft() * ratio, area.size() * ratio).intersected(image.rect());
        const QRgb first = image.pixel(pixels.topLeft());
        bool varied = false;
        for (int y = pixels.top(); y <= pixels.bottom() && !varied; y += 2)
            for (int x = pixels.left(); x <= pixels.right() && !varied; x += 2)
                varied = differs(image.pixel(x, y), first);
        if (!varied) faults.push_back(QStringLiteral("shows \"%1\" as one flat colour").arg(name));
    }
    return faults;
}

// A name registered twice keeps only the later entry.
void registerScreenshot(const QString &name, ScreenshotFn render, bool page) {
    registry()[name] = Registered{std::move(render), page};
}

void settleAnimations(QWidget *root) {
    for (int round = 0; round < 3; ++round) {  // ending one motion may start another
        for (QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>()) {
            // Endless and repeating animations are left alone. Reaching the total duration makes
            // the animation stop itself, so its finished handlers run.
            if (a->state() == QAbstractAnimation::Running && a->loopCount() == 1) a->setCurrentTime(a->totalDuration());
        }
        QCoreApplication::processEvents();
    }
}

std::vector<QString> renderRegisteredScreenshots() {
    bindApplicationTheme();
    QDir().mkpath(outputDir());
    std::vector<QString> written;
    for (const auto &[shot, entry] : registry()) {
        // A plain shot gives four files (two brightnesses, two languages), a page eight.
        std::vector<std::pair<QSize, QString>> sizes{{QSize(1366, 860), shot}};
        if (entry.page) sizes.emplace_back(QSize(1024, 680), shot + QStringLiteral("-1024"));
        for (const auto &[size, name] : sizes)
            for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
                for (const char *language : {"es", "en"}) {
                    ThemeState::instance().reset();
                    ThemeState::instance().setMode(brightness == Brightness::dark ? AppThemeMode::dark
                                                                                  : AppThemeMode::light);
                    FakeClock clock;
                    const auto l10n = lookupAppLocalizations(QString::fromLatin1(language));
                    // Declared after the clock and the texts it uses, so it is destroyed before
                    // them.
                    RootNavigator navigator(l10n);
                    navigator.setClock(clock);
                    navigator.resize(size);
                    auto *page = new PaperPage;
                    auto *column = new QVBoxLayout(page);
                    column->setContentsMargins(32, 32, 32, 32);
                    column->setSpacing(16);
                    column->setAlignment(Qt::AlignTop);
                    navigator.push(page);
                    // Must be set before show(): the widgets then count as shown and get laid out
                    // without a window appearing.
                    navigator.setAttribute(Qt::WA_DontShowOnScreen);
                    navigator.show();
                    ScreenshotScene scene{navigator, *l10n, brightness, *page, *column, clock};
                    entry.render(scene);
                    // Lets queued calls run first, so animations they start are there to be ended.
                    QCoreApplication::processEvents();
                    settleAnimations(&navigator);
                    QCoreApplication::processEvents();
                    const QString file =
                        QDir(outputDir())
                            .filePath(QStringLiteral("%1-%2-%3.png")
                                          .arg(name,
                                               brightness == Brightness::dark ? QStringLiteral("dark")
                                                                              : QStringLiteral("light"),
                                               QString::fromLatin1(language)));
                    const QImage picture = navigator.grab().toImage();
                    if (!picture.save(file)) ADD_FAILURE() << "could not write " << file.toStdString();
                    for (const QString &fault :
                         screenshotFaults(picture, navigator.size(), AppColors::paper(), navigator, scene.visible))
                        ADD_FAILURE() << QFileInfo(file).fileName().toStdString() << " " << fault.toStdString();
                    // Listed even when saving or a check failed: ADD_FAILURE does not stop the
                    // loop, so the remaining shots are still rendered.
                    written.push_back(file);
                    // Routes and toasts finish on the next turns; clear them before the navigator goes.
                    for (OverlayEntry *e : navigator.entries()) e->removeNow();
                    // Sent explicitly because processEvents alone does not carry out deferred
                    // deletions here.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    // What waited on them (a sheet's opener) ends now, while the page and its scope are still there.
                    QCoreApplication::sendPostedEvents();
                }
            }
    }
    ThemeState::instance().reset();
    return written;
}

}  // namespace ovra::test
