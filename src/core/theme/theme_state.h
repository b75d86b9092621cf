#pragma once

#include "core/theme/app_theme.h"

#include <QObject>

namespace ovra {

// The process-wide appearance: the user's mode, the platform's brightness and its reduce-motion setting.
// It keeps AppColors::brightness() equal to the effective brightness and says when that or reduced motion
// changes, so the root view can repaint once. UI thread only.
class ThemeState final : public QObject {
    Q_OBJECT
public:
    static ThemeState &instance();

    [[nodiscard]] AppThemeMode mode() const { return mode_; }
    [[nodiscard]] Brightness platformBrightness() const { return platform_; }
    [[nodiscard]] Brightness brightness() const { return AppColors::brightness(); }
    [[nodiscard]] bool reducedMotion() const { return reducedMotion_; }

    void setMode(AppThemeMode mode);
    void setPlatformBrightness(Brightness brightness);
    void setReducedMotion(bool reduced);

    // Back to light, system mode, full motion (tests start from here).
    void reset();

signals:
    void brightnessChanged(ovra::Brightness brightness);
    void reducedMotionChanged(bool reduced);

private:
    ThemeState() = default;
    void apply_();

    AppThemeMode mode_ = AppThemeMode::system;
    Brightness platform_ = Brightness::light;
    bool reducedMotion_ = false;
};

}  // namespace ovra
