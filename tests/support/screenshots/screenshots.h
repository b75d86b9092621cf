#pragma once

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

namespace ovra::test {

class FakeClock;

// What a render function gets: a root navigator of the shot's size (1366 x 860, and for pages also the
// smallest main window, 1024 x 680) with the language and brightness of this shot, and a page on it whose
// column holds the elements to show.
struct ScreenshotScene {
    RootNavigator &navigator;
    const AppLocalizations &l10n;
    Brightness brightness;
    QWidget &page;        // paper background; the current page of the navigator
    QVBoxLayout &column;  // 32 px inside the page, top-aligned
    FakeClock &clock;     // the navigator's clock

    // Names a widget (its object name) the shot must show: it exists under the navigator, is visible, lies in the
    // picture and is not one flat colour there. Checked after the render, with the picture.
    void expectVisible(const QString &objectName) { visible.push_back(objectName); }
    std::vector<QString> visible{};
};

using ScreenshotFn = std::function<void(ScreenshotScene &scene)>;

// Adds a named render to the registry of this test executable. Names become file names: lower-case and
// hyphens ("toast-success"). A page is rendered at the main window's initial size and again at its smallest.
void registerScreenshot(const QString &name, ScreenshotFn render, bool page = false);

// For file-scope registration:  OVRA_SCREENSHOT(toast_success, "toast-success") { scene.column.addWidget(...); }
struct ScreenshotRegistration {
    ScreenshotRegistration(const char *name, ScreenshotFn render, bool page = false) {
        registerScreenshot(QString::fromLatin1(name), std::move(render), page);
    }
};
#define OVRA_SCREENSHOT(id, name)                                                             \
    static void ovraShot_##id(::ovra::test::ScreenshotScene &scene);                          \
    static const ::ovra::test::ScreenshotRegistration ovraShotReg_##id(name, &ovraShot_##id); \
    static void ovraShot_##id([[maybe_unused]] ::ovra::test::ScreenshotScene &scene)
// A whole page: rendered at 1366 x 860 and at 1024 x 680 (files "<name>-...png" and "<name>-1024-...png").
#define OVRA_PAGE_SCREENSHOT(id, name)                                                              \
    static void ovraShot_##id(::ovra::test::ScreenshotScene &scene);                                \
    static const ::ovra::test::ScreenshotRegistration ovraShotReg_##id(name, &ovraShot_##id, true); \
    static void ovraShot_##id([[maybe_unused]] ::ovra::test::ScreenshotScene &scene)

// Renders every registered screenshot in light and dark, Spanish and English, into
// <build>/screenshots/<name>-<light|dark>-<es|en>.png (pages also <name>-1024-<light|dark>-<es|en>.png) and
// returns the files written. Each picture is checked as it is drawn, a failure of the calling test naming the file:
// it has the size the window has (the shot's, unless the render changed it), it was written, it is not blank (something
// besides the paper is drawn over a fair part of it), and every widget the render named with expectVisible shows in it.
std::vector<QString> renderRegisteredScreenshots();

// What the checks above found wrong with one picture (empty when nothing): `visible` names the widgets expected
// in it, looked up under `root`, the widget the picture was taken of.
std::vector<QString> screenshotFaults(const QImage &picture, QSize expected, QColor paper, QWidget &root,
                                      const std::vector<QString> &visible);

// Brings every finite animation below `root` to its end, so a shot shows elements at rest.
void settleAnimations(QWidget *root);

}  // namespace ovra::test
