#include "widgets/base/app_theme_binding.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_state.h"
#include "core/theme/type_scale.h"

#include <QApplication>
#include <QWidget>

namespace ovra {

void repaintTree(QWidget *root) {
    if (!root) return;
    root->update();
    for (QWidget *child : root->findChildren<QWidget *>()) child->update();
}

namespace {

// Glyphs up to this many device pixels tall are drawn from the raster engine's glyph cache. Its own limit (64) is below
// the scale's hero figure (TypeSize::hero, 72 px): such a figure had its glyphs' outlines filled again on every paint
// (about 2.5 M instructions for the change on the sale done page, against a few thousand for a cached glyph). Twice
// the hero keeps it cached on a screen of device pixel ratio 2 as well.
constexpr int kCachedGlyphsUpToPx = 2 * static_cast<int>(TypeSize::hero);

}  // namespace

void bindApplicationTheme() {
    static bool bound = false;
    if (bound) return;
    bound = true;
    // Read by the paint engine once, at the first text it draws: set before anything is painted.
    if (qEnvironmentVariableIsEmpty("QT_MAX_CACHED_GLYPH_SIZE"))
        qputenv("QT_MAX_CACHED_GLYPH_SIZE", QByteArray::number(kCachedGlyphsUpToPx));
    loadAppFonts();
    QFont font(resolvedFamily(QString::fromLatin1(kTextFamily), false, false));
    font.setPixelSize(static_cast<int>(TypeSize::body));
    QApplication::setFont(font);
    QApplication::setPalette(buildAppPalette(AppColors::brightness()));
    QObject::connect(&ThemeState::instance(), &ThemeState::brightnessChanged, qApp, [](Brightness b) {
        QApplication::setPalette(buildAppPalette(b));
        for (QWidget *w : QApplication::topLevelWidgets()) repaintTree(w);
    });
}

}  // namespace ovra
