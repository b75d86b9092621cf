/*
 * Funnels mode and platform changes through apply_, which resolves them to one brightness and
 * signals only when that differs from the current one.
 */
#include "core/theme/theme_state.h"

namespace ovra {

ThemeState &ThemeState::instance() {
    static ThemeState *state = new ThemeState;  // lives for the process; never destroyed at exit
    return *state;
}

void ThemeState::setMode(AppThemeMode mode) {
    mode_ = mode;
    apply_();
}

void ThemeState::setPlatformBrightness(Brightness brightness) {
    platform_ = brightness;
    apply_();
}

void ThemeState::setReducedMotion(bool reduced) {
    if (reduced == reducedMotion_) return;
    reducedMotion_ = reduced;
    emit reducedMotionChanged(reduced);
}

void ThemeState::reset() {
    mode_ = AppThemeMode::system;
    platform_ = Brightness::light;
    apply_();
    setReducedMotion(false);
}

void ThemeState::apply_() {
    const Brightness next = mode_.resolve(platform_);
    if (next == AppColors::brightness()) return;
    // Stored before the signal, so a slot that reads AppColors already sees the new brightness.
    AppColors::setBrightness(next);
    emit brightnessChanged(next);
}

}  // namespace ovra
