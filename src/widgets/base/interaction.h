#pragma once

#include "core/theme/app_theme.h"

#include <QObject>
#include <QPainterPath>
#include <QRectF>

class QPainter;
class QWidget;

namespace ovra {

// Hover, pressed and keyboard-focus feedback, the same on every interactive element of the kit. An element
// calls trackInteraction(this) once and, in its paint, paintInteraction() over its own shape:
//   hover   a wash of the look's colour at 8 % over the shape
//   pressed the same wash at 14 %
//   focus   a 2-px ring inside the shape's edge with a 1.5-px surface line within it, only when the focus came
//           from the keyboard
struct InteractionLook {
    ColorRole wash = &AppColors::ink;
    double hoverOpacity = 0.08;
    double pressedOpacity = 0.14;
    ColorRole ring = &AppColors::accent;
    double ringWidth = 2;
    ColorRole inner = &AppColors::surfaceRaised;  // a line inside the ring
    double innerWidth = 1.5;
};
// On the dark navigation surfaces (rail, capsule) in both brightnesses.
inline constexpr InteractionLook kInteractionOnDock{
    .wash = &AppColors::white, .ring = &AppColors::brand, .inner = &AppColors::dock};

// Starts following `widget`'s hover and focus: repaints it when the pointer enters or leaves and when it gains
// or loses the focus, and remembers whether the focus came from the keyboard. Safe to call twice.
void trackInteraction(QWidget *widget);
[[nodiscard]] bool isHovered(const QWidget *widget);
// True while the widget has the focus and got it by the keyboard (Tab, a shortcut, or a key pressed since).
[[nodiscard]] bool hasVisibleFocus(const QWidget *widget);

// Paints the hover or pressed wash inside `shape` and the focus ring along its edge, for an enabled `widget`.
void paintInteraction(QPainter &p, const QPainterPath &shape, const QWidget *widget, bool pressed,
                      const InteractionLook &look = {});
void paintInteraction(QPainter &p, const QRectF &box, double radius, const QWidget *widget, bool pressed,
                      const InteractionLook &look = {});
// The same feedback from flags, for painted parts that are no widget of their own (the items of a list).
void paintStateLayer(QPainter &p, const QPainterPath &shape, bool hovered, bool pressed, bool focusRing,
                     const InteractionLook &look = {});
// Only the ring, for elements that show hover and press their own way.
void paintFocusRing(QPainter &p, const QPainterPath &shape, const QWidget *widget, const InteractionLook &look = {});

// The tooltip of an icon-only button: the action's name, and its keys when it has a shortcut ("Close (Esc)").
[[nodiscard]] QString actionTooltip(const QString &action, const QString &keys = {});

}  // namespace ovra
