/*
 * Draws three small widgets of the pairing page: a two-bar step indicator, a muted rich-text label
 * and a selectable register row. The indicator blends its bars from the previous step to the
 * current one, with an animation moving t_ and an event filter painting the bars from it. The
 * label takes its colour from the theme as it paints. The row gets its look from its constructor
 * arguments and reports a tap or a key press through onTap_, whose absence also makes it look and
 * act disabled.
 */
#include "features/pair_account/pair_account_views.h"

#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/pair_account/pair_account_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/kit/selection_controls.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {
// Two bars and the gap make the strip 2 * 28 + 6 = 62 pixels wide.
constexpr int kBar = 28;
constexpr int kBarGap = 6;
}  // namespace

AccountStepIndicator::AccountStepIndicator(int step, int fromStep, const AppLocalizations &l10n, QWidget *parent)
    : QWidget(parent), step_(step), from_(fromStep) {
    setObjectName(u"pair-account-step"_s);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::xs);
    auto *caption = new AppText(l10n.tr(pair_account_texts::stepOf).arg(step).toUpper(), TextRole::caps);
    caption->setObjectName(u"pair-account-step-caption"_s);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(caption, 0, Qt::AlignRight);
    bars_ = new QWidget;
    bars_->setFixedSize(2 * kBar + kBarGap, 4);
    v->addWidget(bars_, 0, Qt::AlignRight);
    // The bars are a plain QWidget without a paint handler of its own; this object paints them
    // from eventFilter().
    bars_->installEventFilter(this);
    anim_.setStartValue(0.0);
    anim_.setEndValue(1.0);
    anim_.setEasingCurve(curves::easeOutQuintCurve());
    // motionDuration() can give 0, and the lower bound keeps the duration positive even then,
    // although the animation is not started in that case.
    anim_.setDuration(std::max(1, motionDuration(210)));
    connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        t_ = value.toDouble();
        bars_->update();
    });
    // Without motion, or with no change of step, the bars are drawn in their final colours from
    // the first paint.
    if (motionDuration(210) > 0 && from_ != step_)
        anim_.start();
    else
        t_ = 1;
}

bool AccountStepIndicator::eventFilter(QObject *watched, QEvent *event) {
    // False lets the event go on to the bars as usual. For a paint event the function ends with
    // true, which keeps the widget's own handling from following.
    if (watched != bars_ || event->type() != QEvent::Paint) return false;
    QPainter p(bars_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int k = 1; k <= 2; ++k) {
        // Going from step 1 to step 2, bar 1 is accent at both ends and does not change, while bar
        // 2 moves from line to accent and is halfway at t_ = 0.5. Going back runs the same blend
        // the other way.
        const QColor from = k <= from_ ? AppColors::accent() : AppColors::line();
        const QColor to = k <= step_ ? AppColors::accent() : AppColors::line();
        const QColor c = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t_,
                                          from.greenF() + (to.greenF() - from.greenF()) * t_,
                                          from.blueF() + (to.blueF() - from.blueF()) * t_);
        p.setBrush(c);
        // Bar 1 covers x = 0 to 28 and bar 2 covers 34 to 62, which fills the fixed width exactly.
        p.drawRoundedRect(QRectF((k - 1) * (kBar + kBarGap), 0, kBar, 4), 2, 2);
    }
    return true;
}

MutedRichText::MutedRichText(const QString &html, QWidget *parent) : QLabel(html, parent) {
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setFont(PosType::text(TypeSize::body).font());
    // Links inside the HTML cannot be clicked either.
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void MutedRichText::paintEvent(QPaintEvent *event) {
    const QColor muted = AppColors::muted();
    // Checked at each paint, so a changed theme colour is picked up without a separate
    // notification. The comparison keeps ordinary repaints from setting the palette again, which
    // would itself ask for another repaint.
    if (palette().color(QPalette::WindowText) != muted) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, muted);
        p.setColor(QPalette::Text, muted);
        setPalette(p);
    }
    QLabel::paintEvent(event);
}

// An empty onTap is what disables the row: no hand cursor, no keyboard focus, no reaction to
// input, and 60 % opacity. The free flag only governs the lock and the subtitle's colour, so the
// caller has to pass the two consistently.
RegisterRow::RegisterRow(const QString &title, const QString &subtitle, bool selected, bool free, const QString &icon,
                         std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    // A screen reader hears both lines as one name, such as "Register 1. Free".
    setAccessibleName(title + u". "_s + subtitle);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(Space::l, Space::m, Space::l, Space::m);
    h->setSpacing(Space::m);
    auto *dot = new PosRadioDot;
    dot->setSelected(selected);
    h->addWidget(dot, 0, Qt::AlignVCenter);
    if (!icon.isEmpty()) h->addWidget(new AppIcon(icon, 22, [] { return AppColors::ink(); }), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    texts->addWidget(new AppText(title, PosType::text(TypeSize::body, selected ? 700 : 500), &AppColors::ink));
    // The success colour marks a free register; a row with an icon keeps a muted subtitle even
    // when free is true.
    const bool freeLook = free && icon.isEmpty();
    texts->addWidget(freeLook ? new AppText(subtitle, PosType::text(TypeSize::caption, 500), &AppColors::success)
                              : new AppText(subtitle, PosType::text(TypeSize::caption, 400), &AppColors::muted));
    h->addLayout(texts, 1);
    if (!free) h->addWidget(new AppIcon(u"lock"_s, 20, [] { return AppColors::muted(); }), 0, Qt::AlignVCenter);
    if (!onTap_) {
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.6);
        // The row takes ownership of the effect, which fades its children along with it.
        setGraphicsEffect(fade);
    }
}

void RegisterRow::mouseReleaseEvent(QMouseEvent *event) {
    // Qt sends the release to the widget that was pressed, even when the pointer has left it. The
    // bounds check lets the user cancel a tap by sliding off the row.
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
}

void RegisterRow::keyPressEvent(QKeyEvent *event) {
    // A focused row is chosen with the keyboard as with a tap.
    if (onTap_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        onTap_();
        return;
    }
    // Other keys go to the base class, which leaves them unaccepted so that a parent can handle
    // them.
    QWidget::keyPressEvent(event);
}

}  // namespace ovra
