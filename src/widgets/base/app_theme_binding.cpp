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

void bindApplicationTheme() {
    static bool bound = false;
    if (bound) return;
    bound = true;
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
