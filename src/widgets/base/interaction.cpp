/*
 * Follows the pointer and the focus on a widget through an event filter, and paints the feedback
 * for them. trackInteraction() attaches a tracker that keeps two flags and requests repaints;
 * isHovered() and hasVisibleFocus() combine those flags with the widget's live state, and the
 * painting functions all end in paintStateLayer(). A widget without a tracker reads as neither
 * hovered nor focused, so tracking must be set up before that feedback can show.
 */
#include "widgets/base/interaction.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

namespace ovra {
namespace {

// Lives as a child of the element it follows.
class InteractionTracker final : public QObject {
public:
    explicit InteractionTracker(QWidget *widget) : QObject(widget), widget_(widget) {
        setObjectName(QStringLiteral("interaction-tracker"));
        widget->setAttribute(Qt::WA_Hover);
        widget->installEventFilter(this);
    }
    bool hovered = false;
    bool keyboardFocus = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != widget_) return false;
        switch (event->type()) {
            case QEvent::Enter:
            case QEvent::HoverEnter:
                setHovered_(true);
                break;
            case QEvent::Leave:
            case QEvent::HoverLeave:
            // Hiding counts as leaving, so the widget does not come back with a stale wash.
            case QEvent::Hide:
                setHovered_(false);
                break;
            case QEvent::FocusIn: {
                // Focus that returns with the window or after a popup leaves the flag alone: a
                // widget reached by Tab shows its ring again, a clicked one stays without.
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                if (reason == Qt::MouseFocusReason)
                    keyboardFocus = false;
                else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                    keyboardFocus = true;
                widget_->update();
                break;
            }
            // The flag is kept for such a return; the ring goes because hasVisibleFocus() also
            // asks hasFocus().
            case QEvent::FocusOut:
                widget_->update();
                break;
            case QEvent::KeyPress:
                // A key pressed after a mouse focus turns the ring on; the check spares a repaint
                // for further keys.
                if (!keyboardFocus) {
                    keyboardFocus = true;
                    widget_->update();
                }
                break;
            case QEvent::MouseButtonPress:
                keyboardFocus = false;
                break;
            default:
                break;
        }
        // The tracker only observes: false lets the event go on to the widget.
        return false;
    }

private:
    void setHovered_(bool on) {
        if (on == hovered) return;
        hovered = on;
        widget_->update();
    }

    QWidget *widget_;
};

// The class has no Q_OBJECT, so the type alone would match any QObject and the name is what
// identifies the tracker. Direct children only, or a nested element's tracker could be taken for
// this one's.
InteractionTracker *trackerOf(const QWidget *widget) {
    return widget ? widget->findChild<InteractionTracker *>(QStringLiteral("interaction-tracker"),
                                                            Qt::FindDirectChildrenOnly)
                  : nullptr;
}

}  // namespace

void trackInteraction(QWidget *widget) {
    if (widget && !trackerOf(widget)) new InteractionTracker(widget);
}

bool isHovered(const QWidget *widget) {
    const InteractionTracker *t = trackerOf(widget);
    return t && t->hovered && widget->isEnabled();
}

bool hasVisibleFocus(const QWidget *widget) {
    const InteractionTracker *t = trackerOf(widget);
    return t && t->keyboardFocus && widget->hasFocus();
}

void paintStateLayer(QPainter &p, const QPainterPath &shape, bool hovered, bool pressed, bool focusRing,
                     const InteractionLook &look) {
    if (!pressed && !hovered && !focusRing) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed replaces hover and does not add to it: 0.14 by default, not 0.22.
    if (pressed || hovered)
        p.fillPath(shape, withOpacity(look.wash(), pressed ? look.pressedOpacity : look.hoverOpacity));
    if (focusRing) {
        // Clipped to the shape, a stroke shows its inner half, so the ring never leaves the element. A thin line
        // in the surface colour inside the ring keeps it visible on fills of the ring's own colour.
        p.setClipPath(shape, Qt::IntersectClip);
        // The order matters. By default this stroke is 2 * (2 + 1.5) = 7 wide, 3.5 of it inside
        // the shape; the ring then covers the outer 2 and leaves 1.5 of the inner line.
        p.strokePath(shape, QPen(look.inner(), 2 * (look.ringWidth + look.innerWidth)));
        p.strokePath(shape, QPen(look.ring(), 2 * look.ringWidth));
    }
    p.restore();
}

void paintInteraction(QPainter &p, const QPainterPath &shape, const QWidget *widget, bool pressed,
                      const InteractionLook &look) {
    if (!widget || !widget->isEnabled()) return;
    paintStateLayer(p, shape, isHovered(widget), pressed, hasVisibleFocus(widget), look);
}

void paintFocusRing(QPainter &p, const QPainterPath &shape, const QWidget *widget, const InteractionLook &look) {
    if (!hasVisibleFocus(widget)) return;
    paintStateLayer(p, shape, false, false, true, look);
}

void paintInteraction(QPainter &p, const QRectF &box, double radius, const QWidget *widget, bool pressed,
                      const InteractionLook &look) {
    if (!widget || !widget->isEnabled()) return;
    const bool hovered = isHovered(widget);
    const bool focusRing = hasVisibleFocus(widget);
    // Most paints show no state at all: the shape is only built for one that does.
    if (!pressed && !hovered && !focusRing) return;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    paintStateLayer(p, shape, hovered, pressed, focusRing, look);
}

QString actionTooltip(const QString &action, const QString &keys) {
    if (keys.isEmpty()) return action;
    return action + QStringLiteral(" (") + keys + QLatin1Char(')');
}

}  // namespace ovra
