/*
 * Lays out painted pill buttons in a strip inside a scroll area without visible scroll bars. A
 * click only emits pillTapped; the highlight moves when the owner answers with setSelectedIndex,
 * which updates the pills and queues reveal_ to scroll the chosen one towards the middle. The
 * selected index is kept apart from the pills, so it can be set before they exist and survives
 * their replacement.
 */
#include "widgets/kit/pill_row.h"

#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "widgets/base/interaction.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ovra {

namespace {

constexpr int kRowHeight = 48;
constexpr int kPillGap = 8;
constexpr double kPillPadX = 18;
constexpr double kPillIconPx = 18;
constexpr double kPillIconGap = 8;
constexpr int kFillMs = 160;
constexpr int kScrollMs = 210;

// Its fill and border fade with the tween's value, while the label and icon switch colour at once
// with isChosen_.
class Pill final : public QAbstractButton {
public:
    Pill(const PillItem &item, QWidget *parent)
        : QAbstractButton(parent), item_(item), chosen_(new kit::Tween(this, kFillMs, curves::easeOutQuintCurve())) {
        setText(item.label);
        setAccessibleName(item.label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        trackInteraction(this);
    }
    void setChosen(bool chosen) {
        if (chosen == isChosen_) return;
        isChosen_ = chosen;
        // A pill that is not on screen jumps to its final look, so a new row does not appear with
        // its fill still fading in.
        if (isVisible()) {
            chosen_->animateTo(chosen ? 1 : 0);
        } else {
            chosen_->jumpTo(chosen ? 1 : 0);
        }
    }
    // The width must add up the same parts that paintEvent steps over. With an icon and a 60 px
    // label it is 36 + 26 + 60 = 122.
    [[nodiscard]] QSize sizeHint() const override {
        const double icon = item_.icon.isEmpty() ? 0 : kPillIconPx + kPillIconGap;
        return {static_cast<int>(
                    std::ceil(2 * kPillPadX + icon + textWidth(item_.label, PosType::text(TypeSize::label, 600)))),
                kRowHeight - 8};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double t = chosen_->value();
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(kit::mix(AppColors::line(), AppColors::accentBorder(), t), 1));
        p.setBrush(kit::mix(AppColors::surfaceRaised(), AppColors::accentSoft(), t));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // The chosen pill shows no press feedback, since tapping it reports nothing.
        paintInteraction(p, box, box.height() / 2, this, isDown() && !isChosen_);
        double x = kPillPadX;
        if (!item_.icon.isEmpty()) {
            paintIcon(p, QRectF(x, (height() - kPillIconPx) / 2, kPillIconPx, kPillIconPx), item_.icon,
                      isChosen_ ? AppColors::accent() : AppColors::muted(), kPillIconPx);
            x += kPillIconPx + kPillIconGap;
        }
        paintText(p, QRectF(x, 0, width() - x - kPillPadX + 1, height()), item_.label,
                  PosType::text(TypeSize::label, 600), isChosen_ ? AppColors::accent() : AppColors::ink(),
                  {.fit = TextFit::clip, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    }

private:
    PillItem item_;
    kit::Tween *chosen_;
    bool isChosen_ = false;
};

}  // namespace

PosPillRowView::PosPillRowView(QWidget *parent)
    : QScrollArea(parent), strip_(new QWidget), scroll_(new QVariantAnimation(this)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(kRowHeight);
    // The strip is stretched to the viewport when the pills fit and stays wider than it when they
    // do not, which is what gives the scroll bar its range.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(strip_);
    row->setContentsMargins(0, Space::xs, 0, Space::xs);
    row->setSpacing(kPillGap);
    // This stretch stays last, as setPills inserts each pill in front of it; it takes the spare
    // width and keeps the pills to the left.
    row->addStretch(1);
    setWidget(strip_);
    strip_->setAutoFillBackground(false);  // setWidget turns it on; the row shows the page behind it
    scroll_->setEasingCurve(curves::easeOutQuintCurve());
    connect(scroll_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { horizontalScrollBar()->setValue(v.toInt()); });
}

void PosPillRowView::setPills(std::vector<PillItem> pills) {
    auto *row = static_cast<QHBoxLayout *>(strip_->layout());
    for (QAbstractButton *p : pills_) delete p;
    pills_.clear();
    for (int i = 0; i < static_cast<int>(pills.size()); ++i) {
        auto *pill = new Pill(pills[static_cast<std::size_t>(i)], strip_);
        // The pill is not visible yet, so the current selection is applied without a fade.
        pill->setChosen(i == selected_);
        connect(pill, &QAbstractButton::clicked, this, [this, i] {
            // selected_ is read at the time of the click, so the check follows later selection
            // changes.
            if (i != selected_) emit pillTapped(i);
        });
        row->insertWidget(i, pill);
        pills_.push_back(pill);
    }
}

void PosPillRowView::setSelectedIndex(int index) {
    // Must be worked out before selected_ is overwritten. Setting the same index again does not
    // scroll, so a row the user has moved by hand stays put.
    const bool changed = index != selected_;
    selected_ = index;
    for (int i = 0; i < static_cast<int>(pills_.size()); ++i) {
        static_cast<Pill *>(pills_[static_cast<std::size_t>(i)])->setChosen(i == index);
    }
    // After the frame has been laid out, and only while the row is shown.
    if (changed && isVisible()) QTimer::singleShot(0, this, [this] { reveal_(); });
}

// Gives null for any index outside the row, including −1; reveal_ relies on this when nothing is
// chosen.
QAbstractButton *PosPillRowView::pill(int index) const {
    return index >= 0 && index < static_cast<int>(pills_.size()) ? pills_[static_cast<std::size_t>(index)] : nullptr;
}

QSize PosPillRowView::sizeHint() const {
    return {480, kRowHeight};
}

void PosPillRowView::showEvent(QShowEvent *event) {
    QScrollArea::showEvent(event);
    // A selection made while hidden was not scrolled to, so it is done here, once the layout has
    // given the pills their places.
    QTimer::singleShot(0, this, [this] { reveal_(); });
}

void PosPillRowView::reveal_() {
    // The call was queued, and the row may have been hidden since.
    if (!isVisible()) return;
    QAbstractButton *chosen = pill(selected_);
    if (!chosen) return;
    QScrollBar *bar = horizontalScrollBar();
    const int centred = chosen->geometry().center().x() - viewport()->width() / 2;
    // The ends of the row limit the centring. In a 360 px viewport a pill centred at 500 asks for
    // 320, which becomes 250 if that is the bar's maximum; one centred at 40 asks for −140 and
    // gets 0.
    const int target = std::clamp(centred, bar->minimum(), bar->maximum());
    // Stops a scroll still under way, so it cannot overwrite the direct jump below; a new scroll
    // starts from wherever the bar stands.
    scroll_->stop();
    const int ms = motionDuration(kScrollMs);
    if (ms <= 0 || target == bar->value()) {
        bar->setValue(target);
        return;
    }
    scroll_->setDuration(ms);
    scroll_->setStartValue(bar->value());
    scroll_->setEndValue(target);
    scroll_->start();
}

}  // namespace ovra
