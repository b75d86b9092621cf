/*
 * Draws a number box above an on-screen keypad and keeps the bare digits typed there. A key from
 * the keypad or from a caller goes through pressKey, which works out the new digits, lets refresh_
 * pass text, hint flag and warning state to the child widgets, and then emits digitsChanged.
 * digits_ is the source for all of these; the box holds just the text made from it. The box paints
 * itself, and its timer blinks the caret while it is on screen.
 */
#include "widgets/kit/phone_pad_field.h"
#include "widgets/kit/kit_texts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/theme_state.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/phone_keys.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QTimer>

#include <cmath>

namespace ovra {

namespace {

constexpr int kBlinkMs = 500;
constexpr double kBoxRadius = 12;
constexpr double kBoxPadX = 16;
constexpr double kBoxHeight = 64;
constexpr double kPhoneChipGap = 12;
constexpr double kPhoneChipPadX = 10;
constexpr double kCaretWidth = 2;
constexpr double kCaretHeight = 30;
constexpr double kCaretGap = 2;
constexpr double kFocusedEdge = 2;  // the box's edge while it has the keyboard, as a focused text field's

}  // namespace

// The number box paints chip, text and caret together so they shrink together to fit its width.
class PhonePadField::NumberBox final : public QWidget {
public:
    NumberBox(bool phone, QWidget *parent) : QWidget(parent), phone_(phone), blink_(new QTimer(this)) {
        setObjectName(QStringLiteral("phone-text"));
        // Tab or a click brings the keyboard here from a text field, for the keypad to take the typed digits; the
        // edge thickens while it has it.
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(static_cast<int>(kBoxHeight));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The caret shows and hides every 500 ms while the box is shown: a toggle, not a running animation.
        blink_->setInterval(kBlinkMs);
        connect(blink_, &QTimer::timeout, this, [this] {
            caretShown_ = !caretShown_;
            update();
        });
    }

    // The hint flag marks the text as a placeholder: paintEvent then mutes its colour and moves
    // the caret in front of it.
    void setContent(const QString &text, bool hint) {
        text_ = text;
        hint_ = hint;
        if (blink_->isActive()) {  // a change shows the caret afresh
            caretShown_ = true;
            blink_->start();
        }
        update();
    }
    [[nodiscard]] QString text() const { return text_; }
    [[nodiscard]] bool showsHint() const { return hint_; }

protected:
    void showEvent(QShowEvent *) override {
        // With reduced motion the timer is not started, and paintEvent draws the caret only while
        // the timer runs, so none appears.
        if (!ThemeState::instance().reducedMotion() && !blink_->isActive()) {
            caretShown_ = true;
            blink_->start();
        }
    }
    void hideEvent(QHideEvent *) override { blink_->stop(); }
    void focusInEvent(QFocusEvent *event) override {
        QWidget::focusInEvent(event);
        // The edge's width and colour depend on hasFocus, so gaining and losing focus both need a
        // repaint.
        update();
    }
    void focusOutEvent(QFocusEvent *event) override {
        QWidget::focusOutEvent(event);
        update();
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double edge = hasFocus() ? kFocusedEdge : 1;
        // A pen is centred on its path, so the box is inset by half the edge to keep the stroke
        // inside the widget: 1 px for the focused edge, 0.5 px for the plain one.
        const QRectF box = QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
        p.setPen(QPen(hasFocus() ? AppColors::accent() : AppColors::accentBorder(), edge));
        p.setBrush(AppColors::surfaceRaised());
        p.drawRoundedRect(box, kBoxRadius, kBoxRadius);

        // Covers reduced motion being switched on while the box is shown, which showEvent cannot
        // notice.
        if (ThemeState::instance().reducedMotion()) blink_->stop();  // the caret stays hidden
        // caretShown_ starts as true, so it must be paired with the running timer, or a box that
        // never blinks would show a fixed caret.
        const double caretOpacity = blink_->isActive() && caretShown_ ? 1.0 : 0.0;

        const TextStyle chipStyle = PosType::money(TypeSize::body, 700);
        const TextStyle textStyle = PosType::money(TypeSize::total, 600);
        const QString chip = QStringLiteral("+1");
        const double chipW = phone_ ? textWidth(chip, chipStyle) + 2 * kPhoneChipPadX : 0;
        const double chipH = lineHeight(chipStyle) + 8;
        const double textW = textWidth(text_, textStyle);
        const double contentW = (phone_ ? chipW + kPhoneChipGap : 0) + textW + kCaretGap + kCaretWidth;
        const double room = box.width() - 2 * kBoxPadX;
        // The content only ever shrinks. In an unfocused box on a 300 px widget, box.width() is
        // 299 and room is 267; content 300 px wide is then scaled by 0.89.
        const double scale = contentW > room ? room / contentW : 1.0;

        p.save();
        // The origin moves to the left padding and the vertical centre, so the content shrinks
        // towards that point and each item below is placed from minus half its height.
        p.translate(box.left() + kBoxPadX, box.center().y());
        p.scale(scale, scale);
        double x = 0;
        if (phone_) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::sunken());
            const QRectF chipBox(0, -chipH / 2, chipW, chipH);
            p.drawRoundedRect(chipBox, chipH / 2, chipH / 2);
            paintText(p, chipBox, chip, chipStyle, AppColors::ink(),
                      {.fit = TextFit::clip, .alignment = Qt::AlignCenter});
            x += chipW + kPhoneChipGap;
        }
        const double lh = lineHeight(textStyle);
        // The spare pixel keeps the clip from cutting the last digit when widths round.
        paintText(p, QRectF(x, -lh / 2, textW + 1, lh), text_, textStyle, hint_ ? AppColors::muted() : AppColors::ink(),
                  {.fit = TextFit::clip, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
        // With no digits the caret stands before the hint.
        x += hint_ ? 0 : textW + kCaretGap;
        if (caretOpacity > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(AppColors::accent(), caretOpacity));
            // Before a hint the caret goes 4 px to the left of the text, inside the chip gap or,
            // without a chip, inside the box padding.
            p.drawRect(QRectF(hint_ ? x - kCaretGap - kCaretWidth : x, -kCaretHeight / 2, kCaretWidth, kCaretHeight));
        }
        p.restore();
    }

private:
    bool phone_;
    QString text_;
    bool hint_ = true;
    bool caretShown_ = true;
    QTimer *blink_;
};

// The field keeps a reference to l10n and reads it again whenever the digits become empty, so l10n
// must outlive the field. The initial digits are set directly, without digitsChanged; a caller
// that needs them reads digits().
PhonePadField::PhonePadField(const AppLocalizations &l10n, const PhonePadOptions &options, QWidget *parent)
    : QWidget(parent),
      l10n_(l10n),
      mode_(options.mode),
      hint_(options.hint),
      max_(options.mode == PhonePadMode::phone ? kPhoneDigitsMax : kTaxIdDigitsMax),
      box_(new NumberBox(options.mode == PhonePadMode::phone, this)),
      warning_(new AppText),
      warningRow_(new QWidget(this)),
      keypad_(new AmountKeypad({.digitsOnly = true, .backOnLeft = false}, options.keyHeight, this)) {
    digits_ = mode_ == PhonePadMode::phone ? phoneDigitsOf(options.initial) : digitsOnly(options.initial);
    box_->setAccessibleName(l10n.tr(kit_texts::phone));

    auto *warnLayout = new QHBoxLayout(warningRow_);
    warnLayout->setContentsMargins(0, 0, 0, 0);
    warnLayout->setSpacing(6);
    auto *infoIcon = new KitIconButton(QStringLiteral("info"), 16, QString(), warningRow_);
    infoIcon->setRoles(&AppColors::warning, &AppColors::warning);
    infoIcon->setTargetSize({16, 18});
    // The icon button is used here as a plain picture, so it must not take clicks.
    infoIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    warning_->setParent(warningRow_);
    warning_->setObjectName(QStringLiteral("phone-warning"));
    warning_->setStyle(PosType::text(TypeSize::small), &AppColors::warning);
    warning_->setText(l10n.tr(kit_texts::phonePrefixWarning));
    warnLayout->addWidget(infoIcon);
    warnLayout->addWidget(warning_, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(box_);
    column->addSpacing(Space::s);
    column->addWidget(warningRow_);
    // Either the accessory or an empty stretch takes the spare height, which keeps the keypad at
    // the bottom in both cases.
    if (options.accessory) {
        column->addSpacing(Space::s);
        options.accessory->setParent(this);
        column->addWidget(options.accessory, 1);
    } else {
        column->addStretch(1);
    }
    column->addSpacing(Space::m);
    column->addWidget(keypad_);
    connect(keypad_, &AmountKeypad::keyPressed, this, &PhonePadField::pressKey);
    keypad_->takeKeyboard(options.onEnter);
    // Comes last because it writes to the box and the warning row, which must both exist by then.
    refresh_();
}

QString PhonePadField::shownText() const {
    return box_->text();
}
bool PhonePadField::showsHint() const {
    return box_->showsHint();
}
bool PhonePadField::warningShown() const {
    // isHidden reports the row's own flag, so the answer is right even before the window is shown,
    // when isVisible would be false.
    return !warningRow_->isHidden();
}

void PhonePadField::pressKey(const QString &key) {
    const QString next = applyPhoneKey(digits_, key, max_);
    // A key that changes nothing causes no repaint and no signal.
    if (next == digits_) return;
    digits_ = next;
    // The box is refreshed before the signal, so a listener that reads shownText or warningShown
    // gets the new state.
    refresh_();
    emit digitsChanged(digits_);
}

void PhonePadField::refresh_() {
    const bool phone = mode_ == PhonePadMode::phone;
    if (digits_.isEmpty()) {
        const QString fallback = phone ? QStringLiteral("809-000-0000") : l10n_.tr(kit_texts::taxIdHint);
        box_->setContent(hint_.isEmpty() ? fallback : hint_, true);
        // Cleared so that a screen reader does not announce the hint as an entered number.
        box_->setAccessibleDescription(QString());
    } else {
        const QString shown = phone ? formatPhone(digits_) : digits_;
        box_->setContent(shown, false);
        box_->setAccessibleDescription(shown);
    }
    warningRow_->setVisible(phone && !hasDrPrefix(digits_));
}

}  // namespace ovra
