#pragma once

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QString>

#include <functional>
#include <vector>

namespace ovra::test {

class FakeClock;

// What a render function gets: a root navigator of 1366 x 860 with the language and brightness of this
// shot, and a page on it whose column holds the elements to show.
struct ScreenshotScene {
    RootNavigator &navigator;
    const AppLocalizations &l10n;
    Brightness brightness;
    QWidget &page;        // paper background; the current page of the navigator
    QVBoxLayout &column;  // 32 px inside the page, top-aligned
    FakeClock &clock;     // the navigator's clock
};

using ScreenshotFn = std::function<void(ScreenshotScene &scene)>;

// Adds a named render to the registry of this test executable. Names become file names: lower-case and
// hyphens ("toast-success").
void registerScreenshot(const QString &name, ScreenshotFn render);

// For file-scope registration:  OVRA_SCREENSHOT(toast_success, "toast-success") { scene.column.addWidget(...); }
struct ScreenshotRegistration {
    ScreenshotRegistration(const char *name, ScreenshotFn render) {
        registerScreenshot(QString::fromLatin1(name), std::move(render));
    }
};
#define OVRA_SCREENSHOT(id, name)                                                             \
    static void ovraShot_##id(::ovra::test::ScreenshotScene &scene);                          \
    static const ::ovra::test::ScreenshotRegistration ovraShotReg_##id(name, &ovraShot_##id); \
    static void ovraShot_##id([[maybe_unused]] ::ovra::test::ScreenshotScene &scene)

// Renders every registered screenshot in light and dark, Spanish and English, into
// <build>/screenshots/<name>-<light|dark>-<es|en>.png and returns the files written.
std::vector<QString> renderRegisteredScreenshots();

// Brings every finite animation below `root` to its end, so a shot shows elements at rest.
void settleAnimations(QWidget *root);

}  // namespace ovra::test
