/*
 * Turns taps and hardware key presses into key strings and edits an amount with them. On-screen
 * keys and the keyboard both end in the keypad's keyPressed signal, so a listener handles them
 * alike. The sheet body runs that signal through applyAmountKey and owns the text being typed; the
 * form field holds only a finished text, asks for a sheet by signal and gets the answer through
 * applySheetResult. Hardware keys reach a keypad only after takeKeyboard installs an
 * application-wide event filter, and the keypads that did so sit in one shared list that keyWanted
 * searches.
 */
#include "widgets/kit/amount_keypad.h"

#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "widgets/base/interaction.h"
#include "widgets/navigation/root_navigator.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ovra {

namespace {

constexpr int kKeyGap = 8;
constexpr double kKeyRadius = 12;
constexpr int kPressMs = 90;
constexpr double kPressedScale = 0.97;
constexpr int kLongPressMs = 500;
constexpr int kSheetGap = 14;
constexpr int kFieldMinHeight = 56;
constexpr int kFieldPadX = 16;
constexpr double kDisabledOpacity = 0.55;
const QString kDialPadIcon = QStringLiteral("dialpad");

// The focused widget is an editable text field, or lies inside one: it takes its own typing.
bool keypadFocusInTextField(const QWidget *focus) {
    // The focus may sit on a child of an editor, so the search climbs the parents. The nearest
    // editor found decides: a read-only line edit ends the search with false, whatever lies around
    // it.
    for (const QWidget *w = focus; w; w = w->parentWidget()) {
        if (const auto *line = qobject_cast<const QLineEdit *>(w)) return !line->isReadOnly();
        if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w)) return !plain->isReadOnly();
        if (const auto *rich = qobject_cast<const QTextEdit *>(w)) return !rich->isReadOnly();
        if (qobject_cast<const QAbstractSpinBox *>(w)) return true;
        if (w->isWindow()) break;
    }
    return false;
}

// Returns the innermost overlay entry around the widget, or null when it lies in none. Two widgets
// outside every entry both give null and so compare as the same layer.
const OverlayEntry *keypadLayerOf(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (const auto *entry = qobject_cast<const OverlayEntry *>(w)) return entry;
    return nullptr;
}

// The keypads that took the keyboard, while they live.
std::vector<const AmountKeypad *> &keyboardKeypads() {
    // The list does not own its entries. Each pointer is added and erased by the
    // AmountKeypadKeyboard of that keypad, so an entry lasts as long as the filter object does.
    static std::vector<const AmountKeypad *> keypads;
    return keypads;
}

// The application-wide ear of one keypad. A key press passes the application's filters once per widget it
// visits (the focused widget, then each parent while nobody accepts it): only its first delivery counts.
class AmountKeypadKeyboard final : public QObject {
public:
    // Being a child of the keypad, the filter is deleted along with it and needs no other owner.
    explicit AmountKeypadKeyboard(AmountKeypad *keypad) : QObject(keypad), keypad_(keypad) {
        qApp->installEventFilter(this);
        keyboardKeypads().push_back(keypad);
    }
    // This can run while the dying keypad's base class deletes its children, so keypad_ is only
    // compared here and must not be dereferenced. The qApp test covers a keypad that outlives the
    // application object.
    ~AmountKeypadKeyboard() override {
        if (qApp) qApp->removeEventFilter(this);
        std::erase(keyboardKeypads(), keypad_);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto *receiver = static_cast<QWidget *>(watched);
        const QWidget *focus = QApplication::focusWidget();
        // With a focused widget, only the delivery to that widget counts; with none, only the
        // delivery to the window itself. Without this test, one press of "5" that nobody accepts
        // would be typed again for each parent it climbs to.
        if (focus ? receiver != focus : receiver != receiver->window()) return false;
        // The filter sees the events of every window in the application, so keys meant for other
        // windows are let through.
        if (receiver->window() != keypad_->window()) return false;
        // Returning true stops the event here, so the focused widget does not also act on a key
        // the keypad used.
        return keypad_->takeKey(static_cast<QKeyEvent *>(event));
    }

private:
    AmountKeypad *keypad_;
};

}  // namespace

// ---- key ----

AmountKeypadKey::AmountKeypadKey(const QString &key, double height, QWidget *parent)
    : QAbstractButton(parent),
      key_(key),
      height_(height),
      press_(new kit::Tween(this, kPressMs, curves::easeOutQuintCurve())),
      longPress_(new QTimer(this)) {
    // AmountKeypad::keyButton finds keys by this name, and keyFor relies on that lookup, so the
    // prefix must stay the same in both places.
    setObjectName(QStringLiteral("keypad-key-") + key);
    const bool back = key == kKeyBack;
    // The backspace key reads as the platform's delete button; the others read their text.
    setAccessibleName(back ? tr("Delete") : key);
    setText(back ? QString() : key);
    setFixedHeight(static_cast<int>(std::lround(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    trackInteraction(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    // Each press clears the flag left by an earlier long press; otherwise the next short tap would
    // be swallowed. Only the backspace key starts the timer, so holding another key still gives
    // one ordinary tap on release.
    connect(this, &QAbstractButton::pressed, this, [this, back] {
        press_->animateTo(1);
        longPressFired_ = false;
        if (back) longPress_->start();
    });
    // Qt also emits released when the pointer is dragged off the button, so sliding away before
    // 500 ms cancels the clear.
    connect(this, &QAbstractButton::released, this, [this] {
        press_->animateTo(0);
        longPress_->stop();
    });
    // Holding backspace for 500 ms reports "clear" while the key is still down. The release then
    // produces a clicked signal as well, which the flag suppresses, so the amount is not also
    // given a "back".
    connect(longPress_, &QTimer::timeout, this, [this] {
        longPressFired_ = true;
        emit keyTapped(QString::fromUtf16(kKeyClear));
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (longPressFired_) return;  // the long press already reported "clear"
        emit keyTapped(key_);
    });
}

QSize AmountKeypadKey::sizeHint() const {
    return {80, static_cast<int>(std::lround(height_))};
}

void AmountKeypadKey::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = press_->value();
    // The tween value runs from 0 at rest to 1 when pressed: at 0.5 the scale is 1 - 0.03 * 0.5 =
    // 0.985, at 1 it is 0.97.
    const double scale = 1 - (1 - kPressedScale) * t;
    QRectF box(rect());
    // Moving the origin to the centre, scaling and moving back makes the key shrink around its
    // middle instead of towards its top-left corner.
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? AppColors::line() : AppColors::sunken());
    p.drawRoundedRect(box, kKeyRadius, kKeyRadius);
    paintInteraction(p, box, kKeyRadius, this, false);  // the press shows as the darker fill and the shrink
    if (key_ == kKeyBack) {
        paintIcon(p, box, QStringLiteral("backspace"), AppColors::ink(), 28);
    } else {
        paintText(p, box, key_, PosType::money(TypeSize::total, 600), AppColors::ink(),
                  {.fit = TextFit::clip, .alignment = Qt::AlignCenter});
    }
}

// ---- keypad ----

AmountKeypad::AmountKeypad(const AmountKeypadOptions &options, double keyHeight, QWidget *parent)
    : QWidget(parent), keyHeight_(keyHeight) {
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kKeyGap);
    grid->setVerticalSpacing(kKeyGap);
    // The cells are read row by row, so index i lies in row i / 3 and column i % 3; index 11 is
    // row 3, column 2. The loop needs all 12 entries to be present, with an empty string for a
    // blank cell.
    const auto cells = amountKeypadCells(options);
    for (int i = 0; i < 12; ++i) {
        const QString &key = cells[static_cast<std::size_t>(i)];
        if (key.isEmpty()) {
            // A blank cell: empty space of key height that takes no touches.
            grid->setRowMinimumHeight(i / 3, static_cast<int>(std::lround(keyHeight)));
            continue;
        }
        auto *button = new AmountKeypadKey(key, keyHeight, this);
        connect(button, &AmountKeypadKey::keyTapped, this, &AmountKeypad::keyPressed);
        grid->addWidget(button, i / 3, i % 3);
    }
    // Equal stretch keeps the three columns the same width even where a column holds a blank cell.
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Returns null when this keypad has no such key. keyFor uses that as its test of whether a
// hardware key has an on-screen counterpart.
QAbstractButton *AmountKeypad::keyButton(const QString &key) const {
    return findChild<QAbstractButton *>(QStringLiteral("keypad-key-") + key, Qt::FindDirectChildrenOnly);
}

QSize AmountKeypad::sizeHint() const {
    // Four rows and three gaps: with 64 px keys this gives 3 * 80 + 2 * 8 = 256 wide and 4 * 64 +
    // 3 * 8 = 280 high.
    return {3 * 80 + 2 * kKeyGap, static_cast<int>(std::lround(4 * keyHeight_ + 3 * kKeyGap))};
}

// Calling this again replaces the Enter action but keeps the first filter. A second filter would
// register the keypad twice and could report one key press twice.
void AmountKeypad::takeKeyboard(std::function<void()> onEnter) {
    onEnter_ = std::move(onEnter);
    if (!keyboard_) keyboard_ = new AmountKeypadKeyboard(this);
}

std::optional<QString> AmountKeypad::keyFor(const QKeyEvent &event) const {
    const int key = event.key();
    QString token;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Top-row and keypad digits; a shifted symbol on a digit key is not a digit.
        const QString text = event.text();
        // An event without text is judged by its key code alone, and one with the keypad modifier
        // passes whatever its text is.
        if (!text.isEmpty() && !text.front().isDigit() && !(event.modifiers() & Qt::KeypadModifier))
            return std::nullopt;
        // The key codes of the digits are consecutive, so Key_7 - Key_0 = 7 and u'0' + 7 gives
        // "7".
        token = QString(QChar(u'0' + (key - Qt::Key_0)));
    } else if (key == Qt::Key_Period || key == Qt::Key_Comma) {  // the keypad's separator too
        token = QString::fromUtf16(kKeyPoint);
    } else if (key == Qt::Key_Backspace) {
        token = QString::fromUtf16(kKeyBack);
    } else if (key == Qt::Key_Delete) {
        // Delete empties the amount, as a long press of the backspace key does.
        if (!keyButton(QString::fromUtf16(kKeyBack))) return std::nullopt;
        return QString::fromUtf16(kKeyClear);
    } else {
        return std::nullopt;
    }
    // On a keypad without a point key, for example, a typed period gives none and the event goes
    // on to the focused widget.
    if (!keyButton(token)) return std::nullopt;  // a key this keypad does not have
    return token;
}

bool AmountKeypad::onTop_() const {
    if (!isVisible() || !isEnabled()) return false;
    const RootNavigator *navigator = RootNavigator::of(this);
    // Without a navigator there are no layers to compare, so being visible and enabled is enough.
    if (!navigator) return true;
    // A keypad on a page listens while nothing lies above the page; one in a sheet while that sheet is on top.
    return navigator->topRoute() == keypadLayerOf(this);
}

// Only answers the question and changes nothing, so keyWanted can ask about an event before
// takeKey handles it. The cheap state checks come first, then the modifiers, the focus and finally
// the key itself.
bool AmountKeypad::wants(const QKeyEvent &event) const {
    if (event.type() != QEvent::KeyPress || !keyboard_ || !onTop_()) return false;
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Shift and the keypad modifier are deliberately absent from this mask, as digits from the
    // numeric pad carry the latter.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    // A text field of the keypad's own layer takes its own typing; one left with the focus under the layer (the
    // focus can slip below when the focused widget is hidden) gets nothing while the keypad is on top.
    const QWidget *focus = QApplication::focusWidget();
    if (focus && keypadLayerOf(focus) == keypadLayerOf(this) && keypadFocusInTextField(focus)) return false;
    // Auto-repeat is refused so that holding Enter runs the confirm action once; digits and
    // Backspace may repeat. Without an action, Enter is left to the focused widget.
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) return onEnter_ && !event.isAutoRepeat();
    return keyFor(event).has_value();
}

bool AmountKeypad::keyWanted(const QKeyEvent &event, const QWidget *window) {
    return std::any_of(keyboardKeypads().begin(), keyboardKeypads().end(),
                       [&](const AmountKeypad *keypad) { return keypad->window() == window && keypad->wants(event); });
}

bool AmountKeypad::takeKey(QKeyEvent *event) {
    // wants has already established that onEnter_ is set for Enter and that keyFor has a value for
    // other keys, so the call and the dereference below need no checks of their own. Keep this
    // test first.
    if (!wants(*event)) return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        onEnter_();
        return true;
    }
    emit keyPressed(*keyFor(*event));
    return true;
}

// ---- sheet body ----

AmountPadSheetBody::AmountPadSheetBody(const QString &initialText, int maxDecimals, const QString &suffix,
                                       QWidget *parent)
    : QWidget(parent),
      typed_(initialText),
      maxDecimals_(maxDecimals),
      suffix_(suffix),
      display_(new AppText(this)),
      keypad_(new AmountKeypad({.allowDecimal = maxDecimals > 0}, 64, this)) {
    display_->setObjectName(QStringLiteral("amount-pad-sheet-value"));
    display_->setStyle(PosType::money(40), &AppColors::ink);
    display_->setFit(TextFit::shrink);
    display_->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSheetGap);
    column->addWidget(display_);
    column->addWidget(keypad_);
    // The display is redrawn before typedChanged goes out, so a listener finds typed() and the
    // shown amount already in step.
    connect(keypad_, &AmountKeypad::keyPressed, this, [this](const QString &key) {
        typed_ = applyAmountKey(typed_, key, maxDecimals_);
        show_();
        emit typedChanged(typed_);
    });
    show_();
}

// An empty amount is shown as a muted "0", but typed_ stays empty. With the suffix "%", an empty
// text shows "0 %" in the muted colour and "12" shows "12 %" in ink.
void AmountPadSheetBody::show_() {
    const bool empty = typed_.isEmpty();
    QString text = empty ? QStringLiteral("0") : typed_;
    if (!suffix_.isEmpty()) text += u' ' + suffix_;
    display_->setText(text);
    display_->setColorRole(empty ? &AppColors::muted : &AppColors::ink);
}

// ---- field ----

AmountPadField::AmountPadField(QWidget *parent)
    : QAbstractButton(parent), caption_(new AppText(this)), value_(new AppText(this)) {
    setMinimumHeight(kFieldMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    trackInteraction(this);
    caption_->setStyle(PosType::caps(), &AppColors::muted);
    value_->setObjectName(QStringLiteral("amount-pad-value"));
    value_->setStyle(PosType::money(TypeSize::section, 600), &AppColors::ink);
    auto *column = new QVBoxLayout(this);
    // The wider right margin keeps the caption and value clear of the dial-pad icon, which
    // paintEvent draws there rather than a child widget.
    column->setContentsMargins(kFieldPadX, Space::s, kFieldPadX + Space::x3, Space::s);
    column->setSpacing(Space::xxs);
    column->addWidget(caption_);
    column->addWidget(value_);
    connect(this, &QAbstractButton::clicked, this, [this] { emit sheetRequested(request()); });
    refresh_();
}

// Does not emit changed(), so an owner filling in a form is not told of its own write; only
// applySheetResult reports a change.
void AmountPadField::setText(const QString &text) {
    text_ = text;
    refresh_();
}

void AmountPadField::setLabel(const QString &label) {
    label_ = label;
    setAccessibleName(label);
    refresh_();
}

void AmountPadField::setPlaceholder(const QString &placeholder) {
    placeholder_ = placeholder;
    refresh_();
}

// The limit is only handed on in requests, so nothing is redrawn and a text already stored keeps
// its decimals.
void AmountPadField::setMaxDecimals(int maxDecimals) {
    maxDecimals_ = maxDecimals;
}

void AmountPadField::setSuffix(const QString &suffix) {
    suffix_ = suffix;
    refresh_();
}

AmountPadRequest AmountPadField::request() const {
    return {.initialText = text_, .title = label_, .maxDecimals = maxDecimals_, .suffix = suffix_};
}

void AmountPadField::applySheetResult(const std::optional<QString> &result) {
    if (!result) return;
    text_ = *result;
    refresh_();
    emit changed();
}

// Each setter that affects the look ends here. With the suffix "%", the text "1250" shows as "1250
// %", while an empty text shows the placeholder alone, without the suffix.
void AmountPadField::refresh_() {
    caption_->setText(label_.toUpper());
    caption_->setVisible(!label_.isEmpty());  // a cell of a table has its caption in the header
    const bool empty = text_.isEmpty();
    value_->setText(empty ? placeholder_ : (suffix_.isEmpty() ? text_ : text_ + u' ' + suffix_));
    value_->setColorRole(empty ? &AppColors::muted : &AppColors::ink);
    setAccessibleDescription(empty ? placeholder_ : text_);
}

QSize AmountPadField::sizeHint() const {
    return {280, kFieldMinHeight + 8};
}

void AmountPadField::keyPressEvent(QKeyEvent *event) {
    const QString typed = event->text();
    if (isEnabled() && typed.size() == 1 && typed.front() >= u'0' && typed.front() <= u'9' &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        AmountPadRequest typing = request();
        // The digit is applied to an empty text, not to the current one: with "120" in the field,
        // typing 5 starts a new amount instead of continuing the old. The field keeps "120" until
        // applySheetResult brings an answer, so dismissing the sheet loses nothing.
        typing.initialText = applyAmountKey(QString(), typed, maxDecimals_);
        event->accept();
        emit sheetRequested(typing);
        return;
    }
    // Other keys keep their button behaviour, such as Space clicking the field, which opens the
    // sheet with the current text.
    QAbstractButton::keyPressEvent(event);
}

void AmountPadField::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange) {
        // The labels are child widgets that paint themselves, so the painter opacity in paintEvent
        // does not reach them and they must be dimmed here.
        const double opacity = isEnabled() ? 1.0 : kDisabledOpacity;
        caption_->setOpacity(opacity);
        value_->setOpacity(opacity);
        update();
    }
    QAbstractButton::changeEvent(event);
}

void AmountPadField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : kDisabledOpacity);
    p.setPen(QPen(AppColors::line(), 1));
    p.setBrush(AppColors::surfaceRaised());
    // The half-pixel inset centres the 1 px border on whole pixels and keeps it inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    paintInteraction(p, QRectF(rect()), 12, this, isDown());
    const QRectF icon(width() - kFieldPadX - 24, 0, 24, height());
    paintIcon(p, icon, kDialPadIcon, AppColors::muted(), 24);
}

}  // namespace ovra
