/*
 * Builds and paints the pieces the pairing screens are made of: a page frame with scrolling
 * content, text blocks, a row of code boxes, option cards, marks and a receipt of steps. The code
 * row and the entering mark run 0-to-1 animations that store a fraction for the paint code, and go
 * straight to the end when motionDuration gives 0. Widgets that get replaced are hidden at once
 * but deleted later from the event loop, so a handler running inside one of them can still finish.
 */
#include "widgets/pairing_kit/pair_pieces.h"

#include "core/theme/app_fonts.h"
#include "core/theme/box_shadow.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/theme_state.h"
#include "core/theme/type_scale.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/interaction.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/kit/receipt_paper.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {
constexpr int kTopBarHeight = 48;
constexpr int kBlinkMs = 500;
constexpr int kBorderMs = 140;
constexpr int kMarkEnterMs = 420;
constexpr double kBoxGap = 8;
constexpr double kHalfGap = 20;  // between the two halves of the code
// An option card in the accent: the wash and the focus ring in the colours that show on it.
constexpr InteractionLook kOptionOnAccent{
    .wash = &AppColors::onAccent, .ring = &AppColors::ink, .inner = &AppColors::onAccent};
constexpr int kBoxHeight = 64;
constexpr int kOptionHeight = 84;
constexpr int kOptionCircle = 48;
}  // namespace

// ---------------------------------------------------------------------------------------------------------
// PairScaffold

namespace {
// The scroll area's widget: at least `floor` high, so centred content sits in the middle of the view, and as high
// as its content needs beyond that, so long content scrolls. (An explicit minimum height would hide the
// content's own minimum from the scroll area.)
class ScaffoldBody final : public QWidget {
public:
    // relayout_ calls this on each resize, so an unchanged floor returns early instead of setting
    // off another layout pass.
    void setFloor(int floor) {
        if (floor == floor_) return;
        floor_ = floor;
        updateGeometry();
    }
    // The resizable scroll area does not shrink its widget below this hint, and that is what makes
    // long content scroll. With a floor of 560, content of 300 gives 560 and content of 900 stays
    // 900.
    [[nodiscard]] QSize minimumSizeHint() const override {
        QSize s = QWidget::minimumSizeHint();
        s.setHeight(std::max(s.height(), floor_));
        return s;
    }
    [[nodiscard]] QSize sizeHint() const override {
        QSize s = QWidget::sizeHint();
        s.setHeight(std::max(s.height(), floor_));
        return s;
    }

private:
    int floor_ = 0;
};
}  // namespace

PairScaffold::PairScaffold(PairScaffoldOptions options, QWidget *parent)
    : QWidget(parent),
      onClose_(std::move(options.onClose)),
      maxWidth_(options.maxWidth),
      centerBody_(options.centerBody) {
    setObjectName(u"pair-scaffold"_s);
    // The column has no layout above it: relayout_ sets its geometry by hand, because its width is
    // capped and centred.
    column_ = new QWidget(this);
    auto *v = new QVBoxLayout(column_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::s);

    topBar_ = new QWidget;
    auto *top = new QHBoxLayout(topBar_);
    top->setContentsMargins(0, 0, 0, 0);
    close_ = new CloseCircleButton(
        [this] {
            if (onClose_) onClose_();
        },
        kTopBarHeight);
    close_->setObjectName(u"pair-close"_s);
    top->addWidget(close_, 0, Qt::AlignVCenter);
    top->addStretch(1);
    v->addWidget(topBar_);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(u"pair-scroll"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the body stay unfilled so that the paper colour painted by the scaffold
    // shows through.
    scroll_->viewport()->setAutoFillBackground(false);
    // The viewport can change height while the scaffold keeps its size, for instance when the
    // footer appears, so its own resize events are watched too.
    scroll_->viewport()->installEventFilter(this);
    applyKitScrollBars(scroll_);
    body_ = new ScaffoldBody;
    body_->setAutoFillBackground(false);
    auto *bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, Space::s, 0, Space::s);
    bodyLayout->setSpacing(0);
    scroll_->setWidget(body_);
    v->addWidget(scroll_, 1);

    footerSlot_ = new QWidget;
    auto *footerLayout = new QVBoxLayout(footerSlot_);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerSlot_->hide();
    v->addWidget(footerSlot_);

    // The slots are filled last because setContent runs relayout_, which needs column_, body_ and
    // scroll_ to exist.
    setContent(options.content);
    setFooter(options.footer);
    setStepIndicator(options.stepIndicator);
}

// The scaffold takes over the widget it is given and deletes the one it held. Passing the current
// content again would therefore delete it, unless content_ is cleared first as setCenterBody does.
// Null leaves the body empty.
void PairScaffold::setContent(QWidget *content) {
    auto *layout = static_cast<QVBoxLayout *>(body_->layout());
    if (content_) {
        layout->removeWidget(content_);
        // The old widget remains a child of the body until the event loop deletes it, so without
        // hiding it would still be drawn over the new one.
        content_->hide();
        content_->deleteLater();
    }
    while (QLayoutItem *item = layout->takeAt(0)) delete item;
    content_ = content;
    if (centerBody_) layout->addStretch(1);
    if (content_) layout->addWidget(content_);
    // Equal stretches above and below centre the content; otherwise a single stretch below takes
    // the spare height and keeps the content at the top.
    layout->addStretch(centerBody_ ? 1 : 100);
    relayout_();
}

// Replaces the footer under the same ownership rule as setContent; null removes it.
void PairScaffold::setFooter(QWidget *footer) {
    auto *layout = footerSlot_->layout();
    if (footer_) {
        layout->removeWidget(footer_);
        footer_->hide();
        footer_->deleteLater();
    }
    footer_ = footer;
    if (footer_) layout->addWidget(footer_);
    // A hidden slot takes neither height nor the column's spacing. The viewport changes height as
    // a result, and eventFilter then brings the floor up to date.
    footerSlot_->setVisible(footer_ != nullptr);
}

void PairScaffold::setStepIndicator(QWidget *indicator) {
    auto *layout = static_cast<QHBoxLayout *>(topBar_->layout());
    if (step_) {
        layout->removeWidget(step_);
        step_->hide();
        step_->deleteLater();
    }
    step_ = indicator;
    // Added behind the stretch from the constructor, so the indicator sits at the opposite end of
    // the bar from the close button.
    if (step_) layout->addWidget(step_, 0, Qt::AlignVCenter);
}

void PairScaffold::setMaxWidth(int maxWidth) {
    if (maxWidth == maxWidth_) return;
    maxWidth_ = maxWidth;
    relayout_();
}

void PairScaffold::setCenterBody(bool center) {
    if (center == centerBody_) return;
    centerBody_ = center;
    QWidget *content = content_;
    content_ = nullptr;  // keep it: only the stretches around it change
    // This takes away the layout item and not the widget, which remains a child of the body for
    // setContent to add again.
    if (content) body_->layout()->removeWidget(content);
    setContent(content);
}

// Resizing the column can resize the viewport, which calls back in here through eventFilter. That
// settles by itself: an unchanged geometry sends no resize event and setFloor ignores an unchanged
// floor.
void PairScaffold::relayout_() {
    // The column keeps 24 px from the window's sides and is at most maxWidth wide.
    const int side = 24;
    // With a maxWidth of 460, a window 1000 wide gives width 460 at x 270, and one 400 wide gives
    // 352 at x 24. A window narrower than both margins gives 0 and not a negative width.
    const int width = std::max(0, std::min(maxWidth_, this->width() - 2 * side));
    const int x = (this->width() - width) / 2;
    column_->setGeometry(x, 16, width, std::max(0, height() - 16 - 24));
    // Centred content sits in a box at least as high as the visible height minus 40.
    static_cast<ScaffoldBody *>(body_)->setFloor(centerBody_ ? std::max(0, scroll_->viewport()->height() - 40) : 0);
}

void PairScaffold::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout_();
}

// Watches without consuming: the base class returns false, so the viewport still handles its
// resizes and presses.
bool PairScaffold::eventFilter(QObject *watched, QEvent *event) {
    if (watched == scroll_->viewport()) {
        if (event->type() == QEvent::Resize) relayout_();
        // Dragging the content hides the keyboard: the focused field lets go.
        if (event->type() == QEvent::MouseButtonPress) {
            // Focus held outside this scaffold is left alone. A press that a child accepts, as
            // CodeBoxes does, is not passed up to the viewport and so does not clear the focus.
            if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PairScaffold::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

// ---------------------------------------------------------------------------------------------------------
// PairHeading

PairHeading::PairHeading(const QString &title, const std::optional<QString> &subtitle, QWidget *subtitleView,
                         QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"pair-heading"_s);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::s);
    title_ = new AppText(title, PosType::title(TypeSize::pageTitle), &AppColors::ink);
    title_->setMaxLines(0);
    title_->setObjectName(u"pair-heading-title"_s);
    v->addWidget(title_);
    // A view wins over the subtitle text. No subtitle_ label is made in that case, so subtitle()
    // returns an empty string.
    if (subtitleView) {
        v->addWidget(subtitleView);
    } else if (subtitle) {
        subtitle_ = new AppText(*subtitle, PosType::text(TypeSize::body), &AppColors::muted);
        subtitle_->setMaxLines(0);
        subtitle_->setObjectName(u"pair-heading-subtitle"_s);
        v->addWidget(subtitle_);
    }
}

void PairHeading::setTitle(const QString &title) {
    title_->setText(title);
}

void PairHeading::setSubtitle(const QString &subtitle) {
    // Makes no label of its own: a heading built without subtitle text ignores the call.
    if (subtitle_) subtitle_->setText(subtitle);
}

QString PairHeading::title() const {
    return title_->text();
}

QString PairHeading::subtitle() const {
    return subtitle_ ? subtitle_->text() : QString();
}

// ---------------------------------------------------------------------------------------------------------
// PairNotice

PairNotice::PairNotice(const QString &message, StatusTone tone, const QString &icon, QWidget *parent)
    : QWidget(parent), tone_(tone) {
    setObjectName(u"pair-notice"_s);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(14, Space::m, 14, Space::m);
    h->setSpacing(10);
    // Aligned to the top so the icon stays beside the first line when the message wraps.
    h->addWidget(new AppIcon(icon, 20, StatusToneColors::role(tone)), 0, Qt::AlignTop);
    text_ = new AppText(message, PosType::text(TypeSize::label, 500), StatusToneColors::role(tone));
    text_->setMaxLines(0);
    text_->setObjectName(u"pair-notice-text"_s);
    h->addWidget(text_, 1);
    setAccessibleName(message);
}

void PairNotice::setMessage(const QString &message) {
    // The same text again returns here, which keeps a screen reader from announcing it twice.
    if (message == text_->text()) return;
    text_->setText(message);
    // Set before the alert goes out, so that a reader asking for the name on that event gets the
    // new message.
    setAccessibleName(message);
    // A live region: a new message is announced as soon as it shows.
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

QString PairNotice::message() const {
    return text_->text();
}

// Worked out on each call and not stored, so a repaint after a theme change picks up the new
// colours. The tone gets a larger share in the dark theme, 0.16 against 0.12.
QColor PairNotice::fillColor() const {
    const double share = AppColors::brightness() == Brightness::dark ? 0.16 : 0.12;
    return blendOver(StatusToneColors::color(tone_), share, AppColors::surfaceRaised());
}

void PairNotice::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

// ---------------------------------------------------------------------------------------------------------
// CodeBoxes

CodeBoxes::CodeBoxes(Options options, QWidget *parent) : QWidget(parent), o_(std::move(options)) {
    setObjectName(u"code-boxes"_s);
    // At least one box is needed: boxRects divides by the length, and caretIndex clamps to length
    // - 1, which must not fall below 0.
    o_.length = std::max(1, o_.length);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(o_.label);
    setAccessibleDescription(o_.value);

    // The caret shows and hides every 500 ms: a toggle, repainting only the caret's box, never a running animation.
    blinkTimer_ = new QTimer(this);
    blinkTimer_->setInterval(kBlinkMs);
    connect(blinkTimer_, &QTimer::timeout, this, [this] {
        blink_ = blink_ > 0 ? 0.0 : 1.0;
        if (const auto index = caretIndex(); index && *index < boxRects().size())
            update(boxRects().at(*index).toAlignedRect());
    });

    borderAnimation_ = new QVariantAnimation(this);
    borderAnimation_->setStartValue(0.0);
    borderAnimation_->setEndValue(1.0);
    borderAnimation_->setEasingCurve(curves::easeOutQuintCurve());
    connect(borderAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        borderT_ = v.toDouble();
        update();
    });
    // Switching reduced motion while the row is on screen stops or restarts the blinking right
    // away.
    connect(&ThemeState::instance(), &ThemeState::reducedMotionChanged, this, [this](bool) { syncBlink_(); });

    // Both lists hold one look per box from here on, which changed_ relies on when it indexes
    // them. Being equal, they leave nothing to animate at first.
    for (int i = 0; i < o_.length; ++i) to_.push_back(look(i));
    from_ = to_;
}

CodeBoxes::~CodeBoxes() = default;

// The boxes only display the value; no key input is handled here. Characters beyond the length are
// kept in the value but have no box to be drawn in. As with focus and error, the state is stored
// first and changed_ then animates towards it.
void CodeBoxes::setValue(const QString &value) {
    if (value == o_.value) return;
    o_.value = value;
    setAccessibleDescription(value);
    changed_();
}

void CodeBoxes::setFocused(bool focused) {
    if (focused == o_.focused) return;
    o_.focused = focused;
    changed_();
}

void CodeBoxes::setError(bool error) {
    if (error == o_.error) return;
    o_.error = error;
    changed_();
}

void CodeBoxes::setLabel(const QString &label) {
    // The label is not painted, so it needs no repaint, only the accessible name.
    o_.label = label;
    setAccessibleName(label);
}

void CodeBoxes::setOnTap(std::function<void()> onTap) {
    o_.onTap = std::move(onTap);
}

// The caret stands in the first empty box of a focused row: with length 8, three characters put it
// at index 3. A full row has no caret.
std::optional<int> CodeBoxes::caretIndex() const {
    if (!o_.focused || o_.value.size() >= o_.length) return std::nullopt;
    return std::clamp(int(o_.value.size()), 0, o_.length - 1);
}

// Error outranks the caret, so a row in error has every border in the danger colour, while the
// caret itself can still show. Comparing an empty optional with index is false, so without a caret
// no box gets the accent.
CodeBoxes::BoxLook CodeBoxes::look(int index) const {
    BoxLook out;
    if (index < o_.value.size()) out.character = o_.value.at(index);
    out.caret = !out.character && caretIndex() == index;
    if (o_.error) {
        out.border = AppColors::danger();
        out.borderWidth = 2;
    } else if (caretIndex() == index) {
        out.border = AppColors::accent();
        out.borderWidth = 2;
    } else {
        out.border = AppColors::line();
        out.borderWidth = 1;
    }
    return out;
}

// Shares the width out evenly after taking off the gaps. An even length of four or more gets the
// wider gap in the middle. For 8 boxes in 468 px the gaps are 7 * 8 + 12 = 68, so each box is 50
// wide and the fifth starts at 4 * 50 + 3 * 8 + 20 = 244.
QList<QRectF> CodeBoxes::boxRects() const {
    QList<QRectF> out;
    const int n = o_.length;
    const int half = n / 2;
    const bool split = n >= 4 && n % 2 == 0;
    const double gaps = (n - 1) * kBoxGap + (split ? kHalfGap - kBoxGap : 0);
    // The lower bound keeps the width positive when the row is narrower than its gaps.
    const double w = std::max(1.0, (width() - gaps) / n);
    double x = 0;
    for (int i = 0; i < n; ++i) {
        out.append(QRectF(x, 0, w, height()));
        x += w + ((split && i == half - 1) ? kHalfGap : kBoxGap);
    }
    return out;
}

bool CodeBoxes::blinking() const {
    return blinkTimer_->isActive();
}

// Eight boxes ask for 8 * 52 + 7 * 8 = 472 px. The extra middle gap is not counted; boxRects takes
// it out of the box widths, which come to 50.5 here.
QSize CodeBoxes::sizeHint() const {
    return {o_.length * 52 + (o_.length - 1) * int(kBoxGap), kBoxHeight};
}

QSize CodeBoxes::minimumSizeHint() const {
    return {o_.length * 28, kBoxHeight};
}

// Call it after o_ has been changed: to_ still holds the previous target, while look() already
// gives the new one.
void CodeBoxes::changed_() {
    // Each box moves from where it is drawn now to its new look.
    std::vector<BoxLook> now;
    for (int i = 0; i < o_.length; ++i) {
        BoxLook b = to_[i];
        if (borderT_ < 1) {
            b.border = kit::mix(from_[i].border, to_[i].border, borderT_);
            // A change in the middle of an animation starts from the blended look, so the border
            // does not jump: halfway from 1 to 2 px, the next animation begins at 1.5.
            b.borderWidth = from_[i].borderWidth + (to_[i].borderWidth - from_[i].borderWidth) * borderT_;
        }
        now.push_back(b);
    }
    // from_ has to be stored before to_ is refilled and borderT_ is reset, since the blend above
    // reads all three.
    from_ = now;
    to_.clear();
    for (int i = 0; i < o_.length; ++i) to_.push_back(look(i));
    borderAnimation_->stop();
    const int ms = motionDuration(kBorderMs);
    if (ms == 0) {
        // No animation runs in this case, so the fraction is set to its end by hand and the new
        // look stands at once.
        borderT_ = 1;
    } else {
        borderT_ = 0;
        borderAnimation_->setDuration(ms);
        borderAnimation_->start();
    }
    syncBlink_();
    update();
}

void CodeBoxes::syncBlink_() {
    // The caret is drawn steady under reduced motion; otherwise it blinks while it is drawn on screen, and rests
    // (no timer, no repaint) while the row is hidden or has no caret. Each change shows it afresh.
    blink_ = 1;
    if (ThemeState::instance().reducedMotion() || !isVisible() || !caretIndex()) {
        blinkTimer_->stop();
        return;
    }
    // Starting a running timer begins its interval again, so after each typed character the caret
    // stays solid for a full 500 ms.
    blinkTimer_->start();
}

void CodeBoxes::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    syncBlink_();
}

void CodeBoxes::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    syncBlink_();
}

void CodeBoxes::mousePressEvent(QMouseEvent *event) {
    // Unaccepted, the press would go up to the parent widgets, and inside a PairScaffold the
    // viewport would then clear the focus of the field being typed in.
    event->accept();
}

// A finger or pointer that slid off the row before letting go does not count as a tap.
void CodeBoxes::mouseReleaseEvent(QMouseEvent *event) {
    // The whole row takes taps, gaps included.
    if (rect().contains(event->position().toPoint()) && o_.onTap) o_.onTap();
    event->accept();
}

void CodeBoxes::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<QRectF> rects = boxRects();
    const TextStyle glyph = PosType::money(TypeSize::total, 700);
    for (int i = 0; i < o_.length; ++i) {
        const BoxLook target = look(i);  // colours follow the theme in force
        QColor border = target.border;
        double width = target.borderWidth;
        // The start look was fixed when the change happened, while the target is read afresh for
        // each paint, so the blend ends in the current theme's colour.
        if (borderT_ < 1 && i < int(from_.size())) {
            border = kit::mix(from_[i].border, target.border, borderT_);
            width = from_[i].borderWidth + (target.borderWidth - from_[i].borderWidth) * borderT_;
        }
        // A pen is centred on its path, so half its width is taken off each side to keep the
        // border inside the box.
        const QRectF box = rects[i].adjusted(width / 2, width / 2, -width / 2, -width / 2);
        p.setPen(QPen(border, width));
        p.setBrush(AppColors::surfaceRaised());
        p.drawRoundedRect(box, 12, 12);
        if (target.character) {
            // Uses the full box and not the inset one, so the character stays put and keeps its
            // size while the border grows.
            paintText(p, rects[i], QString(*target.character), glyph, AppColors::ink(),
                      {.fit = TextFit::shrink, .alignment = Qt::AlignCenter});
        } else if (target.caret) {
            const QRectF bar(rects[i].center().x() - 1, rects[i].center().y() - 14, 2, 28);
            // blink_ serves as the opacity: 1 shows the bar, 0 draws it fully transparent.
            p.fillRect(bar, withOpacity(AppColors::accent(), blink_));
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// PairOptionRow

PairOptionRow::PairOptionRow(Options options, QWidget *parent) : QAbstractButton(parent), o_(std::move(options)) {
    setObjectName(u"pair-option"_s);
    setCursor(Qt::PointingHandCursor);
    trackInteraction(this);  // hover, and the ring of the keyboard's focus
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (o_.mark) {
        // The row becomes the mark's parent and so its owner. Mouse events pass through the mark,
        // so a click on it presses the row.
        o_.mark->setParent(this);
        o_.mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The callback is looked up at the time of the click, so setOnTap can replace it without
    // connecting again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (o_.onTap) o_.onTap();
    });
    // A row without a callback is disabled: it takes no clicks and is painted at reduced opacity.
    setEnabled(bool(o_.onTap));
    syncAccessibility_();
}

void PairOptionRow::setTexts(const QString &title, const QString &subtitle) {
    o_.title = title;
    o_.subtitle = subtitle;
    syncAccessibility_();
    update();
}

void PairOptionRow::setOnTap(std::function<void()> onTap) {
    o_.onTap = std::move(onTap);
    setEnabled(bool(o_.onTap));
}

// paintEvent draws the title and subtitle itself, so the button's text is not what appears on
// screen. It is kept equal to the title, and both lines are joined in the accessible name.
void PairOptionRow::syncAccessibility_() {
    setText(o_.title);
    setAccessibleName(o_.title + u". "_s + o_.subtitle);
}

QColor PairOptionRow::cardColor() const {
    return o_.primary ? AppColors::accent() : AppColors::sunken();
}

QSize PairOptionRow::sizeHint() const {
    return {440, kOptionHeight};
}

QSize PairOptionRow::minimumSizeHint() const {
    return {240, kOptionHeight};
}

void PairOptionRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.55);
    const QRectF card = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(cardColor());
    p.drawRoundedRect(card, 18, 18);
    if (isDown()) {
        p.setBrush(withOpacity(AppColors::ink(), 0.06));
        p.drawRoundedRect(card, 18, 18);
    }
    // The ring in ink on the accent card, where the accent would not show.
    paintInteraction(p, card, 18, this, false, o_.primary ? kOptionOnAccent : InteractionLook{});
    const QColor strong = o_.primary ? AppColors::onAccent() : AppColors::ink();
    const QColor soft = o_.primary ? withOpacity(AppColors::onAccent(), 0.78) : AppColors::muted();
    const QRectF lead(18, (height() - kOptionCircle) / 2.0, kOptionCircle, kOptionCircle);
    if (o_.mark) {
        // The mark paints itself as a child widget, so it is only centred where the circle would
        // be. In a row 84 high that centre is (42, 42), which puts a mark of 32 px at (26, 26).
        o_.mark->move(int(lead.center().x() - o_.mark->width() / 2.0),
                      int(lead.center().y() - o_.mark->height() / 2.0));
    } else {
        p.setBrush(o_.primary ? withOpacity(AppColors::onAccent(), 0.16) : AppColors::surfaceRaised());
        p.drawEllipse(lead);
        paintIcon(p, lead, o_.icon, strong, 24);
    }
    const double textLeft = lead.right() + 16;
    const double chevron = 24;
    // Leaves room for the chevron, its 18 px margin and an 8 px gap. At width 440 the text starts
    // at 82 and gets 440 - 82 - 24 - 18 - 8 = 308 px; a very narrow row gets 0.
    const QRectF texts(textLeft, 0, std::max(0.0, width() - textLeft - chevron - 18 - 8), height());
    const TextStyle titleStyle = PosType::text(TypeSize::item, 700);
    const TextStyle subStyle = PosType::text(TypeSize::caption, 400);
    const double titleH = lineHeight(titleStyle);
    const double subH = lineHeight(subStyle);
    // Centres the two lines and the 2 px between them as one block.
    const double top = (height() - titleH - subH - 2) / 2;
    paintText(p, QRectF(texts.left(), top, texts.width(), titleH), o_.title, titleStyle, strong,
              {.alignment = Qt::AlignLeft | Qt::AlignVCenter});
    paintText(p, QRectF(texts.left(), top + titleH + 2, texts.width(), subH), o_.subtitle, subStyle, soft,
              {.alignment = Qt::AlignLeft | Qt::AlignVCenter});
    paintIcon(p, QRectF(width() - 18 - chevron, (height() - chevron) / 2.0, chevron, chevron), u"chevron_right"_s, soft,
              chevron);
}

// ---------------------------------------------------------------------------------------------------------
// PairMark

PairMark::PairMark(ColorRole color, double size, QWidget *parent) : QWidget(parent), color_(color), size_(size) {
    setObjectName(u"pair-mark"_s);
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());  // decoration only
    enter_ = new QVariantAnimation(this);
    enter_->setStartValue(0.0);
    enter_->setEndValue(1.0);
    enter_->setEasingCurve(curves::easeOutQuintCurve());
    connect(enter_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        t_ = v.toDouble();
        update();
    });
}

void PairMark::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The entrance plays once in the widget's life: hiding and showing the mark again leaves it as
    // it is.
    if (started_) return;
    started_ = true;
    const int ms = motionDuration(kMarkEnterMs);
    if (ms == 0) {
        t_ = 1;
        update();
        return;
    }
    enter_->setDuration(ms);
    enter_->start();
}

void PairMark::paintEvent(QPaintEvent *) {
    // Nothing is drawn until the first step of the entrance, so the mark does not flash at full
    // strength beforehand.
    if (t_ <= 0) return;
    // The ticket mark is drawn by its own widget; render it once per paint into a pixmap, then place it.
    TicketMark mark(size_, color_);
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels to stay sharp on scaled displays: a mark of 40 at ratio 1.5 gets 60
    // pixels, and the ratio set below makes it draw as 40 again.
    QPixmap picture(QSize(int(std::ceil(size_ * dpr)), int(std::ceil(size_ * dpr))));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    // Leaving out DrawWindowBackground keeps the widget's background from covering the transparent
    // pixmap.
    mark.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(t_);
    // Grows from 0.86 to full size as it fades in, passing 0.93 at the halfway point.
    const double scale = 0.86 + 0.14 * t_;
    // The two translations move the fixed point of the scaling to the middle of the left edge;
    // without them the mark would grow out of its top left corner.
    p.translate(0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(0, -height() / 2.0);
    p.drawPixmap(QPointF(0, 0), picture);
}

// ---------------------------------------------------------------------------------------------------------
// OvraMark

OvraMark::OvraMark(double size, bool shadow, QWidget *parent) : QWidget(parent), size_(size), shadow_(shadow) {
    setObjectName(u"ovra-mark"_s);
    // Widens the widget on all sides, as the shadow falls outside the box and would be cut off at
    // the widget's edge: size 64 with a shadow makes a widget of 88.
    const int margin = shadow ? 12 : 0;
    setFixedSize(int(std::ceil(size)) + 2 * margin, int(std::ceil(size)) + 2 * margin);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OvraMark::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double margin = shadow_ ? 12 : 0;
    const QRectF box(margin, margin, size_, size_);
    const double radius = size_ * 0.24;
    // Painted before the clip is set, which would otherwise cut away the part of the shadow
    // outside the rounded box.
    if (shadow_) paintBoxShadows(p, box, radius, AppShadows::minimal());
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    p.setClipPath(clip);
    // Loaded on the first paint and shared by all marks afterwards. A failed load is kept as well,
    // so later paints also take the fallback below.
    static const QPixmap picture(u":/assets/images/ovra-mark.png"_s);
    if (!picture.isNull()) {
        p.drawPixmap(box, picture, QRectF(picture.rect()));
        return;
    }
    // Without the picture in the build: the ticket mark in white on the brand green.
    p.fillRect(box, AppColors::brand());
    const double side = size_ * 0.62;
    TicketMark mark(side, &AppColors::white);
    const qreal dpr = devicePixelRatioF();
    QPixmap markPicture(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))));
    markPicture.setDevicePixelRatio(dpr);
    markPicture.fill(Qt::transparent);
    mark.render(&markPicture, QPoint(), QRegion(), QWidget::DrawChildren);
    // Centres the ticket in the box: at size 100 it is 62 wide and starts 19 px in from each side.
    p.drawPixmap(box.center() - QPointF(side / 2, side / 2), markPicture);
}

// ---------------------------------------------------------------------------------------------------------
// PairStepsReceipt

PairStepsReceipt::PairStepsReceipt(const QString &title, const QStringList &steps, QWidget *parent)
    : QWidget(parent), title_(title), steps_(steps) {
    setObjectName(u"pair-steps"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    layout_ = new QVBoxLayout(inner);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(Space::m);
    outer->addWidget(new ReceiptPaper(inner));
    rebuild_();
}

void PairStepsReceipt::setTexts(const QString &title, const QStringList &steps) {
    // Unchanged texts return early, because rebuild_ throws away and recreates each row.
    if (title == title_ && steps == steps_) return;
    title_ = title;
    steps_ = steps;
    rebuild_();
}

namespace {
// A circle with the step's number.
class StepNumber final : public QWidget {
public:
    // Has no parent yet; the row layout it is added to gives it one, and with it an owner.
    explicit StepNumber(int number) : number_(number) {
        setFixedSize(28, 28);
        setObjectName(u"pair-step-number"_s);
        setAccessibleName(QString::number(number));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::accentSoft());
        p.drawEllipse(QRectF(rect()));
        paintText(p, rect(), QString::number(number_), PosType::text(TypeSize::caption, 700), AppColors::accent(),
                  {.alignment = Qt::AlignCenter});
    }

private:
    int number_;
};
}  // namespace

// Clears the receipt and builds it again from title_ and steps_, so both must be set before the
// call. An empty list leaves the title and one divider.
void PairStepsReceipt::rebuild_() {
    while (QLayoutItem *item = layout_->takeAt(0)) {
        // takeAt hands over the layout item, and deleting that does not delete its widget. The
        // widget is therefore dealt with separately, and before the item is gone.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    auto *title = new AppText;
    title->setObjectName(u"pair-steps-title"_s);
    title->setText(title_.toUpper());
    title->setStyle(PosType::caps(), &AppColors::muted);
    layout_->addWidget(title);
    layout_->addWidget(new DashedDivider);
    for (int i = 0; i < steps_.size(); ++i) {
        // Dividers go between steps and not after the last: three steps give two here, plus the
        // one under the title.
        if (i > 0) layout_->addWidget(new DashedDivider);
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(Space::m);
        h->addWidget(new StepNumber(i + 1), 0, Qt::AlignVCenter);
        auto *text = new AppText(steps_[i], PosType::text(TypeSize::label, 500), &AppColors::ink);
        text->setMaxLines(0);
        text->setObjectName(u"pair-step-text"_s);
        h->addWidget(text, 1);
        layout_->addWidget(row);
    }
}

// Works on a copy, so kTextButton itself is unchanged. Without side padding the label can line up
// with the text around it, while the 48 px minimums keep the button large enough to tap.
ButtonStyle pairGhostStyle() {
    ButtonStyle style = kTextButton;
    style.horizontalPadding = 0;
    style.minHeight = 48;
    style.minWidth = 48;
    style.expand = false;
    return style;
}

}  // namespace ovra
