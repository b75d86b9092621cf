/*
 * Draws the two forms of the main navigation, a rail at the side and a floating capsule at the
 * bottom, from the same list of destinations and the same NavItem button. A tap only emits
 * destinationTapped() with the item's index; the highlight moves when the owner answers with
 * setSelectedIndex(). Each item runs its own tween for the selection circle, and the capsule has
 * another for its size, from which both its outline and the places of its items are worked out at
 * every paint.
 */
#include "widgets/kit/navigation_bars.h"

#include "core/theme/app_fonts.h"
#include "core/theme/box_shadow.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "widgets/base/interaction.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace ovra {

namespace {

constexpr int kRailWidth = 88;
constexpr int kRailItemHeight = 72;
constexpr double kRailCircle = 52;
constexpr double kIconPx = 26;
constexpr int kCircleMs = 180;
constexpr int kCapsuleMs = 280;
constexpr double kCapsuleCircle = 40;
constexpr double kExpandedHeight = 56;
constexpr double kCollapsedHeight = 48;
// The capsule is centred in a box of this fixed height, equal to kExpandedHeight, so collapsing
// does not change the widget's own height.
constexpr double kBarBox = 56;
constexpr double kBarBottom = 8;
constexpr double kUnselectedScale = 0.92;

// The count is added from 1 up: a badge of 3 gives the label followed by " (3)", while 0 leaves
// the label alone. Rail items are named without it.
QString accessibleLabel(const CapsuleDestination &d, bool withCount) {
    if (withCount && d.badge >= 1) return d.label + QStringLiteral(" (") + QString::number(d.badge) + u')';
    return d.label;
}

// One navigation item: a circle that turns green when selected, the icon, and the count badge.
class NavItem final : public QAbstractButton {
public:
    NavItem(const CapsuleDestination &d, bool rail, QWidget *parent)
        : QAbstractButton(parent),
          destination_(d),
          rail_(rail),
          // The rail's circle fades over its time even under reduced motion; the capsule's follows the setting.
          selection_(new kit::Tween(this, kCircleMs, curves::easeOutQuintCurve())) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(accessibleLabel(d, !rail));
        // The items show only an icon, so the tooltip names the section (and its shortcut) on both bars.
        setToolTip(actionTooltip(d.label, d.keys));
        // Only rail items have a fixed size; those of the capsule are placed by placeItems_() and
        // have to follow its width.
        if (rail) setFixedSize(kRailWidth, kRailItemHeight);
        trackInteraction(this);
    }
    void setSelected(bool selected) {
        if (selected == selected_) return;
        selected_ = selected;
        // A hidden item takes its final state at once, so a bar that appears later does not start
        // by playing an old change.
        if (isVisible()) {
            selection_->animateTo(selected ? 1 : 0);
        } else {
            selection_->jumpTo(selected ? 1 : 0);
        }
    }
    [[nodiscard]] bool selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double t = selection_->value();
        const double d = rail_ ? kRailCircle : kCapsuleCircle;
        QRectF circle(0, 0, d, d);
        circle.moveCenter(QRectF(rect()).center());
        p.setPen(Qt::NoPen);
        // The circle is always drawn and its opacity is the tween's value, so an unselected item
        // at rest paints it fully transparent.
        p.setBrush(withOpacity(navSelectionColor(), t));
        p.drawEllipse(circle);
        QPainterPath round;
        round.addEllipse(circle);
        paintInteraction(p, round, this, isDown(), kInteractionOnDock);
        // In the capsule the icon grows with the circle, from 26 * 0.92 = 23.92 to 26; in the rail
        // it keeps its size.
        const double scale = rail_ ? 1.0 : kUnselectedScale + (1 - kUnselectedScale) * t;
        const double icon = kIconPx * scale;
        QRectF iconBox(0, 0, icon, icon);
        iconBox.moveCenter(circle.center());
        // The icon and its colour change at once with selected_, while the circle behind them is
        // still fading.
        paintIcon(p, iconBox, selected_ ? destination_.selectedIcon : destination_.icon,
                  selected_ ? AppColors::dock() : AppColors::dockIcon(), icon);
        if (destination_.badge < 1) return;
        const TextStyle style = PosType::text(11, 700);
        const QString count = QString::number(destination_.badge);
        // At least as wide as it is high, so a single digit sits in a circle: a text 7 wide gives
        // 15, raised to 18, and one 14 wide gives 22.
        const double w = std::max(18.0, textWidth(count, style) + 8);
        // In the rail the badge ends 2 px inside the circle's right edge and grows to the left; in
        // the capsule it is centred on the icon's right edge and grows both ways.
        const QRectF badge = rail_ ? QRectF(circle.right() - 2 - w, circle.top() + 2, w, 18)
                                   : QRectF(iconBox.right() - w / 2, iconBox.top() - 6, w, 18);
        p.setBrush(AppColors::warning());
        p.drawRoundedRect(badge, 9, 9);
        paintText(p, badge, count, style, AppColors::dock(), {.fit = TextFit::clip, .alignment = Qt::AlignCenter});
    }

private:
    CapsuleDestination destination_;
    bool rail_;
    bool selected_ = false;
    kit::Tween *selection_;
};

}  // namespace

QColor navSelectionColor() {
    return AppColors::brand();
}

// ---- side rail ----

SideRail::SideRail(std::vector<CapsuleDestination> destinations, QWidget *brandMark, QWidget *parent)
    : QWidget(parent), destinations_(std::move(destinations)), items_(new QWidget) {
    setFixedWidth(kRailWidth);
    auto *column = new QVBoxLayout(this);
    // The right margin of 1 keeps the children off the last pixel column, where paintEvent() draws
    // the dividing line.
    column->setContentsMargins(0, Space::l, 1, Space::m);
    column->setSpacing(0);
    if (brandMark) {
        brandMark->setParent(this);
        column->addWidget(brandMark, 0, Qt::AlignHCenter);
    }
    column->addSpacing(Space::l);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both bars off, a list taller than the window can still be scrolled with the wheel, and
    // the rail keeps its full width for the items.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(items_);
    items_->setAutoFillBackground(false);  // setWidget turns it on; the rail paints its own background
    // Has to exist before the first rebuild_(), which takes the layout from items_ and casts it
    // without a check.
    new QVBoxLayout(items_);
    column->addWidget(scroll, 1);
    rebuild_();
}

void SideRail::setDestinations(std::vector<CapsuleDestination> destinations) {
    destinations_ = std::move(destinations);
    rebuild_();
}

// Replaces all items, so pointers obtained from item() earlier are no longer valid afterwards.
void SideRail::rebuild_() {
    auto *layout = static_cast<QVBoxLayout *>(items_->layout());
    // Deleting a button also takes it out of the layout; what the loop below still finds is the
    // stretch left by the last build.
    for (QAbstractButton *b : buttons_) delete b;
    buttons_.clear();
    while (layout->count() > 0) delete layout->takeAt(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < static_cast<int>(destinations_.size()); ++i) {
        auto *item = new NavItem(destinations_[static_cast<std::size_t>(i)], true, items_);
        // The index is fixed when the item is made; it stays right because any change of the
        // destinations builds all items anew.
        connect(item, &QAbstractButton::clicked, this, [this, i] { emit destinationTapped(i); });
        // The new items start unselected, so the remembered index is applied again and the
        // highlight survives a change of destinations.
        item->setSelected(i == selected_);
        layout->addWidget(item);
        buttons_.push_back(item);
    }
    layout->addStretch(1);
}

void SideRail::setSelectedIndex(int index) {
    // Kept even if no item has this index yet; an index outside the list leaves nothing
    // highlighted.
    selected_ = index;
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        static_cast<NavItem *>(buttons_[static_cast<std::size_t>(i)])->setSelected(i == index);
    }
}

QAbstractButton *SideRail::item(int index) const {
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}

void SideRail::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::dock());
    p.fillRect(QRect(width() - 1, 0, 1, height()), AppColors::dockLine());
}

// ---- capsule ----

CapsuleBottomNav::CapsuleBottomNav(std::vector<CapsuleDestination> destinations, QWidget *parent)
    : QWidget(parent),
      destinations_(std::move(destinations)),
      size_(new kit::Tween(this, kCapsuleMs, curves::easeOutQuintCurve(), 1)) {
    // The widget is larger than the capsule, and what lies behind has to show around its rounded
    // ends.
    setAttribute(Qt::WA_TranslucentBackground);
    for (int i = 0; i < static_cast<int>(destinations_.size()); ++i) {
        auto *item = new NavItem(destinations_[static_cast<std::size_t>(i)], false, this);
        connect(item, &QAbstractButton::clicked, this, [this, i] { emit destinationTapped(i); });
        buttons_.push_back(item);
    }
}

double CapsuleBottomNav::expandedWidth(const QWidget *window) {
    // Without a window the width passed on is 0.
    return capsuleExpandedWidth(window ? window->width() : 0);
}

QSize CapsuleBottomNav::sizeHint() const {
    return {400, static_cast<int>(kBarBox + kBarBottom)};
}

void CapsuleBottomNav::setSelectedIndex(int index) {
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        static_cast<NavItem *>(buttons_[static_cast<std::size_t>(i)])->setSelected(i == index);
    }
}

void CapsuleBottomNav::setExpanded(bool expanded) {
    // The tween is started only on a real change; items and outline then follow its value.
    if (expanded == expanded_) return;
    expanded_ = expanded;
    size_->animateTo(expanded ? 1 : 0);
}

QAbstractButton *CapsuleBottomNav::item(int index) const {
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}

// The outline for the current moment of the size animation. With a height of 64 the box starts at
// 64 - 8 - 56 = 0: expanded, the capsule is 56 high at 0; halfway, 52 at 2; collapsed, 48 at 4. It
// stays centred both ways, so it shrinks towards its middle.
QRectF CapsuleBottomNav::capsuleRect() const {
    const double full = expandedWidth(window());
    const double t = size_->value();
    const double w = full * (kCapsuleCollapsedFactor + (1 - kCapsuleCollapsedFactor) * t);
    const double h = kCollapsedHeight + (kExpandedHeight - kCollapsedHeight) * t;
    const double boxTop = height() - kBarBottom - kBarBox;
    return {(width() - w) / 2, boxTop + (kBarBox - h) / 2, w, h};
}

void CapsuleBottomNav::resizeEvent(QResizeEvent *) {
    placeItems_();
}

void CapsuleBottomNav::placeItems_() {
    const QRectF capsule = capsuleRect();
    const int n = static_cast<int>(buttons_.size());
    for (int i = 0; i < n; ++i) {
        // Equal shares of the capsule's current width. With no buttons the loop does not run, so n
        // is not 0 here.
        const double w = capsule.width() / n;
        buttons_[static_cast<std::size_t>(i)]->setGeometry(
            QRectF(capsule.left() + i * w, capsule.top(), w, capsule.height()).toRect());
    }
}

void CapsuleBottomNav::paintEvent(QPaintEvent *) {
    placeItems_();  // follows the size animation
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    const double r = capsule.height() / 2;
    // Painted first, so that the capsule's fill covers the part of the shadow under it.
    paintBoxShadows(p, capsule, r, AppShadows::floating());
    p.setPen(QPen(AppColors::dockLine(), 1));
    p.setBrush(AppColors::dock());
    // Half a pixel of inset keeps the one-pixel outline within the capsule's rectangle.
    p.drawRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

}  // namespace ovra
