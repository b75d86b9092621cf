/*
 * Supplies animation lengths that respect reduced motion, and easing functions in two forms. The
 * power curves are computed directly, while the Bezier ones share a numeric solver; the Curve
 * functions wrap the plain ones for Qt, so both forms give the same values.
 */
#include "core/theme/motion.h"

#include "core/theme/theme_state.h"

#include <algorithm>
#include <cmath>

namespace ovra {

int motionDuration(int milliseconds) {
    // The setting is read at each call, so a change affects only lengths asked for afterwards.
    return ThemeState::instance().reducedMotion() ? 0 : milliseconds;
}

namespace curves {
namespace {

// y of the cubic Bezier from (0, 0) to (1, 1) with the control points (x1, y1), (x2, y2), at x = t.
double cubicBezier(double x1, double y1, double x2, double y2, double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // One coordinate of the curve at parameter s; the start point's term is zero and the end
    // point's is s cubed.
    auto at = [](double a, double b, double s) {
        const double r = 1 - s;
        return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
    };
    // Finds the s whose x is t, then returns its y. This needs x1 and x2 within [0, 1], while y
    // values may exceed it, as easeOutBack's 1.275 does to overshoot.
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {  // bisection on the monotone x(s)
        s = (lo + hi) / 2;
        if (at(x1, x2, s) < t)
            lo = s;
        else
            hi = s;
    }
    return at(y1, y2, s);
}

}  // namespace

double easeOutQuint(double t) {
    return 1 - std::pow(1 - std::clamp(t, 0.0, 1.0), 5);
}
double easeInCubic(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * t;
}
double easeOutCubic(double t) {
    return 1 - std::pow(1 - std::clamp(t, 0.0, 1.0), 3);
}
double easeInOut(double t) {
    return cubicBezier(0.42, 0.0, 0.58, 1.0, t);
}
double easeOut(double t) {
    return cubicBezier(0.0, 0.0, 0.58, 1.0, t);
}
double easeIn(double t) {
    return cubicBezier(0.42, 0.0, 1.0, 1.0, t);
}
double easeOutBack(double t) {
    return cubicBezier(0.175, 0.885, 0.32, 1.275, t);
}

namespace {
// Qt takes a plain function pointer here, so the lambdas passed in must not capture anything.
QEasingCurve custom(QEasingCurve::EasingFunction fn) {
    QEasingCurve c;
    c.setCustomType(fn);
    return c;
}
}  // namespace

QEasingCurve easeOutQuintCurve() {
    return custom([](qreal t) { return easeOutQuint(t); });
}
QEasingCurve easeInCubicCurve() {
    return custom([](qreal t) { return easeInCubic(t); });
}
QEasingCurve easeOutCubicCurve() {
    return custom([](qreal t) { return easeOutCubic(t); });
}
QEasingCurve easeInOutCurve() {
    return custom([](qreal t) { return easeInOut(t); });
}
QEasingCurve easeOutCurve() {
    return custom([](qreal t) { return easeOut(t); });
}
QEasingCurve easeInCurve() {
    return custom([](qreal t) { return easeIn(t); });
}
QEasingCurve easeOutBackCurve() {
    return custom([](qreal t) { return easeOutBack(t); });
}

}  // namespace curves
}  // namespace ovra
