#pragma once

#include <QEasingCurve>

namespace ovra {

// An animation length in milliseconds, or zero while the platform asks to reduce motion. Screens pass their
// own lengths through here, so they all lose their animations at once when the user reduces motion.
[[nodiscard]] int motionDuration(int milliseconds);

// The named curves, as plain functions of t in [0, 1] and as Qt easing curves for QVariantAnimation.
namespace curves {
[[nodiscard]] double easeOutQuint(double t);  // 1 - (1 - t)^5
[[nodiscard]] double easeInCubic(double t);   // t^3
[[nodiscard]] double easeOutCubic(double t);  // 1 - (1 - t)^3
[[nodiscard]] double easeInOut(double t);     // cubic Bezier (0.42, 0) (0.58, 1)
[[nodiscard]] double easeOut(double t);       // cubic Bezier (0, 0) (0.58, 1)
[[nodiscard]] double easeIn(double t);        // cubic Bezier (0.42, 0) (1, 1)
[[nodiscard]] double easeOutBack(double t);   // cubic Bezier (0.175, 0.885) (0.32, 1.275): a small overshoot

[[nodiscard]] QEasingCurve easeOutQuintCurve();
[[nodiscard]] QEasingCurve easeInCubicCurve();
[[nodiscard]] QEasingCurve easeOutCubicCurve();
[[nodiscard]] QEasingCurve easeInOutCurve();
[[nodiscard]] QEasingCurve easeOutCurve();
[[nodiscard]] QEasingCurve easeInCurve();
[[nodiscard]] QEasingCurve easeOutBackCurve();
}  // namespace curves

}  // namespace ovra
