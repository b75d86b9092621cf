/*
 * Places, paints and runs a menu that covers its navigator, and hands the choice back through a
 * coroutine. openPosMenu() inserts the route and awaits its result, which a click, a key or the
 * route's destruction completes; the closing motion plays only after the answer is out. Rows are
 * handled by their screen position in all_, while the answer is the entry's index in the caller's
 * list. Painting and hit testing both take their rows from entryRect(), so a change of layout
 * belongs there.
 */
#include "widgets/overlay/pos_menu.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/box_shadow.h"
#include "core/theme/motion.h"
#include "core/theme/theme_state.h"
#include "core/theme/type_scale.h"
#include "widgets/base/text_paint.h"
#include "widgets/navigation/root_navigator.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ovra {
namespace {
constexpr double kMargin = 12;  // from the window's sides, and the room wanted beyond the menu
constexpr double kGap = 8;      // between the button and the menu
constexpr double kPadding = 8;
constexpr double kSeparator = 9;  // 4 + 1 + 4
constexpr double kPanelRadius = 16;
}  // namespace

// Example: 3 entries of one group, a 1000 x 700 window and an anchor from (800, 600) to (900,
// 640). The height e is 3 * 52 + 16 = 172 and left is 900 - 260 = 640. Only 60 is free below, less
// than 172 + 12, so the menu goes above with its top at 600 - 8 - 172 = 420, and grows from (210,
// 172), under the button's centre.
MenuPlacement placeMenu(const QRectF &anchor, int entryCount, bool bothGroups, const QSizeF &window,
                        double bottomInset) {
    const double w = kMenuWidth;
    // The left margin is applied last, so it wins in a window too narrow for both margins (under
    // 284).
    const double left = std::max(kMargin, std::min(anchor.right() - w, window.width() - w - kMargin));
    const double e = entryCount * kMenuRowHeight + (bothGroups ? kSeparator : 0) + 2 * kPadding;
    const double roomBelow = window.height() - bottomInset - anchor.bottom();
    // Above is used only when the room below is short and the anchor's top is at least e;
    // otherwise the menu opens below, even if it is cramped there.
    const bool below = roomBelow >= e + kMargin || anchor.top() < e;
    const double top = below ? anchor.bottom() + kGap : anchor.top() - kGap - e;
    const double growX = std::clamp((anchor.center().x() - left) / w, 0.0, 1.0) * w;
    return {QRectF(left, top, w, e), below, QPointF(growX, below ? 0 : e)};
}

namespace detail {

// Without this, a coroutine awaiting the result would stay suspended after a route that went away
// with no choice.
PosMenuRoute::~PosMenuRoute() {
    result_.complete(std::nullopt);  // nothing, unless a choice was made already
}

PosMenuRoute::PosMenuRoute(QRectF anchor, std::vector<MenuEntry> entries) : OverlayEntry(Kind::route), anchor_(anchor) {
    setObjectName(QStringLiteral("pos-menu"));
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers moves with no button held, which the hover wash depends on.
    setMouseTracking(true);
    // Two passes keep the caller's order inside each group. A, Delete (destructive), B becomes A,
    // B, Delete with separatorAfter_ = 1; with a single group it stays -1.
    for (const MenuEntry &e : entries)
        if (!e.destructive) all_.push_back(e);
    const int ordinary = static_cast<int>(all_.size());
    for (const MenuEntry &e : entries)
        if (e.destructive) all_.push_back(e);
    if (ordinary > 0 && ordinary < static_cast<int>(all_.size())) separatorAfter_ = ordinary - 1;

    connect(&motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        // Closing runs t from 1 down to 0, so its curve is read backwards.
        value_ = closing_ ? curves::easeInCubic(t) : curves::easeOutQuint(t);
        update();
    });
    // The opening run ends with this signal too, so closing_ decides whether the route is removed.
    connect(&motion_, &QVariantAnimation::finished, this, [this] {
        if (closing_) removeNow();
    });
    // With reduced motion value_ keeps its initial 1, and the menu is whole from the first paint.
    if (!ThemeState::instance().reducedMotion()) {
        value_ = 0;
        motion_.setStartValue(0.0);
        motion_.setEndValue(1.0);
        motion_.setDuration(kMenuOpenMs);
        motion_.start();
    }
}

void PosMenuRoute::place(const QRect &area) {
    setGeometry(area);
    placement_ = placeMenu(anchor_, static_cast<int>(all_.size()), separatorAfter_ >= 0, QSizeF(area.size()));
    update();
}

// With the panel's top at 100 and separatorAfter_ = 1, row 1 starts at 100 + 8 + 52 = 160 and row
// 2 at 100 + 8 + 104 + 9 = 221.
QRectF PosMenuRoute::entryRect(int position) const {
    double y = placement_.rect.top() + kPadding + position * kMenuRowHeight;
    if (separatorAfter_ >= 0 && position > separatorAfter_) y += kSeparator;
    return {placement_.rect.left() + kPadding, y, placement_.rect.width() - 2 * kPadding,
            static_cast<double>(kMenuRowHeight)};
}

// The padding and the separator belong to no row and give -1. Disabled rows are found as well, so
// callers check enabled themselves.
int PosMenuRoute::entryAt_(QPointF pos) const {
    for (int i = 0; i < static_cast<int>(all_.size()); ++i)
        if (entryRect(i).contains(pos)) return i;
    return -1;
}

// Only the first call counts: a second one finds the result done and returns. The result is
// completed before the motion starts, so the answer does not depend on the animation finishing.
void PosMenuRoute::close(std::optional<int> index) {
    if (result_.done()) return;
    result_.complete(index);
    markLeaving();
    closing_ = true;
    if (ThemeState::instance().reducedMotion()) {
        removeNow();
        return;
    }
    motion_.stop();
    motion_.setStartValue(1.0);
    motion_.setEndValue(0.0);
    motion_.setDuration(kMenuCloseMs);
    motion_.start();
}

void PosMenuRoute::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = placement_.rect;
    // Opacity and a scale from 0.96 grow from the point under the button.
    p.setOpacity(std::clamp(value_, 0.0, 1.0));
    const double scale = 0.96 + 0.04 * value_;
    // Moving the origin to the growth point, scaling and moving back keeps that point still while
    // the rest of the panel grows around it.
    const QPointF origin = panel.topLeft() + placement_.growFrom;
    p.translate(origin);
    p.scale(scale, scale);
    p.translate(-origin);

    paintBoxShadows(p, panel, kPanelRadius, AppShadows::floating());
    QPainterPath shape;
    // The half-pixel inset centres the 1 px outline on whole pixels, which keeps it sharp under
    // antialiasing.
    shape.addRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
    p.fillPath(shape, AppColors::surfaceRaised());
    p.setPen(QPen(AppColors::line(), 1));
    p.drawPath(shape);

    if (separatorAfter_ >= 0) {
        const double y = entryRect(separatorAfter_).bottom() + 4;
        p.fillRect(QRectF(panel.left() + kPadding + 8, y, panel.width() - 2 * kPadding - 16, 1), AppColors::line());
    }
    const TextStyle label = PosType::text(TypeSize::body, 500);
    const TextStyle hint = PosType::text(TypeSize::caption);
    for (int i = 0; i < static_cast<int>(all_.size()); ++i) {
        const MenuEntry &e = all_[static_cast<std::size_t>(i)];
        const QRectF row = entryRect(i);
        // The keyboard highlight is the sunken fill; the pointer's row gets a lighter wash, darker while pressed.
        if (i == highlight_) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::sunken());
            p.drawRoundedRect(row, 10, 10);
        }
        if (e.enabled && (i == hovered_ || i == pressed_)) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(AppColors::ink(), i == pressed_ ? 0.10 : 0.05));
            p.drawRoundedRect(row, 10, 10);
        }
        QColor colour = e.destructive ? AppColors::danger() : AppColors::ink();
        if (!e.enabled) colour = withOpacity(AppColors::muted(), 0.6);
        const QRectF tile(row.left() + 6, row.center().y() - 16, 32, 32);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::sunken());
        p.drawRoundedRect(tile, 10, 10);
        paintIcon(p, tile, e.icon, colour, 18);
        // `right` is the limit left for the label. In a 244 wide row it starts at 238; a hint 20
        // wide moves it to 210, and the label, starting at 50, gets 160. The max() below keeps a
        // long hint from giving a negative width.
        double right = row.right() - 6;
        if (!e.hint.isEmpty()) {
            const double w = measureText(e.hint, hint, 0, {}).width();
            paintText(p, QRectF(right - w, row.top(), w, row.height()), e.hint, hint, AppColors::muted(),
                      {.alignment = Qt::AlignRight | Qt::AlignVCenter});
            right -= w + 8;
        }
        const double x = tile.right() + 12;
        paintText(p, QRectF(x, row.top(), std::max(0.0, right - x), row.height()), e.label, label, colour,
                  {.alignment = Qt::AlignLeft | Qt::AlignVCenter});
    }
}

void PosMenuRoute::mouseMoveEvent(QMouseEvent *event) {
    const int at = placement_.rect.contains(event->position()) ? entryAt_(event->position()) : -1;
    if (at != hovered_) {
        hovered_ = at;
        update();
    }
    OverlayEntry::mouseMoveEvent(event);
}

void PosMenuRoute::leaveEvent(QEvent *event) {
    hovered_ = -1;
    update();
    OverlayEntry::leaveEvent(event);
}

void PosMenuRoute::mousePressEvent(QMouseEvent *event) {
    if (leaving()) return;
    if (!placement_.rect.contains(event->position())) {
        close(std::nullopt);  // a press outside closes with none
        return;
    }
    // The press only marks the row; the choice is made on release, so sliding off the row before
    // letting go cancels it.
    pressed_ = entryAt_(event->position());
    update();
}

void PosMenuRoute::mouseReleaseEvent(QMouseEvent *event) {
    const int at = entryAt_(event->position());
    // pressed_ is cleared before the early returns, so no row stays marked as pressed after a
    // release.
    const int pressed = std::exchange(pressed_, -1);
    if (at < 0 || at != pressed) return;
    const MenuEntry &e = all_[static_cast<std::size_t>(at)];
    // The index differs from the position once destructive entries have moved down: in A, Delete,
    // B the entry B is at position 1 but answers 2.
    if (e.enabled) close(e.index);
}

// The highlight wraps at both ends and also stops on disabled entries, where Enter is consumed but
// closes nothing.
void PosMenuRoute::keyPressEvent(QKeyEvent *event) {
    const int n = static_cast<int>(all_.size());
    switch (event->key()) {
        case Qt::Key_Down:
            if (n > 0) highlight_ = (highlight_ + 1) % n;
            update();
            return;
        case Qt::Key_Up:
            // From -1 the wrapping formula would give n - 2, so the first Up is sent to the last
            // row separately. The n > 0 test also avoids a modulo by zero in an empty menu.
            if (n > 0) highlight_ = highlight_ < 0 ? n - 1 : (highlight_ - 1 + n) % n;
            update();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (highlight_ < 0) break;  // nothing highlighted: the key goes on
            if (all_[static_cast<std::size_t>(highlight_)].enabled)
                close(all_[static_cast<std::size_t>(highlight_)].index);
            return;
        case Qt::Key_Escape:
            close(std::nullopt);
            return;
        default:
            break;
    }
    // Ignoring the event passes keys the menu does not use to the parent widget.
    event->ignore();
}

QCoro::Task<std::optional<int>> openPosMenu(QWidget *anchor, std::vector<MenuEntry> entries) {
    RootNavigator *navigator = RootNavigator::of(anchor);
    // Inside a coroutine this exception is kept in the task and reaches the caller when it awaits,
    // not at the call itself.
    if (!navigator) throw std::logic_error("showPosMenu: the button lies under no root navigator");
    const QRectF rect(anchor->mapTo(navigator, QPoint(0, 0)), QSizeF(anchor->size()));
    auto *route = new PosMenuRoute(rect, std::move(entries));
    // The coroutine holds its own result handle because the route may be destroyed before the
    // await resumes.
    const OverlayResult<int> result = route->result();
    navigator->insertEntry(route);
    // The arrow keys, Enter and Escape reach the route only while it has the focus.
    route->setFocus(Qt::PopupFocusReason);
    co_return co_await result;
}

}  // namespace detail
}  // namespace ovra
