#include "widgets/base/kit_scroll_bar.h"

#include "core/theme/app_theme.h"
#include "core/theme/spacing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStyleOptionSlider>

#include <algorithm>

namespace ovra {
namespace {

constexpr int kLane = 10;
constexpr int kThumbMin = 32;
constexpr double kThumbThin = 6;

// The geometry every kit scroll bar answers to, so the toolkit's own press and drag handling hits the thumb
// that is painted: no arrow buttons, the thumb proportional to the page.
class KitScrollBarStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override {
        if (metric == PM_ScrollBarExtent) return kLane;
        if (metric == PM_ScrollBarSliderMin) return kThumbMin;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override {
        // A press in the lane jumps there, as on the platforms where scroll bars are this thin.
        if (hint == SH_ScrollBar_LeftClickAbsolutePosition) return 1;
        if (hint == SH_ScrollBar_ContextMenu) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override {
        if (control != CC_ScrollBar) return QProxyStyle::subControlRect(control, option, sub, widget);
        const auto *bar = static_cast<const QStyleOptionSlider *>(option);
        const QRect lane = bar->rect;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int length = horizontal ? lane.width() : lane.height();
        const int range = bar->maximum - bar->minimum;
        int thumb = length;
        if (range > 0) {
            const double share = static_cast<double>(bar->pageStep) / (range + bar->pageStep);
            thumb = std::clamp(static_cast<int>(length * share), std::min(kThumbMin, length), length);
        }
        const int start =
            sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb, bar->upsideDown);
        auto along = [&](int from, int size) {
            return horizontal ? QRect(lane.left() + from, lane.top(), size, lane.height())
                              : QRect(lane.left(), lane.top() + from, lane.width(), size);
        };
        switch (sub) {
            case SC_ScrollBarSlider:
                return along(start, thumb);
            case SC_ScrollBarSubPage:
                return along(0, start);
            case SC_ScrollBarAddPage:
                return along(start + thumb, length - start - thumb);
            case SC_ScrollBarGroove:
                return lane;
            default:
                return {};  // no arrow buttons, no first/last buttons
        }
    }
};

QStyle *kitScrollBarStyle() {
    // One for the whole process, parented to the application so it goes when the application does.
    static QPointer<KitScrollBarStyle> style;
    if (!style) {
        style = new KitScrollBarStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

KitScrollBar::KitScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {
    setObjectName(QStringLiteral("kit-scroll-bar"));
    setStyle(kitScrollBarStyle());
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

QRect KitScrollBar::thumbRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void KitScrollBar::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QScrollBar::enterEvent(event);
}

void KitScrollBar::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QScrollBar::leaveEvent(event);
}

void KitScrollBar::paintEvent(QPaintEvent *) {
    if (maximum() <= minimum()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = hovered_ || isSliderDown();
    const double thickness = active ? kLane - 2 : kThumbThin;
    QRectF thumb = thumbRect();
    if (orientation() == Qt::Vertical) {
        thumb.setLeft(thumb.right() + 1 - thickness - 1);
        thumb.setWidth(thickness);
        thumb.adjust(0, 2, 0, -2);
    } else {
        thumb.setTop(thumb.bottom() + 1 - thickness - 1);
        thumb.setHeight(thickness);
        thumb.adjust(2, 0, -2, 0);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(active ? AppColors::muted() : AppColors::line());
    p.drawRoundedRect(thumb, thickness / 2, thickness / 2);
}

void applyKitScrollBars(QAbstractScrollArea *area) {
    if (!area) return;
    if (!qobject_cast<KitScrollBar *>(area->verticalScrollBar()))
        area->setVerticalScrollBar(new KitScrollBar(Qt::Vertical, area));
    if (!qobject_cast<KitScrollBar *>(area->horizontalScrollBar()))
        area->setHorizontalScrollBar(new KitScrollBar(Qt::Horizontal, area));
}

void bringIntoView(QWidget *widget) {
    if (!widget) return;
    QPointer<QWidget> target = widget;
    // On the next turn: the widget was usually shown a moment ago, and its place is known once the layouts that
    // it grew (up to the scroll area's content) have been redone.
    QMetaObject::invokeMethod(
        widget,
        [target] {
            if (!target || !target->isVisible()) return;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (!target || !target->isVisible()) return;
            for (QWidget *up = target->parentWidget(); up; up = up->parentWidget()) {
                auto *area = qobject_cast<QScrollArea *>(up);
                if (!area || !area->widget() || !area->widget()->isAncestorOf(target)) continue;
                // A resizable content takes its new height now (the area would on a later turn), so the scroll
                // range already reaches the widget.
                if (area->widgetResizable()) area->setWidgetResizable(true);
                area->ensureWidgetVisible(target, 0, Space::l);
            }
        },
        Qt::QueuedConnection);
}

QScrollArea *kitScrollArea(QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    applyKitScrollBars(scroll);
    return scroll;
}

}  // namespace ovra
