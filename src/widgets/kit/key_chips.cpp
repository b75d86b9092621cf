/*
 * Draws keyboard shortcuts as small key caps and holds the focus helpers that go with typing on a
 * page. A cap is measured and painted by two static functions that share one text style, so a
 * widget and an element painting a chip inside itself get the same result. The focus half works on
 * application-wide state: DismissKeyboard filters the events of the whole application and narrows
 * them to its page, and KeyboardDoneBar asks focusedFieldIsNumeric() again after every focus
 * change.
 */
#include "core/theme/type_scale.h"
#include "widgets/kit/key_chips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ovra {

namespace {

constexpr double kChipPadX = 6;
constexpr double kChipPadY = 2;
constexpr double kChipRadius = 6;
constexpr int kChipGap = 8;

// Shared by capSize() and paintCap(): a different style in one of them would make the measured cap
// too small or too large for its text.
TextStyle chipText() {
    return PosType::money(TypeSize::caps, 600);
}

}  // namespace

KeyChip::KeyChip(const QString &label, const KeyChipStyle &style, QWidget *parent)
    : QWidget(parent), label_(label), style_(style) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Presses go through to the widget behind, so a chip laid over a button does not take its
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KeyChip::setLabel(const QString &label) {
    label_ = label;
    // The size hint comes from the label, so the layout has to ask for it again; a repaint alone
    // would keep the old width.
    updateGeometry();
    update();
}

QSizeF KeyChip::capSize(const QString &label) {
    const TextStyle style = chipText();
    // The extra 2 leaves one pixel per side for the border: a text 20.3 wide gives 20.3 + 12 + 2 =
    // 34.3.
    return {textWidth(label, style) + 2 * kChipPadX + 2, lineHeight(style) + 2 * kChipPadY + 2};
}

QSize KeyChip::sizeHint() const {
    const QSizeF s = capSize(label_);
    // Rounded up, 34.3 to 35, because the text is painted with TextFit::clip and a truncated width
    // could cut it.
    return {static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height()))};
}

void KeyChip::paintCap(QPainter &p, const QRectF &box, const QString &label, const KeyChipStyle &style) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel pen is centred on the path, so half a pixel of inset keeps the whole stroke
    // inside the box.
    const QRectF cap = box.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(style.border(), style.borderOpacity), 1));
    p.setBrush(withOpacity(style.fill(), style.fillOpacity));
    p.drawRoundedRect(cap, kChipRadius, kChipRadius);
    paintText(p, cap, label, chipText(), style.label(), {.fit = TextFit::clip, .alignment = Qt::AlignCenter});
    p.restore();
}

void KeyChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintCap(p, rect(), label_, style_);
}

WithKeyChip::WithKeyChip(const QString &keyLabel, QWidget *labelView, QWidget *parent)
    : QWidget(parent), chip_(new KeyChip(keyLabel, kKeyChipOnAccent, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kChipGap);
    row->addWidget(labelView, 0);
    row->addWidget(chip_, 0);
    labelView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

QString modifierKeyLabel() {
    // The command key's sign belongs to Apple keyboards; everywhere else the shortcuts are typed with Ctrl.
#ifdef Q_OS_MACOS
    return QStringLiteral("\u2318");
#else
    return QStringLiteral("Ctrl");
#endif
}

bool focusedFieldIsNumeric() {
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || !focus->isVisible()) return false;
    const auto *field = qobject_cast<const QLineEdit *>(focus);
    if (!field || field->isReadOnly()) return false;
    const Qt::InputMethodHints numeric =
        Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly | Qt::ImhDialableCharactersOnly | Qt::ImhPreferNumbers;
    return (field->inputMethodHints() & numeric) != 0;
}

DismissKeyboard::DismissKeyboard(QWidget *page) : QObject(page), page_(page) {
    // Presses anywhere in the application pass the filter; only those inside the page count.
    qApp->installEventFilter(this);
}

bool DismissKeyboard::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::MouseButtonPress || !page_) return false;
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != page_->window()) return false;
    if (target != page_ && !page_->isAncestorOf(target)) return false;
    // Elements that take presses for themselves keep them: buttons, fields and anything that accepts focus.
    for (QWidget *w = target; w && w != page_; w = w->parentWidget()) {
        // StrongFocus and WheelFocus contain the ClickFocus bit and count too; a widget reached by
        // Tab alone does not. The walk stops before the page, whose own focus policy is not asked.
        if (qobject_cast<QAbstractButton *>(w) || w->focusPolicy() & Qt::ClickFocus) return false;
    }
    // Focus held outside the page, or by the page itself, is left alone.
    if (QWidget *focus = QApplication::focusWidget(); focus && page_->isAncestorOf(focus)) focus->clearFocus();
    return false;
}

KeyboardDoneBar::KeyboardDoneBar(QWidget *page) : QObject(page) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *) { numericFocus_ = focusedFieldIsNumeric(); });
}

}  // namespace ovra
